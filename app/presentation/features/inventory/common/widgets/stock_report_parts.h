#pragma once

// What the two stock report pages and their cards share: the design unit, the loading cards,
// the error message, the page a state shows, and the cards' list, unit menu and painting steps.

#include <QtCore/qnamespace.h>
#include <QtGui/qrgb.h>
#include <QtCore/QString>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QFont;
class QListView;
class QPainter;
class QPoint;
class QRect;
class QWidget;

namespace zelmora {

enum class TextRole;
class ThemedLabel;

// Design units of the report pages and cards at the window's scale.
int stockPx(double units);

// The six cards shaped like a row while a report's first page loads: a number tile of `tile`
// units, the name bar (with the id bar under it when `idLine`) and `blocks` value blocks.
struct StockPlaceholderCard {
  int tile = 40;
  bool idLine = false;
  int blocks = 3;
};
QWidget* stockReportPlaceholders(const StockPlaceholderCard& card);

// The error page's message in `colour`, named "errorText".
ThemedLabel* stockReportErrorText(QRgb colour);

// The content page a report shows: its rows once it has any, else the placeholders while it
// starts or loads, the error after a failure, the empty page otherwise.
enum class StockReportPage { placeholders, error, empty, rows };
StockReportPage stockReportPage(bool hasRows, bool waiting, bool failed);

// The "rows" page: the cards over the paging bar.
QWidget* stockReportRows(QWidget* cards, QWidget* pagination);

// The cards' list view in `owner`, filling it, over `model`; `owner` watches the view and its
// viewport for the keys and taps.
QListView* stockCardList(QWidget* owner, QAbstractItemModel* model, const QString& name);
// Once the rows change: the first card is the current one unless one already is.
void keepStockCardCurrent(QListView* view);

// A card's unit choice at `at` (global), a menu named `name` in `owner` that goes once closed:
// the units' labels with `shown` checked; a pick gives its code to `onPick`.
struct StockUnitItem {
  QString code;
  QString label;
};
void popupStockUnits(QWidget* owner, const QString& name, const std::vector<StockUnitItem>& units,
                     const QString& shown, const QPoint& at,
                     std::function<void(const QString& code)> onPick);

// A text style, bold when asked.
QFont stockCardFont(TextRole role, bool bold = false);
// One line cut with an ellipsis to its box.
void stockCardText(QPainter& p, const QRect& rect, const QString& text, const QFont& font,
                   QRgb colour, int flags = Qt::AlignLeft | Qt::AlignVCenter);
// A rounded face without an outline; the colour's alpha is kept.
void stockCardFace(QPainter& p, const QRect& rect, QRgb fill, double radius);

}  // namespace zelmora
