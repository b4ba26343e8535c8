/*
 * Lays out items left to right and starts a new row when the next item would pass the right edge.
 * setGeometry places the items and heightForWidth measures them, both through the same DoLayout
 * pass, so the measured height matches the placement. The layout owns its items and deletes them
 * when it goes.
 */
#include "UFlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace vlx {

TFlowLayout::TFlowLayout(QWidget* AParent, int ASpacing) : QLayout(AParent), FSpacing(ASpacing) {
  setContentsMargins(0, 0, 0, 0);
}

TFlowLayout::~TFlowLayout() {
  while (QLayoutItem* Item = takeAt(0)) delete Item;
}

void TFlowLayout::addItem(QLayoutItem* AItem) { FItems.append(AItem); }

QLayoutItem* TFlowLayout::itemAt(int AIndex) const {
  return AIndex >= 0 && AIndex < FItems.size() ? FItems[AIndex] : nullptr;
}

QLayoutItem* TFlowLayout::takeAt(int AIndex) {
  return AIndex >= 0 && AIndex < FItems.size() ? FItems.takeAt(AIndex) : nullptr;
}

QSize TFlowLayout::minimumSize() const {
  QSize Size;
  // The minimum is the largest single item's minimum, not a row's sum, because wrapping lets each
  // item sit on a row of its own.
  for (const QLayoutItem* Item : FItems) Size = Size.expandedTo(Item->minimumSize());
  const QMargins M = contentsMargins();
  return Size + QSize(M.left() + M.right(), M.top() + M.bottom());
}

void TFlowLayout::setGeometry(const QRect& ARect) {
  QLayout::setGeometry(ARect);
  DoLayout(ARect, false);
}

int TFlowLayout::DoLayout(const QRect& ARect, bool AMeasureOnly) const {
  const QRect Area = ARect.marginsRemoved(contentsMargins());
  int X = Area.x();
  int Y = Area.y();
  int RowHeight = 0;
  for (QLayoutItem* Item : FItems) {
    // Hidden widgets take no place and never cause a wrap.
    if (Item->isEmpty()) continue;
    const QSize Hint = Item->sizeHint();
    // A row wraps only once it holds an item, so an item wider than the area starts a row of its
    // own instead of leaving an empty row; Area.right() + 1 is the first column outside the area.
    if (X > Area.x() && X + Hint.width() > Area.right() + 1) {
      X = Area.x();
      Y += RowHeight + FSpacing;
      RowHeight = 0;
    }
    // An item wider than the whole row gets the row (a tool bar then shows its extension button).
    if (!AMeasureOnly) Item->setGeometry(QRect(QPoint(X, Y), QSize(std::min(Hint.width(), Area.width()), Hint.height())));
    X += Hint.width() + FSpacing;
    RowHeight = std::max(RowHeight, Hint.height());
  }
  const QMargins M = contentsMargins();
  // The height is counted from the top of ARect. For example, with ARect.y() at 0, two rows of 20
  // and spacing 2, the second row starts at Y 22, giving 22 + 20 = 42 plus the bottom margin.
  return Y + RowHeight - ARect.y() + M.bottom();
}

}  // namespace vlx
