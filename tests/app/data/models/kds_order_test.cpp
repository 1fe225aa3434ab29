/*
 * Checks kitchen orders: their JSON form, the colour of a card by age, the hold and serving rules,
 * and the copies made when an order changes. The colour and hold rules take either a Clock or a
 * plain DateTime, and both forms are tried against a fixed clock. Serving rules are worked out
 * from the order's lines, comparing delivered with ordered quantity and looking at the shown flag.
 * Orders are changed by copying: copyWith replaces what it is given, and the original stays as it
 * was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <tuple>

#include "app/data/models/kds_order.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

KdsOrder kdsOrder(const std::string& json) {
  return KdsOrder::fromJson(parseJson(json));
}

// Must equal createdAt in the fixture. The colour cases also borrow it where an order merely needs
// some priority time.
const DateTime kCreated = DateTime::utc(2026, 12, 15, 9);

TEST(KdsOrderTest, FixtureRoundTripsByteForByte) {
  const std::string text = test::fixtureText("kds_order.json");
  const KdsOrder o = kdsOrder(text);
  EXPECT_EQ(o.orderType, OrderItemTypeEnum::product);
  EXPECT_EQ(o.createdAt, kCreated);
  EXPECT_EQ(o.holdOrderTime, DateTime::utc(2026, 12, 15, 9, 30, 0, 250));
  // Stops the test before the lines below index into the list.
  ASSERT_EQ(o.orderItems->size(), 2u);
  const KdsOrderItem& pho = (*o.orderItems)[0];
  EXPECT_EQ(pho.productName, qs("Phở bò"));
  EXPECT_EQ((*pho.optionTypes)[0].options, (std::vector<QString>{qs("Hot"), qs("Lime")}));
  // Options that are absent stay empty as an optional, which is distinct from a list with no
  // entries.
  EXPECT_EQ((*pho.optionTypes)[1].options, std::nullopt);
  EXPECT_EQ((*pho.linkedProducts)[0].optionTypes[0].name, qs("Cook"));
  EXPECT_FALSE((*o.orderItems)[1].isShow);
  EXPECT_EQ(dumpJson(o.toJson()), text);
  EXPECT_EQ(KdsOrder::fromJson(o.toJson()), o);
}

TEST(KdsOrderTest, DefaultsAndOrderKind) {
  const KdsOrder empty = kdsOrder("{}");
  EXPECT_EQ(empty, KdsOrder{});
  const KdsOrderItem line = KdsOrderItem::fromJson(parseJson("{}"));
  EXPECT_EQ(line.qty, 0);
  EXPECT_EQ(line.deliveryQty, 0);
  EXPECT_TRUE(line.isShow);
  EXPECT_EQ(line.optionTypes, std::nullopt);
  // A linked product holds its option types in a plain list, so absence gives an empty list here,
  // while on an order line it gives no value.
  EXPECT_TRUE(KdsOrderLinkedProduct::fromJson(parseJson("{}")).optionTypes.empty());

  EXPECT_EQ(kdsOrder(R"({"orderType":"gift_card"})").orderType, OrderItemTypeEnum::gift_card);
  EXPECT_EQ(kdsOrder(R"({"orderType":null})").orderType, std::nullopt);

  // Here an unknown orderType is an error instead of a fallback, and case counts. List positions
  // appear in the path as zero-based indexes, so the second line is orderItems[1]. The quantity
  // 1e20 is a number but fits no 64-bit integer, hence "range" and not "type".
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {R"({"orderType":"service"})", "format at orderType"},
      {R"({"orderType":"Product"})", "format at orderType"},
      {R"({"orderType":1})", "type at orderType"},
      {R"({"toGo":"yes"})", "type at toGo"},
      {R"({"createdAt":"15/12/2026"})", "format at createdAt"},
      {R"({"orderItems":{}})", "type at orderItems"},
      {R"({"orderItems":[{"qty":"2"}]})", "type at orderItems[0].qty"},
      {R"({"orderItems":[{},{"optionTypes":[{"options":[1]}]}]})",
       "type at orderItems[1].optionTypes[0].options[0]"},
      {R"({"orderItems":[{"linkedProducts":[{"qty":1e20}]}]})",
       "range at orderItems[0].linkedProducts[0].qty"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decodeFailure([&] { kdsOrder(c.json); }), c.failure) << c.json;
}

// The colour of a card, against a clock that stands still.
TEST(KdsOrderTest, ColourOfACardByAgeAndKind) {
  // Each pair is the yellow threshold, then the red one, in seconds. A threshold of 0 is switched
  // off, so an empty pair never colours a card.
  const KdsTransitionTimeSetting setting{.toGo = {60, 120}, .dineIn = {300, 600}};
  const KdsTransitionTimeSetting yellowOnly{.toGo = {}, .dineIn = {300, 0}};
  const KdsTransitionTimeSetting off{};
  // Red comes before yellow here, which shows that red is tested first: at 300 s the card goes
  // straight to red.
  const KdsTransitionTimeSetting redFirst{.toGo = {}, .dineIn = {600, 300}};
  constexpr std::int64_t kSecond = 1'000'000;
  // Thresholds are inclusive and the age is not rounded up: at 300 s a dine-in card turns yellow,
  // and one microsecond short of 600 s it is still yellow. At 100 s an order without a take-away
  // flag is normal, because the dine-in limit of 300 applies; flagged as take-away it would be
  // past 60 and yellow.
  const struct {
    const char* what;
    const KdsTransitionTimeSetting& setting;
    std::optional<bool> toGo;
    bool priority;
    bool created;
    std::int64_t ageMicros;
    KdsOrderTypeStyle style;
  } cases[] = {
      {"priority wins without a creation time", setting, false, true, false, 0,
       KdsOrderTypeStyle::priority},
      {"priority wins over red", setting, false, true, true, 900 * kSecond,
       KdsOrderTypeStyle::priority},
      {"no creation time", setting, false, false, false, 0, KdsOrderTypeStyle::normal},
      {"dine-in just created", setting, false, false, true, 0, KdsOrderTypeStyle::normal},
      {"dine-in 299 s", setting, false, false, true, 299 * kSecond, KdsOrderTypeStyle::normal},
      {"dine-in 300 s", setting, false, false, true, 300 * kSecond, KdsOrderTypeStyle::yellow},
      {"dine-in 599.9 s", setting, false, false, true, 599'900'000, KdsOrderTypeStyle::yellow},
      {"dine-in 600 s less 1 us", setting, false, false, true, 600 * kSecond - 1,
       KdsOrderTypeStyle::yellow},
      {"dine-in 600 s", setting, false, false, true, 600 * kSecond, KdsOrderTypeStyle::red},
      {"no take-away flag reads dine-in", setting, std::nullopt, false, true, 100 * kSecond,
       KdsOrderTypeStyle::normal},
      {"take-away 100 s", setting, true, false, true, 100 * kSecond, KdsOrderTypeStyle::yellow},
      {"take-away 120 s", setting, true, false, true, 120 * kSecond, KdsOrderTypeStyle::red},
      {"red off stays yellow", yellowOnly, false, false, true, 86'400 * kSecond,
       KdsOrderTypeStyle::yellow},
      {"both off", off, false, false, true, 86'400 * kSecond, KdsOrderTypeStyle::normal},
      {"take-away without thresholds", yellowOnly, true, false, true, 86'400 * kSecond,
       KdsOrderTypeStyle::normal},
      {"red before yellow skips yellow", redFirst, false, false, true, 300 * kSecond,
       KdsOrderTypeStyle::red},
      {"created in the future", setting, false, false, true, -900 * kSecond,
       KdsOrderTypeStyle::normal},
  };
  // Installs the clock that Clock::instance() returns below. The time now is read from the same
  // clock, so both overloads see one instant.
  const ScopedFixedClock clock(DateTime::utc(2026, 12, 15, 12).microsecondsSinceEpoch());
  const DateTime now = DateTime::fromMicrosecondsSinceEpoch(clock->nowMicroseconds(), true);
  for (const auto& c : cases) {
    KdsOrder o;
    o.toGo = c.toGo;
    if (c.priority) o.priorityTime = kCreated;
    // Placing the creation time by subtraction lets a negative age put it in the future; such an
    // order counts as normal.
    if (c.created) o.createdAt = now.subtract(DateTime::Duration(c.ageMicros));
    EXPECT_EQ(o.checkOrderType(c.setting, Clock::instance()), c.style) << c.what;
    // A local creation time is the same instant.
    if (c.created) o.createdAt = o.createdAt->toLocal();
    EXPECT_EQ(o.checkOrderType(c.setting, now), c.style) << c.what << " (local)";
  }

  // Thresholds from the server that overflow microseconds do not wrap round.
  KdsOrder old;
  // The order is more than 56 years old, so a wrongly computed threshold would show. The red
  // limit, the largest 64-bit number of seconds, would wrap to -1,000,000 once multiplied into
  // microseconds, and any age here would then be red. Yellow is 0, thus off, so the right answer
  // is normal.
  old.createdAt = DateTime::utc(1970);
  const KdsTransitionTimeSetting huge{.toGo = {},
                                      .dineIn = {0, std::numeric_limits<std::int64_t>::max()}};
  EXPECT_EQ(old.checkOrderType(huge, now), KdsOrderTypeStyle::normal);
}

TEST(KdsOrderTest, HoldAndServingRules) {
  const DateTime until = DateTime::utc(2026, 12, 15, 10);
  KdsOrder held;
  held.holdOrderTime = until;
  // The hold ends at the very instant given: one microsecond earlier still holds, the instant
  // itself does not. The local-time row shows that instants are compared, not clock readings.
  const struct {
    DateTime now;
    bool holding;
  } holds[] = {
      {until.subtract(DateTime::Duration(1)), true},
      {until, false},
      {until.add(DateTime::Duration(1)), false},
      {until.toLocal().subtract(std::chrono::hours(1)), true},
  };
  for (const auto& h : holds)
    EXPECT_EQ(held.isHoldingOrder(h.now), h.holding) << h.now.toIso8601String();
  EXPECT_FALSE(KdsOrder{}.isHoldingOrder(until));
  {
    // Starts one microsecond before the end, so advancing by 1 reaches it exactly. The enclosing
    // block ends the fixed clock before the next cases.
    const ScopedFixedClock clock(until.microsecondsSinceEpoch() - 1);
    EXPECT_TRUE(held.isHoldingOrder(Clock::instance()));
    clock->advance(1);
    EXPECT_FALSE(held.isHoldingOrder(Clock::instance()));
  }

  // Lines as (qty, delivered, shown); an order's rules over them.
  using Line = std::tuple<int, int, bool>;
  // An order is serving while some line has delivered less than ordered, and done otherwise, so an
  // order with no lines is done. Delivering more than ordered, 3 of 1, also counts as done. In the
  // last row the shown line is finished and the unfinished line is hidden; one line must be both
  // for the third rule to hold.
  const struct {
    std::optional<std::vector<Line>> lines;
    bool serving;
    bool done;
    bool shownServing;
  } orders[] = {
      {std::nullopt, false, true, false},
      {std::vector<Line>{}, false, true, false},
      {std::vector<Line>{{0, 0, true}}, false, true, false},
      {std::vector<Line>{{2, 2, true}, {1, 3, true}}, false, true, false},
      {std::vector<Line>{{2, 1, true}}, true, false, true},
      {std::vector<Line>{{2, 1, false}}, true, false, false},
      {std::vector<Line>{{2, 1, false}, {1, 0, true}}, true, false, true},
      {std::vector<Line>{{2, 2, true}, {1, 0, false}}, true, false, false},
  };
  for (size_t i = 0; i < std::size(orders); ++i) {
    const auto& c = orders[i];
    KdsOrder o;
    // Without lines in the case, orderItems is left with no value, which is tested separately from
    // an empty list.
    if (c.lines) {
      o.orderItems.emplace();
      for (const auto& [qty, delivered, shown] : *c.lines) {
        KdsOrderItem line;
        line.qty = qty;
        line.deliveryQty = delivered;
        line.isShow = shown;
        o.orderItems->push_back(line);
      }
    }
    EXPECT_EQ(o.isServing(), c.serving) << "case " << i;
    EXPECT_EQ(o.isDone(), c.done) << "case " << i;
    EXPECT_EQ(o.hasShowOrderItemAndServing(), c.shownServing) << "case " << i;
  }
}

TEST(KdsOrderTest, Copies) {
  const KdsOrder o = kdsOrder(test::fixtureText("kds_order.json"));
  EXPECT_EQ(o.copyWith(std::nullopt), o);

  const DateTime later = DateTime::utc(2026, 12, 15, 11);
  // The arguments are the hold time, the lines and the priority time, in that order; empty ones
  // keep the old value.
  const KdsOrder prioritised = o.copyWith(std::nullopt, std::nullopt, later);
  EXPECT_EQ(prioritised.priorityTime, later);
  EXPECT_EQ(prioritised.holdOrderTime, o.holdOrderTime);

  // The request asks for the opposite of the present state: true for an order without a priority
  // time, false once it has one.
  EXPECT_EQ(dumpJson(o.priorityRequest().toJson()), R"({"isPriority":true,"orderId":"ord-1"})");
  EXPECT_EQ(dumpJson(prioritised.priorityRequest().toJson()),
            R"({"isPriority":false,"orderId":"ord-1"})");

  // An empty argument to copyWith means "keep", so clearing the hold needs a method of its own.
  const KdsOrder released = o.copyWithClearHoldOrderTime();
  EXPECT_EQ(released.holdOrderTime, std::nullopt);
  EXPECT_EQ(released.copyWith(o.holdOrderTime), o);

  std::vector<KdsOrderItem> served = *o.orderItems;
  served[0] = served[0].copyWith(2);
  EXPECT_EQ(served[0].deliveryQty, 2);
  EXPECT_EQ(served[0].copyWith(std::nullopt), served[0]);
  const KdsOrder after = o.copyWith(std::nullopt, served);
  EXPECT_EQ((*after.orderItems)[0].deliveryQty, 2);
  EXPECT_EQ(after.id, o.id);
  // The first line is now delivered, but the hidden second line is not. The order is therefore
  // still serving, with nothing shown left to serve.
  EXPECT_TRUE(after.isServing());
  EXPECT_FALSE(after.hasShowOrderItemAndServing());
}

}  // namespace
}  // namespace zelmora
