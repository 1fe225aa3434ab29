/*
 * Exercises the shell of the app from start-up to sign-out: the start-up steps, the navigation
 * helpers, the route observers, the root widget and the first screen. Most dependencies are
 * lambdas that append a word to a QStringList, so a test can compare the whole list to check which
 * calls ran and in what order. Coroutines are either run to their end with runTask, or left
 * running and watched with qWaitFor, which keeps the Qt event loop turning. AppNavigate and
 * ErrorRouting hold state that outlives a test, so whoever sets it puts it back or clears it at
 * the end.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/common/utils/error_routing.h"
#include "app/common/wrappers/notification_badge_services/notification_badge_service.h"
#include "app/presentation/app/app_init.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/app/start_up_sequence.h"
#include "app/presentation/common/app_connectivity/app_connectivity_cubit.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_observers.h"
#include "app/presentation/routes/routes.h"
#include "named_pages.h"
#include "realtime_test_support.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Writes its name down before it can fail, so a failing step still appears in the order. The
// caller keeps the list behind the pointer alive until the task has ended.
QCoro::Task<> step(QStringList* order, QString name, bool fail) {
  *order << name;
  // Thrown inside a coroutine, the error is kept in the task and comes out where the task is
  // awaited, not where step is called.
  if (fail) throw std::runtime_error("broken " + name.toStdString());
  co_return;
}

// What the error routing writes, through a logger of the test's own while this lives.
struct RoutedErrors {
  // Installs the logger last, once its sink and directory are set, and remembers the one it
  // replaces.
  RoutedErrors() {
    Logger::Options options;
    // Captures this, so the object has to stay at its address while the logger is in use. One call
    // of the sink adds one entry to blocks.
    options.console = [this](const QByteArray& bytes) { blocks << QString::fromUtf8(bytes); };
    options.file.supportDir = dir.path();
    log = std::make_unique<Logger>(options);
    previous = ErrorRouting::setLogger(log.get());
  }
  // Runs before the members are destroyed, so the routing does not keep a pointer to a logger that
  // is gone.
  ~RoutedErrors() { ErrorRouting::setLogger(previous); }

  // Declared before log, as blocks is, and so destroyed after it: the directory and the list
  // outlive the logger that writes to them.
  QTemporaryDir dir;
  QStringList blocks;
  std::unique_ptr<Logger> log;
  Logger* previous = nullptr;
};

// Configuration (with the services) and the local store stop start-up with their error; any
// other failing step is logged and start-up goes on to the root.
TEST(StartUpTest, StepsRunInOrderAndOnlyConfigurationAndStoreStopStartUp) {
  // The position in this list is the number used for failing below: 0 to 5 are made by step, 6 is
  // the root and 7 the background step.
  const QStringList all = {u"configuration"_s, u"window"_s, u"store"_s, u"platform"_s,
                           u"sound"_s,         u"voice"_s,  u"root"_s,  u"background"_s};
  // What start-up does when the step at index failing throws; -1 stands for a run in which none
  // does.
  struct Expected {
    int failing;
    QString logged;  // the one error line; empty: none
    bool stops;
  };
  const std::vector<Expected> cases = {
      {-1, {}, false},
      {0, {}, true},
      {1, u"[APP] start-up step window failed: broken window"_s, false},
      {2, {}, true},
      {3, u"[APP] start-up step platform services failed: broken platform"_s, false},
      {4, u"NotificationSoundService init failed: broken sound"_s, false},
      {5, u"NotificationVoiceService init failed: broken voice"_s, false},
      {6, u"[APP] start-up step root failed: broken root"_s, false},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.failing);
    QStringList order, errors;
    // Copies i, because it is a parameter of make and is gone when the step is called; the list
    // and the case live for the whole round, so references to them do.
    auto make = [&](int i) {
      return [&order, &all, i, &c]() { return step(&order, all[i], i == c.failing); };
    };
    // The first six go in by position, in the order of the names above. The two left empty are
    // filled next, since their bodies differ from step.
    StartUpSteps steps{make(0), make(1), make(2), make(3), make(4), make(5), {}, {}};
    steps.runRoot = [&] {
      order << u"root"_s;
      // The root step is a plain function, so this error leaves the call itself and not an awaited
      // task.
      if (c.failing == 6) throw std::runtime_error("broken root");
    };
    steps.background = [&]() -> QCoro::Task<> {
      order << u"background"_s;
      co_return;
    };
    std::optional<std::string> thrown;
    try {
      // runTask hands on the error that ended the task, and the catch below keeps its text for
      // comparison.
      zelmora_test::runTask(runStartUp(std::move(steps), [&](LogLevel level, const QString& line) {
        // Lines of other levels are let through uncounted, so the comparison below is about errors
        // alone.
        if (level == LogLevel::error) errors << line;
      }));
    } catch (const std::exception& error) {
      thrown = error.what();
    }
    // With failing 2 the order is mid(0, 3), that is configuration, window and store, and the text
    // thrown is "broken store".
    if (c.stops) {
      // Nothing after the failing step ran, and the error is the caller's to route.
      EXPECT_EQ(order, all.mid(0, c.failing + 1));
      EXPECT_EQ(thrown, "broken " + all[c.failing].toStdString());
      EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    } else {
      // The failing step is in the list too, since it writes its name first. With failing 6 the
      // background step still follows the failed root.
      EXPECT_EQ(order, all);
      EXPECT_EQ(thrown, std::nullopt);
      EXPECT_EQ(errors, c.logged.isEmpty() ? QStringList() : QStringList{c.logged});
    }
  }
}

// The last step is not awaited: start-up ends while it still runs, and its failure is logged
// once through the error routing.
TEST(StartUpTest, TheBackgroundStepRunsOnAfterStartUpAndItsFailureIsLogged) {
  // In place before start-up begins, because the failure comes only after runStartUp has returned.
  RoutedErrors routed;
  QStringList& blocks = routed.blocks;
  zelmora_test::CoroGate gate;
  bool rootRan = false;
  // The other steps stay unset, and start-up still reaches the root.
  StartUpSteps steps;
  steps.runRoot = [&] { rootRan = true; };
  // After the await the body uses nothing captured. Captures live in the lambda object and not in
  // the coroutine frame, and the steps were handed to a start-up that has ended by then.
  steps.background = [&gate]() -> QCoro::Task<> {
    co_await gate.wait();
    throw std::runtime_error("time zones unreadable");
  };
  zelmora_test::runTask(runStartUp(std::move(steps)));
  // The gate is still closed here: runTask came back although the background step is waiting, and
  // nothing has been logged.
  EXPECT_TRUE(rootRan);
  EXPECT_TRUE(blocks.isEmpty());
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !blocks.isEmpty(); }, 5000));
  // The wait ends at the first block; the count then checks that the one failure did not write
  // two.
  ASSERT_EQ(blocks.size(), 1);
  EXPECT_TRUE(blocks[0].contains(u"⛔ unhandled: time zones unreadable"_s))
      << blocks[0].toStdString();
}

using zelmora_test::namedPages;

// Takes one navigator through the static helpers. The pages from namedPages carry their route and
// a further word in objectName, as in "/servingOrder pushed", which tells how a page was reached
// as well as which page it is.
TEST(AppNavigateTest, AwaitedResultsAndStackResets) {
  RouteTable table = namedPages();
  Navigator navigator;
  navigator.resize(300, 200);
  AppNavigate::setRoot(&navigator, &table);
  // The KDS helpers ask this switch which screen to open: with false pushKds shows /servingOrder,
  // with true popServingOrder further down shows /kds.
  AppNavigate::setKdsSwitch([] { return false; });
  AppNavigate::openNamed(RouteName::home, HomeArgs{});

  // start leaves the push waiting for its page's result, so the test can go on and close the page
  // itself. The page is already on top when the call returns.
  auto picked = zelmora_test::start(AppNavigate::pushNamed<QString>(RouteName::setting));
  EXPECT_EQ(navigator.top()->settings().name, RouteName::setting);
  // The value given to pop becomes the result of the waiting push, wrapped in an optional.
  navigator.pop(u"done"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picked->done; }, 2000));
  EXPECT_EQ(picked->get(), std::optional<QString>(u"done"_s));

  AppNavigate::popHome();  // already on top: nothing changes
  EXPECT_EQ(navigator.depth(), 1);
  // Puts /payment over /home, depth 2, so that this time popHome has a page to remove.
  AppNavigate::openNamed(RouteName::payment);
  AppNavigate::popHome();
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(navigator.top()->widget()->objectName(), u"/home first"_s);

  AppNavigate::pushKds();
  EXPECT_EQ(navigator.top()->widget()->objectName(), u"/servingOrder pushed"_s);
  EXPECT_EQ(navigator.depth(), 2);
  // Goes from two pages to one: both /home and /servingOrder are gone and /startShift stands
  // alone, built with the word passed here.
  AppNavigate::popStartShift(u"closed"_s);
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(navigator.top()->widget()->objectName(), u"/startShift closed"_s);
  AppNavigate::setKdsSwitch([] { return true; });
  AppNavigate::popServingOrder();
  EXPECT_EQ(navigator.top()->widget()->objectName(), u"/kds root"_s);
  // Replaces the page on top instead of adding one, so the depth stays 1.
  AppNavigate::pushReplacementKds();
  EXPECT_EQ(navigator.depth(), 1);
  // AppNavigate was given plain pointers to two locals of this test; they are cleared before those
  // locals are destroyed.
  AppNavigate::setRoot(nullptr, nullptr);
  AppNavigate::setKdsSwitch({});
}

// Counts how often the home observer fires while pages are opened, popped and replaced. It fires
// when another page covers or replaces /home, and not when /home comes back.
TEST(RouteObserverTest, HomeStopsBeingTheTopPageEndsTheOrderEdit) {
  RouteTable table = namedPages();
  Navigator navigator;
  int resets = 0;
  QStringList lines;
  HomeRouteObserver home([&] { ++resets; });
  RouteLogObserver log([&](const QString& line) { lines << line; });
  navigator.addObserver(&log);
  navigator.addObserver(&home);
  navigator.open(table.generateRoute({RouteName::home, {}}));
  EXPECT_EQ(resets, 0);
  // An overlay does not count as a page: the log compared at the end has no line for its push or
  // its pop either.
  navigator.open(std::make_unique<Route>(
      RouteSettings{u"dialog"_s}, [] { return new QWidget; }, Route::Kind::overlay));
  EXPECT_EQ(resets, 0) << "a dialog over home sends nothing";
  navigator.pop();
  navigator.open(table.generateRoute({RouteName::payment, {}}));
  EXPECT_EQ(resets, 1);
  navigator.pop();
  EXPECT_EQ(resets, 1) << "popping /payment back to /home sends nothing";
  // Here /home is removed rather than covered, which counts the same and makes the second reset.
  navigator.replace(table.generateRoute({RouteName::table, {}}));
  EXPECT_EQ(resets, 2);
  // Four page changes give five lines, because a pop writes one line for the page that left and
  // one for the page below it.
  EXPECT_EQ(lines, (QStringList{u"[ROUTE OBSERVER] didPush screenName /home"_s,
                                u"[ROUTE OBSERVER] didPush screenName /payment"_s,
                                u"[ROUTE OBSERVER] didPop screenName /payment"_s,
                                u"[ROUTE OBSERVER] didPop previousRoute /home"_s,
                                u"[ROUTE OBSERVER] didReplace new screenName /table"_s}));
}

// Takes one root through sign-out, sign-in, two account switches and a shift renewal. The list is
// cleared between them, so each comparison sees the calls of one transition.
TEST(AppRootTest, SignOutResetsInOrderAndShowsOnboarding) {
  RouteTable table = namedPages();
  QStringList calls;
  AppRootDeps deps;
  deps.routes = &table;
  deps.initialRoute = RouteName::home;
  // Keeps only the pointer to the name, which is enough because the names passed in are string
  // literals and last for the whole program.
  auto record = [&](const char* name) {
    return [&calls, name] { calls << QString::fromUtf8(name); };
  };
  deps.session.clearSessionHolders = record("holders");
  deps.session.clearTables = record("tables");
  deps.session.removePriceIncludedTax = record("priceIncludedTax");
  deps.session.clearPrintFailures = record("printFailures");
  deps.session.clearPaymentTerminals = record("terminals");
  deps.session.forgetOrderFilters = record("filters");
  deps.session.forgetCustomerData = record("customers");
  // With no user and no shop the text is "keep" and two spaces, which trimmed cuts to "keep"; with
  // both it reads "keep u1 s1".
  deps.session.keepOpenCarts = [&](const QString& user, const QString& shop) {
    calls << (u"keep "_s + user + u' ' + shop).trimmed();
  };
  deps.session.loadSetting = [&]() -> QCoro::Task<> {
    calls << u"setting"_s;
    co_return;
  };
  deps.session.loadShopCatalogue = [&](const QString& id) { calls << u"catalogue "_s + id; };
  deps.session.loadShopExtras = record("extras");
  AppRoot root(std::move(deps));
  root.resize(400, 300);
  ASSERT_EQ(root.navigator()->top()->settings().name, RouteName::home);

  // The open carts are kept before anything is cleared. Nobody has signed in yet, so user and shop
  // are empty.
  root.onLogout();
  EXPECT_EQ(calls, (QStringList{u"keep"_s, u"holders"_s, u"tables"_s, u"priceIncludedTax"_s,
                                u"printFailures"_s, u"terminals"_s, u"filters"_s, u"customers"_s}));
  // Onboarding takes the place of the whole stack, so there is no page to go back to after
  // sign-out.
  EXPECT_EQ(root.navigator()->depth(), 1);
  EXPECT_EQ(root.navigator()->top()->settings().name, RouteName::onboarding);

  calls.clear();
  Shop noId;
  zelmora_test::runTask(root.onLoggedIn(noId));
  EXPECT_TRUE(calls.isEmpty()) << "a shop without id loads nothing";
  Shop shop;
  shop.shopId = u"s1"_s;
  zelmora_test::runTask(root.onLoggedIn(shop));
  // Customer data left from before is forgotten first; only then are the settings and the data of
  // shop s1 loaded.
  EXPECT_EQ(calls, (QStringList{u"customers"_s, u"setting"_s, u"catalogue s1"_s, u"extras"_s}));

  // An account switch to another shop keeps the open carts of the cashier who hands over, in
  // the shop they leave, resets the session holders but keeps the tables and terminals;
  // without an open shift it lands on the start-shift screen.
  calls.clear();
  Shop other;
  other.shopId = u"s2"_s;
  UserInfo lan;
  lan.id = u"u1"_s;
  UserInfo minh;
  minh.id = u"u2"_s;
  // The arguments are the new shop and user, then the old shop and user. So the carts are kept for
  // u1 in s1 while the catalogue is loaded for s2.
  zelmora_test::runTask(root.onSwitchAccount(other, minh, shop, lan));
  EXPECT_EQ(calls,
            (QStringList{u"keep u1 s1"_s, u"holders"_s, u"priceIncludedTax"_s, u"printFailures"_s,
                         u"filters"_s, u"customers"_s, u"catalogue s2"_s, u"setting"_s}));
  EXPECT_EQ(root.navigator()->top()->settings().name, RouteName::startShift);
  // The loader is down again by the time the switch has ended.
  EXPECT_FALSE(root.loaderVisible());
  calls.clear();
  zelmora_test::runTask(root.onSwitchAccount(other, minh, other, minh));
  EXPECT_EQ(calls, (QStringList{u"setting"_s})) << "same user, same shop: settings only";

  // A closed shift while no session is stored signs out.
  calls.clear();
  // Sign-out is recognised by its first call, keep with no user or shop, and by the onboarding
  // page.
  zelmora_test::runTask(root.onRenewShift(u"shift_has_ended"_s));
  EXPECT_EQ(calls.first(), u"keep"_s);
  EXPECT_EQ(root.navigator()->top()->settings().name, RouteName::onboarding);
}

// A realtime connection that cannot be made ends the connection call with its error; started
// unawaited, as the first screen and the sign-in hook do, it is logged once and the root stays.
TEST(AppRootTest, AFailedRealtimeConnectionEndsTheCallWithItsError) {
  // Finds a port on which nobody listens: the probe lets the system pick a free one, and its
  // destruction at the end of the block closes it again.
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    closedPort = probe.serverPort();
  }
  RouteTable table = namedPages();
  AppRootDeps deps;
  deps.routes = &table;
  deps.initialRoute = RouteName::home;
  deps.makeMqttClient = [closedPort] {
    MqttClientOptions options;
    options.brokerUrl = QUrl(u"ws://127.0.0.1:%1"_s.arg(closedPort));
    options.connectTimeout = std::chrono::milliseconds(2000);
    // One attempt, so that the first refusal ends the connection call instead of leading to
    // another try.
    options.maxConnectAttempts = 1;
    // Swallows the client's own lines, which are not what this test looks at.
    options.logSink = [](LogLevel, const QString&) {};
    return std::make_unique<MQTTClientManager>(options);
  };
  AppRoot root(std::move(deps));
  // Awaited, the error reaches the caller with its type.
  EXPECT_THROW(zelmora_test::runTask(root.connectMqtt()), MqttConnectionError);

  // Made only now, so that blocks holds what the unawaited call writes and nothing earlier.
  RoutedErrors routed;
  unawaited(root.connectMqtt());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !routed.blocks.isEmpty(); }, 10000));
  // Lets the event loop run for another 20 ms after the first block. A second report of the same
  // failure would have time to arrive and break the count below.
  bool ticked = false;
  QTimer::singleShot(20, &root, [&] { ticked = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 5000));
  ASSERT_EQ(routed.blocks.size(), 1) << routed.blocks.join(u'\n').toStdString();
  EXPECT_TRUE(routed.blocks[0].contains(u"⛔ unhandled: "_s)) << routed.blocks[0].toStdString();
  EXPECT_TRUE(routed.blocks[0].contains(u"zelmora::MqttConnectionError: "_s))
      << routed.blocks[0].toStdString();
  EXPECT_EQ(root.navigator()->top()->settings().name, RouteName::home);
}

// Codes are matched exactly, case included: shift_has_ended has its own text, but Shift_Has_Ended
// falls to the general "Not in shift" like an unknown code. Three codes share the text for an
// ended shift and two the one for a missing shift.
TEST(AppRootTest, ShiftMessages) {
  const std::vector<std::pair<QString, QString>> cases = {
      {u"not_in_shift"_s,
       u"Your previous shift was automatically closed due to overtime limit. Please start a new shift to continue."_s},
      {u"your_shift_closed"_s,
       u"The shift has already ended. Please start a new shift to continue taking orders."_s},
      {u"shift_already_closed"_s,
       u"The shift has already ended. Please start a new shift to continue taking orders."_s},
      {u"shift_has_ended"_s,
       u"The shift has already ended. Please start a new shift to continue taking orders."_s},
      {u"shift_not_found"_s, u"No active shift found. Please start a new shift to continue."_s},
      {u"order_shift_not_found"_s,
       u"No active shift found. Please start a new shift to continue."_s},
      {u"Shift_Has_Ended"_s, u"Not in shift"_s},
      {u"other"_s, u"Not in shift"_s},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(AppRoot::shiftErrorMessage(code), text) << code.toStdString();
}

// Records the badge calls as text and finishes each at once, so no platform badge is touched.
class CountingBadge final : public NotificationBadgeService {
 public:
  QStringList calls;
  QCoro::Task<> showOnlineOrderCount(int count) override {
    calls << u"show "_s + QString::number(count);
    co_return;
  }
  QCoro::Task<> hideOnlineOrderCount() override {
    calls << u"hide"_s;
    co_return;
  }
};

TEST(AppRootTest, BadgeFollowsTheOnlineOrderCount) {
  RouteTable table = namedPages();
  // Shared with the root, so the test can still read the calls after deps has been moved away.
  auto badge = std::make_shared<CountingBadge>();
  auto notification = zelmora_test::makeNotificationCubit();
  AppRootDeps deps;
  deps.routes = &table;
  deps.initialRoute = RouteName::root;
  deps.badge = badge;
  deps.notification = notification;
  AppRoot root(std::move(deps));
  // A count that repeats leads to no call, and 0 hides the badge instead of showing a zero. Four
  // counts therefore make three calls.
  for (int count : {3, 3, 0, 2}) notification->setCountOnlineOrder(count);
  // Were the second 3 shown again, the first three calls would be "show 3", "show 3" and "hide",
  // and the comparison would fail.
  ASSERT_TRUE(QTest::qWaitFor([&] { return badge->calls.size() == 3; }, 2000));
  EXPECT_EQ(badge->calls, (QStringList{u"show 3"_s, u"hide"_s, u"show 2"_s}));
}

// Says that it reports changes but drops the listener, so during the test the connection state
// moves only when checkInternet is called.
class QuietNetwork final : public NetworkChangeSource {
 public:
  QCoro::Task<QStringList> currentKinds() override { co_return QStringList{u"wifi"_s}; }
  bool reportsChanges() const override { return true; }
  Subscription onChanged(std::function<void(QStringList)>) override { return {}; }
};

// Answers any host the same way. A test flips online between two checks to go from an address to a
// socket error.
class SwitchableResolver final : public HostResolver {
 public:
  bool online = true;
  QCoro::Task<HostLookup> lookup(QString) override {
    HostLookup answer;
    if (online) {
      answer.addresses = {u"127.0.0.1"_s};
    } else {
      answer.error = u"unreachable"_s;
      answer.socketError = true;
    }
    co_return answer;
  }
};

TEST(AppRootTest, ConnectionBannerFollowsReachability) {
  RouteTable table = namedPages();
  auto resolver = std::make_shared<SwitchableResolver>();
  auto connectivity =
      std::make_shared<AppConnectivityCubit>(std::make_shared<QuietNetwork>(), resolver);
  AppRootDeps deps;
  deps.routes = &table;
  deps.initialRoute = RouteName::root;
  deps.connectivity = connectivity;
  AppRoot root(std::move(deps));
  root.show();
  auto* banner = root.connectionBanner();
  // isHidden tells the banner's own state; isVisible would also depend on its parents being shown.
  EXPECT_TRUE(banner->isHidden()) << "reachable at start: no banner";
  // The second false checks that a repeated failure does not add another banner. On true the same
  // widget is hidden but stays in the tree, so the count is 1 in every round.
  for (bool online : {false, false, true}) {
    resolver->online = online;
    zelmora_test::runTask(connectivity->checkInternet());
    EXPECT_EQ(banner->isHidden(), online);
    EXPECT_EQ(root.findChildren<QWidget*>(u"connectionBanner"_s).size(), 1) << "one banner";
  }
  resolver->online = false;
  zelmora_test::runTask(connectivity->checkInternet());
  EXPECT_EQ(root.findChild<QLabel*>(u"connectionBannerText"_s)->text(),
            u"No Internet Connection"_s);
}

// What one run of the first screen did. The hooks from initDeps keep a reference to it, so it has
// to be declared before the screen. routedAt stays -1 until goTo is called, and needs a started
// clock to mean anything.
struct InitRun {
  QStringList calls;
  std::optional<RouteSettings> next;
  QElapsedTimer clock;
  qint64 routedAt = -1;
};

// Builds dependencies that note their calls in run. The flags are copied into the lambdas, while
// run is held by reference.
AppInitDeps initDeps(InitRun& run, bool signedIn, bool withShop, bool withShift, int loadMs,
                     bool canCreateOrder = true) {
  AppInitDeps deps;
  deps.splashMs = 150;
  deps.startBackground = [&run] { run.calls << u"background"_s; };
  deps.configureUpdater = [&run]() -> QCoro::Task<> {
    run.calls << u"updater"_s;
    co_return;
  };
  deps.isLoggedIn = [&run, signedIn, loadMs]() -> QCoro::Task<bool> {
    // Noted before the wait, so the word is in the list as soon as the load begins.
    run.calls << u"session"_s;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(loadMs);
    // Suspends until the timer fires without blocking the event loop, so the splash runs on
    // meanwhile. This wait is what makes a load slow or fast.
    co_await timer;
    // signedIn is read from the lambda after the wait, so the dependencies must live at least as
    // long as the load.
    co_return signedIn;
  };
  // This hook and getCurrentShop note nothing, so the expected lists say nothing about them.
  deps.getUserInfo = [canCreateOrder]() -> QCoro::Task<std::optional<UserInfo>> {
    UserInfo user;
    // The manager role allows creating orders; a user left without a role is not allowed to.
    if (canCreateOrder) user.role = UserRole::manager;
    co_return user;
  };
  deps.getCurrentShop = [withShop]() -> QCoro::Task<std::optional<Shop>> {
    if (!withShop) co_return std::nullopt;
    Shop shop;
    shop.shopId = u"s1"_s;
    co_return shop;
  };
  deps.getCurrentShift = [&run, withShift]() -> QCoro::Task<std::optional<Shift>> {
    run.calls << u"shift"_s;
    if (!withShift) co_return std::nullopt;
    co_return Shift{};
  };
  deps.connectMqtt = [&run] { run.calls << u"mqtt"_s; };
  deps.loadSetting = [&run]() -> QCoro::Task<> {
    run.calls << u"setting"_s;
    co_return;
  };
  deps.loadShopCatalogue = [&run](const QString& id) { run.calls << u"catalogue "_s + id; };
  deps.loadShopExtras = [&run] { run.calls << u"extras"_s; };
  deps.goTo = [&run](const RouteSettings& next) {
    run.next = next;
    run.routedAt = run.clock.elapsed();
  };
  return deps;
}

// The screen moves on when both the splash and the load are over, so the longer one decides: 150
// ms with a load of 10, 400 ms with a load of 400.
TEST(AppInitTest, RoutesAtTheLaterOfSplashAndLoad) {
  struct Case {
    const char* what;
    bool signedIn, withShop, withShift;
    int loadMs;
    QString route;
    QStringList calls;
  };
  // The lists show where a run stops. Signed out or without a shop it ends after the session; with
  // a shop the connection comes first, then the shift, and settings and catalogue load even when
  // there is no shift.
  const std::vector<Case> cases = {
      {"signed out",
       false,
       false,
       false,
       10,
       RouteName::onboarding,
       {u"background"_s, u"updater"_s, u"session"_s}},
      {"no stored shop",
       true,
       false,
       false,
       10,
       RouteName::onboarding,
       {u"background"_s, u"updater"_s, u"session"_s}},
      {"no shift",
       true,
       true,
       false,
       10,
       RouteName::startShift,
       {u"background"_s, u"updater"_s, u"session"_s, u"mqtt"_s, u"shift"_s, u"setting"_s,
        u"catalogue s1"_s, u"extras"_s}},
      {"slow load with shift",
       true,
       true,
       true,
       400,
       RouteName::home,
       {u"background"_s, u"updater"_s, u"session"_s, u"mqtt"_s, u"shift"_s, u"setting"_s,
        u"catalogue s1"_s, u"extras"_s}},
  };
  for (const auto& c : cases) {
    InitRun run;
    AppInit screen(initDeps(run, c.signedIn, c.withShop, c.withShift, c.loadMs));
    // Started before the screen is shown and before the event loop runs, so goTo finds a running
    // clock.
    run.clock.start();
    screen.resize(400, 300);
    screen.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.next.has_value(); }, 5000))
        << c.what << " " << run.calls.join(u',').toStdString() << " loading " << screen.loading()
        << " splash " << screen.splashDone();
    EXPECT_EQ(run.next->name, c.route) << c.what;
    EXPECT_EQ(run.calls, c.calls) << c.what;
    // Only a lower bound, 130 ms for the short loads and 380 ms for the long one. Qt's default
    // coarse timers may fire up to 5 percent early, which is 20 ms out of 400.
    EXPECT_GE(run.routedAt, std::max(150, c.loadMs) - 20) << c.what;
  }
}

// withShift is true, so a shift could be found, yet the hook is not asked for one and the run ends
// at /startShift. The clock is not started here because no time is checked.
TEST(AppInitTest, UserWhoCannotCreateOrdersGetsNoShiftAndStartsAShift) {
  InitRun run;
  AppInit screen(initDeps(run, true, true, true, 10, false));
  screen.resize(400, 300);
  screen.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.next.has_value(); }, 5000));
  EXPECT_EQ(run.next->name, RouteName::startShift);
  EXPECT_FALSE(run.calls.contains(u"shift"_s));
}

}  // namespace
}  // namespace zelmora
