#pragma once

// A customer's orders as the lists show them: date captions and rows, without widgets; and a
// favourite's share of all purchases.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "app/data/models/crm_records.h"

namespace zelmora {

struct CrmOrderHeaderEntry {
  QString caption;
  bool operator==(const CrmOrderHeaderEntry&) const = default;
};

// `hideDate`: under "Today" or "Yesterday" a row shows only the time.
struct CrmOrderRowEntry {
  CrmOrderSummary order;
  bool hideDate = false;
  bool operator==(const CrmOrderRowEntry&) const = default;
};

using CrmOrderListEntry = std::variant<CrmOrderHeaderEntry, CrmOrderRowEntry>;

// Fewer than three orders: plain rows. Otherwise, in the given order, a caption wherever it
// changes ("Today", "Yesterday", "This week", "This month", "MM/yyyy"), and the undated orders
// last under "Earlier".
std::vector<CrmOrderListEntry> buildCrmOrderEntries(const std::vector<CrmOrderSummary>& orders);

// round(count × 100 ÷ total) with halves away from zero; an absent count is 0, and so is every
// share of no purchases.
int crmPurchaseShare(std::optional<std::int64_t> count, std::int64_t totalPurchases);
// The sum of the counts, an absent one adding nothing.
std::int64_t crmTotalPurchases(const std::vector<CrmFavoriteProduct>& favorites);

}  // namespace zelmora
