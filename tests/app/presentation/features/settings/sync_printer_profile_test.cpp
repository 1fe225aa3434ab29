// The printer-profile holder (support marking, loads, the change check across a restart) and
// the profile sheet of the Printers page, over a real print state holder and store.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>

#include <map>
#include <memory>
#include <stdexcept>

#include "app/common/utils/logger.h"
#include "app/data/datasources/local/app_preferences.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/small_ticket_printer.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/settings/bloc/sync_printer_profile_cubit.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/sync_printer_profile_view.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/common/refusing_station_store.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora::profile_test {
namespace {

using zelmora_test::CoroGate;
using zelmora_test::runTask;

// Only a TCP station gets an address, and its port stays at the default, which the sheet later
// shows as 9100. The name is made from the id, so "st-k-usb" is shown as "Station st-k-usb".
POSPrinterDevice profileStation(const char* id, ConnectionType type = ConnectionType::tcp,
                                std::vector<BillType> bills = {BillType::customer_receipt}) {
  POSPrinterDevice s;
  s.id = QString::fromLatin1(id);
  s.name = u"Station "_s + s.id;
  s.type = type;
  if (type == ConnectionType::tcp) s.ip = u"127.0.0.1"_s;
  s.billTypes = std::move(bills);
  return s;
}

// A null id leaves the profile's id unset, which is different from an empty one. The printerIds
// follow the order of the stations and must be collected before the vector is moved into the
// profile at the end.
PrinterProfile profileOf(const char* id, const char* name, std::vector<POSPrinterDevice> printers) {
  PrinterProfile p;
  if (id) p.id = QString::fromLatin1(id);
  p.name = QString::fromUtf8(name);
  for (const auto& s : printers) p.printerIds.push_back(s.id);
  p.printType = u"all"_s;
  p.printers = std::move(printers);
  return p;
}

// Keeps order and repeats, so comparing two results also checks the sequence of the stations and
// not just which ones are there.
std::vector<QString> idsOf(const std::vector<POSPrinterDevice>& stations) {
  std::vector<QString> ids;
  for (const auto& s : stations) ids.push_back(s.id);
  return ids;
}

// The server's profiles: each call answers what `answer` gives for its number (1, 2, ...), after
// its gate when one is set; `answer` may throw.
class ProfileServer final : public AppInteractor {
 public:
  // Until a test replaces it, every call succeeds with an empty list. That is not the same as a
  // response whose data is unset, which one of the tests covers separately.
  std::function<BaseListResponse<PrinterProfile>(int)> answer = [](int) {
    return BaseListResponse<PrinterProfile>{.data = std::vector<PrinterProfile>{}};
  };
  // Keyed by call number. A gate has to be in the map before its call starts, because the call
  // looks for it once and does not look again.
  std::map<int, std::shared_ptr<CoroGate>> gates;
  int calls = 0;

  // The closure holds its own copy of the list, so every later call gives the same profiles,
  // whatever the caller does with its own.
  void serve(std::vector<PrinterProfile> profiles) {
    answer = [profiles](int) { return BaseListResponse<PrinterProfile>{.data = profiles}; };
  }

  QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() override { co_return {}; }
  QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() override { co_return {}; }
  QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() override { co_return {}; }
  QCoro::Task<bool> isZuzu() override { co_return false; }
  // The number is taken before the wait, so two loads in flight keep their own numbers and can be
  // finished in either order by opening their gates. `answer` runs only after the gate, and an
  // exception from it reaches whoever awaits the task.
  QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() override {
    const int call = ++calls;
    const auto gate = gates.find(call);
    if (gate != gates.end()) co_await gate->second->wait();
    co_return answer(call);
  }
  QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() override { co_return {}; }
};

// A logger of its own whose console the test reads.
struct ProfileLog {
  ProfileLog() {
    Logger::Options options;
    options.console = [this](const QByteArray& bytes) { blocks << QString::fromUtf8(bytes); };
    options.file.supportDir = dir.path();
    log = std::make_unique<Logger>(options);
  }
  // Counts console blocks that contain the text, not occurrences: a block that has it twice still
  // counts as one.
  int count(const QString& text) const { return blocks.filter(text).size(); }
  // The order of these members matters. The logger is declared last and so destroyed first, while
  // the folder it was given and the list its console callback fills still exist.
  QTemporaryDir dir;
  QStringList blocks;
  std::unique_ptr<Logger> log;
};

// The model is captured by value and answered on each request; left empty, it stands for a device
// without a built-in printer. The logger stays owned by the caller and must outlive the holder,
// and each caller closes the holder when done.
std::shared_ptr<SyncPrinterProfileCubit> holderOver(std::shared_ptr<DataManager> data,
                                                    std::shared_ptr<ProfileServer> server,
                                                    Logger* log = nullptr,
                                                    QString model = QString()) {
  return std::make_shared<SyncPrinterProfileCubit>(
      SyncPrinterProfileDeps{.data = std::move(data),
                             .app = std::move(server),
                             .builtInPrinterModel = [model] { return model; },
                             .log = log});
}

// Support depends on the station's type and the device's model together. A sunmi_internal station
// needs the model "sunmi", so both "" and "pax" leave it unsupported, while the network, USB,
// Bluetooth and proxy types are supported even with an empty model.
TEST(SyncPrinterProfileMarkingTest, OnlyBuiltInStationsOfADeviceWithoutOneAreUnsupported) {
  const struct {
    ConnectionType type;
    const char* model;
    bool supported;
  } cases[] = {
      {ConnectionType::sunmi_internal, "", false},
      {ConnectionType::sunmi_internal, "pax", false},
      {ConnectionType::sunmi_internal, "sunmi", true},
      {ConnectionType::tcp, "", true},
      {ConnectionType::usb, "", true},
      {ConnectionType::blt, "", true},
      {ConnectionType::pos_proxy, "", true},
      {ConnectionType::tcp, "sunmi", true},
  };
  zelmora_test::TempDataManager store;
  auto server = std::make_shared<ProfileServer>();
  for (const auto& c : cases) {
    SCOPED_TRACE(toJson(c.type) + " / " + c.model);
    auto holder = holderOver(store.data, server, nullptr, QString::fromLatin1(c.model));
    POSPrinterDevice station = profileStation("s", c.type);
    station.isSupportDevice = !c.supported;  // the marking sets it either way
    const auto marked = holder->getSupportPrinter({profileOf("p", "P", {station})});
    EXPECT_EQ(marked.front().printers.front().isSupportDevice, c.supported);
    holder->close();
  }

  auto holder = holderOver(store.data, server);
  // Marking must neither sort nor filter. Profile "b" stays ahead of "a", and the unsupported b2
  // keeps its place between b1 and b3, since the sheet shows such stations as dimmed rows.
  const auto marked = holder->getSupportPrinter(
      {profileOf("b", "B",
                 {profileStation("b1"), profileStation("b2", ConnectionType::sunmi_internal),
                  profileStation("b3", ConnectionType::usb)}),
       profileOf("a", "A", {profileStation("a1")})});
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_EQ(marked[0].id, u"b"_s);
  EXPECT_EQ(idsOf(marked[0].printers), (std::vector<QString>{u"b1"_s, u"b2"_s, u"b3"_s}));
  EXPECT_EQ(marked[1].id, u"a"_s);
  holder->close();
}

TEST(SyncPrinterProfileMarkingTest, OnlyStationsThatCanAllBeStoredAreApplied) {
  POSPrinterDevice builtIn = profileStation("x", ConnectionType::sunmi_internal);
  // These profiles do not go through getSupportPrinter, so the mark it would set is put on by
  // hand.
  builtIn.isSupportDevice = false;
  // Shares the id "a" with a TCP station in one case below. The unsupported station drops out
  // before ids are compared, so one "a" is left and the profile is applied; two supported stations
  // called "a" refuse the whole profile instead.
  POSPrinterDevice sameIdBuiltIn = builtIn;
  sameIdBuiltIn.id = u"a"_s;
  const struct {
    const char* name;
    std::vector<POSPrinterDevice> stations;
    std::optional<std::vector<QString>> applied;
  } cases[] = {
      {"no stations", {}, std::nullopt},
      {"built-in only", {builtIn}, std::nullopt},
      {"a repeated id",
       {profileStation("a"), profileStation("b"), profileStation("a")},
       std::nullopt},
      {"a repeated id of a station not stored",
       {sameIdBuiltIn, profileStation("a")},
       std::vector<QString>{u"a"_s}},
      {"mixed",
       {profileStation("b"), builtIn, profileStation("a")},
       std::vector<QString>{u"b"_s, u"a"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto applied = stationsToApply(profileOf("p", "P", c.stations));
    // No value means the profile cannot be applied at all, as opposed to an empty list. Where
    // there is one, the ids must come in profile order: "mixed" gives b, then a, with the built-in
    // station between them left out.
    EXPECT_EQ(applied ? std::optional(idsOf(*applied)) : std::nullopt, c.applied);
  }
}

class SyncPrinterProfileHolderTest : public testing::Test {
 protected:
  // Runs before the members are destroyed, so the holder is closed while the store, the server and
  // the logger are still there.
  ~SyncPrinterProfileHolderTest() override {
    if (holder) holder->close();
  }
  // Closes the holder made before and builds a new one over the same store, server and log. A test
  // can call it again to get a holder in its starting state, but what the store keeps carries
  // over.
  std::shared_ptr<SyncPrinterProfileCubit> make() {
    if (holder) holder->close();
    holder = holderOver(store.data, server, captured.log.get());
    return holder;
  }

  // The holder comes last because it has only a plain pointer to the logger inside `captured`;
  // destruction in reverse order releases this reference to it before the logger goes.
  zelmora_test::TempDataManager store;
  std::shared_ptr<ProfileServer> server = std::make_shared<ProfileServer>();
  ProfileLog captured;
  std::shared_ptr<SyncPrinterProfileCubit> holder;
};

TEST_F(SyncPrinterProfileHolderTest, AnEmptyListOrNoDataIsASuccessfulEmptyLoad) {
  // The two answers differ only in whether the data is set: an empty vector, then no vector. Both
  // must end in success with a list that exists and is empty, so a view can read the profiles
  // without a special case.
  for (const std::optional<std::vector<PrinterProfile>>& data :
       {std::optional(std::vector<PrinterProfile>{}),
        std::optional<std::vector<PrinterProfile>>()}) {
    server->answer = [data](int) { return BaseListResponse<PrinterProfile>{.data = data}; };
    make();
    EXPECT_EQ(holder->state().status, PrinterProfileStatus::initial);
    runTask(holder->getPrinterProfiles());
    EXPECT_EQ(holder->state().status, PrinterProfileStatus::success);
    EXPECT_TRUE(holder->state().profiles->empty());
  }
}

TEST_F(SyncPrinterProfileHolderTest, AFailedLoadKeepsTheListAndTheNewestLoadWins) {
  // 1 answers "one", 2 fails, 3 answers "older" and 4 "newer".
  const PrinterProfile answers[] = {profileOf("one", "One", {profileStation("a")}),
                                    profileOf("one", "One", {profileStation("a")}),
                                    profileOf("older", "Older", {profileStation("b")}),
                                    profileOf("newer", "Newer", {profileStation("c")})};
  server->answer = [&](int call) -> BaseListResponse<PrinterProfile> {
    if (call == 2) throw std::runtime_error("the list does not decode");
    // Call numbers start at 1 and the array at 0, so call 3 gives answers[2], "older". The second
    // entry is never served, as call 2 throws, and only keeps the positions in step. The test must
    // stay within four loads.
    return {.data = std::vector{answers[call - 1]}};
  };
  make();
  runTask(holder->getPrinterProfiles());
  ASSERT_EQ(holder->state().profiles->size(), 1u);
  // Taken before the failing load, so the comparison after it shows that the failure changed the
  // status and left the list alone.
  const auto shown = holder->state().profiles;

  runTask(holder->getPrinterProfiles());
  EXPECT_EQ(holder->state().status, PrinterProfileStatus::failure);
  EXPECT_EQ(holder->state().profiles, shown) << "the list shown stays";
  EXPECT_EQ(captured.count(u"loading the printer profiles failed"_s), 1);

  // Two loads in flight: the older ends after the newer.
  server->gates[3] = std::make_shared<CoroGate>();
  // Both gates are set before either load starts. QCoro tasks begin to run when called, so the two
  // calls below take the numbers 3 and 4 in that order and then wait.
  server->gates[4] = std::make_shared<CoroGate>();
  auto older = holder->getPrinterProfiles();
  auto newer = holder->getPrinterProfiles();
  EXPECT_EQ(holder->state().status, PrinterProfileStatus::loading);
  server->gates[4]->open();
  runTask(std::move(newer));
  EXPECT_EQ(holder->state().status, PrinterProfileStatus::success);
  EXPECT_EQ(holder->state().profiles->front().id, u"newer"_s);
  // The older load ends last and successfully, so a holder that simply took each answer as it came
  // would now show "older". Its result has to be ignored without touching the list or the status.
  server->gates[3]->open();
  runTask(std::move(older));
  EXPECT_EQ(holder->state().profiles->front().id, u"newer"_s) << "the older answer is dropped";
  EXPECT_EQ(holder->state().status, PrinterProfileStatus::success);
}

// Each row stores a choice, may reopen the store, then runs the check against one server answer.
// The call count is part of the result: with nothing stored, or a stored profile without an id to
// look for, no request is made at all.
TEST_F(SyncPrinterProfileHolderTest, TheChangeCheckComparesTheStoredChoiceWithTheServer) {
  const PrinterProfile base = profileOf("p1", "Quầy", {profileStation("a"), profileStation("b")});
  PrinterProfile otherSetting = base;
  // Differs from the base in one setting of the second station while all the ids are equal, so a
  // check that compared only ids would miss it.
  otherSetting.printers[1].setting.showPrice = !otherSetting.printers[1].setting.showPrice;
  PrinterProfile otherIds = base;
  // The opposite case: the stations are the same and only the id list has grown, from a, b to a,
  // b, c.
  otherIds.printerIds.push_back(u"c"_s);
  PrinterProfile noId = base;
  noId.id.reset();
  // The first station gets marked as unsupported, because the holders here are made with an empty
  // model. After a restart the stored profile must still equal the server's, or this device would
  // be told of a change at each check.
  const PrinterProfile kiosk = profileOf(
      "k", "Kiosk", {profileStation("k1", ConnectionType::sunmi_internal), profileStation("k2")});
  const PrinterProfile gone = profileOf("p9", "Gone", {profileStation("z")});

  const struct {
    const char* name;
    std::optional<PrinterProfile> stored;
    std::optional<std::vector<PrinterProfile>> server;  // none: the request fails
    bool restart;
    ProfileChangeStatus change;
    // The server's profile before marking. It stays unset when nothing changed and also when the
    // stored profile is no longer listed, as there is then nothing to hand back.
    std::optional<PrinterProfile> answered;
    int calls;
  } cases[] = {
      {"nothing stored", std::nullopt, std::vector{base}, false, ProfileChangeStatus::noChange,
       std::nullopt, 0},
      {"stored without an id", noId, std::vector{base}, false, ProfileChangeStatus::noChange,
       std::nullopt, 0},
      {"no longer listed", gone, std::vector{base}, false, ProfileChangeStatus::changeDetected,
       std::nullopt, 1},
      {"a station setting changed", base, std::vector{gone, otherSetting}, false,
       ProfileChangeStatus::changeDetected, otherSetting, 1},
      {"printerIds changed", base, std::vector{otherIds}, false,
       ProfileChangeStatus::changeDetected, otherIds, 1},
      {"equal", base, std::vector{base}, false, ProfileChangeStatus::noChange, std::nullopt, 1},
      {"the request fails", base, std::nullopt, false, ProfileChangeStatus::noChange, std::nullopt,
       1},
      {"a built-in station after a restart", kiosk, std::vector{kiosk}, true,
       ProfileChangeStatus::noChange, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each row keeps the choice of one row from being found by the next. The
    // server and the log are shared, which is why the call count is reset further down and the log
    // is counted after the loop.
    zelmora_test::TempDataManager fresh;
    // Reads fresh.data each time it is called, so the holder made after reopen() gets the data
    // manager the store has at that point.
    auto holderOn = [&] { return holderOver(fresh.data, server, captured.log.get()); };
    auto checked = holderOn();
    // The choice as the sheet stores it: a profile of the marked list.
    if (c.stored) {
      const PrinterProfile marked = checked->getSupportPrinter({*c.stored}).front();
      runTask(checked->syncApiProfile(marked));
      ASSERT_EQ(checked->state().selectedProfile, marked);
    }
    if (c.restart) {
      // The holder was given a share of the data manager, so it is closed and released before the
      // store is reopened. The next holder can then know the choice only from what was stored.
      checked->close();
      checked.reset();
      ASSERT_TRUE(fresh.reopen());
      checked = holderOn();
    }
    // A profile without an id still counts as saved. It is the check that stops there, before
    // asking the server.
    EXPECT_EQ(checked->savedProfile().has_value(), c.stored.has_value());
    const std::optional<std::vector<PrinterProfile>> listed = c.server;
    server->answer = [listed](int) -> BaseListResponse<PrinterProfile> {
      if (!listed) throw std::runtime_error("connection refused");
      return {.data = listed};
    };
    // The server object lives on from row to row, so the count starts again here and covers only
    // the check itself.
    server->calls = 0;
    const auto result = runTask(checked->checkForProfileChanges());
    EXPECT_EQ(result.change, c.change);
    // The check answers with marked stations, so the expected profile is marked by the same holder
    // before the two are compared.
    const std::optional<PrinterProfile> expected =
        c.answered ? std::optional(checked->getSupportPrinter({*c.answered}).front())
                   : std::nullopt;
    EXPECT_EQ(result.serverProfile, expected);
    EXPECT_EQ(server->calls, c.calls);
    EXPECT_EQ(checked->state().status, PrinterProfileStatus::initial) << "the check emits nothing";
    checked->close();
  }
  // One row out of eight has a failing request. It reports noChange to the caller, and this log
  // entry is the only sign that the check did not complete; the other rows must not add one.
  EXPECT_EQ(captured.count(u"checking the printer profile failed"_s), 1);
}

TEST_F(SyncPrinterProfileHolderTest, AChoiceNeedsStationsAndOutlivesTheHolder) {
  make();
  // A profile without stations is refused on both sides, in the state and in the preferences, so a
  // later start cannot find a choice that has nothing to print on.
  runTask(holder->selectProfiles(profileOf("e", "Empty", {})));
  EXPECT_EQ(holder->state().selectedProfile, std::nullopt);
  EXPECT_EQ(store.data->preferences().getSelectedPrinterProfile(), std::nullopt);

  const PrinterProfile chosen = profileOf("p", "Quầy", {profileStation("a")});
  runTask(holder->selectProfiles(chosen));
  EXPECT_EQ(holder->state().selectedProfile, chosen);
  holder->close();
  // Releasing the holder before the store is reopened makes the comparison below rest on stored
  // data and not on an object still in memory.
  holder.reset();
  ASSERT_TRUE(store.reopen());
  make();
  EXPECT_EQ(holder->state().selectedProfile, chosen);
  EXPECT_EQ(holder->state().status, PrinterProfileStatus::initial);
  // Only the choice outlives the holder. The list is not stored with it: it is empty, and the
  // status initial, until the next load.
  EXPECT_TRUE(holder->state().profiles->empty());
}

using zelmora_test::RefusingStationStore;

// The Printers page over a real print state holder on a root navigator of an active 1280 x 800
// window; the profile sheet opens above it.
class ProfileSheetTest : public testing::Test {
 protected:
  // The store comes first because the print state holder and the profile holder both work on it,
  // which lets a test see the effect of the sheet in either one. The navigator is built last, with
  // a page that stays empty until mountPage fills it.
  ProfileSheetTest() {
    store = RefusingStationStore::open(dir.path());
    PrinterDeviceBlocDeps deps;
    deps.data = store;
    StationSmallTicketsDeps tickets;
    // A constant in place of a random number and log callbacks that do nothing keep chance and
    // console noise out of the tests.
    tickets.printer.random = [] { return 0.0; };
    tickets.printer.log = [](LogLevel, const QString&) {};
    tickets.log = [](LogLevel, const QString&) {};
    deps.tickets = std::make_shared<AppSmallTicketPrinter>(std::move(tickets));
    printers = std::make_shared<PrinterDeviceBloc>(std::move(deps));
    profiles = holderOver(store, server);
    // Toasts stay until the test ends.
    ToastHost::setScheduler(timers);
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    // The builder sets `page` and `column` for the fixture to use later, so mountPage relies on
    // the route having been built.
    root->open(std::make_unique<Route>(RouteSettings{u"setting"_s}, [this] {
      page = new QWidget;
      column = new QVBoxLayout(page);
      return page;
    }));
  }
  // The order counts. The widgets go first, while the holders they were given are still open. The
  // toast scheduler is set on the class and not on one window, so it is taken back before the next
  // test. The holders close next, and the store and shared preferences are released last.
  ~ProfileSheetTest() override {
    delete root;
    ToastHost::setScheduler(nullptr);
    profiles->close();
    printers->close();
    store.reset();
    SharedPreferences::releaseAll();
  }

  // Saves the stations and then has the print state holder load them, so that the store and the
  // state agree before the sheet opens. Call it before `refuse` is set, since the save itself is
  // asserted.
  void keepStations(std::vector<POSPrinterDevice> stations) {
    ASSERT_TRUE(runTask(store->savePrinters(std::move(stations))));
    bool loaded = false;
    // The load is handled as an event, so its callback is waited for; returning earlier could
    // leave the page with the stations from before.
    printers->add(GetAllPrinterDeviceEvent{[&](std::optional<QString>) { loaded = true; }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));
  }
  std::vector<POSPrinterDevice> stored() { return runTask(store->getPrinters()); }

  void mountPage() {
    // The page gets the same profile holder that the tests read, so its state can be checked
    // directly. The empty model matches the one the holder was made with, and built-in stations
    // are therefore unsupported in every sheet test.
    PrinterStationDeps deps{.printers = printers,
                            .analytics = {},
                            .discovery = {},
                            .builtInPrinterModel = [] { return QString(); },
                            .profiles = profiles};
    zelmora_test::mountOnActiveWindow(column, root, new HardwarePrintersControlView(deps));
    settle();
  }

  // Taps "Sync printer profile" and waits for the sheet to have slid up.
  SyncPrinterProfileView* openSheet() {
    // After a sheet has closed the page is still mounted, so a second opening in the same test
    // only taps the button again and does not add a second page.
    if (!page || !root->findChild<HardwarePrintersControlView*>()) mountPage();
    click(root->findChild<QWidget*>(u"syncPrinterProfile"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet() != nullptr; }, 3000));
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(root));
    settle();
    return sheet();
  }
  // A view that exists but is hidden counts as no sheet. The helpers built on this one give null
  // in that case, and click() then fails with an assertion.
  SyncPrinterProfileView* sheet() {
    auto* view = root->findChild<SyncPrinterProfileView*>();
    return view && view->isVisible() ? view : nullptr;
  }
  // Stricter than sheet() giving null: the view has to be gone from the navigator's children, not
  // just hidden.
  bool waitSheetClosed() {
    return QTest::qWaitFor([&] { return !root->findChild<SyncPrinterProfileView*>(); }, 3000);
  }
  // The list shown once the load ended.
  void waitLoaded() {
    // Ends as soon as the status is anything but loading, so a failed load ends the wait too, and
    // so would a load not yet begun. Call it only after openSheet().
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return profiles->state().status != PrinterProfileStatus::loading; }, 3000));
    settle();
  }
  PrinterProfileWidget* card(const char* id) {
    return sheet() ? sheet()->findChild<PrinterProfileWidget*>(u"profile_"_s + QLatin1String(id))
                   : nullptr;
  }
  ButtonContainer* confirmButton() {
    return sheet() ? sheet()->findChild<ButtonContainer*>(u"profileConfirm"_s) : nullptr;
  }
  // Chooses the card, taps Confirm and confirms in the popup.
  void apply(const char* id) {
    // A popup answered before is gone first, its fade included.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return root->findChildren<QWidget*>(u"confirmDialog"_s).isEmpty(); }, 3000));
    // The taps go through the widgets a user would reach: the card's header chooses, Confirm opens
    // the popup and the popup's own button applies. The function returns right after that last
    // tap, so callers have to wait for the outcome, be it a toast or the sheet closing.
    ASSERT_NE(card(id), nullptr) << id;
    click(card(id)->header());
    click(confirmButton());
    QWidget* dialog = nullptr;
    // The lambda assigns as well as tests, so when the wait ends `dialog` already holds the popup
    // that was found.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = confirmDialog()) != nullptr; }, 3000));
    auto* title = dialog->findChild<ThemedLabel*>(u"confirmTitle"_s);
    auto* message = dialog->findChild<ThemedLabel*>(u"confirmMessage"_s);
    auto* back = dialog->findChild<ButtonContainer*>(u"cancelButton"_s);
    ASSERT_TRUE(title && message && back);
    EXPECT_EQ(title->text(), u"Sync printer profile"_s);
    EXPECT_EQ(message->text(),
              u"When you confirm synchronization, current printer settings will be lost!"_s);
    EXPECT_EQ(back->text(), u"Back"_s);
    // Becomes null by itself if the popup is deleted while the window settles, so the assertion
    // below can catch that before the pointer is used.
    QPointer<QWidget> shown(dialog);
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(root));
    ASSERT_TRUE(shown) << "the popup stays until answered";
    click(shown->findChild<QWidget*>(u"confirmButton"_s));
  }
  // The confirmation popup shown now; none when none is.
  QWidget* confirmDialog() {
    // A popup that has been answered can stay among the children while it fades, so there may be
    // more than one; the first visible one is taken.
    for (QWidget* w : root->findChildren<QWidget*>(u"confirmDialog"_s))
      if (w->isVisible()) return w;
    return nullptr;
  }

  // The assertions end only this helper, not the test that called it. A missing or hidden widget
  // is thus recorded as a failure, and the test goes on to its next line.
  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    // The throttle clock moves only by hand. Without this step two clicks in a row would fall at
    // the same moment, and the second could be dropped as a repeated tap.
    throttle.clock->advance(400ms);
    settle();
  }
  // Handling events can post layout requests, and carrying those out can bring further events.
  // Hence the three steps: events, the pending layout requests of all objects, then events again.
  void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
  // "title: message" of every toast shown now.
  QStringList toasts() {
    // Uses the full text of the labels, so a message shortened to fit its width still compares
    // equal. A toast without a title gives ": message", which means a match on "Notification: ..."
    // also checks the title.
    QStringList texts;
    for (ToastWidget* t : ToastHost::of(root)->toasts())
      texts << (t->titleLabel() ? t->titleLabel()->fullText() : QString()) + u": "_s +
                   t->messageLabel()->fullText();
    return texts;
  }
  // The picture is only written for a person to look at and is not compared with a stored one; a
  // test fails here only if the window does not settle or the file cannot be written.
  void screenshot(const QString& name) {
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(root));
    settle();
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + u'/' + name));
  }

  // Members are built before the constructor's body runs, so the design scale and the throttle
  // clock are in place before the first widget is made.
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  // Declared ahead of the store and the holders, so the folder is removed only after they have
  // been released.
  QTemporaryDir dir;
  std::shared_ptr<RefusingStationStore> store;
  std::shared_ptr<ProfileServer> server = std::make_shared<ProfileServer>();
  std::shared_ptr<PrinterDeviceBloc> printers;
  std::shared_ptr<SyncPrinterProfileCubit> profiles;
  // Owned by the fixture and deleted by hand in its destructor. The page and the column below
  // belong to the widget tree under it and must not be deleted separately.
  Navigator* root = nullptr;
  QWidget* page = nullptr;
  QVBoxLayout* column = nullptr;
};

// Two TCP stations with different bill types, both supported, so this profile is stored whole.
const PrinterProfile kCounter = profileOf(
    "pp-main", "Quầy chính",
    {profileStation("st-bill"),
     profileStation("st-kitchen", ConnectionType::tcp, {BillType::food_service_counter_receipt})});
// One station for each kind of row: first a built-in one, unsupported under the fixture's empty
// model, then a TCP one with a bill type, then a USB one without any. The tests refer to them by
// the positions 0, 1 and 2.
const PrinterProfile kKiosk = profileOf(
    "pp-kiosk", "Kiosk",
    {profileStation("st-k-builtin", ConnectionType::sunmi_internal),
     profileStation("st-k-counter", ConnectionType::tcp, {BillType::food_service_counter_receipt}),
     profileStation("st-k-usb", ConnectionType::usb, {})});

TEST_F(ProfileSheetTest, TheSheetShowsThePlaceholderThenTheCardsWithTheirStations) {
  // Opening the sheet starts the load, so the gate is set beforehand. It holds call 1 for as long
  // as the placeholder is looked at.
  server->gates[1] = std::make_shared<CoroGate>();
  server->serve({kCounter, kKiosk});
  SyncPrinterProfileView* view = openSheet();
  ASSERT_NE(view, nullptr);
  auto* body = view->findChild<QStackedWidget*>(u"profileBody"_s);
  ASSERT_NE(body, nullptr);
  auto* shimmer = view->findChild<PrinterProfileShimmer*>();
  EXPECT_EQ(body->currentWidget(), shimmer) << "the load is on its way";
  EXPECT_FALSE(confirmButton()->isVisible());
  screenshot(u"printer_profile_sheet_loading.png"_s);
  server->gates[1]->open();
  waitLoaded();

  ASSERT_EQ(view->cards().size(), 2u);
  EXPECT_EQ(view->cards()[0], card("pp-main"));
  EXPECT_EQ(view->cards()[1], card("pp-kiosk"));
  auto* kioskName = card("pp-kiosk")->findChild<ThemedLabel*>(u"profileName"_s);
  EXPECT_EQ(kioskName->text(), u"Kiosk"_s);
  EXPECT_EQ(kioskName->textFormat(), Qt::PlainText) << "names from the server are never markup";
  const auto& rows = card("pp-kiosk")->rows();
  ASSERT_EQ(rows.size(), 3u);
  // Collects only the labels that exist in the row. The length of the result therefore tells
  // whether a line was built at all, as with the USB station, which gives two texts and not three.
  const auto texts = [](QWidget* row) {
    QStringList shown;
    for (const char* name :
         {"profileStationName", "profileStationConnection", "profileStationBills"})
      if (auto* label = row->findChild<ThemedLabel*>(QLatin1String(name))) shown << label->text();
    return shown;
  };
  EXPECT_EQ(texts(rows[1]),
            (QStringList{u"Station st-k-counter"_s, u"TCP:127.0.0.1:9100"_s, u"Kitchen ticket"_s}));
  EXPECT_EQ(texts(rows[2]).size(), 2) << "no bill types, no third line";
  // Only the built-in station is dimmed and marked.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const bool unsupported = i == 0;
    EXPECT_EQ(rows[i]->graphicsEffect() != nullptr, unsupported);
    EXPECT_EQ(rows[i]->findChild<SvgIcon*>(u"profileStationUnsupported"_s) != nullptr, unsupported);
  }
  // The loop above already reports a missing effect; the condition just keeps a null pointer out
  // of the comparison.
  if (auto* dim = qobject_cast<QGraphicsOpacityEffect*>(rows[0]->graphicsEffect()))
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.5);

  // Nothing chosen, although a profile is stored; a tap on a header chooses.
  EXPECT_EQ(view->chosen(), std::nullopt);
  EXPECT_TRUE(confirmButton()->options().disabled);
  click(card("pp-kiosk")->header());
  EXPECT_TRUE(card("pp-kiosk")->isChosen());
  EXPECT_FALSE(card("pp-main")->isChosen());
  EXPECT_FALSE(confirmButton()->options().disabled);
  EXPECT_FALSE(rows[0]->outlined()) << "an unsupported station is never outlined";
  // Choosing a card outlines the stations that would be stored. Row 1 of the chosen card is
  // outlined, row 0 is not as it is unsupported, and a supported row of the other card stays
  // plain.
  EXPECT_TRUE(rows[1]->outlined());
  EXPECT_FALSE(card("pp-main")->rows()[0]->outlined());
  screenshot(u"printer_profile_sheet_chosen.png"_s);
}

TEST_F(ProfileSheetTest, AnEmptyListShowsThePicture) {
  SyncPrinterProfileView* view = openSheet();
  ASSERT_NE(view, nullptr);
  waitLoaded();
  EXPECT_EQ(view->findChild<QStackedWidget*>(u"profileBody"_s)->currentWidget(),
            view->findChild<QLabel*>(u"profileEmpty"_s));
  EXPECT_FALSE(confirmButton()->isVisible());
  // The server keeps its default answer here, an empty list. One call shows that an empty result
  // is taken as final and does not make the sheet ask again.
  EXPECT_EQ(server->calls, 1);
}

TEST_F(ProfileSheetTest, AProfileThisDeviceCannotStoreIsRefused) {
  // The two built-in stations of the second profile have different ids, so it is refused for
  // having nothing to store and not for a repeated id.
  POSPrinterDevice builtIn = profileStation("b1", ConnectionType::sunmi_internal);
  const PrinterProfile cases[] = {
      profileOf("empty", "No stations", {}),
      profileOf("builtin", "Built-in only",
                {builtIn, profileStation("b2", ConnectionType::sunmi_internal)}),
      profileOf("twice", "Repeated", {profileStation("r"), profileStation("r")}),
  };
  keepStations({profileStation("old-1"), profileStation("old-2")});
  server->serve(std::vector<PrinterProfile>(std::begin(cases), std::end(cases)));
  ASSERT_NE(openSheet(), nullptr);
  waitLoaded();
  // Toasts stay up because their timers are driven by hand, so the refusals add up. The count must
  // pass 0, then 1, then 2; waiting for just any such toast would let the second and third rounds
  // succeed on the first one's message.
  int refused = 0;
  for (const auto& profile : cases) {
    SCOPED_TRACE(profile.name->toStdString());
    apply(profile.id->toLatin1().constData());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return toasts().count(u"Notification: Printer profile invalid!"_s) > refused; },
        3000))
        << toasts().join(u'|').toStdString();
    ++refused;
    EXPECT_NE(sheet(), nullptr) << "the sheet stays";
    EXPECT_FALSE(sheet()->loaderVisible());
  }
  // Checked after all three refusals: neither the stations, nor the stored choice, nor the one in
  // the state may have changed.
  EXPECT_EQ(idsOf(stored()), (std::vector<QString>{u"old-1"_s, u"old-2"_s}));
  EXPECT_EQ(store->preferences().getSelectedPrinterProfile(), std::nullopt);
  EXPECT_EQ(profiles->state().selectedProfile, std::nullopt);
}

TEST_F(ProfileSheetTest, ConfirmingReplacesTheStationsAndReopeningChoosesNothing) {
  keepStations({profileStation("old")});
  server->serve({kCounter, kKiosk});
  ASSERT_NE(openSheet(), nullptr);
  waitLoaded();
  apply("pp-kiosk");
  ASSERT_TRUE(waitSheetClosed());
  // The supported stations, in profile order, each as the profile gives it.
  const PrinterProfile marked = profiles->getSupportPrinter({kKiosk}).front();
  // Row 0 of the profile is the built-in station, so just the entries 1 and 2 are stored, and
  // "old" is replaced, not kept beside them. Whole stations are compared, settings included.
  EXPECT_EQ(stored(), (std::vector{marked.printers[1], marked.printers[2]}));
  ASSERT_TRUE(printers->state().devices);
  EXPECT_EQ(idsOf(*printers->state().devices),
            (std::vector<QString>{u"st-k-counter"_s, u"st-k-usb"_s}));
  // The sheet can be gone before the choice has reached the state, so this waits for it. The
  // choice is the full marked profile, with the built-in station that was not stored.
  ASSERT_TRUE(QTest::qWaitFor([&] { return profiles->state().selectedProfile == marked; }, 3000));
  const auto kept = store->preferences().getSelectedPrinterProfile();
  ASSERT_TRUE(kept);
  // The profile read back is marked again before comparing, so the check does not depend on
  // whether the support mark itself is stored.
  EXPECT_EQ(profiles->getSupportPrinter({*kept}).front(), marked);
  EXPECT_TRUE(toasts().isEmpty()) << toasts().join(u'|').toStdString();

  SyncPrinterProfileView* again = openSheet();
  ASSERT_NE(again, nullptr);
  waitLoaded();
  // The profile just applied is still the holder's selected one, yet the new sheet starts without
  // a choice and with Confirm disabled.
  EXPECT_EQ(again->chosen(), std::nullopt);
  EXPECT_FALSE(card("pp-kiosk")->isChosen());
  EXPECT_TRUE(confirmButton()->options().disabled);
  EXPECT_EQ(server->calls, 2) << "every opening loads";
}

TEST_F(ProfileSheetTest, ARefusedWriteKeepsTheOldStationsAndTheSheet) {
  keepStations({profileStation("old")});
  server->serve({kCounter});
  ASSERT_NE(openSheet(), nullptr);
  waitLoaded();
  // Set only now, because keepStations above has to be able to save. Reading still works
  // afterwards, which lets the test see that "old" is still there.
  store->refuse = true;
  apply("pp-main");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return toasts().contains(u"Notification: Something went wrong, please try again!"_s); },
      3000))
      << toasts().join(u'|').toStdString();
  EXPECT_NE(sheet(), nullptr);
  EXPECT_FALSE(sheet()->loaderVisible());
  EXPECT_TRUE(card("pp-main")->isChosen()) << "the choice stays";
  EXPECT_EQ(idsOf(stored()), (std::vector<QString>{u"old"_s}));
  // The choice is not stored when the stations could not be, so the preferences never name a
  // profile whose stations are not in use.
  EXPECT_EQ(store->preferences().getSelectedPrinterProfile(), std::nullopt);
}

// Every shown label whose colour reads below 4.5:1 (3:1 from 18 px) on its face: the station
// tiles' field fill, a button's face, else the sheet's surface. Dimmed rows are exempt.
QStringList sheetLowContrast(QWidget* sheet) {
  QStringList low;
  for (QLabel* label : sheet->findChildren<QLabel*>()) {
    // Visibility is judged relative to the sheet, so a label on a page of the stack that is not
    // current is left out. Blank labels have no text to read and are skipped.
    if (!label->isVisibleTo(sheet) || label->text().trimmed().isEmpty()) continue;
    bool dimmed = false;
    QColor face = QColor::fromRgb(AppColors::surface);
    // Walks up from the label, itself included, and stops at the nearest station tile or button,
    // whose face lies behind the text. If it reaches the sheet without meeting one, the surface
    // colour set above stands.
    for (QWidget* w = label; w && w != sheet; w = w->parentWidget()) {
      // Looked at before either break, so an effect on the tile itself still counts as dimming.
      dimmed = dimmed || w->graphicsEffect() != nullptr;
      if (qobject_cast<PrinterDeviceItemWidget*>(w)) {
        face = QColor::fromRgb(AppColors::fieldFill);
        break;
      }
      // A disabled button is left out in the same way as a dimmed row. For the others the button's
      // own face is used, since it can differ from button to button.
      if (auto* button = qobject_cast<ButtonContainer*>(w)) {
        dimmed = dimmed || button->options().disabled;
        face = button->faceColor();
        break;
      }
    }
    if (dimmed) continue;
    const double ratio =
        contrastRatio(label->palette().color(QPalette::WindowText).rgb(), face.rgb());
    // A ratio of 4.0 passes at 18 px and is listed at 17 px. A font sized in points reports a
    // pixel size of -1 in Qt and so falls under the stricter limit.
    if (ratio < (label->font().pixelSize() >= 18 ? 3.0 : 4.5))
      low << label->objectName() + u" '"_s + label->text() + u"' "_s + QString::number(ratio);
  }
  return low;
}

TEST_F(ProfileSheetTest, TheSheetWorksByKeyboardAndMeetsContrast) {
  // This station is what shows later that "Back" in the popup applied nothing.
  keepStations({profileStation("old")});
  server->serve({kCounter, kKiosk});
  SyncPrinterProfileView* view = openSheet();
  ASSERT_NE(view, nullptr);
  waitLoaded();
  // Confirm is disabled at this point and therefore exempt; its label is first measured in the
  // second check, once a card is chosen.
  EXPECT_EQ(sheetLowContrast(view), QStringList());

  // Tab from the close control walks the cards' headers, then Confirm.
  auto* close = view->findChild<QWidget*>(u"appBarBack"_s);
  ASSERT_NE(close, nullptr);
  // The name belongs to the outer control, while the part that takes the keyboard focus is the
  // inkwell inside it.
  close = close->findChild<InkwellWidget*>();
  ASSERT_NE(close, nullptr);
  close->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), close);
  QTest::keyClick(close, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), card("pp-main")->header());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), card("pp-kiosk")->header());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  // Key presses do not go through click(), so the throttle clock has to be moved by hand after
  // each one that acts as a tap.
  throttle.clock->advance(400ms);
  EXPECT_TRUE(card("pp-kiosk")->isChosen());
  EXPECT_EQ(sheetLowContrast(view), QStringList()) << "with a card chosen";

  // Return on Confirm asks; "Back" answers the popup, and Escape leaves the sheet.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), confirmButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  throttle.clock->advance(400ms);
  settle();
  QWidget* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = confirmDialog()) != nullptr; }, 3000));
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(root));
  auto* back = dialog->findChild<ButtonContainer*>(u"cancelButton"_s);
  ASSERT_NE(back, nullptr);
  // The focus is put on "Back" directly, so this part checks its answer to Return and not the tab
  // order inside the popup.
  back->setFocus(Qt::TabFocusReason);
  QTest::keyClick(back, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return confirmDialog() == nullptr; }, 3000));
  EXPECT_EQ(idsOf(stored()), (std::vector<QString>{u"old"_s})) << "nothing applied";
  ASSERT_NE(sheet(), nullptr);
  settle();
  // With the popup gone the focus may rest on no widget at all. The key then goes to the sheet, as
  // QTest needs a widget to send it to.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet(),
                  Qt::Key_Escape);
  ASSERT_TRUE(waitSheetClosed());

  // On the page, "Sync printer profile" follows "Create printer station" and opens by Return.
  auto* create = root->findChild<QWidget*>(u"createPrinterStation"_s);
  auto* sync = root->findChild<QWidget*>(u"syncPrinterProfile"_s);
  ASSERT_TRUE(create && sync);
  create->setFocus(Qt::TabFocusReason);
  QTest::keyClick(create, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), sync);
  throttle.clock->advance(400ms);
  QTest::keyClick(sync, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return sheet() != nullptr; }, 3000));
}

// The printers page's sheet with both profiles, one chosen, built in the smallest and the largest
// window at that window's scale: nothing cut.
class ProfileSheetPictures : public ProfileSheetTest, public testing::WithParamInterface<QSize> {};

TEST_P(ProfileSheetPictures, TheChosenProfileAtTheEdgeSizes) {
  // The size is set before the page is mounted and the sheet opened, so both are built at the
  // scale of that window and not resized into it afterwards.
  zelmora_test::useWindowSize(root, GetParam());
  server->serve({kCounter, kKiosk});
  ASSERT_NE(openSheet(), nullptr);
  waitLoaded();
  click(card("pp-kiosk")->header());
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(root));
  zelmora_test::edgeShot(root, u"printer_profile_sheet_chosen"_s);
}

INSTANTIATE_TEST_SUITE_P(EdgeSizes, ProfileSheetPictures,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora::profile_test
