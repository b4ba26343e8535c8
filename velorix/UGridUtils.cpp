#include "UGridUtils.h"

#include "UAtomicFile.h"
#include "UQtUtils.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vlx {

void TAdvStringList::SetText(const QString& AText) {
  Items.clear();
  if (AText.isEmpty()) return;
  // An empty delimiter cannot split anything: the whole text is one item.
  if (FDelimiter.isEmpty()) {
    Items.append(AText);
    return;
  }
  Items = AText.split(FDelimiter, Qt::KeepEmptyParts);
}

void CopyGridToStringList(const TTextGrid& AGrid, QStringList& AList) {
  TAdvStringList Row;
  Row.SetDelimiter(QStringLiteral("\t"));
  const int Cols = AGrid.ColCount();
  const int Rows = AGrid.RowCount();
  AList.clear();
  AList.reserve(Rows);
  for (int R = 0; R < Rows; ++R) {
    Row.Items.clear();
    for (int C = 0; C < Cols; ++C) Row.Items.append(AGrid.Cells(C, R));
    AList.append(Row.Text());
  }
}

QString GridText(const TTextGrid& AGrid) {
  QStringList Lines;
  CopyGridToStringList(AGrid, Lines);
  static const QString LineEnd = QStringLiteral("\r\n");
  qsizetype Size = 0;
  for (const QString& L : Lines) Size += L.size() + LineEnd.size();
  QString Text;
  Text.reserve(Size);
  for (const QString& L : Lines) {
    Text += L;
    Text += LineEnd;
  }
  return Text;
}

void CopyGridToClipboard(const TTextGrid& AGrid) {
  if (QClipboard* Clipboard = QGuiApplication::clipboard()) Clipboard->setText(GridText(AGrid));
}

void SaveGridToFile(const TTextGrid& AGrid, const QString& AFileName) {
  // Names of zones and curves may be in any script: the file is UTF-8, as the clipboard text is.
  const QByteArray Bytes = GridText(AGrid).toUtf8();
  TAtomicFileWriter File(FromQ(AFileName));
  File.Stream().WriteBuffer(Bytes.constData(), Bytes.size());
  File.Commit();
}

}  // namespace vlx
