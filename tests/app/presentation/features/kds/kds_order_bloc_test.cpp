// The kitchen order holder over a fake repository, on virtual time and a fixed clock: loads and
// their drops, the held split, serve and complete with their pause, recall, moves, priority,
// hold and release, the merge of announced orders, the error mapping and the five-minute
// reload.

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

#include "app/common/network/http_error.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "kds_fake_repository.h"
#include "tests/app/presentation/features/kds/kds_test_time.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/scoped_time_zone.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora_test {
namespace {

using zelmora::DateTime;
using zelmora::kdsAt;
using zelmora::KdsOrder;
using zelmora::KdsOrderBloc;
using zelmora::KdsOrderItem;
using zelmora::KdsOrderPositionEnum;
using zelmora::KdsServeOutcome;
using zelmora::kKdsNowMs;

// An order of one line "<id>-1" of `qty` units, `served` of them served.
KdsOrder servedTicket(const QString& id, std::int64_t qty = 2, std::int64_t served = 0) {
  // A line counts as finished once deliveryQty reaches qty, so servedTicket("a", 2, 1) has one
  // unit left to serve and servedTicket("done", 1, 1) has none. Serve and recall events name the
  // line by its derived id, such as "a-1".
  KdsOrder order;
  order.id = id;
  KdsOrderItem item;
  item.id = id + u"-1"_s;
  item.qty = qty;
  item.deliveryQty = served;
  order.orderItems = std::vector{item};
  return order;
}

// The priority time lies a minute before the fixed now. The tests rely on it being set or unset,
// not on how long ago it was.
KdsOrder prioritised(const QString& id) {
  KdsOrder order = servedTicket(id);
  order.priorityTime = kdsAt(-60'000);
  return order;
}

// An order without an id gives an empty string instead of being skipped, so the result keeps one
// entry for each order and its position still shows the board's order.
std::vector<QString> ids(const zelmora::SharedList<KdsOrder>& orders) {
  std::vector<QString> out;
  for (const auto& o : *orders) out.push_back(o.id.value_or(QString()));
  return out;
}

// Reads the first line only, which is enough for the one-line tickets above. A missing order
// records a failure and returns -1, a count none of the tests expects, so the caller's comparison
// fails too.
std::int64_t delivered(const zelmora::KdsOrderState& state, const QString& orderId) {
  for (const auto& o : *state.orders)
    if (o.id == orderId) return o.orderItems->front().deliveryQty;
  ADD_FAILURE() << "no order " << orderId.toStdString();
  return -1;
}

// An empty body yields an error with no response attached at all, so the status 400 then survives
// only in the message text. This is how the error mapping test tells "no body" from "a body
// without a key".
zelmora::HttpError httpError(QByteArray body) {
  zelmora::HttpResponse response;
  response.statusCode = 400;
  response.body = std::move(body);
  return zelmora::HttpError(
      zelmora::HttpErrorKind::badResponse, u"Status 400"_s, {},
      response.body.isEmpty() ? std::nullopt : std::optional(std::move(response)));
}

// The holder shares its repository, timers and clock with the test. An ungated fake reply finishes
// inside add(), so tests can check the state on the next line; only gated requests and timed steps
// need a further push.
class KdsOrderBlocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Summary requests get an empty successful reply from the start, so tests that only care about
    // orders need not set one up.
    repo->summary.answer({});
    bloc = std::make_shared<KdsOrderBloc>(repo, timers, clock);
  }
  // The holder is closed first and the virtual hour follows while the fixture still owns it. An
  // hour is well past the 350 ms pause and the five-minute reload, so timers left behind by a test
  // run out here against a closed holder.
  void TearDown() override {
    bloc->close();
    timers->advance(1h);
  }

  // Replaces the fake's reply and loads at once, so it serves both for the first board and for a
  // later server change. Each call adds one to the order request count, and the selection is left
  // as it was.
  void load(std::vector<KdsOrder> orders) {
    repo->orders.answer(std::move(orders));
    bloc->add(zelmora::KdsOrderGetOrders{});
    ASSERT_EQ(bloc->state().status, zelmora::KdsOrderStatus::success);
  }
  // Sends a copy of the order as the board has it at this moment. That copy can go stale after a
  // later load, which some tests use on purpose. Held orders are not searched, and an unknown id
  // sends no event.
  void select(const QString& id) {
    for (const auto& o : *bloc->state().orders)
      if (o.id == id) bloc->add(zelmora::KdsOrderSelectOrder{o});
  }
  // The outcome a callback got; none when it was not called.
  struct Answers {
    // An empty optional in this list means success and text means an error key or message. The
    // size of the list shows how often the callback ran.
    std::vector<std::optional<QString>> completions;
    std::vector<KdsServeOutcome> serves;
    // The callback keeps a pointer to this object. Assigning `answers = {}` between cases empties
    // the lists in place, so callbacks still have a valid target.
    zelmora::Completion completion() {
      return [this](std::optional<QString> e) { completions.push_back(std::move(e)); };
    }
    zelmora::KdsServeCallback serve() {
      return [this](const KdsServeOutcome& o) { serves.push_back(o); };
    }
  };

  std::shared_ptr<FakeKdsRepository> repo = std::make_shared<FakeKdsRepository>();
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  // The clock counts in microseconds while kKdsNowMs and kdsAt() work in milliseconds, hence the
  // factor of 1000.
  std::shared_ptr<zelmora::FixedClock> clock =
      std::make_shared<zelmora::FixedClock>(kKdsNowMs * 1000);
  std::shared_ptr<KdsOrderBloc> bloc;
  Answers answers;
};

// Both requests are held open, so the second full load and the plain order load arrive while the
// first still runs. The failure then has to change the status without touching the list.
TEST_F(KdsOrderBlocTest, ALoadWhileOneRunsIsDroppedAndAFailedLoadKeepsTheLists) {
  load({servedTicket(u"a"_s)});
  auto gate = repo->orders.hold();
  auto summaryGate = repo->summary.hold();
  bloc->add(zelmora::KdsLoadAllOrderEvent{});
  bloc->add(zelmora::KdsLoadAllOrderEvent{});
  bloc->add(zelmora::KdsOrderGetOrders{});
  // One request comes from load() and one from the first full load; the other two events are
  // dropped. The summary count of 1 also shows that KdsOrderGetOrders asks for no summary.
  EXPECT_EQ(repo->orders.count, 2);
  EXPECT_EQ(repo->summary.count, 1);
  EXPECT_EQ(bloc->state().status, zelmora::KdsOrderStatus::loading);
  EXPECT_EQ(ids(bloc->state().orders), std::vector{u"a"_s}) << "the list stays while loading";

  // The reply is swapped while the request waits at the gate, and the waiting request picks up the
  // new one when the gate opens. The summary is answered normally, so one half of the full load
  // fails while the other succeeds.
  repo->orders.reply = []() -> zelmora::BaseResponse<std::vector<KdsOrder>> {
    throw zelmora::JsonError(zelmora::JsonError::Kind::type, "expected an array",
                             "data[0].orderItems");
  };
  gate->open();
  summaryGate->open();
  EXPECT_EQ(bloc->state().status, zelmora::KdsOrderStatus::failure);
  EXPECT_EQ(ids(bloc->state().orders), std::vector{u"a"_s});
  EXPECT_EQ(bloc->state().summaryStatus, zelmora::KdsOrderSummaryStatus::success);

  // The throwing reply is still in place, so this load fails as well. Only the request count shows
  // that the failed load no longer blocks new ones.
  repo->orders.gate.reset();
  bloc->add(zelmora::KdsOrderGetOrders{});
  EXPECT_EQ(repo->orders.count, 3) << "a load after the last one ended goes out";
}

TEST_F(KdsOrderBlocTest, HeldOrdersAreSplitByTheClocksNow) {
  // The fixed now is the dividing line: a hold time 1000 ms ahead keeps the order among the held
  // ones, while one 1000 ms back puts it on the board like an order without a hold time. The board
  // keeps the server's order.
  KdsOrder future = servedTicket(u"future"_s);
  future.holdOrderTime = kdsAt(1000);
  KdsOrder past = servedTicket(u"past"_s);
  past.holdOrderTime = kdsAt(-1000);
  KdsOrder done = servedTicket(u"done"_s, 1, 1);
  load({future, servedTicket(u"plain"_s), past, done});
  EXPECT_EQ(ids(bloc->state().orders), (std::vector{u"plain"_s, u"past"_s, u"done"_s}))
      << "a load keeps orders with nothing left to serve";
  EXPECT_EQ(ids(bloc->state().holdOrders), std::vector{u"future"_s});
}

// Ticket "a" needs one more unit and "b" needs two, so the same event gives isDone true for one
// and false for the other. Removal is a separate, timed step after the answer.
TEST_F(KdsOrderBlocTest, ServingTheLastUnitAnswersDoneAndTheTicketLeavesAfterThePause) {
  load({servedTicket(u"a"_s, 2, 1), servedTicket(u"b"_s, 2, 0)});
  // The same reply, naming "a", also answers the serving of "b-1". The holder must therefore find
  // the ticket to update by the line id in the event, not by the id in the reply.
  repo->serveItem.answer({.id = u"a"_s});
  bloc->add(zelmora::KdsServedItemOrderEvent{u"b-1"_s, answers.serve()});
  ASSERT_EQ(answers.serves.size(), 1u);
  EXPECT_EQ(answers.serves[0].isDone, false);
  EXPECT_EQ(delivered(bloc->state(), u"b"_s), 1);

  bloc->add(zelmora::KdsServedItemOrderEvent{u"a-1"_s, answers.serve()});
  ASSERT_EQ(answers.serves.size(), 2u);
  EXPECT_EQ(answers.serves[1].error, std::nullopt);
  EXPECT_EQ(answers.serves[1].isDone, true);
  EXPECT_EQ(answers.serves[1].order->id, u"a"_s);
  EXPECT_EQ(delivered(bloc->state(), u"a"_s), 2) << "the finished ticket stays for the pause";
  // The pause is pinned on both sides: after 349 ms the ticket is still there, and one more
  // millisecond, 350 in all, removes it.
  timers->advance(349ms);
  EXPECT_EQ(ids(bloc->state().orders), (std::vector{u"a"_s, u"b"_s}));
  timers->advance(1ms);
  EXPECT_EQ(ids(bloc->state().orders), std::vector{u"b"_s});
  EXPECT_EQ(repo->servedItems, (std::vector{u"b-1"_s, u"a-1"_s}));
}

TEST_F(KdsOrderBlocTest, CompleteServesEveryLineAndFailuresAnswerOnce) {
  load({servedTicket(u"a"_s, 3, 1), servedTicket(u"b"_s)});
  repo->serveOrder.answer({.id = u"a"_s});
  // The event's copy says two units with none served, but the board has three with one served. The
  // expected result is 3, so the quantity comes from the board's own line and not from the order
  // handed in.
  bloc->add(zelmora::KdsCompleteOrderEvent{servedTicket(u"a"_s), answers.serve()});
  ASSERT_EQ(answers.serves.size(), 1u);
  EXPECT_EQ(answers.serves[0].isDone, true);
  EXPECT_EQ(delivered(bloc->state(), u"a"_s), 3);
  timers->advance(350ms);
  EXPECT_EQ(ids(bloc->state().orders), std::vector{u"b"_s});

  // Without an id there is nothing to send, yet the caller still gets its answer. A screen waiting
  // on the callback would otherwise hang.
  KdsOrder noId = servedTicket(u"b"_s);
  noId.id.reset();
  bloc->add(zelmora::KdsCompleteOrderEvent{noId, answers.serve()});
  // Nothing is thrown here, but a response without content also counts as a failure. The order
  // goes out, the callback gets "error", and ticket "b" keeps its 0 served units.
  repo->serveOrder.reply = [] { return zelmora::BaseResponse<zelmora::ServedOrderPrint>{}; };
  bloc->add(zelmora::KdsCompleteOrderEvent{servedTicket(u"b"_s), answers.serve()});
  ASSERT_EQ(answers.serves.size(), 3u);
  EXPECT_EQ(answers.serves[1].error, u"error"_s);
  EXPECT_EQ(answers.serves[2].error, u"error"_s);
  EXPECT_EQ(repo->completed, (std::vector{u"a"_s, u"b"_s})) << "nothing sent without an id";
  EXPECT_EQ(delivered(bloc->state(), u"b"_s), 0);
}

// The same four failures run through serve, complete and recall, because all three must report
// errors alike: the server's key if the body has one, "error" for a body without it, otherwise the
// text of the exception.
TEST_F(KdsOrderBlocTest, TheErrorMappingOfServeCompleteAndRecall) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    QString expected;
  };
  // The expected text for a failure without a body is taken from an error built the same way, so
  // the test does not repeat the wording of HttpError.
  const zelmora::HttpError bare = httpError({});
  const std::vector<Case> cases = {
      {"server key", [] { throw httpError(R"({"error":"order_item_is_served"})"); },
       u"order_item_is_served"_s},
      {"body without key", [] { throw httpError(R"({"message":"x"})"); }, u"error"_s},
      {"no body", [] { throw httpError({}); }, bare.toString()},
      {"other", [] { throw std::runtime_error("socket gone"); }, u"socket gone"_s},
  };
  load({servedTicket(u"a"_s)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers = {};
    // The replies refer to the current case, so each pass has to set them again. The return after
    // raise() only satisfies the return type, since every case throws.
    repo->serveItem.reply = [&]() -> zelmora::BaseResponse<zelmora::ServedOrderPrint> {
      c.raise();
      return {};
    };
    repo->serveOrder.reply = repo->serveItem.reply;
    repo->recall.reply = [&]() -> zelmora::BaseResponse<bool> {
      c.raise();
      return {};
    };
    bloc->add(zelmora::KdsServedItemOrderEvent{u"a-1"_s, answers.serve()});
    bloc->add(zelmora::KdsCompleteOrderEvent{servedTicket(u"a"_s), answers.serve()});
    bloc->add(zelmora::KdsRecallItemOrderEvent{u"a"_s, u"a-1"_s, 1, answers.completion()});
    ASSERT_EQ(answers.serves.size(), 2u);
    EXPECT_EQ(answers.serves[0].error, c.expected);
    EXPECT_EQ(answers.serves[1].error, c.expected);
    EXPECT_EQ(answers.completions, std::vector<std::optional<QString>>{c.expected});
    // A failed request must leave the board untouched, so the count is still 0 after three
    // failures in each pass.
    EXPECT_EQ(delivered(bloc->state(), u"a"_s), 0);
  }
  // Callbacks pass on raw keys, and this function turns them into text to show. A key it knows
  // gets its own sentence, while free text such as "socket gone" becomes the general message and
  // does not reach the cook.
  EXPECT_EQ(zelmora::kdsOrderErrorMessage(u"order_item_is_served"_s), u"Order item is served"_s);
  EXPECT_EQ(zelmora::kdsOrderErrorMessage(u"socket gone"_s),
            u"Something went wrong, please try again!"_s);
}

// Two of three units are served. Recalling 1 leaves 1, and recalling 5 then stops at 0 instead of
// going to -4.
TEST_F(KdsOrderBlocTest, RecallIsClampedToWhatWasServed) {
  load({servedTicket(u"a"_s, 3, 2)});
  repo->recall.answer(true);
  bloc->add(zelmora::KdsRecallItemOrderEvent{u"a"_s, u"a-1"_s, 1, answers.completion()});
  EXPECT_EQ(delivered(bloc->state(), u"a"_s), 1);
  bloc->add(zelmora::KdsRecallItemOrderEvent{u"a"_s, u"a-1"_s, 5, answers.completion()});
  EXPECT_EQ(delivered(bloc->state(), u"a"_s), 0);
  ASSERT_EQ(repo->recalls.size(), 2u);
  EXPECT_EQ(repo->recalls[1].orderId, u"a"_s);
  // Only the board's count is clamped. The request still carries the 5 units that were asked for.
  EXPECT_EQ(repo->recalls[1].orderItems,
            (std::vector<zelmora::KdsRecallOrderItem>{{.orderItemId = u"a-1"_s, .qty = 5}}));

  // A reply of false is a refusal even though the request itself went through, so it is answered
  // with "error" just like an exception without a key.
  repo->recall.answer(false);
  bloc->add(zelmora::KdsRecallItemOrderEvent{u"a"_s, u"a-1"_s, 1, answers.completion()});
  EXPECT_EQ(answers.completions,
            (std::vector<std::optional<QString>>{std::nullopt, std::nullopt, u"error"_s}));
}

// A step forward or backward swaps the selected order with its neighbour locally, and the request
// names that neighbour. A move to the front or back names no neighbour and waits for a reload to
// show the new order.
TEST_F(KdsOrderBlocTest, MovesOfTheSelectedOrder) {
  struct Case {
    const char* name;
    const char* selected;
    KdsOrderPositionEnum position;
    bool refused;  // the server answers false
    std::optional<QString> error;
    std::optional<QString> swapTo;  // of the request; none with no request expected
    bool requested;
    std::vector<QString> board;
    // Expected order requests after the move: 0 when a swap is accepted or nothing is sent, 1
    // after a move to the front or back, and 1 after a refusal, which brings back the server's
    // order.
    int reloads;
  };
  const std::vector<QString> start{u"a"_s, u"b"_s, u"c"_s};
  const std::vector<Case> cases = {
      {"forward",
       "b",
       KdsOrderPositionEnum::forward,
       false,
       {},
       u"a"_s,
       true,
       {u"b"_s, u"a"_s, u"c"_s},
       0},
      {"backward",
       "b",
       KdsOrderPositionEnum::backward,
       false,
       {},
       u"c"_s,
       true,
       {u"a"_s, u"c"_s, u"b"_s},
       0},
      {"forward on the first",
       "a",
       KdsOrderPositionEnum::forward,
       false,
       u"error"_s,
       {},
       false,
       start,
       0},
      {"backward on the last",
       "c",
       KdsOrderPositionEnum::backward,
       false,
       u"error"_s,
       {},
       false,
       start,
       0},
      {"to front", "c", KdsOrderPositionEnum::to_front, false, {}, {}, true, start, 1},
      {"to back", "a", KdsOrderPositionEnum::to_back, false, {}, {}, true, start, 1},
      {"refused forward", "b", KdsOrderPositionEnum::forward, true, u"error"_s, u"a"_s, true, start,
       1},
  };
  // Each pass loads a, b, c afresh, because an accepted swap in the pass before leaves the board
  // in a different order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers = {};
    repo->positions.clear();
    load({servedTicket(u"a"_s), servedTicket(u"b"_s), servedTicket(u"c"_s)});
    // The reload keeps the server's order, as the server would after a refusal.
    select(QString::fromLatin1(c.selected));
    repo->position.answer(!c.refused);
    // Taken after load(), whose own request must not be counted as a reload caused by the move.
    const int loadsBefore = repo->orders.count;
    bloc->add(zelmora::KdsPositionOrderEvent{c.position, answers.completion()});
    EXPECT_EQ(answers.completions, std::vector<std::optional<QString>>{c.error});
    // This has to stop the test on a mismatch, since the checks below read the first recorded
    // request.
    ASSERT_EQ(repo->positions.size(), c.requested ? 1u : 0u);
    if (c.requested) {
      EXPECT_EQ(repo->positions[0].orderId, QString::fromLatin1(c.selected));
      EXPECT_EQ(repo->positions[0].positionKey, c.position);
      EXPECT_EQ(repo->positions[0].swapToOrderId, c.swapTo);
    }
    EXPECT_EQ(ids(bloc->state().orders), c.board);
    EXPECT_EQ(repo->orders.count - loadsBefore, c.reloads);
  }
}

// The toggle decides by the board's current copy of the selected order, not by the copy taken at
// selection. The first two events run with no selection and must answer an error without sending
// anything.
TEST_F(KdsOrderBlocTest, PriorityTogglesTheSelectedOrdersCurrentCopyAndReloads) {
  load({servedTicket(u"a"_s), servedTicket(u"b"_s)});
  bloc->add(zelmora::KdsSetPriorityEvent{answers.completion()});
  bloc->add(zelmora::KdsPositionOrderEvent{KdsOrderPositionEnum::to_front, answers.completion()});
  EXPECT_EQ(answers.completions, (std::vector<std::optional<QString>>{u"error"_s, u"error"_s}))
      << "nothing selected";
  EXPECT_TRUE(repo->priorities.empty());
  EXPECT_TRUE(repo->positions.empty());

  select(u"b"_s);
  // A reload prioritised "b" meanwhile: the toggle now clears it.
  load({servedTicket(u"a"_s), prioritised(u"b"_s)});
  // The selected copy of "b" has no priority but the reloaded one has. The request is expected to
  // carry false, which would be true if the stale copy were used.
  repo->priority.answer({.priorityTime = std::nullopt});
  const int loadsBefore = repo->orders.count;
  bloc->add(zelmora::KdsSetPriorityEvent{answers.completion()});
  ASSERT_EQ(repo->priorities.size(), 1u);
  EXPECT_EQ(repo->priorities[0], (zelmora::KdsPriorityRequest{false, u"b"_s}));
  EXPECT_EQ(answers.completions.back(), std::nullopt);
  EXPECT_EQ(repo->orders.count, loadsBefore + 1);

  repo->priority.answer({.priorityTime = kdsAt(5000)});
  select(u"a"_s);
  // With the reload held back, the board still shows what the holder wrote itself: the priority
  // time from the reply, 5000 ms after now. Without the gate the reload would replace it with an
  // order that has no priority.
  auto gate = repo->orders.hold();
  bloc->add(zelmora::KdsSetPriorityEvent{answers.completion()});
  EXPECT_EQ(repo->priorities.back(), (zelmora::KdsPriorityRequest{true, u"a"_s}));
  EXPECT_EQ(bloc->state().orders->front().priorityTime, kdsAt(5000));
  gate->open();
}

// Prioritised orders take no part in steps, and the others cannot step past them. With p, a, b on
// the board, "a" is already first among the movable ones, so it can only go backward.
TEST_F(KdsOrderBlocTest, TheDrawersMoveGuards) {
  struct Case {
    const char* name;
    std::vector<KdsOrder> board;
    const char* selected;
    bool forward, backward;
  };
  const std::vector<Case> cases = {
      {"prioritised moves neither way",
       {prioritised(u"p"_s), servedTicket(u"a"_s)},
       "p",
       false,
       false},
      {"first behind prioritised",
       {prioritised(u"p"_s), servedTicket(u"a"_s), servedTicket(u"b"_s)},
       "a",
       false,
       true},
      {"second behind prioritised",
       {prioritised(u"p"_s), servedTicket(u"a"_s), servedTicket(u"b"_s)},
       "b",
       true,
       false},
      {"middle",
       {servedTicket(u"a"_s), servedTicket(u"b"_s), servedTicket(u"c"_s)},
       "b",
       true,
       true},
      {"alone", {servedTicket(u"a"_s)}, "a", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.board);
    // The selection outlives a load, so the one from the pass before is cleared first. That also
    // checks that nothing can move without a selection.
    bloc->add(zelmora::KdsOrderClearSelectedOrder{});
    EXPECT_FALSE(bloc->state().canForwardOrder());
    select(QString::fromLatin1(c.selected));
    EXPECT_EQ(bloc->state().canForwardOrder(), c.forward);
    EXPECT_EQ(bloc->state().canBackwardOrder(), c.backward);
  }
}

// After the second load the selected copy still says 0 served while the board says 1. The move
// guard and the move itself would find no match if they compared whole orders, so they must look
// up the id.
TEST_F(KdsOrderBlocTest, TheSelectionIsFoundByIdAfterAReload) {
  load({servedTicket(u"a"_s), servedTicket(u"b"_s, 3, 0)});
  select(u"b"_s);
  load({servedTicket(u"a"_s), servedTicket(u"b"_s, 3, 1)});
  ASSERT_NE(bloc->state().selectedOrder, bloc->state().orders->back()) << "the held copy is stale";
  EXPECT_TRUE(bloc->state().canForwardOrder());
  repo->position.answer(true);
  bloc->add(zelmora::KdsPositionOrderEvent{KdsOrderPositionEnum::forward, answers.completion()});
  EXPECT_EQ(answers.completions, std::vector<std::optional<QString>>{std::nullopt});
  EXPECT_EQ(ids(bloc->state().orders), (std::vector{u"b"_s, u"a"_s}));
}

// Finishing "a" leaves a removal waiting for 350 ms, and the sync changes the list in between. The
// removal must work on the list as it is when the pause ends; writing back an earlier one would
// lose "c" and the unit served on "b".
TEST_F(KdsOrderBlocTest, ASyncInsideThePauseSurvivesIt) {
  load({servedTicket(u"a"_s, 1, 0), servedTicket(u"b"_s, 2, 0)});
  repo->serveItem.answer({.id = u"a"_s});
  bloc->add(zelmora::KdsServedItemOrderEvent{u"a-1"_s, answers.serve()});
  ASSERT_EQ(answers.serves.at(0).isDone, true);

  // Announced meanwhile: "b" served a unit elsewhere, "c" is new, twice with the later winning.
  repo->byIds.answer(
      {servedTicket(u"b"_s, 2, 1), servedTicket(u"c"_s, 1, 0), servedTicket(u"c"_s, 4, 0)});
  bloc->add(zelmora::KdsSyncServingOrderEvent{{u"b"_s, u"c"_s}});
  EXPECT_EQ(ids(bloc->state().orders), (std::vector{u"b"_s, u"c"_s}))
      << "the merge keeps only what still has something to serve";
  timers->advance(350ms);
  EXPECT_EQ(ids(bloc->state().orders), (std::vector{u"b"_s, u"c"_s}));
  EXPECT_EQ(delivered(bloc->state(), u"b"_s), 1);
  EXPECT_EQ(bloc->state().orders->back().orderItems->front().qty, 4);
}

// An event without ids must cost no request at all, neither for orders nor for the summary.
TEST_F(KdsOrderBlocTest, SyncMergesByIdAndAnEmptySyncSendsNothing) {
  load({servedTicket(u"a"_s), servedTicket(u"b"_s), servedTicket(u"done"_s, 1, 1)});
  const int summaries = repo->summary.count;
  bloc->add(zelmora::KdsSyncServingOrderEvent{});
  EXPECT_TRUE(repo->byIdsRequests.empty());
  EXPECT_EQ(repo->summary.count, summaries);

  // Ticket "a" comes back with 2 of 2 served and leaves. "done" was not announced but has nothing
  // left either, so the merge drops it although the load had kept it.
  repo->byIds.answer({servedTicket(u"new"_s), servedTicket(u"a"_s, 2, 2)});
  bloc->add(zelmora::KdsSyncServingOrderEvent{{u"a"_s, u"new"_s}});
  EXPECT_EQ(repo->byIdsRequests.at(0).orderIds, (std::vector{u"a"_s, u"new"_s}));
  EXPECT_EQ(ids(bloc->state().orders), (std::vector{u"b"_s, u"new"_s}))
      << "served elsewhere and finished orders leave; the new one is appended";
  EXPECT_EQ(repo->summary.count, summaries + 1);
}

// Follows orders as they pass between the two lists: "a" goes from the board to the held ones, "h"
// comes back, and serving all then empties the board only.
TEST_F(KdsOrderBlocTest, HoldReleaseAndServeAll) {
  KdsOrder held = servedTicket(u"h"_s);
  held.holdOrderTime = kdsAt(600'000);
  load({servedTicket(u"a"_s), servedTicket(u"b"_s), held});
  select(u"a"_s);
  repo->hold.answer(true);
  {
    // In POSIX notation "ICT-7" is seven hours ahead of UTC. The hold time is given as local time,
    // so the checks below fail if the holder sends it unconverted or shifts the instant by those
    // hours.
    zelmora_test::ScopedTimeZone zone("ICT-7");
    const DateTime local = DateTime::fromMillisecondsSinceEpoch(kKdsNowMs + 60'000, false);
    bloc->add(
        zelmora::KdsHoldOrderEvent{u"a"_s, local, servedTicket(u"a"_s), answers.completion()});
  }
  ASSERT_EQ(repo->holds.size(), 1u);
  EXPECT_TRUE(repo->holds[0].holdDateTime.isUtc());
  EXPECT_EQ(repo->holds[0].holdDateTime, kdsAt(60'000));
  EXPECT_EQ(ids(bloc->state().orders), std::vector{u"b"_s});
  EXPECT_EQ(ids(bloc->state().holdOrders), (std::vector{u"h"_s, u"a"_s}));
  EXPECT_EQ(bloc->state().holdOrders->back().holdOrderTime, kdsAt(60'000));

  // A refused release must leave "h" among the held orders, and the accepted one after it then
  // moves it exactly once.
  repo->release.answer(false);
  bloc->add(zelmora::KdsReleaseOrderEvent{u"h"_s, held, answers.completion()});
  EXPECT_EQ(ids(bloc->state().holdOrders), (std::vector{u"h"_s, u"a"_s}));
  repo->release.answer(true);
  bloc->add(zelmora::KdsReleaseOrderEvent{u"h"_s, held, answers.completion()});
  EXPECT_EQ(ids(bloc->state().orders), (std::vector{u"b"_s, u"h"_s}));
  // The order passed in still has its hold time. The holder has to clear it on the board's copy,
  // or the next split by time would hold the order again.
  EXPECT_EQ(bloc->state().orders->back().holdOrderTime, std::nullopt);
  EXPECT_EQ(ids(bloc->state().holdOrders), std::vector{u"a"_s});

  repo->serveAll.answer(true);
  bloc->add(zelmora::KdsOrderClearOrders{answers.completion()});
  EXPECT_TRUE(bloc->state().orders->empty());
  EXPECT_EQ(ids(bloc->state().holdOrders), std::vector{u"a"_s}) << "held orders stay";
  EXPECT_EQ(bloc->state().selectedOrder->id, u"a"_s);
  EXPECT_EQ(answers.completions, (std::vector<std::optional<QString>>{std::nullopt, u"error"_s,
                                                                      std::nullopt, std::nullopt}));
}

TEST_F(KdsOrderBlocTest, ReloadsAtEveryFifthMinuteUntilClosed) {
  // The zone is fixed so that the five-minute marks fall where the UTC times in this test say,
  // whatever machine runs it.
  zelmora_test::ScopedTimeZone zone("UTC0");
  const QDateTime start = QDateTime::fromString(u"2026-03-02T10:03:30Z"_s, Qt::ISODate);
  zelmora::ScopedFixedClock processClock(start.toMSecsSinceEpoch() * 1000);
  auto virtualTime = std::make_shared<ManualTimerScheduler>();
  // A second holder gets its own timers. The fixture's holder shares the repository, but its
  // timers stand still during the test, so it adds no loads to the counts.
  auto scheduled = std::make_shared<KdsOrderBloc>(repo, virtualTime, clock);
  // The process clock moves before the timers, so a reload that fires reads the new time when it
  // plans the next one. In the other order it would see the time before the mark and plan the same
  // mark again.
  const auto advance = [&](std::chrono::milliseconds by) {
    processClock->advance(std::chrono::microseconds(by).count());
    virtualTime->advance(by);
  };
  // From 10:03:30 to 10:05:00 is 90 s, so 89,999 ms must bring nothing and the next millisecond
  // the first load. The following mark is a full 300 s later.
  advance(89'999ms);
  EXPECT_EQ(repo->orders.count, 0);
  advance(1ms);
  EXPECT_EQ(repo->orders.count, 1) << "at 10:05:00";
  EXPECT_EQ(repo->summary.count, 1);
  advance(299'999ms);
  EXPECT_EQ(repo->orders.count, 1);
  advance(1ms);
  EXPECT_EQ(repo->orders.count, 2) << "at 10:10:00";
  scheduled->close();
  advance(1h);
  EXPECT_EQ(repo->orders.count, 2) << "none after close";
}

// A realtime load starts at 10:04:59 and is held open. One second later the schedule fires at
// 10:05:00 and finds it still running, so its own load is dropped and the count stays at 1.
TEST_F(KdsOrderBlocTest, TheScheduleAndARealtimeReloadTogetherGiveOneLoad) {
  zelmora_test::ScopedTimeZone zone("UTC0");
  zelmora::ScopedFixedClock processClock(
      QDateTime::fromString(u"2026-03-02T10:04:59Z"_s, Qt::ISODate).toMSecsSinceEpoch() * 1000);
  auto virtualTime = std::make_shared<ManualTimerScheduler>();
  auto scheduled = std::make_shared<KdsOrderBloc>(repo, virtualTime, clock);
  auto gate = repo->orders.hold();
  scheduled->add(zelmora::KdsLoadAllOrderEvent{});
  // This clock counts microseconds, so 1'000'000 matches the one second given to the timers.
  processClock->advance(1'000'000);
  virtualTime->advance(1s);
  EXPECT_EQ(repo->orders.count, 1);
  gate->open();
  EXPECT_EQ(scheduled->state().status, zelmora::KdsOrderStatus::success);
  scheduled->close();
}

}  // namespace
}  // namespace zelmora_test
