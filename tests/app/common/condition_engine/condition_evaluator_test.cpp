/*
 * Drives the condition evaluator with small JSON trees and compares its answers with expected ones
 * for a known order. Most cases are rows of a table: the node text is parsed, evaluated against an
 * order context, and the text is printed if the row fails. evaluate() gives a plain yes or no,
 * while check() also gives the reason a tree was refused, so refusals are compared through
 * check(). Depth and time zones have tests of their own, because they need built trees and a
 * changed local zone. The last test covers how an order context is filled from the facts of an
 * order.
 */
#include <gtest/gtest.h>

#include "app/common/condition_engine/condition_evaluator.h"
#include "app/common/json/json_codec.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

// Tuesday 15 December 2026.
OrderContext order(int hour = 12, int minute = 0) {
  // The base order that the tests copy and then change in one respect, so a differing result comes
  // from that change. Expected results lean on its numbers: 4 guests, an amount of 150000, table
  // t7 in group g1.
  OrderContext c;
  c.time = DateTime::local(2026, 12, 15, hour, minute);
  c.channel = OrderChannel::dineIn;
  c.guestCount = 4;
  c.orderAmount = 150000;
  c.tableGroupId = QStringLiteral("g1");
  c.tableId = QStringLiteral("t7");
  return c;
}

// The context is a default argument, built anew for each call, so one case cannot leave a changed
// order to the next.
bool eval(const char* node, const OrderContext& context = order()) {
  return ConditionEvaluator::evaluate(parseJson(node), context);
}

TEST(ConditionEvaluatorTest, NodeTypes) {
  OrderContext toGo = order();
  toGo.channel = OrderChannel::takeAway;
  // A take-away order has neither guests nor a table. These resets give the same empty facts that
  // OrderContext::forOrder produces for that channel.
  toGo.guestCount.reset();
  toGo.tableId.reset();
  toGo.tableGroupId.reset();
  OrderContext saturday = order();
  // Four and five days after the Tuesday of the base order. They give weekday 6 and weekday 0, the
  // two ends of the numbering, where an offset of one would show.
  saturday.time = DateTime::local(2026, 12, 19, 12);
  OrderContext sunday = order();
  sunday.time = DateTime::local(2026, 12, 20, 12);

  // Some rows pin lenient reading. A node without a type applies. A number may come as text, so
  // "3" with GT is met by 4 guests. The lower bound "x" does not block the range, and 150000 still
  // meets the inclusive maximum 150000. Weekday 2.9 matches Tuesday, so it is cut to 2 and not
  // rounded to 3. Missing facts are strict: without a table even NOT_IN is false, and a time range
  // with one end missing is false.
  const struct {
    const char* node;
    OrderContext context;
    bool result;
  } cases[] = {
      {R"({})", order(), true},
      {R"({"value":1})", order(), true},
      // Guests: GTE by default; a to-go order counts as 0 guests.
      {R"({"type":"GUEST_COUNT","value":4})", order(), true},
      {R"({"type":"GUEST_COUNT","value":5})", order(), false},
      {R"({"type":"GUEST_COUNT","value":"3","operator":"GT"})", order(), true},
      {R"({"type":"GUEST_COUNT","value":4,"operator":"NEQ"})", order(), false},
      {R"({"type":"GUEST_COUNT","value":1})", toGo, false},
      {R"({"type":"GUEST_COUNT","value":0,"operator":"EQ"})", toGo, true},
      // Amounts.
      {R"({"type":"ORDER_AMOUNT","operator":"BETWEEN","value":{"min":100000}})", order(), true},
      {R"({"type":"ORDER_AMOUNT","operator":"BETWEEN","value":{"min":"x","max":150000}})", order(),
       true},
      {R"({"type":"ORDER_AMOUNT","operator":"BETWEEN","value":{"min":160000}})", order(), false},
      {R"({"type":"ORDER_AMOUNT","operator":"LT","value":"200000"})", order(), true},
      {R"({"type":"ORDER_AMOUNT"})", order(), true},
      // Weekdays: Sunday 0 ... Saturday 6.
      {R"({"type":"DAY_OF_WEEK","value":[0,6]})", saturday, true},
      {R"({"type":"DAY_OF_WEEK","value":[0,6]})", sunday, true},
      {R"({"type":"DAY_OF_WEEK","value":[0,6]})", order(), false},
      {R"({"type":"DAY_OF_WEEK","value":["2"]})", order(), true},
      {R"({"type":"DAY_OF_WEEK","value":2.9})", order(), true},
      {R"({"type":"DAY_OF_WEEK","value":[7]})", sunday, false},
      {R"({"type":"DAY_OF_WEEK","value":[null,"x",2]})", order(), true},
      // Time ranges, both ends inclusive, over midnight.
      {R"({"type":"TIME_RANGE","value":{"from":"22:00","to":"02:00"}})", order(23, 30), true},
      {R"({"type":"TIME_RANGE","value":{"from":"22:00","to":"02:00"}})", order(1, 59), true},
      {R"({"type":"TIME_RANGE","value":{"from":"22:00","to":"02:00"}})", order(12, 0), false},
      {R"({"type":"TIME_RANGE","value":{"from":"10:00:00","to":"12:00:59"}})", order(12, 0), true},
      {R"({"type":"TIME_RANGE","value":{"from":"09:00","to":"09:59"}})", order(9, 5), true},
      {R"({"type":"TIME_RANGE","value":{"from":"09:00"}})", order(9, 5), false},
      {R"({"type":"TIME_RANGE"})", order(), false},
      // Tables and groups.
      {R"({"type":"TABLE","operator":"IN","value":["t1","t7"]})", order(), true},
      {R"({"type":"TABLE","operator":"NOT_IN","value":["t1"]})", order(), true},
      {R"({"type":"TABLE","operator":"NOT_IN","value":["t1"]})", toGo, false},
      {R"({"type":"TABLE","operator":"EQ","value":"t7"})", order(), true},
      {R"({"type":"TABLE","operator":"NEQ","value":"t7"})", order(), false},
      {R"({"type":"TABLE_GROUP","value":"g1"})", order(), true},
      {R"({"type":"AREA_TABLE","operator":"NOT_IN","value":["g1"]})", order(), false},
      {R"({"type":"AREA_TABLE","value":["g1"]})", toGo, false},
      // Channels.
      {R"({"type":"ORDER_CHANNEL","value":"DINE_IN"})", order(), true},
      {R"({"type":"ORDER_CHANNEL","operator":"NEQ","value":"DINE_IN"})", toGo, true},
      {R"({"type":"ORDER_CHANNEL","operator":"IN","value":["DELIVERY","TAKE_AWAY"]})", toGo, true},
      {R"({"type":"ORDER_CHANNEL","operator":"IN","value":"TAKE_AWAY"})", toGo, true},
      {R"({"type":"ORDER_CHANNEL","operator":"IN","value":["DELIVERY"]})", order(), false},
      // Composites.
      {R"({"type":"COMPOSITE","logicalOp":"OR","children":[]})", order(), true},
      {R"({"type":"COMPOSITE","children":[{"type":"GUEST_COUNT","value":9},{"type":"GUEST_COUNT","value":2}]})",
       order(), false},
      {R"({"type":"COMPOSITE","logicalOp":"OR","children":[{"type":"GUEST_COUNT","value":9},{"type":"GUEST_COUNT","value":2}]})",
       order(), true},
  };
  // The table holds node texts that differ in a few characters, so the text itself is printed to
  // identify the failing row.
  for (const auto& c : cases) EXPECT_EQ(eval(c.node, c.context), c.result) << c.node;
  // No row above matches an order whose channel is delivery, so its text is compared directly.
  EXPECT_EQ(channelText(OrderChannel::delivery), QStringLiteral("DELIVERY"));
}

// A tree from the server that the engine cannot read refuses as a whole: it does not apply,
// even where the refused node sits under an OR beside a true one, and the reason names where.
TEST(ConditionEvaluatorTest, UnreadableTreesDoNotApply) {
  // Each reason begins with the path to the refused field, then a colon and the complaint. List
  // positions count from 0: in the nested OR row the fault is in the first child of the second
  // child, hence children[1].children[0].type. A fault in the top node's own shape is reported as
  // root.
  const struct {
    const char* node;
    const char* error;
  } cases[] = {
      {R"({"type":"WEATHER"})", "type: unknown node type \"WEATHER\""},
      {R"({"type":3})", "type: expected a text, got number"},
      {R"({"type":"GUEST_COUNT","operator":1,"value":1})", "operator: expected a text, got number"},
      {R"({"type":"GUEST_COUNT","operator":"BETWEEN","value":4})",
       "operator: unknown operator \"BETWEEN\" for GUEST_COUNT"},
      {R"({"type":"GUEST_COUNT","value":{"n":4}})", "value: expected a number, got object"},
      {R"({"type":"GUEST_COUNT","value":true})", "value: expected a number, got boolean"},
      {R"({"type":"ORDER_AMOUNT","operator":"NEQ","value":1})",
       "operator: unknown operator \"NEQ\" for ORDER_AMOUNT"},
      {R"({"type":"ORDER_AMOUNT","operator":"BETWEEN","value":150000})",
       "value: expected an object with min and max, got number"},
      {R"({"type":"ORDER_AMOUNT","operator":"BETWEEN","value":{"max":[1]}})",
       "value.max: expected a number, got array"},
      {R"({"type":"DAY_OF_WEEK","value":{"day":2}})",
       "value: expected a day or a list of days, got object"},
      {R"({"type":"TIME_RANGE","value":"10:00-12:00"})",
       "value: expected an object with from and to, got string"},
      {R"({"type":"TIME_RANGE","value":{"from":10,"to":"12:00"}})",
       "value.from: expected an \"HH:mm\" text, got number"},
      {R"({"type":"TABLE","operator":"LIKE","value":"t7"})",
       "operator: unknown operator \"LIKE\" for TABLE"},
      {R"({"type":"TABLE","value":["t7",{"id":"t7"}]})", "value[1]: expected a text, got object"},
      {R"({"type":"AREA_TABLE","operator":"NEQ","value":["g2"]})",
       "value: expected one id, got array"},
      {R"({"type":"ORDER_CHANNEL","operator":"CONTAINS","value":"DINE_IN"})",
       "operator: unknown operator \"CONTAINS\" for ORDER_CHANNEL"},
      {R"({"type":"ORDER_CHANNEL","value":{"is":"DINE_IN"}})",
       "value: expected a channel text, got object"},
      {R"({"type":"COMPOSITE","logicalOp":"XOR","children":[]})",
       "logicalOp: unknown logical operator \"XOR\""},
      {R"({"type":"COMPOSITE","logicalOp":true,"children":[]})",
       "logicalOp: expected a text, got boolean"},
      {R"({"type":"COMPOSITE","children":{"type":"GUEST_COUNT","value":1}})",
       "children: expected a list, got object"},
      {R"({"type":"COMPOSITE","children":[{"type":"GUEST_COUNT","value":1},"x"]})",
       "children[1]: expected a node object, got string"},
      {R"({"type":"COMPOSITE","logicalOp":"OR","children":[{"type":"GUEST_COUNT","value":1},)"
       R"({"type":"COMPOSITE","children":[{"type":"WEATHER"}]}]})",
       "children[1].children[0].type: unknown node type \"WEATHER\""},
      {R"([{"type":"GUEST_COUNT","value":1}])", "root: expected a node object, got array"},
  };
  for (const auto& c : cases) {
    const Json node = parseJson(c.node);
    // The whole result is compared, so a row fails if the tree applies, if the reason is absent or
    // if its wording or path changes.
    EXPECT_EQ(ConditionEvaluator::check(node, order()),
              (ConditionCheck{false, QString::fromUtf8(c.error)}))
        << c.node;
    // evaluate() has no way to give the reason, so a refused tree must look the same there as a
    // condition that is not met.
    EXPECT_FALSE(ConditionEvaluator::evaluate(node, order())) << c.node;
  }
  // A long unknown text is cut in the reason.
  const std::string longType(500, 'X');
  // The type has 500 characters. The reason keeps the first 40 and puts three dots inside the
  // closing quote, so server text cannot make a reason arbitrarily long.
  EXPECT_EQ(ConditionEvaluator::check(Json{{"type", longType}}, order()).error,
            QString::fromStdString("type: unknown node type \"" + std::string(40, 'X') + "...\""));
}

// Builds a chain with the given number of nodes, counting the leaf. nested(1) is the bare guest
// condition; nested(3) is that condition inside two composites. Values below 1 also give the bare
// leaf.
Json nested(int levels) {
  // The base order has 4 guests, so this leaf is true and so is each composite around it. A false
  // result for a nested tree therefore comes from its depth.
  Json node = {{"type", "GUEST_COUNT"}, {"value", 1}};
  // Starts at 1 because the leaf already is the first level.
  for (int i = 1; i < levels; ++i) {
    Json parent = {{"type", "COMPOSITE"}, {"children", Json::array()}};
    // The tree grows from the inside out, and each step moves the finished part into its new
    // parent. Copying it instead would repeat the whole subtree at each level, which is costly for
    // the 20000 levels used below.
    parent["children"].push_back(std::move(node));
    node = std::move(parent);
  }
  return node;
}

TEST(ConditionEvaluatorTest, DepthIsBounded) {
  // A tree of exactly kMaxDepth nodes is still read and applies; the next check adds one node and
  // is refused. Together they fix the limit on both sides.
  EXPECT_EQ(ConditionEvaluator::check(nested(ConditionEvaluator::kMaxDepth), order()),
            (ConditionCheck{true, std::nullopt}));
  const ConditionCheck tooDeep =
      ConditionEvaluator::check(nested(ConditionEvaluator::kMaxDepth + 1), order());
  EXPECT_FALSE(tooDeep.applies);
  // Must be an ASSERT, since the next check dereferences the optional.
  ASSERT_TRUE(tooDeep.error);
  // Just the tail is compared, because the path before it repeats children[0] level by level. The
  // 32 in the text also ties the test to the value of kMaxDepth.
  EXPECT_TRUE(tooDeep.error->endsWith(QStringLiteral("children[0]: nested deeper than 32")))
      << tooDeep.error->toStdString();
  // Far deeper than the stack could take in a naive walk: refused at the limit all the same.
  EXPECT_FALSE(ConditionEvaluator::evaluate(nested(20000), order()));
}

// Conditions read the day and the time in the device's local zone, whatever zone the given
// time is flagged with.
TEST(ConditionEvaluatorTest, DayAndTimeAreReadInLocalTime) {
  // Swaps the time of the base order and leaves its other facts alone.
  const auto at = [](const DateTime& time) {
    OrderContext c = order();
    c.time = time;
    return c;
  };
  const Json night = parseJson(R"({"type":"TIME_RANGE","value":{"from":"22:00","to":"02:00"}})");
  // Weekdays count from Sunday as 0, so 3 is Wednesday.
  const Json wednesday = parseJson(R"({"type":"DAY_OF_WEEK","value":3})");
  {
    // In this POSIX notation the sign is reversed: -7 means seven hours ahead of UTC. The
    // surrounding block ends the guard's life before the next zone is set.
    const zelmora_test::ScopedTimeZone zone("<+07>-7");
    // Tuesday 16:30 UTC is Tuesday 23:30 here; Tuesday 20:00 UTC is Wednesday 03:00.
    EXPECT_TRUE(ConditionEvaluator::evaluate(night, at(DateTime::utc(2026, 12, 15, 16, 30))));
    // At 23:30 local time it is still Tuesday, so being inside the night range must not move the
    // order to the next day.
    EXPECT_FALSE(ConditionEvaluator::evaluate(wednesday, at(DateTime::utc(2026, 12, 15, 16, 30))));
    // In UTC this moment is still Tuesday, so the check fails if the weekday is taken from the
    // time as flagged.
    EXPECT_TRUE(ConditionEvaluator::evaluate(wednesday, at(DateTime::utc(2026, 12, 15, 20))));
  }
  {
    // The spring change in central Europe: 01:30 UTC on 29 March is 03:30 summer time.
    const zelmora_test::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const Json early = parseJson(R"({"type":"TIME_RANGE","value":{"from":"03:00","to":"03:59"}})");
    // With the winter offset of one hour this would read 02:30 and miss the range; the summer
    // offset of two hours gives 03:30.
    EXPECT_TRUE(ConditionEvaluator::evaluate(early, at(DateTime::utc(2026, 3, 29, 1, 30))));
    // Half an hour before the change the winter offset still holds, so the local time is 01:30 and
    // outside the range.
    EXPECT_FALSE(ConditionEvaluator::evaluate(early, at(DateTime::utc(2026, 3, 29, 0, 30))));
  }
}

TEST(OrderContextTest, ForOrderFillsTheFactsOfTheChannel) {
  const FixedClock clock(DateTime::utc(2026, 12, 15, 12).microsecondsSinceEpoch());
  // Wraps an id as a present value. g("") is thus an empty text that is there, which differs from
  // an optional without a value; the loop below needs both.
  const auto g = [](const char* id) { return std::optional<QString>(QString::fromUtf8(id)); };

  const OrderContext dineIn = OrderContext::forOrder(false, 4, 150000, g("t7"), g("g1"), clock);
  EXPECT_EQ(dineIn, order());

  // The same guests, table and group are passed as for the dine-in order, with just the first
  // argument changed. This shows that they are dropped for take-away, while the amount is kept.
  const OrderContext toGo = OrderContext::forOrder(true, 4, 150000, g("t7"), g("g1"), clock);
  EXPECT_EQ(toGo.channel, OrderChannel::takeAway);
  EXPECT_EQ(toGo.guestCount, std::nullopt);
  EXPECT_EQ(toGo.tableId, std::nullopt);
  EXPECT_EQ(toGo.tableGroupId, std::nullopt);
  EXPECT_EQ(toGo.orderAmount, 150000);
  EXPECT_FALSE(toGo.time.isUtc());

  // An absent table and an empty table id must give the same result: neither a table nor a group,
  // although a group is passed. The guest count stays, since it does not depend on the table.
  for (const auto& table : {std::optional<QString>(), g("")}) {
    const OrderContext noTable = OrderContext::forOrder(false, 2, 0, table, g("g1"), clock);
    EXPECT_EQ(noTable.tableId, std::nullopt);
    EXPECT_EQ(noTable.tableGroupId, std::nullopt) << "a group without a table is no fact";
    EXPECT_EQ(noTable.guestCount, 2);
  }
}

}  // namespace
}  // namespace zelmora
