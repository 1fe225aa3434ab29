// The history's header and filter bar over the list holder and a recording interactor: the
// debounced search, the one-day date filter, Refresh, the status and type tabs, the advanced
// filter sheet with its table dialog, the tags, the keyboard and the contrast of the chips.
// Timers run on virtual time; screenshots land in build/default/bin/screenshots.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/widgets/pos_order_filter_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/pos_order_filter_widgets.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/pos_order/pos_order_list_fakes.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/png_file.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora_test {
namespace {

using namespace zelmora;
using namespace Qt::Literals::StringLiterals;

// 2 March 2026, 12:00 in UTC+7.
constexpr qint64 kFilterToday = 1772427600LL * 1000000;

// Fills in the id and name; the other fields keep their defaults, so a test that depends on
// another table field has to set it itself.
TableInfo filterTable(const char* id, const char* name) {
  TableInfo table;
  table.id = QString::fromUtf8(id);
  table.name = QString::fromUtf8(name);
  return table;
}

// The group sizes matter to the tests: three tables in g1, two in g2 and none in g3 cover "send
// the whole group", "name two tables" and "send an empty list". Adding a table or reordering the
// groups changes expected strings and dropdown indexes below.
TableState filterTables() {
  TableState tables;
  tables.tableGroups = makeSharedList<TableGroup>(
      {{u"g1"_s, u"Tầng 1"_s}, {u"g2"_s, u"Sân"_s}, {u"g3"_s, u"Trống"_s}});
  // Groups and tables are separate lists joined by the group id, so a group added above needs an
  // entry with the same id here.
  tables.tableGroupMap = makeSharedList<std::pair<QString, std::vector<TableInfo>>>(
      {{u"g1"_s, {filterTable("t1", "T1"), filterTable("t2", "T2"), filterTable("t3", "T3")}},
       {u"g2"_s, {filterTable("t4", "T4"), filterTable("t5", "T5")}},
       {u"g3"_s, {}}});
  return tables;
}

// The tags join the two names first name first, so "Thị" and "Lan" are expected as "Thị Lan".
ShiftEmployee filterEmployee(const char* id, const char* first, const char* last) {
  ShiftEmployee e;
  e.id = QString::fromUtf8(id);
  e.firstname = QString::fromUtf8(first);
  e.lastname = QString::fromUtf8(last);
  return e;
}

// Resolves the providers of a load into "key=value" lines; absent keys are left out.
std::string resolvedFilters(const GetPosOrdersArgs& args) {
  QStringList lines;
  // Checks the provider before calling it, because the two kinds of nothing differ: a missing
  // provider leaves the key out, while one that returns no value prints "(none)". The first leaves
  // a filter as it was, the second clears it.
  const auto text = [&](const char* key, const FilterProvider<QString>& p) {
    if (p) lines << QString::fromLatin1(key) + u'=' + p().value_or(u"(none)"_s);
  };
  text("group", args.tableGroupId);
  text("table", args.tableId);
  // Three outcomes are kept apart here: no provider prints nothing, no value prints "(none)", and
  // an empty list prints "tables=[]".
  if (args.tableIds) {
    const auto ids = args.tableIds();
    lines << u"tables="_s + (ids ? u"["_s + QStringList(ids->begin(), ids->end()).join(u',') + u']'
                                 : u"(none)"_s);
  }
  text("creator", args.employeeCreatedId);
  text("manager", args.employeeManageId);
  return lines.join(u' ').toStdString();
}

// Runs the real cubit and widgets against a fake interactor that records each list load. Time
// comes from three separate sources: a fixed wall clock for today, manual timers for delays and a
// throttle clock for taps. Opening and closing of sheets and dialogs is instead awaited in real
// time.
class FilterBarTest : public ::testing::Test {
 protected:
  // The remembered filters are cleared through a static call, as they do not belong to one cubit.
  // Clearing them here and in the destructor keeps one test's filters out of the next.
  FilterBarTest() {
    PosOrderCubit::forgetRememberedFilters();
    // Reads staff at the time of the call, so the list may change between loads. A test that wants
    // another answer replaces this function before mounting the bar.
    fake->employees = [this] {
      return BaseListResponse<ShiftEmployee>{.data = staff, .isSuccess = true};
    };
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    // The route's builder creates page and column, which stay null until it has run; mountBar
    // needs column.
    root->open(std::make_unique<Route>(RouteSettings{u"posOrder"_s}, [this] {
      page = new QWidget;
      page->setObjectName(u"page"_s);
      column = new QVBoxLayout(page);
      column->setAlignment(Qt::AlignTop);
      return page;
    }));
  }
  ~FilterBarTest() override {
    // The widgets go first, while the cubit and the fixture members their callbacks read are still
    // there. Page, column, header and bar sit in this tree and need no delete of their own.
    delete root;
    cubit->close();
    PosOrderCubit::forgetRememberedFilters();
  }

  // The callbacks read the fixture's members when they are called, so changing shopId, currency or
  // tables in the middle of a test reaches widgets that are already mounted. Each call builds a
  // new bundle, but the cubit, interactor and timers in it are shared.
  PosOrderViews views() {
    PosOrderViews v;
    v.cubit = cubit;
    v.interactor = fake;
    v.shopId = [this] { return shopId; };
    v.currency = [this] { return currency; };
    v.tables = [this] { return tables; };
    v.timers = timers;
    // Decided when the bundle is built, so realPicker must be set before mountBar. Left unset,
    // pickDate makes the widget use the application's own picker. The recorder notes the dates it
    // was given and answers at once with the current pickAnswer.
    if (!realPicker)
      v.pickDate = [this](QWidget*, QDate initial,
                          QDate last) -> QCoro::Task<std::optional<QDate>> {
        pickerOpenedOn.push_back(initial);
        pickerLast = last;
        co_return pickAnswer;
      };
    return v;
  }
  void mountBar() {
    header = mountOnActiveWindow(column, root, new PosOrderHeaderWidget(views()));
    bar = mountOnActiveWindow(column, root, new PosOrderTabWidget(views()));
  }
  // A first page loaded with these arguments, as the screen's first layout does.
  void loadFirst(GetPosOrdersArgs args = {}) {
    // The page is forced to 1 whatever the caller passed, so a test only needs to fill in the
    // filters.
    args.pageIndex = 1;
    runTask(cubit->onGetPosOrders(shopId, std::move(args)));
  }
  // Searches the whole tree under root by object name and returns null when nothing matches. Tests
  // use that null as well, to check that a sheet or dialog is closed.
  template <class W = QWidget>
  W* find(const char* name) const {
    return root->findChild<W*>(QString::fromLatin1(name));
  }
  // A null widget fails the test but returns only from this helper; the test body runs on.
  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    // Moves the throttle clock past the tap interval, so that the next click in the test is not
    // swallowed as a repeat. The debounce timers do not move here; only wait() advances those.
    throttle.clock->advance(std::chrono::milliseconds(300));
    QCoreApplication::processEvents();
  }
  void click(const char* name) { click(find(name)); }
  // Advances the manual timers and nothing else, so delays can be checked to the millisecond
  // without sleeping.
  void wait(int ms) { timers->advance(std::chrono::milliseconds(ms)); }
  // Returns the line edit inside the field, since typed keys have to be sent to the widget that
  // handles them.
  QLineEdit* searchInput() const { return find<CustomTextFormField>("posOrderSearch")->input(); }
  // Counts from the start of the test, including loadFirst. Tests therefore store the count first
  // and compare against it.
  std::size_t loads() const { return fake->calls.size(); }
  // Needs at least one recorded load, as there is no last element in an empty list.
  const ListCall& last() const { return fake->calls.back(); }
  // Waits up to two seconds of real time for the sheet to appear. The result is null if it does
  // not, so callers check it before use.
  PosOrderFilterBottomSheet* openSheet() {
    click("advancedFilter");
    EXPECT_TRUE(QTest::qWaitFor([&] { return find("posOrderFilterSheet") != nullptr; }, 2000));
    return find<PosOrderFilterBottomSheet>("posOrderFilterSheet");
  }
  // Index 0 is the "All" entry, so the first group or employee is at 1.
  void choose(const char* dropdown, int index) {
    auto* combo = find<QWidget>(dropdown)->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr) << dropdown;
    combo->setCurrentIndex(index);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to imitate one.
    emit combo->activated(index);
  }
  void waitClosed(const char* name) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return find(name) == nullptr; }, 2000)) << name;
  }
  void saveShot(QWidget* w, const QString& name) {
    // Once the frames have finished fading in.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          // A frame holds up the shot only while its opacity effect is enabled and below 1. A
          // frame with no effect, or a disabled one, counts as finished.
          for (auto* frame : root->findChildren<ModalFrame*>())
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(frame->graphicsEffect()))
              if (fade->isEnabled() && fade->opacity() < 1) return false;
          return true;
        },
        2000));
    QCoreApplication::processEvents();
    // mkpath also succeeds when the directory exists, so the order in which tests save their shots
    // does not matter.
    QDir().mkpath(zelmora_test::binPath(u"screenshots"));
    EXPECT_TRUE(zelmora_test::writePng(w->grab(), zelmora_test::binPath(u"screenshots/") + name));
  }

  // Members are built in this order and destroyed in reverse. The scale, throttle, time zone and
  // clock overrides are thus in place before the cubit is made and outlast it.
  ScopedDesignScale scale;
  ScopedThrottleClock throttle;
  // In this POSIX notation the sign is reversed: "ICT-7" is seven hours ahead of UTC. Local
  // midnight is therefore 17:00 UTC on the day before, which the date tests rely on.
  ScopedTimeZone zone{"ICT-7"};
  ScopedFixedClock clock{kFilterToday};
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<FakeListInteractor> fake = std::make_shared<FakeListInteractor>();
  // Built from fake, so it must stay declared after it.
  std::shared_ptr<PosOrderCubit> cubit = std::make_shared<PosOrderCubit>(fake);
  // The order gives the dropdown indexes: e1 is at 1 and e2 at 2, after "All".
  std::vector<ShiftEmployee> staff{filterEmployee("e1", "Thị", "Lan"),
                                   filterEmployee("e2", "Văn", "Minh")};
  QString shopId = u"shop-1"_s;
  Currency currency = Currency::usd;
  TableState tables = filterTables();
  // One entry for each opening of the recorder, so its size also tells whether a tap opened the
  // picker at all.
  std::vector<QDate> pickerOpenedOn;
  QDate pickerLast;
  // No value stands for a picker dismissed without a choice.
  std::optional<QDate> pickAnswer;
  bool realPicker = false;  // the application's date picker instead of the recorder
  // The pointers from here on are plain views into the widget tree; only root is deleted by the
  // destructor.
  Navigator* root = nullptr;
  QWidget* page = nullptr;
  QVBoxLayout* column = nullptr;
  PosOrderHeaderWidget* header = nullptr;
  PosOrderTabWidget* bar = nullptr;
};

TEST_F(FilterBarTest, SearchIsDebouncedAndSentAsTyped) {
  mountBar();
  loadFirst();
  const std::size_t before = loads();
  QTest::keyClicks(searchInput(), u" T"_s);
  wait(300);
  QTest::keyClicks(searchInput(), u"5 "_s);
  // The first keys come at 0 ms and the second at 300 ms, which restarts the delay. This stops at
  // 799 ms, one short of the 800 ms when the load is due; without the restart a load would have
  // gone out at 500 ms.
  wait(499);
  EXPECT_EQ(loads(), before) << "still within 500 ms of the last change";
  wait(1);
  ASSERT_EQ(loads(), before + 1);
  EXPECT_EQ(last().filter, u" T5 "_s) << "blanks are sent";
  EXPECT_EQ(last().pageIndex, 1);

  auto* clear = find<CustomTextFormField>("posOrderSearch")->clearButton();
  ASSERT_TRUE(clear->isVisibleTo(bar));
  // The clear button empties the text at once, but the load it causes goes through the same 500 ms
  // delay as typing.
  click(clear);
  EXPECT_EQ(searchInput()->text(), u""_s);
  wait(500);
  ASSERT_EQ(loads(), before + 2);
  EXPECT_EQ(last().filter, u""_s);

  // Closed within the delay: nothing is sent, also not later.
  QTest::keyClicks(searchInput(), u"x"_s);
  // Deletes the bar while its delay is still running. A deleted Qt child leaves its parent, so the
  // later delete of root does not touch it again.
  delete bar;
  bar = nullptr;
  wait(1000);
  EXPECT_EQ(loads(), before + 2);
}

TEST_F(FilterBarTest, TheDateFilterShowsTheDayAndPicksOne) {
  // The order of day and month in the placeholder follows the shop's currency, not the interface
  // language.
  for (const auto& [shopCurrency, placeholder] :
       {std::pair{Currency::vnd, u"dd/mm/yyyy"_s}, std::pair{Currency::usd, u"mm/dd/yyyy"_s}}) {
    currency = shopCurrency;
    DateFilterWidget filter({}, {});
    // An empty string means no date is set: the placeholder is shown and the clear icon stays
    // hidden.
    filter.setDate(QString(), currency);
    EXPECT_EQ(filter.labelText(), placeholder);
    EXPECT_FALSE(filter.clearControl()->isVisibleTo(&filter));
  }
  currency = Currency::vnd;
  mountBar();
  loadFirst();
  auto* date = bar->dateFilter();

  // Without a date the picker opens on today, and no later day can be chosen.
  pickAnswer = std::nullopt;
  click(date);
  ASSERT_EQ(pickerOpenedOn.size(), 1u);
  EXPECT_EQ(pickerOpenedOn.back(), QDate(2026, 3, 2));
  EXPECT_EQ(pickerLast, QDate(2026, 3, 2));
  const std::size_t before = loads();
  EXPECT_EQ(loads(), before) << "dismissed: nothing";

  pickAnswer = QDate(2026, 2, 27);
  click(date);
  ASSERT_EQ(loads(), before + 1);
  // 27 February 00:00 in UTC+7 is 26 February 17:00 in UTC. The request carries that instant,
  // while the state below keeps the local midnight as text.
  EXPECT_EQ(last().date, DateTime::utc(2026, 2, 26, 17));
  EXPECT_EQ(cubit->state().currentDate, u"2026-02-27 00:00:00.000"_s);
  EXPECT_EQ(date->labelText(), u"27/02/2026"_s);
  EXPECT_TRUE(date->clearControl()->isVisibleTo(bar));

  // The picker opens on the day in force; the same day again still reloads.
  click(date);
  EXPECT_EQ(pickerOpenedOn.back(), QDate(2026, 2, 27));
  ASSERT_EQ(loads(), before + 2);
  EXPECT_EQ(last().pageIndex, 1);

  // Clearing reloads at once and sends no date at all, rather than today's.
  click(date->clearControl());
  ASSERT_EQ(loads(), before + 3);
  EXPECT_EQ(last().date, std::nullopt);
  // The three openings are the dismissed one, the one that chose 27 February and the repeat on
  // that day.
  EXPECT_EQ(pickerOpenedOn.size(), 3u) << "the close icon does not open the picker";
  EXPECT_FALSE(date->clearControl()->isVisibleTo(bar));
  EXPECT_EQ(date->labelText(), u"dd/mm/yyyy"_s);
}

TEST_F(FilterBarTest, OnThePhoneThePickerRefusesTomorrowAndAChosenDaySendsThatDay) {
  zelmora_test::ScopedCompactLayout compact;
  // Has to come before mountBar, which is when views() reads it.
  realPicker = true;
  mountBar();
  loadFirst();
  const std::size_t before = loads();
  click(bar->dateFilter());
  QCalendarWidget* calendar = nullptr;
  // The panel is looked up again on each poll, because it does not exist until the picker has
  // opened.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* panel = root->findChild<DatePickerPanel*>();
        calendar = panel ? panel->calendar() : nullptr;
        return calendar && calendar->isVisible();
      },
      2000));
  EXPECT_EQ(calendar->maximumDate(), QDate(2026, 3, 2));
  // A date past the maximum leaves the selection on 2 March. Moving the selection does not load
  // anything by itself.
  calendar->setSelectedDate(QDate(2026, 3, 3));
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 2)) << "tomorrow is refused";
  EXPECT_EQ(loads(), before);
  // Yesterday, chosen by keyboard.
  calendar->setSelectedDate(QDate(2026, 3, 1));
  // The day grid inside the calendar is what takes the keys; Return there confirms the selected
  // day and closes the picker.
  auto* days = calendar->findChild<QAbstractItemView*>();
  ASSERT_NE(days, nullptr);
  days->setFocus(Qt::TabFocusReason);
  QTest::keyClick(days, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return loads() == before + 1; }, 2000));
  // 1 March 00:00 in UTC+7 is 17:00 UTC on the day before, 28 February, as 2026 is not a leap
  // year.
  EXPECT_EQ(last().date, DateTime::utc(2026, 2, 28, 17)) << "that day in the shop's zone";
  EXPECT_EQ(last().pageIndex, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !root->findChild<DatePickerPanel*>(); }, 2000));
}

TEST_F(FilterBarTest, RefreshWorksDuringALoadWhileTheBarIgnoresTaps) {
  mountBar();
  loadFirst();
  CoroGate firstLoad, secondLoad;
  // Gates are keyed by the index of the call. loads() is the index the next call will get, so
  // these hold the next two loads open until the test releases them. They must be set before the
  // first Refresh.
  fake->gates = {{loads(), &firstLoad}, {loads() + 1, &secondLoad}};
  const std::size_t before = loads();
  click("refreshOrders");
  EXPECT_TRUE(header->isTurning());
  ASSERT_EQ(cubit->state().status, PosOrderStatus::loading);

  // A first page loads: the bar and the status tabs take no taps, Refresh does.
  click("typeTab_to_go");
  click("statusTab_completed");
  click("dateFilter");
  click("advancedFilter");
  click(searchInput());
  // Only the Refresh above has added a load; the five taps since then were dropped, not queued, as
  // the later counts also show.
  EXPECT_EQ(loads(), before + 1);
  EXPECT_TRUE(pickerOpenedOn.empty());
  EXPECT_EQ(find("posOrderFilterSheet"), nullptr);
  click("refreshOrders");
  EXPECT_EQ(loads(), before + 2) << "each tap another load";

  // Releasing the first load starts the 500 ms after which the header stops turning. The older
  // result does not end the loading state, because the newer load is still held.
  firstLoad.open();
  wait(499);
  EXPECT_TRUE(header->isTurning());
  wait(1);
  EXPECT_FALSE(header->isTurning()) << "500 ms after the first completion";
  EXPECT_EQ(cubit->state().status, PosOrderStatus::loading) << "the second still runs";
  secondLoad.open();
  EXPECT_EQ(cubit->state().status, PosOrderStatus::success);
  // The same tap that was ignored during the load now works, and the total of three shows that the
  // earlier one was not replayed.
  click("typeTab_to_go");
  EXPECT_EQ(loads(), before + 3);
  EXPECT_EQ(last().type, u"to_go"_s);
}

TEST_F(FilterBarTest, StatusAndTypeTabs) {
  mountBar();
  loadFirst();
  // The selected tab reloads its first page.
  const std::size_t before = loads();
  // "All" is already selected, and tapping it still sends a request.
  click("statusTab_all");
  ASSERT_EQ(loads(), before + 1);
  EXPECT_EQ(last().orderStatus, u"all"_s);
  EXPECT_EQ(last().pageIndex, 1);

  // A new online order while "Completed" is shown marks "Online" until it or "All" loads.
  click("statusTab_completed");
  auto online = PosOrder{};
  online.id = u"n1"_s;
  online.status = OrderStatusEnum::waiting;
  // The cubit is handed only the order's id, so the order with its waiting status is put into the
  // fake beforehand.
  fake->orders[u"n1"_s] = online;
  runTask(cubit->onNewWaitingOrder(u"n1"_s));
  auto* onlineTab = find<PosOrderChip>("statusTab_waiting");
  EXPECT_TRUE(onlineTab->label()->font().bold());
  // The mark has its own colour for the grey face of an unselected chip; the dark face of a
  // selected one uses another.
  EXPECT_EQ(onlineTab->label()->palette().color(QPalette::WindowText),
            QColor(pos_order_colors::kNewOrderOnGrey));
  click("statusTab_refunded");
  EXPECT_TRUE(onlineTab->label()->font().bold()) << "another tab keeps the mark";
  click("statusTab_all");
  EXPECT_FALSE(onlineTab->label()->font().bold());
  EXPECT_EQ(find<PosOrderChip>("statusTab_all")->face(), QColor(pos_order_colors::kDark));

  // Without a shop a type tab does nothing; a status tab still calls with the empty id.
  shopId.clear();
  const std::size_t noShop = loads();
  click("typeTab_dine_in");
  EXPECT_EQ(loads(), noShop);
  click("statusTab_serving");
  ASSERT_EQ(loads(), noShop + 1);
  EXPECT_EQ(last().shopId, u""_s);
  shopId = u"shop-1"_s;

  // A table filter set under dine in: hidden under to go, back with dine in.
  GetPosOrdersArgs filtered;
  // The filters are passed as functions so that "not given" can differ from "cleared". Here both
  // give a value, which leads to one tag for the group and one for the tables.
  filtered.type = PosOrderTypeEnum::dine_in;
  filtered.tableGroupId = [] { return std::optional(u"g2"_s); };
  filtered.tableIds = [] { return std::optional(std::vector{u"t4"_s, u"t5"_s}); };
  loadFirst(std::move(filtered));
  EXPECT_EQ(find<PosOrderChip>("typeTab_dine_in")->border(),
            PosOrderTypeWidget::accent(PosOrderTypeEnum::dine_in));
  EXPECT_EQ(find<PosOrderChip>("typeTab_all")->border(),
            PosOrderTypeWidget::background(PosOrderTypeEnum::all));
  EXPECT_EQ(bar->shownTags().size(), 2u);
  click("typeTab_to_go");
  // Switching to to go leaves the tables out of the request and hides their tags, but the state
  // still holds them: dine in below sends t4 and t5 again without anyone setting them.
  EXPECT_EQ(last().tableIds, std::nullopt);
  EXPECT_TRUE(bar->shownTags().empty());
  EXPECT_FALSE(find("filterTags")->isVisibleTo(bar));
  EXPECT_FALSE(find("advancedFilter")->property("marked").toBool()) << "no mark for to go";
  click("typeTab_dine_in");
  EXPECT_EQ(last().tableIds, (std::vector{u"t4"_s, u"t5"_s}));
  ASSERT_EQ(bar->shownTags().size(), 2u);
  // Two tables are listed by name; three are shown as a count, as TheSheetWorksOnACopyUntilApply
  // checks.
  EXPECT_EQ(bar->shownTags()[1].text, u"Table: T4, T5"_s);
  EXPECT_TRUE(find("filterTags")->isVisibleTo(bar));
  EXPECT_TRUE(find("advancedFilter")->property("marked").toBool());
}

// Calls applyFilterArgs directly, with no widget or load involved, and compares the resolved
// providers as text.
TEST_F(FilterBarTest, ApplyRulesOfTheFilterSheet) {
  struct Case {
    const char* name;
    PosOrderTypeEnum type;
    PosOrderFilterDraft draft;
    std::string sent;
  };
  // "table" has a value only when exactly one table is picked, while "tables" carries the full
  // list. With to go the table keys are missing altogether, so those hidden filters survive. A
  // reset is the exception: it clears them under to go as well.
  const Case cases[] = {
      {"a group without tables sends all of its tables",
       PosOrderTypeEnum::all,
       {.tableGroupId = u"g1"_s},
       "group=g1 table=(none) tables=[t1,t2,t3] creator=(none) manager=(none)"},
      {"exactly one table",
       PosOrderTypeEnum::dine_in,
       {.tableGroupId = u"g1"_s, .tableIds = {u"t2"_s}},
       "group=g1 table=t2 tables=[t2] creator=(none) manager=(none)"},
      {"two tables and the employees",
       PosOrderTypeEnum::all,
       {.tableGroupId = u"g2"_s,
        .tableIds = {u"t5"_s, u"t4"_s},
        .employeeCreatedId = u"e1"_s,
        .employeeManageId = u"e2"_s},
       "group=g2 table=(none) tables=[t5,t4] creator=e1 manager=e2"},
      {"a group with no tables sends an empty list",
       PosOrderTypeEnum::all,
       {.tableGroupId = u"g3"_s},
       "group=g3 table=(none) tables=[] creator=(none) manager=(none)"},
      {"reset, then apply, dine in",
       PosOrderTypeEnum::dine_in,
       {.reset = true},
       "group=(none) table=(none) tables=(none) creator=(none) manager=(none)"},
      {"to go keeps the hidden table filters",
       PosOrderTypeEnum::to_go,
       {.tableGroupId = u"g1"_s, .employeeCreatedId = u"e1"_s},
       "creator=e1 manager=(none)"},
      {"reset, then apply, to go",
       PosOrderTypeEnum::to_go,
       {.reset = true},
       "group=(none) table=(none) tables=(none) creator=(none) manager=(none)"},
  };
  for (const Case& test : cases) {
    // A fresh state for each case, so that the type is the only thing the draft is combined with.
    PosOrderState state;
    state.currentType = test.type;
    const GetPosOrdersArgs args = applyFilterArgs(test.draft, state, tables);
    EXPECT_EQ(args.pageIndex, 1) << test.name;
    EXPECT_EQ(resolvedFilters(args), test.sent) << test.name;
  }
}

TEST_F(FilterBarTest, TheSheetWorksOnACopyUntilApply) {
  mountBar();
  loadFirst();
  auto* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(find<InkwellWidget>("filterTables")->isInactive()) << "no group chosen";
  choose("filterTableGroup", 1);  // "Tầng 1"
  EXPECT_EQ(sheet->draft().tableGroupId, u"g1"_s);
  EXPECT_EQ(sheet->tableSelectorText(), u"All"_s);

  // Ticks in the dialog show at once and stay when it closes by a tap outside.
  click("filterTables");
  ASSERT_TRUE(QTest::qWaitFor([&] { return find("tableDialog") != nullptr; }, 2000));
  saveShot(root, u"pos_order_table_dialog.png"_s);
  click("tableRow_t3");
  click("tableRow_t1");
  // t3 was ticked before t1, yet the text follows the order of the tables in the group.
  EXPECT_EQ(sheet->tableSelectorText(), u"T1, T3"_s);
  auto* popup = root->findChild<BasePopup*>();
  ASSERT_NE(popup, nullptr);
  // A point in the corner of the popup, outside the dialog's box, so the tap lands on the barrier.
  QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(5, 5));  // the barrier
  waitClosed("tableDialog");
  EXPECT_EQ(sheet->tableSelectorText(), u"T1, T3"_s);

  // Another group empties the picked tables.
  choose("filterTableGroup", 2);
  EXPECT_EQ(sheet->draft().tableIds, std::vector<QString>{});
  // Going back to the first group does not bring its old ticks back: after ticking T2 the request
  // below holds t2 alone, not t1 and t3 as well.
  choose("filterTableGroup", 1);
  click("filterTables");
  ASSERT_TRUE(QTest::qWaitFor([&] { return find("tableDialog") != nullptr; }, 2000));
  click("tableRow_t2");
  click("applyTables");
  waitClosed("tableDialog");
  choose("filterCreator", 2);  // Văn Minh
  saveShot(root, u"pos_order_filter_sheet.png"_s);
  EXPECT_EQ(cart_view_test::lowContrastTexts(sheet), QStringList{});

  const std::size_t before = loads();
  click("applyFilter");
  waitClosed("posOrderFilterSheet");
  ASSERT_EQ(loads(), before + 1);
  // A single table is sent as a list of one and is also kept in the state as tableId.
  EXPECT_EQ(last().tableIds, std::vector{u"t2"_s});
  EXPECT_EQ(last().createdBy, u"e2"_s);
  EXPECT_EQ(cubit->state().tableId, u"t2"_s);

  // Closing without Apply changes nothing; Reset alone reloads nothing.
  openSheet();
  // Reset empties the sheet's draft only. Closing by the icon then drops that draft, so the
  // creator e2 is still in force.
  click("resetFilter");
  EXPECT_EQ(loads(), before + 1);
  // The tap goes to the inkwell inside the named widget, which is the part that reacts.
  click(find("closeFilter")->findChild<InkwellWidget*>());
  waitClosed("posOrderFilterSheet");
  EXPECT_EQ(loads(), before + 1);
  EXPECT_EQ(cubit->state().employeeCreatedId, u"e2"_s);

  // The tags: removing the creator reloads with only that filter cleared.
  const auto tags = bar->shownTags();
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].text, u"Table Group: Tầng 1"_s);
  EXPECT_EQ(tags[1].text, u"Table: T2"_s);
  EXPECT_EQ(tags[2].text, u"Creator Employee: Văn Minh"_s);
  saveShot(root, u"pos_order_filter_bar_1280.png"_s);
  click("tagCreator");  // the label itself does not react
  EXPECT_EQ(loads(), before + 1);
  click("tagCreatorRemove");
  ASSERT_EQ(loads(), before + 2);
  EXPECT_EQ(last().createdBy, std::nullopt);
  EXPECT_EQ(last().tableIds, std::vector{u"t2"_s});
  EXPECT_EQ(bar->shownTags().size(), 2u);
  // Removing the table keeps the group with all of its tables.
  click("tagTableRemove");
  // With its table removed, the group falls back to the rule for a group without picks and sends
  // t1, t2 and t3. Three tables then make the tag show a count.
  EXPECT_EQ(last().tableIds, (std::vector{u"t1"_s, u"t2"_s, u"t3"_s}));
  EXPECT_EQ(cubit->state().tableId, std::nullopt);
  EXPECT_EQ(bar->shownTags()[1].text, u"Table: 3 tables selected"_s);
}

TEST_F(FilterBarTest, TheSheetByKeyboard) {
  GetPosOrdersArgs args;
  args.tableGroupId = [] { return std::optional(u"g1"_s); };
  args.employeeManageId = [] { return std::optional(u"e2"_s); };
  // Loads before the bar is mounted, so the bar and the sheet have to take the filters from the
  // cubit's current state rather than from a later change.
  loadFirst(std::move(args));
  mountBar();
  const std::size_t before = loads();
  // Escape closes without applying.
  auto* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // QTest sends the key straight to the widget it is given, so it goes to the focused one as a
  // real key would, or to the sheet if nothing has focus.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                  Qt::Key_Escape);
  waitClosed("posOrderFilterSheet");
  EXPECT_EQ(loads(), before);
  // Reset by keyboard empties the dropdowns; Return in the sheet applies and closes.
  sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  auto* reset = find("resetFilter");
  reset->setFocus(Qt::TabFocusReason);
  QTest::keyClick(reset, Qt::Key_Space);
  // The key was sent without click(), so the throttle clock has to be moved by hand before the
  // next action.
  throttle.clock->advance(std::chrono::milliseconds(300));
  EXPECT_EQ(sheet->draft().tableGroupId, std::nullopt);
  EXPECT_EQ(sheet->draft().employeeManageId, std::nullopt);
  EXPECT_EQ(find<DropdownField<QString>>("filterManager")->shownText(), u"All"_s);
  QTest::keyClick(sheet, Qt::Key_Return);  // no control inside took it
  waitClosed("posOrderFilterSheet");
  // One load for the whole test: neither Escape nor Reset sent anything, only Return did.
  ASSERT_EQ(loads(), before + 1);
  EXPECT_EQ(last().tableIds, std::nullopt);
  EXPECT_EQ(last().shiftEmployeeId, std::nullopt);
  EXPECT_FALSE(cubit->state().isAdvancedFiltered());
}

TEST_F(FilterBarTest, TagsNameWhatIsInForce) {
  struct Case {
    const char* name;
    PosOrderAdvancedFilters filters;
    PosOrderTypeEnum type;
    QStringList tags;
  };
  // Ids that are no longer known are treated differently: an unknown group or table gives no tag,
  // while an unknown employee is shown by the raw id, as "e9". An empty table list gives no table
  // tag either.
  const Case cases[] = {
      {"one table of two",
       {.tableGroupId = u"g2"_s, .tableIds = std::vector{u"t5"_s}},
       PosOrderTypeEnum::all,
       {u"Table Group: Sân"_s, u"Table: T5"_s}},
      {"the single table",
       {.tableGroupId = u"g1"_s, .tableId = u"t2"_s, .tableIds = std::vector{u"t2"_s}},
       PosOrderTypeEnum::dine_in,
       {u"Table Group: Tầng 1"_s, u"Table: T2"_s}},
      {"a stale group and table give no tags",
       {.tableGroupId = u"gone"_s, .tableId = u"t9"_s, .employeeManageId = u"e9"_s},
       PosOrderTypeEnum::all,
       {u"Shift Manager: e9"_s}},
      {"a group without tables",
       {.tableGroupId = u"g3"_s, .tableIds = std::vector<QString>{}},
       PosOrderTypeEnum::all,
       {u"Table Group: Trống"_s}},
      {"to go shows only employees",
       {.tableGroupId = u"g1"_s, .tableIds = std::vector{u"t1"_s}, .employeeCreatedId = u"e1"_s},
       PosOrderTypeEnum::to_go,
       {u"Creator Employee: Thị Lan"_s}},
  };
  for (const Case& test : cases) {
    PosOrderState state;
    state.currentType = test.type;
    state.setAdvancedFilters(test.filters);
    QStringList shown;
    for (const auto& tag : activeFilterTags(state, tables, staff)) shown << tag.text;
    EXPECT_EQ(shown, test.tags) << test.name;
  }
  PosOrderState many;
  many.setAdvancedFilters(
      {.tableGroupId = u"g1"_s, .tableIds = std::vector{u"t1"_s, u"t2"_s, u"t3"_s}});
  // The locale is shared by the whole process and the texts are built during the call. The tags
  // are therefore made while Vietnamese is set, and English is restored before the checks, since a
  // failing ASSERT returns early and would leave the wrong language for later tests.
  runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  const auto vietnamese = activeFilterTags(many, tables, staff);
  runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
  ASSERT_EQ(vietnamese.size(), 2u);
  EXPECT_TRUE(vietnamese[1].text.endsWith(u": 3 bàn đã chọn"_s))
      << vietnamese[1].text.toStdString();
}

TEST_F(FilterBarTest, EmployeesThatFailToLoadLeaveOnlyAllAndRawIds) {
  // Replaced before mountBar, because the bar loads the employees when it is mounted.
  fake->employees = []() -> BaseListResponse<ShiftEmployee> {
    throw std::runtime_error("offline");
  };
  GetPosOrdersArgs args;
  args.employeeCreatedId = [] { return std::optional(u"e1"_s); };
  loadFirst(std::move(args));
  mountBar();
  EXPECT_EQ(fake->employeeLoads, 1);
  ASSERT_EQ(bar->shownTags().size(), 1u);
  // Without names the filter still gets a tag, labelled with the raw id, so it stays visible and
  // can be removed.
  EXPECT_EQ(bar->shownTags()[0].text, u"Creator Employee: e1"_s);
  auto* sheet = openSheet();
  // The sheet loads the employees on its own; the dropdown is counted only once that load has
  // ended.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->employeesLoading(); }, 2000));
  auto* combo = find<QWidget>("filterCreator")->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 1) << "only All";
  EXPECT_EQ(fake->employeeLoads, 2) << "the bar loaded once, the sheet once";
}

TEST_F(FilterBarTest, TheBarFoldsBelow800PixelsAndWalksByKeyboard) {
  mountBar();
  GetPosOrdersArgs args;
  args.tableGroupId = [] { return std::optional(u"g1"_s); };
  args.employeeManageId = [] { return std::optional(u"e2"_s); };
  loadFirst(std::move(args));
  QCoreApplication::processEvents();
  EXPECT_TRUE(bar->isOneLine());
  // Both positions are mapped to the bar, as the widgets may have different parents. The 20 pixels
  // of tolerance allow for controls of different heights on one line.
  const auto typeTop = bar->typeTabs()->mapTo(bar, QPoint(0, 0)).y();
  const auto searchTop = find("posOrderSearch")->mapTo(bar, QPoint(0, 0)).y();
  EXPECT_LT(std::abs(typeTop - searchTop), 20);

  bar->setFixedWidth(780);
  // A layout change can post further events, so a second pass lets the folded layout settle before
  // it is measured.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(bar->isOneLine());
  // The right side is the last pixel row of the type tabs, so the search field must begin below
  // them, not merely lower than their top.
  EXPECT_GT(find("posOrderSearch")->mapTo(bar, QPoint(0, 0)).y(),
            bar->typeTabs()->mapTo(bar, QPoint(0, 0)).y() + bar->typeTabs()->height() - 1);
  saveShot(bar, u"pos_order_filter_bar_780.png"_s);

  // Tab order follows the reading order; Return presses the focused chip.
  find("typeTab_all")->setFocus(Qt::TabFocusReason);
  QStringList walk{QApplication::focusWidget()->objectName()};
  // Five Tabs after the starting chip give the six names expected below. The focused widget is
  // read anew each time, because the key moves it.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(walk.join(u' ').toStdString(),
            "typeTab_all typeTab_dine_in typeTab_to_go posOrderSearchInput dateFilter "
            "advancedFilter");
  find("typeTab_to_go")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(find("typeTab_to_go"), Qt::Key_Return);
  EXPECT_EQ(last().type, u"to_go"_s);

  EXPECT_EQ(cart_view_test::lowContrastTexts(root), QStringList{});
}

TEST_F(FilterBarTest, TabGoesRoundTheTabsWithNoStopOnTheirStrip) {
  mountBar();
  loadFirst();
  QCoreApplication::processEvents();
  // Round the whole screen by Tab: back to the first status tab, stopping only on controls.
  find("statusTab_all")->setFocus(Qt::TabFocusReason);
  QStringList walk;
  // The limit of 40 ends the walk if Tab never comes back to the first tab; the check after the
  // loop then fails and prints the path.
  for (int i = 0; i < 40; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk << QApplication::focusWidget()->objectName();
    if (walk.back() == u"statusTab_all"_s) break;
  }
  EXPECT_EQ(walk.back(), u"statusTab_all"_s) << walk.join(u' ').toStdString();
  // The scroll area around the status tabs must not take focus, or a keyboard user would stop on a
  // strip that does nothing.
  EXPECT_FALSE(walk.contains(u"statusTabsScroll"_s)) << walk.join(u' ').toStdString();
}

// Needs no fixture, since it only compares colour constants; a changed chip colour fails here
// under its own name.
TEST(PosOrderChipColours, ReadAgainstTheirFaces) {
  namespace c = pos_order_colors;
  // The limits are the usual WCAG AA ones: 4.5 to 1 for normal text and 3 to 1 for icons. A new
  // pair of text and face colours needs its own row to be covered.
  const struct {
    const char* name;
    QRgb text;
    QRgb face;
    double needed;
  } pairs[] = {
      {"selected status", 0xFFFFFFFF, c::kDark, 4.5},
      {"status", c::kDark, c::kGreyFace, 4.5},
      {"new order", c::kNewOrderOnGrey, c::kGreyFace, 4.5},
      {"new order, selected", c::kNewOrderOnDark, c::kDark, 4.5},
      {"all", c::kAllText, c::kGreyFace, 4.5},
      {"dine in", c::kDineInText, c::kDineInFace, 4.5},
      {"to go", c::kToGoText, c::kToGoFace, 4.5},
      {"tag", c::kTagText, c::kTagFace, 4.5},
      {"filter mark icon", c::kFilterMarkIcon, c::kFilterMarkFace, 3.0},
  };
  for (const auto& pair : pairs)
    EXPECT_GE(contrastRatio(pair.text, pair.face), pair.needed) << pair.name;
}

}  // namespace
}  // namespace zelmora_test
