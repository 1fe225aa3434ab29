/*
 * Sets up a list view as a wrapping grid of cards, works out each cell from the view's width, and
 * supplies the picture for an empty list.
 */
#include "app/presentation/features/catalogue/widgets/catalogue_grid.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

#include <algorithm>
#include <cmath>

#include "app/presentation/kit/box_fit.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

using namespace Qt::StringLiterals;

void setUpCardGrid(QListView* grid) {
  grid->setViewMode(QListView::ListMode);
  grid->setFlow(QListView::LeftToRight);
  grid->setWrapping(true);
  grid->setResizeMode(QListView::Adjust);
  grid->setUniformItemSizes(true);
  grid->setMovement(QListView::Static);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setFrameShape(QFrame::NoFrame);
  grid->setFocusPolicy(Qt::StrongFocus);
  grid->setStyleSheet(u"QListView { background: transparent; }"_s);
}

// The integer division drops leftover pixels, and the height is rounded after `gap` is added back.
// For width 800, 4 columns, gap 12 and aspect 1.5, the cell is 799 / 4 = 199 wide, the card 187,
// and the height 187 / 1.5 + 12 = 137. The lower bounds keep a zero column count or a very narrow
// view from giving a division by zero or an empty cell.
QSize cardGridCell(int width, int columns, double gap, double aspect) {
  const int cellWidth = std::max(1, (width - 1) / std::max(1, columns));
  const double cardWidth = std::max(1.0, cellWidth - gap);
  return {cellWidth, static_cast<int>(std::lround(cardWidth / aspect + gap))};
}

QLabel* newEmptyProductPicture(QWidget* parent, const QString& name) {
  auto* empty = new QLabel(parent);
  empty->setObjectName(name);
  empty->setPixmap(QPixmap(assetPath(u"assets/images/empty_product.png"_s))
                       .scaledToHeight(Scale::px(Scale::w(160)), Qt::SmoothTransformation));
  empty->setAlignment(Qt::AlignCenter);
  return empty;
}

}  // namespace zelmora
