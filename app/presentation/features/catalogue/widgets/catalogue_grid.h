#pragma once

// What the sale screen's card grids (products in both catalogue layouts, gift cards) share: the
// wrapping list view they are shown in, the cell a card takes, and the empty picture.

#include <QtCore/QSize>
#include <QtCore/QString>

class QLabel;
class QListView;
class QWidget;

namespace zelmora {

// Left to right, wrapping, static uniform cells scrolled by pixel, no selection and no frame,
// a Tab stop over a transparent background.
void setUpCardGrid(QListView* grid);

// The cell of one card in `columns` over `width` pixels: the card's width over `aspect` plus
// `gap` around it. The view wraps a row that reaches its last pixel, so the row stays one short.
QSize cardGridCell(int width, int columns, double gap, double aspect);

// The catalogue's picture of an empty list, centred.
QLabel* newEmptyProductPicture(QWidget* parent = nullptr,
                               const QString& name = QStringLiteral("emptyProduct"));

}  // namespace zelmora
