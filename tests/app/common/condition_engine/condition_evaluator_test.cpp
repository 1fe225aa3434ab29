#include <gtest/gtest.h>

#include "app/common/condition_engine/condition_evaluator.h"

namespace zelmora {
namespace {

// Tuesday 15 December 2026.
OrderContext order(int hour = 12, int minute = 0) {
  OrderContext c;
  c.time = DateTime::local(2026, 12, 15, hour, minute);
  c.channel = OrderChannel::dineIn;
  c.guestCount = 4;
  c.orderAmount = 150000;
  c.tableGroupId = QStringLiteral("g1");
  c.tableId = QStringLiteral("t7");
  return c;
}

bool eval(const char* node, const OrderContext& context = order()) {
  return ConditionEvaluator::evaluate(parseJson(node), context);
}

TEST(ConditionEvaluatorTest, NodeTypes) {
  OrderContext toGo = order();
  toGo.channel = OrderChannel::takeAway;
  toGo.guestCount.reset();
  toGo.tableId.reset();
  toGo.tableGroupId.reset();
  OrderContext saturday = order();
  saturday.time = DateTime::local(2026, 12, 19, 12);
  OrderContext sunday = order();
  sunday.time = DateTime::local(2026, 12, 20, 12);

  const struct {
    const char* node;
    OrderContext context;
    bool result;
  } cases[] = {
      {R"({})", order(), true},
      {R"({"value":1})", order(), true},
      {R"({"type":"WEATHER"})", order(), true},
      // Guests: GTE by default; a to-go order counts as 0 guests.
      {R"({"type":"GUEST_COUNT","value":4})", order(), true},
      {R"({"type":"GUEST_COUNT","value":5})", order(), false},
      {R"({"type":"GUEST_COUNT","value":"3","operator":"GT"})", order(), true},
      {R"({"type":"GUEST_COUNT","value":4,"operator":"NEQ"})", order(), false},
      {R"({"type":"GUEST_COUNT","value":4,"operator":"BETWEEN"})", order(), false},
      {R"({"type":"GUEST_COUNT","value":1})", toGo, false},
      {R"({"type":"GUEST_COUNT","value":0,"operator":"EQ"})", toGo, true},
      // Amounts.
      {R"({"type":"ORDER_AMOUNT","operator":"BETWEEN","value":{"min":100000}})", order(), true},
      {R"({"type":"ORDER_AMOUNT","operator":"BETWEEN","value":{"min":"x","max":150000}})", order(),
       true},
      {R"({"type":"ORDER_AMOUNT","operator":"BETWEEN","value":{"min":160000}})", order(), false},
      {R"({"type":"ORDER_AMOUNT","operator":"BETWEEN","value":150000})", order(), false},
      {R"({"type":"ORDER_AMOUNT","operator":"LT","value":"200000"})", order(), true},
      {R"({"type":"ORDER_AMOUNT","operator":"NEQ","value":1})", order(), false},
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
      {R"({"type":"TABLE","operator":"LIKE","value":"t7"})", order(), true},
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
      {R"({"type":"COMPOSITE","children":[{"type":"WEATHER"},{"type":"GUEST_COUNT","value":2}]})",
       order(), true},
      {R"({"type":"COMPOSITE","children":[{"type":"GUEST_COUNT","value":9},{"type":"GUEST_COUNT","value":2}]})",
       order(), false},
      {R"({"type":"COMPOSITE","logicalOp":"OR","children":[{"type":"GUEST_COUNT","value":9},{"type":"GUEST_COUNT","value":2}]})",
       order(), true},
      {R"({"type":"COMPOSITE","children":[1,"x"]})", order(), true},
      {R"({"type":"COMPOSITE","children":{"type":"GUEST_COUNT","value":9}})", order(), true},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.node, c.context), c.result) << c.node;
  EXPECT_EQ(channelText(OrderChannel::delivery), QStringLiteral("DELIVERY"));
}

TEST(ConditionEvaluatorTest, NonTextKeywordsAreErrors) {
  for (const char* node : {R"({"type":3})", R"({"type":"GUEST_COUNT","operator":1})",
                           R"({"type":"COMPOSITE","logicalOp":true,"children":[]})",
                           R"({"type":"COMPOSITE","children":[{"type":[]}]})"})
    EXPECT_THROW(eval(node), JsonError) << node;
}

}  // namespace
}  // namespace zelmora
