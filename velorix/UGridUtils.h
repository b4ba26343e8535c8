// Text grids as tab-separated lines: what the clipboard and text files receive from a table. Every
// line is one grid row, the fixed row and column included; each line ends with CR LF.
#pragma once

#include <QString>
#include <QStringList>

namespace vlx {

// A string list whose text is its items joined by a delimiter of any length (CR LF at creation),
// with no delimiter after the last item.
class TAdvStringList {
public:
  QStringList Items;

  const QString& Delimiter() const { return FDelimiter; }
  void SetDelimiter(const QString& AValue) { FDelimiter = AValue; }
  QString Text() const { return Items.join(FDelimiter); }
  // Splits at every occurrence of the delimiter; an empty text gives an empty list.
  void SetText(const QString& AText);

private:
  QString FDelimiter = QStringLiteral("\r\n");
};

// What the routines read: ColCount x RowCount cells of text.
class TTextGrid {
public:
  virtual ~TTextGrid() = default;
  virtual int RowCount() const = 0;
  virtual int ColCount() const = 0;
  virtual QString Cells(int ACol, int ARow) const = 0;
};

// One item per grid row: the row's cells joined by a tab.
void CopyGridToStringList(const TTextGrid& AGrid, QStringList& AList);
// Those lines, each followed by CR LF.
QString GridText(const TTextGrid& AGrid);
void CopyGridToClipboard(const TTextGrid& AGrid);
// Writes GridText in UTF-8, replacing the file only once the whole text is written. Raises
// EStreamError when the file cannot be written (the old file, if any, is then unchanged).
void SaveGridToFile(const TTextGrid& AGrid, const QString& AFileName);

}  // namespace vlx
