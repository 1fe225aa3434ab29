#pragma once

// What the kitchen display shows: the open orders as tickets in display order, the held
// orders, the item summary, and the order chosen for the actions drawer; with the state enums
// of the kitchen holders and the error keys of the kitchen actions.

#include <QtCore/QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/kds_order.h"
#include "app/data/models/kds_request.h"

namespace zelmora {

enum class KdsOrderStatus { initial, loading, success, failure };
enum class KdsOrderSummaryStatus { initial, loading, success, failure };
enum class KdsHistoryCompletedStatus { initial, loading, success, failure };

enum class KdsOrderErrorType { order_item_is_served, error };

QString kdsOrderErrorName(KdsOrderErrorType type);
// The message in the current language.
QString msg(KdsOrderErrorType type);
// What a kitchen screen shows for an action's error key: the message of the value of that
// name, else the common "try again" text.
QString kdsOrderErrorMessage(const QString& key);

// What a failed serve, complete or recall reports: the "error" of a server error body ("error"
// when it has none), the HTTP error's text when it has no body, else the failure's text.
QString kdsOrderFailureText(const std::exception_ptr& failure);

struct KdsOrderState {
  KdsOrderStatus status = KdsOrderStatus::initial;
  SharedList<KdsOrder> orders = makeSharedList<KdsOrder>();
  std::int64_t hiddenItems = 0;
  SharedList<KdsSummaryItem> summaryItems = makeSharedList<KdsSummaryItem>();
  KdsOrderSummaryStatus summaryStatus = KdsOrderSummaryStatus::initial;
  std::optional<KdsOrder> selectedOrder;
  SharedList<KdsOrder> holdOrders = makeSharedList<KdsOrder>();

  bool operator==(const KdsOrderState& other) const;

  // Fields left none keep their value; `selectedOrder` cannot be cleared here.
  struct Changes {
    std::optional<KdsOrderStatus> status;
    SharedList<KdsOrder> orders;
    std::optional<std::int64_t> hiddenItems;
    SharedList<KdsSummaryItem> summaryItems;
    std::optional<KdsOrderSummaryStatus> summaryStatus;
    std::optional<KdsOrder> selectedOrder;
    SharedList<KdsOrder> holdOrders;
  };
  KdsOrderState copyWith(Changes changes) const;
  KdsOrderState clearSelectedOrder() const;

  // The selected order as the board now holds it (found by id), else the copy held at
  // selection; none without a selection.
  std::optional<KdsOrder> currentSelectedOrder() const;
  // The selected order may move towards the front: it is not prioritised and some
  // non-prioritised order stands before it.
  bool canForwardOrder() const;
  // The selected order may move towards the back: it is not prioritised and not last.
  bool canBackwardOrder() const;
};

}  // namespace zelmora
