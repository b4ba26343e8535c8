/*
 * Gives the property dialogs a QTableWidget addressed by the dialogs' own row numbers, and sends
 * cell edits to handlers instead of the model. A grid row is the table row plus FixedRows, and
 * with a fixed row, row 0 is the horizontal header's item. CellItem maps a grid cell to its item
 * and creates the item only on a write, so reads from a cell never written come back empty. The
 * delegate asks OnGetEditText before it opens a line editor and passes the committed text to
 * OnSetEditText, so a cell shows new text only when the handler writes it back through SetCells.
 */
#include "UPropGrid.h"

#include "UQtUtils.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace vlx {

// Any other value falls through the switch and shows as its number.
QString ValueTypeText(TValueType AType) {
  switch (AType) {
    case vtString: return QString::fromLatin1(SValueTypeString);
    case vtFloat: return QString::fromLatin1(SValueTypeFloat);
  }
  return QString::number(int(AType));
}

QString ParamHintText(const std::string& AIdent, const std::string& AName, const std::string& ADimension,
                      TValueType AType, const std::string& ADefault) {
  // Example: identificator "U", name "Voltage", dimension "V", type vtFloat and default "0" give
  // "U/Voltage/V/float/0". A part that itself contains "/" is not escaped.
  const QChar Sep(u'/');
  return ToQ(AIdent) + Sep + ToQ(AName) + Sep + ToQ(ADimension) + Sep + ValueTypeText(AType) + Sep + ToQ(ADefault);
}

QString ParamHintText(const TDataParamDecl& ADecl) {
  return ParamHintText(ADecl.Identificator(), ADecl.Name(), ADecl.Dimension(), ADecl.ValueType(),
                       ADecl.DefaultValue()->AsString());
}

namespace {

// Opens a plain line editor where the grid allows a text edit and hands the text to the grid's
// handler when the edit ends, instead of storing it in the model.
class TPropGridDelegate : public QStyledItemDelegate {
public:
  explicit TPropGridDelegate(TPropGrid* AGrid) : QStyledItemDelegate(AGrid), FGrid(AGrid) {}

  QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex& AIndex) const override {
    // The model row leaves out the fixed row, so the handler gets the row as the dialogs count it.
    // Under a fixed header, model row 0 is grid row 1.
    const int Row = AIndex.row() + FGrid->FixedRows();
    // Returning no editor cancels the edit. An unset handler keeps every cell from being edited
    // here, whatever its item flags say.
    if (!FGrid->OnGetEditText || !FGrid->OnGetEditText(AIndex.column(), Row)) return nullptr;
    auto* Editor = new QLineEdit(AParent);
    Editor->setFrame(false);
    return Editor;
  }

  // The base class is not called, so the item keeps its old text unless the handler writes one
  // back.
  void setModelData(QWidget* AEditor, QAbstractItemModel*, const QModelIndex& AIndex) const override {
    // An error box shown while the text is applied takes the focus from the editor, which would
    // commit it a second time.
    if (FApplying) return;
    auto* Editor = qobject_cast<QLineEdit*>(AEditor);
    if (!Editor || !FGrid->OnSetEditText) return;
    FApplying = true;
    const QString Text = Editor->text();
    FGrid->OnSetEditText(AIndex.column(), AIndex.row() + FGrid->FixedRows(), Text);
    FApplying = false;
  }

private:
  TPropGrid* FGrid;
  // Mutable because setModelData is const. It is set only while the handler runs.
  mutable bool FApplying = false;
};

}  // namespace

TPropGrid::TPropGrid(bool AFixedRow, bool AFixedCol, QWidget* AParent)
    : QTableWidget(AParent), FFixedRows(AFixedRow ? 1 : 0), FFixedCols(AFixedCol ? 1 : 0) {
  setItemDelegate(new TPropGridDelegate(this));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Every row has the same fixed height.
  verticalHeader()->setDefaultSectionSize(PropGridRowHeight);
  // The header is shown only when it stands for the fixed row.
  horizontalHeader()->setVisible(AFixedRow);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setFixedHeight(PropGridRowHeight);
  horizontalHeader()->setHighlightSections(false);
  setShowGrid(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setWordWrap(false);
}

// Example: SetSize(3, 5) on a grid with a fixed row gives 4 table rows, and never fewer than 0.
// The old header items are deleted before the column count changes, so the fixed row starts empty
// as well.
void TPropGrid::SetSize(int AColCount, int ARowCount) {
  clearContents();
  for (int C = 0; C < columnCount(); ++C) delete takeHorizontalHeaderItem(C);
  setColumnCount(AColCount);
  setRowCount(std::max(0, ARowCount - FFixedRows));
}

const QTableWidgetItem* TPropGrid::CellItem(int ACol, int ARow) const {
  if (ACol < 0 || ACol >= columnCount() || ARow < 0 || ARow >= RowCount()) return nullptr;
  if (ARow < FFixedRows) return horizontalHeaderItem(ACol);
  return item(ARow - FFixedRows, ACol);
}

// Items are created on the first write, and their flags are fixed then. A cell written before
// OnGetEditText was set stays without ItemIsEditable.
QTableWidgetItem* TPropGrid::CellItem(int ACol, int ARow, bool ACreate) {
  if (ACol < 0 || ACol >= columnCount() || ARow < 0 || ARow >= RowCount()) return nullptr;
  if (ARow < FFixedRows) {
    QTableWidgetItem* Item = horizontalHeaderItem(ACol);
    if (!Item && ACreate) {
      Item = new QTableWidgetItem;
      setHorizontalHeaderItem(ACol, Item);
    }
    return Item;
  }
  QTableWidgetItem* Item = item(ARow - FFixedRows, ACol);
  if (!Item && ACreate) {
    Item = new QTableWidgetItem;
    if (ACol < FFixedCols) {
      // The fixed column: read, never selected or edited, drawn like the header.
      Item->setFlags(Qt::ItemIsEnabled);
      Item->setBackground(palette().button());
      Item->setForeground(palette().buttonText());
    } else {
      Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (OnGetEditText) Flags |= Qt::ItemIsEditable;
      Item->setFlags(Flags);
    }
    setItem(ARow - FFixedRows, ACol, Item);
  }
  return Item;
}

QString TPropGrid::Cells(int ACol, int ARow) const {
  const QTableWidgetItem* Item = CellItem(ACol, ARow);
  return Item ? Item->text() : QString();
}

void TPropGrid::SetCells(int ACol, int ARow, const QString& AText) {
  if (QTableWidgetItem* Item = CellItem(ACol, ARow, true)) Item->setText(AText);
}

QString TPropGrid::CellHint(int ACol, int ARow) const {
  const QTableWidgetItem* Item = CellItem(ACol, ARow);
  return Item ? Item->toolTip() : QString();
}

void TPropGrid::SetCellHint(int ACol, int ARow, const QString& AHint) {
  if (QTableWidgetItem* Item = CellItem(ACol, ARow, true)) Item->setToolTip(AHint);
}

int TPropGrid::Col() const { return currentColumn(); }

// -1 is passed through unshifted, so "no current cell" never reads as the fixed row's index 0.
int TPropGrid::Row() const { return currentRow() < 0 ? -1 : currentRow() + FFixedRows; }

void TPropGrid::SetCurrent(int ACol, int ARow) { setCurrentCell(ARow - FFixedRows, ACol); }

// This holds because the constructor sets ScrollPerItem: the scroll bar's value counts rows, not
// pixels.
int TPropGrid::TopRow() const { return verticalScrollBar()->value() + FFixedRows; }

void TPropGrid::SetTopRow(int ARow) { verticalScrollBar()->setValue(ARow - FFixedRows); }

QRect TPropGrid::CellRect(int ACol, int ARow) const {
  return visualRect(model()->index(ARow - FFixedRows, ACol));
}

// Looks up the widget the view keeps for the current index. An editor the delegate has open there
// is found, otherwise the result is null.
QLineEdit* TPropGrid::Editor() const {
  const QModelIndex Current = currentIndex();
  if (!Current.isValid()) return nullptr;
  return qobject_cast<QLineEdit*>(indexWidget(Current));
}

}  // namespace vlx
