#pragma once

// What the kitchen display sends when it holds, releases, prioritises, moves or recalls an
// order, the answer of the priority call and the item summary beside the cards.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_fwd.h"

namespace zelmora {

struct KdsHoldOrderRequest {
  QString orderId;
  DateTime holdDateTime;  // end of the hold; always sent in UTC

  bool operator==(const KdsHoldOrderRequest&) const = default;
  Json toJson() const;
};

struct KdsReleaseOrderRequest {
  QString orderId;

  bool operator==(const KdsReleaseOrderRequest&) const = default;
  Json toJson() const;
};

struct KdsPriorityRequest {
  bool isPriority = false;
  QString orderId;

  bool operator==(const KdsPriorityRequest&) const = default;
  Json toJson() const;
};

enum class KdsOrderPositionEnum { backward, forward, to_back, to_front };

template <>
struct EnumWire<KdsOrderPositionEnum> {
  using enum KdsOrderPositionEnum;
  static constexpr WireEntry<KdsOrderPositionEnum> table[] = {
      {backward, "backward"}, {forward, "forward"}, {to_back, "to_back"}, {to_front, "to_front"}};
};

struct KdsPositionOrderRequest {
  QString orderId;
  KdsOrderPositionEnum positionKey = KdsOrderPositionEnum::to_front;
  std::optional<QString> swapToOrderId;  // the neighbour swapped with; none for to_front/to_back

  bool operator==(const KdsPositionOrderRequest&) const = default;
  Json toJson() const;

  // The move of `orderId` within the cards as displayed (`displayedIds`, in order): forward
  // swaps with the card just before it, backward with the one just after it. None when the
  // order is not displayed or the move is impossible (the first card forward, the last card
  // backward), so that no call is made.
  static std::optional<KdsPositionOrderRequest> forMove(const std::vector<QString>& displayedIds,
                                                        const QString& orderId,
                                                        KdsOrderPositionEnum move);
};

struct KdsRecallOrderItem {
  QString orderItemId;
  std::int64_t qty = 0;

  bool operator==(const KdsRecallOrderItem&) const = default;
  Json toJson() const;
};

struct KdsRecallOrderRequest {
  QString orderId;
  std::vector<KdsRecallOrderItem> orderItems;

  bool operator==(const KdsRecallOrderRequest&) const = default;
  Json toJson() const;
  KdsRecallOrderRequest copyWith(std::optional<std::vector<KdsRecallOrderItem>> orderItems) const;
};

struct KdsOrderByIdRequest {
  std::vector<QString> orderIds;

  bool operator==(const KdsOrderByIdRequest&) const = default;
  Json toJson() const;
};

struct KdsPriorityRes {
  std::optional<DateTime> priorityTime;  // none once priority was cleared

  bool operator==(const KdsPriorityRes&) const = default;
  static KdsPriorityRes fromJson(const Json& json);
  Json toJson() const;
};

struct KdsSummaryItem {
  std::optional<QString> productId;
  std::optional<QString> productName;
  std::optional<QString> productSizeName;
  std::optional<QString> productSizeId;
  std::optional<std::int64_t> qty;  // still to make

  bool operator==(const KdsSummaryItem&) const = default;
  static KdsSummaryItem fromJson(const Json& json);
  Json toJson() const;
};

struct KdsSummary {
  std::vector<KdsSummaryItem> summaryItems;  // one per product and size
  std::int64_t hiddenItems = 0;

  bool operator==(const KdsSummary&) const = default;
  static KdsSummary fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
