// The table order holder over a recording interactor: loading and reselecting, the guards that
// send nothing, the bodies and success effects of each action, the move-table ticket, the
// reading of failures and the error texts, and the latest started load winning.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <stdexcept>

#include "app/common/json/json_codec.h"
#include "app/common/network/http_error.h"
#include "app/presentation/common/printer/move_table_tickets.h"
#include "app/presentation/common/table/table_order_interactor.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/table_order_error_type.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {
namespace {

using namespace zelmora;
using namespace Qt::Literals::StringLiterals;

// A null `id` leaves the order's id unset instead of empty, which is how a list entry without an
// id is made. The guest count of 2 is the baseline that the updatePax checks compare with.
Order orderOf(const char* id, std::int64_t pax = 2) {
  Order o;
  if (id) o.id = QString::fromUtf8(id);
  o.pax = pax;
  return o;
}

// Null arguments leave the matching field unset, so a table can be built without an id or a name.
TableInfo tableOf(const char* id, const char* name) {
  TableInfo t;
  if (id) t.id = QString::fromUtf8(id);
  if (name) t.name = QString::fromUtf8(name);
  return t;
}

// Gives a badResponse failure whose body the caller picks, since the body decides which key gets
// reported. The "Status 400" message matters too: it shows up in the reported text when the body
// holds no JSON object.
HttpError httpErrorWithBody(QByteArray body) {
  HttpRequest request;
  request.method = "PUT";
  request.path = u"/api/v1/kiosk/move-order"_s;
  HttpResponse response;
  response.statusCode = 400;
  response.body = std::move(body);
  response.request = request;
  return HttpError(HttpErrorKind::badResponse, u"Status 400"_s, request, response);
}

// What one action answers: a response, or an exception to throw.
struct Answer {
  // Accepted by default, so a test that sets nothing sees its action succeed.
  BaseResponse<bool> response{.data = true, .isSuccess = true};
  // Takes precedence over `response` when set, and stays in force for later actions until it is
  // replaced.
  std::exception_ptr failure;
};

// Reads and actions behave differently here. The two reads can be held by a gate and do not look
// at `answer`, so a test may set a failure and still load orders. Actions go through act(), which
// logs the request and then gives the one shared answer without waiting.
class RecordingInteractor final : public TableOrderInteractor {
 public:
  // A table id that was not filled in answers with an empty list, because operator[] inserts one.
  std::map<QString, std::vector<Order>> ordersByTable;
  std::deque<CoroGate*> orderListGates;  // one per getOrderByTable call; null: at once
  std::deque<CoroGate*> orderGates;      // one per getOrderById call
  Answer answer;
  std::vector<QString> calls;  // "op body-as-json"

  QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByTable(QString tableId) override {
    calls.push_back(u"getOrderByTable "_s + tableId);
    // The gate is taken when the call is made, so gates match calls in the order they start, not
    // the order they finish.
    CoroGate* gate = next(orderListGates);
    // Read before waiting: the answer is what the server had when asked.
    auto list = ordersByTable[tableId];
    if (gate) co_await gate->wait();
    co_return BaseResponse<std::vector<Order>>{.data = std::move(list), .isSuccess = true};
  }
  // Answers with a detail built from the id alone, without looking at `ordersByTable`. The note
  // marks it as a detail: the listed orders carry none, so a test can tell which of the two the
  // state holds.
  QCoro::Task<BaseResponse<Order>> getOrderById(QString orderId) override {
    calls.push_back(u"getOrderById "_s + orderId);
    CoroGate* gate = next(orderGates);
    if (gate) co_await gate->wait();
    Order detail = orderOf(nullptr);
    detail.id = orderId;
    detail.note = u"detail of "_s + orderId;
    co_return BaseResponse<Order>{.data = detail, .isSuccess = true};
  }
  // act() runs inside the coroutine, so an exception it throws is kept in the task and reaches the
  // caller at its co_await, as a failed network call would.
  QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest r) override {
    co_return act(u"cancelOrder"_s, r.toJson());
  }
  QCoro::Task<BaseResponse<bool>> mergeTable(MergeTableRequest r) override {
    co_return act(u"mergeTable"_s, r.toJson());
  }
  QCoro::Task<BaseResponse<bool>> mergeOrder(MergeOrderRequest r) override {
    co_return act(u"mergeOrder"_s, r.toJson());
  }
  QCoro::Task<BaseResponse<bool>> moveOrder(MoveOrderRequest r) override {
    co_return act(u"moveOrder"_s, r.toJson());
  }
  QCoro::Task<BaseResponse<bool>> updatePax(UpdatePaxOrderRequest r) override {
    co_return act(u"updatePax"_s, r.toJson());
  }
  QCoro::Task<BaseResponse<bool>> splitOrder(SplitOrderRequest r) override {
    co_return act(u"splitOrder"_s, r.toJson());
  }
  // The bare id is wrapped as a JSON string, so the log entry reads `solveTable "t7"` with the
  // quotes, and its second part parses as JSON like the other bodies.
  QCoro::Task<BaseResponse<bool>> solveTable(QString id) override {
    co_return act(u"solveTable"_s, Json(id.toStdString()));
  }
  QCoro::Task<BaseResponse<bool>> clearTable(QString id) override {
    co_return act(u"clearTable"_s, Json(id.toStdString()));
  }

  // Drops the reads by their "get" prefix. A new read needs that prefix too, or the tests that
  // expect no action would count it.
  std::vector<QString> actions() const {
    std::vector<QString> out;
    for (const auto& c : calls)
      if (!c.startsWith(u"get"_s)) out.push_back(c);
    return out;
  }

 private:
  // An empty queue and a queued null both mean "do not wait". With {&slow, nullptr} the first call
  // is held, the second passes at once, and so do the calls after it.
  static CoroGate* next(std::deque<CoroGate*>& gates) {
    if (gates.empty()) return nullptr;
    CoroGate* gate = gates.front();
    gates.pop_front();
    return gate;
  }
  // Logs before throwing, so a request that fails still counts as sent.
  BaseResponse<bool> act(const QString& op, const Json& body) {
    calls.push_back(op + u" "_s + QString::fromStdString(body.dump()));
    if (answer.failure) std::rethrow_exception(answer.failure);
    return answer.response;
  }
};

// Keeps the arguments of one print call, with the printed order reduced to its id.
struct MoveTicket {
  QString orderId, oldName, newName;
  std::optional<QString> printedOrderId;
};

class RecordingTickets final : public MoveTableTickets {
 public:
  std::vector<MoveTicket> tickets;
  void printMoveTableTicket(const QString& orderId, const QString& oldName, const QString& newName,
                            std::optional<OrderPrint> order) override {
    // `printedOrderId` ends up empty both when no order was handed over and when the order had no
    // id.
    tickets.push_back({orderId, oldName, newName, order ? order->id : std::nullopt});
  }
};

// Holds one cubit over the recording fakes and counts its published states. Tests with a table of
// cases put a fresh cubit, and often a fresh fake, in these members. The listener stays with the
// first cubit, so `published` is meaningful only in tests that keep it.
class TableOrderCubitTest : public ::testing::Test {
 protected:
  TableOrderCubitTest() {
    fake->ordersByTable[u"t7"_s] = {orderOf("o1"), orderOf("o2")};
    recording = cubit->listen([this](const TableOrderState&) { ++published; });
  }
  ~TableOrderCubitTest() override { cubit->close(); }

  // The table on screen with its orders loaded and `selected` chosen.
  void openT7(const char* selected = "o1") {
    cubit->setTable(tableOf("t7", "T7"));
    // The load selects the first listed order by itself, which is o1 here.
    runTask(cubit->getOrders(u"t7"_s));
    if (QString::fromUtf8(selected) != u"o1"_s)
      runTask(cubit->selectOrder(QString::fromUtf8(selected)));
    // Comes last, so that the log a test reads afterwards holds its own requests and not those of
    // the setup.
    fake->calls.clear();
  }
  // Gives "none" when no order is selected and "?" when the selected order has no id, so a failed
  // check shows which of the two happened.
  static QString selected(const TableOrderState& s) {
    return s.order ? s.order->id.value_or(u"?"_s) : u"none"_s;
  }

  template <typename F>
  std::string run(F action) {
    // The outer optional tells whether the completion ran, the inner one carries its error key.
    // Assigning an empty key still fills the outer one, so success reads "none" while a forgotten
    // completion reads "not called". If it ran twice, the last key would win.
    std::optional<std::optional<QString>> answer;
    runTask(action([&](std::optional<QString> e) { answer = e; }));
    if (!answer) return "not called";
    return answer->value_or(u"none"_s).toStdString();
  }

  std::shared_ptr<RecordingInteractor> fake = std::make_shared<RecordingInteractor>();
  std::shared_ptr<RecordingTickets> tickets = std::make_shared<RecordingTickets>();
  // Declared after `fake` and `tickets` because members are initialised in declaration order and
  // this one takes both.
  std::shared_ptr<TableOrderCubit> cubit = std::make_shared<TableOrderCubit>(fake, tickets);
  int published = 0;
  // Declared last, so it is destroyed first, while `cubit` still exists.
  Subscription recording;
};

// Walks one selection through four lists: o2 chosen by hand, o2 still listed, o2 gone, and nothing
// listed. The selection is kept, then falls back to the first order, then becomes empty.
TEST_F(TableOrderCubitTest, LoadingSelectsTheFirstOrderAndAReloadKeepsTheSelectionWhileItExists) {
  openT7("o2");
  EXPECT_EQ(selected(cubit->state()), u"o2"_s);
  // The note exists only on the answer of getOrderById, so this shows that the state holds the
  // fetched detail and not the list entry.
  EXPECT_EQ(cubit->state().order->note, u"detail of o2"_s);

  runTask(cubit->getOrders(u"t7"_s));
  EXPECT_EQ(selected(cubit->state()), u"o2"_s);
  EXPECT_EQ(cubit->state().status, TableOrderStatus::success);
  EXPECT_EQ(cubit->state().orderStatus, OrderDetailStatus::success);

  fake->ordersByTable[u"t7"_s] = {orderOf("o1")};  // o2 moved away
  runTask(cubit->getOrders(u"t7"_s));
  EXPECT_EQ(selected(cubit->state()), u"o1"_s);

  fake->ordersByTable[u"t7"_s] = {};
  // Cleared so that the last check sees this load alone: one list request, with no detail request
  // after it.
  fake->calls.clear();
  runTask(cubit->getOrders(u"t7"_s));
  EXPECT_EQ(cubit->state().status, TableOrderStatus::success);
  EXPECT_TRUE(cubit->state().orders->empty());
  EXPECT_FALSE(cubit->state().order);
  EXPECT_EQ(fake->calls, std::vector<QString>{u"getOrderByTable t7"_s});  // no selection
}

// A refused action must still call its completion, since the caller waits for the key. "error"
// stands for a missing table, order or target id, and the duplicate keys for a target equal to the
// current table or order.
TEST_F(TableOrderCubitTest, GuardsReportTheirKeyAndSendNothing) {
  struct Case {
    const char* name;
    // `withTable` puts t7 in the state without loading it. `withOrder` also loads it, which
    // selects o1, so the self-merge cases aim at t7 and o1.
    bool withTable, withOrder;
    std::function<QCoro::Task<>(TableOrderCubit&, Completion)> action;
    std::string key;
  };
  const Case cases[] = {
      {"cancel without an order", true, false,
       [](auto& c, auto cb) { return c.cancelOrder(u"m1"_s, cb, u"late"_s); }, "error"},
      {"merge table without a table", false, false,
       [](auto& c, auto cb) { return c.mergeTable(u"t8"_s, cb); }, "error"},
      {"merge the table into itself", true, true,
       [](auto& c, auto cb) { return c.mergeTable(u"t7"_s, cb); }, "table_duplicate"},
      {"merge an empty order id", true, true,
       [](auto& c, auto cb) { return c.mergeOrder(u""_s, cb); }, "error"},
      {"merge the order into itself", true, true,
       [](auto& c, auto cb) { return c.mergeOrder(u"o1"_s, cb); }, "order_duplicate"},
      {"move to an empty table id", true, true,
       [](auto& c, auto cb) { return c.moveOrder(u""_s, cb, u"T8"_s); }, "error"},
      {"move onto the same table", true, true,
       [](auto& c, auto cb) { return c.moveOrder(u"t7"_s, cb, u"T7"_s); }, "table_duplicate"},
      {"clear without a table", false, false, [](auto& c, auto cb) { return c.clearTable(cb); },
       "error"},
      {"guests without an order", true, false, [](auto& c, auto cb) { return c.updatePax(3, cb); },
       "error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake and cubit for each case, so that no selection, log entry or `isUpdated` flag
    // carries over from the one before.
    fake = std::make_shared<RecordingInteractor>();
    fake->ordersByTable[u"t7"_s] = {orderOf("o1")};
    cubit = std::make_shared<TableOrderCubit>(fake, tickets);
    if (c.withTable) cubit->setTable(tableOf("t7", "T7"));
    if (c.withOrder) runTask(cubit->getOrders(u"t7"_s));
    EXPECT_EQ(run([&](Completion cb) { return c.action(*cubit, cb); }), c.key);
    // Looks at actions only, because the setup of some cases has already logged reads.
    EXPECT_TRUE(fake->actions().empty());
    EXPECT_FALSE(cubit->state().isUpdated);
  }
}

// Checks four things per action: the operation name, its body, the `isUpdated` flag and whether
// the table's orders are fetched again.
TEST_F(TableOrderCubitTest, ActionsSendTheirBodiesAndApplyTheirEffects) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<>(TableOrderCubit&, Completion)> action;
    // Written like a log entry, the operation name, one space and then the JSON body.
    const char* sent;
    bool updated;
    // True where the order list of t7 itself may have changed, as after a merge or a move.
    bool reloads;
  };
  // Mind the directions. Merging pulls the other side into the current one: choosing t8 sends t8
  // as the old table and t7 as the new one, and choosing o2 sends it as the source with o1 as the
  // target. Moving goes the other way, from the current t7 to the chosen t10.
  const Case cases[] = {
      {"cancel", [](auto& c, auto cb) { return c.cancelOrder(u"m1"_s, cb, u"late"_s); },
       R"(cancelOrder {"approvedById":"m1","orderId":"o1","reason":"late"})", true, false},
      {"merge the other table in", [](auto& c, auto cb) { return c.mergeTable(u"t8"_s, cb); },
       R"(mergeTable {"newTableId":"t7","oldTableId":"t8"})", true, true},
      {"merge the other order in", [](auto& c, auto cb) { return c.mergeOrder(u"o2"_s, cb); },
       R"(mergeOrder {"fromOrderId":"o2","toOrderId":"o1"})", true, true},
      {"move", [](auto& c, auto cb) { return c.moveOrder(u"t10"_s, cb, u"T10"_s); },
       R"(moveOrder {"newTableId":"t10","oldTableId":"t7","orderId":"o1"})", true, true},
      {"clear", [](auto& c, auto cb) { return c.clearTable(cb); }, R"(clearTable "t7")", false,
       false},
      {"guests", [](auto& c, auto cb) { return c.updatePax(3, cb); },
       R"(updatePax {"orderId":"o1","pax":3})", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake = std::make_shared<RecordingInteractor>();
    fake->ordersByTable[u"t7"_s] = {orderOf("o1"), orderOf("o2")};
    cubit = std::make_shared<TableOrderCubit>(fake, tickets);
    openT7();
    EXPECT_EQ(run([&](Completion cb) { return c.action(*cubit, cb); }), "none");
    ASSERT_EQ(fake->actions().size(), 1u);
    // Key order is the writer's business.
    EXPECT_EQ(nlohmann::json::parse(fake->actions()[0].section(u' ', 1).toStdString()),
              nlohmann::json::parse(QString::fromUtf8(c.sent).section(u' ', 1).toStdString()));
    // section(' ', 0, 0) is the part before the first space, and section(' ', 1) above is all that
    // follows it, so spaces inside a body do no harm.
    EXPECT_EQ(fake->actions()[0].section(u' ', 0, 0),
              QString::fromUtf8(c.sent).section(u' ', 0, 0));
    EXPECT_EQ(cubit->state().isUpdated, c.updated);
    // openT7() cleared the log, so a list request found here was made by the action.
    const bool reloaded = std::find(fake->calls.begin(), fake->calls.end(),
                                    u"getOrderByTable t7"_s) != fake->calls.end();
    EXPECT_EQ(reloaded, c.reloads);
  }
}

// An answer counts as a success for updatePax only if the flag is on and the data is true; each
// case breaks one of the two. No exception is involved, so the reported key is the general
// "error".
TEST_F(TableOrderCubitTest, AnUnsuccessfulAnswerReportsErrorAndChangesNothing) {
  struct Case {
    const char* name;
    BaseResponse<bool> response;
  };
  const Case cases[] = {
      {"success flag off", {.data = true, .isSuccess = false}},
      {"guests: success with data false", {.data = false, .isSuccess = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openT7();
    fake->answer.response = c.response;
    EXPECT_EQ(run([&](Completion cb) { return cubit->updatePax(5, cb); }), "error");
    EXPECT_EQ(cubit->state().order->pax, 2);  // the detail's own count, untouched
    EXPECT_FALSE(cubit->state().isUpdated);
  }
  // The same call with an accepted answer, to show that the cases above failed because of the
  // answer and not the setup.
  fake->answer.response = {.data = true, .isSuccess = true};
  EXPECT_EQ(run([&](Completion cb) { return cubit->updatePax(5, cb); }), "none");
  // The fake's orders and details all say 2 guests, so a 5 can only come from the requested count
  // written into the selected order.
  EXPECT_EQ(cubit->state().order->pax, 5);
  EXPECT_EQ(selected(cubit->state()), u"o1"_s);
}

// An empty name and an omitted one both let the move succeed without a ticket.
TEST_F(TableOrderCubitTest, TheMoveTicketGoesOutOnlyForANamedTarget) {
  openT7();
  EXPECT_EQ(run([&](Completion cb) { return cubit->moveOrder(u"t10"_s, cb, u""_s); }), "none");
  // A second move is possible because the fake goes on listing o1 under t7, so the reload after
  // the first move selects it again.
  EXPECT_EQ(run([&](Completion cb) { return cubit->moveOrder(u"t10"_s, cb); }), "none");
  EXPECT_TRUE(tickets->tickets.empty());

  openT7();
  EXPECT_EQ(run([&](Completion cb) { return cubit->moveOrder(u"t10"_s, cb, u"T10"_s); }), "none");
  ASSERT_EQ(tickets->tickets.size(), 1u);
  const auto& ticket = tickets->tickets[0];
  EXPECT_EQ(ticket.orderId, u"o1"_s);
  // The old name comes from the table in the state, the new one from the caller's argument.
  EXPECT_EQ(ticket.oldName, u"T7"_s);
  EXPECT_EQ(ticket.newName, u"T10"_s);
  EXPECT_EQ(ticket.printedOrderId, u"o1"_s);
}

// Unlike updatePax, solvedTable() ignores the success flag, returns a bool and takes no
// completion. Absent data counts as false.
TEST_F(TableOrderCubitTest, SolvingTheHelpRequestReadsTheDataOnly) {
  struct Case {
    const char* name;
    BaseResponse<bool> response;
    bool solved;
  };
  const Case cases[] = {
      {"data true without the success flag", {.data = true, .isSuccess = false}, true},
      {"success with data false", {.data = false, .isSuccess = true}, false},
      {"no data", {.isSuccess = true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh cubit starts with `isUpdated` false, so a solved case cannot make the next one look
    // solved.
    cubit = std::make_shared<TableOrderCubit>(fake, tickets);
    TableInfo helped = tableOf("t7", "T7");
    // Starts as asking for help, so a false value afterwards must come from solving it.
    helped.isHelp = true;
    cubit->setTable(helped);
    fake->answer.response = c.response;
    EXPECT_EQ(runTask(cubit->solvedTable()), c.solved);
    EXPECT_EQ(cubit->state().table->isHelp, !c.solved);
    EXPECT_EQ(cubit->state().isUpdated, c.solved);
  }
  // A thrown failure comes back as false and does not escape to the caller.
  fake->answer.failure = std::make_exception_ptr(std::runtime_error("down"));
  EXPECT_FALSE(runTask(cubit->solvedTable()));
  // This cubit never gets a table. The failure is still set on the fake, so the empty log, and not
  // the false result alone, shows that the call stopped before the request.
  cubit = std::make_shared<TableOrderCubit>(fake, tickets);
  fake->calls.clear();
  EXPECT_FALSE(runTask(cubit->solvedTable()));  // no table: nothing asked
  EXPECT_TRUE(fake->calls.empty());
}

// Follows a failure in two steps: the exception becomes a reported string, then
// tableOrderErrorMessage() turns that string into a text to show, or into nothing if it does not
// know it.
TEST_F(TableOrderCubitTest, FailuresReportTheServersKeyOrTheExceptionsText) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    // Compared as a prefix of what was reported, so an exception text may go on after it.
    std::string reported;
    std::optional<QString> shown;
  };
  // An object body gives the value of its "error" field, or "error" if the field is absent. A key
  // without a text, such as "table_locked", is still reported as it is. A body like ["x"] holds no
  // field to read, so the exception's own text is used, as for a failure that is not an HttpError.
  const Case cases[] = {
      {"an error body", std::make_exception_ptr(httpErrorWithBody(R"({"error":"order_had_paid"})")),
       "order_had_paid", u"Order has been paid!"_s},
      {"an error body without a key",
       std::make_exception_ptr(httpErrorWithBody(R"({"message":"nope"})")), "error",
       u"Something went wrong, please try again!"_s},
      {"a key the table does not know",
       std::make_exception_ptr(httpErrorWithBody(R"({"error":"table_locked"})")), "table_locked",
       std::nullopt},
      {"a body that is not an object", std::make_exception_ptr(httpErrorWithBody(R"(["x"])")),
       "HttpError [badResponse]: Status 400", std::nullopt},
      {"not an HTTP error", std::make_exception_ptr(std::runtime_error("socket closed")),
       "socket closed", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Works even while the failure of the previous case is still set, because loading does not
    // read `answer`.
    openT7();
    fake->answer.failure = c.failure;
    const std::string reported = run([&](Completion cb) { return cubit->mergeOrder(u"o2"_s, cb); });
    // Cuts the reported text to the expected length. For the short keys this would also accept a
    // longer string, but the lookup on the next line would then find no text for a known key.
    EXPECT_EQ(reported.substr(0, c.reported.size()), c.reported);
    EXPECT_EQ(tableOrderErrorMessage(QString::fromStdString(reported)), c.shown);
    EXPECT_FALSE(cubit->state().isUpdated);
    EXPECT_EQ(selected(cubit->state()), u"o1"_s);
  }
}

// Clearing a table succeeds without setting `isUpdated`; markUpdated() is what sets it here.
TEST_F(TableOrderCubitTest, ClearingLeavesTheStateAndMarkingAlwaysPublishes) {
  openT7();
  EXPECT_EQ(run([&](Completion cb) { return cubit->clearTable(cb); }), "none");
  EXPECT_FALSE(cubit->state().isUpdated);

  const int before = published;
  cubit->markUpdated();
  cubit->markUpdated();  // no equality: an equal state still reaches the listeners
  EXPECT_EQ(published, before + 2);
  EXPECT_TRUE(cubit->state().isUpdated);
}

// The order without an id sits between the other two, and the ids are not in sorted order, so both
// dropping and sorting would show in the result.
TEST_F(TableOrderCubitTest, OrderIdsLeaveOutOrdersWithoutAnIdInListOrder) {
  fake->ordersByTable[u"t7"_s] = {orderOf("o3"), orderOf(nullptr), orderOf("o1")};
  cubit->setTable(tableOf("t7", "T7"));
  runTask(cubit->getOrders(u"t7"_s));
  EXPECT_EQ(cubit->orderIds(), (std::vector<QString>{u"o3"_s, u"o1"_s}));
}

// Two loads of the same table overlap and the older one answers last. Its list still has o1, which
// the newer one no longer has, so applying it would bring back an order that is gone.
TEST_F(TableOrderCubitTest, ASlowFirstReloadFinishingAfterASecondChangesNothing) {
  openT7();
  CoroGate slow;
  // Set after openT7(), whose own load would otherwise take the first gate.
  fake->orderListGates = {&slow, nullptr};
  // Runs up to the gate and returns with the request pending. By then the fake has already copied
  // its list, so the change on the next line does not reach this answer.
  auto first = start(cubit->getOrders(u"t7"_s));   // asked while o1 and o2 were there
  fake->ordersByTable[u"t7"_s] = {orderOf("o2")};  // o1 merged away
  runTask(cubit->getOrders(u"t7"_s));
  ASSERT_EQ(selected(cubit->state()), u"o2"_s);
  const auto orders = cubit->state().orders;
  const int before = published;
  fake->calls.clear();

  // Resumes the held request, which runs to its end before the checks below.
  slow.open();
  ASSERT_TRUE(first->done);
  // Nothing is published at all, not even an equal state, so listeners do not redraw for a dropped
  // answer.
  EXPECT_EQ(published, before);
  EXPECT_EQ(cubit->state().orders, orders);
  EXPECT_EQ(selected(cubit->state()), u"o2"_s);
  EXPECT_TRUE(fake->calls.empty());  // no selection started by the dropped answer
}

// The same race for details: o1 is asked for first and held, o2 is asked for and answered, then o1
// arrives.
TEST_F(TableOrderCubitTest, SelectingAThenBWithAAnsweringLastShowsB) {
  openT7();
  CoroGate slowA;
  fake->orderGates = {&slowA, nullptr};
  auto a = start(cubit->selectOrder(u"o1"_s));
  runTask(cubit->selectOrder(u"o2"_s));
  slowA.open();
  ASSERT_TRUE(a->done);
  EXPECT_EQ(selected(cubit->state()), u"o2"_s);
  // The late answer must not leave the detail marked as loading or failed either.
  EXPECT_EQ(cubit->state().orderStatus, OrderDetailStatus::success);
}

// Names match exactly: "Order_Invalid" finds nothing because of its capitals, and neither does an
// exception text or an empty string. Two different names may share one text, as
// order_has_been_paid and order_had_paid do.
TEST(TableOrderErrorType, EveryNameLooksUpItsTextAndNothingElseDoes) {
  struct Case {
    const char* text;
    std::optional<QString> shown;
  };
  const Case cases[] = {
      {"order_is_serving", u"Order is serving!"_s},
      {"order_invalid", u"Order is invalid!"_s},
      {"unfinished_order", u"Unfinished Order!"_s},
      {"table_duplicate", u"Table is duplicated!"_s},
      {"order_duplicate", u"Order is duplicated!"_s},
      {"order_has_been_paid", u"Order has been paid!"_s},
      {"order_not_found", u"Order not found!"_s},
      {"order_had_paid", u"Order has been paid!"_s},
      {"order_items_not_found", u"Order item not found!"_s},
      {"quantity_invalid", u"Quantity invalid!"_s},
      {"new_table_not_found", u"New table not found!"_s},
      {"orders_not_found", u"Orders not found!"_s},
      {"from_or_to_orders", u"The number of orders to merge is not correct"_s},
      {"user_not_manager", u"User not manager!"_s},
      {"error", u"Something went wrong, please try again!"_s},
      {"Order_Invalid", std::nullopt},
      {"HttpError [connectionError]: refused", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tableOrderErrorMessage(QString::fromUtf8(c.text)), c.shown);
  }
  // No error in gives no text out, so a caller can pass on the completion's argument unchecked.
  EXPECT_EQ(tableOrderErrorMessage(std::nullopt), std::nullopt);
  // The opposite direction, from the enum value to the name that the server sends.
  EXPECT_EQ(tableOrderErrorName(TableOrderErrorType::from_or_to_orders), u"from_or_to_orders"_s);
}

}  // namespace
}  // namespace zelmora_test
