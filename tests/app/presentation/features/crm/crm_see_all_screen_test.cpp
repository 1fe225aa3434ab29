// "See all" over a scripted interactor: the body by state, paging to the end, a failed next page
// and its Retry, a failed refresh that keeps the items, the route's refusals, the model under
// Qt's model tester, and the keyboard.
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <QtCore/QDir>

#include <deque>
#include <set>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/crm/bloc/crm_detail_list_cubit.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/features/crm/screens/crm_detail_list_screen.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/features/crm/widgets/crm_components.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/focus_frame.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/app/named_pages.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

// Pages of orders or favourites by request; a page asked beyond the script is empty.
class PagedCrm final : public CrmInteractor {
 public:
  std::deque<int> sizes;     // entries per page, in the order asked
  std::set<int> failing;     // request numbers (1-based) that fail
  std::vector<int> asked;    // page indexes asked
  bool repeatFirst = false;  // each page also repeats the first page's first entry

  // The request is recorded before anything else, so its 1-based number is the size of asked. A
  // failing request returns before take() and leaves the script as it was: with sizes {20, 5} and
  // failing {2}, request 1 gets 20 entries, request 2 fails, and request 3 gets the 5.
  QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(QString, int page,
                                                                          int) override {
    asked.push_back(page);
    BaseResponse<std::vector<CrmOrderSummary>> r;
    if (failing.contains(static_cast<int>(asked.size()))) co_return r;
    const int n = take();
    std::vector<CrmOrderSummary> orders;
    // Adds the order with id o1-0 again on every page after the first, on top of the scripted
    // number, so the holder has a duplicate to drop.
    if (repeatFirst && page > 1) orders.push_back(orderAt(1, 0));
    for (int i = 0; i < n; ++i) orders.push_back(orderAt(page, i));
    r.isSuccess = true;
    r.data = orders;
    co_return r;
  }
  // Numbers its requests and fails them in the same way as the orders above, but repeatFirst has
  // no effect here.
  QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(QString, int page,
                                                                                 int) override {
    asked.push_back(page);
    BaseResponse<std::vector<CrmFavoriteProduct>> r;
    if (failing.contains(static_cast<int>(asked.size()))) co_return r;
    std::vector<CrmFavoriteProduct> favorites;
    // The counts add up to 16 over six entries and start again after that, so a page of six has
    // shares that can be checked by hand.
    const std::int64_t counts[] = {5, 4, 3, 2, 1, 1};
    const int n = take();
    for (int i = 0; i < n; ++i)
      favorites.push_back({.id = u"p%1-%2"_s.arg(page).arg(i),
                           .name = u"Item %1"_s.arg(i),
                           .purchaseCount = counts[i % 6]});
    r.isSuccess = true;
    r.data = favorites;
    co_return r;
  }

  // The remaining calls answer with default values; they exist because the interface requires
  // them, and the see-all list is fed by the two methods above.
  QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override { co_return {}; }
  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override { co_return {}; }
  QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<CrmStats>> getStats(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<CrmNote>> addNote(QString, QString) override { co_return {}; }
  bool supportsNotes() const override { return false; }

 private:
  // Uses up one scripted size per successful request. An empty script gives 0 entries, which the
  // caller still reports as a success.
  int take() {
    if (sizes.empty()) return 0;
    const int n = sizes.front();
    sizes.pop_front();
    return n;
  }
  // Everything follows from page and position, so the same pair always gives the same order and
  // ids do not clash between pages.
  static CrmOrderSummary orderAt(int page, int i) {
    CrmOrderSummary o;
    o.id = u"o%1-%2"_s.arg(page).arg(i);
    o.code = QString::number(1000 + page * 100 + i);
    o.total = 1250;
    o.itemCount = 2;
    // One order per day going back, 20 days to a page: page 1 starts 20 days before 20 May and
    // ends at 39 days, and page 2 goes on at 40. Pages of 20 therefore join without a gap or an
    // overlap.
    o.createdAt = DateTime::local(2026, 5, 20, 9, 0).add(std::chrono::hours(-24 * (page * 20 + i)));
    return o;
  }
};

class CrmSeeAllScreenTest : public ::testing::Test {
 protected:
  // The focus frame is installed on the application before any screen exists, so the keyboard
  // tests can look for it.
  CrmSeeAllScreenTest() { installFocusFrame(*qApp); }
  // The screen has no parent and is deleted by hand, before the holder it shows is closed. A test
  // that never opened one deletes null, which does nothing.
  ~CrmSeeAllScreenTest() override {
    delete screen;
    cubit->close();
  }

  // Overwrites the screen pointer without deleting the old screen, so a test that opens a second
  // time must delete the first one itself.
  void open(CrmDetailListKind kind = CrmDetailListKind::orders) {
    screen = new CrmDetailListScreen(cubit);
    screen->resize(1000, 700);
    screen->show();
    // Keyboard focus needs an active window, and the tests with Tab and focusWidget() rely on it.
    QApplication::setActiveWindow(screen);
    // Attached before the load, so it watches the very first rows arrive. In Fatal mode a breach
    // of Qt's model rules ends the run at once.
    tester = std::make_unique<QAbstractItemModelTester>(
        screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    screen->run(cubit->load(u"c1"_s, kind));
    settle();
  }
  void settle() {
    // Handling one event can post further ones, such as a state change followed by a layout, so a
    // single pass would not be enough.
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
  }
  void scrollToEnd() {
    QScrollBar* bar = screen->list()->verticalScrollBar();
    // Going to the maximum is what makes the screen ask for the next page; settle() then lets the
    // answer and its rows come in.
    bar->setValue(bar->maximum());
    settle();
  }
  int rows() const { return screen->model()->rowCount(); }
  // A drag from the top of the list down past the threshold.
  void pullDown(PullToRefresh* pull) {
    QWidget* surface = pull->view()->viewport();
    // The pull has to start with the list at its top; further down, the same drag is an ordinary
    // scroll.
    pull->view()->verticalScrollBar()->setValue(0);
    const QPoint from(surface->width() / 2, 10);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    // Moves in steps of 20 pixels up to 60 past the threshold, so the gesture arrives as a drag
    // and not as one jump.
    for (int dy = 20; dy <= PullToRefresh::kThreshold + 60; dy += 20) {
      const QPointF at = from + QPoint(0, dy);
      // A move event has no button of its own but carries the left button as held down, which is
      // what makes it part of the drag.
      QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(surface, &move);
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {},
                        from + QPoint(0, PullToRefresh::kThreshold + 60));
    settle();
  }

  FakeUtilsContext utils;
  ScopedFixedClock clock{DateTime::local(2026, 5, 20, 10, 0).microsecondsSinceEpoch()};
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  // Declared before the holder because members are initialised in this order and the holder takes
  // the interactor in its constructor.
  std::shared_ptr<PagedCrm> crm = std::make_shared<PagedCrm>();
  std::shared_ptr<CrmDetailListCubit> cubit = std::make_shared<CrmDetailListCubit>(crm);
  CrmDetailListScreen* screen = nullptr;
  std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(CrmSeeAllScreenTest, PagesToTheEndOnceEachAndSaysAllIsLoaded) {
  // The first page is full, so more may follow. The second has no new entries and consists of the
  // repeated order alone; being short, it ends the list.
  crm->sizes = {20, 0};
  crm->repeatFirst = true;
  open();
  EXPECT_EQ(screen->body(), u"content"_s);
  EXPECT_EQ(screen->appBar()->titleLabel()->fullText(), u"Recent orders"_s);
  EXPECT_FALSE(screen->allLoaded()->isVisibleTo(screen)) << "more may come";
  // Rows include the date captions, so the test compares the count before and after the second
  // page instead of expecting a fixed number.
  const int firstPage = rows();
  scrollToEnd();
  EXPECT_EQ(crm->asked, (std::vector<int>{1, 2}));
  EXPECT_EQ(rows(), firstPage) << "the repeated order is listed once";
  EXPECT_TRUE(screen->allLoaded()->isVisibleTo(screen));
  EXPECT_EQ(screen->allLoaded()->text(), u"All items loaded"_s);
  scrollToEnd();
  EXPECT_EQ(crm->asked.size(), 2u) << "nothing asked past the end";
}

TEST_F(CrmSeeAllScreenTest, TheListIsInsetSixteenOnPhonesAndTwentyFourElse) {
  for (const auto& [phone, inset] : {std::pair{false, 24}, std::pair{true, 16}}) {
    // The flag has to be set before open() builds the screen whose inset is measured.
    AppHandler::ScopedSmallDevice flag(phone);
    crm->sizes = {6};
    // open() replaces the pointer, so the screen of the previous round goes first; in the first
    // round this is null.
    delete screen;
    open();
    EXPECT_EQ(screen->list()->mapTo(screen, QPoint()).x(), inset) << phone;
  }
}

// Six entries are fewer than a full page, so the end is known after one request and page 2 is
// never asked for.
TEST_F(CrmSeeAllScreenTest, AShortFirstPageEndsAtOnceAndFavouritesShowTheirShares) {
  crm->sizes = {6};
  open(CrmDetailListKind::favorites);
  EXPECT_EQ(screen->appBar()->titleLabel()->fullText(), u"Favorite products"_s);
  EXPECT_TRUE(screen->allLoaded()->isVisibleTo(screen));
  ASSERT_EQ(rows(), 6);
  // 5, 4, 3, 2, 1, 1 of 16.
  QStringList shares;
  for (int i = 0; i < rows(); ++i)
    shares << screen->model()->index(i).data(TrailingRole).toString();
  // For example 5 of 16 is 31.25 and shows as 31, 3 of 16 is 18.75 and shows as 19, and 2 of 16 is
  // 12.5 and goes up to 13.
  EXPECT_EQ(shares,
            (QStringList{u"31% of purchases"_s, u"25% of purchases"_s, u"19% of purchases"_s,
                         u"13% of purchases"_s, u"6% of purchases"_s, u"6% of purchases"_s}));
  EXPECT_EQ(crm->asked, std::vector<int>{1});
}

TEST_F(CrmSeeAllScreenTest, AFailedPageOffersRetryForTheSamePageAndAFailedRefreshKeepsTheItems) {
  // Request 1 takes the 20 entries, and request 2 fails without using up the 5, so the retry gets
  // them. Five entries make a short page, which ends the list.
  crm->sizes = {20, 5};
  crm->failing = {2};
  open();
  scrollToEnd();
  ASSERT_TRUE(screen->retryPage()->isVisibleTo(screen));
  EXPECT_FALSE(screen->allLoaded()->isVisibleTo(screen));
  EXPECT_EQ(screen->retryPage()->accessibleDescription(), u"Couldn't load"_s);
  // Tab from the list reaches Retry; Return presses it and the same page is asked again.
  screen->list()->setFocus(Qt::TabFocusReason);
  EXPECT_NE(currentFocusFrame(), nullptr) << "the focused list shows the frame";
  QTest::keyClick(screen->list(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), screen->retryPage());
  QTest::keyClick(screen->retryPage(), Qt::Key_Return);
  settle();
  // The failed page was not counted as loaded: page 2 is asked twice and page 3 not at all.
  EXPECT_EQ(crm->asked, (std::vector<int>{1, 2, 2}));
  EXPECT_TRUE(screen->allLoaded()->isVisibleTo(screen));

  const int shown = rows();
  // Numbers go by request, not by page: three were made so far, so the pull's reload of page 1 is
  // the fourth and the one to fail.
  crm->failing = {4};
  pullDown(screen->contentRefresher());
  EXPECT_EQ(crm->asked.size(), 4u) << "the pull reloads page 1";
  // The pull reports its result through the refresh controller, so the test waits for that state
  // before it checks that the rows are still there.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return screen->contentRefresher()->controller()->status() ==
               RefreshController::Status::failed;
      },
      2000));
  EXPECT_EQ(screen->body(), u"content"_s);
  EXPECT_EQ(rows(), shown);
}

TEST_F(CrmSeeAllScreenTest, TheFirstPageErrorRetriesAndAnEmptyListSaysSo) {
  // The first request fails and leaves the scripted 0 in place; the retry takes it and succeeds
  // with no entries. The two asks for page 1 therefore show the error body first and the empty
  // body second.
  crm->failing = {1};
  crm->sizes = {0};
  open();
  EXPECT_EQ(screen->body(), u"error"_s);
  ASSERT_NE(screen->initialError()->retry(), nullptr);
  QTest::mouseClick(screen->initialError()->retry(), Qt::LeftButton);
  settle();
  EXPECT_EQ(crm->asked, (std::vector<int>{1, 1}));
  EXPECT_EQ(screen->body(), u"empty"_s);
  EXPECT_EQ(screen->emptyText()->text(), u"No orders yet"_s);
}

TEST_F(CrmSeeAllScreenTest, TheListScrollsByKeysAndEscapeLeaves) {
  crm->sizes = {20};
  open();
  QListView* list = screen->list();
  list->setFocus(Qt::TabFocusReason);
  // Starts from row 0 so that the result can be read: Down alone would reach row 1, so a row
  // beyond 1 proves that Page Down moved as well.
  list->setCurrentIndex(screen->model()->index(0, 0));
  QTest::keyClick(list, Qt::Key_PageDown);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_GT(list->currentIndex().row(), 1);
  EXPECT_GT(list->verticalScrollBar()->value(), 0);
}

// Writes each see-all state and both forms of the cards as PNG files in two window sizes. The
// check is that every file can be written; how the pictures look is not compared.
TEST_F(CrmSeeAllScreenTest, ScreensForReview) {
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  struct Shot {
    const char* name;
    CrmDetailListKind kind;
    std::deque<int> sizes;
    std::set<int> failing;
  };
  for (const Shot& shot : {Shot{"orders", CrmDetailListKind::orders, {12}, {}},
                           Shot{"favorites", CrmDetailListKind::favorites, {6}, {}},
                           Shot{"error", CrmDetailListKind::orders, {}, {1}},
                           Shot{"empty", CrmDetailListKind::orders, {0}, {}}}) {
    for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
      crm->sizes = shot.sizes;
      crm->failing = shot.failing;
      // Failing requests are numbered by the length of this list. Without clearing it, the first
      // request of a later shot would have a higher number, and the error shot would load instead
      // of failing.
      crm->asked.clear();
      cubit->close();
      // A new holder for each picture keeps the items and status of the previous shot out of it.
      cubit = std::make_shared<CrmDetailListCubit>(crm);
      delete screen;
      screen = nullptr;
      open(shot.kind);
      // open() sets its own size of 1000 by 700, so the size of the picture has to be set after
      // it.
      screen->resize(size);
      settle();
      EXPECT_TRUE(zelmora_test::writePng(
          screen->grab(), folder + u"/crm_see_all_%1_%2x%3.png"_s.arg(QString::fromUtf8(shot.name))
                                       .arg(size.width())
                                       .arg(size.height())));
    }
  }
  std::vector<CrmOrderSummary> orders;
  for (int i = 0; i < 6; ++i) {
    CrmOrderSummary o;
    // The id is the position in the list, so the reorderingId "1" used below marks the second
    // order as running.
    o.id = QString::number(i);
    o.code = QString::number(900 - i * 10);
    o.total = 4500 + 1000 * i;
    o.itemCount = i + 1;
    o.paymentMethod = u"cash"_s;
    o.createdAt = DateTime::local(2026, 5, 20 - i * 4, 9, 30);
    orders.push_back(o);
  }
  std::vector<CrmFavoriteProduct> favorites;
  for (const std::int64_t n : {5, 4, 3, 2, 1, 1})
    favorites.push_back({.name = u"Cà phê sữa đá %1"_s.arg(n), .purchaseCount = n});
  for (const bool balanced : {false, true}) {
    QWidget cards;
    cards.setAutoFillBackground(true);
    QPalette face = cards.palette();
    face.setColor(QPalette::Window, QColor(0xF5, 0xF6, 0xF8));
    cards.setPalette(face);
    auto* row = new QHBoxLayout(&cards);
    // The layout hands both cards to the widget it belongs to, which deletes them when it goes out
    // of scope. Top alignment keeps each card at its own height instead of stretching it to the
    // window.
    row->addWidget(new CrmRecentOrders({.orders = orders,
                                        .orderCount = 12,
                                        .totalSpent = 12345,
                                        .onSeeAll = [] {},
                                        .showTotals = true,
                                        .balancedPreview = balanced,
                                        .onReorder = [](const CrmOrderSummary&) {},
                                        .reorderingId = u"1"_s}),
                   1, Qt::AlignTop);
    row->addWidget(new CrmFavoriteProducts(
                       {.products = favorites, .onSeeAll = [] {}, .balancedPreview = balanced}),
                   1, Qt::AlignTop);
    for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
      cards.resize(size);
      cards.show();
      settle();
      EXPECT_TRUE(zelmora_test::writePng(
          cards.grab(),
          folder + u"/crm_cards_%1_%2x%3.png"_s.arg(balanced ? u"balanced"_s : u"grouped"_s)
                       .arg(size.width())
                       .arg(size.height())));
    }
  }
}

// Builds the page straight from the route table for four kinds of arguments. A refused request
// must give the error screen without calling makeList; an accepted one makes exactly one list
// holder, which is closed together with its page.
TEST(CrmSeeAllRoute, RefusesWhatItCannotShowAndCreatesNothing) {
  FakeUtilsContext utils;
  int made = 0;
  bool enabled = true;
  auto crm = std::make_shared<PagedCrm>();
  // Keeps a reference to every holder made, so that isClosed() can still be asked after the page
  // has been destroyed.
  std::vector<std::shared_ptr<CrmDetailListCubit>> lists;
  RouteTable table = zelmora_test::namedPages();
  // The callbacks read their variables by reference when a page is built, so switching enabled
  // after the registration takes effect.
  registerCrmRoutes(table, {.entryEnabled = [&] { return enabled; },
                            .makeList =
                                [&] {
                                  ++made;
                                  lists.push_back(std::make_shared<CrmDetailListCubit>(crm));
                                  return lists.back();
                                }});
  struct Case {
    const char* name;
    std::any arguments;
    bool crmOn;
    bool shown;
  };
  // Wrong arguments come as plain text instead of the expected struct, and as an id of blanks,
  // which counts as no id. The third case has good arguments and is refused because the feature is
  // off.
  for (const Case& c :
       {Case{"plain text", std::any(u"c1"_s), true, false},
        Case{"blank id", std::any(CrmDetailListArgs{.customerId = u"   "_s}), true, false},
        Case{"switched off", std::any(CrmDetailListArgs{.customerId = u"c1"_s}), false, false},
        Case{"a customer's orders", std::any(CrmDetailListArgs{.customerId = u"c1"_s}), true,
             true}}) {
    enabled = c.crmOn;
    const int before = made;
    std::unique_ptr<QWidget> page(
        table.buildPage(RouteSettings{.name = RouteName::crmDetailList, .arguments = c.arguments}));
    EXPECT_EQ(dynamic_cast<CrmDetailListScreen*>(page.get()) != nullptr, c.shown) << c.name;
    EXPECT_EQ(dynamic_cast<ErrorScreen*>(page.get()) != nullptr, !c.shown) << c.name;
    // Compares with the count before this case, since made goes on counting across all of them.
    EXPECT_EQ(made - before, c.shown ? 1 : 0) << c.name;
    if (c.shown) {
      for (int i = 0; i < 4; ++i) QApplication::processEvents();
      // A single entry for the whole loop: the refused cases asked for nothing, and the page
      // starts its first load by itself.
      EXPECT_EQ(crm->asked, std::vector<int>{1});
      page.reset();
      EXPECT_TRUE(lists.back()->isClosed()) << "closed with the page";
    }
  }

  // Opened over a page, Escape in the list leaves the screen.
  enabled = true;
  Navigator navigator;
  navigator.resize(1000, 700);
  navigator.show();
  QApplication::setActiveWindow(&navigator);
  // A home page lies underneath, so leaving the list brings the depth from 2 back to 1.
  navigator.open(table.generateRoute({RouteName::home, {}}));
  auto pushed = navigator.push<bool>(
      table.generateRoute({RouteName::crmDetailList, CrmDetailListArgs{.customerId = u"c1"_s}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.depth() == 2; }, 2000));
  // Finds the list view inside the top page, so the Escape key goes to the list itself and has to
  // get from there to the screen.
  auto* screen = const_cast<QWidget*>(navigator.top()->widget())->findChild<QListView*>();
  ASSERT_NE(screen, nullptr);
  screen->setFocus(Qt::TabFocusReason);
  QTest::keyClick(screen, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return navigator.depth() == 1; }, 3000));
  // The holder is checked with a wait of its own, as the page may be destroyed later than the
  // depth changes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return lists.back()->isClosed(); }, 3000))
      << "the list holder goes with the page";
}

}  // namespace
}  // namespace zelmora
