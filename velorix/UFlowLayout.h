// A layout that places its widgets in a row and wraps to the next row when the width runs out (the
// chart window's tool bars, which would otherwise hide their buttons behind an extension arrow).
#pragma once

#include <QLayout>
#include <QList>

namespace vlx {

class TFlowLayout : public QLayout {
public:
  explicit TFlowLayout(QWidget* AParent = nullptr, int ASpacing = 2);
  ~TFlowLayout() override;

  void addItem(QLayoutItem* AItem) override;
  int count() const override { return int(FItems.size()); }
  QLayoutItem* itemAt(int AIndex) const override;
  QLayoutItem* takeAt(int AIndex) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int AWidth) const override { return DoLayout(QRect(0, 0, AWidth, 0), true); }
  QSize minimumSize() const override;
  QSize sizeHint() const override { return minimumSize(); }
  void setGeometry(const QRect& ARect) override;

private:
  // Places the items in ARect (or only measures); answers the height used.
  int DoLayout(const QRect& ARect, bool AMeasureOnly) const;

  QList<QLayoutItem*> FItems;
  int FSpacing;
};

}  // namespace vlx
