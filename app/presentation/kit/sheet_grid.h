#pragma once

// Pieces the picker sheets share: the tile grid (one column on phones, two otherwise), the empty
// picture, and a scrolled part rebuilt whole.

#include <QtCore/QString>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace zelmora {

QGridLayout* sheetTileGrid();
// Puts `tile` in the next cell, row by row.
void addSheetTile(QGridLayout* grid, QWidget* tile);
// Fills the last row with blanks, so that grids stacked in one sheet keep the same columns.
void closeSheetGrid(QGridLayout* grid);
// "assets/images/normal_empty.png", centred.
QLabel* sheetEmptyPicture(const QString& objectName);

// A scrolled part of a sheet that is rebuilt whole: begin() retires what is shown and gives a
// fresh column, finish() shows it.
class SheetContent {
 public:
  // Adds the scroll area to `column`.
  explicit SheetContent(QVBoxLayout* column);
  QVBoxLayout* begin(const QString& objectName);
  void finish();

 private:
  QVBoxLayout* host_;
  QWidget* content_ = nullptr;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace zelmora
