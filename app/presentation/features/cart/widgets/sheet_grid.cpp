/*
 * Lays out picker sheet tiles in a grid whose filling position comes from the number of items
 * already in it, and supplies the empty picture and deferred removal for rebuilt parts.
 */
#include "app/presentation/features/cart/widgets/sheet_grid.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int columns() {
  return kitIsSmallDevice() ? 1 : 2;
}

}  // namespace

QGridLayout* sheetTileGrid() {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  const int gap = Scale::px(Scale::w(12));
  grid->setHorizontalSpacing(gap);
  grid->setVerticalSpacing(gap);
  // Equal stretch keeps the columns the same width, even when the last row holds a single tile.
  for (int c = 0; c < columns(); ++c) grid->setColumnStretch(c, 1);
  return grid;
}

// With two columns the third tile finds a count of 2 and goes to row 1, column 0. Only tiles
// belong in this grid, since any other item would shift the cells.
void addSheetTile(QGridLayout* grid, QWidget* tile) {
  const int at = grid->count();
  grid->addWidget(tile, at / columns(), at % columns());
}

QLabel* sheetEmptyPicture(const QString& objectName) {
  auto* empty = new QLabel;
  empty->setObjectName(objectName);
  empty->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                       .scaledToHeight(Scale::px(Scale::w(120)), Qt::SmoothTransformation));
  empty->setAlignment(Qt::AlignCenter);
  return empty;
}

void retireSheetPart(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->deleteLater();
}

}  // namespace zelmora
