// The string grid of the property dialogs, and the texts they share. A grid is addressed by column
// and row as the dialogs count them: a fixed header row (when the grid has one) is row 0 and is
// drawn by Qt's horizontal header, so that it stays in view and the user resizes the columns there;
// a fixed first column is column 0, a column of read-only cells drawn like the header. Cell texts
// typed by the user are handed to OnSetEditText when the editor commits; Qt never stores them.
#pragma once

#include "UDataTables.h"

#include <QString>
#include <QTableWidget>

#include <functional>

class QLineEdit;

namespace vlx {

inline constexpr const char* SValueTypeString = "string";
inline constexpr const char* SValueTypeFloat = "float";
// What an empty grid shows in its first cells.
inline constexpr const char* SEmptyCell = "-";
// The buttons of the property dialogs.
inline constexpr const char* SOkButtonCaption = "OK";
inline constexpr const char* SCancelButtonCaption = "Cancel";
inline constexpr int PropGridRowHeight = 21;

// "string" for vtString, "float" for vtFloat.
QString ValueTypeText(TValueType AType);
// The hint of a parameter: identificator, name, dimension, type text and default value joined by "/".
QString ParamHintText(const std::string& AIdent, const std::string& AName, const std::string& ADimension,
                      TValueType AType, const std::string& ADefault);
QString ParamHintText(const TDataParamDecl& ADecl);

class TPropGrid : public QTableWidget {
  Q_OBJECT

public:
  TPropGrid(bool AFixedRow, bool AFixedCol, QWidget* AParent = nullptr);

  int FixedRows() const { return FFixedRows; }
  int FixedCols() const { return FFixedCols; }
  // Counts include the fixed row and column.
  int ColCount() const { return columnCount(); }
  int RowCount() const { return rowCount() + FFixedRows; }
  // Every cell is emptied.
  void SetSize(int AColCount, int ARowCount);
  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString& AText);
  QString CellHint(int ACol, int ARow) const;
  void SetCellHint(int ACol, int ARow, const QString& AHint);

  // The current cell; -1 when there is none.
  int Col() const;
  int Row() const;
  void SetCurrent(int ACol, int ARow);
  // The first non-fixed row in view.
  int TopRow() const;
  void SetTopRow(int ARow);
  // The cell's rectangle in the viewport's coordinates (not for the header row).
  QRect CellRect(int ACol, int ARow) const;
  // The open cell editor, or null.
  QLineEdit* Editor() const;

  // Asked when an edit of a cell is about to start: false gives no text editor (the handler may
  // show its own). Unset: the grid is read-only.
  std::function<bool(int ACol, int ARow)> OnGetEditText;
  // The editor's text when the edit ends (Enter, or another cell selected).
  std::function<void(int ACol, int ARow, const QString& AText)> OnSetEditText;

  // A string grid has no search by typing: keys start edits.
  void keyboardSearch(const QString&) override {}

private:
  QTableWidgetItem* CellItem(int ACol, int ARow, bool ACreate);
  const QTableWidgetItem* CellItem(int ACol, int ARow) const;

  int FFixedRows;
  int FFixedCols;
};

}  // namespace vlx
