#pragma once

// One order of the serving screen's by-orders tab as a painted card: the header (order number,
// service type, table or ticket, time since placed and item count), the order's note, one row
// per line with its details and served counter, and "Served all". The layout is plain data in
// card coordinates: the strip paints it and hit-tests a press by the controls it names
// ("counter:<line id>", "servedAll").

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QFont>

#include <optional>
#include <set>
#include <vector>

#include "app/data/models/serving_order.h"
#include "app/presentation/features/kds/widgets/kds_order_card.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

class QPainter;

namespace zelmora {

namespace serving_card_control {
inline const QString servedAll = QStringLiteral("servedAll");
QString counter(const QString& lineId);
// The line id of a "counter:<id>" name; none for other names.
std::optional<QString> lineId(const QString& name);
}  // namespace serving_card_control

namespace ServingColors {
inline constexpr QRgb unservedRow = 0xFFFFF2EB;
inline constexpr QRgb servedRow = 0xFFF4F5F5;
// The design's orange 0xFFFB7331 deepened so that white text reads on it.
inline constexpr QRgb counterFace = AppColors::primary;
inline constexpr QRgb accent = AppColors::primary;      // number and service type on white
inline constexpr QRgb grey = AppColors::secondaryText;  // the design's 0xFF7A838C, deepened
}  // namespace ServingColors

// Header texts.
QString servingOrderNumberText(const ServingOrder& order);  // "#12", "#"
QString servingServiceText(const ServingOrder& order);      // "To go" or "Dine in"
// "(Table: T5)"; else for a to-go order with a ticket "(Ticket: 12)"; else empty.
QString servingOrderPlaceText(const ServingOrder& order);
// The time since `createdAt` ("5 minutes ago"), "..." without one.
QString servingTimeAgoText(const std::optional<DateTime>& createdAt);
QString servingCountItemText(std::int64_t count);  // "0 item", "1 item", "3 items"

// A by-order line: served at deliveryQty >= qty, missing numbers 0; its counter "1/2".
bool servingLineServed(const ServingOrderItem& item);
QString servingCounterText(const ServingOrderItem& item);
// The line's details as the kitchen ticket words them ("Size  (L)", "- Syrup (x2)", ...).
KdsItemRowTexts servingItemTexts(const ServingOrderItem& item);
// "Served all" is disabled only when every line has both numbers and is served.
bool servingServedAllDisabled(const ServingOrder& order);
// "Served all" sends only for an order with an id and a line still to serve (missing as 0).
bool servingCanServeAll(const ServingOrder& order);

// What a card shows besides its order.
struct ServingCardInputs {
  bool busy = false;            // "Served all" is under way
  std::set<QString> busyLines;  // serves under way, by line id
  double scroll = 0;            // of the rows
  double busyPhase = 0;         // 0..1 through the spinner's turn
};

struct ServingRowLayout {
  QString id;  // empty: no id
  QString name;
  QString counterText;
  KdsItemRowTexts texts;
  bool served = false;
  bool busy = false;
  QRectF box, nameBox, counter;  // in content coordinates (before scrolling)
  KdsItemDetailLines details;
};

struct ServingOrderCardLayout {
  static constexpr double kSpinnerCycleMs = 1200;

  ServingOrder order;
  ServingCardInputs inputs;
  ScaleFactors scale;
  QFont headline, body, detail;
  QRectF card, title, service, place, clockIcon, time, foodIcon, count, list, servedAll;
  QString numberLabel, numberText, serviceText, placeText, timeText, countText, noteText;
  QRectF noteIcon, note;  // in content coordinates
  std::vector<ServingRowLayout> rows;
  double contentHeight = 0;
  bool servedAllDisabled = false;

  static ServingOrderCardLayout of(const ServingOrder& order, const ServingCardInputs& inputs,
                                   QSizeF size);
  double maxScroll() const;
  // "counter:<id>" of a shown counter, "servedAll", "card" elsewhere on the card, else empty.
  QString controlAt(QPointF at) const;
  // A control's rectangle as drawn (a counter after scrolling).
  QRectF controlRect(const QString& name) const;
  // What the keyboard walks with Up and Down: the counters of lines with an id, then
  // "Served all".
  std::vector<QString> controls() const;
};

void paintServingOrderCard(QPainter& painter, const ServingOrderCardLayout& layout, QPointF origin,
                           const QString& focusControl);

// Painting steps the serving cards share: wrapped text cut to the box's height with an
// ellipsis on its last line, a busy spinner (`phase` 0..1 through its turn), a focus frame.
void servingDrawWrapped(QPainter& painter, const QRectF& box, const QString& text,
                        const QFont& font, QRgb ink);
void paintServingSpinner(QPainter& painter, QPointF centre, double radius, double phase,
                         QColor ink);
void paintServingFocus(QPainter& painter, const QRectF& box, double radius);

// Every text/background pair a card paints.
std::vector<ContrastPair> servingCardContrastPairs();

}  // namespace zelmora
