// The split order holder over a recording interactor: the opening layout by seat and the units
// a line can still give, the selection rules of the first split order, moves and the drag
// marker, deleting, the request as sent with its delivered shares, and the failures, a call
// cut off after it went out included.

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <deque>
#include <set>
#include <stdexcept>

#include "app/common/network/http_error.h"
#include "app/common/utils/logger.h"
#include "app/data/models/order_session.h"
#include "app/presentation/common/table/table_order_interactor.h"
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {
namespace {

using namespace zelmora;
using namespace Qt::Literals::StringLiterals;

// The cases fill this by position, so the field order matters: {"a", "Tea", 3, nullptr, 0, 1} is
// three teas without a seat, none delivered, one refunded. The defaults let a plain line give only
// id, name and quantity.
struct LineSpec {
  const char* id;
  const char* name;
  std::int64_t qty;
  const char* seat = nullptr;
  std::int64_t delivered = 0;
  std::int64_t refunded = 0;
  std::int64_t voided = 0;
};

// A null seat and zero delivered or voided counts leave the order's fields unset, while the
// refunded count is written even when it is zero. The price is the same for all lines; a test that
// cares about money sets its own.
OrderItem line(const LineSpec& s) {
  OrderItem item;
  item.id = QString::fromUtf8(s.id);
  item.productName = QString::fromUtf8(s.name);
  item.qty = s.qty;
  item.price = 100;
  if (s.seat) item.seat = QString::fromUtf8(s.seat);
  if (s.delivered) item.deliveryQty = s.delivered;
  item.qtyRefunded = s.refunded;
  if (s.voided) item.deleteQty = s.voided;
  return item;
}

Order orderOf(std::vector<LineSpec> lines, const char* id = "o1") {
  Order order;
  // Passing nullptr builds an order without an id, which the test of a refused save needs.
  if (id) order.id = QString::fromUtf8(id);
  for (const auto& spec : lines) order.orderItems.push_back(line(spec));
  return order;
}

// Each split order as the product names of its units.
std::vector<std::vector<std::string>> layout(const SplitOrderState& state) {
  // An empty split order stays in the result as an empty list, so a comparison checks the number
  // of split orders as well as their units.
  std::vector<std::vector<std::string>> out;
  for (const auto& split : state.splitOrders) {
    out.emplace_back();
    for (const auto& unit : split.orderItems)
      out.back().push_back(unit.productName.value_or(QString()).toStdString());
  }
  return out;
}

HttpError transportError(bool wentOut) {
  HttpRequest request;
  request.method = "PUT";
  request.path = u"/api/v1/kiosk/split-order"_s;
  HttpError error(HttpErrorKind::connectionTimeout, u"Timed out"_s, request);
  // The flag tells the holder whether the server may have acted on the request. Only when it is
  // true does a failed save read the order back.
  error.setMayHaveReachedServer(wentOut);
  return error;
}

// Only splitOrder and getOrderById do anything here; the other overrides exist to satisfy the
// interface and return default responses.
class RecordingInteractor final : public TableOrderInteractor {
 public:
  std::vector<std::string> sent;  // split bodies
  BaseResponse<bool> answer{.data = true, .isSuccess = true};
  // When set, this is thrown instead of the answer, so a test that sets it need not reset the
  // answer.
  std::exception_ptr failure;
  std::optional<Order> current;  // what getOrderById answers
  int reads = 0;

  QCoro::Task<BaseResponse<bool>> splitOrder(SplitOrderRequest r) override {
    // The body is recorded before the failure is thrown, so a failed save is in the list too.
    // Because this is a coroutine, the exception reaches the holder when it awaits the task.
    sent.push_back(r.toJson().dump());
    if (failure) std::rethrow_exception(failure);
    co_return answer;
  }
  QCoro::Task<BaseResponse<Order>> getOrderById(QString) override {
    ++reads;
    // Without a current order the read answers as unsuccessful.
    co_return BaseResponse<Order>{.data = current, .isSuccess = current.has_value()};
  }
  QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByTable(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> mergeTable(MergeTableRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> mergeOrder(MergeOrderRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> moveOrder(MoveOrderRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> updatePax(UpdatePaxOrderRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> solveTable(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> clearTable(QString) override { co_return {}; }
};

class SplitOrderCubitTest : public ::testing::Test {
 protected:
  ~SplitOrderCubitTest() override { cubit->close(); }

  // This is a reference to the live state. A test that compares before and after must keep a copy,
  // as the ones below do.
  const SplitOrderState& s() const { return cubit->state(); }
  QString splitId(size_t split) const { return s().splitOrders.at(split).id; }
  // Units are found by position, but their id stays with them when they move. Take the id before a
  // move if the same unit is needed afterwards.
  QString unit(size_t split, size_t index) const {
    return s().splitOrders.at(split).orderItems.at(index).splitId.value_or(QString());
  }
  // No selection and a selection with nothing in it both give an empty list here; check
  // selectedOrderItems itself where the difference matters.
  std::vector<QString> selection() const {
    return s().selectedOrderItems ? s().selectedOrderItems->second : std::vector<QString>{};
  }
  std::string save() {
    // The outer optional tells whether the callback ran, the inner one whether it carried an
    // error. The result is thus "not called", "none" for success, or the error text.
    std::optional<std::optional<QString>> answer;
    runTask(cubit->splitOrder([&](std::optional<QString> e) { answer = e; }));
    if (!answer) return "not called";
    return answer->value_or(u"none"_s).toStdString();
  }

  std::shared_ptr<RecordingInteractor> fake = std::make_shared<RecordingInteractor>();
  std::shared_ptr<SplitOrderCubit> cubit = std::make_shared<SplitOrderCubit>(fake);
};

TEST_F(SplitOrderCubitTest, OpensWithTheMovableUnitsGroupedBySeat) {
  using Layout = std::vector<std::vector<std::string>>;
  struct Case {
    const char* name;
    std::vector<LineSpec> lines;
    Layout expected;
  };
  // In the first case seat 2 comes before seat 10 because whole numbers are compared as numbers;
  // as text, 10 would come first. When all units share one group, an empty second split order is
  // added, so there is a place to move them to. Within a split order units go by product name, so
  // Cake precedes Tea.
  const Case cases[] = {
      {"seatless first, then whole-number seats, then the others",
       {{"a", "A", 3, "2"}, {"b", "B", 1, "10"}, {"c", "C", 2}, {"d", "D", 1, "VIP"}},
       {{"C", "C"}, {"A", "A", "A"}, {"B"}, {"D"}}},
      {"all without a seat",
       {{"a", "Tea", 1}, {"b", "Cake", 2, "  "}},
       {{"Cake", "Cake", "Tea"}, {}}},
      {"all at one seat, blanks trimmed",
       {{"a", "Tea", 1, " 3 "}, {"b", "Cake", 1, "3"}},
       {{"Cake", "Tea"}, {}}},
      {"text seats in text order", {{"a", "X", 1, "b"}, {"b", "Y", 1, "a"}}, {{"Y"}, {"X"}}},
      {"no units", {}, {{}}},
      {"refunded units stay behind", {{"a", "Tea", 3, nullptr, 0, 1}}, {{"Tea", "Tea"}, {}}},
      {"voided units stay behind", {{"a", "Tea", 3, nullptr, 0, 0, 1}}, {{"Tea", "Tea"}, {}}},
      {"a line wholly voided gives nothing",
       {{"a", "Tea", 2, nullptr, 0, 0, 2}, {"b", "Cake", 1}},
       {{"Cake"}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same holder is opened again for each case, so this also checks that nothing is left from
    // the layout before.
    cubit->initSplitOrder(orderOf(c.lines));
    EXPECT_EQ(layout(s()), c.expected);
    // One set takes the ids of split orders and units together, so an id shared between the two
    // kinds fails as well as one used twice within a kind.
    std::set<QString> ids;
    for (const auto& split : s().splitOrders) {
      EXPECT_TRUE(ids.insert(split.id).second);
      for (const auto& u : split.orderItems) {
        EXPECT_EQ(u.qty, 1);
        ASSERT_TRUE(u.splitId);
        EXPECT_TRUE(ids.insert(*u.splitId).second);
      }
    }
    EXPECT_FALSE(s().selectedOrderItems);
    // Units at a seat of their own are already new orders; refunds alone move nothing.
    EXPECT_EQ(cubit->isUpdate(), c.expected.size() > 1 && !c.expected[1].empty());
  }
}

TEST_F(SplitOrderCubitTest, TheWorkingOrderHoldsOnlyTheRemainingLinesAndEqualNamesKeepLineOrder) {
  Order order = orderOf({{"gone", "Tea", 1},
                         {"first", "Tea", 1},
                         {"refunded", "Tea", 1, nullptr, 0, 1},
                         {"second", "Tea", 1},
                         {"cake", "Cake", 1}});
  // This line is removed by its deletion mark, while the refunded one drops out because 1 made
  // less 1 refunded leaves nothing.
  order.orderItems[0].deletedAt = DateTime::utc(2026, 1, 1);
  cubit->initSplitOrder(order);
  std::vector<QString> lines;
  for (const auto& l : s().order->orderItems) lines.push_back(l.id.value_or(QString()));
  // The working order keeps the lines in their original order; only the units are sorted by name.
  EXPECT_EQ(lines, (std::vector<QString>{u"first"_s, u"second"_s, u"cake"_s}));
  std::vector<QString> units;
  for (const auto& u : s().splitOrders[0].orderItems) units.push_back(u.id.value_or(QString()));
  // Cake moves to the front by name, and the two teas, equal in name, stay in line order.
  EXPECT_EQ(units, (std::vector<QString>{u"cake"_s, u"first"_s, u"second"_s}));
}

TEST_F(SplitOrderCubitTest, AUnitShowsItsShareOfTheLinesTax) {
  Order order = orderOf({{"a", "Phở", 2}});
  order.orderItems[0].price = 5'000'000;  // 50,000 dong
  order.orderItems[0].taxAmount = 800'000;
  cubit->initSplitOrder(order);
  OrderSession inclusive;
  inclusive.priceIncludedTaxPreference = true;
  for (const auto& u : s().splitOrders[0].orderItems) {
    // The line's tax of 800,000 is shared over its 2 units, 400,000 each, so a unit costs
    // 5,000,000 + 400,000 when prices include tax and 5,000,000 when they don't.
    EXPECT_DOUBLE_EQ(u.totalPrice(inclusive), 5'400'000);
    EXPECT_DOUBLE_EQ(u.totalPrice(OrderSession{}), 5'000'000);
  }
  EXPECT_DOUBLE_EQ(s().order->orderItems[0].taxAmount.value_or(0), 800'000);  // the line keeps it
}

TEST_F(SplitOrderCubitTest, TheFirstSplitOrderAlwaysKeepsOneUnitUnselected) {
  cubit->initSplitOrder(orderOf({{"a", "A", 1}, {"b", "B", 1}, {"c", "C", 1}}));
  const QString first = splitId(0), target = splitId(1);
  const QString a = unit(0, 0), b = unit(0, 1), c = unit(0, 2);
  cubit->onSelectOrderItem(a, first);
  cubit->onSelectOrderItem(b, first);
  // A copy of the whole state, so the refused steps below must leave everything as it was, not
  // just the selection.
  const SplitOrderState twoSelected = s();

  cubit->onSelectOrderItem(c, first);
  EXPECT_EQ(s(), twoSelected);
  EXPECT_FALSE(cubit->validateItemSelection(c));
  // Moving c alone would leave a and b behind, yet it is refused too: with the other two selected,
  // c is the unit that must stay.
  cubit->moveSingleOrderItem(first, c, target);
  EXPECT_EQ(s(), twoSelected);

  // Units already selected remain valid, otherwise they could be neither unselected nor dragged.
  EXPECT_TRUE(cubit->validateItemSelection(a));
  EXPECT_TRUE(cubit->validateItemSelection(b));
  cubit->onSelectOrderItem(a, first);  // unselected
  EXPECT_EQ(selection(), std::vector<QString>{b});
  cubit->onSelectOrderItem(a, first);
  // Both a and b are selected again at this point, but only the named unit goes. The move then
  // clears the whole selection, so a stays in the first split order, unselected.
  cubit->moveSingleOrderItem(first, b, target);  // a selected unit moved alone
  EXPECT_EQ(layout(s()), (std::vector<std::vector<std::string>>{{"A", "C"}, {"B"}}));
  EXPECT_FALSE(s().selectedOrderItems);
  EXPECT_TRUE(cubit->isUpdate());
}

TEST_F(SplitOrderCubitTest, ASingleUnitFirstSplitOrderIsLocked) {
  cubit->initSplitOrder(orderOf({{"x", "X", 1}, {"y", "Y", 2, "1"}}));
  const QString x = unit(0, 0), y = unit(1, 0);
  EXPECT_FALSE(cubit->validateItemSelection(x));
  cubit->onSelectOrderItem(y, splitId(1));
  cubit->onSelectOrderItem(x, splitId(0));
  // The refused tap on x must not replace the selection that already exists in the other split
  // order.
  EXPECT_EQ(s().selectedOrderItems, (SplitOrderSelection{splitId(1), {y}}));
  // The move is refused for the same reason as the tap: it would empty the first split order.
  cubit->moveSingleOrderItem(splitId(0), x, splitId(1));
  EXPECT_EQ(layout(s()), (std::vector<std::vector<std::string>>{{"X"}, {"Y", "Y"}}));
}

TEST_F(SplitOrderCubitTest, MovesClearTheSelectionAndTheDragMarkerWhichOtherStepsKeep) {
  cubit->initSplitOrder(
      orderOf({{"a", "A", 1}, {"b", "B", 1}, {"c", "C", 1, "1"}, {"d", "D", 1, "1"}}));
  cubit->addSplitOrder();
  const QString second = splitId(1), third = splitId(2);
  const QString c = unit(1, 0), d = unit(1, 1);

  cubit->startDraggingOrderItem(second, d);
  const DraggingSplitOrderItem marker{second, d};
  // The units are tapped as d, then c, the reverse of their order in the split order, so the check
  // on selectedOrderItem() below can tell the two orders apart.
  cubit->onSelectOrderItem(d, second);
  cubit->onSelectOrderItem(c, second);
  EXPECT_EQ(s().draggingOrderItem, marker);
  cubit->addSplitOrder();
  EXPECT_EQ(s().draggingOrderItem, marker);
  EXPECT_EQ(s().splitOrders.size(), 4u);
  EXPECT_EQ(cubit->selectedOrderItem().size(), 2u);  // in the split order's own order
  EXPECT_EQ(cubit->selectedOrderItem()[0].splitId, c);

  // Both units leave the second split order, which stays in the list empty, and the marker goes
  // although it was set on only one of them.
  cubit->onMovedOrderItems(third);
  EXPECT_EQ(layout(s()), (std::vector<std::vector<std::string>>{{"A", "B"}, {}, {"C", "D"}, {}}));
  EXPECT_FALSE(s().selectedOrderItems);
  EXPECT_FALSE(s().draggingOrderItem);

  // A selection elsewhere goes to the end of the target; the marker clears only by itself.
  cubit->onSelectOrderItem(unit(0, 0), splitId(0));
  // The marker is put on a unit outside the selection, so clearing it can be seen to leave the
  // selection alone.
  cubit->startDraggingOrderItem(splitId(2), unit(2, 0));
  cubit->clearDraggingOrderItem();
  EXPECT_FALSE(s().draggingOrderItem);
  EXPECT_TRUE(s().selectedOrderItems);
  cubit->onMovedOrderItems(third);
  // C and D were there first, so the moved A comes last.
  EXPECT_EQ(layout(s())[2], (std::vector<std::string>{"C", "D", "A"}));
}

TEST_F(SplitOrderCubitTest, IdsThatMatchNothingChangeNothing) {
  cubit->initSplitOrder(orderOf({{"a", "A", 2}, {"b", "B", 1, "1"}}));
  const SplitOrderState opened = s();
  cubit->onSelectOrderItem(u"nope"_s, splitId(0));
  cubit->onSelectOrderItem(unit(0, 0), u"nope"_s);
  cubit->onSelectOrderItem(unit(1, 0), splitId(0));  // the unit lies elsewhere
  cubit->moveSingleOrderItem(splitId(0), u"nope"_s, splitId(1));
  cubit->moveSingleOrderItem(splitId(0), unit(0, 0), u"nope"_s);
  cubit->moveSingleOrderItem(splitId(0), unit(0, 0), splitId(0));
  cubit->onMovedOrderItems(splitId(1));  // no selection
  // Comparing the whole state also rules out traces such as an empty selection left by a tap that
  // matched nothing.
  EXPECT_EQ(s(), opened);
  cubit->onSelectOrderItem(unit(0, 0), splitId(0));
  const SplitOrderState selected = s();
  cubit->onMovedOrderItems(u"nope"_s);
  // Moving a selection onto its own split order does nothing and, unlike a real move, keeps the
  // selection.
  cubit->onMovedOrderItems(splitId(0));
  EXPECT_EQ(s(), selected);
}

TEST_F(SplitOrderCubitTest, OnlyAnEmptyLaterSplitOrderIsDeletedAndOnlyBeyondTwo) {
  cubit->initSplitOrder(orderOf({{"a", "A", 2}}));
  const QString empty = splitId(1);
  // The split order is empty, but it is one of only two, so it must stay.
  cubit->deleteSplitOrder(empty);
  EXPECT_EQ(s().splitOrders.size(), 2u);
  cubit->addSplitOrder();
  // The layout becomes one A in the first, none in the second and one A in the third. That gives a
  // full and an empty later split order to try.
  cubit->moveSingleOrderItem(splitId(0), unit(0, 0), splitId(2));
  cubit->deleteSplitOrder(splitId(2));  // holds a unit
  cubit->deleteSplitOrder(u"nope"_s);
  EXPECT_EQ(s().splitOrders.size(), 3u);
  cubit->deleteSplitOrder(empty);
  ASSERT_EQ(s().splitOrders.size(), 2u);
  // The third split order moves up to second place with its unit.
  EXPECT_EQ(layout(s()), (std::vector<std::vector<std::string>>{{"A"}, {"A"}}));
}

TEST_F(SplitOrderCubitTest, NothingIsSentUnlessAUnitLiesOutsideTheFirstSplitOrder) {
  cubit->initSplitOrder(orderOf({{"a", "A", 2}, {"b", "B", 1}}));
  cubit->addSplitOrder();
  const QString first = splitId(0), second = splitId(1), third = splitId(2);
  const QString a = unit(0, 0);
  cubit->moveSingleOrderItem(first, a, second);
  EXPECT_TRUE(cubit->isUpdate());
  // Moving between later split orders keeps the unit out of the first, so there is still something
  // to save; only the move back below ends that.
  cubit->moveSingleOrderItem(second, a, third);
  EXPECT_TRUE(cubit->isUpdate());
  cubit->moveSingleOrderItem(third, a, first);
  EXPECT_FALSE(cubit->isUpdate());
  EXPECT_EQ(save(), "error");

  // At a seat of its own from the start: already a new order.
  cubit->initSplitOrder(orderOf({{"a", "A", 1}, {"b", "B", 1, "1"}}));
  EXPECT_TRUE(cubit->isUpdate());
  // Here a unit does lie outside the first split order, so the save can fail only for the missing
  // order id.
  cubit->initSplitOrder(orderOf({{"a", "A", 1}, {"b", "B", 1, "1"}}, nullptr));
  EXPECT_EQ(save(), "error");  // no order id
  // Checked once at the end, this covers both refused saves: neither reached the interactor.
  EXPECT_TRUE(fake->sent.empty());
}

TEST_F(SplitOrderCubitTest, TheRequestMergesEachLaterSplitOrderPerLineWithTheDeliveredShares) {
  cubit->initSplitOrder(
      orderOf({{"tea", "Tea", 3, nullptr, 2}, {"cake", "Cake", 2}, {"soup", "Soup", 1}}));
  cubit->addSplitOrder();
  cubit->addSplitOrder();
  // First: Cake, Cake, Soup, Tea, Tea, Tea.
  ASSERT_EQ(layout(s())[0],
            (std::vector<std::string>{"Cake", "Cake", "Soup", "Tea", "Tea", "Tea"}));
  const QString first = splitId(0);
  // Each position is looked up after the move before it, so the numbers follow the shrinking list.
  // After this tea leaves, the first split order is Cake, Cake, Soup, Tea, Tea, and taking a cake
  // brings the last tea to index 3.
  cubit->moveSingleOrderItem(first, unit(0, 4), splitId(1));  // a tea
  cubit->moveSingleOrderItem(first, unit(0, 0), splitId(1));  // a cake
  cubit->moveSingleOrderItem(first, unit(0, 3), splitId(1));  // another tea
  cubit->moveSingleOrderItem(first, unit(0, 2), splitId(2));  // the third tea
  EXPECT_EQ(layout(s()), (std::vector<std::vector<std::string>>{
                             {"Cake", "Soup"}, {"Tea", "Cake", "Tea"}, {"Tea"}, {}}));
  const SplitOrderState before = s();
  EXPECT_EQ(save(), "none");
  ASSERT_EQ(fake->sent.size(), 1u);
  // The first split order is not part of the request and the empty fourth is left out. The second
  // holds Tea, Cake, Tea, which merge into one entry per line, placed where the line first
  // appears. It takes both delivered teas, so the third split order's tea carries 0.
  EXPECT_EQ(
      fake->sent[0],
      R"({"orderId":"o1","splitOrders":[)"
      R"({"items":[{"orderItemId":"tea","qty":2,"deliveryQty":2},{"orderItemId":"cake","qty":1,"deliveryQty":0}]},)"
      R"({"items":[{"orderItemId":"tea","qty":1,"deliveryQty":0}]}]})");
  // A successful save leaves the state as it was.
  EXPECT_EQ(s(), before);

  // The worked example: 3 with 2 delivered, 1 kept and 2 moved, carry 1 and 1.
  cubit->initSplitOrder(orderOf({{"tea", "Tea", 3, nullptr, 2}}));
  cubit->onSelectOrderItem(unit(0, 0), splitId(0));
  cubit->onSelectOrderItem(unit(0, 1), splitId(0));
  cubit->onMovedOrderItems(splitId(1));
  const auto mapped = cubit->mapSplitOrder();
  // Unlike the request, the mapping includes the first split order. The kept tea takes 1 of the 2
  // delivered, and the 2 moved teas share the 1 that is left.
  ASSERT_EQ(mapped.size(), 2u);
  EXPECT_EQ(mapped[0].orderItems.at(0).qty, 1);
  EXPECT_EQ(mapped[0].orderItems.at(0).deliveryQty, 1);
  EXPECT_EQ(mapped[1].orderItems.at(0).qty, 2);
  EXPECT_EQ(mapped[1].orderItems.at(0).deliveryQty, 1);
  // The result counts one line's units per split order id: 1 kept in the first and 2 in the
  // second.
  EXPECT_EQ((SplitOrderCubit::checkItemSplit(u"tea"_s, mapped)),
            (std::map<QString, std::int64_t>{{splitId(0), 1}, {splitId(1), 2}}));
}

TEST_F(SplitOrderCubitTest, ADeliveredCountAboveTheUnitsIsSharedOnlyUpToThem) {
  // 3 made, 1 refunded, 3 served: the two units left move together and carry 2, not 3.
  cubit->initSplitOrder(orderOf({{"tea", "Tea", 3, nullptr, 3, 1}, {"cake", "Cake", 1}}));
  // Cake sorts first, so the two remaining teas lie at indices 1 and 2.
  cubit->onSelectOrderItem(unit(0, 1), splitId(0));
  cubit->onSelectOrderItem(unit(0, 2), splitId(0));
  cubit->onMovedOrderItems(splitId(1));
  EXPECT_EQ(save(), "none");
  ASSERT_EQ(fake->sent.size(), 1u);
  EXPECT_EQ(
      fake->sent[0],
      R"({"orderId":"o1","splitOrders":[{"items":[{"orderItemId":"tea","qty":2,"deliveryQty":2}]}]})");
}

TEST_F(SplitOrderCubitTest, FailuresReportAndKeepTheMovesUnlessTheServerAlreadySplit) {
  const Order placed = orderOf({{"a", "A", 2}, {"b", "B", 1}});
  // Each call opens the order again and moves one A out of the first split order. The return type
  // is deduced by value, so the caller gets a copy to compare with later.
  const auto moved = [&] {
    cubit->initSplitOrder(placed);
    cubit->moveSingleOrderItem(splitId(0), unit(0, 0), splitId(1));
    return s();
  };

  SplitOrderState before = moved();
  fake->answer = {.data = false, .isSuccess = false};
  // An unsuccessful answer brings no exception and so no text of its own; the callback gets the
  // general "error".
  EXPECT_EQ(save(), "error");
  EXPECT_EQ(s(), before);

  fake->failure = std::make_exception_ptr(std::runtime_error("split broke"));
  // An exception's own text is passed on. It is not a transport error, so the check below expects
  // no read of the order.
  EXPECT_EQ(save(), "split broke");
  EXPECT_EQ(s(), before);
  EXPECT_EQ(fake->reads, 0);
  auto& file = logger().fileOutput();
  // The log output is buffered, so it must be flushed before the file is read or the message may
  // not be there yet.
  file.flushBuffer();
  QFile log(file.logFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(u"splitOrder: split broke"_s));

  // Cut off after it went out, the server unchanged: the moves stay for another save.
  fake->failure = std::make_exception_ptr(transportError(true));
  // The order read back is the same as the one that was opened, which shows that the server did
  // not carry out the split.
  fake->current = placed;
  EXPECT_EQ(save(), transportError(true).toString().toStdString());
  EXPECT_EQ(fake->reads, 1);
  EXPECT_EQ(s(), before);

  // The server had split: the holder starts over from the order as it is now.
  Order after = placed;
  // A falls from 2 to 1, as it would once the server had taken the moved unit into a new order.
  after.orderItems[0].qty = 1;
  fake->current = after;
  // The save still reports an error although the split went through; only the state starts over.
  EXPECT_NE(save(), "none");
  EXPECT_EQ(fake->reads, 2);
  EXPECT_EQ(layout(s()), (std::vector<std::vector<std::string>>{{"A", "B"}, {}}));
  // The fresh layout has A and B in the first split order and nothing outside it, so another save
  // can't send the same split twice.
  EXPECT_FALSE(cubit->isUpdate());
  EXPECT_EQ(s().order->orderItems[0].qty, 1);

  // Cut off before it went out: nothing to read back.
  moved();
  fake->failure = std::make_exception_ptr(transportError(false));
  save();
  // The count is still 2 although the fake has an order ready to return, so no read was even
  // tried.
  EXPECT_EQ(fake->reads, 2);
}

}  // namespace
}  // namespace zelmora_test
