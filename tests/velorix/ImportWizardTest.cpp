// The import wizard offscreen: the open dialog and its filters, the walk through the pages forward
// and back, the curve selection with its preview, what an import adds to the document (and its one
// undo state), measured exports read with the guessed parameters, and the main window's Import.
#include "UImportWizard.h"

#include "DocFixture.h"
#include "FileFixture.h"
#include "ScreenshotSupport.h"
#include "ScriptedPrompter.h"
#include "UARHImportHandler.h"
#include "UCSVImportHandler.h"
#include "UCurveTreeForm.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UFormat.h"
#include "UFrameCSVParams.h"
#include "UMainForm.h"
#include "UQtUtils.h"
#include "UUndoManager.h"
#include "UVAImportHandler.h"
#include "UVelorixOptions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>

namespace vlx {
namespace {

using test::Shoot;
using test::TPrompterScope;
using test::TTempDir;

// Three named columns, ";"-delimited, "," as decimal separator.
const char* SemicolonFile = "A;B;C\r\n1,5;2,5;3,5\r\n2,5;3,5;4,5\r\n";

// Writes in binary mode so the "\r\n" line ends in the bytes reach the file unchanged. The
// temporary stream is closed at the end of this statement, so the file is complete before its full
// path from ADir.File is returned.
std::string WriteFile(const TTempDir& ADir, const std::string& AName, const std::string& ABytes) {
  const std::string Name = ADir.File(AName);
  std::ofstream(Name, std::ios::binary) << ABytes;
  return Name;
}

// Names come in the store's own order, and the tests compare whole ordered vectors, so the
// position where an import appends its experiments matters as much as the names.
std::vector<std::string> ExpNames() {
  std::vector<std::string> Out;
  TDataExpList* L = CurrentDataStore()->ExpSource();
  for (int I = 0; I < L->Count(); ++I) Out.push_back(L->Items(I)->Name());
  return Out;
}

// The only source curve of the experiment of that name.
TDataCurvePointsXY* CurveOf(const std::string& AExp) {
  // Scans the current store by name and stops at the first match. With no match it records a
  // failure and returns nullptr, which is why each caller wraps its checks in an if.
  TDataExpList* L = CurrentDataStore()->ExpSource();
  for (int I = 0; I < L->Count(); ++I)
    if (L->Items(I)->Name() == AExp) {
      EXPECT_EQ(L->Items(I)->CurvesSource()->Count(), 1) << AExp;
      return L->Items(I)->CurvesSource()->Items(0)->CurveSource();
    }
  ADD_FAILURE() << "no experiment " << AExp;
  return nullptr;
}

// Texts in list order from top to bottom, so the expected vectors also pin the order of the curves
// on the data page.
std::vector<QString> ListTexts(const QListWidget* AList) {
  std::vector<QString> Out;
  for (int I = 0; I < AList->count(); ++I) Out.push_back(AList->item(I)->text());
  return Out;
}

// The curves the preview shows.
std::vector<QString> GraphNames(const QCustomPlot* APlot) {
  // Hidden graphs are skipped, so a curve that has been taken out of the preview is missing from
  // the answer even if its graph still exists.
  std::vector<QString> Out;
  for (int I = 0; I < APlot->graphCount(); ++I)
    if (APlot->graph(I)->visible()) Out.push_back(APlot->graph(I)->name());
  return Out;
}

template <class T>
T* PageOf(const TFormImportWizard& AWizard) {
  // dynamic_cast yields nullptr when the wizard shows another kind of page. The failure then names
  // the window title, which on these pages is the page caption, and callers end the run with
  // mrCancel instead of dereferencing.
  auto* Page = dynamic_cast<T*>(AWizard.PageWidget());
  EXPECT_NE(Page, nullptr) << "page shown: " << AWizard.windowTitle().toStdString();
  return Page;
}

// Next until the wizard ends; answers the titles of the pages passed.
std::vector<QString> NextToTheEnd(TFormImportWizard& AWizard) {
  std::vector<QString> Titles;
  // The cap of 10 clicks keeps a wizard that never finishes from looping forever. A title is taken
  // before each click, so the last entry is the page whose Next ended the wizard.
  for (int I = 0; I < 10 && !AWizard.Finished(); ++I) {
    Titles.push_back(AWizard.windowTitle());
    AWizard.ClickNext();
  }
  EXPECT_TRUE(AWizard.Finished());
  return Titles;
}

// A handler that takes every file, has no page and offers one curve.
class TStandInHandler : public TImportHandler {
public:
  std::string GetDescription() const override { return "Stand-in"; }
  std::string GetFileMask() const override { return "*.any"; }
  bool CanHandle(const std::string&) override { return true; }
  // Clear() comes first so a repeated load replaces the single three-point curve rather than
  // adding a second one.
  void LoadFromFile(const std::string&) override {
    Clear();
    auto C = std::make_unique<TDataCurveImport>();
    C->SetName("Stand-in curve");
    const std::vector<double> X{0, 1, 2}, Y{1, 3, 2};
    C->GetCurveSource()->SetValues(X, Y);
    Add(std::move(C));
  }
};

// The standard wizard with the stand-in registered last.
class TWizardWithStandIn : public TFormImportWizard {
protected:
  // The base porter is cast to TImporter, so this override relies on the standard wizard creating
  // an importer. The extra handler is appended after the standard ones, which puts it second on
  // the handler choice page.
  std::unique_ptr<TPorter> CreatePorter() override {
    auto Porter = TFormImportWizard::CreatePorter();
    static_cast<TImporter&>(*Porter).AddHandler(std::make_unique<TStandInHandler>());
    return Porter;
  }
};

// A document with one experiment "Old" and an undo manager that remembers it.
struct ImportWizardTest : ::testing::Test {
  // Renaming the first experiment and remembering "start" gives every test a known baseline:
  // ExpNames is {"Old"} and the undo count is 1. Tests that cancel check that both values are
  // unchanged.
  void SetUp() override {
    auto Doc = test::MakeDocument({1}, 10, {});
    Doc->ExpSource()->Items(0)->SetName("Old");
    SetDataStore(std::move(Doc));
    SetUndoManager(std::make_unique<TUndoManager>());
    UndoManager()->Remember("start");
  }
  void TearDown() override {
    // The undo manager is dropped before the store it remembered, and both are reset so the next
    // test's SetUp begins from empty globals.
    SetUndoManager(nullptr);
    SetDataStore(nullptr);
  }

  // Each test gets its own scripted prompter and temporary directory, and both are torn down with
  // the fixture.
  TPrompterScope Prompter;
  TTempDir Dir;
};

TEST_F(ImportWizardTest, CsvFileThroughEveryPage) {
  const std::string File = WriteFile(Dir, "three.csv", SemicolonFile);
  const QString QFile = ToQ(File);
  TFormImportWizard Wizard;
  // Each answer gives a file name and a filter index. Index 2 is the "All supported files" entry,
  // the one the open dialog preselects.
  Prompter->FileAnswers.push_back({QFile, 2});
  // The prompter runs this lambda in place of the dialog's modal loop, and its return value
  // becomes the dialog result that Execute sees.
  Prompter->OnExecDialog = [&](QDialog& ADialog) {
    EXPECT_EQ(&ADialog, &Wizard);
    // The parameter page with the guess: the file's delimiter, decimal separator and rows.
    EXPECT_EQ(Wizard.windowTitle(), SCSVParamsCaption);
    auto* Params = PageOf<TFrameCSVParamsWidget>(Wizard);
    // Ending with mrCancel when the page is of the wrong type keeps the rest of the script from
    // dereferencing null.
    if (!Params) return int(mrCancel);
    EXPECT_EQ(Params->ComboBoxColDelimiter->currentText(), ";");
    EXPECT_EQ(Params->ComboBoxDecSeparator->currentText(), ",");
    EXPECT_EQ(Params->SpinEditStartStrNum->value(), 2);
    EXPECT_EQ(Params->SpinEditNamesStrNum->value(), 1);
    // Three equally spaced columns are one X and two Y columns to the guess.
    EXPECT_EQ(Params->ComboBoxDataOrder->currentText(), "XYYY");
    // The refresh fills the preview. The info label counts all 3 lines of the file, header
    // included, and the 3 fields per line.
    QTest::mouseClick(Params->FramePreView->ButtonRefresh, Qt::LeftButton);
    EXPECT_EQ(Params->FramePreView->LabelInfo->text(), "[Rows; Cols] = [3; 3]");
    EXPECT_TRUE(Wizard.ButtonPrev()->isEnabled());
    EXPECT_EQ(Wizard.ButtonNext()->text(), "&Next >>");

    Wizard.ClickNext();
    EXPECT_EQ(Wizard.windowTitle(), SImporterDataSelectionCaption);
    auto* Data = PageOf<TFrameDataSelectionWidget>(Wizard);
    if (!Data) return int(mrCancel);
    // Under XYYY column A is the shared X, so only B and C are offered as curves.
    EXPECT_EQ(ListTexts(Data->CheckListBoxData), (std::vector<QString>{"B", "C"}));
    EXPECT_TRUE(Wizard.ButtonPrev()->isEnabled());
    EXPECT_EQ(Wizard.ButtonPrev()->text(), "<< &Prev");
    EXPECT_EQ(Wizard.ButtonNext()->text(), "&Next >>");

    // Back on the parameter page with its values; pairs of columns are two curves: "A, B" and C,
    // whose Y stays 0.
    Wizard.ClickPrev();
    Params = PageOf<TFrameCSVParamsWidget>(Wizard);
    if (!Params) return int(mrCancel);
    EXPECT_EQ(Params->ComboBoxColDelimiter->currentText(), ";");
    EXPECT_EQ(Params->ComboBoxDecSeparator->currentText(), ",");
    EXPECT_EQ(Params->SpinEditStartStrNum->value(), 2);
    EXPECT_EQ(Params->SpinEditNamesStrNum->value(), 1);
    EXPECT_EQ(Params->FramePreView->LabelInfo->text(), "[Rows; Cols] = [3; 3]");
    // Index 0 is the order that pairs the columns, as the comment above describes: A with B, and C
    // on its own.
    Params->ComboBoxDataOrder->setCurrentIndex(0);
    Wizard.ClickNext();
    Data = PageOf<TFrameDataSelectionWidget>(Wizard);
    if (!Data) return int(mrCancel);
    EXPECT_EQ(ListTexts(Data->CheckListBoxData), (std::vector<QString>{"A, B", "C"}));

    // A tab as delimiter: every line is one field, named by the whole first line.
    Wizard.ClickPrev();
    Params = PageOf<TFrameCSVParamsWidget>(Wizard);
    if (!Params) return int(mrCancel);
    // setCurrentIndex does not emit textActivated, so the signal is emitted by hand to make the
    // page react as it would to a user's choice.
    Params->ComboBoxColDelimiter->setCurrentIndex(1);
    emit Params->ComboBoxColDelimiter->textActivated("TAB");
    Wizard.ClickNext();
    Data = PageOf<TFrameDataSelectionWidget>(Wizard);
    if (!Data) return int(mrCancel);
    // With a tab as delimiter, each line holds one field, so the single curve is named by the
    // whole header line.
    EXPECT_EQ(ListTexts(Data->CheckListBoxData), (std::vector<QString>{"A;B;C"}));
    Wizard.ClickPrev();
    Params = PageOf<TFrameCSVParamsWidget>(Wizard);
    if (!Params) return int(mrCancel);
    // Switching back to ";" restores the three-column split before the import.
    Params->ComboBoxColDelimiter->setCurrentIndex(2);
    emit Params->ComboBoxColDelimiter->textActivated(";");
    Wizard.ClickNext();

    // The first Next returns to the data page and the second reaches the summary.
    Wizard.ClickNext();
    EXPECT_EQ(Wizard.windowTitle(), SImporterSummaryCaption);
    // The summary logic builds its text with "\r\n", while the memo below shows only "\n". The
    // widget text therefore has to match with different line ends.
    const std::string Summary = "Import handler description:\r\n    Comma-Separated Values\r\n\r\nInput file name:\r\n    " +
                                File + "\r\n\r\nSelected curves (2):\r\n    A, B\r\n    C\r\n";
    auto* Logic = dynamic_cast<TFrameSummary*>(Wizard.Porter()->FrameDialog());
    EXPECT_EQ(Logic ? Logic->MemoSummary() : std::string(), Summary);
    auto* Memo = PageOf<QPlainTextEdit>(Wizard);
    EXPECT_EQ(Memo ? Memo->toPlainText() : QString(),
              "Import handler description:\n    Comma-Separated Values\n\nInput file name:\n    " + QFile +
                  "\n\nSelected curves (2):\n    A, B\n    C\n");
    EXPECT_TRUE(Memo && Memo->isReadOnly());
    EXPECT_EQ(Wizard.ButtonNext()->text(), "&Import");
    EXPECT_TRUE(Wizard.ButtonNext()->isEnabled());
    // Next on the last page runs the import before the lambda returns mrOk.
    Wizard.ClickNext();
    return int(mrOk);
  };
  EXPECT_TRUE(Wizard.Execute());
  EXPECT_TRUE(Prompter->Messages.empty());
  EXPECT_EQ(ExpNames(), (std::vector<std::string>{"Old", "A, B", "C"}));
  if (TDataCurvePointsXY* AB = CurveOf("A, B")) {
    // Pairing A with B gives X {1.5, 2.5} and Y {2.5, 3.5} from the two data rows. The "," decimal
    // separator was applied.
    EXPECT_EQ(test::XOf(*AB), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(test::YOf(*AB), (std::vector<double>{2.5, 3.5}));
  }
  if (TDataCurvePointsXY* C = CurveOf("C")) {
    EXPECT_EQ(test::XOf(*C), (std::vector<double>{3.5, 4.5}));
    // C has no partner column, so its own values become X and Y stays zero.
    EXPECT_EQ(test::YOf(*C), (std::vector<double>{0, 0}));
  }
  // The whole import adds one undo state, taking the count from 1 to 2. Its comment holds the
  // curve count 2 and the file path.
  ASSERT_EQ(UndoManager()->Count(), 2);
  EXPECT_EQ(UndoManager()->GetComment(1), Format(SImporterUndoComment, 2, File));

  // Again with Next only: the guessed layout, and the name taken already repaired.
  TFormImportWizard Again;
  // A second wizard on the same file uses only the guessed settings.
  Prompter->FileAnswers.push_back({QFile, 2});
  std::vector<QString> Titles;
  Prompter->OnExecDialog = [&](QDialog&) {
    Titles = NextToTheEnd(Again);
    return int(mrOk);
  };
  EXPECT_TRUE(Again.Execute());
  EXPECT_EQ(Titles, (std::vector<QString>{SCSVParamsCaption, SImporterDataSelectionCaption, SImporterSummaryCaption}));
  // The guessed XYYY layout gives "B" and "C". "B" is still free, but "C" already exists, so the
  // new one is renamed "C_1".
  EXPECT_EQ(ExpNames(), (std::vector<std::string>{"Old", "A, B", "C", "B", "C_1"}));
  if (TDataCurvePointsXY* C1 = CurveOf("C_1")) {
    // Under XYYY, C_1 takes its X from column A (1.5, 2.5) and its Y from column C (3.5, 4.5).
    EXPECT_EQ(test::XOf(*C1), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(test::YOf(*C1), (std::vector<double>{3.5, 4.5}));
  }
  ASSERT_EQ(UndoManager()->Count(), 3);
  EXPECT_EQ(UndoManager()->GetComment(2), Format(SImporterUndoComment, 2, File));
}

// The open dialog: the importer's filters, the second entry preselected, and the entry the user
// ended on decides the handler.
TEST_F(ImportWizardTest, OpenDialogFilters) {
  const std::string File = WriteFile(Dir, "three.csv", SemicolonFile);
  struct TCase {
    int Chosen;
    const char* Handler;
    int Step;  // where the wizard stands when its window opens
  };
  // Both the CSV entry (5) and "Any file" (1) must resolve to the CSV handler and to the same step
  // value when the window opens.
  for (const TCase& C : {TCase{5, SCSVHandlerDescription, 3}, TCase{1, SCSVHandlerDescription, 3}}) {
    TFormImportWizard Wizard;
    // Requests are cleared for each case so the single-request check below sees only this
    // iteration's dialog.
    Prompter->FileRequests.clear();
    Prompter->FileAnswers.push_back({ToQ(File), C.Chosen});
    Prompter->OnExecDialog = [&](QDialog&) {
      EXPECT_EQ(Wizard.Importer()->FilterIndex(), C.Chosen);
      EXPECT_EQ(Wizard.Importer()->Step(), C.Step);
      IImportHandler* H = Wizard.Importer()->ImportHandler();
      EXPECT_EQ(H ? H->GetDescription() : std::string(), C.Handler);
      // Cancelling inside the window makes Execute return false, so nothing is added to the
      // document.
      Wizard.ClickCancel();
      return int(mrCancel);
    };
    EXPECT_FALSE(Wizard.Execute());
    ASSERT_EQ(Prompter->FileRequests.size(), 1u);
    const TFileDialogRequest& R = Prompter->FileRequests[0];
    EXPECT_EQ(R.Caption, "Please select file to import from");
    EXPECT_TRUE(R.FileName.isEmpty());
    EXPECT_FALSE(R.Save);
    // The request preselects entry 2, the combined "All supported files" filter.
    EXPECT_EQ(R.FilterIndex, 2);
    EXPECT_EQ(R.Filter, ToQ(Wizard.Importer()->Filters()));
    // Entries are 1-based in this order: "Any file", then the combined mask, then one entry per
    // registered handler.
    EXPECT_EQ(FilterToQt(R.Filter), QStringList({"Any file (*)", "All supported files (*.arh *.dat *.csv *.txt)",
                                                 "STA archive (*.arh)", "ValabPro archive (*.dat)",
                                                 "Comma-Separated Values (*.csv *.txt)"}));
  }
  // After both cancelled runs the document and the undo history are back at the fixture's
  // baseline.
  EXPECT_EQ(ExpNames(), std::vector<std::string>{"Old"});
  EXPECT_EQ(UndoManager()->Count(), 1);
}

// The desktop's own open dialog opens on the preselected entry and answers the entry chosen.
TEST_F(ImportWizardTest, DesktopOpenDialogMapsTheEntries) {
  const std::string File = WriteFile(Dir, "three.csv", SemicolonFile);
  // Taking out the scripted prompter makes GetFileName show a real QFileDialog. TRestore puts the
  // scripted prompter back from its destructor, even if an ASSERT leaves the test early.
  std::unique_ptr<TPrompter> Scripted = SetPrompter(nullptr);
  struct TRestore {
    std::unique_ptr<TPrompter>& Saved;
    ~TRestore() { SetPrompter(std::move(Saved)); }
  } Restore{Scripted};
  TFormImportWizard Wizard;
  // A separate importer with the three standard handlers, in the order ARH, VA, CSV, supplies the
  // filter string passed to GetFileName.
  TImporter Standard;
  Standard.AddHandler(std::make_unique<TARHImportHandler>());
  Standard.AddHandler(std::make_unique<TVAImportHandler>());
  Standard.AddHandler(std::make_unique<TCSVImportHandler>());
  const std::string Filters = Standard.Filters();
  struct TCase {
    const char* Entry;
    int Index;
  };
  // Each case expects the 1-based position of its entry: CSV is 5, "Any file" is 1, the archive
  // entry is 3.
  for (const TCase& C : {TCase{"Comma-Separated Values (*.csv *.txt)", 5}, TCase{"Any file (*)", 1},
                         TCase{"STA archive (*.arh)", 3}}) {
    QString Shown, Title;
    // A zero-interval timer fires inside the modal loop that GetFileName runs. That is how the
    // test reaches the dialog while it is open.
    QTimer Driver;
    int Ticks = 0;
    QObject::connect(&Driver, &QTimer::timeout, [&] {
      auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!Dialog) {
        // Until a QFileDialog is the active modal widget, ticks are counted. After 500 ticks any
        // other modal widget is closed so the loop cannot block the test run.
        if (++Ticks > 500 && QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
        return;
      }
      // The timer is stopped before the dialog is accepted so the handler does not fire again
      // while the dialog closes.
      Driver.stop();
      // The filter is read before a new one is selected, to record the entry the dialog opened on.
      Shown = Dialog->selectedNameFilter();
      Title = Dialog->windowTitle();
      Dialog->selectNameFilter(QString::fromLatin1(C.Entry));
      Dialog->selectFile(ToQ(File));
      static_cast<QDialog*>(Dialog)->accept();
    });
    Driver.start(0);
    // Index is in and out: 2 asks for the preselection, and afterwards it holds the chosen entry's
    // 1-based position.
    int Index = 2;
    EXPECT_EQ(Wizard.GetFileName(Filters, Index), File) << C.Entry;
    EXPECT_EQ(Index, C.Index) << C.Entry;
    EXPECT_EQ(Shown, "All supported files (*.arh *.dat *.csv *.txt)");
    EXPECT_EQ(Title, "Please select file to import from");
  }
}

// Nothing chosen, or a file no handler takes: the wizard ends before its window opens and the
// document stays as it was.
TEST_F(ImportWizardTest, CancelledOrUnknownFileChangesNothing) {
  // The file has a ".csv" name but contains only the five bytes given, and the expected message
  // shows that no handler takes it.
  const std::string Binary = WriteFile(Dir, "binary.csv", std::string("\x00\x01\x02\x03\xff", 5));
  struct TCase {
    QString Answer;
    int Filter;
    std::vector<QString> Messages;
  };
  // An empty answer stands for a cancelled open dialog and gives no message. The unreadable file
  // gives the no-handler message under filter 2 and under filter 1 alike.
  const TCase Cases[] = {
      {QString(), 2, {}},
      {ToQ(Binary), 2, {ToQ(Format(SImporterNoHandlerForFile, Binary))}},
      {ToQ(Binary), 1, {ToQ(Format(SImporterNoHandlerForFile, Binary))}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Answer.toStdString());
    Prompter->Messages.clear();
    Prompter->FileAnswers.push_back({C.Answer, C.Filter});
    // No OnExecDialog: a window run fails the test.
    TFormImportWizard Wizard;
    EXPECT_FALSE(Wizard.Execute());
    // The wizard counts as finished even though its window never ran.
    EXPECT_TRUE(Wizard.Finished());
    EXPECT_EQ(Prompter->Texts(), C.Messages);
    EXPECT_EQ(ExpNames(), std::vector<std::string>{"Old"});
    EXPECT_EQ(UndoManager()->Count(), 1);
  }
}

// The fields of one line of a comma-delimited file, as numbers.
std::vector<double> Numbers(const std::string& ALine) {
  // Splits on ',' and parses each field with from_chars, which needs '.' as the decimal point. The
  // test "P <= size" also yields an empty last field after a trailing ','. "1,2" gives P=0..1 ->
  // 1, then P=2..3 -> 2, then P=4 ends the loop.
  std::vector<double> Out;
  size_t P = 0;
  while (P <= ALine.size()) {
    size_t E = ALine.find(',', P);
    if (E == std::string::npos) E = ALine.size();
    double V = 0;
    const auto R = std::from_chars(ALine.data() + P, ALine.data() + E, V);
    // The whole field must be consumed. A field that fails to parse or has trailing characters is
    // flagged, and its value stays 0.
    EXPECT_EQ(R.ptr, ALine.data() + E) << ALine;
    Out.push_back(V);
    P = E + 1;
  }
  return Out;
}

// The measured exports with Next only: one curve per current against the applied potential, named
// by the header, with every data line.
TEST_F(ImportWizardTest, MeasuredExportsWithNextOnly) {
  for (const char* Name : {"dpv-100uM.txt", "dpv-400uM.txt"}) {
    SCOPED_TRACE(Name);
    // The two measured files are read from the source tree, not from the temporary directory.
    const std::string File = std::string(VLX_SOURCE_DIR "/tests/data/import/real/") + Name;
    std::ifstream In(File, std::ios::binary);
    ASSERT_TRUE(In.good());
    std::vector<std::string> Lines;
    // Empty lines are dropped, so 101 lines means one header line and 100 data lines.
    for (std::string L; std::getline(In, L);)
      if (!L.empty()) Lines.push_back(L);
    ASSERT_EQ(Lines.size(), 101u);
    // rfind at position 0 is a starts-with test for the three-byte prefix.
    ASSERT_EQ(Lines[0].rfind("\xEF\xBB\xBF", 0), 0u) << "a byte-order mark first";
    std::vector<std::string> Header;
    // Starting at 3 skips that prefix. std::min maps npos to the line end, so the last field is
    // kept.
    for (size_t P = 3, E; P <= Lines[0].size(); P = E + 1) {
      E = std::min(Lines[0].find(',', P), Lines[0].size());
      Header.push_back(Lines[0].substr(P, E - P));
    }
    // Five columns: the first is the X column and the other four each become a curve.
    ASSERT_EQ(Header.size(), 5u);
    const std::vector<double> First = Numbers(Lines[1]), Last = Numbers(Lines.back());

    // A fresh empty store makes the expected names exactly the header fields after the first.
    SetDataStore(std::make_unique<TDataStore>());
    TFormImportWizard Wizard;
    Prompter->FileAnswers.push_back({ToQ(File), 2});
    Prompter->OnExecDialog = [&](QDialog&) {
      NextToTheEnd(Wizard);
      return int(mrOk);
    };
    EXPECT_TRUE(Wizard.Execute());
    EXPECT_TRUE(Prompter->Messages.empty());
    EXPECT_EQ(ExpNames(), std::vector<std::string>(Header.begin() + 1, Header.end()));
    for (size_t K = 1; K < Header.size(); ++K) {
      TDataCurvePointsXY* C = CurveOf(Header[K]);
      if (!C) continue;
      ASSERT_EQ(C->Count(), 100) << Header[K];
      // Exact double equality: the import must parse the first and last rows to the same values
      // that from_chars gives here.
      EXPECT_EQ(C->X()->Item(0), First[0]);
      EXPECT_EQ(C->Y()->Item(0), First[K]);
      EXPECT_EQ(C->X()->Item(99), Last[0]);
      EXPECT_EQ(C->Y()->Item(99), Last[K]);
    }
  }
}

// Two handlers take the file: the choice page, the way back from the curves to it when the chosen
// handler has no page, and every page's picture with the page's caption as the window's title.
TEST_F(ImportWizardTest, EveryPageForwardAndBack) {
  const std::string File = WriteFile(Dir, "three.csv", SemicolonFile);
  TWizardWithStandIn Wizard;
  // Filter 1, "Any file", lets both the CSV handler and TStandInHandler claim the file, so the
  // wizard opens on the handler choice page.
  Prompter->FileAnswers.push_back({ToQ(File), 1});
  std::vector<QString> Shots;
  // Each shot checks that the title matches both the caption constant and the current frame's
  // Caption before the picture is saved under the given name.
  auto Shot = [&](const char* AName, const char* ACaption) {
    EXPECT_EQ(Wizard.windowTitle(), QString::fromUtf8(ACaption));
    EXPECT_EQ(Wizard.windowTitle(), ToQ(Wizard.Porter()->FrameDialog()->Caption()));
    Shoot(Wizard, QString::fromLatin1(AName));
    Shots.push_back(QString::fromLatin1(AName));
  };
  Prompter->OnExecDialog = [&](QDialog&) {
    auto* Choice = PageOf<TFrameHandlerSelectionWidget>(Wizard);
    if (!Choice) return int(mrCancel);
    // The order follows registration: the CSV handler first, TStandInHandler second. The first row
    // starts out current.
    EXPECT_EQ(ListTexts(Choice->ListBoxHandlers), (std::vector<QString>{"Comma-Separated Values", "Stand-in"}));
    EXPECT_EQ(Choice->ListBoxHandlers->currentRow(), 0);
    EXPECT_TRUE(Wizard.ButtonPrev()->isEnabled());
    EXPECT_EQ(Wizard.ButtonNext()->text(), "&Next >>");
    Shot("importwizard-handlers", SImporterHandlerSelectionCaption);

    // TStandInHandler has no parameter page, so Next goes straight to its curves, and Prev from
    // there returns to the choice page.
    Choice->ListBoxHandlers->setCurrentRow(1);
    Wizard.ClickNext();
    auto* Data = PageOf<TFrameDataSelectionWidget>(Wizard);
    if (!Data) return int(mrCancel);
    EXPECT_EQ(ListTexts(Data->CheckListBoxData), std::vector<QString>{"Stand-in curve"});
    Wizard.ClickPrev();
    Choice = PageOf<TFrameHandlerSelectionWidget>(Wizard);
    if (!Choice) return int(mrCancel);
    EXPECT_EQ(Wizard.windowTitle(), SImporterHandlerSelectionCaption);

    // Next from the choice page now reaches the CSV parameter page, so every page is shot in turn.
    Wizard.ClickNext();
    if (!PageOf<TFrameCSVParamsWidget>(Wizard)) return int(mrCancel);
    Shot("importwizard-csvparams", SCSVParamsCaption);
    Wizard.ClickNext();
    if (!PageOf<TFrameDataSelectionWidget>(Wizard)) return int(mrCancel);
    Shot("importwizard-data", SImporterDataSelectionCaption);
    Wizard.ClickNext();
    if (!PageOf<QPlainTextEdit>(Wizard)) return int(mrCancel);
    Shot("importwizard-summary", SImporterSummaryCaption);
    Wizard.ClickCancel();
    return int(mrCancel);
  };
  EXPECT_FALSE(Wizard.Execute());
  // Four pictures: the choice page, the parameters, the data and the summary.
  EXPECT_EQ(Shots.size(), 4u);
  EXPECT_TRUE(Prompter->Messages.empty());
  EXPECT_EQ(ExpNames(), std::vector<std::string>{"Old"});
  EXPECT_EQ(UndoManager()->Count(), 1);
}

// The check list, the "&All Data" box and the preview modes edit and show the curves' selection;
// the Import button waits for a selected curve.
TEST_F(ImportWizardTest, CurveSelectionAndPreview) {
  // Four ";"-delimited columns with "\n" line ends. Filter 5 picks the CSV entry directly, so
  // there is no choice page.
  const std::string File = WriteFile(Dir, "four.csv", "X;Y1;Y2;Y3\n1;10;20;30\n2;11;21;31\n3;12;22;32\n");
  TFormImportWizard Wizard;
  Prompter->FileAnswers.push_back({ToQ(File), 5});
  Prompter->OnExecDialog = [&](QDialog&) {
    // One Next moves from the parameter page to the data page.
    Wizard.ClickNext();
    // Shown, for the mouse to reach the boxes.
    Wizard.show();
    QCoreApplication::processEvents();
    auto* Page = PageOf<TFrameDataSelectionWidget>(Wizard);
    if (!Page) return int(mrCancel);
    // Selection reads the handler's curve states, so the checks below test the model and not only
    // the widgets. Only csChecked counts as true.
    IImportHandler& H = *Wizard.Importer()->ImportHandler();
    auto Selection = [&] {
      std::vector<bool> Out;
      for (int I = 0; I < H.GetCount(); ++I) Out.push_back(H.GetCurves(I)->GetSelected() == csChecked);
      return Out;
    };
    EXPECT_EQ(ListTexts(Page->CheckListBoxData), (std::vector<QString>{"Y1", "Y2", "Y3"}));
    EXPECT_EQ(Page->CheckBoxData->text(), "&All Data");
    EXPECT_EQ(Page->CheckBoxData->checkState(), Qt::Checked);
    // A hidden legend and a single layout element mean the preview has neither legend nor title
    // row.
    EXPECT_FALSE(Page->ChartPreview->legend->visible());
    EXPECT_EQ(Page->ChartPreview->plotLayout()->elementCount(), 1) << "no title";
    // The default "Selected" mode previews the checked curves, which at first are all three.
    EXPECT_TRUE(Page->RadioButtonSelected->isChecked());
    EXPECT_EQ(GraphNames(Page->ChartPreview), (std::vector<QString>{"Y1", "Y2", "Y3"}));
    std::vector<double> Keys, Values;
    // graph(2) is Y3: keys 1, 2, 3 from column X and values 30, 31, 32.
    for (auto It = Page->ChartPreview->graph(2)->data()->constBegin();
         It != Page->ChartPreview->graph(2)->data()->constEnd(); ++It)
      Keys.push_back(It->key), Values.push_back(It->value);
    EXPECT_EQ(Keys, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values, (std::vector<double>{30, 31, 32}));

    // One entry unchecked: the box grays, the curve is not selected and not previewed.
    Page->CheckListBoxData->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Page->CheckBoxData->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(GraphNames(Page->ChartPreview), (std::vector<QString>{"Y1", "Y3"}));
    // "&All Data" checks all unless all are checked, then unchecks all.
    const QPoint AllDataBox(6, Page->CheckBoxData->height() / 2);
    // From partly checked, the click checks everything, including entry 1 in the list.
    QTest::mouseClick(Page->CheckBoxData, Qt::LeftButton, {}, AllDataBox);
    EXPECT_EQ(Page->CheckBoxData->checkState(), Qt::Checked);
    EXPECT_EQ(Selection(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Page->CheckListBoxData->item(1)->checkState(), Qt::Checked);
    // From fully checked, the same click unchecks everything, which also empties the preview.
    QTest::mouseClick(Page->CheckBoxData, Qt::LeftButton, {}, AllDataBox);
    EXPECT_EQ(Page->CheckBoxData->checkState(), Qt::Unchecked);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(GraphNames(Page->ChartPreview).empty());

    // The other modes: the highlighted entries, then every curve.
    Page->RadioButtonActive->click();
    EXPECT_TRUE(GraphNames(Page->ChartPreview).empty());
    Page->CheckListBoxData->item(0)->setSelected(true);
    Page->CheckListBoxData->item(2)->setSelected(true);
    EXPECT_EQ(GraphNames(Page->ChartPreview), (std::vector<QString>{"Y1", "Y3"}));
    // "All" ignores the check marks and previews all three curves.
    Page->RadioButtonAll->click();
    EXPECT_EQ(GraphNames(Page->ChartPreview), (std::vector<QString>{"Y1", "Y2", "Y3"}));

    // Nothing selected: "None", and nothing to import.
    Wizard.ClickNext();
    auto* Memo = PageOf<QPlainTextEdit>(Wizard);
    EXPECT_TRUE(Memo && Memo->toPlainText().endsWith("Selected curves (0):\n    None"));
    EXPECT_EQ(Wizard.ButtonNext()->text(), "&Import");
    EXPECT_FALSE(Wizard.ButtonNext()->isEnabled());
    Wizard.ClickPrev();
    Page = PageOf<TFrameDataSelectionWidget>(Wizard);
    if (!Page) return int(mrCancel);
    EXPECT_EQ(Page->CheckBoxData->checkState(), Qt::Unchecked);
    // Checking only Y3 is enough to enable Import again.
    Page->CheckListBoxData->item(2)->setCheckState(Qt::Checked);
    Wizard.ClickNext();
    EXPECT_TRUE(Wizard.ButtonNext()->isEnabled());
    Wizard.ClickNext();
    return int(mrOk);
  };
  EXPECT_TRUE(Wizard.Execute());
  // Only Y3 is added, and the undo comment counts one curve.
  EXPECT_EQ(ExpNames(), (std::vector<std::string>{"Old", "Y3"}));
  EXPECT_EQ(UndoManager()->GetComment(UndoManager()->Count() - 1), Format(SImporterUndoComment, 1, File));
}

// The main window's Import: open edits are settled first (and a refusal stops it); the import is one
// step of the history that Undo takes back.
class MainFormImportTest : public ::testing::Test {
protected:
  // Dropping the options singleton and clearing QSettings keeps stored options, such as the
  // startup-form flag, from carrying over between tests.
  void SetUp() override {
    TVelorixOptions::Release();
    QSettings().clear();
  }
  void TearDown() override {
    // The main window is destroyed before the store and undo manager it works on are reset.
    Main.reset();
    SetDataStore(nullptr);
    SetUndoManager(nullptr);
    TVelorixOptions::Release();
    QSettings().clear();
  }
  // Five rounds of events let the shown window finish the work it queues at start-up, the welcome
  // dialog included.
  void Start() {
    Main = std::make_unique<TMainForm>();
    Main->resize(1000, 700);
    Main->show();
    for (int I = 0; I < 5; ++I) QCoreApplication::processEvents();
  }
  QAction* ImportAction() const { return Main->Action("ImportAction"); }
  // Searches every tree widget under the curve tree form, with every nested item, for column 0
  // text.
  bool TreeShows(const QString& AText) const {
    for (QTreeWidget* Tree : Main->CurveTreeForm()->findChildren<QTreeWidget*>())
      for (QTreeWidgetItemIterator It(Tree); *It; ++It)
        if ((*It)->text(0) == AText) return true;
    return false;
  }

  TTempDir Dir;
  TPrompterScope Prompter;
  std::unique_ptr<TMainForm> Main;
};

TEST_F(MainFormImportTest, ImportActionRunsTheWizard) {
  // With the startup form off, the window opens straight onto an empty document.
  TVelorixOptions::Instance().SetShowStartupForm(false);
  Start();
  const std::string File = WriteFile(Dir, "three.csv", SemicolonFile);
  ASSERT_NE(ImportAction(), nullptr);
  EXPECT_TRUE(ImportAction()->isEnabled());
  EXPECT_EQ(ImportAction()->toolTip(), "Import...");
  ASSERT_EQ(ExpNames(), std::vector<std::string>{});
  // The history may already hold states from start-up, so counts are measured from this baseline.
  const int States = UndoManager()->Count();

  // Edits left open and not settled: nothing is asked.
  QObject Editor;
  int Asked = 0;
  bool Settle = false;
  // The guard is called on each Import. Returning false stops the import before the open dialog is
  // shown.
  Main->Session().SetEditGuard(&Editor, [&] {
    ++Asked;
    return Settle;
  });
  ImportAction()->trigger();
  EXPECT_EQ(Asked, 1);
  EXPECT_TRUE(Prompter->FileRequests.empty());

  Settle = true;
  // Once the guard settles, filter 2 with the semicolon file runs the full import.
  Prompter->FileAnswers.push_back({ToQ(File), 2});
  Prompter->OnExecDialog = [&](QDialog& ADialog) {
    // The dialog the action executes must be the import wizard itself.
    auto* Wizard = dynamic_cast<TFormImportWizard*>(&ADialog);
    EXPECT_NE(Wizard, nullptr) << ADialog.windowTitle().toStdString();
    if (Wizard) NextToTheEnd(*Wizard);
    return int(mrOk);
  };
  ImportAction()->trigger();
  EXPECT_EQ(Asked, 2);
  EXPECT_TRUE(Prompter->Messages.empty());
  // With the guessed XYYY layout the empty document gains "B" and "C".
  EXPECT_EQ(ExpNames(), (std::vector<std::string>{"B", "C"}));
  EXPECT_TRUE(TreeShows("B") && TreeShows("C"));
  EXPECT_FALSE(CurrentDataStore()->DataSaved());
  // Exactly one new state, at index States, holds the import comment, and the document is marked
  // unsaved.
  ASSERT_EQ(UndoManager()->Count(), States + 1);
  EXPECT_EQ(UndoManager()->GetComment(States), Format(SImporterUndoComment, 2, File));
  EXPECT_TRUE(Main->Action("UndoAction")->isEnabled());

  // A single Undo removes both curves from the store and from the tree.
  Main->Action("UndoAction")->trigger();
  EXPECT_EQ(ExpNames(), std::vector<std::string>{});
  EXPECT_FALSE(TreeShows("B"));
}

// The welcome dialog's wizard choice runs the import wizard.
TEST_F(MainFormImportTest, WelcomeWizardChoiceImports) {
  // With the startup form on, Start runs the welcome dialog through the scripted prompter.
  TVelorixOptions::Instance().SetShowStartupForm(true);
  std::vector<QString> Dialogs;
  Prompter->OnExecDialog = [&](QDialog& ADialog) {
    Dialogs.push_back(ADialog.objectName());
    // The welcome dialog is driven by object names: choose the wizard radio button, then press OK.
    auto* Wizard = ADialog.findChild<QRadioButton*>("WizardRadioButton");
    if (!Wizard) return int(mrCancel);
    Wizard->click();
    ADialog.findChild<QPushButton*>("OKButton")->click();
    return int(mrOk);
  };
  // An empty answer cancels the wizard's open dialog, so no wizard window runs.
  Prompter->FileAnswers.push_back({QString(), 1});
  Start();
  ASSERT_EQ(Prompter->FileRequests.size(), 1u);
  EXPECT_EQ(Prompter->FileRequests[0].Caption, "Please select file to import from");
  // Only the welcome dialog went through OnExecDialog.
  EXPECT_EQ(Dialogs.size(), 1u) << "the wizard's window stays closed when no file is chosen";
  EXPECT_TRUE(Prompter->Messages.empty());
}

}  // namespace
}  // namespace vlx
