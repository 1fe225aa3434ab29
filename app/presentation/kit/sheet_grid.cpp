/*
 * Lays out equal-width tiles row by row and rebuilds the scrolled part of a sheet in place. A
 * caller takes a grid from sheetTileGrid, appends its tiles and then closes it; SheetContent
 * instead alternates begin, which hands out a fresh column, with finish, which puts that column on
 * show. The column count is asked anew on each call, so a grid has to be filled under the same
 * device class it was made for.
 */
#include "app/presentation/kit/sheet_grid.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int columns() {
  return kitIsSmallDevice() ? 1 : 2;
}

// Hides `widget` and deletes it on the next loop turn: the tap that led to a rebuild may still
// be running inside it.
void retire(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->deleteLater();
}

}  // namespace

QGridLayout* sheetTileGrid() {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  const int gap = Scale::px(Scale::w(12));
  grid->setHorizontalSpacing(gap);
  grid->setVerticalSpacing(gap);
  for (int c = 0; c < columns(); ++c) grid->setColumnStretch(c, 1);
  return grid;
}

void addSheetTile(QGridLayout* grid, QWidget* tile) {
  // The item count doubles as the index of the next free cell: with two columns the fourth tile
  // has index 3 and lands in row 1, column 1.
  const int at = grid->count();
  grid->addWidget(tile, at / columns(), at % columns());
}

// Three tiles in two columns get one blank; an empty grid already counts as full and stays empty.
void closeSheetGrid(QGridLayout* grid) {
  while (grid->count() % columns() != 0) addSheetTile(grid, new QWidget);
}

QLabel* sheetEmptyPicture(const QString& objectName) {
  auto* empty = new QLabel;
  empty->setObjectName(objectName);
  empty->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                       .scaledToHeight(Scale::px(Scale::w(120)), Qt::SmoothTransformation));
  empty->setAlignment(Qt::AlignCenter);
  return empty;
}

SheetContent::SheetContent(QVBoxLayout* column) {
  auto* scroll = new TransparentScrollArea;
  auto* list = new QWidget;
  host_ = new QVBoxLayout(list);
  host_->setContentsMargins(0, 0, 0, 0);
  scroll->setContent(list);
  column->addWidget(scroll, 1);
}

QVBoxLayout* SheetContent::begin(const QString& objectName) {
  retire(content_);
  content_ = new QWidget;
  content_->setObjectName(objectName);
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(Scale::px(Scale::w(12)));
  return column_;
}

void SheetContent::finish() {
  // Needs a begin() before it, since column_ and content_ are null until then. The stretch keeps
  // short content at the top.
  column_->addStretch(1);
  host_->addWidget(content_);
  content_->show();  // now, not on the next loop turn: tests and the focus chain see it at once
}

}  // namespace zelmora
