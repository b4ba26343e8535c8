/*
 * Shows one experiment in a dialog with two grids: the upper grid edits its parameter values in a
 * working copy, and the lower grid lists the points of its source curves for reading and copying.
 * SetExp binds the form: it merges the document's values into the working copy, points the two
 * data links at the experiment and its value list, and rebuilds both grids. While the dialog is
 * open, the links' events keep the working copy and the grids in step with changes made to the
 * document. OK merges the working copy back into the experiment; Cancel drops it. The destructor
 * detaches both links before the owned lists are destroyed.
 */
#include "UExpPropForm.h"

#include "UDataCurves.h"
#include "UDataExps.h"
#include "UPrompter.h"
#include "UQtUtils.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vlx {

namespace {

// General format with 4 significant digits, with the user's decimal separator.
QString PointText(double AValue) { return WithUserDecimalSeparator(QString::number(AValue, 'g', 4)); }

// Gives the column heading for curve ACurve, counted from 1; for example, (2, SCurveColumnY)
// yields "Curve 2.y".
QString CurveHeader(int ACurve, const char* AAxis) {
  return QString::fromLatin1(SCurveColumnPrefix) + QString::number(ACurve) + QString::fromLatin1(AAxis);
}

}  // namespace

// The working copy and both links are owned by the form, so they exist before any handler set
// below can be called.
TExpPropForm::TExpPropForm(QWidget* AOwner)
    : QDialog(AOwner),
      WorkCopyParamValueList(std::make_unique<TDataParamValueList>()),
      DataLinkValueList(std::make_unique<TDataLinkParamValueList>()),
      DataLinkExp(std::make_unique<TDataLinkExp>()) {
  setObjectName(QStringLiteral("ExpPropForm"));

  PropGrid = new TPropGrid(false, true, this);
  PropGrid->setObjectName(QStringLiteral("PropGrid"));
  // Editing is gated per cell by OnGetEditText, and each committed text arrives through
  // OnSetEditText.
  PropGrid->OnGetEditText = [this](int ACol, int ARow) { return PropGridGetEditText(ACol, ARow); };
  PropGrid->OnSetEditText = [this](int ACol, int ARow, const QString& AText) {
    Guarded([&] { PropGridSetEditText(ACol, ARow, AText); });
  };
  PropGrid->horizontalHeader()->setStretchLastSection(true);
  connect(PropGrid, &QTableWidget::currentCellChanged, this,
          [this](int ARow, int ACol, int, int) { PropGridSelectCell(ACol, ARow); });

  SourseGrid = new TPropGrid(true, false, this);
  SourseGrid->setObjectName(QStringLiteral("SourseGrid"));
  // A contiguous selection yields one rectangle, which is the only range SelectionText reads.
  SourseGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  SourseGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

  CopyAction = new QAction(QString::fromLatin1(SCopyActionCaption), this);
  CopyAction->setObjectName(QStringLiteral("CopyAction"));
  CopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  SelectAllAction = new QAction(QString::fromLatin1(SSelectAllActionCaption), this);
  SelectAllAction->setObjectName(QStringLiteral("SelectAllAction"));
  SelectAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  for (QAction* A : {CopyAction, SelectAllAction}) {
    // Each action is added to the curve grid with this context, so Ctrl+Insert and Ctrl+A act only
    // while the focus is in that grid, not in the value grid.
    A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    SourseGrid->addAction(A);
  }
  connect(CopyAction, &QAction::triggered, this, [this] { Guarded([this] { CopyActionExecute(); }); });
  connect(SelectAllAction, &QAction::triggered, this, [this] { Guarded([this] { SelectAllActionExecute(); }); });
  TablePopupMenu = new QMenu(this);
  TablePopupMenu->setObjectName(QStringLiteral("TablePopupMenu"));
  TablePopupMenu->addAction(CopyAction);
  TablePopupMenu->addAction(SelectAllAction);
  SourseGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SourseGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& APos) { TablePopupMenu->popup(SourseGrid->viewport()->mapToGlobal(APos)); });

  OKBitBtn = new QPushButton(QString::fromLatin1(SOkButtonCaption), this);
  OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
  OKBitBtn->setDefault(true);
  CancelBitBtn = new QPushButton(QString::fromLatin1(SCancelButtonCaption), this);
  CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
  // With autoDefault off, pressing Enter while Cancel has the focus still goes to the default OK
  // button.
  CancelBitBtn->setAutoDefault(false);
  connect(OKBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBitBtnClick(); }); });
  connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(OKBitBtn);
  Buttons->addWidget(CancelBitBtn);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(PropGrid, 1);
  // The curve grid gets twice the spare height the value grid gets.
  Layout->addWidget(SourseGrid, 2);
  Layout->addLayout(Buttons);
  resize(420, 480);

  // Value-list events address the working copy by index.
  auto CopyValue = [this](TDataLinkList*, int AIndex) {
    // A change to one document value overwrites the matching working-copy item, so any edit not
    // yet applied to that row is lost. The index is checked against both lists because they can
    // differ in length until the next merge.
    Guarded([&] {
      if (!FExp) return;
      TDataParamValueList* Doc = FExp->ParamValueList();
      if (AIndex < 0 || AIndex >= Doc->Count() || AIndex >= WorkCopyParamValueList->Count()) return;
      WorkCopyParamValueList->Items(AIndex)->CopyPropsFrom(*Doc->Items(AIndex));
      RebuildValueGrid();
    });
  };
  DataLinkValueList->OnItemValueChange = CopyValue;
  DataLinkValueList->OnItemEndUpdate = CopyValue;
  DataLinkValueList->OnItemIdentificatorChange = [this](TDataLinkList*, int) {
    // The identifier is read through the value's declaration when the grid is drawn, so a redraw
    // is enough and the working copy is left alone.
    Guarded([this] { RebuildValueGrid(); });
  };
  DataLinkValueList->OnEndUpdate = [this](TDataLink*) {
    Guarded([this] {
      if (!FExp) return;
      // After a bulk update, the whole working copy is merged again from the document's list.
      WorkCopyParamValueList->MergeListFrom(*FExp->ParamValueList());
      RebuildValueGrid();
    });
  };
  DataLinkExp->OnCurvesSourceChange = [this](TDataLink*) { Guarded([this] { RebuildCurveGrid(); }); };
  DataLinkExp->OnNameChange = [this](TDataLink*) {
    if (FExp) setWindowTitle(ToQ(FExp->Name()) + QString::fromLatin1(SExpPropCaptionSuffix));
  };
  // Edits not yet applied give way to the document's values.
  DataLinkExp->OnEndUpdate = [this](TDataLink*) { Guarded([this] { SetExp(FExp); }); };

  // With no experiment bound yet, the value grid has no rows and the curve grid shows its 2 by 2
  // placeholder.
  RebuildValueGrid();
  RebuildCurveGrid();
}

TExpPropForm::~TExpPropForm() {
  DataLinkExp->SetDataSource(nullptr);
  DataLinkValueList->SetDataSource(nullptr);
}

void TExpPropForm::SetExp(TDataExp* AValue) {
  // FExp is set before the links are switched, because the link handlers read it.
  FExp = AValue;
  DataLinkExp->SetDataSource(AValue);
  if (AValue) {
    WorkCopyParamValueList->MergeListFrom(*AValue->ParamValueList());
  } else {
    // Without an experiment, the copy is detached first and then emptied through the
    // TDataObjectList base's Clear.
    WorkCopyParamValueList->SetDataSource(nullptr);
    static_cast<TDataObjectList&>(*WorkCopyParamValueList).Clear();
  }
  DataLinkValueList->SetDataSource(AValue ? AValue->ParamValueList() : nullptr);
  setWindowTitle(AValue ? ToQ(AValue->Name()) + QString::fromLatin1(SExpPropCaptionSuffix) : QString());
  RebuildValueGrid();
  RebuildCurveGrid();
}

void TExpPropForm::RebuildValueGrid() {
  // The top row is kept so that a rebuild does not scroll; if the grid now has fewer rows than the
  // old top, the position SetSize left is kept.
  const int Top = PropGrid->TopRow();
  const int Count = WorkCopyParamValueList->Count();
  PropGrid->SetSize(2, Count);
  for (int I = 0; I < Count; ++I) {
    const TDataParamValue* V = WorkCopyParamValueList->Items(I);
    // A value without a declaration gets a blank identifier cell.
    PropGrid->SetCells(0, I, V->DataSource() ? ToQ(V->Identificator()) : QString());
    PropGrid->SetCells(1, I, ToQ(V->Value()->AsString()));
    const QString Hint = PropGridHint(I);
    PropGrid->SetCellHint(0, I, Hint);
    PropGrid->SetCellHint(1, I, Hint);
  }
  PropGrid->setEnabled(Count > 0);
  if (Top < PropGrid->RowCount()) PropGrid->SetTopRow(Top);
}

// Gives each curve two columns (x, then y) and one row per point, below a heading row. For
// example, curves of 3 and 5 points give 4 columns and 6 rows, and the cells below the shorter
// curve's last point are not written. When every curve is empty or there is none, the grid is a
// disabled 2 by 2 grid of SEmptyCell.
void TExpPropForm::RebuildCurveGrid() {
  const int Top = SourseGrid->TopRow();
  const TDataCurveSourceList* Curves = FExp ? FExp->CurvesSource() : nullptr;
  const int CurveCount = Curves ? Curves->Count() : 0;
  int Points = 0;
  for (int K = 0; K < CurveCount; ++K) Points = std::max(Points, int(Curves->Items(K)->CurveSource()->Count()));
  SourseGrid->SetSize(std::max(2, 2 * CurveCount), std::max(2, Points + 1));
  if (Points > 0) {
    for (int K = 0; K < CurveCount; ++K) {
      SourseGrid->SetCells(2 * K, 0, CurveHeader(K + 1, SCurveColumnX));
      SourseGrid->SetCells(2 * K + 1, 0, CurveHeader(K + 1, SCurveColumnY));
      const TDataCurvePointsXY& P = *Curves->Items(K)->CurveSource();
      for (int I = 0; I < P.Count(); ++I) {
        SourseGrid->SetCells(2 * K, I + 1, PointText(P.X()->Item(I)));
        SourseGrid->SetCells(2 * K + 1, I + 1, PointText(P.Y()->Item(I)));
      }
    }
  } else {
    for (int R = 0; R < 2; ++R)
      for (int C = 0; C < 2; ++C) SourseGrid->SetCells(C, R, QString::fromLatin1(SEmptyCell));
  }
  SourseGrid->setEnabled(Points > 0);
  if (Top < SourseGrid->RowCount()) SourseGrid->SetTopRow(Top);
}

// Reads the document's list at the same index as the working copy's row, so the hint follows the
// document's declaration and default value.
QString TExpPropForm::PropGridHint(int ARow) const {
  if (!FExp) return {};
  const TDataParamValueList* Values = FExp->ParamValueList();
  if (ARow < 0 || ARow >= Values->Count()) return {};
  const TDataParamValue* V = Values->Items(ARow);
  const TDataParamDecl* Decl = V->DataSource();
  if (!Decl) return {};
  return ParamHintText(V->Identificator(), V->Name(), V->Dimension(), V->ValueType(), Decl->DefaultValue()->AsString());
}

bool TExpPropForm::PropGridGetEditText(int ACol, int ARow) {
  // Only the value column of an existing row opens an editor; Editing stays true until the text
  // comes back.
  if (ACol != 1 || ARow < 0 || ARow >= WorkCopyParamValueList->Count()) return false;
  Editing = true;
  return true;
}

void TExpPropForm::PropGridSetEditText(int ACol, int ARow, const QString& AValue) {
  // Editing is cleared before the range check, so it is reset even for a cell that is not applied.
  Editing = false;
  if (ACol != 1 || ARow < 0 || ARow >= WorkCopyParamValueList->Count()) return;
  TDataValue* Value = WorkCopyParamValueList->Items(ARow)->Value();
  try {
    Value->SetAsString(FromQ(AValue));
  } catch (const std::exception& E) {
    // A text the value rejects is reported, and the value keeps its previous content.
    ShowErrorMessage(E);
  }
  // The cell is rewritten from the value, so it shows the working copy's normalized text, or the
  // old text after a rejection.
  PropGrid->SetCells(ACol, ARow, ToQ(Value->AsString()));
}

void TExpPropForm::PropGridSelectCell(int, int) {
  // Qt's view commits an open cell editor itself when the current cell changes.
}

void TExpPropForm::OKBitBtnClick() {
  // The working copy is merged into the document only here; Cancel never touches the document.
  if (FExp) FExp->ParamValueList()->MergeListFrom(*WorkCopyParamValueList);
  done(mrOk);
}

QString TExpPropForm::SelectionText() const {
  const QList<QTableWidgetSelectionRange> Ranges = SourseGrid->selectedRanges();
  if (Ranges.isEmpty()) return {};
  const QTableWidgetSelectionRange& Range = Ranges.first();
  const int Fixed = SourseGrid->FixedRows();
  QStringList Lines;
  auto Line = [&](int ARow) {
    QStringList Cells;
    for (int C = Range.leftColumn(); C <= Range.rightColumn(); ++C) Cells << SourseGrid->Cells(C, ARow);
    Lines << Cells.join(QLatin1Char('\t'));
  };
  // The heading row is always copied first, whatever rows are selected.
  Line(0);
  // Selected rows are shifted by FixedRows to address Cells. For example, with one fixed row,
  // selecting rows 0 to 1 of columns 2 to 3 gives three lines: the "Curve 2" headings, then the
  // grid's rows 1 and 2.
  for (int R = Range.topRow(); R <= Range.bottomRow(); ++R) Line(R + Fixed);
  return Lines.join(QLatin1Char('\r'));
}

void TExpPropForm::CopyActionExecute() {
  QClipboard* Clipboard = QGuiApplication::clipboard();
  // With nothing selected, the clipboard ends up holding an empty text.
  Clipboard->clear();
  Clipboard->setText(SelectionText());
}

void TExpPropForm::SelectAllActionExecute() {
  SourseGrid->clearSelection();
  // An empty table would give a negative range, so nothing is selected in that case.
  if (SourseGrid->rowCount() == 0 || SourseGrid->columnCount() == 0) return;
  SourseGrid->setRangeSelected(
      QTableWidgetSelectionRange(0, 0, SourseGrid->rowCount() - 1, SourseGrid->columnCount() - 1), true);
}

// Builds the form on the stack, so it is destroyed, with its links detached, when the dialog
// closes.
int ShowExpProperties(QWidget* AOwner, TDataExp& AExp) {
  TExpPropForm Form(AOwner);
  Form.SetExp(&AExp);
  return Prompter().ExecDialog(Form);
}

}  // namespace vlx
