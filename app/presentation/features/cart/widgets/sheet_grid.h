#pragma once

// Pieces the cart panel's picker sheets share: the tile grid (one column on phones, two
// otherwise), the empty picture, and taking a rebuilt part out safely.

#include <QtCore/QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace zelmora {

QGridLayout* sheetTileGrid();
// Puts `tile` in the next cell, row by row.
void addSheetTile(QGridLayout* grid, QWidget* tile);
// "assets/images/normal_empty.png", centred.
QLabel* sheetEmptyPicture(const QString& objectName);
// Hides `widget` and deletes it on the next loop turn: the tap that led to a rebuild may still
// be running inside it.
void retireSheetPart(QWidget* widget);

}  // namespace zelmora
