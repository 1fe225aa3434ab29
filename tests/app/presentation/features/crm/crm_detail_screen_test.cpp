// The customer-360 page over a scripted interactor: the body by the profile's status, each
// section's own box, "See all" only past five entries, the statistics with the recency bar, the
// hero's tier and points, the edit flow's reload, the route's refusals and the keyboard; and the
// customer list of "/crm" on virtual time: totals, chips, the table, paging, add and edit.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <map>
#include <set>

#include "app/common/utils/money_utils.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/bloc/crm_customer_list_bloc.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/features/crm/screens/crm_customer_detail_screen.h"
#include "app/presentation/features/crm/screens/crm_customer_screen.h"
#include "app/presentation/features/crm/screens/crm_detail_list_screen.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/features/crm/widgets/crm_components.h"
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/app/named_pages.h"
#include "tests/app/presentation/features/crm/crm_detail_script.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

// Runs the detail page against a scripted interactor. A test changes the script, calls open(), and
// then reads the page or the calls the script and callbacks recorded. The script outlives each
// page and holder, so its list of requested profiles keeps growing across several open() calls
// within one test.
class CrmDetailScreenTest : public ::testing::Test {
 protected:
  // Default answers for a customer with every section filled. Amounts are in cents: 12345 is
  // $123.45, and over 12 orders that averages 1028.75, hence 1029. Tests override single fields
  // before open(), because the page shows what the script held when it was asked.
  CrmDetailScreenTest() {
    script->profile.profile.name = u"Phạm Minh Anh"_s;
    script->profile.profile.phoneNumber = u"0912345678"_s;
    script->profile.profile.email = u"minhanh.pham@example.com"_s;
    script->profile.memberSince = DateTime::local(2025, 3, 10, 12, 0);
    script->loyalty = CrmLoyalty{.currentPoints = 850, .tierName = u"Gold"_s};
    script->stats = CrmStats{.totalSpent = 12345,
                             .orderCount = 12,
                             .avgOrderValue = 1029,
                             .lastPurchaseAt = DateTime::local(2026, 5, 20, 9, 5)};
  }
  // The page goes first, while the holder it listens to and the lists its callbacks write to still
  // exist. The holder may be null, since a test need not call open().
  ~CrmDetailScreenTest() override {
    delete screen;
    if (bloc) bloc->close();
  }

  // The page over a holder loaded for `id`, all answers in.
  CrmCustomerDetailScreen* open(const QString& id = u"c1"_s) {
    // Calling open() again replaces both page and holder, so pointers taken from the previous page
    // are dead afterwards and have to be looked up anew.
    delete screen;
    if (bloc) bloc->close();
    bloc = std::make_shared<CrmCustomerDetailBloc>(script);
    screen = new CrmCustomerDetailScreen(
        bloc, {.editCustomer = [this](QWidget*, Customer c) -> QCoro::Task<> {
                 // The lambda is no coroutine itself; it passes the test and the customer on as
                 // parameters. Those are kept in the coroutine's own frame, so the suspended sheet
                 // does not depend on the lambda's captures.
                 return editSheet(this, std::move(c));
               },
               .openList = [this](const CrmDetailListArgs& a) { lists.push_back(a); }});
    screen->resize(1280, 800);
    screen->show();
    // Focus and key events need an active window.
    QApplication::setActiveWindow(screen);
    bloc->add(LoadCrmDetailEvent{id});
    settle();
    return screen;
  }
  // Stands in for the edit sheet: it notes the customer and stays "open" until the test opens the
  // gate. The gate is picked when the sheet starts, so a later swap of `sheet` affects the next
  // sheet and not one already waiting.
  static QCoro::Task<> editSheet(CrmDetailScreenTest* test, Customer customer) {
    test->edited.push_back(customer);
    zelmora_test::CoroGate* gate = test->sheet.get();
    co_await gate->wait();
  }
  // One answer can queue the event that brings the next, so a single round of the event loop is
  // not enough. The count is fixed and no time is waited for; an answer held by a gate stays out.
  static void settle() {
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
  }
  // Reads the full text, so a value shortened on screen for lack of width still compares equal.
  // Callers rely on the order: spent, orders, average, last purchase.
  QStringList statValues() const {
    QStringList out;
    for (auto* label : screen->section(u"stats"_s)->findChildren<ElidedLabel*>(u"statValue"_s))
      out << label->fullText();
    return out;
  }
  // Keeps two cases apart: no bar at all is nullopt, while an empty bar is 0.0.
  std::optional<double> bar() const {
    auto* widget = screen->section(u"stats"_s)->findChild<QWidget*>(u"statBar"_s);
    if (!widget) return std::nullopt;
    return widget->property("fraction").toDouble();
  }

  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  // "Today" and the recency bar are counted from this moment, 20 May 2026 at 15:00 local time. The
  // dates in the tests are chosen against it.
  ScopedFixedClock clock{DateTime::local(2026, 5, 20, 15, 0).microsecondsSinceEpoch()};
  std::shared_ptr<DetailScript> script = std::make_shared<DetailScript>();
  std::shared_ptr<CrmCustomerDetailBloc> bloc;
  // An owning raw pointer. A test that deletes the page itself has to set it to null, or the
  // destructor would delete it a second time.
  CrmCustomerDetailScreen* screen = nullptr;
  std::vector<CrmDetailListArgs> lists;
  std::vector<Customer> edited;
  std::unique_ptr<zelmora_test::CoroGate> sheet = std::make_unique<zelmora_test::CoroGate>();
};

TEST_F(CrmDetailScreenTest, SeeAllOnlyPastFiveEntriesAndWithACustomerId) {
  struct Case {
    const char* name;
    int orders;
    // One purchase count per favourite, so the length of the list is the number of favourites.
    std::vector<std::int64_t> favorites;
    QString id;
    bool ordersSeeAll;
    bool favoritesSeeAll;
  };
  for (const Case& c : std::vector<Case>{
           {"five of each", 5, {1, 1, 1, 1, 1}, u"c1"_s, false, false},
           {"six orders", 6, {1}, u"c1"_s, true, false},
           {"six favourites", 2, {5, 4, 3, 2, 1, 1}, u"c1"_s, false, true},
           {"an empty id", 6, {5, 4, 3, 2, 1, 1}, QString(), false, false},
       }) {
    script->orderCount = c.orders;
    script->favoriteCounts = c.favorites;
    open(c.id);
    ASSERT_EQ(screen->body(), u"content"_s) << c.name;
    auto* orders = screen->section(u"orders"_s)->findChild<CrmRecentOrders*>();
    auto* favorites = screen->section(u"favorites"_s)->findChild<CrmFavoriteProducts*>();
    ASSERT_TRUE(orders && favorites) << c.name;
    // The link depends on two things, more than five entries and an id to open the full list with.
    // Five of each gives no link, six orders give one, and six orders under an empty id give none.
    EXPECT_EQ(orders->card()->action() != nullptr, c.ordersSeeAll) << c.name;
    EXPECT_EQ(favorites->card()->action() != nullptr, c.favoritesSeeAll) << c.name;
    if (c.ordersSeeAll) {
      QTest::mouseClick(orders->card()->action(), Qt::LeftButton);
      ASSERT_FALSE(lists.empty());
      EXPECT_EQ(lists.back(), (CrmDetailListArgs{c.id, CrmDetailListKind::orders}));
    }
  }
  // Six favourites 5, 4, 3, 2, 1, 1: five rows and the footer over all six.
  auto* favorites = screen->section(u"favorites"_s)->findChild<CrmFavoriteProducts*>();
  // The page still open is the one from the last case, with the empty id. The footer is thus
  // independent of the link, and it counts the hidden sixth row too: 5 + 4 + 3 + 2 + 1 + 1 = 16.
  ASSERT_NE(favorites->footer(), nullptr);
  EXPECT_EQ(favorites->footer()->label()->text(), u"6 products · 16 purchases"_s);
}

TEST_F(CrmDetailScreenTest, TheOrdersFooterTheStatisticsAndTheRecencyBar) {
  const QString none = u"\u2014"_s;
  struct Case {
    const char* name;
    CrmStats stats;
    QString footer;  // empty: none
    QString last;
    // The bar runs from 1.0 today down to 0.0 at 90 days. From 5 April to 20 May is 25 + 20 = 45
    // days, which gives 0.5; from 19 February it is 9 + 31 + 30 + 20 = 90 days, which gives 0.0. A
    // purchase dated after today has no bar, though its date is still shown.
    std::optional<double> bar;
  };
  for (const Case& c : std::vector<Case>{
           {"count and total, bought today",
            CrmStats{.totalSpent = 12345,
            .orderCount = 12,
            .lastPurchaseAt = DateTime::local(2026, 5, 20, 9, 5)},
            u"12 orders · $123.45 total"_s, u"Today"_s, 1.0},
           {"count alone, 45 days ago",
            CrmStats{.orderCount = 12, .lastPurchaseAt = DateTime::local(2026, 4, 5, 9, 5)},
            u"12 orders"_s, u"05/04/26"_s, 0.5},
           {"no count, 90 days ago", CrmStats{.lastPurchaseAt = DateTime::local(2026, 2, 19, 9, 5)},
            QString(), u"19/02/26"_s, 0.0},
           {"a later day", CrmStats{.lastPurchaseAt = DateTime::local(2026, 5, 22, 9, 5)},
            QString(), u"22/05/26"_s, std::nullopt},
           {"nothing", CrmStats{}, QString(), none, std::nullopt},
       }) {
    script->stats = c.stats;
    open();
    auto* orders = screen->section(u"orders"_s)->findChild<CrmRecentOrders*>();
    ASSERT_NE(orders, nullptr) << c.name;
    // A missing footer is read as an empty text, so one comparison covers both outcomes. The total
    // appears only beside a count: with no count there is no footer at all.
    EXPECT_EQ(orders->footer() ? orders->footer()->label()->text() : QString(), c.footer) << c.name;
    const QStringList values = statValues();
    ASSERT_EQ(values.size(), 4) << c.name;
    EXPECT_EQ(values[3], c.last) << c.name;
    EXPECT_EQ(bar(), c.bar) << c.name;
  }
  // Still the page of the last case, "nothing": missing figures are dashes, not zeros.
  EXPECT_EQ(statValues(), (QStringList{none, none, none, none}));
  script->stats = CrmStats{.totalSpent = 1234567, .orderCount = 1234, .avgOrderValue = 99};
  open();
  // 1234567 cents is $12,345.67 and 99 cents is $0.99. The fourth value, the last purchase, is cut
  // off by mid() because it is not the point here.
  EXPECT_EQ(statValues().mid(0, 3), (QStringList{u"$12,345.67"_s, u"1234"_s, u"$0.99"_s}))
      << "full amounts, counts without grouping";
}

TEST_F(CrmDetailScreenTest, TheHeroItsTierAndPointsAndTheFailedParts) {
  open();
  EXPECT_EQ(screen->appBar()->titleLabel()->fullText(), u"Phạm Minh Anh"_s);
  EXPECT_TRUE(screen->editButton()->isVisible());
  auto* chip = screen->content()->findChild<CrmChip*>(u"heroTierChip"_s);
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(chip->label()->text(), u"Gold"_s);
  EXPECT_NE(screen->content()->findChild<QLabel*>(u"heroMemberLabel"_s), nullptr);
  EXPECT_EQ(screen->content()->findChild<QLabel*>(u"heroPoints"_s)->text(), u"850"_s);
  EXPECT_EQ(screen->content()->findChild<ElidedLabel*>(u"heroMemberSince"_s)->fullText(),
            u"Member since 10/03/25"_s);
  ASSERT_NE(screen->section(u"quickTiles"_s), nullptr);
  // The points make the one tile. Without them the whole section is absent, not present and empty,
  // as the second page below shows.
  EXPECT_EQ(screen->section(u"quickTiles"_s)->findChild<CrmQuickTiles*>()->tiles().size(), 1u);
  EXPECT_EQ(screen->section(u"notes"_s), nullptr) << "no note content reaches a customer";

  // No points, no tier: the figure 0, no tile, no chip, no "Member".
  script->loyalty = CrmLoyalty{};
  open();
  EXPECT_EQ(screen->content()->findChild<QLabel*>(u"heroPoints"_s)->text(), u"0"_s);
  EXPECT_EQ(screen->section(u"quickTiles"_s), nullptr);
  EXPECT_EQ(screen->content()->findChild<CrmChip*>(u"heroTierChip"_s), nullptr);
  EXPECT_EQ(screen->content()->findChild<QLabel*>(u"heroMemberLabel"_s), nullptr);

  // A failed section shows its own box only.
  script->failing = {u"orders"_s};
  open();
  EXPECT_EQ(screen->section(u"orders"_s)->shown(), u"failure"_s);
  EXPECT_EQ(screen->section(u"favorites"_s)->shown(), u"content"_s);
  EXPECT_EQ(screen->section(u"stats"_s)->shown(), u"content"_s);

  // A failed profile: the error view under "Customers"; Retry loads again.
  script->failing = {u"profile"_s};
  open(u"c9"_s);
  EXPECT_EQ(screen->body(), u"error"_s);
  EXPECT_EQ(screen->appBar()->titleLabel()->fullText(), u"Customers"_s);
  EXPECT_FALSE(screen->editButton()->isVisible());
  // Cleared before the click, so that the retried load can succeed.
  script->failing.clear();
  QTest::mouseClick(screen->errorView()->retry(), Qt::LeftButton);
  settle();
  // Retry has no id of its own to offer; it must ask again for the customer the page was loaded
  // for.
  EXPECT_EQ(script->profiles.back(), u"c9"_s);
  EXPECT_EQ(screen->body(), u"content"_s);
}

TEST_F(CrmDetailScreenTest, LoadingShowsPlaceholdersAndTheProgress) {
  // Each gate holds back one answer, which freezes the load halfway. The script keeps bare
  // pointers to these locals, so the pointers must be reset once a gate is no longer needed.
  zelmora_test::CoroGate profile;
  zelmora_test::CoroGate figures;
  script->profileGate = &profile;
  script->statsGate = &figures;
  open();
  EXPECT_EQ(screen->body(), u"loading"_s);
  // Letting the profile through alone moves the body from "loading" to "content", after which each
  // section answers for itself.
  profile.open();
  settle();
  // The profile in, the figures still on their way: their placeholder, the rest shown.
  ASSERT_EQ(screen->body(), u"content"_s);
  EXPECT_EQ(screen->section(u"stats"_s)->shown(), u"placeholder"_s);
  EXPECT_EQ(screen->section(u"orders"_s)->shown(), u"content"_s);
  figures.open();
  settle();
  EXPECT_EQ(screen->section(u"stats"_s)->shown(), u"content"_s);
  // A reload shows the progress again over the held detail.
  zelmora_test::CoroGate again;
  script->profileGate = &again;
  // The statistics are no longer held, so the profile alone keeps this reload waiting. Although a
  // full detail is already there, the body goes back to "loading".
  script->statsGate = nullptr;
  bloc->add(LoadCrmDetailEvent{u"c1"_s});
  settle();
  EXPECT_EQ(screen->body(), u"loading"_s);
  again.open();
  settle();
  EXPECT_EQ(screen->body(), u"content"_s);
  // The fixture's script outlives this function's gates and must not keep the address of one.
  script->profileGate = nullptr;
}

TEST_F(CrmDetailScreenTest, EditOpensTheSaleSheetAndReloadsAfterwardsWhileShown) {
  open();
  ASSERT_EQ(script->profiles.size(), 1u);
  QTest::mouseClick(screen->editButton(), Qt::LeftButton);
  settle();
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0].id, u"c1"_s);
  // The profile has one name and the sheet wants two. The split is at the last word: "Phạm Minh
  // Anh" becomes "Phạm Minh" and "Anh".
  EXPECT_EQ(edited[0].firstName, u"Phạm Minh"_s);
  EXPECT_EQ(edited[0].lastName, u"Anh"_s);
  sheet->open();  // closed without saving
  settle();
  // Moves the throttle on, so that the second click on Edit further down counts as a new one.
  throttle.clock->advance(std::chrono::milliseconds(400));
  // The first entry is the load by open(), the second the reload after the sheet closed. The
  // reload comes even though nothing was saved.
  EXPECT_EQ(script->profiles, (std::vector<QString>{u"c1"_s, u"c1"_s}));

  // The page closed while the sheet is open: nothing more is asked.
  auto second = std::make_unique<zelmora_test::CoroGate>();
  // The first gate is already open and would let the next sheet through at once, so a fresh one
  // takes its place. The old gate lives on in `second` until the test ends.
  std::swap(sheet, second);
  QTest::mouseClick(screen->editButton(), Qt::LeftButton);
  settle();
  ASSERT_EQ(edited.size(), 2u);
  // The page dies while the edit flow is still suspended at the gate. When the gate opens, the
  // flow resumes with no page and has to stop there, so the number of profile requests stays at 2.
  delete screen;
  screen = nullptr;
  sheet->open();
  settle();
  EXPECT_EQ(script->profiles.size(), 2u);
}

TEST_F(CrmDetailScreenTest, RouteRefusesBlankAndForeignArgumentsAndAClosedView) {
  bool enabled = true;
  int made = 0;
  // Keeps every holder alive beyond its page, so that isClosed() can still be asked after the page
  // is gone.
  std::vector<std::shared_ptr<CrmCustomerDetailBloc>> held;
  RouteTable table = zelmora_test::namedPages();
  // The route asks through this callback whenever a page is built, so changing `enabled` between
  // cases works without registering again.
  registerCrmRoutes(table, {.entryEnabled = [&] { return enabled; },
                            .makeList = {},
                            .makeDetail =
                                [&] {
                                  ++made;
                                  held.push_back(std::make_shared<CrmCustomerDetailBloc>(script));
                                  return held.back();
                                }});
  struct Case {
    const char* name;
    std::any argument;
    bool crmOn;
    bool shown;
  };
  for (const Case& c :
       {Case{"an id with blanks", std::any(u" 42 "_s), true, true},
        Case{"blank", std::any(u"   "_s), true, false}, Case{"not text", std::any(42), true, false},
        Case{"switched off", std::any(u"42"_s), false, false}}) {
    enabled = c.crmOn;
    const int before = made;
    std::unique_ptr<QWidget> page(
        table.buildPage(RouteSettings{.name = RouteName::crmDetail, .arguments = c.argument}));
    EXPECT_EQ(dynamic_cast<CrmCustomerDetailScreen*>(page.get()) != nullptr, c.shown) << c.name;
    EXPECT_EQ(dynamic_cast<ErrorScreen*>(page.get()) != nullptr, !c.shown) << c.name;
    // A refused route must not create a holder, since no page would be there to close it. Hence
    // the count of those made, taken before and after.
    EXPECT_EQ(made - before, c.shown ? 1 : 0) << c.name;
    if (c.shown) {
      settle();
      // Blanks matter for the refusal alone: "   " is turned away, while " 42 " is accepted and
      // passed on with its blanks.
      EXPECT_EQ(script->profiles.back(), u" 42 "_s) << "loaded untrimmed";
      page.reset();
      EXPECT_TRUE(held.back()->isClosed()) << "closed with the page";
    }
  }
}

TEST_F(CrmDetailScreenTest, KeyboardContrastAndScreenshots) {
  script->orderCount = 6;
  script->favoriteCounts = {5, 4, 3, 2, 1, 1};
  // Here the navigator owns the page and `screen` stays null, so the fixture's destructor has no
  // page to delete. The navigator is a local and goes before the destructor closes the holder.
  Navigator navigator;
  navigator.resize(1280, 800);
  navigator.show();
  QApplication::setActiveWindow(&navigator);
  bloc = std::make_shared<CrmCustomerDetailBloc>(script);
  RouteTable table = zelmora_test::namedPages();
  navigator.open(table.generateRoute({RouteName::home, {}}));
  auto shown = navigator.push<bool>(
      std::make_unique<Route>(RouteSettings{RouteName::crmDetail, {}}, [this]() -> QWidget* {
        return new CrmCustomerDetailScreen(
            bloc, {.editCustomer = {},
                   .openList = [this](const CrmDetailListArgs& a) { lists.push_back(a); }});
      }));
  bloc->add(LoadCrmDetailEvent{u"c1"_s});
  // The push is waited for in real time, up to two seconds, since settle() runs just a fixed
  // number of rounds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.depth() == 2; }, 2000));
  settle();
  auto* page = navigator.findChildren<CrmCustomerDetailScreen*>().back();
  // Tab: the back arrow, "Edit", then both "See all" links.
  page->appBar()->backButton()->setFocus(Qt::TabFocusReason);
  QStringList walked;
  // Four stops but three Tab presses: the last one is left out so that the focus rests on the
  // second "See all", which the Return below then opens.
  for (int i = 0; i < 4; ++i) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    EXPECT_TRUE(showsFocusFrame(at)) << at->objectName().toStdString();
    walked << at->objectName();
    if (i < 3) QTest::keyClick(at, Qt::Key_Tab);
  }
  // The first stop is the back arrow, where the focus was set by hand, so the comparison starts
  // after it.
  EXPECT_EQ(walked.mid(1),
            (QStringList{u"crmDetailEdit"_s, u"crmSectionAction"_s, u"crmSectionAction"_s}))
      << walked.join(u", "_s).toStdString();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(lists.empty()) << "Return opens a See all";

  // Texts read at 4.5:1 on white cards, the points tile's on its green.
  for (QLabel* label : page->content()->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(page) || label->text().isEmpty()) continue;
    // The background is not measured here but known: the points tile has its own colour, the other
    // labels are taken to lie on white.
    const QRgb face =
        label->parentWidget()->objectName() == u"crmPointsTile"_s ? 0xFFEDF9E7 : 0xFFFFFFFF;
    const QRgb ink = label->palette().color(QPalette::WindowText).rgba();
    // A half-transparent ink would first have to be blended with its background before a ratio
    // means anything, so it is skipped.
    if (qAlpha(ink) < 255) continue;
    // Large text, here from 18 pixels, may have the lower ratio of 3:1.
    EXPECT_GE(contrastRatio(ink, face), label->font().pixelSize() >= 18 ? 3.0 : 4.5)
        << label->text().toStdString();
  }

  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  // Four pictures per size, taken from the same page by reloading it with other answers: loaded,
  // one failed section, failed profile, sections on their way. The order matters, because each
  // step starts from the state the one before left in the script.
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    page->resize(size);
    settle();
    EXPECT_TRUE(zelmora_test::writePng(page->grab(), folder + u"/crm_detail_loaded"_s + suffix));
    script->failing = {u"orders"_s};
    bloc->add(LoadCrmDetailEvent{u"c1"_s});
    settle();
    EXPECT_TRUE(
        zelmora_test::writePng(page->grab(), folder + u"/crm_detail_failed_section"_s + suffix));
    script->failing = {u"profile"_s};
    bloc->add(LoadCrmDetailEvent{u"c1"_s});
    settle();
    EXPECT_TRUE(zelmora_test::writePng(page->grab(), folder + u"/crm_detail_error"_s + suffix));
    zelmora_test::CoroGate gate;
    script->failing.clear();
    script->profileGate = &gate;
    bloc->add(LoadCrmDetailEvent{u"c1"_s});
    settle();
    // Catches a passing state. After the gate opens, two rounds of events are run instead of the
    // six in settle(), so the profile has arrived while the sections may still show their
    // placeholders.
    gate.open();
    script->profileGate = nullptr;
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(
        zelmora_test::writePng(page->grab(), folder + u"/crm_detail_sections_loading"_s + suffix));
    // Lets the load finish, so that the next size starts with the loaded page and no answer is
    // left waiting when the gate goes out of scope.
    settle();
  }

  // Escape leaves the page.
  page->editButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(page->editButton(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return navigator.depth() == 1; }, 3000));
}

// ---- the customer list ------------------------------------------------------------------------

// Pages of `total` customers by request; `failing` makes the next answers fail.
class ListScript final : public CrmInteractor {
 public:
  int total = 28;
  // Counts down by one per customer request. With 1, the first request fails and a retry succeeds
  // without further change to the script.
  int failing = 0;
  std::vector<CrmCustomerQuery> queries;
  // Left empty, the totals request goes unanswered, which is how the tests get a strip without
  // figures.
  std::optional<CrmKpi> kpi;
  std::vector<CrmTierInfo> tiers;

  QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery query) override {
    // Noted before the failure check, so the count of requests includes the failed ones.
    queries.push_back(query);
    if (failing > 0) {
      --failing;
      co_return notAnswered<PaginationResponse<CrmCustomer>>();
    }
    std::vector<CrmCustomer> items;
    // Pages count from 1. With 28 customers and 20 to a page, page 2 starts at 20 and ends at
    // min(28, 40) = 28, which gives the eight rows c20 to c27. A page past the end comes back
    // empty.
    const int first = (query.page - 1) * query.pageSize;
    for (int i = first; i < std::min(total, first + query.pageSize); ++i)
      items.push_back(CrmCustomer{.id = u"c"_s + QString::number(i),
                                  .name = u"Customer "_s + QString::number(i),
                                  .phoneNumber = u"0900"_s + QString::number(i),
                                  .tierName = u"new_sign"_s,
                                  .points = i,
                                  .totalSpent = 1000.0 * i});
    co_return answered(PaginationResponse<CrmCustomer>{.data = items, .total = total});
  }
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override {
    co_return answered(tiers);
  }
  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override {
    if (!kpi) co_return notAnswered<CrmKpi>();
    co_return answered(*kpi);
  }
  // The detail calls below are required by the interface but play no part in the list, so they
  // report no answer.
  QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString) override {
    co_return notAnswered<CrmCustomerDetail>();
  }
  QCoro::Task<BaseResponse<CrmStats>> getStats(QString) override {
    co_return notAnswered<CrmStats>();
  }
  QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString) override {
    co_return notAnswered<CrmLoyalty>();
  }
  QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(QString, int,
                                                                          int) override {
    co_return notAnswered<std::vector<CrmOrderSummary>>();
  }
  QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(QString, int,
                                                                                 int) override {
    co_return notAnswered<std::vector<CrmFavoriteProduct>>();
  }
  QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString) override {
    co_return notAnswered<std::vector<CrmNote>>();
  }
  QCoro::Task<BaseResponse<CrmNote>> addNote(QString, QString) override {
    co_return notAnswered<CrmNote>();
  }
  bool supportsNotes() const override { return false; }
};

// Like the fixture above, but the debounce runs on a scheduler moved by hand. A search or a next
// page therefore comes when pass() advances the time, not when real time goes by.
class CrmListScreenTest : public ::testing::Test {
 protected:
  ~CrmListScreenTest() override {
    delete screen;
    // No null check, as the holder is made together with the fixture and is replaced, never
    // cleared.
    bloc->close();
  }
  // Works on the holder that is already there and does not remove an earlier page. To open a
  // second one, a test first deletes the page, closes the holder and makes a new one.
  CrmCustomerScreen* open() {
    screen = new CrmCustomerScreen(
        bloc, {.user = nullptr,
               .createCustomer = [this](QWidget*) -> QCoro::Task<std::optional<CrmCustomer>> {
                 return createSheet(this);
               },
               .editCustomer = [this](QWidget*, Customer c) -> QCoro::Task<> {
                 return editSheet(this, std::move(c));
               },
               .openCustomer = [this](const QString& id) { opened.push_back(id); }});
    screen->resize(1280, 800);
    screen->show();
    QApplication::setActiveWindow(screen);
    bloc->add(LoadCrmCustomersEvent{1, {}});
    bloc->add(LoadCrmTiersEvent{});
    pass();
    return screen;
  }
  // Stands in for the add sheet and returns at once. `created` decides how it ended: a customer
  // means one was made, an empty value means dismissed.
  static QCoro::Task<std::optional<CrmCustomer>> createSheet(CrmListScreenTest* test) {
    co_return test->created;
  }
  static QCoro::Task<> editSheet(CrmListScreenTest* test, Customer c) {
    test->edited.push_back(c);
    co_return;
  }
  // Lets the debounce run out and the answers in.
  void pass(std::chrono::milliseconds time = std::chrono::milliseconds(300)) {
    // The order matters. First the typing or scrolling must reach the holder and start its timer,
    // then the time is advanced, and then the request and its answer are carried through.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    timers->advance(time);
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
  }
  QStringList chipLabels() const {
    QStringList out;
    for (QWidget* chip : screen->chips()) out << chip->accessibleName();
    return out;
  }
  std::vector<int> pagesAsked() const {
    std::vector<int> out;
    for (const auto& q : script->queries) out.push_back(q.page);
    return out;
  }

  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  ScopedFixedClock clock{DateTime::local(2026, 5, 20, 15, 0).microsecondsSinceEpoch()};
  // Has to stand before `bloc`, as does `script`: members are initialised in the order of
  // declaration, and the holder is built from both.
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  std::shared_ptr<ListScript> script = std::make_shared<ListScript>();
  std::shared_ptr<CrmCustomerListBloc> bloc = std::make_shared<CrmCustomerListBloc>(script, timers);
  CrmCustomerScreen* screen = nullptr;
  std::optional<CrmCustomer> created;
  std::vector<Customer> edited;
  std::vector<QString> opened;
};

TEST_F(CrmListScreenTest, TotalsChipsAndTheTableAsStored) {
  script->tiers = {CrmTierInfo{.id = u"t1"_s, .name = u"NEW"_s},
                   CrmTierInfo{.id = u"t2"_s, .name = u"new_sign"_s},
                   CrmTierInfo{.id = u"t3"_s, .name = u" new"_s}};
  open();
  // Attached for the rest of the test, it checks the model at every change and aborts at the first
  // inconsistency, also while the chips reload the rows.
  QAbstractItemModelTester tester(screen->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  // No totals from the service: four grey "0"; the list's total fills the first.
  ASSERT_EQ(screen->kpiStrip()->cards().size(), 4u);
  EXPECT_EQ(screen->kpiStrip()->cards()[0]->valueLabel()->text(), u"28"_s);
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_EQ(screen->kpiStrip()->cards()[i]->valueLabel()->text(), u"0"_s);
  // The chips tidy the name and the table does not. "NEW" and "new_sign" both read "New", but "
  // new" with its leading blank is not recognised and stays as it is.
  EXPECT_EQ(chipLabels(), (QStringList{u"All"_s, u"New"_s, u"New"_s, u" new"_s}));
  ASSERT_EQ(screen->body(), u"rows"_s);
  // The first page of 20 out of 28.
  EXPECT_EQ(screen->model()->rowCount(), 20);
  const CrmCustomerRowText row = crmCustomerRowText(*(*bloc->state().items)[3]);
  EXPECT_EQ(row.tier, u"new_sign"_s) << "the table shows the tier as stored";
  EXPECT_EQ(row.points, u"3"_s);
  // A customer with nothing filled in: some columns show a dash, others stay empty, points read 0
  // and the initials become "#". The edges of the formatting are fixed here in one comparison.
  EXPECT_EQ(crmCustomerRowText(CrmCustomer{}),
            (CrmCustomerRowText{QString(), u"\u2014"_s, u"\u2014"_s, QString(), u"0"_s,
                                formatCurrencyShort(0), u"\u2014"_s, u"#"_s}));

  // A tap on a chip (selected or not) always asks; "All" clears the tier.
  const auto before = script->queries.size();
  // Index 0 is "All", so index 1 is the first tier, t1.
  QTest::mouseClick(screen->chips()[1], Qt::LeftButton);
  pass();
  EXPECT_EQ(script->queries.back().tierId, u"t1"_s);
  QTest::mouseClick(screen->chips()[0], Qt::LeftButton);
  pass();
  EXPECT_EQ(script->queries.back().tierId, std::nullopt);
  EXPECT_GT(script->queries.size(), before);
}

TEST_F(CrmListScreenTest, NoTiersNoChipsAndAnEmptyResultShowsThePictureOnly) {
  // Set before open(), because the first page is requested there. The tiers are empty by default,
  // which hides the chip row.
  script->total = 0;
  open();
  EXPECT_TRUE(screen->chips().empty());
  EXPECT_FALSE(screen->findChild<QWidget*>(u"crmChipRow"_s)->isVisible());
  EXPECT_EQ(screen->body(), u"empty"_s);
  QTest::keyClicks(screen->searchField()->input(), u"zz"_s);
  pass();
  EXPECT_EQ(screen->body(), u"empty"_s) << "whatever the search";
}

TEST_F(CrmListScreenTest, SearchAsTypedOneRequestAfterThePause) {
  open();
  const auto before = script->queries.size();
  QTest::keyClicks(screen->searchField()->input(), u"ng"_s);
  QApplication::processEvents();
  // The pause has to outlast these 200 ms, or "ng" would be asked for on its own. The "u" then
  // starts it afresh, and pass() lets it run out: one request, carrying "ngu".
  timers->advance(std::chrono::milliseconds(200));
  QTest::keyClicks(screen->searchField()->input(), u"u"_s);
  pass();
  ASSERT_EQ(script->queries.size(), before + 1);
  EXPECT_EQ(script->queries.back().search, u"ngu"_s);
  EXPECT_EQ(script->queries.back().page, 1);
  // A search changed elsewhere reaches the field.
  bloc->add(SetCrmSearchEvent{u"lee"_s});
  pass();
  EXPECT_EQ(screen->searchField()->input()->text(), u"lee"_s);
}

TEST_F(CrmListScreenTest, PagingToTheEndAndAFailedReloadKeepsTheRows) {
  open();
  ASSERT_EQ(screen->model()->rowCount(), 20);
  QListView* table = screen->table();
  QScrollBar* bar = table->verticalScrollBar();
  // End takes the current row to the last one held and the list to its end: the next page.
  table->setFocus(Qt::TabFocusReason);
  QTest::keyClick(table, Qt::Key_End);
  // Rows count from 0, so 19 is the last of the 20 held.
  ASSERT_EQ(table->currentIndex().row(), 19);
  const int scrolled = bar->value();
  ASSERT_EQ(scrolled, bar->maximum());
  pass();
  // 20 + 8 = 28. The new rows are appended without a reset, which would lose the current row and
  // throw the list back to the top.
  EXPECT_EQ(screen->model()->rowCount(), 28);
  EXPECT_EQ(table->currentIndex().row(), 19) << "the page is added under the rows held";
  EXPECT_EQ(bar->value(), scrolled);
  bar->setValue(bar->maximum());
  pass();
  EXPECT_TRUE(bloc->state().hasReachMax);
  EXPECT_EQ(screen->footer()->status(), LoadStatus::noMore);
  const auto asked = script->queries.size();
  // Moving to the top first is needed: setting a scroll bar to the value it already has signals
  // nothing, and the check would then pass without trying anything.
  bar->setValue(0);
  bar->setValue(bar->maximum());
  pass();
  EXPECT_EQ(script->queries.size(), asked) << "nothing more is asked";

  // A page-1 reload that fails while rows are shown keeps them, with no error view.
  script->failing = 1;
  bloc->add(LoadCrmCustomersEvent{1, {}});
  pass();
  EXPECT_EQ(screen->body(), u"rows"_s);
  EXPECT_EQ(screen->model()->rowCount(), 28);
}

TEST_F(CrmListScreenTest, AFailedFirstPageShowsRetry) {
  // One failure: the load by open() uses it up, so Retry needs no change to the script.
  script->failing = 1;
  open();
  ASSERT_EQ(screen->body(), u"error"_s);
  QTest::mouseClick(screen->findChild<CrmErrorView*>()->retry(), Qt::LeftButton);
  pass();
  EXPECT_EQ(screen->body(), u"rows"_s);
}

TEST_F(CrmListScreenTest, RowsOpenAndEditAddReloadsWithTheToastAndTheKeyboardWalks) {
  open();
  QListView* table = screen->table();
  const QRect first = table->visualRect(screen->model()->index(0, 0));
  // Well to the left of the centre, clear of the edit control at the right end of the row. The
  // same row thus has two targets, told apart by the x position alone.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first.center() - QPoint(200, 0));
  EXPECT_EQ(opened, std::vector<QString>{u"c0"_s});
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    QPoint(first.right() - 20, first.center().y()));
  pass();
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0].id, u"c0"_s);
  EXPECT_EQ(pagesAsked().back(), 1) << "closing the edit sheet reloads page 1";
  // The hit test can be asked directly with a row's rectangle and a point: 10 pixels from the
  // right edge is still "edit".
  EXPECT_EQ(CrmCustomerScreen::controlAt(first, QPoint(first.right() - 10, 5)), u"edit"_s);

  // A customer without id opens nothing.
  screen->openCustomer(QString());
  EXPECT_EQ(opened.size(), 1u);

  // Add: a customer made → page 1 and "Customer added"; dismissed → nothing.
  const auto asked = script->queries.size();
  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  // The throttle is moved on after each click, so that the next one on the same button is not
  // taken for a repeat.
  throttle.clock->advance(std::chrono::milliseconds(400));
  pass();
  EXPECT_EQ(script->queries.size(), asked) << "dismissed";
  // From here the sheet returns a customer, and the same click now causes exactly one more
  // request, for page 1.
  created = CrmCustomer{.id = u"new"_s, .name = u"Lê Hoa"_s};
  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  throttle.clock->advance(std::chrono::milliseconds(400));
  pass();
  EXPECT_EQ(script->queries.size(), asked + 1);
  EXPECT_EQ(script->queries.back().page, 1);

  // Keyboard: back, add, search, the table; Return opens, F2 edits; arrows move.
  screen->backButton()->setFocus(Qt::TabFocusReason);
  QStringList walked;
  // There are no tiers in this test and so no chips to stop at. The first two stops are checked by
  // position, the table just for being among the four.
  for (int i = 0; i < 4; ++i) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    walked << at->objectName();
    QTest::keyClick(at, Qt::Key_Tab);
  }
  EXPECT_EQ(walked.mid(0, 2), (QStringList{u"crmBackToMainApp"_s, u"crmAddCustomer"_s}));
  EXPECT_TRUE(walked.contains(u"crmCustomerTable"_s)) << walked.join(u", "_s).toStdString();
  table->setFocus(Qt::TabFocusReason);
  // Starts at row 0, so Down leads to row 1, whose customer is c1. Return and F2 must both act on
  // that current row.
  table->setCurrentIndex(screen->model()->index(0, 0));
  QTest::keyClick(table, Qt::Key_Down);
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(opened.back(), u"c1"_s);
  QTest::keyClick(table, Qt::Key_F2);
  pass();
  EXPECT_EQ(edited.back().id, u"c1"_s);
  screen->addButton()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(showsFocusFrame(screen->addButton()));
}

TEST_F(CrmListScreenTest, TheRouteRefusesAClosedViewAndMakesItsOwnHolder) {
  // Starts switched off: the refusal must come before a holder is made, so `made` is still empty
  // then.
  bool enabled = false;
  std::vector<std::shared_ptr<CrmCustomerListBloc>> made;
  RouteTable table = zelmora_test::namedPages();
  registerCrmRoutes(table, {.entryEnabled = [&] { return enabled; },
                            .makeList = {},
                            .makeDetail = {},
                            .makeCustomers =
                                [&] {
                                  made.push_back(std::make_shared<CrmCustomerListBloc>(script));
                                  return made.back();
                                }});
  std::unique_ptr<QWidget> refused(table.buildPage(RouteSettings{.name = RouteName::crm}));
  EXPECT_NE(dynamic_cast<ErrorScreen*>(refused.get()), nullptr);
  EXPECT_TRUE(made.empty());
  enabled = true;
  std::unique_ptr<QWidget> first(table.buildPage(RouteSettings{.name = RouteName::crm}));
  std::unique_ptr<QWidget> second(table.buildPage(RouteSettings{.name = RouteName::crm}));
  ASSERT_NE(dynamic_cast<CrmCustomerScreen*>(first.get()), nullptr);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NE(made[0], made[1]) << "two pushes, two holders";
  // Destroying one page closes its own holder and leaves the other page's open, as it would not if
  // the two pages shared one.
  first.reset();
  EXPECT_TRUE(made[0]->isClosed());
  EXPECT_FALSE(made[1]->isClosed());
}

TEST_F(CrmListScreenTest, ScreenshotsAndContrast) {
  script->tiers = {CrmTierInfo{.id = u"t1"_s, .name = u"Gold"_s}};
  script->kpi = CrmKpi{.totalCustomers = 28, .vipCount = 3, .todayCount = 1, .birthdayCount = 2};
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    struct Shot {
      const char* name;
      int total;
      int failing;
    };
    for (const Shot shot : {Shot{"loaded", 28, 0}, Shot{"error", 28, 1}, Shot{"empty", 0, 0}}) {
      // The script is set before open(), which sends the requests. The old page is deleted and its
      // holder closed first, because open() does neither.
      script->total = shot.total;
      script->failing = shot.failing;
      delete screen;
      bloc->close();
      bloc = std::make_shared<CrmCustomerListBloc>(script, timers);
      open();
      screen->resize(size);
      pass();
      const QImage shown = screen->grab().toImage();
      EXPECT_TRUE(zelmora_test::writePng(
          shown, folder + u"/crm_list_"_s + QString::fromLatin1(shot.name) + suffix));
      // Each text against what is painted most under it: the page, a card, the sidebar or the
      // filled add button.
      for (QLabel* label : screen->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(screen) || label->text().isEmpty()) continue;
        const QRgb ink = label->palette().color(QPalette::WindowText).rgba();
        if (qAlpha(ink) < 255) continue;
        // The label's place within the picture, cut to the picture's edges, because a label may
        // reach beyond them and pixel() is valid only inside.
        const QRect area =
            QRect(label->mapTo(screen, QPoint(0, 0)), label->size()).intersected(shown.rect());
        if (area.isEmpty()) continue;
        // The background is found by counting. Letters cover less of a label than what lies behind
        // them, so the most frequent colour is taken as the background. This spares a list of
        // which label sits on which surface.
        std::map<QRgb, int> painted;
        for (int y = area.top(); y <= area.bottom(); ++y)
          for (int x = area.left(); x <= area.right(); ++x)
            ++painted[shown.pixel(x, y) | 0xFF000000];
        const QRgb face = std::max_element(painted.begin(), painted.end(), [](auto a, auto b) {
                            return a.second < b.second;
                          })->first;
        EXPECT_GE(contrastRatio(ink, face), label->font().pixelSize() >= 18 ? 3.0 : 4.5)
            << label->text().toStdString();
      }
    }
    delete screen;
    bloc->close();
    bloc = std::make_shared<CrmCustomerListBloc>(script, timers);
    // No load event is sent to this holder, so the page stays in its first state, the shimmer. A
    // call to open() would load the list and go past it.
    screen = new CrmCustomerScreen(bloc);
    screen->resize(size);
    screen->show();
    QApplication::processEvents();
    EXPECT_EQ(screen->body(), u"shimmer"_s);
    EXPECT_TRUE(zelmora_test::writePng(screen->grab(), folder + u"/crm_list_loading"_s + suffix));
  }
}

}  // namespace
}  // namespace zelmora
