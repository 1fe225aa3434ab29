/*
 * Checks how an extra fee is read from JSON and how it is decided whether an order must carry it.
 * The record keeps its apply types as plain text and its metadata as raw JSON, and the effective
 * getters let metadata override the fields. The resolver combines those values with the order's
 * channel and the fee's condition tree to reach an apply state. isRequired gives a yes or no from
 * the same inputs, building a minimal context from the to-go flag and the clock when the caller
 * has none.
 */
#include <gtest/gtest.h>

#include "app/data/models/extra_fee.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

ExtraFee fee(const char* json) {
  return ExtraFee::fromJson(parseJson(json));
}

// Leaving out the guests gives a context with no guest count, which is how the resolver table
// makes a GUEST_COUNT condition fail.
OrderContext contextFor(OrderChannel channel, std::optional<int> guests = std::nullopt) {
  OrderContext c;
  c.time = DateTime::local(2026, 12, 15, 12);
  c.channel = channel;
  c.guestCount = guests;
  return c;
}

TEST(ExtraFeeTest, FixtureRoundTripsAndAbsentListsStayNull) {
  const std::string text = test::fixtureText("extra_fee.json");
  const ExtraFee f = fee(text.c_str());
  EXPECT_EQ(f.shops->size(), 2u);
  EXPECT_EQ((*f.shops)[1], (ExtraFeeShop{qs("shop-8"), std::nullopt}));
  EXPECT_EQ(dumpJson(f.toJson()), text);
  EXPECT_EQ(ExtraFee::fromJson(f.toJson()), f);

  // Lists absent from the JSON stay nullopt instead of becoming empty, and they are written back
  // as null.
  const ExtraFee bare = fee("{}");
  EXPECT_EQ(bare.shopIds, std::nullopt);
  EXPECT_EQ(bare.shops, std::nullopt);
  EXPECT_EQ(dumpJson(bare.toJson()),
            R"({"id":null,"name":null,"percent":null,"cents":null,"shopIds":null,)"
            R"("isAutoApplyForDineIn":null,"isAutoApplyForTakeAway":null,"dineInApplyType":null,)"
            R"("takeAwayApplyType":null,"conditionTree":null,"metadata":null,"isPercent":null,)"
            R"("shops":null})");
  // Any apply-type text is kept.
  EXPECT_EQ(fee(R"({"dineInApplyType":"required"})").dineInApplyType, qs("required"));
}

TEST(ExtraFeeTest, WrongTypesFailWithTheKeyPath) {
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {R"({"shopIds":["a",2]})", "type at shopIds[1]"},
      {R"({"shops":["shop-7"]})", "type at shops[0]"},
      {R"({"shops":[{"name":3}]})", "type at shops[0].name"},
      {R"({"conditionTree":[]})", "type at conditionTree"},
      {R"({"metadata":"x"})", "type at metadata"},
      {R"({"percent":"5"})", "type at percent"},
      {R"({"dineInApplyType":1})", "type at dineInApplyType"},
  };
  // The path names the first value of the wrong type, with list positions in brackets: ["a",2]
  // fails at shopIds[1] because "a" is a good id.
  for (const auto& c : cases) EXPECT_EQ(decodeFailure([&] { fee(c.json); }), c.failure) << c.json;
}

TEST(ExtraFeeTest, MetadataOverridesTheFields) {
  // A null in metadata does not override, so the fee's own condition tree is still used. An empty
  // text does override: the getter below returns an empty string and not "REQUIRED".
  const ExtraFee f = fee(
      R"({"dineInApplyType":"OPTIONAL","takeAwayApplyType":"OPTIONAL","conditionTree":{"type":"X"},)"
      R"("metadata":{"dineInApplyType":"REQUIRED","conditionTree":null}})");
  EXPECT_EQ(f.getEffectiveDineInApplyType(), qs("REQUIRED"));
  EXPECT_EQ(f.getEffectiveTakeAwayApplyType(), qs("OPTIONAL"));
  EXPECT_EQ(f.getEffectiveConditionTree(), parseJson(R"({"type":"X"})"));
  EXPECT_EQ(fee(R"({"dineInApplyType":"REQUIRED","metadata":{"dineInApplyType":""}})")
                .getEffectiveDineInApplyType(),
            QString());

  // Wrong types inside metadata do not stop the record from decoding. They fail only when a getter
  // reads the key concerned, so the dine-in getter on the same record still works and finds
  // nothing.
  const ExtraFee bad = fee(R"({"metadata":{"takeAwayApplyType":1,"conditionTree":"x"}})");
  EXPECT_EQ(decodeFailure([&] { (void)bad.getEffectiveTakeAwayApplyType(); }),
            "type at metadata.takeAwayApplyType");
  EXPECT_EQ(decodeFailure([&] { (void)bad.getEffectiveConditionTree(); }),
            "type at metadata.conditionTree");
  EXPECT_EQ(bad.getEffectiveDineInApplyType(), std::nullopt);
}

TEST(ExtraFeeTest, ResolverApplyStates) {
  using enum ExtraFeeApplyType;
  // A recognised apply type beats the auto-apply flag, so OPTIONAL stays optional with the flag
  // on; other texts, such as lowercase "required", leave the decision to the flag. A condition
  // that does not hold lowers REQUIRED to optional, while an empty tree is no condition. Delivery
  // follows the dine-in flag and is not made required by the take-away apply type.
  const struct {
    const char* json;
    OrderChannel channel;
    ExtraFeeApplyType state;
  } cases[] = {
      {R"({"dineInApplyType":"REQUIRED"})", OrderChannel::dineIn, required},
      {R"({"dineInApplyType":"DEFAULT_APPLIED"})", OrderChannel::dineIn, defaultApplied},
      {R"({"dineInApplyType":"OPTIONAL","isAutoApplyForDineIn":true})", OrderChannel::dineIn,
       optional},
      {R"({"dineInApplyType":"REQUIRED","conditionTree":{"type":"GUEST_COUNT","value":4}})",
       OrderChannel::dineIn, optional},
      {R"({"dineInApplyType":"REQUIRED","conditionTree":{}})", OrderChannel::dineIn, required},
      {R"({"isAutoApplyForDineIn":true})", OrderChannel::dineIn, required},
      {R"({"isAutoApplyForDineIn":true})", OrderChannel::takeAway, optional},
      {R"({"isAutoApplyForDineIn":true})", OrderChannel::delivery, required},
      {R"({"takeAwayApplyType":"REQUIRED"})", OrderChannel::delivery, optional},
      {R"({"dineInApplyType":"required","isAutoApplyForDineIn":true})", OrderChannel::dineIn,
       required},
      {R"({"dineInApplyType":"","isAutoApplyForDineIn":false})", OrderChannel::dineIn, optional},
      {R"({"dineInApplyType":"REQUIRED","metadata":{"dineInApplyType":"OPTIONAL"}})",
       OrderChannel::dineIn, optional},
      {R"({"metadata":{"takeAwayApplyType":"DEFAULT_APPLIED"}})", OrderChannel::takeAway,
       defaultApplied},
      // A tree the engine refuses, or overrides that cannot be read, never force a fee.
      {R"({"dineInApplyType":"REQUIRED","conditionTree":{"type":"WEATHER"}})", OrderChannel::dineIn,
       optional},
      {R"({"isAutoApplyForDineIn":true,"metadata":{"conditionTree":"x"}})", OrderChannel::dineIn,
       optional},
      {R"({"takeAwayApplyType":"REQUIRED","metadata":{"takeAwayApplyType":1}})",
       OrderChannel::takeAway, optional},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtraFeeResolver::resolveApplyState(fee(c.json), contextFor(c.channel)), c.state)
        << c.json << " " << channelText(c.channel).toStdString();
  EXPECT_EQ(logText(defaultApplied), qs("ExtraFeeApplyType.defaultApplied"));
}

// Without a context the fee is judged by the same resolver on the facts of an order without
// details, so the two ways of asking cannot disagree.
TEST(ExtraFeeTest, IsRequiredGivesOneAnswerWithOrWithoutContext) {
  const FixedClock clock(DateTime::utc(2026, 12, 15, 12).microsecondsSinceEpoch());
  // The rows use the noon clock: a range of 11:00 to 13:00 holds and 18:00 to 22:00 does not. The
  // ORDER_CHANNEL rows show that the to-go flag becomes the channel the conditions see.
  const struct {
    const char* json;
    bool toGo;
    bool required;
  } cases[] = {
      {R"({"dineInApplyType":"OPTIONAL","metadata":{"dineInApplyType":"REQUIRED"}})", false, true},
      {R"({"metadata":{"dineInApplyType":"REQUIRED"},"takeAwayApplyType":"OPTIONAL"})", true,
       false},
      {R"({"metadata":{"dineInApplyType":null},"dineInApplyType":"REQUIRED"})", false, true},
      {R"({"isAutoApplyForDineIn":true})", false, true},
      {R"({"isAutoApplyForDineIn":true})", true, false},
      {R"({"dineInApplyType":"required"})", false, false},
      // An empty or unknown apply type falls back to the auto-apply flag.
      {R"({"dineInApplyType":"","isAutoApplyForDineIn":true})", false, true},
      {R"({"takeAwayApplyType":"ALWAYS","isAutoApplyForTakeAway":true})", true, true},
      // Conditions are evaluated against the facts there are: now and the channel.
      {R"({"takeAwayApplyType":"REQUIRED","conditionTree":{"type":"ORDER_CHANNEL","value":"TAKE_AWAY"}})",
       true, true},
      {R"({"dineInApplyType":"REQUIRED","conditionTree":{"type":"ORDER_CHANNEL","value":"TAKE_AWAY"}})",
       false, false},
      {R"({"dineInApplyType":"REQUIRED","conditionTree":{"type":"TIME_RANGE","value":{"from":"11:00","to":"13:00"}}})",
       false, true},
      {R"({"dineInApplyType":"REQUIRED","conditionTree":{"type":"TIME_RANGE","value":{"from":"18:00","to":"22:00"}}})",
       false, false},
  };
  for (const auto& c : cases) {
    const ExtraFee f = fee(c.json);
    EXPECT_EQ(f.isRequired(c.toGo, std::nullopt, clock), c.required) << c.json;
    const OrderContext built = orderContextWithoutOrder(c.toGo, clock);
    // The flag is inverted on purpose. In the rows with only isAutoApplyForDineIn, the two
    // channels give opposite answers, so reading the flag instead of the context would fail there.
    EXPECT_EQ(f.isRequired(!c.toGo, built, clock), c.required)
        << c.json << ": a given context decides the channel, not the flag";
  }
  // The built context carries only the time and the channel. Guest count and table stay empty
  // instead of being given a made-up value such as 0.
  const OrderContext built = orderContextWithoutOrder(true, clock);
  EXPECT_EQ(built.channel, OrderChannel::takeAway);
  EXPECT_EQ(built.time, DateTime::local(2026, 12, 15, 12));
  EXPECT_FALSE(built.time.isUtc());
  EXPECT_EQ(built.guestCount, std::nullopt);
  EXPECT_EQ(built.tableId, std::nullopt);

  // A context with guests answers the guest condition the record alone cannot.
  const ExtraFee large = fee(
      R"({"dineInApplyType":"REQUIRED","conditionTree":{"type":"GUEST_COUNT","operator":"GTE","value":6}})");
  // With no guest count the condition cannot hold, so the REQUIRED fee is not forced. Six guests
  // meet "GTE 6" exactly, which shows that the bound is inclusive.
  EXPECT_FALSE(large.isRequired(false, std::nullopt, clock));
  EXPECT_TRUE(large.isRequired(false, contextFor(OrderChannel::dineIn, 6), clock));
}

}  // namespace
}  // namespace zelmora
