/*
 * Checks which price, tax, sale-time and selection rules win for products, sizes and linked
 * products at fixed moments. Cases build a Session, which joins a fixed clock to a PriceSession
 * with the shop's zone and tax, and pass it with a hand-built model to the Ext functions. For
 * ordinary products a manual discount comes before a valid discount, then the time-slot price,
 * then the list price; time-billed products take a path of their own. Hours here apply every day,
 * so the time and the zone decide, not the weekday.
 */
#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include "app/data/models/product_ext.h"
#include "app/data/models/shop.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"

namespace zelmora {
namespace {

using test::qs;

// 2026-12-14 is a Monday.
using test::at;
using test::kBerlin;
using test::kSaigon;

// Hours are written as HH:mm in the shop's zone. The same type also describes selling and discount
// hours, for which the cases pass a price of 0.
TimeRange range(const char* from, const char* to, double price,
                std::vector<SizePrice> sizePrices = {}) {
  return {.fromHour = qs(from), .toHour = qs(to), .price = price, .sizePrices = sizePrices};
}

OpeningHour everyDay(std::vector<TimeRange> ranges) {
  return {.type = OpeningHour::kEveryDay, .timeRanges = std::move(ranges)};
}

// A bound left out leaves the setting open on that side, so a setting with neither bound is
// limited only by its ranges.
ProductSettingPrice setting(std::vector<TimeRange> ranges,
                            std::optional<DateTime> startAt = std::nullopt,
                            std::optional<DateTime> endAt = std::nullopt) {
  return {.startAt = startAt, .endAt = endAt, .jsonOpeningHourPrices = {everyDay(ranges)}};
}

// The price is what the customer pays, not the amount taken off: 40000 on an item of 50000 gives
// 40000. Without hours the discount holds at any time of day.
DiscountModel discount(const char* id, double price, std::vector<OpeningHour> hours = {}) {
  return {.id = qs(id), .price = price, .jsonOpeningHours = std::move(hours)};
}

// Holds the clock and the PriceSession that points to it. A copied Session would still point to
// the clock of the first one, so build each in place and keep it alive for as long as its session
// is used.
struct Session {
  explicit Session(const DateTime& now, std::optional<QString> zone = kSaigon)
      : clock(now.microsecondsSinceEpoch()) {
    session.shopId = qs("shop-1");
    session.timeZone = std::move(zone);
    // The rate for items without one of their own: 60000 with tax on top gives 4800.
    session.shopTax = 8;
    session.clock = &clock;
  }
  FixedClock clock;
  PriceSession session;
};

// The 50000 is what the tables expect when no discount or slot applies.
Product item(double price = 50000) {
  Product p;
  p.id = qs("p1");
  p.price = price;
  return p;
}

// Monday 11:00 in Saigon: inside the slot 10:00-12:00 at 45000.
TEST(ProductPriceTest, UnitPriceTakesTheFirstRuleThatGivesAValue) {
  const Session s(at(kSaigon, 2026, 12, 14, 11, 0));
  const ProductSettingPrice slot = setting({range("10:00", "12:00", 45000)});
  const DiscountModel lunch = discount("lunch", 40000, {everyDay({range("10:00", "14:00", 0)})});
  const DiscountModel evening =
      discount("evening", 35000, {everyDay({range("18:00", "20:00", 0)})});

  // Each product extends an earlier one by a single rule, from slot to discount to manual discount
  // to time billing, so a changed result points to the rule that won.
  Product withSlot = item();
  withSlot.settingPrices = {slot};
  Product discounted = withSlot;
  discounted.discount = lunch;
  Product outOfHours = withSlot;
  outOfHours.discount = evening;
  Product manual = discounted;
  manual.manualDiscount = discount("manual", 30000);
  Product listHidesSingle = withSlot;
  // At 1000 this would be the cheapest price, so the expected 42000 shows that the list takes
  // precedence and the lowest price is not searched for.
  listHidesSingle.discount = discount("single", 1000);
  listHidesSingle.discounts = {discount("listed", 42000)};
  Product billable = manual;
  billable.type = ProductType::billable;
  Product billableWithoutSlot = billable;
  billableWithoutSlot.settingPrices.clear();

  // The second price leaves out more than the manual discount: it skips the slot too, so the slot
  // row gives 45000 against 50000. For the time-billed rows it still takes the valid discount of
  // 40000, which basePrice passes over.
  const struct {
    const char* name;
    Product product;
    double basePrice;
    double withoutManual;
  } cases[] = {
      {"list price", item(), 50000, 50000},
      {"time-slot price", withSlot, 45000, 50000},
      {"valid discount beats the slot", discounted, 40000, 40000},
      {"a discount outside its hours is not in force", outOfHours, 45000, 50000},
      {"manual discount beats both", manual, 30000, 40000},
      {"a non-empty list hides the single discount", listHidesSingle, 42000, 42000},
      {"time-billed: the hourly rate of the slot, discounts aside", billable, 45000, 40000},
      {"time-billed without settings: the list price", billableWithoutSlot, 50000, 40000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProductExt::basePrice(c.product, s.session), c.basePrice) << c.name;
    EXPECT_EQ(ProductExt::basePriceWithoutManualDiscount(c.product, s.session), c.withoutManual)
        << c.name;
  }
  // The ids come from the single and the manual discount. The entry of the list sets the price
  // here but is not reported.
  EXPECT_EQ(ProductExt::discountIds(listHidesSingle), std::vector{qs("single")});
  EXPECT_EQ(ProductExt::discountIds(manual), (std::vector{qs("lunch"), qs("manual")}));
  EXPECT_TRUE(ProductExt::isDiscount(manual, s.session));
  // It carries both a discount and a manual one, yet counts as not discounted, in line with its
  // base price, which ignores them.
  EXPECT_FALSE(ProductExt::isDiscount(billable, s.session));
  EXPECT_FALSE(ProductExt::isDiscount(outOfHours, s.session));
}

// Settings are active between their bounds taken without seconds; slots are read in the shop's
// zone, also on a daylight-saving day; without a zone there are no slot prices.
TEST(ProductPriceTest, TimeSlotsFollowTheShopsClock) {
  // Only the bound loses its seconds, not the current time: 10:00:45 becomes 10:00:00, which
  // 10:00:00 still meets and 10:00:01 has passed.
  const DateTime endAt = at(kSaigon, 2026, 12, 14, 10, 0, 45);
  Product bounded = item();
  bounded.settingPrices = {setting({range("00:00", "23:59", 41000)}, std::nullopt, endAt)};
  // The first setting is over, the second's range misses, the third prices.
  Product walk = item();
  // The wrong prices 1 and 2 would show at once if an expired setting or a missed range ended the
  // search or was used.
  walk.settingPrices = {
      setting({range("00:00", "23:59", 1)}, std::nullopt, at(kSaigon, 2026, 12, 14, 9, 0)),
      setting({range("13:00", "14:00", 2)}), setting({range("10:00", "12:00", 43000)})};
  Product night = item();
  // Berlin's clocks jump from 02:00 to 03:00 on this date, so 03:30 is only two and a half hours
  // after midnight. Counting elapsed hours would give 02:30 and miss the range.
  night.settingPrices = {setting({range("03:00", "03:59", 44000)})};

  // Ranges are compared by the minute, unlike the bounds of a setting: 12:00:59 is still inside a
  // range that ends at 12:00, and 12:01 is outside.
  const struct {
    const char* name;
    Product product;
    DateTime now;
    std::optional<QString> zone;
    std::optional<double> slot;
  } cases[] = {
      {"end at 10:00:45 still holds at 10:00:00", bounded, at(kSaigon, 2026, 12, 14, 10, 0),
       kSaigon, 41000},
      {"and is over at 10:00:01", bounded, at(kSaigon, 2026, 12, 14, 10, 0, 1), kSaigon,
       std::nullopt},
      {"settings are walked in order", walk, at(kSaigon, 2026, 12, 14, 11, 0), kSaigon, 43000},
      {"range start is inclusive", walk, at(kSaigon, 2026, 12, 14, 10, 0), kSaigon, 43000},
      {"range end is inclusive", walk, at(kSaigon, 2026, 12, 14, 12, 0, 59), kSaigon, 43000},
      {"after the range", walk, at(kSaigon, 2026, 12, 14, 12, 1), kSaigon, std::nullopt},
      {"03:30 summer time on the change day", night, at(kBerlin, 2026, 3, 29, 3, 30), kBerlin,
       44000},
      {"01:30 winter time the same day", night, at(kBerlin, 2026, 3, 29, 1, 30), kBerlin,
       std::nullopt},
      {"no shop time zone", walk, at(kSaigon, 2026, 12, 14, 11, 0), std::nullopt, std::nullopt},
      {"a zone that cannot be resolved", walk, at(kSaigon, 2026, 12, 14, 11, 0), qs("Mars/Olympus"),
       std::nullopt},
  };
  for (const auto& c : cases) {
    const Session s(c.now, c.zone);
    EXPECT_EQ(ProductExt::getDynamicPrice(c.product, s.session), c.slot) << c.name;
    // Without a slot price the base price has to fall back to the item's own 50000.
    EXPECT_EQ(ProductExt::basePrice(c.product, s.session), c.slot.value_or(50000)) << c.name;
  }
}

TEST(ProductPriceTest, SellingHoursAndDiscountHoursWithoutAZone) {
  // Selling hours and discount hours are the same morning range, so at noon one cause drives both
  // the sale and the price column.
  Product p = item();
  p.openingHours = {everyDay({range("07:00", "09:00", 0)})};
  p.discount = discount("morning", 40000, {everyDay({range("07:00", "09:00", 0)})});
  const DateTime noon = at(kSaigon, 2026, 12, 14, 12, 0);
  // A missing zone and an unusable one act in opposite ways: the first lifts the limits, the
  // second fails them. Treating both as no zone would put the product on sale and apply the 40000
  // discount.
  const struct {
    const char* name;
    std::optional<QString> zone;
    bool onSale;
    double price;
  } cases[] = {
      {"outside the hours", kSaigon, false, 50000},
      {"no zone: always on sale, every discount valid", std::nullopt, true, 40000},
      {"an unknown zone: never on sale, no discount with hours", qs("Mars/Olympus"), false, 50000},
  };
  for (const auto& c : cases) {
    const Session s(noon, c.zone);
    EXPECT_EQ(ProductExt::inSaleTime(p, s.session), c.onSale) << c.name;
    // The product is visible and not a topping, so sale time alone decides here and the two
    // answers must agree.
    EXPECT_EQ(ProductExt::isValidProduct(p, s.session), c.onSale) << c.name;
    EXPECT_EQ(ProductExt::basePrice(p, s.session), c.price) << c.name;
  }
  // At 08:00 the hours are met, so in the checks below only the hidden and the topping flag can
  // make the product invalid.
  const Session s(at(kSaigon, 2026, 12, 14, 8, 0));
  EXPECT_TRUE(ProductExt::isValidProduct(p, s.session));
  Product hidden = p;
  hidden.visibility = ItemVisibilityEnum::hidden;
  Product topping = p;
  topping.isTopping = true;
  EXPECT_FALSE(ProductExt::isValidProduct(hidden, s.session));
  EXPECT_FALSE(ProductExt::isValidProduct(topping, s.session));
}

TEST(ProductPriceTest, SizesTakeTheirOwnSlotPrice) {
  const Session s(at(kSaigon, 2026, 12, 14, 11, 0));
  // The range price, the price for L and the sizes' own prices all differ, so each result shows
  // where it came from.
  const std::vector<ProductSettingPrice> settings = {
      setting({range("10:00", "12:00", 45000, {{.sizeId = qs("L"), .price = 52000}})})};
  const auto size = [](const char* id, double price) {
    ProductSize z;
    // A null pointer leaves the id unset, which is not the same as an empty text.
    if (id) z.id = qs(id);
    z.price = price;
    return z;
  };
  ProductSize manual = size("L", 60000);
  manual.manualDiscount = discount("manual", 30000);
  ProductSize discounted = size("L", 60000);
  discounted.discounts = {discount("d", 48000)};

  // With settings the order is manual discount, valid discount, the size's price in the range, the
  // range's price, then the size's own. The plain base price knows no slots: L costs 60000 there
  // and 52000 with them.
  const struct {
    const char* name;
    ProductSize size;
    std::vector<ProductSettingPrice> settings;
    double withDynamic;
    double base;
  } cases[] = {
      {"the size's own price in the range", size("L", 60000), settings, 52000, 60000},
      {"no size price for it: the range's price", size("M", 55000), settings, 45000, 55000},
      {"a size without id ignores slots", size(nullptr, 55000), settings, 55000, 55000},
      {"no settings", size("L", 60000), {}, 60000, 60000},
      {"manual discount first", manual, settings, 30000, 30000},
      {"then the valid discount", discounted, settings, 48000, 48000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProductSizeExt::getBasePriceWithDynamic(c.size, c.settings, s.session), c.withDynamic)
        << c.name;
    EXPECT_EQ(ProductSizeExt::basePrice(c.size, s.session), c.base) << c.name;
    // 10 % added on top of the price in force.
    EXPECT_DOUBLE_EQ(ProductSizeExt::taxAmountWithDynamic(c.size, false, c.settings, 10, s.session),
                     c.withDynamic / 10)
        << c.name;
  }
  // Neither a discount nor a slot remains once the manual one is left out, so the size's own price
  // returns.
  EXPECT_EQ(ProductSizeExt::basePriceWithoutManualDiscount(manual, s.session), 60000);
  EXPECT_TRUE(ProductSizeExt::isDiscount(manual, s.session));
  EXPECT_FALSE(ProductSizeExt::isDiscount(size("L", 1), s.session));
  ProductSize configured = size("L", 1);
  // The option ids are joined by underscores. With no text at all the result is a list holding one
  // empty entry, so an empty list cannot be used as the sign for no options.
  configured.sizeDescription = qs("o1_o2");
  EXPECT_EQ(ProductSizeExt::configureOptions(configured), QStringList({qs("o1"), qs("o2")}));
  EXPECT_EQ(ProductSizeExt::configureOptions(size("L", 1)), QStringList({QString()}));
  // The listed discount d is still present but not reported, the same as for products.
  discounted.discount = discount("single", 1);
  discounted.manualDiscount = discount("manual", 1);
  EXPECT_EQ(ProductSizeExt::discountIds(discounted), (std::vector{qs("single"), qs("manual")}));
}

TEST(ProductPriceTest, LinkedProductPricesAndTax) {
  const Session s(at(kSaigon, 2026, 12, 14, 11, 0));
  const auto linked = [](double price, std::optional<double> extra, std::optional<double> origin) {
    LinkedProduct l;
    l.price = price;
    l.extraPrice = extra;
    l.originPrice = origin;
    l.tax = 10;
    return l;
  };
  LinkedProduct discounted = linked(20000, 5000, std::nullopt);
  discounted.discount = discount("d", 3000);
  // The extra price replaces the price and is not added: 20000 with 5000 gives 5000, while an
  // extra price of 0 counts as none. The origin price changes only taxBasePrice. taxAmount keeps
  // to the base price, so the third row is taxed 500 and not 700.
  const struct {
    const char* name;
    LinkedProduct product;
    double base;
    double taxBase;
  } cases[] = {
      {"extra price 0: its price", linked(20000, 0, 0), 20000, 20000},
      {"extra price above 0", linked(20000, 5000, std::nullopt), 5000, 5000},
      {"origin price is the tax base", linked(20000, 5000, 7000), 5000, 7000},
      {"a valid discount replaces the price", discounted, 3000, 3000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkedProductExt::basePrice(c.product, s.session), c.base) << c.name;
    EXPECT_EQ(LinkedProductExt::taxBasePrice(c.product, s.session), c.taxBase) << c.name;
    EXPECT_DOUBLE_EQ(LinkedProductExt::taxAmount(c.product, false, s.session), c.base / 10)
        << c.name;
  }
  EXPECT_TRUE(LinkedProductExt::isDiscount(discounted, s.session));
  EXPECT_FALSE(LinkedProductExt::isDiscount(linked(1, 0, 0), s.session));
}

TEST(ProductPriceTest, TaxAndTimeBilledLines) {
  // An included tax is taken out of the price, 110 / (100 + 10) * 10 = 10; otherwise it is put on
  // top, 100 * 10 / 100 = 10. A missing rate counts as 0.
  EXPECT_DOUBLE_EQ(taxOfPrice(110, 10, true), 10);
  EXPECT_DOUBLE_EQ(taxOfPrice(100, 10, false), 10);
  EXPECT_DOUBLE_EQ(taxOfPrice(100, std::nullopt, false), 0);

  // Not const, because the shop's tax mode is switched further down.
  Session s(at(kSaigon, 2026, 12, 14, 11, 30));
  Product line = item(60000);
  line.tax = 10;
  // Deliberately unlike anything that could be computed: 10 percent of 60000 is 6000, so getting
  // 12 back shows that an ordinary line returns its stored totals.
  line.totalPrice = 123;
  line.taxAmount = 12;
  EXPECT_EQ(ProductExt::totalPriceAndBillable(line, s.session), 123);
  EXPECT_EQ(ProductExt::taxAmountAndBillable(line, s.session), 12);
  EXPECT_DOUBLE_EQ(ProductExt::taxAmountValue(line, true, s.session), 60000.0 / 110 * 10);
  // An ordinary item gives back the price it was passed; only a time-billed one multiplies it by
  // the time.
  EXPECT_EQ(ProductExt::calBillablePrice(line, 777, s.session), 777);
  // One rate for cart lines, toppings and placed lines: the item's own, else the shop's.
  Product plain = item(60000);
  plain.tax.reset();
  EXPECT_DOUBLE_EQ(ProductExt::taxAmountValue(plain, false, s.session), 4800);
  EXPECT_DOUBLE_EQ(ProductExt::taxAmountValue(plain, true, s.session), 60000.0 / 108 * 8);
  // Has no rate at first, so the shop's 8 percent gives 800 until its own 10 is set.
  LinkedProduct topping;
  topping.price = 10000;
  EXPECT_DOUBLE_EQ(LinkedProductExt::taxAmount(topping, false, s.session), 800);
  topping.tax = 10;
  EXPECT_DOUBLE_EQ(LinkedProductExt::taxAmount(topping, false, s.session), 1000);

  // An hour and a half at 60000 an hour, the clock still running: it ends now.
  Product billed = line;
  billed.type = ProductType::billable;
  billed.metaData = BillableProductMetadata{.startTime = at(kSaigon, 2026, 12, 14, 10, 0)};
  EXPECT_TRUE(ProductExt::isBillableProcessing(billed));
  // From 10:00 to the clock's 11:30 is 1.5 hours, so 1.5 * 60000 = 90000. The stored total of 123,
  // copied from line, is ignored for time-billed items.
  EXPECT_DOUBLE_EQ(ProductExt::totalPriceAndBillable(billed, s.session), 90000);
  // The price passed in serves as the hourly rate: 1.5 * 30000 = 45000.
  EXPECT_DOUBLE_EQ(ProductExt::calBillablePrice(billed, 30000, s.session), 45000);
  // The item's rate, else the shop's; the shop's tax mode.
  EXPECT_DOUBLE_EQ(ProductExt::taxAmountAndBillable(billed, s.session), 9000);
  billed.tax.reset();
  // With the item's rate gone, 8 percent of the 90000 for the time used gives 7200.
  EXPECT_DOUBLE_EQ(ProductExt::taxAmountAndBillable(billed, s.session), 7200);
  // The same total is now read as including the tax, so about 6666.67 is taken out of it instead
  // of 7200 being added.
  s.session.isPriceIncludedTax = true;
  EXPECT_DOUBLE_EQ(ProductExt::taxAmountAndBillable(billed, s.session), 90000.0 / 108 * 8);
  // An end time takes the place of the clock: 10:00 to 11:00 is one hour, so the total drops from
  // 90000 to 60000 although the clock still says 11:30.
  billed.metaData->endTime = at(kSaigon, 2026, 12, 14, 11, 0);
  EXPECT_FALSE(ProductExt::isBillableProcessing(billed));
  EXPECT_DOUBLE_EQ(ProductExt::totalPriceAndBillable(billed, s.session), 60000);

  Shop shop;
  shop.shopId = qs("shop-9");
  shop.tax = 5;
  shop.isPriceIncludedTax = true;
  shop.timeZone = kSaigon;
  const PriceSession fromShop = PriceSession::of(shop, &s.clock);
  EXPECT_EQ(fromShop.shopId, qs("shop-9"));
  EXPECT_EQ(fromShop.shopTax, 5);
  EXPECT_TRUE(fromShop.isPriceIncludedTax);
  EXPECT_EQ(fromShop.timeZone, kSaigon);
  // Without a shop the rate and the zone stay unset, which means no slot prices and no limits by
  // hours. The clock can be left out as well.
  const PriceSession noShop = PriceSession::of(std::nullopt);
  EXPECT_EQ(noShop.shopTax, std::nullopt);
  EXPECT_FALSE(noShop.isPriceIncludedTax);
  EXPECT_EQ(noShop.timeZone, std::nullopt);
}

TEST(ProductPriceTest, SelectionPredicatesAndOrderRecords) {
  const Session s(at(kSaigon, 2026, 12, 14, 11, 0));
  const auto size = [](const char* id, const char* name, double price, bool selected) {
    ProductSize z;
    z.id = qs(id);
    z.size = qs(name);
    z.price = price;
    z.isSelected = selected;
    return z;
  };
  Product p = item();
  // Added out of price order, with the only discount on the last one, so the checks can tell list
  // position, selection and price apart.
  p.productSizes = {size("L", "Large", 60000, false), size("S", "Small", 40000, true),
                    size("M", "Medium", 50000, false)};
  p.productSizes[2].discount = discount("m", 35000);
  // Gives the discounted price of M although S is the selected size.
  EXPECT_EQ(ProductExt::itemDiscountPriceWithoutTax(p, s.session), 35000);
  EXPECT_EQ(ProductExt::crrSize(p), qs("Small"));
  EXPECT_FALSE(ProductExt::hasSelectedDiscount(p, s.session)) << "only the first size counts";
  EXPECT_EQ(ProductExt::itemPriceWithoutTax(p), 40000);
  // The list was filled as L, S, M, so a call above has sorted the caller's own product and not a
  // copy. Positions noted earlier no longer fit. The list price sets the order; by its discounted
  // 35000, M would come first.
  EXPECT_EQ(p.productSizes[0].id, qs("S")) << "the sizes stay ordered by price";
  EXPECT_EQ(p.productSizes[2].id, qs("L"));
  // Index 0 is S only because of the sorting above, so this step depends on the earlier calls.
  p.productSizes[0].manualDiscount = discount("x", 1);
  EXPECT_TRUE(ProductExt::hasSelectedDiscount(p, s.session));

  Product line = item();
  // A total below the price without discount marks the line as discounted. The same two numbers
  // mean nothing for a time-billed line, whose total depends on the time used.
  line.totalPrice = 45000;
  line.priceWithoutDiscount = 50000;
  EXPECT_TRUE(ProductExt::cartDiscount(line));
  line.type = ProductType::billable;
  EXPECT_FALSE(ProductExt::cartDiscount(line));

  Product quick = item();
  quick.isCreateQuickly = true;
  EXPECT_TRUE(ProductExt::isBaseProduct(quick));
  quick.isDetail = true;
  EXPECT_TRUE(ProductExt::isBaseProduct(quick));
  // One option type is enough to end the base state, even for a quickly created product.
  quick.productOptionTypes.emplace_back();
  EXPECT_FALSE(ProductExt::isBaseProduct(quick));

  LinkedProductGroup group;
  group.id = qs("g");
  // The first entry stays without a quantity and the second is tracked with a quantity of 2, so
  // one group serves both the recipe check and the order records.
  group.linkedProducts.resize(2);
  group.linkedProducts[1].isInventoryTracking = true;
  group.linkedProducts[1].quantity = 2;
  group.linkedProducts[1].name = qs("Pearl");
  Product combo = item();
  combo.type = ProductType::bundle;
  combo.linkedProductGroups = {group};
  EXPECT_TRUE(ProductExt::trackingRecipe(combo));
  // The group is unchanged, so the type alone switches recipe tracking off.
  combo.type = ProductType::simple;
  EXPECT_FALSE(ProductExt::trackingRecipe(combo));
  const std::vector<OrderLinkedProductGroup> groups = ProductExt::orderLinkedProductGroups(combo);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].linkedProducts.size(), 1u) << "entries without quantity are left out";

  // When toppings go by size, the product's own groups are ignored. No size at all gives no value,
  // while a size with an empty list gives an empty list, and callers must keep these two apart.
  Product bySize = combo;
  bySize.applyToppingBySize = true;
  EXPECT_EQ(ProductExt::crrLinkedProductGroups(bySize), std::nullopt);
  bySize.productSizes = {size("S", "Small", 1, true)};
  bySize.productSizes[0].linkedProductGroups = std::vector<LinkedProductGroup>{};
  EXPECT_EQ(ProductExt::crrLinkedProductGroups(bySize), std::vector<LinkedProductGroup>{});
  EXPECT_EQ(ProductExt::crrLinkedProductGroups(combo), std::vector{group});

  Product ranked = item();
  // Shop, channel and category all have to match. The first entry fails on the shop and the second
  // on the channel, so the third gives 3, although both earlier ones carry a smaller number.
  ranked.priority = {
      {.shopId = qs("shop-2"), .channel = ChannelEnum::pos, .priority = 1, .categoryId = qs("c")},
      {.shopId = qs("shop-1"), .channel = ChannelEnum::web, .priority = 2, .categoryId = qs("c")},
      {.shopId = qs("shop-1"), .channel = ChannelEnum::pos, .priority = 3, .categoryId = qs("c")}};
  EXPECT_EQ(ProductExt::productPriority(ranked, qs("c"), s.session), 3);
  EXPECT_EQ(ProductExt::productPriority(ranked, qs("d"), s.session), std::nullopt);

  ProductOptionType sugar;
  // The two ids differ because each record takes another one: the order record uses pot-1 and the
  // request ot-1. Mixing them up would name the wrong thing to the receiver.
  sugar.id = qs("pot-1");
  sugar.optionTypeId = qs("ot-1");
  sugar.name = qs("Sugar");
  sugar.productOptions = {{.id = qs("o1"), .name = qs("Less")},
                          {.id = qs("o2"), .name = qs("More"), .isSelected = true}};
  EXPECT_TRUE(ProductOptionExt::hasSelected(sugar));
  // Only the selected option is carried over, so Less is left out of both records.
  EXPECT_EQ(ProductOptionExt::orderOptionType(sugar),
            (OrderOptionType{qs("pot-1"), qs("Sugar"), {{qs("o2"), qs("More")}}}));
  EXPECT_EQ(ProductOptionExt::orderRequest(sugar),
            (OptionTypeRequest{qs("ot-1"), qs("Sugar"), {{qs("o2"), qs("More")}}}));
  EXPECT_EQ(dumpJson(ProductOptionExt::orderRequest(sugar).toJson()),
            R"({"id":"ot-1","name":"Sugar","options":[{"id":"o2","name":"More"}]})");
  ProductOptionType none;
  EXPECT_FALSE(ProductOptionExt::hasSelected(none));
  Product withOptions = item();
  withOptions.productOptionTypes = {sugar, none};
  EXPECT_EQ(ProductExt::orderOptionTypes(withOptions).size(), 2u);
  // An option type without a choice keeps its place with an empty list, so the result lines up
  // with the product's own option types.
  EXPECT_TRUE(ProductExt::orderOptionTypes(withOptions)[1].options.empty());
}

}  // namespace
}  // namespace zelmora
