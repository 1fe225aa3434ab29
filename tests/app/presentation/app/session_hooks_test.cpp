// The root's session hooks reached the way the running program reaches them: a shift-closed
// answer of the server and an allow-list event of the realtime broker, over the real session
// stack (HTTP rig and a private mosquitto, both on 127.0.0.1).
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "app/common/di/service_locator.h"
#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/common/utils/secret_registry.h"
#include "app/data/printer_proxy/relay_shop_keys.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/app/session_adapters.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "named_pages.h"
#include "printer_bridge/src/utils/relay_signature.h"
#include "tests/app/presentation/common/order/order_fakes.h"
#include "tests/app/presentation/features/session_rig.h"
#include "tests/support/memory_secret_slots.h"
#include "tests/support/mqtt_peers.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using zelmora::AppRoot;
using zelmora::AppRootDeps;
namespace RouteName = zelmora::RouteName;
using zelmora::RouteSettings;

// Signs in at `shop` through the rig, as the sign-in screen does.
void signIn(SessionRig& rig, zelmora::Shop shop) {
  rig.serveSignIn({shop});
  runTask(rig.user->login(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s, {}));
  runTask(rig.user->selectShop(rig.user->state().shops->front()));
  ASSERT_TRUE(runTask(rig.user->isLoggedIn()));
}

// What the holder module wires: the pipeline's shift signal reaches the session holder, held
// weakly (the holder owns the pipeline through its repositories).
void wireShiftRenewal(SessionRig& rig) {
  rig.session->onRenewShift([weak = std::weak_ptr(rig.user)](const QString& code) {
    if (auto user = weak.lock()) user->renewShift(code);
  });
}

QString topName(AppRoot& root) {
  auto* top = root.navigator()->top();
  return top && top->widget() ? top->widget()->objectName() : QString();
}

TEST(SessionHooksTest, AShiftClosedAnswerWhileSignedInOpensStartShiftWithItsReason) {
  SessionRig rig;
  signIn(rig, sampleShop("s1", "Cafe"));
  wireShiftRenewal(rig);

  zelmora::RouteTable table = namedPages();
  AppRootDeps deps;
  deps.user = rig.user;
  deps.routes = &table;
  deps.initialRoute = RouteName::home;
  auto* root = rig.mount(new AppRoot(std::move(deps)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.user->delegate != nullptr; }, 2000));

  const auto closed = refusal(400, "shift_has_ended");
  for (const char* path :
       {"/api/v1/kiosk/management/shift/summary", "/api/v1/kiosk/management/shift/s1",
        "/api/v2/kiosk/management/shift/s1"})
    rig.server.route("GET", path, closed);
  EXPECT_FALSE(runTask(rig.user->getCurrentShift()).has_value());

  const QString reason =
      u"The shift has already ended. Please start a new shift to continue taking orders."_s;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return topName(*root).startsWith(RouteName::startShift); }, 3000))
      << topName(*root).toStdString();
  EXPECT_EQ(topName(*root), RouteName::startShift + u" "_s + reason);
  EXPECT_EQ(root->navigator()->depth(), 1) << "the start-shift screen replaces the stack";
  EXPECT_EQ(rig.lastToast(), reason);
  EXPECT_TRUE(runTask(rig.user->isLoggedIn())) << "a closed shift keeps the session";
}

// A cash count or cash-safe move refused because the shift closed reaches no callback: the
// root's shift renewal takes the loading overlay away and opens the start-shift screen.
TEST(SessionHooksTest, AShiftClosedCashOperationLeavesItToTheRootsShiftRenewal) {
  SessionRig rig;
  signIn(rig, sampleShop("s1", "Cafe"));
  wireShiftRenewal(rig);
  zelmora::RouteTable table = namedPages();
  AppRootDeps deps;
  deps.user = rig.user;
  deps.routes = &table;
  deps.initialRoute = RouteName::home;
  auto* root = rig.mount(new AppRoot(std::move(deps)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.user->delegate != nullptr; }, 2000));

  auto cubit = std::make_shared<zelmora::ShiftManagementCubit>(
      std::make_shared<zelmora::ShiftInteractorImpl>(rig.shifts, rig.payments));
  const auto closed = refusal(400, "shift_has_ended");
  for (const char* path :
       {"/api/v1/kiosk/management/shift/summary", "/api/v1/kiosk/management/shift/s1",
        "/api/v2/kiosk/management/shift/s1"})
    rig.server.route("GET", path, closed);
  struct Operation {
    const char* name;
    const char* path;
    std::function<QCoro::Task<>(zelmora::Completion)> run;
  } operations[] = {
      {"cash count", "/api/v1/kiosk/management/shift/add-cash-count",
       [&](zelmora::Completion done) {
         return cubit->addCashCount(std::move(done), {.shopId = u"s1"_s, .cashCount = 8500});
       }},
      {"cash safe", "/api/v1/kiosk/management/shift/cash-safe",
       [&](zelmora::Completion done) {
         return cubit->addCashSafe(u"user-manager"_s, std::move(done), u"Drawer Balance"_s,
                                   zelmora::CashSafeTransactionType::deposits, 8500);
       }},
  };
  for (auto& op : operations) {
    SCOPED_TRACE(op.name);
    zelmora::AppNavigate::pushNamedAndRemoveAll(RouteName::home);  // as at the start
    ASSERT_TRUE(QTest::qWaitFor([&] { return topName(*root).startsWith(RouteName::home); }, 3000));
    rig.server.route("PUT", op.path, closed);
    root->showLoading();  // the page's loader while the request runs
    int answers = 0;
    runTask(op.run([&](std::optional<QString>) { ++answers; }));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return topName(*root).startsWith(RouteName::startShift); }, 3000))
        << topName(*root).toStdString();
    EXPECT_EQ(answers, 0) << "no callback for a shift-closed answer";
    EXPECT_FALSE(root->loaderVisible());
  }
}

// The allow-list arrives on the shop's realtime topic; only an address that is known and not on
// an enforced, non-empty list signs the device out.
TEST(SessionHooksTest, AnAllowListEventSignsOutOnlyOnADefiniteAnswer) {
  MosquittoBroker broker;
  ASSERT_TRUE(broker.start()) << broker.lastError().toStdString();
  // Declared before the rig: the root, a child of the rig's window, uses them until it goes.
  QStringList clientLog;
  std::optional<QString> address = u"198.51.100.7"_s;
  int asked = 0;
  SessionRig rig;
  rig.store.data->preferences()
      .saveFirstOpenApp();  // not the first run: the root keeps the session
  signIn(rig, sampleShop("s1", "Cafe"));
  zelmora::RouteTable table = namedPages();
  AppRootDeps deps;
  deps.user = rig.user;
  deps.data = rig.store.data;
  deps.routes = &table;
  deps.initialRoute = RouteName::home;
  deps.makeMqttClient = [&] {
    auto options = zelmora::productionMqttOptions(broker.wsUrl());
    options.brokerUrl = QUrl(broker.wsUrl());
    options.connectTimeout = std::chrono::milliseconds(3000);
    options.logSink = [&clientLog](zelmora::LogLevel, const QString& line) { clientLog << line; };
    return std::make_unique<zelmora::MQTTClientManager>(options);
  };
  deps.publicIp = [&]() -> QCoro::Task<std::optional<QString>> {
    ++asked;
    co_return address;
  };
  auto* root = rig.mount(new AppRoot(std::move(deps)));
  runTask(root->connectMqtt());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return clientLog.filter(u"onSubscribed"_s).size() == 5; }, 5000))
      << clientLog.join(u'\n').toStdString();

  auto publish = [&](const char* list, bool enforced) {
    const QByteArray body = R"({"event":"ip_whitelist_change","result":{"ipWhitelist":)" +
                            QByteArray(list) + R"(,"isCheckIpWhitelist":)" +
                            (enforced ? "true" : "false") + "}}";
    ASSERT_TRUE(broker.publish(u"ip_whitelist_s1"_s, body));
  };

  publish(R"(["198.51.100.7"])", true);  // on the list
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 3000))
      << clientLog.join(u'\n').toStdString();
  publish("[]", true);  // an empty list is not enforced: the address is not even asked
  publish(R"(["198.51.100.7"])", false);  // nor is a list that is switched off
  address.reset();                        // unknown address: no proof of being outside
  publish(R"(["198.51.100.7"])", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 2; }, 3000));
  EXPECT_EQ(topName(*root), RouteName::home);
  EXPECT_TRUE(runTask(rig.user->isLoggedIn()));

  address = u"203.0.113.9"_s;  // known and outside
  publish(R"(["198.51.100.7"])", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return topName(*root) == RouteName::onboarding; }, 3000))
      << topName(*root).toStdString();
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(runTask(rig.user->isLoggedIn()));
  EXPECT_EQ(root->navigator()->depth(), 1);
  EXPECT_EQ(rig.lastToast(), u"Your network is not on the list of allowed access!"_s);
  EXPECT_EQ(root->realtime(), nullptr) << "sign-out ends the realtime connection";
}

}  // namespace
}  // namespace zelmora_test

namespace zelmora::order_test {
namespace {

// The reactions the root gets over the registered sale holders.
class SaleReactionsTest : public OrderFixture {
 protected:
  SaleReactionsTest() {
    locator.registerSingleton<CartBloc>(cart);
    locator.registerSingleton<OrderBloc>(bloc);
    reactions = sessionReactionsFrom(locator);
  }
  ServiceLocator locator;
  SessionReactions reactions;
};

TEST_F(SaleReactionsTest, LeavingHomeEndsTheOrderEditAndSignOutEmptiesTheCart) {
  zelmora::RouteTable table = zelmora_test::namedPages();
  AppRootDeps deps;
  deps.routes = &table;
  deps.initialRoute = RouteName::home;
  deps.session = reactions;
  AppRoot root(std::move(deps));
  root.resize(400, 300);

  ASSERT_EQ(load(), qs("none"));
  ASSERT_TRUE(cart->activeCart().isEdit);
  // Another page over the sale screen.
  auto pushed = zelmora_test::start(AppNavigate::pushNamed<QString>(RouteName::onboarding));
  EXPECT_FALSE(bloc->isEditOrder());
  EXPECT_FALSE(cart->activeCart().isEdit) << "the edit cart is dropped";

  cart->add(AddItemEvent{record("tea", 30000)});
  ASSERT_EQ(cart->itemQuantity(), 1);
  root.onLogout();
  EXPECT_EQ(cart->itemQuantity(), 0);
  EXPECT_FALSE(bloc->isEditOrder());
}

}  // namespace
}  // namespace zelmora::order_test

namespace zelmora {
namespace {

// Start-up, sign-in and a shop switch all load the shop through this hook: the print relay
// signs with that shop's key from then on.
TEST(RelayKeyReactionsTest, LoadingAShopHandsItsKeyToThePrintRelay) {
  auto keys = std::make_shared<RelayShopKeys>(std::make_shared<zelmora_test::MemorySecretSlots>());
  const QByteArray first = *zelmora_test::runTask(keys->ensureKey(QStringLiteral("s1"))).key;
  const QByteArray second = *zelmora_test::runTask(keys->ensureKey(QStringLiteral("s2"))).key;
  ServiceLocator locator;
  locator.registerSingleton<RelayShopKeys>(keys);
  const SessionReactions reactions = sessionReactionsFrom(locator);
  ASSERT_TRUE(reactions.loadShopCatalogue);

  reactions.loadShopCatalogue(QStringLiteral("s1"));
  EXPECT_EQ(printer_bridge::relay_signature::currentShopKey(), first);
  reactions.loadShopCatalogue(QStringLiteral("s2"));
  EXPECT_EQ(printer_bridge::relay_signature::currentShopKey(), second);
  printer_bridge::relay_signature::setShopKeyProvider({});
  SecretRegistry::set(SecretRegistry::Slot::relayShopKey, std::nullopt);
}

}  // namespace
}  // namespace zelmora
