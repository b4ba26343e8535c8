#include "UFrameExpProperties.h"

#include "UPrompter.h"
#include "UQtUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace vlx {

namespace {

// Widths in pixels, indexed by the DeclCol constants from identificator to default value.
constexpr int DeclColWidths[DeclColCount] = {97, 202, 79, 81, 91};

}  // namespace

TFrameExpProperties::TFrameExpProperties(QWidget* AParent)
    : QFrame(AParent),
      WorkCopyParamDeclList(std::make_unique<TDataParamDeclList>()),
      DataLink(std::make_unique<TDataLinkParamDeclList>()) {
  setObjectName(QStringLiteral("FrameExpProperties"));

  PropertiesTable = new TPropGrid(true, false, this);
  PropertiesTable->setObjectName(QStringLiteral("PropertiesTable"));
  // Returning true lets a text editor open on the cell; the type column returns false and opens
  // the chooser instead.
  PropertiesTable->OnGetEditText = [this](int ACol, int ARow) { return PropertiesTableGetEditText(ACol, ARow); };
  PropertiesTable->OnSetEditText = [this](int ACol, int ARow, const QString& AText) {
    Guarded([&] { PropertiesTableSetEditText(ACol, ARow, AText); });
  };
  PropertiesTable->setColumnCount(DeclColCount);
  for (int C = 0; C < DeclColCount; ++C) PropertiesTable->setColumnWidth(C, DeclColWidths[C]);
  // The view's row is shifted by the fixed rows to give a grid row; the handler only uses the
  // event to close an open chooser.
  connect(PropertiesTable, &QTableWidget::currentCellChanged, this,
          [this](int ARow, int ACol, int, int) { PropertiesTableSelectCell(ACol, ARow + PropertiesTable->FixedRows()); });

  // The type chooser lies over the cell it edits, inside the table.
  PropertySelectComboBox = new QComboBox(PropertiesTable->viewport());
  PropertySelectComboBox->setObjectName(QStringLiteral("PropertySelectComboBox"));
  // PropertySelectComboBoxChange casts the chosen item's index to TValueType, so the order of
  // these items must follow that enumeration's values.
  PropertySelectComboBox->addItems({ValueTypeText(vtString), ValueTypeText(vtFloat)});
  PropertySelectComboBox->setMaxVisibleItems(5);
  PropertySelectComboBox->hide();
  // Key presses on the chooser are routed through eventFilter to PropertySelectComboBoxKeyDown.
  PropertySelectComboBox->installEventFilter(this);
  connect(PropertySelectComboBox, &QComboBox::activated, this,
          [this](int) { Guarded([this] { PropertySelectComboBoxChange(); }); });

  auto MakeButton = [this](QPushButton*& AButton, const char* AName, const char* ACaption, const char* AHint,
                           void (TFrameExpProperties::*AClick)()) {
    AButton = new QPushButton(QString::fromLatin1(ACaption), this);
    AButton->setObjectName(QString::fromLatin1(AName));
    AButton->setToolTip(QString::fromLatin1(AHint));
    // Without this a focused button in a dialog would turn into the default, and Enter would press
    // it instead of the host's default button.
    AButton->setAutoDefault(false);
    connect(AButton, &QPushButton::clicked, this, [this, AClick] { Guarded([&] { (this->*AClick)(); }); });
  };
  MakeButton(UpButton, "UpButton", SUpButtonCaption, SMoveParamUpHint, &TFrameExpProperties::UpButtonClick);
  MakeButton(DownButton, "DownButton", SDownButtonCaption, SMoveParamDownHint, &TFrameExpProperties::DownButtonClick);
  MakeButton(AddButton, "AddButton", SAddButtonCaption, SAddParamHint, &TFrameExpProperties::AddButtonClick);
  MakeButton(InsertButton, "InsertButton", SInsertButtonCaption, SInsertParamHint,
             &TFrameExpProperties::InsertButtonClick);
  MakeButton(DeleteButton, "DeleteButton", SDeleteButtonCaption, SDeleteParamHint,
             &TFrameExpProperties::DeleteButtonClick);

  auto* Buttons = new QHBoxLayout;
  for (QPushButton* B : {UpButton, DownButton, AddButton, InsertButton, DeleteButton}) Buttons->addWidget(B);
  Buttons->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(PropertiesTable, 1);
  Layout->addLayout(Buttons);

  // Following the document's list; every reaction addresses the working-copy declaration by the
  // identity of the document's declaration at the event's index.
  auto Follow = [this](auto AWork) {
    return [this, AWork](TDataLinkList*, int AIndex) {
      Guarded([&] {
        TDataParamDecl* Work = WorkDeclOf(AIndex);
        if (!Work) return;
        // The last argument is the table row of the working copy, not of the document: if the
        // document's declaration at index 2 has its copy at copy index 0, the row is 1.
        AWork(*FDataParamDeclList->Items(AIndex), *Work, WorkCopyParamDeclList->IndexOf(Work) + 1);
      });
    };
  };
  DataLink->OnItemNameChange = Follow([this](TDataParamDecl& ADoc, TDataParamDecl& AWork, int ARow) {
    AWork.SetName(ADoc.Name());
    PropertiesTable->SetCells(DeclColName, ARow, ToQ(AWork.Name()));
  });
  DataLink->OnItemIdentificatorChange = Follow([this](TDataParamDecl& ADoc, TDataParamDecl& AWork, int ARow) {
    AWork.SetIdentificator(ADoc.Identificator());
    PropertiesTable->SetCells(DeclColIdent, ARow, ToQ(AWork.Identificator()));
  });
  DataLink->OnItemDimensionChange = Follow([this](TDataParamDecl& ADoc, TDataParamDecl& AWork, int ARow) {
    AWork.SetDimension(ADoc.Dimension());
    PropertiesTable->SetCells(DeclColDimension, ARow, ToQ(AWork.Dimension()));
  });
  DataLink->OnItemValueTypeChange = Follow([this](TDataParamDecl& ADoc, TDataParamDecl& AWork, int ARow) {
    AWork.SetValueType(ADoc.ValueType());
    PropertiesTable->SetCells(DeclColType, ARow, ValueTypeText(AWork.ValueType()));
    // The type change converted the copy's default too.
    PropertiesTable->SetCells(DeclColDefault, ARow, ToQ(AWork.DefaultValue()->AsString()));
  });
  DataLink->OnItemDefaultValueChange = Follow([this](TDataParamDecl& ADoc, TDataParamDecl& AWork, int ARow) {
    AWork.DefaultValue()->SetAsString(ADoc.DefaultValue()->AsString());
    PropertiesTable->SetCells(DeclColDefault, ARow, ToQ(AWork.DefaultValue()->AsString()));
  });
  // A finished update of one declaration copies all its properties at once and redraws the whole
  // row; ShowDeclRow takes a copy index, hence ARow - 1.
  DataLink->OnItemEndUpdate = Follow([this](TDataParamDecl& ADoc, TDataParamDecl& AWork, int ARow) {
    AWork.CopyPropsFrom(ADoc);
    ShowDeclRow(ARow - 1);
  });
  // The deleted declaration is gone from the document's list when this is told: the copies of
  // declarations the document no longer holds go (those the user added here stay).
  DataLink->OnItemDelete = [this](TDataLinkList*, int) {
    Guarded([this] {
      if (!FDataParamDeclList) return;
      // Walks backwards so that Delete does not shift the entries still to be checked.
      for (int I = WorkCopyParamDeclList->Count() - 1; I >= 0; --I) {
        const uint32_t ID = WorkCopyParamDeclList->Items(I)->UniqueID();
        // Identities at or above the mark were not in the document at the last merge, so they
        // belong to declarations added in this frame and are kept.
        if (ID >= FMergedNextID) continue;
        bool Held = false;
        for (int J = 0; J < FDataParamDeclList->Count() && !Held; ++J)
          Held = FDataParamDeclList->Items(J)->UniqueID() == ID;
        if (!Held) WorkCopyParamDeclList->Delete(I);
      }
      RebuildTable();
    });
  };
  // After a batch update the whole document list is merged again, which also moves the identity
  // mark forward, and the table is redrawn.
  DataLink->OnEndUpdate = [this](TDataLink*) {
    Guarded([this] {
      if (!FDataParamDeclList) return;
      MergeWorkCopy();
      RebuildTable();
    });
  };

  RebuildTable();
}

TFrameExpProperties::~TFrameExpProperties() {
  // The link must not call back into a frame that is half destroyed.
  DataLink->SetDataSource(nullptr);
}

void TFrameExpProperties::MergeWorkCopy() {
  WorkCopyParamDeclList->MergeListFrom(*FDataParamDeclList);
  // Taken after the merge, so every copy made from the document so far has an identity below this
  // mark.
  FMergedNextID = FDataParamDeclList->PeekItemUniqueID();
}

void TFrameExpProperties::SetDataParamDeclList(TDataParamDeclList* AValue) {
  FDataParamDeclList = AValue;
  // With no list the copy is emptied and the mark reset, and the link is unbound below.
  if (AValue) MergeWorkCopy();
  else {
    WorkCopyParamDeclList->Clear();
    FMergedNextID = 0;
  }
  DataLink->SetDataSource(AValue);
  RebuildTable();
}

TDataParamDecl* TFrameExpProperties::WorkDeclOf(int AIndex) const {
  // Null when unbound, when the index is outside the document's list, or when no copy carries that
  // identity, for example after the user deleted it here.
  if (!FDataParamDeclList || AIndex < 0 || AIndex >= FDataParamDeclList->Count()) return nullptr;
  const uint32_t ID = FDataParamDeclList->Items(AIndex)->UniqueID();
  for (int I = 0; I < WorkCopyParamDeclList->Count(); ++I)
    if (WorkCopyParamDeclList->Items(I)->UniqueID() == ID) return WorkCopyParamDeclList->Items(I);
  return nullptr;
}

void TFrameExpProperties::ShowDeclRow(int AIndex) {
  const TDataParamDecl* D = WorkCopyParamDeclList->Items(AIndex);
  // Row 0 holds the captions.
  const int Row = AIndex + 1;
  PropertiesTable->SetCells(DeclColIdent, Row, ToQ(D->Identificator()));
  PropertiesTable->SetCells(DeclColName, Row, ToQ(D->Name()));
  PropertiesTable->SetCells(DeclColType, Row, ValueTypeText(D->ValueType()));
  PropertiesTable->SetCells(DeclColDimension, Row, ToQ(D->Dimension()));
  PropertiesTable->SetCells(DeclColDefault, Row, ToQ(D->DefaultValue()->AsString()));
}

void TFrameExpProperties::RebuildTable() {
  // The chooser goes first, because the row it covers may no longer exist after the rebuild.
  CloseChooser();
  const int Top = PropertiesTable->TopRow();
  const int Row = PropertiesTable->Row();
  const int Col = PropertiesTable->Col();
  const int Count = WorkCopyParamDeclList->Count();
  // At least one data row: with no declarations, row 1 shows SEmptyCell and the table is disabled.
  PropertiesTable->SetSize(DeclColCount, std::max(Count, 1) + 1);
  const char* Captions[DeclColCount] = {SIdentificatorCaption, SDescriptionCaption, STypeCaption, SDimensionCaption,
                                        SDefaultValueCaption};
  for (int C = 0; C < DeclColCount; ++C) PropertiesTable->SetCells(C, 0, QString::fromLatin1(Captions[C]));
  if (Count == 0) {
    for (int C = 0; C < DeclColCount; ++C) PropertiesTable->SetCells(C, 1, QString::fromLatin1(SEmptyCell));
    PropertiesTable->setEnabled(false);
  } else {
    for (int I = 0; I < Count; ++I) ShowDeclRow(I);
    PropertiesTable->setEnabled(true);
  }
  // The grid always has a current row, the first one to begin with.
  const int RowCount = PropertiesTable->RowCount();
  // Keeps the old current cell where it still exists: with row 5 current and 3 declarations left,
  // RowCount is 4 and clamp(5, 1, 3) gives row 3. Col can be -1 when nothing was current, hence
  // the max with 0.
  PropertiesTable->SetCurrent(std::max(Col, 0), std::clamp(Row, 1, RowCount - 1));
  // The old scroll position is restored only when that row still exists.
  if (Top < RowCount) PropertiesTable->SetTopRow(Top);
}

bool TFrameExpProperties::PropertiesTableGetEditText(int ACol, int ARow) {
  // Every column but the type column is edited as text; Editing stays true until
  // PropertiesTableSetEditText.
  if (ACol != DeclColType) {
    Editing = true;
    return true;
  }
  // The placeholder row of an empty list has no declaration, so it gets no chooser.
  if (ARow < 1 || ARow > WorkCopyParamDeclList->Count()) return false;
  const QRect Cell = PropertiesTable->CellRect(ACol, ARow);
  PropertySelectComboBox->setGeometry(Cell.left() + 1, Cell.top() + 1, Cell.width(), Cell.height());
  // The chooser starts on the cell's current type; findText returns -1 for a text it does not
  // hold, which leaves no item current.
  PropertySelectComboBox->setCurrentIndex(PropertySelectComboBox->findText(PropertiesTable->Cells(ACol, ARow)));
  // Recorded so that PropertySelectComboBoxChange knows which declaration to change and
  // CloseChooser knows the chooser was open.
  FChooserRow = ARow;
  PropertySelectComboBox->show();
  PropertySelectComboBox->setFocus();
  // Enter chooses the type instead of closing the dialog.
  if (FDefaultButton) FDefaultButton->setDefault(false);
  // False keeps the grid from opening its own text editor over the chooser.
  return false;
}

void TFrameExpProperties::PropertiesTableSetEditText(int ACol, int ARow, const QString& AValue) {
  Editing = false;
  // Edits of the placeholder row are dropped.
  if (ARow < 1 || ARow > WorkCopyParamDeclList->Count()) return;
  TDataParamDecl* D = WorkCopyParamDeclList->Items(ARow - 1);
  const std::string Text = FromQ(AValue);
  // A refused text leaves the declaration as it was: the cell shows what it holds.
  auto Apply = [](const std::function<void()>& AWork) {
    // Apply wraps only the identificator and the default value, whose setters can throw; name and
    // dimension are set directly.
    try {
      AWork();
    } catch (const std::exception& E) {
      ShowErrorMessage(E);
    }
  };
  switch (ACol) {
    case DeclColIdent:
      Apply([&] { D->SetIdentificator(Text); });
      // The cell is rewritten from the declaration, so it shows what was actually stored, or the
      // old value after a refused text.
      PropertiesTable->SetCells(ACol, ARow, ToQ(D->Identificator()));
      break;
    case DeclColName:
      D->SetName(Text);
      PropertiesTable->SetCells(ACol, ARow, ToQ(D->Name()));
      break;
    case DeclColDimension:
      D->SetDimension(Text);
      PropertiesTable->SetCells(ACol, ARow, ToQ(D->Dimension()));
      break;
    case DeclColDefault:
      Apply([&] { D->DefaultValue()->SetAsString(Text); });
      PropertiesTable->SetCells(ACol, ARow, ToQ(D->DefaultValue()->AsString()));
      break;
    // The type column is set only through the chooser.
    default: break;
  }
}

void TFrameExpProperties::PropertiesTableSelectCell(int, int) {
  // Qt's view has already committed an open cell editor when the current cell changes.
  if (PropertySelectComboBox->isVisible()) CloseChooser();
}

void TFrameExpProperties::CloseChooser() {
  // The default button is restored only when the chooser was open, so calls from RebuildTable with
  // the chooser hidden do not turn on a button this frame never turned off.
  const bool WasOpen = FChooserRow >= 0;
  PropertySelectComboBox->hide();
  FChooserRow = -1;
  if (WasOpen && FDefaultButton) FDefaultButton->setDefault(true);
}

void TFrameExpProperties::PropertySelectComboBoxChange() {
  // A change caused by browsing with Up or Down is not a choice: the flag is cleared and the type
  // stays.
  if (UpDownPress) {
    UpDownPress = false;
    return;
  }
  // Read before CloseChooser sets FChooserRow back to -1.
  const int Row = FChooserRow;
  const int Index = PropertySelectComboBox->currentIndex();
  if (Row >= 1 && Row <= WorkCopyParamDeclList->Count() && Index >= 0) {
    PropertiesTable->SetCells(DeclColType, Row, PropertySelectComboBox->itemText(Index));
    TDataParamDecl* D = WorkCopyParamDeclList->Items(Row - 1);
    // SetValueType converts the default value too, so the default cell is shown again.
    D->SetValueType(static_cast<TValueType>(Index));
    PropertiesTable->SetCells(DeclColDefault, Row, ToQ(D->DefaultValue()->AsString()));
  }
  CloseChooser();
  // The current cell returns to the edited type cell, and focus returns to the table from the
  // chooser.
  if (Row >= 1) PropertiesTable->SetCurrent(DeclColType, Row);
  PropertiesTable->setFocus();
}

bool TFrameExpProperties::PropertySelectComboBoxKeyDown(QKeyEvent* AEvent) {
  switch (AEvent->key()) {
    // These keys take the item now current in the chooser as the choice.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
      UpDownPress = false;
      Guarded([this] { PropertySelectComboBoxChange(); });
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // The chooser moves its selection; the change that causes is not a choice. The flag does not
      // outlive the key, so that a key that moved nothing does not swallow the next choice.
      UpDownPress = true;
      // Calling event directly skips installed filters, so the key reaches the chooser once
      // without coming back through eventFilter.
      static_cast<QObject*>(PropertySelectComboBox)->event(AEvent);
      UpDownPress = false;
      return true;
    }
    // Other keys go on to the chooser as usual.
    default: return false;
  }
}

bool TFrameExpProperties::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == PropertySelectComboBox && AEvent->type() == QEvent::KeyPress)
    return PropertySelectComboBoxKeyDown(static_cast<QKeyEvent*>(AEvent));
  return QFrame::eventFilter(AWatched, AEvent);
}

// The new declaration is appended to the copy only; the document sees it when OKBtnClick runs.
void TFrameExpProperties::AddButtonClick() {
  WorkCopyParamDeclList->AddNew();
  RebuildTable();
}

void TFrameExpProperties::InsertButtonClick() {
  const int Row = PropertiesTable->Row();
  if (Row < 1) return;
  // Inserts before the current declaration; on the placeholder row of an empty list, Row is 1 and
  // Count is 0, so min(0, 0) inserts at index 0.
  WorkCopyParamDeclList->InsertNew(std::min(Row - 1, WorkCopyParamDeclList->Count()));
  RebuildTable();
}

void TFrameExpProperties::DeleteButtonClick() {
  const int Row = PropertiesTable->Row();
  // Rows outside 1..Count, such as the placeholder row, delete nothing.
  if (Row < 1 || Row > WorkCopyParamDeclList->Count()) return;
  WorkCopyParamDeclList->Delete(Row - 1);
  RebuildTable();
}

void TFrameExpProperties::UpButtonClick() {
  const int Row = PropertiesTable->Row();
  // Row 1 holds the first declaration, which cannot move up.
  if (Row < 2 || Row > WorkCopyParamDeclList->Count()) return;
  WorkCopyParamDeclList->Exchange(Row - 1, Row - 2);
  RebuildTable();
  // The current cell follows the moved declaration: from row 3, indices 2 and 1 swap and row 2
  // becomes current.
  PropertiesTable->SetCurrent(PropertiesTable->Col(), Row - 1);
}

void TFrameExpProperties::DownButtonClick() {
  const int Row = PropertiesTable->Row();
  // The last declaration, at row Count, cannot move down.
  if (Row < 1 || Row >= WorkCopyParamDeclList->Count()) return;
  WorkCopyParamDeclList->Exchange(Row - 1, Row);
  RebuildTable();
  PropertiesTable->SetCurrent(PropertiesTable->Col(), Row + 1);
}

void TFrameExpProperties::OKBtnClick() {
  if (!FDataParamDeclList) return;
  // The merge runs inside one BeginUpdate/EndUpdate pair; the catch makes sure EndUpdate runs
  // before the exception goes on.
  FDataParamDeclList->BeginUpdate();
  try {
    FDataParamDeclList->MergeListFrom(*WorkCopyParamDeclList);
  } catch (...) {
    FDataParamDeclList->EndUpdate();
    throw;
  }
  FDataParamDeclList->EndUpdate();
}

}  // namespace vlx
