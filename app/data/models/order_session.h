#pragma once

// What the order rules read of the session when they are asked. The caller takes it from the
// session holder and the store at that moment; the rules keep nothing of it.

#include <optional>

#include "app/common/utils/clock.h"
#include "app/data/models/shop.h"
#include "app/data/models/user_info.h"

namespace zelmora {

struct OrderSession {
  std::optional<Shop> shop;                 // the stored shop: tax, price-includes-tax, zone
  bool priceIncludedTaxPreference = false;  // the stored flag, read when no shop is stored
  std::optional<UserInfo> user;             // the signed-in employee
  std::optional<Shop> currentShop;          // the session holder's shop: its own-orders rule
  const Clock* clock = nullptr;             // none: Clock::instance()

  // The shop's flag, else the stored preference.
  bool priceIncludedTax() const {
    return shop ? shop->isPriceIncludedTax : priceIncludedTaxPreference;
  }
  const Clock& now() const { return clock ? *clock : Clock::instance(); }
  std::optional<QString> timeZone() const { return shop ? shop->timeZone : std::nullopt; }

  // Whether this employee may act on an order created by `createdBy`: managers always; with
  // the shop's own-orders rule off (or no current shop) everyone; else only the creator. An
  // absent or empty id matches nothing, not even another absent or empty id.
  bool mayActOnOrderOf(const std::optional<QString>& createdBy) const;
  // The same id test without the shop's rule: managers, or the creator.
  bool isCreatorOrManager(const std::optional<QString>& createdBy) const;
};

}  // namespace zelmora
