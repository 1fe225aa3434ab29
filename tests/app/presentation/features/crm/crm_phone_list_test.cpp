// The customer list on a phone: the cards, the body states, the add rules and the keyboard, over
// the real list holder and a scripted interactor.

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/common/di/app_handler.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/phone/phone_number_format.h"
#include "app/presentation/features/crm/bloc/crm_customer_list_bloc.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/features/crm/screens/crm_customer_detail_screen.h"
#include "app/presentation/features/crm/screens/crm_customer_screen.h"
#include "app/presentation/features/crm/widgets/crm_components.h"
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"
#include "app/presentation/features/crm/widgets/crm_rows.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/crm/crm_detail_script.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Pages of `total` customers; `failing` makes the next answers fail.
class PhoneListScript final : public CrmInteractor {
 public:
  int total = 28;
  // A countdown that getCustomers alone spends: 1 fails the first list request and lets the retry
  // through. Tiers and the summary are answered whatever its value.
  int failing = 0;
  std::vector<CrmCustomerQuery> queries;
  std::vector<CrmTierInfo> tiers = {CrmTierInfo{.id = u"t1"_s, .name = u"Gold"_s}};

  QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery query) override {
    queries.push_back(query);
    if (failing > 0) {
      --failing;
      co_return notAnswered<PaginationResponse<CrmCustomer>>();
    }
    std::vector<CrmCustomer> items;
    // Pages count from 1. With 28 customers and pages of 20, page 1 covers 0 to 19 and page 2
    // covers 20 to 27; a total of 0 leaves the loop without a turn and the page empty.
    const int first = (query.page - 1) * query.pageSize;
    // The optional fields vary with the index so one page mixes card shapes: odd numbers have an
    // e-mail, multiples of 3 a birthday, multiples of 4 the new_sign tier. Customer 0 has a
    // birthday, no e-mail and 0 points; customer 1 has an e-mail, no birthday and 100 points.
    for (int i = first; i < std::min(total, first + query.pageSize); ++i)
      items.push_back(CrmCustomer{
          .id = u"c"_s + QString::number(i),
          .name = u"Nguyễn Thị Customer "_s + QString::number(i),
          .phoneNumber = u"+8491234567"_s + QString::number(i % 10),
          .email = i % 2 ? std::optional<QString>(u"c@shop.vn"_s) : std::nullopt,
          .dob = i % 3 ? std::nullopt : std::optional<DateTime>(DateTime::local(1990, 9, 7, 0, 0)),
          .tierName = i % 4 ? u"Gold"_s : u"new_sign"_s,
          .points = 100 * i,
          .totalSpent = 125000.0 * i});
    // The total is that of the whole list, not of this page, so the receiver can tell that 20 rows
    // out of 28 are not the end.
    co_return answered(PaginationResponse<CrmCustomer>{.data = items, .total = total});
  }
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override {
    co_return answered(tiers);
  }
  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override {
    // Fixed numbers, independent of `total`: the strip still reads 28 customers when the list
    // itself is scripted empty.
    co_return answered(
        CrmKpi{.totalCustomers = 28, .vipCount = 3, .todayCount = 1, .birthdayCount = 2});
  }
  // The detail queries from here on report no answer. These tests follow a card only as far as the
  // id passed to openCustomer, so no detail data is needed.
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

// Each test runs once per phone window size. Timers and clocks are under the test's control, so
// nothing waits for real time: a test acts, then calls pass() to let the results reach the screen.
class CrmPhoneListTest : public ::testing::TestWithParam<QSize> {
 protected:
  // The screen goes first because it was built on the bloc, and the bloc is closed after it.
  // Members are destroyed only after this body, so the layout, scale and clock guards still hold
  // while the widgets are torn down. A test that opened no screen deletes null, which does
  // nothing.
  ~CrmPhoneListTest() override {
    delete screen;
    bloc->close();
  }
  // The screen at the parameter's size; `load`: the route's first loads.
  CrmCustomerScreen* open(bool load = true) {
    // The screen has no parent, so the fixture owns it. The callbacks capture the fixture and only
    // record what was asked for, in place of real sheets and routes.
    screen = new CrmCustomerScreen(
        bloc, {.user = nullptr,
               .createCustomer = [this](QWidget*) -> QCoro::Task<std::optional<CrmCustomer>> {
                 return createSheet(this);
               },
               .editCustomer = [this](QWidget*, Customer c) -> QCoro::Task<> {
                 return editSheet(this, std::move(c));
               },
               .openCustomer = [this](const QString& id) { opened.push_back(id); }});
    screen->resize(GetParam());
    screen->show();
    // Focus and key handling depend on an active window, so the screen is made active before a
    // test sends keys or reads the focus widget.
    QApplication::setActiveWindow(screen);
    // With `load` false no event has been added yet, which is how a test can see the body before
    // the first request.
    if (load) {
      bloc->add(LoadCrmCustomersEvent{1, {}});
      bloc->add(LoadCrmTiersEvent{});
      pass();
    }
    return screen;
  }
  // The callbacks forward to static coroutines that take the fixture as a parameter. A parameter
  // is copied into the coroutine's frame, while the captures of a coroutine lambda stay in the
  // closure and are lost with it. The empty result is what a form closed without a new customer
  // gives.
  static QCoro::Task<std::optional<CrmCustomer>> createSheet(CrmPhoneListTest* test) {
    ++test->forms;
    co_return std::nullopt;
  }
  static QCoro::Task<> editSheet(CrmPhoneListTest* test, Customer c) {
    test->edited.push_back(c);
    co_return;
  }
  // The order matters. The first rounds deliver queued events, which may start timers; the manual
  // scheduler then moves on 300 ms, so timers due by then fire; the last rounds deliver what those
  // timers set off. Checking the screen without this would read the state before the answer.
  void pass() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    timers->advance(std::chrono::milliseconds(300));
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
  }
  void search(const QString& text) {
    QLineEdit* input = screen->searchField()->input();
    // Selecting the old text makes the typed text replace it. Otherwise searching for blanks and
    // then for Lan would leave the blanks in front of the name.
    input->selectAll();
    QTest::keyClicks(input, text);
    pass();
  }
  void tap(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    // The throttle reads its own clock, which stands still unless moved. Advancing it 400 ms after
    // the click keeps the next tap from counting as part of this one.
    throttle.clock->advance(std::chrono::milliseconds(400));
    pass();
  }
  // Drags from 10 px below the top of the viewport, in ten moves of 20 px, to 200 px lower. The
  // steps give the list a moving pointer to follow rather than one jump, and the release is at the
  // last point reached.
  static void pullDown(QAbstractScrollArea* list) {
    const QPoint from(list->viewport()->width() / 2, 10);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    for (int dy = 20; dy <= 200; dy += 20) QTest::mouseMove(list->viewport(), from + QPoint(0, dy));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(0, 200));
  }

  // Declaration order is part of the setup. The guards come first, so they are in force before any
  // widget exists and are undone last; `timers` and `script` come before `bloc`, whose initializer
  // uses both.
  zelmora_test::ScopedCompactLayout compact;
  zelmora_test::ScopedWindowScale scale{GetParam()};
  FakeUtilsContext utils;
  zelmora_test::ScopedThrottleClock throttle;
  ScopedFixedClock clock{DateTime::local(2026, 5, 20, 15, 0).microsecondsSinceEpoch()};
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  std::shared_ptr<PhoneListScript> script = std::make_shared<PhoneListScript>();
  std::shared_ptr<CrmCustomerListBloc> bloc = std::make_shared<CrmCustomerListBloc>(script, timers);
  CrmCustomerScreen* screen = nullptr;
  int forms = 0;
  std::vector<Customer> edited;
  std::vector<QString> opened;
};

// Checks the card's texts without building a widget. Expected values run in this order: name,
// points, whether a badge shows, its label, phone, amount spent, e-mail, whether a birthday shows.
TEST(CrmCustomerCardTextTest, TheCardLinesAsATable) {
  FakeUtilsContext utils;
  // Every field a card might use is filled, and each case but the first and the last changes one
  // of them. The visit count is set on purpose: it would turn up in the case without a phone if it
  // were used as a fallback.
  const CrmCustomer full{.id = u"c1"_s,
                         .name = u"Phạm Minh Anh"_s,
                         .phoneNumber = u"+84912345678"_s,
                         .email = u"anh@shop.vn"_s,
                         .dob = DateTime::local(1990, 9, 7, 0, 0),
                         .tierName = u"Gold"_s,
                         .points = 1250,
                         .totalSpent = 4530000.0,
                         .visitCount = 12};
  struct Case {
    const char* name;
    CrmCustomer customer;
    CrmCustomerCardText expected;
  };
  // Taken from the formatter itself, so the table checks which amount is shown and not how short
  // amounts are written.
  const QString spent = formatCurrencyShort(4530000.0);
  auto with = [&](auto change) {
    CrmCustomer c = full;
    change(c);
    return c;
  };
  // Blank and empty are treated differently by field. A blank e-mail counts as missing, but a
  // blank tier name still shows a badge with an empty label; only an empty tier name removes the
  // badge. The upper-case NEW comes out as New.
  const Case cases[] = {
      {"everything",
       full,
       {u"Phạm Minh Anh"_s, u"1250 pts"_s, true, u"Gold"_s, u"+84 912 345 678"_s, spent,
        u"anh@shop.vn"_s, true}},
      {"no phone: an empty contact, never a visit count",
       with([](CrmCustomer& c) { c.phoneNumber = QString(); }),
       {u"Phạm Minh Anh"_s, u"1250 pts"_s, true, u"Gold"_s, QString(), spent, u"anh@shop.vn"_s,
        true}},
      {"a blank e-mail",
       with([](CrmCustomer& c) { c.email = u"  "_s; }),
       {u"Phạm Minh Anh"_s, u"1250 pts"_s, true, u"Gold"_s, u"+84 912 345 678"_s, spent, QString(),
        true}},
      {"no dob",
       with([](CrmCustomer& c) { c.dob.reset(); }),
       {u"Phạm Minh Anh"_s, u"1250 pts"_s, true, u"Gold"_s, u"+84 912 345 678"_s, spent,
        u"anh@shop.vn"_s, false}},
      {"a tier name of blanks is shown",
       with([](CrmCustomer& c) { c.tierName = u"  "_s; }),
       {u"Phạm Minh Anh"_s, u"1250 pts"_s, true, QString(), u"+84 912 345 678"_s, spent,
        u"anh@shop.vn"_s, true}},
      {"new is labelled as on the chips",
       with([](CrmCustomer& c) { c.tierName = u"NEW"_s; }),
       {u"Phạm Minh Anh"_s, u"1250 pts"_s, true, u"New"_s, u"+84 912 345 678"_s, spent,
        u"anh@shop.vn"_s, true}},
      {"an empty tier name: no badge",
       with([](CrmCustomer& c) { c.tierName = QString(); }),
       {u"Phạm Minh Anh"_s, u"1250 pts"_s, false, QString(), u"+84 912 345 678"_s, spent,
        u"anh@shop.vn"_s, true}},
      {"nothing at all",
       CrmCustomer{},
       {QString(), u"0 pts"_s, false, QString(), QString(), formatCurrencyShort(0), QString(),
        false}},
  };
  for (const Case& c : cases) EXPECT_EQ(crmCustomerCardText(c.customer), c.expected) << c.name;
}

TEST_P(CrmPhoneListTest, TheBodyStatesInOrderAndTheCards) {
  // One failure is enough: the first load uses it up, so the tap on retry below gets an answer.
  script->failing = 1;
  open(false);
  EXPECT_TRUE(screen->isPhone());
  EXPECT_EQ(screen->sidebar(), nullptr);
  EXPECT_EQ(screen->body(), u"shimmer"_s);
  bloc->add(LoadCrmCustomersEvent{1, {}});
  bloc->add(LoadCrmTiersEvent{});
  pass();
  ASSERT_EQ(screen->body(), u"error"_s);
  tap(screen->findChild<CrmErrorView*>()->retry());
  ASSERT_EQ(screen->body(), u"rows"_s);
  // Watches the model until the test ends, including the failed pull further down, and aborts the
  // run if a change breaks the rules for item models.
  QAbstractItemModelTester tester(screen->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  // One page of the 28 customers; the strip's 28 comes from the summary, not from counting rows.
  EXPECT_EQ(screen->model()->rowCount(), 20);
  EXPECT_EQ(screen->kpiStrip()->cards()[0]->valueLabel()->text(), u"28"_s);

  // Cards inset 16 at the sides: the side part edits, the rest opens.
  QListView* list = screen->table();
  // The row's rectangle includes the 16 px insets, so a point 8 px from its left edge hits
  // nothing. Measured from the card's right edge, 20 px in is the edit part and 60 px in already
  // opens the customer.
  const QRect first = list->visualRect(screen->model()->index(0, 0));
  EXPECT_EQ(CrmCustomerScreen::cardControlAt(first, QPoint(first.left() + 8, 20)), QString());
  EXPECT_EQ(CrmCustomerScreen::cardControlAt(first, QPoint(first.right() - 16 - 20, 20)),
            u"edit"_s);
  EXPECT_EQ(CrmCustomerScreen::cardControlAt(first, QPoint(first.right() - 16 - 60, 20)),
            u"open"_s);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(first.center().x(), 20));
  EXPECT_EQ(opened, std::vector<QString>{u"c0"_s});
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(first.right() - 16 - 20, 20));
  pass();
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0].id, u"c0"_s);

  // A failed pull under shown cards keeps them, and the pull ends as failed.
  script->failing = 1;
  // A pull is a drag from the top of the list, so any earlier scrolling is undone first.
  list->verticalScrollBar()->setValue(0);
  pullDown(list);
  pass();
  EXPECT_EQ(screen->body(), u"rows"_s);
  EXPECT_EQ(screen->model()->rowCount(), 20);
  EXPECT_EQ(screen->refresher()->controller()->status(), RefreshController::Status::failed);
}

// The add button needs both an empty result and a search with real text. The three steps share one
// empty list, so only the search text can change the outcome.
TEST_P(CrmPhoneListTest, TheEmptyViewOffersAddOnlyAfterANameSearch) {
  script->total = 0;
  open();
  ASSERT_EQ(screen->body(), u"empty"_s);
  EXPECT_FALSE(screen->emptyAddButton()->isVisible()) << "no search";
  search(u"   "_s);
  ASSERT_EQ(screen->body(), u"empty"_s);
  EXPECT_FALSE(screen->emptyAddButton()->isVisible()) << "a search of blanks";
  search(u"Lan"_s);
  ASSERT_EQ(screen->body(), u"empty"_s);
  ASSERT_TRUE(screen->emptyAddButton()->isVisible());
  tap(screen->emptyAddButton());
  EXPECT_EQ(forms, 1);
  // The second way to the same createCustomer callback, so the count goes on from 1 to 2.
  tap(screen->phoneAddButton()->tapArea());
  EXPECT_EQ(forms, 2) << "the app bar's add";
}

TEST_P(CrmPhoneListTest, TheKeyboardWalk) {
  open();
  screen->backButton()->setFocus(Qt::TabFocusReason);
  // Names are noted before each Tab, so entry 0 is the back button and entry 1 the first stop
  // after it.
  QStringList walked;
  for (int i = 0; i < 8; ++i) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    walked << at->objectName();
    QTest::keyClick(at, Qt::Key_Tab);
  }
  EXPECT_EQ(walked[1], screen->phoneAddButton()->tapArea()->objectName());
  // indexOf gives -1 for a name that was not reached, so the comparisons below fail on a missing
  // stop as well as on a wrong order.
  const auto chip = walked.indexOf(u"crmTierChip"_s);
  const auto cards = walked.indexOf(u"crmCustomerTable"_s);
  EXPECT_GT(chip, 1) << walked.join(u", "_s).toStdString();
  EXPECT_GT(cards, chip) << walked.join(u", "_s).toStdString();
  QListView* list = screen->table();
  list->setFocus(Qt::TabFocusReason);
  // The current row is set to 0 so that Down lands on row 1. Return and F2 then act on the same
  // customer, c1, one opening and the other editing it.
  list->setCurrentIndex(screen->model()->index(0, 0));
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(opened.back(), u"c1"_s);
  QTest::keyClick(list, Qt::Key_F2);
  pass();
  ASSERT_FALSE(edited.empty());
  EXPECT_EQ(edited.back().id, u"c1"_s);
  screen->phoneAddButton()->tapArea()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(showsFocusFrame(screen->phoneAddButton()->tapArea()));
}

TEST_P(CrmPhoneListTest, ScreenshotsReadWellAndNothingIsCut) {
  struct Shot {
    const char* name;
    int total;
    int failing;
  };
  for (const Shot shot : {Shot{"list", 28, 0}, Shot{"error", 28, 1}, Shot{"empty", 0, 0}}) {
    // Each picture starts from a new screen and bloc, so no state carries over from the one
    // before. The old screen is deleted before its bloc is closed and replaced, and the script is
    // set before open(), which loads at once. In the first round the screen is still null.
    delete screen;
    bloc->close();
    script->total = shot.total;
    script->failing = shot.failing;
    bloc = std::make_shared<CrmCustomerListBloc>(script, timers);
    open();
    // Only a name search brings out the add button, so the empty picture includes it.
    if (shot.total == 0) search(u"Lan"_s);
    EXPECT_EQ(cart_view_test::lowContrastTexts(screen), QStringList()) << shot.name;
    zelmora_test::edgeShot(screen, u"phone_crm_"_s + QString::fromLatin1(shot.name));
  }
}

// `compact` is true in every case, so the small-device flag alone decides the form.
TEST(CrmOrderRowFormTest, TheFlagChoosesThePhoneForm) {
  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  const CrmOrderSummary order{.id = u"o1"_s,
                              .code = u"A-1042"_s,
                              .paymentMethod = u"cash"_s,
                              .createdAt = DateTime::local(2026, 5, 18, 9, 7),
                              .total = 12550.0,
                              .itemCount = 3};
  struct Case {
    const char* name;
    bool flag;
    std::optional<double> total;
    bool phone;
    QString totalText;
  };
  const Case cases[] = {
      {"flag off", false, 12550.0, false, formatCurrency(12550.0)},
      {"flag on", true, 12550.0, true, formatCurrency(12550.0)},
      {"flag on, no total", true, std::nullopt, true, u"\u2014"_s},
  };
  for (const Case& c : cases) {
    // Set before the row is built and scoped to one turn of the loop, so a case does not pass its
    // flag on to the next.
    AppHandler::ScopedSmallDevice flag(c.flag);
    CrmOrderSummary shown = order;
    shown.total = c.total;
    QWidget host;
    auto* row =
        new CrmOrderRow({.order = shown, .compact = true, .onReorder = [](auto&) {}}, &host);
    host.resize(360, 200);
    row->resize(360, row->sizeHint().height());
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(row->phoneForm(), c.phone) << c.name;
    EXPECT_EQ(row->totalLabel()->text(), c.totalText) << c.name;
    EXPECT_GE(row->minimumHeight(), 64) << c.name;
    ASSERT_NE(row->paymentLabel(), nullptr) << c.name;
    // Both labels are mapped into the row's coordinates, since their own y values would not
    // compare if they sat in different inner widgets.
    const int codeY = row->codeLabel()->mapTo(row, QPoint()).y();
    const int totalY = row->totalLabel()->mapTo(row, QPoint()).y();
    if (c.phone) {
      EXPECT_GT(totalY, codeY) << "the total under the number";
      EXPECT_NE(row->findChild<QWidget*>(u"orderPaymentChip"_s), nullptr) << c.name;
      EXPECT_EQ(row->paymentLabel()->text().startsWith(u" · "_s), false) << c.name;
    } else {
      EXPECT_EQ(totalY, codeY) << "one line";
      EXPECT_EQ(row->findChild<QWidget*>(u"orderPaymentChip"_s), nullptr) << c.name;
    }
  }
}

class CrmPhoneStatsGrid : public ::testing::TestWithParam<QSize> {};

TEST_P(CrmPhoneStatsGrid, TwoColumnsOfCompactAmountsThatLineUp) {
  // The layout, scale and clock guards must be in place before the strip is built and measured.
  zelmora_test::ScopedCompactLayout compact;
  zelmora_test::ScopedWindowScale scale(GetParam());
  FakeUtilsContext utils;
  ScopedFixedClock clock{DateTime::local(2026, 5, 20, 15, 0).microsecondsSinceEpoch()};
  const CrmStats stats{.totalSpent = 4530000.0,
                       .orderCount = 12,
                       .avgOrderValue = std::nullopt,
                       .lastPurchaseAt = DateTime::local(2026, 4, 5, 9, 7)};
  // The list's width inside the overview's inset of 16 on each side.
  const int width = GetParam().width() - 32;
  CrmStatsStrip strip(stats);
  strip.resize(width, strip.sizeHint().height());
  strip.show();
  QApplication::processEvents();
  ASSERT_EQ(strip.cells().size(), 4u);
  // Two columns share the width left by a 10 px gap. A window 360 wide leaves 328 for the strip
  // and 159 for each cell; the tolerance of 1 allows for rounding at odd widths.
  const int cell = (width - 10) / 2;
  for (QWidget* c : strip.cells()) EXPECT_NEAR(c->width(), cell, 1);
  EXPECT_EQ(strip.cells()[0]->y(), strip.cells()[1]->y());
  EXPECT_EQ(strip.cells()[2]->y(), strip.cells()[3]->y());
  EXPECT_EQ(strip.cells()[2]->x(), strip.cells()[0]->x());
  // QRect's right() is the last pixel inside, one less than x plus width, hence the extra 1. With
  // a first cell 159 wide at 0, right() is 158 and a second cell at 169 gives a gap of 10.
  EXPECT_NEAR(strip.cells()[1]->x() - strip.cells()[0]->geometry().right() - 1, 10, 1);
  EXPECT_EQ(strip.cells()[2]->height(), strip.cells()[3]->height())
      << "a cell without a bar or a time keeps their rows";
  const auto texts = crmStatCells(stats, false);
  EXPECT_EQ(texts[0].value, formatCurrencyShort(4530000.0));
  EXPECT_EQ(texts[2].value, u"\u2014"_s);
  // 45 days before today: half the bar.
  ASSERT_TRUE(texts[3].bar);
  // April 5 to May 20 is 25 + 20 = 45 days, so a full bar stands for 90. The tolerance also shows
  // that whole days count: from 9:07 to 15:00 the exact span is about 45.25 days, which would miss
  // 0.5 by far more than 1e-9.
  EXPECT_NEAR(*texts[3].bar, 0.5, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, CrmPhoneStatsGrid,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

INSTANTIATE_TEST_SUITE_P(PhoneSizes, CrmPhoneListTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora
