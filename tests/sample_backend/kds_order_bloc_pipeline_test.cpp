// The kitchen holders over the client's real API classes and repository against the sample
// shop's kitchen on 127.0.0.1: the order holder (the load with the held seed apart, serve,
// complete and recall, priority, a forward swap and a refused move, hold and release, the merge
// of an order served meanwhile), the settings holder (load, an update answered with the stored
// row) and the completed-order holder (recall and clear).

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "app/common/network/http_client.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/data/datasources/remote/kds_order_api.h"
#include "app/data/repositories/kds_repository_impl.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_history_completed_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using zelmora::KdsOrder;
using zelmora::KdsOrderBloc;
using zelmora::KdsOrderPositionEnum;
using zelmora::KdsServeOutcome;

// The upper limit of a single wait, in milliseconds; a wait ends as soon as its condition holds.
constexpr int kWaitMs = 5000;

// Gives each test its own shop behind a real HTTP server, and a repository whose calls go through
// the client's network code to reach it. The state holders under test are made by the derived
// fixture or by the tests themselves.
class KdsPipelineTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    server = std::make_unique<sample_backend::SampleHttpServer>(
        [this](const HttpRequest& request) { return shop->handle(request); });
    // Port 0 lets the system choose a free port. The client's base URL is built from
    // server->port(), so listening has to come first.
    ASSERT_TRUE(server->listen(0));
    // The token is kept twice: as raw bytes for requests a test sends to the shop directly, and in
    // the fake token store from which the client takes its authorization.
    token = signIn();
    tokens->access = QString::fromLatin1(token);
    const auto client = zelmora::DioClient::setup(
        {.defaultBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server->port()),
         .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
         .callTimeout = std::chrono::milliseconds(5000)});
    repository = std::make_shared<zelmora::KdsRepositoryImpl>(
        std::make_shared<zelmora::KdsOrderApiImpl>(client));
  }

  QByteArray token;
  std::unique_ptr<sample_backend::SampleHttpServer> server;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  std::shared_ptr<zelmora::KdsRepositoryImpl> repository;
};

// Adds an order holder that has already finished its first load when a test body starts, and
// helpers that compare its board with the server's.
class KdsOrderPipelineTest : public KdsPipelineTest {
 protected:
  void SetUp() override {
    KdsPipelineTest::SetUp();
    // kStart is in milliseconds, as its use with fromMillisecondsSinceEpoch shows, and the clock
    // is given a thousand times that, so microseconds.
    bloc = std::make_shared<KdsOrderBloc>(repository, nullptr,
                                          std::make_shared<zelmora::FixedClock>(kStart * 1000));
    // A load counts when success directly follows loading. The states loading, success, success
    // therefore add one, not two, and later changes to a loaded board add none. `loading` is
    // updated after the test because it must still describe the previous state there.
    counting = bloc->listen([this](const zelmora::KdsOrderState& s) {
      if (s.status == zelmora::KdsOrderStatus::success && loading) ++loads;
      loading = s.status == zelmora::KdsOrderStatus::loading;
    });
    loadAll();
  }
  void TearDown() override { bloc->close(); }

  void loadAll() {
    // The count is taken before the event is sent, so a load that ended earlier cannot satisfy the
    // wait. The summary has a status of its own and is waited for as well.
    const int before = loads;
    bloc->add(zelmora::KdsLoadAllOrderEvent{});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return loads > before &&
                 bloc->state().summaryStatus == zelmora::KdsOrderSummaryStatus::success;
        },
        kWaitMs));
  }
  // The pointer leads into the list of the current state, so look the ticket up again after an
  // event and do not keep the result. nullptr means that the ticket is not on the board, which the
  // tests also use to check its absence.
  const KdsOrder* onBoard(const QString& id) const {
    for (const auto& o : *bloc->state().orders)
      if (o.id == id) return &o;
    return nullptr;
  }
  // The ids of the board's tickets, in order.
  QStringList boardIds() const {
    QStringList ids;
    for (const auto& o : *bloc->state().orders) ids << *o.id;
    return ids;
  }
  // Asks the server through the repository and goes past the holder, so it shows what was stored
  // and not what the holder assumes. It needs a successful answer, as the data is dereferenced.
  std::vector<KdsOrder> serverBoard() { return *runTask(repository->getOrders()).data; }
  // The server's board without the orders still held.
  QStringList serverIds() {
    QStringList ids;
    for (const auto& o : serverBoard())
      if (!o.isHoldingOrder(zelmora::DateTime::fromMillisecondsSinceEpoch(nowMs, true)))
        ids << *o.id;
    return ids;
  }
  void select(const QString& id) {
    // Guards the dereference in the next line. An ASSERT in a helper leaves only the helper, not
    // the test that called it.
    ASSERT_TRUE(onBoard(id)) << id.toStdString();
    bloc->add(zelmora::KdsOrderSelectOrder{*onBoard(id)});
  }
  // Sends `event` built around a completion and waits for its answer.
  template <class F>
  std::optional<QString> completed(F makeEvent) {
    // makeEvent gets the callback and returns the event that carries it. The callback writes to
    // these locals by reference, hence the wait before returning. nullopt means success; a timeout
    // returns it too, but has failed the test by then.
    bool done = false;
    std::optional<QString> error;
    bloc->add(makeEvent([&](std::optional<QString> e) {
      error = std::move(e);
      done = true;
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
    return error;
  }
  template <class F>
  KdsServeOutcome served(F makeEvent) {
    // Empty until the callback runs, which tells a missing answer from an outcome without an
    // error. On a timeout the caller gets the error "no answer".
    std::optional<KdsServeOutcome> outcome;
    bloc->add(makeEvent([&](const KdsServeOutcome& o) { outcome = o; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
    return outcome.value_or(KdsServeOutcome{.error = u"no answer"_s});
  }

  std::shared_ptr<KdsOrderBloc> bloc;
  int loads = 0;  // loads ended
  bool loading = false;
  // Declared after the counters that its listener writes to, so it is destroyed before them.
  zelmora::Subscription counting;
};

TEST_F(KdsOrderPipelineTest, LoadServeCompleteAndRecall) {
  // The held seed order is loaded into a list of its own and must not show up among the board's
  // tickets.
  EXPECT_EQ(bloc->state().holdOrders->size(), 1u);
  EXPECT_EQ(bloc->state().holdOrders->front().id, u"hcm-kds-held"_s);
  EXPECT_FALSE(onBoard(u"hcm-kds-held"_s));
  EXPECT_EQ(bloc->state().orders->front().id, u"hcm-kds-priority"_s);
  EXPECT_FALSE(bloc->state().summaryItems->empty());

  // Serves by the id of a line, not of a ticket. One unit goes out, the ticket is not done yet,
  // and the outcome carries the whole order with its new state.
  auto unit = served([](auto cb) {
    return zelmora::KdsServedItemOrderEvent{u"hcm-kds-togo-1"_s, cb};
  });
  EXPECT_EQ(unit.error, std::nullopt);
  EXPECT_EQ(unit.isDone, false);
  ASSERT_TRUE(unit.order);
  EXPECT_EQ(unit.order->id, u"hcm-kds-togo"_s);
  EXPECT_EQ(onBoard(u"hcm-kds-togo"_s)->orderItems->front().deliveryQty, 1);

  // Completing the ticket answers with isDone while the ticket is still on the board. It leaves
  // later without a further event, so its presence is checked first and its removal is waited for.
  auto whole = served([this](auto cb) {
    return zelmora::KdsCompleteOrderEvent{*onBoard(u"hcm-kds-togo"_s), cb};
  });
  EXPECT_EQ(whole.error, std::nullopt);
  EXPECT_EQ(whole.isDone, true);
  EXPECT_TRUE(onBoard(u"hcm-kds-togo"_s)) << "stays for the pause";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !onBoard(u"hcm-kds-togo"_s); }, kWaitMs));
  EXPECT_FALSE(serverIds().contains(u"hcm-kds-togo"_s));

  // Takes one served unit back from the line. deliveryQty must be 0 on the board and also in a
  // fresh answer from the server.
  EXPECT_EQ(
      completed([](auto cb) {
        return zelmora::KdsRecallItemOrderEvent{u"hcm-kds-late"_s, u"hcm-kds-late-1"_s, 1, cb};
      }),
      std::nullopt);
  EXPECT_EQ(onBoard(u"hcm-kds-late"_s)->orderItems->front().deliveryQty, 0);
  for (const auto& o : serverBoard())
    if (o.id == u"hcm-kds-late"_s) EXPECT_EQ(o.orderItems->front().deliveryQty, 0);
}

TEST_F(KdsOrderPipelineTest, PriorityAndMoves) {
  const auto start = boardIds();
  // With at least four tickets the last one is at index 3 or beyond, so the priority step below
  // works on a ticket that the moves at 1 and 2 have not touched.
  ASSERT_GE(start.size(), 4u);
  ASSERT_TRUE(bloc->state().orders->at(0).priorityTime);
  ASSERT_FALSE(bloc->state().orders->at(1).priorityTime);

  // The first order behind the prioritised one: the server refuses the swap.
  select(start[1]);
  // The holder already says that this move is not possible. The event is sent all the same, to see
  // how the server's refusal is handled.
  EXPECT_FALSE(bloc->state().canForwardOrder());
  const int before = loads;
  EXPECT_EQ(completed([](auto cb) {
              return zelmora::KdsPositionOrderEvent{KdsOrderPositionEnum::forward, cb};
            }),
            u"error"_s);
  // A refused move makes the holder load again, and the board must then have its first order back.
  EXPECT_TRUE(QTest::qWaitFor([&] { return loads > before; }, kWaitMs)) << "reloaded";
  EXPECT_EQ(boardIds(), start) << boardIds().join(u',').toStdString();

  // Moving index 2 forward swaps it with index 1: from P, A, B, C the board becomes P, B, A, C.
  // The prioritised P keeps its place, and the server must agree with the holder.
  select(start[2]);
  EXPECT_TRUE(bloc->state().canForwardOrder());
  EXPECT_EQ(completed([](auto cb) {
              return zelmora::KdsPositionOrderEvent{KdsOrderPositionEnum::forward, cb};
            }),
            std::nullopt);
  auto swapped = start;
  std::swap(swapped[1], swapped[2]);
  EXPECT_EQ(boardIds(), swapped) << boardIds().join(u',').toStdString();
  EXPECT_EQ(serverIds(), swapped) << serverIds().join(u',').toStdString();

  select(start.back());
  const int reloads = loads;
  EXPECT_EQ(completed([](auto cb) { return zelmora::KdsSetPriorityEvent{cb}; }), std::nullopt);
  ASSERT_TRUE(onBoard(start.back()));
  // Kept from the answer to the event, to check that the reload that follows brings the same time.
  const auto priorityTime = onBoard(start.back())->priorityTime;
  EXPECT_TRUE(priorityTime) << "the server's priorityTime";
  EXPECT_TRUE(QTest::qWaitFor([&] { return loads > reloads; }, kWaitMs));
  EXPECT_EQ(onBoard(start.back())->priorityTime, priorityTime);
  // The newly prioritised ticket goes behind the one that already had priority at index 0, and
  // ahead of those without.
  EXPECT_EQ(boardIds().at(1), start.back()) << boardIds().join(u',').toStdString();
}

TEST_F(KdsOrderPipelineTest, HoldReleaseAndSyncOfAnOrderServedMeanwhile) {
  const QString id = u"hcm-kds-togo"_s;
  select(id);
  // Ten minutes after kStart, made as a local time. The server's value comes back in UTC, which is
  // why it is compared with until.toUtc().
  const auto until = zelmora::DateTime::fromMillisecondsSinceEpoch(kStart + 600'000, false);
  // The ticket is read from the board while the event is being built, so it must still be there at
  // that moment.
  EXPECT_EQ(completed([&](auto cb) {
              return zelmora::KdsHoldOrderEvent{id, until, *onBoard(id), cb};
            }),
            std::nullopt);
  EXPECT_FALSE(onBoard(id));
  ASSERT_EQ(bloc->state().holdOrders->size(), 2u);
  EXPECT_EQ(bloc->state().holdOrders->back().id, id);
  for (const auto& o : serverBoard())
    if (o.id == id) EXPECT_EQ(o.holdOrderTime, until.toUtc());

  // A copy, because the release takes the order out of the list it is read from. The released
  // ticket then joins the end of the board.
  const KdsOrder seed = bloc->state().holdOrders->front();
  EXPECT_EQ(completed([&](auto cb) {
              return zelmora::KdsReleaseOrderEvent{*seed.id, seed, cb};
            }),
            std::nullopt);
  EXPECT_EQ(boardIds().back(), *seed.id);
  EXPECT_EQ(bloc->state().holdOrders->size(), 1u);
  // Up to here the checks saw the holder's own changes. A full load replaces them with the
  // server's view, where the seed is free and the other order is still held.
  loadAll();
  EXPECT_TRUE(onBoard(*seed.id)) << "the server released it too";
  EXPECT_FALSE(onBoard(id));

  // Sent to the shop directly, so the holder does not learn of it. Only the sync event, which
  // names the order, makes it take over the served line.
  const auto http = send("PUT", "/api/v1/kds/management/mark-as-done/hcm-kds-late-2", {}, token);
  ASSERT_EQ(http.status, 200) << http.body.toStdString();
  bloc->add(zelmora::KdsSyncServingOrderEvent{{u"hcm-kds-late"_s}});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const KdsOrder* late = onBoard(u"hcm-kds-late"_s);
        return late && late->orderItems->back().deliveryQty == 1;
      },
      kWaitMs));
}

TEST_F(KdsPipelineTest, SettingsLoadAndAnUpdateAnsweredWithTheStoredRow) {
  QTemporaryDir folder;
  std::shared_ptr<zelmora::SharedPreferences> prefs =
      zelmora::SharedPreferences::empty(folder.filePath(u"prefs.json"_s));
  auto cubit = std::make_shared<zelmora::KdsConfigCubit>(repository, prefs);
  runTask(cubit->getShopSetting());
  zelmora::KdsTransitionTimeSetting seeded;
  // The rows are read past the cubit to have something to compare it with. getTypeValue gives
  // nothing for a row of another type, so the loop picks out the transition times.
  const auto rows = *runTask(repository->getShopSetting()).data;
  for (const auto& row : rows)
    if (const auto times = row.getTypeValue<zelmora::KdsTransitionTimeSetting>()) seeded = *times;
  EXPECT_EQ(seeded.toGo.turnRedAfter, 600);
  EXPECT_EQ(cubit->state().transitionTimes, seeded);
  // Loading also writes the setting to the local preferences, as the JSON text of the same value.
  EXPECT_EQ(prefs->getString(QString::fromLatin1(zelmora::KdsConfigCubit::kTransitionTimesKey)),
            QString::fromStdString(zelmora::dumpJson(seeded.toJson())));

  // The flag true picks the to-go times: toGo becomes 120 and 240 while dineIn keeps its seeded
  // values.
  EXPECT_TRUE(runTask(cubit->updateTransitionTime(true, {120, 240})));
  EXPECT_EQ(cubit->state().transitionTimes.toGo, (zelmora::TransitionTimeValue{120, 240}));
  EXPECT_EQ(cubit->state().transitionTimes.dineIn, seeded.dineIn);
  EXPECT_TRUE(runTask(cubit->updateAppearance({zelmora::KdsShopAppearanceSettingEnum::large})));

  // Another display reads what the server stored; a setting message makes it confirm.
  auto other = std::make_shared<zelmora::KdsConfigCubit>(repository, nullptr);
  // Confirming one key takes over that key only. The server already stores the large font, yet
  // this display stays at medium until it loads all settings.
  runTask(other->confirmSetting(zelmora::KdsShopSettingKeyEnum::transition_times));
  EXPECT_EQ(other->state().transitionTimes.toGo, (zelmora::TransitionTimeValue{120, 240}));
  EXPECT_EQ(other->state().appearance.fontSize, zelmora::KdsShopAppearanceSettingEnum::medium)
      << "only the confirmed key";
  runTask(other->getShopSetting());
  EXPECT_EQ(other->state().appearance.fontSize, zelmora::KdsShopAppearanceSettingEnum::large);
}

TEST_F(KdsPipelineTest, RecallAndClearTheCompletedOrders) {
  auto history = std::make_shared<zelmora::KdsHistoryCompletedBloc>(repository);
  const auto loaded = [&] {
    return QTest::qWaitFor(
        [&] { return history->state().status == zelmora::KdsHistoryCompletedStatus::success; },
        kWaitMs);
  };
  history->add(zelmora::KdsHistoryCompletedGetOrders{});
  ASSERT_TRUE(loaded());
  ASSERT_EQ(history->state().orders->size(), 2u);
  const KdsOrder recalled = history->state().orders->front();

  // The outer optional tells whether the callback has run, the inner one holds its error. An
  // answered success is thus a set outer value with an empty inner one.
  std::optional<std::optional<QString>> answer;
  zelmora::KdsRecallOrderRequest request{.orderId = *recalled.id};
  // Recalls each line with its full quantity. The extra line with quantity 0 belongs to no line of
  // the order, and the recall must succeed in spite of it.
  for (const auto& line : *recalled.orderItems) request.orderItems.push_back({*line.id, line.qty});
  request.orderItems.push_back({u"not-sent"_s, 0});
  history->add(zelmora::KdsHistoryCompletedRecallOrder{
      request, [&](std::optional<QString> e) { answer = std::move(e); }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs));
  EXPECT_EQ(*answer, std::nullopt);
  // The list may shrink from two to one only after the answer, so this is waited for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return history->state().orders->size() == 1u; }, kWaitMs));
  bool onBoard = false;
  const auto board = *runTask(repository->getOrders()).data;
  for (const auto& o : board) onBoard |= o.id == recalled.id;
  EXPECT_TRUE(onBoard) << "back in the kitchen";

  // Emptied first, since the wait below would otherwise end at once on the recall's answer.
  answer.reset();
  history->add(zelmora::KdsHistoryCompletedClearOrders{
      [&](std::optional<QString> e) { answer = std::move(e); }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs));
  EXPECT_EQ(*answer, std::nullopt);
  EXPECT_TRUE(history->state().orders->empty());
  EXPECT_TRUE(runTask(repository->getHistoryCompletedOrders()).data->empty());
  history->close();
}

}  // namespace
}  // namespace zelmora_test
