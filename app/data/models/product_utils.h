#pragma once

// Price rules of catalogue and order lines: time-billed prices, time-of-day prices, discount
// validity and choice, priority order, and the tax of a bundle spread over its items. They read
// the shop's time zone (an IANA name, none when the shop has none) and "now" from a Clock, both
// given by the caller; nothing here keeps state.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/utils/clock.h"
#include "app/data/models/billable_metadata.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/discount.h"
#include "app/data/models/opening_hour.h"

namespace zelmora {

struct DynamicPrice {
  bool valid = false;
  std::optional<double> price;      // the matching range's price per hour
  std::optional<double> sizePrice;  // that range's price for the asked size

  bool operator==(const DynamicPrice&) const = default;
};

struct ProductUtils {
  // The amount for the billed span of `metadata` (cents, unrounded); `basePrice` is per hour.
  // A missing start or end is now; seconds are ignored. Every minute is billed once: by the
  // first range, in setting and range order, that covers it, else at the base price. A range
  // whose start is after its end runs over midnight; one with an unreadable bound bills nothing.
  static double calBillablePrice(const std::optional<BillableProductMetadata>& metadata,
                                 const std::vector<ProductSettingPrice>& settingPrices,
                                 double basePrice, const std::optional<QString>& timeZone,
                                 const Clock& clock = Clock::instance());

  // The first range of the hours applying today that includes the current minute.
  static DynamicPrice getDynamicPrice(const std::vector<OpeningHour>& openingHours,
                                      const std::optional<QString>& sizeId,
                                      const std::optional<QString>& timeZone,
                                      const Clock& clock = Clock::instance());

  static bool validateOpeningHour(const std::vector<OpeningHour>& openingHours,
                                  const std::optional<QString>& timeZone,
                                  const Clock& clock = Clock::instance());
  static bool validateDiscount(const std::optional<DiscountModel>& discount,
                               const std::optional<QString>& timeZone,
                               const Clock& clock = Clock::instance());
  // The lowest priority wins (none counts as infinity); at equal priority fixed_price beats
  // other actions, then the lower price; a full tie keeps the earlier one.
  static std::optional<DiscountModel> getValidDiscount(const std::vector<DiscountModel>& discounts,
                                                       const std::optional<QString>& timeZone,
                                                       const Clock& clock = Clock::instance());

  // Negative, zero or positive; a missing priority counts as positive infinity.
  static int comparePriority(std::optional<double> a, std::optional<double> b,
                             Sort sort = Sort::asc);
};

struct BundleAllocationLine {
  double price = 0;  // unit price, cents
  int qty = 0;
  double taxRate = 0;  // percent

  bool operator==(const BundleAllocationLine&) const = default;
};

struct BundleAllocationResult {
  double totalTax = 0;  // whole cents

  bool operator==(const BundleAllocationResult&) const = default;
};

struct BundleAllocationUtils {
  static BundleAllocationResult calculate(bool pricesIncludeTax,
                                          const std::vector<BundleAllocationLine>& lines,
                                          double bundlePrice);
};

}  // namespace zelmora
