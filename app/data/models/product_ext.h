#pragma once

// Price rules of catalogue items, their sizes, linked products and option types: the unit price
// in force now, the discount in force, the time-slot price and the tax in a price, and what an
// item becomes in an order request. Every cart line is a Product copy, so the same rules price
// tiles, the product detail, cart lines and lines added to an order under edit. Amounts are
// cents, never rounded here; the cart and order totals round them.
//
// Time-slot prices and selling hours are read in the shop's time zone, and "now" comes from the
// session's clock; tests fix both.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

#include "app/common/utils/clock.h"
#include "app/common/utils/currency.h"
#include "app/data/models/discount.h"
#include "app/data/models/option_type_request.h"
#include "app/data/models/order_item.h"
#include "app/data/models/product.h"

namespace zelmora {

struct Shop;

// What the rules read of the session: the current shop, its currency and the clock.
struct PriceSession {
  std::optional<QString> shopId;
  std::optional<QString> timeZone;    // IANA name; none: no time-slot prices, always on sale
  std::optional<double> shopTax;      // percent; none without a shop
  bool isPriceIncludedTax = false;    // the shop's; false without a shop
  Currency currency = Currency::usd;  // the stored preference; the shop record carries none
  const Clock* clock = nullptr;       // none: Clock::instance()

  // An amount in cents rounded, halves away from zero, to the smallest unit the currency is
  // paid in: a cent of a dollar, a whole dong (a hundred cents).
  double round(double cents) const { return roundToUnit(cents, currency); }
  static double roundToUnit(double cents, Currency currency);

  // The session of the current shop (none without one).
  static PriceSession of(const std::optional<Shop>& shop, const Clock* clock = nullptr);
  const Clock& now() const { return clock ? *clock : Clock::instance(); }
};

// The tax in a price p at rate r percent: p / (100 + r) * r when prices include tax, else
// p / 100 * r. A missing rate is 0.
double taxOfPrice(double price, std::optional<double> rate, bool pricesIncludeTax);

struct ProductSizeExt {
  // The manual discount's price, else the valid discount's, else the size's price.
  static double basePrice(const ProductSize& size, const PriceSession& session);
  // As basePrice, but a size with an id takes the time-slot price of the item's settings: its
  // own size price in the matching range, else the range's price.
  static double getBasePriceWithDynamic(const ProductSize& size,
                                        const std::vector<ProductSettingPrice>& settingPrices,
                                        const PriceSession& session);
  static double basePriceWithoutManualDiscount(const ProductSize& size,
                                               const PriceSession& session);
  // Candidates: `discounts` when not empty, else the single `discount`.
  static std::optional<DiscountModel> validDiscount(const ProductSize& size,
                                                    const PriceSession& session);
  static double taxAmount(const ProductSize& size, bool pricesIncludeTax,
                          std::optional<double> rate, const PriceSession& session);
  static double taxAmountWithDynamic(const ProductSize& size, bool pricesIncludeTax,
                                     const std::vector<ProductSettingPrice>& settingPrices,
                                     std::optional<double> rate, const PriceSession& session);
  static bool isDiscount(const ProductSize& size, const PriceSession& session);
  // `sizeDescription` split at "_" ("" when absent gives one empty part).
  static QStringList configureOptions(const ProductSize& size);
  // The single discount's id, then the manual discount's, each when present.
  static std::vector<QString> discountIds(const ProductSize& size);
};

struct LinkedProductExt {
  // `extraPrice` when above 0, else `price`; a valid discount's price replaces either.
  static double basePrice(const LinkedProduct& linked, const PriceSession& session);
  // `originPrice` when above 0, else basePrice: the base of a combo part's tax share.
  static double taxBasePrice(const LinkedProduct& linked, const PriceSession& session);
  static std::optional<DiscountModel> validDiscount(const LinkedProduct& linked,
                                                    const PriceSession& session);
  static double taxAmount(const LinkedProduct& linked, bool pricesIncludeTax,
                          const PriceSession& session);
  static bool isDiscount(const LinkedProduct& linked, const PriceSession& session);
};

struct ProductOptionExt {
  static bool hasSelected(const ProductOptionType& type);
  // The type's id and name with the selected options.
  static OrderOptionType orderOptionType(const ProductOptionType& type);
  // The request form: its id is the type's optionTypeId.
  static OptionTypeRequest orderRequest(const ProductOptionType& type);
};

struct ProductExt {
  // The first that gives a value: a time-billed item's hourly rate, the manual discount's
  // price, the valid discount's price, the time-slot price, the list price.
  static double basePrice(const Product& product, const PriceSession& session);
  static std::optional<double> getDynamicPrice(const Product& product, const PriceSession& session);
  // The hourly rate in force now: the first active setting's slot price, else `price`.
  static double basePriceOfBillable(const Product& product, const PriceSession& session);
  static double basePriceWithoutManualDiscount(const Product& product, const PriceSession& session);
  static std::optional<DiscountModel> validDiscount(const Product& product,
                                                    const PriceSession& session);
  // A time-billed line's accrued price, else the stored line price.
  static double totalPriceAndBillable(const Product& product, const PriceSession& session);
  // A time-billed item's accrued price at `price` per hour; any other item: `price` itself.
  static double calBillablePrice(const Product& product, double price, const PriceSession& session);
  // The tax of basePrice at the item's rate, else the shop's.
  static double taxAmountValue(const Product& product, bool pricesIncludeTax,
                               const PriceSession& session);
  // The one rate of a line, its toppings and a placed order's lines: the item's own, else the
  // rate in the shop's settings.
  static std::optional<double> taxRate(std::optional<double> own, const PriceSession& session);
  // A time-billed line's tax at the item's rate (else the shop's) under the shop's tax mode;
  // any other line's stored tax.
  static double taxAmountAndBillable(const Product& product, const PriceSession& session);

  static bool isDiscount(const Product& product, const PriceSession& session);
  static bool hasSelectedDiscount(const Product& product, const PriceSession& session);
  static bool cartDiscount(const Product& product);
  // Orders the item's sizes by ascending price, in place, and gives the first one's price.
  static double itemPriceWithoutTax(Product& product);
  static double itemDiscountPriceWithoutTax(const Product& product, const PriceSession& session);
  static bool isValidProduct(const Product& product, const PriceSession& session);
  static bool inSaleTime(const Product& product, const PriceSession& session);
  static bool isBillableProcessing(const Product& product);
  static bool isBaseProduct(const Product& product);
  static bool trackingRecipe(const Product& product);
  static std::optional<std::int64_t> productPriority(const Product& product,
                                                     const std::optional<QString>& categoryId,
                                                     const PriceSession& session);
  static QString crrSize(const Product& product);
  // The size chosen on the line, if any.
  static const ProductSize* selectedSize(const Product& product);
  static std::optional<std::vector<LinkedProductGroup>> crrLinkedProductGroups(
      const Product& product);

  static std::vector<QString> discountIds(const Product& product);
  static std::vector<OrderOptionType> orderOptionTypes(const Product& product);
  static std::vector<OrderLinkedProductGroup> orderLinkedProductGroups(const Product& product);
};

}  // namespace zelmora
