#pragma once

// One order of the history list as a painted card: type dot, number and position, customer,
// server chip, the row's shortcut actions, item count and time over the status tag, the
// transactions button, then the remaining lines and the note. The texts and colours are plain
// data; the geometry places every control under its name, so the list hit-tests a press by
// rectangle and tests click a control where it is drawn.

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>
#include <utility>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/pos_order.h"
#include "app/presentation/features/pos_order/widgets/list_transaction_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/pos_order_action_set.h"
#include "app/presentation/features/pos_order/widgets/pos_order_product_list_widget.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

class QPainter;

namespace zelmora {

// The names of a row's controls.
namespace row_control {
inline const QString card = QStringLiteral("card");
inline const QString owner = QStringLiteral("owner");
inline const QString transactions = QStringLiteral("transactions");
// The shortcut actions' names.
QString of(PosOrderAction action);
std::optional<PosOrderAction> action(const QString& name);
}  // namespace row_control

// The type dot: dine-in (also when `toGo` is absent) or to go.
inline constexpr QRgb kDineInDot = 0xFFFFC226;
inline constexpr QRgb kToGoDot = 0xFFEE6227;
QRgb typeDotColor(const PosOrder& order);

// The table name of an order not to go, else the PC name of a net-café order, else
// "(Ticket: n)" of a to-go order with a ticket, else empty.
QString posOrderPositionText(const PosOrder& order);

// The status tag as the design gives it; `ink` is the text as painted, deepened where the
// design's colour reads below 4.5:1 on its background.
struct PosOrderStatusLook {
  QString label;
  std::optional<QRgb> text;  // none: the default text colour
  QRgb background = 0xFFF4F5F5;
  QRgb ink() const;
  bool operator==(const PosOrderStatusLook&) const = default;
};
PosOrderStatusLook posOrderStatusLook(const std::optional<OrderStatusEnum>& status);

struct PosOrderRowTexts {
  QString number;    // "#1024"
  QString position;  // empty: not shown
  QString customerName;
  QString customerPhone;  // formatted
  QString server;         // empty: no chip
  QString itemCount;      // "3 items"
  QString time;           // "HH:mm"
  QString statusLabel;
  std::optional<QString> struckTotal;  // the grand total before refunds
  QString amount;                      // bold when a struck total stands before it
};
PosOrderRowTexts posOrderRowTexts(const PosOrder& order, Currency currency);

// What a row needs besides the order, read once per layout.
struct PosOrderRowInputs {
  std::vector<PosOrderActionButton> actions;  // the row's shortcut buttons, left to right
  bool canChangeOwner = false;
  bool printHighlighted = false;
  Currency currency = Currency::usd;
};

// Sizes are design units: a row is laid out, painted and hit-tested at the scale of its layout.
struct PosOrderRowGeometry {
  static constexpr double kFirstLine = 64;
  static constexpr double kPadding = 12;
  static constexpr double kGap = 12;
  static constexpr double kMargin = 8;  // around the card inside its list cell
  static constexpr double kPositionWidth = 200;
  static constexpr double kCustomerWidth = 200;
  static constexpr double kActionHeight = 36;
  // Below this cell width (logical pixels) a row takes two lines.
  static constexpr double kNarrowWidth = 600;

  PosOrderRowTexts texts;
  PosOrderStatusLook status;
  TransactionButtonLook transactionsLook;
  PosOrderRowInputs inputs;
  ScaleFactors scale;  // at the time of the layout, so that painting matches it
  QRectF card;
  QRectF dot;
  QRgb dotColor = kDineInDot;
  QRectF number;
  QRectF position;
  QRectF customer;
  QRectF server;
  QRectF itemCount;
  QRectF time;
  QRectF tag;
  std::vector<std::pair<PosOrderAction, QRectF>> actions;
  QRectF transactions;  // empty when not shown
  LineSummaryLayout lines;
  QPointF linesAt;
  QRectF note;  // empty when not shown
  QString noteText;
  double height = 0;  // of the whole list cell

  // Laid out for a cell of `width` whose top left is (0, 0), at the current scale.
  static PosOrderRowGeometry of(const PosOrder& order, const PosOrderRowInputs& inputs,
                                double width);
  // The control under `at` (cell coordinates): a shortcut action, "owner" (a chip the user
  // may change), "transactions", "card", or empty outside the card. A disabled action is
  // still named: its press does nothing.
  QString controlAt(QPointF at) const;
  // The rectangle of a named control; empty when the row has none.
  QRectF controlRect(const QString& name) const;
};

// Every text/background pair a row paints (the status tags by their ink).
std::vector<ContrastPair> posOrderRowContrastPairs();

void paintPosOrderRow(QPainter& painter, const PosOrderRowGeometry& row, QPointF origin,
                      bool focused);

}  // namespace zelmora
