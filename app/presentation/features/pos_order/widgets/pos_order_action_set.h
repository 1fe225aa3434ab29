#pragma once

// Which buttons the order actions panel shows for an order, in which order, with which labels
// and whether they can be tapped: plain data, read by the detail panel and painted by the
// history rows.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/models/order_session.h"
#include "app/data/models/pos_order.h"

namespace zelmora {

enum class PosOrderAction {
  print,
  reject,
  confirm,
  pay,
  splitOrder,
  edit,
  cancel,
  refund,
  changePayment,
};

struct PosOrderActionButton {
  PosOrderAction action = PosOrderAction::print;
  QString label;  // empty for the print control, which labels itself
  bool enabled = true;
  QString disabledReason;  // told when a disabled button is tapped

  bool operator==(const PosOrderActionButton&) const = default;
};

// What the panel reads besides the order.
struct PosOrderActionContext {
  OrderSession session;  // the signed-in user and the current shop
  bool isZuzu = false;   // the shop's net-café service answers
  std::optional<DateTime> shiftCheckIn;
};

struct PosOrderActionSet {
  // Detail: rows of buttons from top to bottom, none of them empty. Row mode: at most one.
  std::vector<std::vector<PosOrderActionButton>> rows;
  // Detail only: the cancel-reason box's text, "Reason: <reason>".
  std::optional<QString> cancelReason;

  bool empty() const { return rows.empty() && !cancelReason; }
  bool operator==(const PosOrderActionSet&) const = default;
};

// Whether a completed order's payment methods may change: the user holds the right, the order
// was created since the current shift's check-in (both known), and some paid payment is in
// cash, on the card terminal or by a custom method.
bool canChangeCompletedOrderPayment(const std::optional<DateTime>& shiftCheckIn,
                                    bool canEditOrderAfterPayment, const PosOrder& order);

// The panel for `order` (none: empty) in the detail or in a history row.
PosOrderActionSet posOrderActionSet(const std::optional<PosOrder>& order,
                                    const PosOrderActionContext& context, bool isDetail);

// Where the Pay button leads.
enum class PosOrderPayPath {
  none,           // no order
  deduct,         // a net-café order while the service answers
  quickPay,       // a history row in a cash-only shop, nothing billed by time or gift card
  paymentScreen,  // "/payment"
};

PosOrderPayPath posOrderPayPath(const std::optional<PosOrder>& order, bool isPaymentDeduct,
                                bool isZuzu, bool fromShortcut, bool isCashOnly);

}  // namespace zelmora
