/*
 * Tests the settings cubit, the table cubits with their refresh schedule, and the payment facade
 * against in-memory fakes. A test fills a fake's public fields with answers or failures, runs a
 * call to its end with runTask, then checks the resulting state and the calls the fake recorded.
 * The settings and payment tests add a real store over a temporary folder, so saved preferences
 * and the saved shop are checked as well. The table tests replace the clock with a manual
 * scheduler and can hold a group's stream at a gate, which fixes both the time of a refresh and
 * the order in which answers arrive.
 */
#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

#include <stdexcept>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/repositories/auth_repository.h"
#include "app/data/repositories/customer_repository.h"
#include "app/data/repositories/discount_repository.h"
#include "app/data/repositories/gift_card_repository.h"
#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/payment_repository.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/cron_schedule.h"
#include "app/presentation/common/table/table_cubit.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using zelmora_test::CoroGate;
using zelmora_test::ManualTimerScheduler;
using zelmora_test::runTask;

// ---- settings

class FakeAppInteractor final : public AppInteractor {
 public:
  std::optional<GeneralSetting> general;
  std::optional<PaymentSetting> payment;
  std::vector<RefundSetting> refunds;
  // Each flag makes its load throw inside the coroutine, so the error reaches whoever awaits the
  // task and not the line that makes the call.
  bool failGeneral = false, failPayment = false, failRefund = false;
  bool zuzuAnswers = true;
  // Tells a probe that answered false from no probe at all, since both leave the state's isZuzu
  // false.
  int probes = 0;

  QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() override {
    if (failGeneral) throw std::runtime_error("general down");
    co_return BaseResponse<GeneralSetting>{.data = general, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() override {
    if (failPayment) throw std::runtime_error("payment down");
    co_return BaseResponse<PaymentSetting>{.data = payment, .isSuccess = true};
  }
  QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() override {
    if (failRefund) throw std::runtime_error("refund down");
    co_return BaseListResponse<RefundSetting>{.data = refunds, .isSuccess = true};
  }
  QCoro::Task<bool> isZuzu() override {
    ++probes;
    co_return zuzuAnswers;
  }
  QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() override { co_return {}; }
  QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() override { co_return {}; }
};

// The name is read as UTF-8 because one test passes "Net café"; read as Latin-1, the é would
// become two characters. Without a provider argument the model's provider stays unset.
PaymentMethodModel method(PaymentMethodTypeEnum type, bool active, const char* name,
                          std::optional<const char*> provider = std::nullopt) {
  PaymentMethodModel m;
  m.type = type;
  m.isActive = active;
  m.name = QString::fromUtf8(name);
  if (provider) m.provider = PaymentProvider{.method = QString::fromLatin1(*provider)};
  return m;
}

// Member order matters here: the cubit comes last because its initialiser reads interactor and
// store.data, and its callbacks write to the strings and the list declared above it. It is also
// released first, while those members still exist.
struct SettingFixture : ::testing::Test {
  zelmora_test::TempDataManager store;
  std::shared_ptr<FakeAppInteractor> interactor = std::make_shared<FakeAppInteractor>();
  QString zuzuUrl;
  QString zuzuKey;
  QStringList preloaded;
  std::shared_ptr<SettingCubit> cubit = std::make_shared<SettingCubit>(SettingCubitDeps{
      .interactor = interactor,
      .data = store.data,
      .versionName = []() -> QCoro::Task<QString> { co_return u"2.3.1.77"_s; },
      .deviceInfo = []() -> QCoro::Task<DeviceInformation> {
        co_return DeviceInformation{u"Till 1"_s, u"app-id-1"_s};
      },
      .preloadLogo = [this](const QString& url) { preloaded << url; },
      .zuzu = ZuzuClientConfig{.setUrl =
                                   [this](const QString& ip, int port) {
                                     zuzuUrl = u"http://%1:%2"_s.arg(ip).arg(port);
                                   },
                               .url = [this] { return zuzuUrl; },
                               .setKey = [this](const QString& key) { zuzuKey = key; }}});
};

TEST_F(SettingFixture, InitStoresTheDeviceAndShowsTheVersion) {
  // The state starts with a version of its own; the answer of versionName shows up after init has
  // run.
  EXPECT_EQ(cubit->state().version, u"1.0.0"_s);
  runTask(cubit->init());
  EXPECT_EQ(cubit->state().version, u"2.3.1.77"_s);
  EXPECT_EQ(store.data->preferences().getDeviceInfo(),
            (DeviceInformation{u"Till 1"_s, u"app-id-1"_s}));
}

TEST_F(SettingFixture, LoadHoldsDeductMethodsInactiveAndConfiguresTheNetCafeClient) {
  // The server reports this method as active, yet the cubit must hold it inactive while keeping it
  // in the full list with its name.
  PaymentMethodModel deduct = method(PaymentMethodTypeEnum::deduct, true, "Net café");
  deduct.ip = u"127.0.0.1"_s;
  deduct.port = 18100;
  deduct.key = u"signing-key-1"_s;
  interactor->payment =
      PaymentSetting{.tipOptions = {10, 15},
                     .methods = {method(PaymentMethodTypeEnum::cash, true, "Cash"), deduct,
                                 method(PaymentMethodTypeEnum::credit, true, "Card", "finix"),
                                 method(PaymentMethodTypeEnum::cash, false, "Old cash")}};
  interactor->general = GeneralSetting{};
  interactor->general->currency = Currency::vnd;
  interactor->general->logo = u"https://cdn.test/logo.png"_s;
  // An empty print logo counts as none, so logoPrint further down falls back to the ordinary logo.
  interactor->general->logoForPrint = u""_s;
  interactor->refunds = {RefundSetting{u"r1"_s, u"Broken"_s}};

  runTask(cubit->getSetting());
  // The test does not rely on the probe having answered by the time getSetting finishes, so it
  // polls the state.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cubit->state().isZuzu; }, 2000));

  const auto active = cubit->paymentMethods();
  // Four methods came in: the deduct one is held inactive and "Old cash" was inactive already,
  // which leaves Cash and Card.
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[0].name, u"Cash"_s);
  EXPECT_EQ(active[1].name, u"Card"_s);
  EXPECT_EQ(cubit->allPaymentMethods().size(), 4u);
  // Index 1 is the deduct method, because the full list keeps the order of the server's answer.
  EXPECT_FALSE(cubit->allPaymentMethods()[1].isActive);
  EXPECT_EQ(cubit->paymentMethodName(PaymentMethodTypeEnum::deduct), u"Net café"_s);
  EXPECT_EQ(zuzuUrl, u"http://127.0.0.1:18100"_s);
  EXPECT_EQ(zuzuKey, u"signing-key-1"_s);
  EXPECT_EQ(cubit->tipOptions(), (std::vector<int>{10, 15}));
  EXPECT_TRUE(cubit->hasPaymentCash());
  EXPECT_TRUE(cubit->hasPaymentCredit());
  EXPECT_EQ(cubit->paymentMethodCanBatchClose().size(), 1u);
  EXPECT_FALSE(cubit->state().isCashOnly());

  EXPECT_EQ(cubit->state().currency, Currency::vnd);
  // The currency goes to the preferences as well as the state; the payment facade tested below
  // reads it from there.
  EXPECT_EQ(store.data->preferences().getCurrency(), Currency::vnd);
  EXPECT_EQ(cubit->logoPrint(), u"https://cdn.test/logo.png"_s);
  EXPECT_EQ(preloaded, QStringList{u"https://cdn.test/logo.png"_s});
  EXPECT_EQ(cubit->state().refundSetting->size(), 1u);
}

TEST_F(SettingFixture, OneFailingLoadLeavesTheOthersAndEmptyAnswersKeepWhatWasHeld) {
  interactor->payment = PaymentSetting{.methods = {method(PaymentMethodTypeEnum::cash, true, "A"),
                                                   method(PaymentMethodTypeEnum::cash, true, "B")}};
  interactor->general = GeneralSetting{};  // no currency, no logo
  runTask(cubit->getSetting());
  // Two active methods still count as cash only, because the check looks at their types and not
  // their number.
  EXPECT_TRUE(cubit->state().isCashOnly());
  EXPECT_EQ(cubit->state().currency, Currency::usd);
  EXPECT_EQ(cubit->logoPrint(), QString());
  EXPECT_TRUE(preloaded.isEmpty());
  EXPECT_FALSE(cubit->state().isZuzu);  // no deduct method: no probe
  EXPECT_EQ(interactor->probes, 0);

  // The second round mixes three outcomes: an answer without payment data, a general load that
  // throws, and new refund reasons. The two cash methods must survive, the error must not leave
  // getSetting, and "r2" must still arrive.
  interactor->payment.reset();
  interactor->failGeneral = true;
  interactor->refunds = {RefundSetting{u"r2"_s, u"Late"_s}};
  EXPECT_NO_THROW(runTask(cubit->getSetting()));
  EXPECT_EQ(cubit->paymentMethods().size(), 2u);
  EXPECT_EQ(cubit->state().refundSetting->front().id, u"r2"_s);
}

TEST_F(SettingFixture, ProbeFailsForADeductMethodWithoutAnswer) {
  interactor->zuzuAnswers = false;
  interactor->payment =
      PaymentSetting{.methods = {method(PaymentMethodTypeEnum::deduct, true, "D")}};
  runTask(cubit->getPaymentSetting());
  // The state's isZuzu is false before and after this probe, so waiting on it would prove nothing;
  // the fake's counter shows that the probe ran.
  ASSERT_TRUE(QTest::qWaitFor([&] { return interactor->probes == 1; }, 2000));
  // With no port given either, 18099 is used.
  EXPECT_EQ(zuzuUrl, u"http://:18099"_s);  // no ip given: an empty host
  EXPECT_FALSE(cubit->state().isZuzu);
  EXPECT_TRUE(cubit->paymentMethods().empty());
}

TEST_F(SettingFixture, TaxFlagFollowsTheStoredShopThenThePreference) {
  cubit->updateIncludedTax(true);
  EXPECT_TRUE(cubit->state().isPriceIncludedTax);
  // No shop is stored yet, so reading the flag again gives back the value that updateIncludedTax
  // set.
  cubit->getIncludedTax();
  EXPECT_TRUE(cubit->state().isPriceIncludedTax);
  Shop shop;
  shop.shopId = u"s1"_s;
  shop.isPriceIncludedTax = false;
  runTask(store.data->saveShop(shop));
  // Now the stored shop says false, and it outranks the true set earlier.
  cubit->getIncludedTax();
  EXPECT_FALSE(cubit->state().isPriceIncludedTax);
}

// ---- tables

// Yields each answer in turn, then fails when asked. (A braced temporary directly in co_yield
// is destroyed twice by this compiler.)
template <class T>
Stream<BaseResponse<T>> streamOf(std::vector<std::optional<T>> answers,
                                 std::optional<std::string> failAtEnd, CoroGate* gate) {
  // The answers are taken by value, so they live in the coroutine's frame while the stream is
  // suspended. The gate is a bare pointer and has to outlive the stream.
  for (auto& answer : answers) {
    // The gate is awaited before each answer, not once per stream; a null gate means no waiting.
    if (gate) co_await gate->wait();
    // A nullopt entry becomes a successful response without data, which is different from a
    // failure.
    BaseResponse<T> item{.data = answer, .isSuccess = true};
    co_yield item;
  }
  // The error comes after the listed answers have been delivered, so a test can send good data and
  // then break the stream. With an empty list it fails on the first pull.
  if (failAtEnd) throw std::runtime_error(*failAtEnd);
}

// Answers, failures and gates for tables are keyed by group id, so each group's stream can be made
// slow or broken on its own.
class FakeTableInteractor final : public TableInteractor {
 public:
  std::vector<std::optional<std::vector<TableGroup>>> groupAnswers;
  std::optional<std::string> groupsFail;
  std::map<QString, std::vector<std::optional<KioskTableManagement>>> tableAnswers;
  std::map<QString, std::string> tablesFail;
  std::map<QString, CoroGate*> gates;
  std::vector<std::pair<QString, QString>> tableCalls;  // shop, group

  Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString) override {
    return streamOf(groupAnswers, groupsFail, nullptr);
  }
  Stream<BaseResponse<KioskTableManagement>> getTables(QString shopId, QString groupId,
                                                       std::optional<QString>) override {
    // This is a plain function that returns a stream, so the call is recorded when the stream is
    // requested, even if nothing has been pulled from it.
    tableCalls.emplace_back(shopId, groupId);
    std::optional<std::string> fail;
    if (tablesFail.count(groupId)) fail = tablesFail[groupId];
    // Indexing tableAnswers with an unknown group inserts an empty list, giving a stream that ends
    // without an answer. The gates are looked up with count first, so a group without one gets
    // null.
    return streamOf(tableAnswers[groupId], fail, gates.count(groupId) ? gates[groupId] : nullptr);
  }
  QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> clearAllTable() override { co_return {}; }
};

TableGroup group(const char* id) {
  return TableGroup{QString::fromLatin1(id), QString::fromLatin1(id), false};
}

KioskTableManagement tablesOf(
    std::vector<std::pair<const char*, std::optional<const char*>>> rows) {
  KioskTableManagement m;
  // The list has to be set before the loop can push into it; with no rows, the result holds an
  // empty list and not a missing one.
  m.tables = std::vector<TableInfo>{};
  for (const auto& [id, groupId] : rows) {
    TableInfo t;
    t.id = QString::fromLatin1(id);
    // A row without a group leaves the field unset, which lets a test check that the cubit fills
    // it in.
    if (groupId) t.tableGroupId = QString::fromLatin1(*groupId);
    m.tables->push_back(t);
  }
  return m;
}

// Renders each table as "id@group", so one comparison covers order and group: t3 in g2 gives
// "t3@g2", and a table without a group gives "t3@".
QStringList ids(const std::vector<TableInfo>& tables) {
  QStringList out;
  for (const auto& t : tables)
    out << t.id.value_or(QString()) + u'@' + t.tableGroupId.value_or(QString());
  return out;
}

struct TableFixture : ::testing::Test {
  // The interactor and the scheduler are declared ahead of the cubit because its initialiser uses
  // both.
  std::shared_ptr<FakeTableInteractor> interactor = std::make_shared<FakeTableInteractor>();
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  // Local time starts at 09:30; virtual time moves it.
  QDateTime start = QDateTime(QDate(2026, 12, 15), QTime(9, 30));
  std::shared_ptr<TableCubit> cubit = std::make_shared<TableCubit>(
      interactor, TableCubitOptions{.timers = timers, .now = [this] {
                                      // Wall time is derived from the scheduler's own time, so one
                                      // advance moves the timers and the clock together: 30
                                      // minutes after the start, this returns 10:00.
                                      return start.addMSecs(timers->now().count());
                                    }});
};

TEST_F(TableFixture, GroupsLoadTheirTablesAndTheFirstGroupIsShown) {
  interactor->groupAnswers = {std::vector<TableGroup>{group("g1"), group("g2")}};
  interactor->tableAnswers[u"g2"_s] = {tablesOf({{"t3", std::nullopt}})};
  interactor->tableAnswers[u"g1"_s] = {tablesOf({{"t1", "g1"}, {"t2", std::nullopt}})};
  CoroGate g1;
  interactor->gates[u"g1"_s] = &g1;  // g2's tables arrive first
  runTask(cubit->getTableGroups(u"s1"_s));
  // The group load counts as a success while g1's tables are still held at the gate.
  EXPECT_EQ(cubit->state().status, TableGroupStatus::success);
  // The shown group is the first in the group list, not the first whose tables arrive.
  EXPECT_EQ(cubit->state().tableGroup, group("g1"));
  g1.open();
  // Tables are listed in order of arrival, so g2's come first. t3 and t2 named no group and take
  // the one they were requested for.
  EXPECT_EQ(ids(cubit->tables()), (QStringList{u"t3@g2"_s, u"t1@g1"_s, u"t2@g1"_s}));

  // An empty group list keeps the shown group and loads nothing.
  interactor->tableCalls.clear();
  interactor->groupAnswers = {std::vector<TableGroup>{}};
  // g2 is chosen by hand, so a fallback to the first group would be noticed.
  cubit->selectedTableGroup(group("g2"));
  runTask(cubit->getTableGroups(u"s1"_s));
  EXPECT_EQ(cubit->state().tableGroup, group("g2"));
  EXPECT_TRUE(interactor->tableCalls.empty());
}

TEST_F(TableFixture, OneFailingGroupEmptiesAllTablesAndAFailingGroupLoadKeepsWhatWasShown) {
  interactor->groupAnswers = {std::vector<TableGroup>{group("g1"), group("g2")}};
  interactor->tableAnswers[u"g1"_s] = {tablesOf({{"t1", "g1"}})};
  // With no answers listed, g2's stream fails straight away.
  interactor->tableAnswers[u"g2"_s] = {};
  interactor->tablesFail[u"g2"_s] = "server down";
  runTask(cubit->getTableGroups(u"s1"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return interactor->tableCalls.size() == 2; }, 2000));
  // The tables of g1 loaded properly, yet t1 is gone too: one failing group clears the whole list.
  EXPECT_TRUE(cubit->tables().empty());

  interactor->tablesFail.clear();
  interactor->groupAnswers = {std::vector<TableGroup>{group("g1")}};
  // The group stream first delivers g1 and then throws. The status ends as failure, but the single
  // new group and its table stay in the state.
  interactor->groupsFail = "groups down";
  runTask(cubit->getTableGroups(u"s1"_s));
  EXPECT_EQ(cubit->state().status, TableGroupStatus::failure);
  EXPECT_EQ(cubit->state().tableGroups->size(), 1u);
  EXPECT_EQ(ids(cubit->tables()), QStringList{u"t1@g1"_s});
}

TEST_F(TableFixture, RefreshRunsAtMinuteZeroOfEverySecondHourForTheLastShop) {
  // Nothing loaded yet: the refresh at 10:00 asks for nothing.
  timers->advance(30min);
  EXPECT_TRUE(interactor->tableCalls.empty());

  interactor->groupAnswers = {std::vector<TableGroup>{group("g1")}};
  interactor->tableAnswers[u"g1"_s] = {tablesOf({{"t1", "g1"}})};
  runTask(cubit->getTableGroups(u"shop-7"_s));
  // Drops the calls of the explicit load, so that whatever is recorded from here on comes from the
  // refresh.
  interactor->tableCalls.clear();
  timers->advance(119min);  // 11:59
  EXPECT_TRUE(interactor->tableCalls.empty());
  timers->advance(1min);  // 12:00
  ASSERT_EQ(interactor->tableCalls.size(), 1u);
  // The refresh reuses the shop id of the last getTableGroups call and asks for the groups then
  // held.
  EXPECT_EQ(interactor->tableCalls[0], std::make_pair(u"shop-7"_s, u"g1"_s));
  timers->advance(2h);  // 14:00
  EXPECT_EQ(interactor->tableCalls.size(), 2u);

  // After clearing, the state equals a fresh one, and the refresh hour at 16:00 must add no call
  // to the two already counted.
  cubit->clearTables();
  EXPECT_EQ(cubit->state(), TableState{});
  timers->advance(2h);
  EXPECT_EQ(interactor->tableCalls.size(), 2u);
}

TEST(EveryNthHourScheduleTest, NextRunIsMinuteZeroOfTheNextEvenHour) {
  const QDate day(2026, 12, 15);
  // The next run is strictly later than the given time: 10:00 sharp gives 12:00, since returning
  // 10:00 again would repeat the same moment. From 23:10 the next even hour is 0:00 of the
  // following day.
  const std::vector<std::pair<QTime, QDateTime>> cases = {
      {QTime(9, 30), QDateTime(day, QTime(10, 0))},
      {QTime(10, 0), QDateTime(day, QTime(12, 0))},
      {QTime(11, 59, 59), QDateTime(day, QTime(12, 0))},
      {QTime(23, 10), QDateTime(day.addDays(1), QTime(0, 0))},
  };
  for (const auto& [from, expected] : cases)
    EXPECT_EQ(EveryNthHourSchedule::nextRun(QDateTime(day, from), 2), expected)
        << from.toString().toStdString();
}

TEST(SelectTableCubitTest, NoneKeepsTheChoiceAndTheDisabledTableNeverChanges) {
  // The first argument is the disabled table and the second the initial choice; the expected state
  // below lists them the other way round.
  SelectTableCubit cubit(u"t9"_s, u"t1"_s);
  cubit.selectTable(u"t2"_s);
  // Selecting nothing does not clear the choice: t2 stays.
  cubit.selectTable(std::nullopt);
  EXPECT_EQ(cubit.state(), (SelectTableState{u"t2"_s, u"t9"_s}));
}

// ---- payment facade

class FakePaymentRepository final : public PaymentRepository {
 public:
  std::optional<QString> terminal;
  bool failPayments = false;
  std::vector<PaymentRequest> payments;
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest r) override {
    // Recorded before the failure check, so a declined payment is counted too.
    payments.push_back(r);
    if (failPayments) throw std::runtime_error("declined by server");
    co_return BaseResponse<PlaceOrderRes>{.isSuccess = true};
  }
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentGiftCard(PaymentRequest) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<SplitPaymentRes>> splitPayment(SplitPaymentRequest) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> cancelPayment(CancelPaymentRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> signTransaction(QString, SignTransactionRequest) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<OrderTransaction>> getOrderTransaction(QString) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<PaymentTerminalDevice>>> paymentTerminals() override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> batchClose(BatchCloseRequest) override { co_return {}; }
  std::optional<QString> getSelectedPaymentTerminal() override { return terminal; }
  void savePaymentTerminalDevice(QString id) override { terminal = id; }
  void removePaymentTerminalDevice() override { terminal.reset(); }
};

class TableDiscountRepository final : public DiscountRepository {
 public:
  std::vector<std::pair<QString, std::vector<QString>>> asked;  // shop, ids
  QCoro::Task<BaseListResponse<Discount>> getDiscounts(QString shopId, std::optional<QString>,
                                                       std::optional<QString>,
                                                       std::vector<QString> ids) override {
    // Keeps the shop and the ids so a test can see that the facade passes each argument to its
    // proper place.
    asked.emplace_back(shopId, ids);
    co_return BaseListResponse<Discount>{.data = std::vector<Discount>{}, .isSuccess = true};
  }
  QCoro::Task<BaseListResponse<Coupon>> getCoupons(std::optional<QString>, std::optional<QString>,
                                                   std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<Coupon>> getCoupon(QString, std::optional<QString>,
                                              std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<Discount>> updateDiscount(UpdateDiscountRequest) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> deleteDiscount(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<DiscountItemRes>> createDiscountItem(
      CreateDiscountItemRequest) override {
    co_return {};
  }
};

// Calls that would need a server throw, so a facade method that is meant to answer locally fails
// the test if it makes one. Those throwing methods are not coroutines, so the error appears at the
// call itself.
class NoServerAuth final : public AuthRepository {
 public:
  explicit NoServerAuth(std::shared_ptr<DataManager> data) : data_(std::move(data)) {}
  QCoro::Task<BaseListResponse<Shop>> login(LoginRequest) override {
    throw std::logic_error("server");
  }
  QCoro::Task<BaseResponse<LoginRes>> selectShop(SelectShopRequest) override {
    throw std::logic_error("server");
  }
  QCoro::Task<BaseResponse<ProfileDto>> getUserInfo() override { throw std::logic_error("server"); }
  QCoro::Task<BaseResponse<LoginRes>> switchAccount(SwitchAccountRequest) override {
    throw std::logic_error("server");
  }
  QCoro::Task<BaseResponse<bool>> verifyPassword(VerifyPasswordRequest) override {
    throw std::logic_error("server");
  }
  QCoro::Task<BaseResponse<VerifyManagerRes>> verifyManager(VerifyPasswordRequest) override {
    throw std::logic_error("server");
  }
  QCoro::Task<> saveToken(QString) override { co_return; }
  QCoro::Task<std::optional<QString>> getAccessToken() override { co_return std::nullopt; }
  QCoro::Task<bool> isLoggedIn() override { co_return false; }
  // Reading and saving the shop go to the data manager given at construction, so a shop saved
  // directly in the store is visible through this repository.
  std::optional<Shop> getShop() override { return data_->getShop(); }
  QCoro::Task<> saveShop(Shop shop) override { co_await data_->saveShop(shop); }
  std::optional<UserCache> getUserCache() override { return std::nullopt; }
  QCoro::Task<> saveUserCache(UserCache) override { co_return; }
  DeviceInformation getDeviceInfo() override { return {}; }
  void logout() override {}

 private:
  std::shared_ptr<DataManager> data_;
};

TEST(PaymentInteractorTest, ForwardsToTheRepositoriesAndPassesFailuresOn) {
  zelmora_test::TempDataManager store;
  auto payments = std::make_shared<FakePaymentRepository>();
  auto discounts = std::make_shared<TableDiscountRepository>();
  PaymentInteractorImpl facade(
      PaymentInteractorDeps{.payments = payments,
                            .auth = std::make_shared<NoServerAuth>(store.data),
                            .data = store.data,
                            .discounts = discounts});

  // Local answers need no server.
  EXPECT_EQ(facade.getCurrency(), Currency::usd);
  store.data->preferences().saveCurrency(Currency::vnd);
  // The currency was changed in the preferences behind the facade's back, so this shows that it
  // reads the value anew and does not keep the earlier usd.
  EXPECT_EQ(facade.getCurrency(), Currency::vnd);
  EXPECT_FALSE(facade.getShop().has_value());
  Shop shop;
  shop.shopId = u"s1"_s;
  runTask(store.data->saveShop(shop));
  EXPECT_EQ(facade.getShop()->shopId, u"s1"_s);

  EXPECT_EQ(facade.getSelectedPaymentTerminal(), std::nullopt);
  facade.savePaymentTerminalDevice(u"term-1"_s);
  EXPECT_EQ(facade.getSelectedPaymentTerminal(), u"term-1"_s);
  facade.removePaymentTerminalDevice();
  EXPECT_EQ(facade.getSelectedPaymentTerminal(), std::nullopt);

  // The facade takes the ids first and the shop second, while the repository takes the shop first,
  // so the recorded pair shows the reordering.
  runTask(facade.getDiscounts({u"d1"_s, u"d2"_s}, u"s1"_s));
  ASSERT_EQ(discounts->asked.size(), 1u);
  EXPECT_EQ(discounts->asked[0], std::make_pair(u"s1"_s, std::vector<QString>{u"d1"_s, u"d2"_s}));

  PaymentRequest request;
  payments->failPayments = true;
  // Catching by hand allows the message to be compared as well as the type. If nothing is thrown,
  // ADD_FAILURE reports it.
  try {
    runTask(facade.paymentOrder(request));
    ADD_FAILURE() << "the failure was swallowed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "declined by server");
  }
  // One recorded request means that the facade did not try again after the failure.
  EXPECT_EQ(payments->payments.size(), 1u);
}

}  // namespace
}  // namespace zelmora
