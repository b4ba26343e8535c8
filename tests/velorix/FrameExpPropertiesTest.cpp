/*
 * Tests the frame that edits a document's parameter declarations in a property grid, with a header
 * row above one row per declaration. All edits go to a working copy, WorkCopy. These include typed
 * cells, a type chooser drawn over the type cell, and buttons that add, insert, delete and move
 * declarations. The document's list changes only when OKBtnClick merges the copy in. TFrameHost
 * builds a document, places the frame in a dialog with a default OK button and binds it to the
 * document's list. The shared helpers RowTexts, TypeIntoCell and Idents read and drive the grid.
 * Changes made in the document while the frame is open reach the copy without undoing edits made
 * there.
 */
#include "PropDialogsSupport.h"
#include "ScriptedPrompter.h"
#include "UDataExps.h"
#include "UFrameExpProperties.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vlx::test {
namespace {

// The frame inside a host dialog with a default button, bound to a document's declarations.
struct TFrameHost {
  // Store is declared before Host, so it is destroyed after it; the frame, a child of Host, goes
  // away while the list it is bound to still exists.
  explicit TFrameHost(const std::vector<TDeclSpec>& ADecls) : Store(MakeDocument({1}, 3, {})) {
    AddDecls(*Store, ADecls);
    auto* Layout = new QVBoxLayout(&Host);
    Frame = new TFrameExpProperties(&Host);
    Ok = new QPushButton(QStringLiteral("OK"), &Host);
    Ok->setDefault(true);
    Layout->addWidget(Frame);
    Layout->addWidget(Ok);
    // The frame takes the default state away from this button while the type chooser is open and
    // gives it back when it closes, so Enter in the chooser does not press OK.
    Frame->SetDefaultButton(Ok);
    Frame->SetDataParamDeclList(Decls());
    Host.show();
    // The dialog is shown and its events processed so that visibility and geometry are real when
    // the chooser tests check them.
    QCoreApplication::processEvents();
  }
  // The document's own list, which must stay unchanged until OK.
  TDataParamDeclList* Decls() const { return Store->ExpSource()->ParamDeclList(); }
  TPropGrid& Table() const { return *Frame->PropertiesTable; }
  QComboBox& Chooser() const { return *Frame->PropertySelectComboBox; }
  // Starts an edit of the type cell of ARow, as a double click or F2 does.
  void OpenChooser(int ARow) const {
    // SetCurrent takes the column first, then the row; table row N shows item N-1 of the copy
    // because row 0 is the header.
    Table().SetCurrent(DeclColType, ARow);
    Table().edit(Table().currentIndex());
  }

  std::unique_ptr<TDataStore> Store;
  QDialog Host;
  TFrameExpProperties* Frame;
  QPushButton* Ok;
};

const std::vector<TDeclSpec> ThreeDecls = {{"Temp", "Temperature", "K", vtFloat, "20"},
                                           {"Label", "Sample", "", vtString, "abc"},
                                           {"Volt", "Voltage", "V", vtFloat, "1.5"}};

TEST(FrameExpProperties, ShowsHeadersAndOneRowPerDeclaration) {
  TFrameHost H(ThreeDecls);
  ASSERT_EQ(H.Table().ColCount(), 5);
  // One header row plus one row for each of the three declarations.
  ASSERT_EQ(H.Table().RowCount(), 4);
  EXPECT_EQ(RowTexts(H.Table(), 0), (std::vector<QString>{"Identificator", "Description", "Type", "Dimension",
                                                          "Default Value"}));
  EXPECT_EQ(RowTexts(H.Table(), 1), (std::vector<QString>{"Temp", "Temperature", "float", "K", "20"}));
  EXPECT_EQ(RowTexts(H.Table(), 2), (std::vector<QString>{"Label", "Sample", "string", "", "abc"}));
  EXPECT_TRUE(H.Table().isEnabled());
  // Fixed pixel widths of the five columns and the height of the header row.
  const int Widths[] = {97, 202, 79, 81, 91};
  for (int C = 0; C < 5; ++C) EXPECT_EQ(H.Table().columnWidth(C), Widths[C]) << C;
  EXPECT_EQ(H.Table().rowHeight(0), 21);
  const std::pair<const char*, const char*> Buttons[] = {{"UpButton", "Move parametr up"},
                                                         {"DownButton", "Move parametr down"},
                                                         {"AddButton", "Add parametr"},
                                                         {"InsertButton", "Insert parametr"},
                                                         {"DeleteButton", "Delete parametr"}};
  for (auto [Name, Hint] : Buttons) {
    auto* B = H.Frame->findChild<QPushButton*>(Name);
    ASSERT_NE(B, nullptr) << Name;
    EXPECT_EQ(B->toolTip(), QString::fromLatin1(Hint));
  }
}

TEST(FrameExpProperties, EmptyListShowsOneDisabledDashRowAndAddOrInsertMakeTheFirst) {
  for (const char* Button : {"AddButton", "InsertButton"}) {
    SCOPED_TRACE(Button);
    TFrameHost H({});
    // An empty list still shows the header and one row of dashes, and the table is disabled until
    // a declaration exists.
    ASSERT_EQ(H.Table().RowCount(), 2);
    EXPECT_EQ(RowTexts(H.Table(), 1), std::vector<QString>(5, QStringLiteral("-")));
    EXPECT_FALSE(H.Table().isEnabled());
    H.Frame->findChild<QPushButton*>(Button)->click();
    ASSERT_EQ(H.Frame->WorkCopy().Count(), 1);
    // The first declaration gets the identifier "ID1" and the type string.
    EXPECT_EQ(H.Table().Cells(0, 1), QStringLiteral("ID1"));
    EXPECT_EQ(H.Table().Cells(2, 1), QStringLiteral("string"));
    EXPECT_TRUE(H.Table().isEnabled());
    EXPECT_EQ(H.Decls()->Count(), 0);  // not before OK
  }
}

TEST(FrameExpProperties, InsertGoesBeforeTheCurrentRowDeleteRemovesIt) {
  TFrameHost H(ThreeDecls);
  H.Table().SetCurrent(0, 1);
  H.Frame->InsertButton->click();
  // With the current row on Temp, the new "ID4" goes before it.
  EXPECT_EQ(Idents(H.Frame->WorkCopy()), (std::vector<std::string>{"ID4", "Temp", "Label", "Volt"}));
  H.Table().SetCurrent(0, 3);
  // Table row 3 now holds Label, the third item of the copy.
  H.Frame->DeleteButton->click();
  EXPECT_EQ(Idents(H.Frame->WorkCopy()), (std::vector<std::string>{"ID4", "Temp", "Volt"}));
  EXPECT_EQ(RowTexts(H.Table(), 3)[0], QStringLiteral("Volt"));
  EXPECT_EQ(Idents(*H.Decls()), (std::vector<std::string>{"Temp", "Label", "Volt"}));
}

TEST(FrameExpProperties, UpAndDownMoveTheCurrentDeclarationButNotPastTheEnds) {
  struct TCase {
    int Row;
    const char* Button;
    std::vector<std::string> Order;
    int NewRow;
  };
  // Up on the first row and Down on the last change neither the order nor the current row;
  // otherwise the two neighbours swap and the current row follows the moved declaration.
  const TCase Cases[] = {{1, "UpButton", {"Temp", "Label", "Volt"}, 1},
                         {3, "DownButton", {"Temp", "Label", "Volt"}, 3},
                         {2, "UpButton", {"Label", "Temp", "Volt"}, 1},
                         {2, "DownButton", {"Temp", "Volt", "Label"}, 3}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Button) + " on row " + std::to_string(C.Row));
    TFrameHost H(ThreeDecls);
    H.Table().SetCurrent(1, C.Row);
    H.Frame->findChild<QPushButton*>(C.Button)->click();
    EXPECT_EQ(Idents(H.Frame->WorkCopy()), C.Order);
    EXPECT_EQ(H.Table().Row(), C.NewRow);
    EXPECT_EQ(H.Table().Cells(0, C.NewRow), QString::fromStdString(C.Order[C.NewRow - 1]));
  }
}

TEST(FrameExpProperties, TypedTextsGoToTheWorkingCopyAndARefusedOneShowsTheError) {
  TPrompterScope Prompter;
  TFrameHost H(ThreeDecls);
  // Renaming Label to "TEMP", which differs from Temp only in case, is refused with an error
  // message; the cell reverts and the copy keeps "Label".
  ASSERT_TRUE(TypeIntoCell(H.Table(), DeclColIdent, 2, QStringLiteral("TEMP")));
  ASSERT_EQ(Prompter->Messages.size(), 1u);
  EXPECT_EQ(Prompter->Messages[0].Text, QString::fromLatin1(SDataTablesIdentIncorrect));
  EXPECT_EQ(Prompter->Messages[0].Type, TMsgDlgType::mtError);
  EXPECT_EQ(H.Table().Cells(DeclColIdent, 2), QStringLiteral("Label"));
  EXPECT_EQ(H.Frame->WorkCopy().Items(1)->Identificator(), "Label");

  ASSERT_TRUE(TypeIntoCell(H.Table(), DeclColIdent, 2, QStringLiteral("Sample")));
  ASSERT_TRUE(TypeIntoCell(H.Table(), DeclColName, 2, QStringLiteral("Sample label")));
  // Table row 1 is Temp, item 0 of the copy.
  ASSERT_TRUE(TypeIntoCell(H.Table(), DeclColDimension, 1, QStringLiteral("C")));
  // A default that is not a number is refused for the float declaration Volt, and its cell keeps
  // "1.5".
  ASSERT_TRUE(TypeIntoCell(H.Table(), DeclColDefault, 3, QStringLiteral("no number")));
  ASSERT_EQ(Prompter->Messages.size(), 2u);
  EXPECT_EQ(Prompter->Messages[1].Text, NotANumberMessage("no number"));
  EXPECT_EQ(H.Table().Cells(DeclColDefault, 3), QStringLiteral("1.5"));
  EXPECT_EQ(RowTexts(H.Table(), 2), (std::vector<QString>{"Sample", "Sample label", "string", "", "abc"}));
  const TDataParamDecl& Work = *H.Frame->WorkCopy().Items(1);
  EXPECT_EQ(Work.Identificator(), "Sample");
  EXPECT_EQ(Work.Name(), "Sample label");
  EXPECT_EQ(H.Frame->WorkCopy().Items(0)->Dimension(), "C");
  EXPECT_FALSE(H.Frame->Editing);
  // Moving to another cell ends an edit as Enter does.
  H.Table().SetCurrent(DeclColName, 3);
  H.Table().edit(H.Table().currentIndex());
  ASSERT_NE(H.Table().Editor(), nullptr);
  EXPECT_TRUE(H.Frame->Editing);
  H.Table().Editor()->setText(QStringLiteral("Potential"));
  // Text in the open editor does not reach the copy until the edit ends.
  EXPECT_EQ(H.Frame->WorkCopy().Items(2)->Name(), "Voltage");  // not keystroke by keystroke
  H.Table().SetCurrent(DeclColName, 1);
  EXPECT_EQ(H.Frame->WorkCopy().Items(2)->Name(), "Potential");
  EXPECT_EQ(H.Table().Cells(DeclColName, 3), QStringLiteral("Potential"));
  EXPECT_FALSE(H.Frame->Editing);
  // The document's declarations wait for OK.
  EXPECT_EQ(Idents(*H.Decls()), (std::vector<std::string>{"Temp", "Label", "Volt"}));
  EXPECT_EQ(H.Decls()->Items(0)->Dimension(), "K");
}

TEST(FrameExpProperties, TheTypeChooserBrowsesWithUpAndDownAndCommitsWithEnterLeftOrRight) {
  for (Qt::Key Commit : {Qt::Key_Return, Qt::Key_Left, Qt::Key_Right}) {
    SCOPED_TRACE(int(Commit));
    TFrameHost H(ThreeDecls);
    H.OpenChooser(2);
    ASSERT_TRUE(H.Chooser().isVisible());
    EXPECT_EQ(H.Chooser().currentText(), QStringLiteral("string"));
    EXPECT_FALSE(H.Ok->isDefault());
    const QRect Cell = H.Table().CellRect(DeclColType, 2);
    // The chooser sits one pixel inside the type cell's top-left corner and is as wide as the
    // cell.
    EXPECT_EQ(H.Chooser().geometry().topLeft(), Cell.topLeft() + QPoint(1, 1));
    EXPECT_EQ(H.Chooser().width(), Cell.width());

    QTest::keyClick(&H.Chooser(), Qt::Key_Down);
    EXPECT_EQ(H.Chooser().currentText(), QStringLiteral("float"));
    EXPECT_TRUE(H.Chooser().isVisible());
    // Browsing with Up and Down moves only the chooser; the cell and the copy keep string until a
    // commit.
    EXPECT_EQ(H.Table().Cells(DeclColType, 2), QStringLiteral("string"));
    EXPECT_EQ(H.Frame->WorkCopy().Items(1)->ValueType(), vtString);
    QTest::keyClick(&H.Chooser(), Qt::Key_Up);
    QTest::keyClick(&H.Chooser(), Qt::Key_Down);
    EXPECT_EQ(H.Frame->WorkCopy().Items(1)->ValueType(), vtString);

    // "abc" is no number: the converted default shows at once.
    QTest::keyClick(&H.Chooser(), Commit);
    EXPECT_FALSE(H.Chooser().isVisible());
    EXPECT_TRUE(H.Ok->isDefault());
    EXPECT_EQ(H.Frame->WorkCopy().Items(1)->ValueType(), vtFloat);
    EXPECT_EQ(H.Table().Cells(DeclColType, 2), QStringLiteral("float"));
    // Converting "abc" to float gives "0", shown as soon as the type is committed.
    EXPECT_EQ(H.Table().Cells(DeclColDefault, 2), QStringLiteral("0"));
    // The document still holds string; only the copy changed.
    EXPECT_EQ(H.Decls()->Items(1)->ValueType(), vtString);
  }
}

TEST(FrameExpProperties, AChoiceByMouseCommitsAndAnotherCellHidesTheChooserWithoutCommitting) {
  TFrameHost H(ThreeDecls);
  H.OpenChooser(1);
  ASSERT_TRUE(H.Chooser().isVisible());
  // Moving to another cell hides the chooser, gives the default back to OK and keeps the old type.
  H.Table().SetCurrent(DeclColName, 3);
  EXPECT_FALSE(H.Chooser().isVisible());
  EXPECT_TRUE(H.Ok->isDefault());
  EXPECT_EQ(H.Frame->WorkCopy().Items(0)->ValueType(), vtFloat);

  H.OpenChooser(1);
  // Index 0 of the chooser is string.
  H.Chooser().setCurrentIndex(0);
  emit H.Chooser().activated(0);  // what a click on an item of the drop-down list sends
  EXPECT_FALSE(H.Chooser().isVisible());
  EXPECT_EQ(H.Frame->WorkCopy().Items(0)->ValueType(), vtString);
  // A change from float to string keeps the default's text "20".
  EXPECT_EQ(H.Table().Cells(DeclColDefault, 1), QStringLiteral("20"));
  EXPECT_EQ(H.Table().Row(), 1);
  // After the commit the type cell of row 1 stays current.
  EXPECT_EQ(H.Table().Col(), DeclColType);
}

TEST(FrameExpProperties, DocumentChangesReachTheCopyAndTheTable) {
  TFrameHost H(ThreeDecls);
  // The copy now holds two declarations; the change to Volt below must not bring the deleted one
  // back.
  H.Frame->DeleteButton->click();  // an edit of its own that a property change leaves alone
  H.Decls()->Items(2)->SetName("Potential");
  H.Decls()->Items(2)->SetDimension("mV");
  EXPECT_EQ(H.Frame->WorkCopy().Items(1)->Name(), "Potential");
  // The changed name and dimension reach both the copy and the table row.
  EXPECT_EQ(RowTexts(H.Table(), 2), (std::vector<QString>{"Volt", "Potential", "float", "mV", "1.5"}));
  EXPECT_EQ(H.Frame->WorkCopy().Count(), 2);

  // The end of an update brings the document's list in again.
  H.Decls()->BeginUpdate();
  H.Decls()->AddNew()->SetName("Added");
  // When the update ends, the copy is loaded again from the document, so the deletion made in the
  // frame is undone and the added declaration appears as "ID4".
  H.Decls()->EndUpdate();
  EXPECT_EQ(Idents(H.Frame->WorkCopy()), (std::vector<std::string>{"Temp", "Label", "Volt", "ID4"}));
  EXPECT_EQ(H.Table().Cells(DeclColName, 4), QStringLiteral("Added"));

  // A declaration deleted in the document goes from the copy; one added here stays.
  H.Frame->AddButton->click();
  H.Decls()->Delete(1);
  // Deleting Label in the document drops it from the copy, while "ID5", added in the frame, stays.
  EXPECT_EQ(Idents(H.Frame->WorkCopy()), (std::vector<std::string>{"Temp", "Volt", "ID4", "ID5"}));
  EXPECT_EQ(H.Table().Cells(DeclColIdent, 2), QStringLiteral("Volt"));
}

TEST(FrameExpProperties, OkMergesTheCopyIntoTheDocumentKeepingIdentities) {
  TFrameHost H(ThreeDecls);
  const std::vector<uint32_t> Before = UniqueIDs(*H.Decls());
  H.Table().SetCurrent(0, 1);
  H.Frame->DeleteButton->click();
  H.Frame->AddButton->click();
  // After Temp is deleted, row 1 holds Label, which becomes "Tag".
  ASSERT_TRUE(TypeIntoCell(H.Table(), DeclColIdent, 1, QStringLiteral("Tag")));
  int Brackets = 0;
  TDataLinkParamDeclList Recorder;
  // A second link on the same list counts end-of-update notifications; the merge must send exactly
  // one.
  Recorder.OnEndUpdate = [&](TDataLink*) { ++Brackets; };
  Recorder.SetDataSource(H.Decls());
  H.Frame->OKBtnClick();
  EXPECT_EQ(Brackets, 1);
  EXPECT_EQ(Idents(*H.Decls()), (std::vector<std::string>{"Tag", "Volt", "ID4"}));
  // Renamed and kept declarations keep their unique IDs (Tag keeps Label's), and the new
  // declaration gets 4.
  EXPECT_EQ(UniqueIDs(*H.Decls()), (std::vector<uint32_t>{Before[1], Before[2], 4}));
  // Every experiment follows: one value per declaration.
  EXPECT_EQ(H.Store->ExpSource()->Items(0)->ParamValueList()->Count(), 3);
}

}  // namespace
}  // namespace vlx::test
