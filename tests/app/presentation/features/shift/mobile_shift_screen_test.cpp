// The shift screen of "/shift" in the phone layout over the real ShiftCubit and a fake
// interactor: the nested flow's loads and views, the button that follows the tab, the summary
// page's pay out and print, the stock page and the history rows' phone measures, keyboard,
// contrast and pictures at both phone sizes.
#include "app/presentation/features/shift/screens/mobile_shift_screen.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "app/common/utils/date_time_utils.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/sheets/cash_out_bottom_sheet.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift/widgets/shift_history_sheet.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/features/shift/widgets/shift_summary_widget.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/nested_navigator_page.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace mobile_shift_test {

ShiftProduct sold(const char* id, const char* name, std::int64_t quantity) {
  // Ids are plain ASCII. Names are read as UTF-8, so accented ones come through intact.
  return {.id = QString::fromLatin1(id), .name = QString::fromUtf8(name), .quantity = quantity};
}

IngredientStock stockOf(const char* id, const char* name, double amount) {
  IngredientStock stock;
  stock.ingredientId = QString::fromLatin1(id);
  stock.ingredientName = QString::fromUtf8(name);
  stock.stockDetail = std::vector<StockDetail>{{.unitName = u"g"_s, .amount = amount}};
  return stock;
}

// The shift that the fake returns by default. Its figures are the source of the numbers expected
// below, so a change here has to be carried into those checks.
Shift openShift(bool withStock = true) {
  Shift shift;
  shift.id = u"shift-1"_s;
  shift.checkInTime = DateTime::utc(2026, 3, 2, 15, 15);
  shift.employee = ShiftEmployee{.firstname = u"Lan"_s, .lastname = u"Nguyễn"_s};
  shift.soldOrders = 7;
  shift.errorOrders = 1;
  shift.startingCash = 5000;
  shift.tipTotal = 300;
  // Equals the sum of the payments below, 10000 cash + 8000 credit = 18000 cents, and is what the
  // summary shows as $180.00.
  shift.grossTotal = 18000;
  shift.totalRefunded = 1250;
  shift.withdrawals =
      std::vector<ShiftWithdrawal>{{.reason = u"Change"_s, .amount = 500, .createdBy = u"Lan"_s}};
  shift.payments = {{.paymentMethod = PaymentMethodTypeEnum::cash, .total = 10000},
                    {.paymentMethod = PaymentMethodTypeEnum::credit, .total = 8000}};
  shift.products = {sold("p1", "Latte", 3), sold("p2", "Mocha", 2)};
  shift.toppings = {sold("t1", "Oat milk", 2)};
  // The log is there even without stock; only its two lists stay unset. The stock page has to
  // treat such a log as empty, not just a missing one.
  shift.stockLog = StockLog{};
  if (withStock) {
    shift.stockLog->startStock = std::vector<IngredientStock>{stockOf("i1", "Milk", 2000)};
    shift.stockLog->currentStock = std::vector<IngredientStock>{stockOf("i1", "Milk", 1200)};
  }
  return shift;
}

UserState cashier() {
  UserState user;
  user.user = UserInfo{};
  user.user->firstname = u"Lan"_s;
  user.user->lastname = u"Nguyễn"_s;
  user.currentShop = Shop{};
  // The same id as the default in RigOptions, so the user's shop and the screen's shop agree.
  user.currentShop->shopId = u"shop-sf"_s;
  return user;
}

// An aggregate, so a test names just the option it changes, as in {.customerStation = true}, and
// gets a working shift for the rest.
struct RigOptions {
  QSize size{390, 844};
  bool customerStation = false;
  // A null string stands for no shop chosen; the screen still loads, with an empty id.
  QString shop = u"shop-sf"_s;
  // Takes precedence over `shift`: the fake throws before it looks at the data.
  bool fail = false;
  // No value means a successful answer without a shift, which leads to another view than a failed
  // load.
  std::optional<Shift> shift = openShift();
};

// Opens "/shift" on a root navigator in a phone-sized window and returns once both loads are done
// and the home has settled. The dependencies only record: prints, dialogs, vouchers, drawer kicks
// and password requests end up in the members, where tests read them. The loading placeholders are
// gone by the time a test starts, so a listener notes them while they are up.
struct PhoneShiftRig {
  explicit PhoneShiftRig(RigOptions options = {})
      : shift(std::move(options.shift)), fail(options.fail) {
    // Set before the route opens, so the screen is laid out at the phone size from its first pass.
    zelmora_test::useWindowSize(page.root, options.size);
    // Reads the members on each load, so what the fake returns follows `fail` and `shift` at that
    // moment.
    fake->shift = [this] {
      if (fail) throw std::runtime_error("offline");
      return BaseResponse<Shift>{.data = shift, .isSuccess = true};
    };
    ShiftSummaryDeps summary{
        .currency = [] { return Currency::usd; },
        .user = [] { return cashier(); },
        .verifyPassword = [this](QWidget*) -> QCoro::Task<bool> {
          // Counts the request and grants it at once, so the pay-out sheet opens without a
          // password dialog.
          ++pinAsked;
          co_return true;
        },
        .printVoucher = [this](StartPrintWithdrawalEvent e) { vouchers.push_back(std::move(e)); }};
    // The shop and the station flag are copied into the lambdas, because the dependencies outlive
    // the constructor's `options`.
    ShiftScreenDeps deps{
        .holder = holder,
        .shopId = [shop = options.shop] { return shop; },
        .hasCustomerStation = [station = options.customerStation] { return station; },
        .openDrawer = [this] { ++drawerKicks; },
        .print = [this](StartPrintShiftEvent event) { prints.push_back(std::move(event)); },
        .printDialog = [this](QWidget*, std::optional<QString> id) -> QCoro::Task<> {
          // Keeps the id as given. An entry without a value means that the dialog was requested
          // with no shift id, which differs from an empty list, where it was never requested.
          dialogs.push_back(std::move(id));
          co_return;
        },
        .timers = page.timers,
        .summary = std::move(summary)};
    page.root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.root));
    // The builder creates the screen when the route is opened, so `screen` is null until then.
    page.root->open(std::make_unique<Route>(RouteSettings{u"/shift"_s}, [this, deps] {
      screen = new ShiftScreen(deps);
      // What the phone card shows while a load runs.
      holder->listen(screen, [this](const ShiftState& s) {
        // A load may be under way before the nested home page exists; such a state is passed over.
        MobileShiftScreen* h = home();
        if (s.status != ShiftStatus::loading || !h) return;
        bool all = true;
        // True only if all four rows show their placeholder together. Later loading states
        // overwrite the result, so it describes the latest one.
        for (int i = 0; i < 4; ++i) all = all && h->info()->row(i)->loading();
        loadingRows = all;
        placeholderHeight = h->info()->row(0)->skeleton()->sizeHint().height();
      });
      return screen.data();
    }));
    settle();
  }
  // Goes back to the route below "/shift" while the rig's members are still alive, since the
  // screen's callbacks write into them.
  ~PhoneShiftRig() { page.root->popUntil(u"payment"_s); }

  // Returns void because ASSERT needs that, and a failed ASSERT leaves only this helper, not the
  // test. The second page.settle() takes up what the end of a transition has queued.
  void settle() {
    page.settle();
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(page.root));
    page.settle();
  }
  // Needs a live screen, so it must not be called after the route has closed. home() checks for
  // that and gives null.
  Navigator* flow() const { return screen->mobile()->navigator(); }
  MobileShiftScreen* home() const { return screen ? screen->mobile()->home() : nullptr; }
  QString topName() const { return flow()->top() ? flow()->top()->settings().name : QString(); }
  // Index 0 is the items, 1 the toppings and 2 the stock.
  void tapTab(int index) { page.click(home()->bill()->tabs()->tabs()[index]); }
  // The top of the flow once it shows `name` and has slid in.
  bool opened(const QString& name) {
    // The new name is on top before the slide has ended, hence the settling afterwards. A timeout
    // gives false, so the caller can stop with ASSERT before touching a page that is not there.
    if (!QTest::qWaitFor([&] { return topName() == name; }, 2000)) return false;
    settle();
    return true;
  }

  // Declared first, so the compact layout is on before the window and the screen are built and
  // stays on until they are gone.
  zelmora_test::ScopedCompactLayout compact;
  payment_test::WidgetRig page;
  std::optional<Shift> shift;
  bool fail = false;
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftCubit> holder = std::make_shared<ShiftCubit>(fake);
  // Turns null when the screen is deleted, which is how the tests wait for the route to close.
  QPointer<ShiftScreen> screen;
  std::vector<StartPrintShiftEvent> prints;
  std::vector<std::optional<QString>> dialogs;
  std::vector<StartPrintWithdrawalEvent> vouchers;
  int drawerKicks = 0;
  int pinAsked = 0;
  bool loadingRows = false;
  int placeholderHeight = 0;
};

TEST(PhoneShiftScreenTest, TwoLoadsAndTheViewsOfTheirOutcome) {
  struct Case {
    const char* name;
    RigOptions options;
    // The event is "getShift " followed by the shop id, so without a shop it ends in a space.
    const char* load;
    QString shown;
  };
  const Case cases[] = {{"a shift", {}, "getShift shop-sf", u"shift"_s},
                        {"no shop: an empty id", {.shop = QString()}, "getShift ", u"shift"_s},
                        {"failure", {.fail = true}, "getShift shop-sf", u"failure"_s},
                        {"no shift", {.shift = std::nullopt}, "getShift shop-sf", u"notInShift"_s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneShiftRig rig(c.options);
    ASSERT_TRUE(rig.screen && rig.screen->mobile());
    EXPECT_EQ(rig.screen->appBar(), nullptr) << "no tablet bar";
    EXPECT_EQ(rig.screen->summary(), nullptr) << "no tablet panels";
    // The route's load and the home's, both into the one holder.
    EXPECT_EQ(rig.fake->events, (std::vector<std::string>{c.load, c.load}));
    ASSERT_TRUE(rig.home());
    // The home names its current view by that view's object name, which is why the same string
    // finds the widget below.
    EXPECT_EQ(rig.home()->shown(), c.shown);
    EXPECT_EQ(rig.home()->appBar()->titleLabel()->fullText(), u"Shift Management"_s);
    EXPECT_TRUE(rig.loadingRows) << "placeholders while loading";
    EXPECT_EQ(rig.placeholderHeight, Scale::px(Scale::w(18)));
    // Only the views without a shift have the button tested next.
    if (c.shown == u"shift"_s) continue;
    // The empty views offer only the way back, which closes the whole route.
    auto* view = rig.home()->findChild<QWidget*>(c.shown);
    ASSERT_TRUE(view);
    auto* back = view->findChild<ButtonContainer*>();
    ASSERT_TRUE(back);
    rig.page.click(back);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 2000));
    EXPECT_EQ(rig.page.root->depth(), 1);
    // Still the two loads from opening: the button leaves and does not ask again.
    EXPECT_EQ(rig.fake->events.size(), 2u) << "no retry";
  }
}

TEST(PhoneShiftScreenTest, TheHomeShowsTheShiftAndItsBackLeavesTheRoute) {
  PhoneShiftRig rig;
  MobileShiftScreen* home = rig.home();
  ASSERT_TRUE(home);
  EXPECT_FALSE(rig.loadingRows && home->info()->row(0)->loading()) << "loaded";
  QStringList rows;
  for (int i = 0; i < 4; ++i) rows << home->info()->row(i)->value();
  // Rows 2 and 3 hold soldOrders and errorOrders of the fixture, 7 and 1.
  EXPECT_EQ(rows.mid(2), (QStringList{u"7"_s, u"1"_s})) << "sold and canceled orders";
  EXPECT_EQ(rows[0], u"Lan Nguyễn"_s);
  // Two by two: rows 1 and 2 side by side, then 3 and 4.
  EXPECT_EQ(home->info()->row(0)->y(), home->info()->row(1)->y());
  EXPECT_LT(home->info()->row(0)->x(), home->info()->row(1)->x());
  EXPECT_GT(home->info()->row(2)->y(), home->info()->row(0)->y());
  EXPECT_EQ(home->bill()->tabs()->height(), Scale::px(Scale::w(40)));
  EXPECT_EQ(home->bill()->products()->shown(), u"list"_s);
  EXPECT_EQ(home->bill()->products()->list()->model()->rowCount() > 0, true);
  rig.page.click(home->appBar()->backButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 2000)) << "back closes \"/shift\"";
}

TEST(PhoneShiftScreenTest, TheHeaderRowHasOnlyTheDrawerAndOnlyWithACustomerStation) {
  for (const bool station : {false, true}) {
    SCOPED_TRACE(station ? "a customer-receipt station" : "none");
    PhoneShiftRig rig({.customerStation = station});
    ShiftHeaderWidget* header = rig.home()->header();
    EXPECT_EQ(header->historyButton(), nullptr) << "no history button on a phone";
    // Without a station the button is not built at all, rather than hidden, so callers have to
    // check for null.
    EXPECT_EQ(header->openDrawerButton() != nullptr, station);
    if (!station) continue;
    rig.page.click(header->openDrawerButton());
    EXPECT_EQ(rig.drawerKicks, 1);
  }
}

TEST(PhoneShiftScreenTest, TheButtonFollowsTheTabAndOpensItsPage) {
  PhoneShiftRig rig;
  // Kept for the whole test: the home relabels this one button when the tab changes instead of
  // replacing it, and it survives the trips to the nested pages.
  ButtonContainer* action = rig.home()->actionButton();
  EXPECT_EQ(action->label()->text(), u"View summary"_s);
  rig.tapTab(2);
  EXPECT_TRUE(rig.home()->showStock());
  EXPECT_EQ(action->label()->text(), u"View stock details"_s);
  rig.page.click(action);
  ASSERT_TRUE(rig.opened(u"/stock"_s));
  ASSERT_TRUE(rig.screen->mobile()->stockPage());
  EXPECT_EQ(rig.screen->mobile()->stockPage()->appBar()->titleLabel()->fullText(),
            u"Stock management"_s);
  rig.page.click(rig.screen->mobile()->stockPage()->appBar()->backButton());
  ASSERT_TRUE(rig.opened(u"/"_s)) << "the close icon goes back home";
  // The toppings tab shares the summary action with the items tab; only the stock tab changes
  // where the button leads.
  rig.tapTab(1);
  EXPECT_FALSE(rig.home()->showStock());
  EXPECT_EQ(action->label()->text(), u"View summary"_s) << "at once";
  rig.page.click(action);
  ASSERT_TRUE(rig.opened(u"/summary"_s));
  // Another name is a blank page.
  rig.screen->mobile()->open(u"/nowhere"_s);
  ASSERT_TRUE(rig.opened(u"/nowhere"_s));
  EXPECT_EQ(rig.flow()->top()->widget()->objectName(), u"nestedBlankPage"_s);
}

TEST(PhoneShiftScreenTest, TheSummaryPageShowsTheTabletFiguresAndPrintsWithoutAShiftId) {
  PhoneShiftRig rig;
  rig.page.click(rig.home()->actionButton());
  ASSERT_TRUE(rig.opened(u"/summary"_s));
  ShiftSummaryScreen* page = rig.screen->mobile()->summaryPage();
  ASSERT_TRUE(page);
  // The tablet's panel over the same holder gives the same lines.
  ShiftSummaryWidget tablet({.holder = rig.holder, .currency = [] { return Currency::usd; }});
  EXPECT_EQ(page->summary()->lineTexts(), tablet.lineTexts());
  EXPECT_EQ(page->summary()->totalValue()->text(), u"$180.00"_s);
  EXPECT_GT(page->summary()->width(), rig.page.root->width() / 2) << "the page's width";
  ASSERT_TRUE(page->summary()->printButton());
  rig.page.click(page->summary()->printButton());
  // Exactly one request, and it carries no id.
  EXPECT_EQ(rig.dialogs, (std::vector<std::optional<QString>>{std::nullopt}));
  rig.page.click(page->appBar()->backButton());
  EXPECT_TRUE(rig.opened(u"/"_s));
}

TEST(PhoneShiftScreenTest, BothActionsAreOffWithoutAShift) {
  PhoneShiftRig rig({.shift = std::nullopt});
  // Opened by name, because the home without a shift offers only the way back and no button to the
  // summary.
  rig.screen->mobile()->open(MobileShiftNestedScreen::kSummaryPage);
  ASSERT_TRUE(rig.opened(u"/summary"_s));
  ShiftSummaryWidget* summary = rig.screen->mobile()->summaryPage()->summary();
  EXPECT_EQ(summary->totalValue()->text(), u"$0.00"_s);
  EXPECT_TRUE(summary->payOutButton()->options().disabled);
  EXPECT_TRUE(summary->printButton()->options().disabled);
  // Clicks anyway, to prove that the disabled option stops the action and does not merely change
  // the look.
  rig.page.click(summary->printButton());
  EXPECT_TRUE(rig.dialogs.empty());
}

// The pay-out sheet once it has slid in.
CashOutBottomSheet* shownSheet(PhoneShiftRig& rig) {
  CashOutBottomSheet* sheet = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = rig.page.root->findChild<CashOutBottomSheet*>();
        return sheet && sheet->isVisible();
      },
      2000));
  rig.settle();
  return sheet;
}

// Climbs from the sheet's content to the frame that carries it. The result is null when no
// ancestor is such a frame.
BaseBottomSheet* sheetFrameOf(QWidget* content) {
  QWidget* frame = content;
  while (frame && !qobject_cast<BaseBottomSheet*>(frame)) frame = frame->parentWidget();
  return static_cast<BaseBottomSheet*>(frame);
}

TEST(PhoneShiftScreenTest, PayOutTurnsTheTypedAmountIntoCentsOnce) {
  struct Case {
    const char* keys;
    // The expected amount of the request, in cents.
    std::optional<double> cents;  // none: refused
    const char* shown;
  };
  // 1999 must stay 1999 and not become 199900 through a second conversion. 115 catches a lost
  // cent, since 1.15 * 100 lies just below 115 in floating point.
  const Case cases[] = {{"1999", 1999, "$19.99"}, {"115", 115, "$1.15"}, {"0", std::nullopt, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    PhoneShiftRig rig;
    rig.page.click(rig.home()->actionButton());
    ASSERT_TRUE(rig.opened(u"/summary"_s));
    rig.page.click(rig.screen->mobile()->summaryPage()->summary()->payOutButton());
    CashOutBottomSheet* sheet = shownSheet(rig);
    ASSERT_TRUE(sheet);
    // The password is asked for once, before the sheet opens.
    EXPECT_EQ(rig.pinAsked, 1);
    EXPECT_TRUE(sheet->quickAmounts().empty()) << "no quick amounts on a phone";
    // The sheet between half and 80 % of the window's height.
    BaseBottomSheet* frame = sheetFrameOf(sheet);
    ASSERT_TRUE(frame);
    const int window = rig.page.root->height();
    const QRect face = frame->box()->geometry();
    // For a window 844 high the face lies between 422 and 675 pixels; the extra pixel on either
    // side allows for rounding.
    EXPECT_GE(face.height(), window / 2 - 1);
    EXPECT_LE(face.height(), window * 8 / 10 + 1);

    QLineEdit* reason = sheet->reason()->field()->input();
    // The reason is filled in for each case, so in the "0" case the amount alone keeps Confirm
    // disabled.
    reason->setFocus();
    QTest::keyClicks(reason, u"Ice"_s);
    for (const char* k = c.keys; *k; ++k) sheet->keypad()->press(QString(QChar::fromLatin1(*k)));
    // Drops the two loads from opening the route, so the list below holds just what Confirm
    // causes.
    rig.fake->events.clear();
    if (!c.cents) {
      EXPECT_TRUE(sheet->confirmButton()->options().disabled) << "0 is refused";
      EXPECT_FALSE(rig.fake->lastWithdrawal);
      continue;
    }
    rig.page.click(sheet->confirmButton());
    rig.settle();
    ASSERT_TRUE(rig.fake->lastWithdrawal);
    EXPECT_EQ(rig.fake->lastWithdrawal->amount, *c.cents);
    EXPECT_EQ(rig.fake->lastWithdrawal->shopId, u"shop-sf"_s);
    // The order matters: the shift is loaded again after the withdrawal is stored, as an earlier
    // load would bring back the old figures.
    EXPECT_EQ(rig.fake->events, (std::vector<std::string>{"addWithdrawal", "getShift shop-sf"}));
    ASSERT_EQ(rig.vouchers.size(), 1u) << "one automatic voucher";
    // `isAuto` tells the voucher printed on success from the one that the dialog's Print button
    // requests below.
    EXPECT_TRUE(rig.vouchers[0].isAuto);
    EXPECT_EQ(rig.vouchers[0].amount, *c.cents);
    // The dialog on the flow's own navigator, which no outside tap closes.
    WithdrawSuccessDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          dialog = rig.flow()->findChild<WithdrawSuccessDialog*>(u"cashOutSuccessDialog"_s);
          return dialog && dialog->isVisible();
        },
        2000));
    rig.settle();
    EXPECT_EQ(dialog->amountText(), QString::fromLatin1(c.shown));
    EXPECT_EQ(dialog->printButton()->width(), dialog->confirmButton()->width());
    // One above the other at equal width, with Print on top.
    EXPECT_LT(dialog->printButton()->y(), dialog->confirmButton()->y()) << "stacked";
    rig.page.click(dialog->printButton());
    ASSERT_EQ(rig.vouchers.size(), 2u);
    EXPECT_FALSE(rig.vouchers[1].isAuto);
    // Closing may delete the dialog, so a raw pointer could dangle during the wait. Deleted and
    // hidden both count as closed.
    QPointer<WithdrawSuccessDialog> open(dialog);
    rig.page.click(dialog->confirmButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 2000));
  }
}

TEST(PhoneShiftScreenTest, TheStockPageAndTheHistoryRowsTakeThePhoneMeasures) {
  {
    // These static measures follow the current layout mode, so this block has to run before a
    // PhoneShiftRig switches to the compact one.
    SCOPED_TRACE("the desktop's");
    EXPECT_EQ(stockColumnFlex(), kStockColumnFlex);
    EXPECT_EQ(StockItemDelegate::rowHeight(), Scale::px(Scale::w(54)));
    EXPECT_EQ(ShiftHistoryRowDelegate::rowHeight(), Scale::px(Scale::w(60)));
    EXPECT_EQ(ShiftHistoryRowDelegate::placeholderHeight(), Scale::px(Scale::w(120)));
  }
  for (const bool withStock : {true, false}) {
    SCOPED_TRACE(withStock ? "with stock" : "no stock");
    PhoneShiftRig rig({.shift = openShift(withStock)});
    EXPECT_EQ(stockColumnFlex(), (std::array<int, 3>{7, 5, 4}));
    EXPECT_EQ(StockItemDelegate::rowHeight(), Scale::px(Scale::w(48)));
    EXPECT_EQ(ShiftHistoryRowDelegate::rowHeight(), Scale::px(Scale::w(64)));
    EXPECT_EQ(ShiftHistoryRowDelegate::numberBoxWidth(), Scale::px(Scale::w(56)));
    // The placeholder stays twice a row in both layouts: 2 * 60 = 120 on the desktop, 2 * 64 = 128
    // here.
    EXPECT_EQ(ShiftHistoryRowDelegate::placeholderHeight(), Scale::px(Scale::w(128)));
    rig.screen->mobile()->open(MobileShiftNestedScreen::kStockPage);
    ASSERT_TRUE(rig.opened(u"/stock"_s));
    StockManagementScreen* page = rig.screen->mobile()->stockPage();
    ASSERT_TRUE(page);
    // Without stock there is nothing to print, so the button is off, and the click below must not
    // produce an event.
    EXPECT_EQ(page->printButton()->options().disabled, !withStock);
    if (!withStock) {
      EXPECT_TRUE(page->stock()->emptyPicture()->isVisible());
      rig.page.click(page->printButton());
      EXPECT_TRUE(rig.prints.empty());
      continue;
    }
    // The header's cells share the width 7 : 5 : 4.
    auto* start = page->stock()->startPanel();
    QList<QWidget*> heads;
    for (int i = 0; i < 3; ++i) heads << start->findChild<QWidget*>(u"stockHeader%1"_s.arg(i));
    ASSERT_TRUE(heads[0] && heads[1] && heads[2]);
    // 7 / 4 is 1.75 and 5 / 4 is 1.25. The tolerance leaves room for widths that are cut to whole
    // pixels.
    EXPECT_NEAR(double(heads[0]->width()) / heads[2]->width(), 7.0 / 4, 0.15);
    EXPECT_NEAR(double(heads[1]->width()) / heads[2]->width(), 5.0 / 4, 0.15);
    rig.page.click(page->printButton());
    ASSERT_EQ(rig.prints.size(), 1u);
  }
}

TEST(PhoneShiftScreenTest, TheHistoryRowsReadTheirTimesWithAndWithoutCheckOut) {
  // No rig is built here, so the test switches to the phone measures itself.
  zelmora_test::ScopedCompactLayout compact;
  // `checkOut` is left unset, which the third line has to report as "Still in shift" instead of an
  // empty time.
  ShiftHistoryRow open{.number = 1, .checkIn = u"08:15 02/03/2026"_s};
  ShiftHistoryRow closed = open;
  closed.number = 2;
  closed.checkOut = u"16:00 02/03/2026"_s;
  EXPECT_EQ(open.lines(),
            (QStringList{u"No. 1"_s, u"Check-in: 08:15 02/03/2026"_s, u"Still in shift"_s}));
  EXPECT_EQ(closed.lines(), (QStringList{u"No. 2"_s, u"Check-in: 08:15 02/03/2026"_s,
                                         u"Check-out: 16:00 02/03/2026"_s}));
  ShiftHistoryRowDelegate delegate;
  QStyleOptionViewItem option;
  // The height of 10 has no say in the result: the hint is the row of 64 plus a gap of 8, each
  // scaled and rounded on its own before they are added.
  option.rect = QRect(0, 0, 360, 10);
  EXPECT_EQ(delegate.sizeHint(option, {}).height(),
            Scale::px(Scale::w(64)) + Scale::px(Scale::w(8)));
}

TEST(PhoneShiftScreenTest, KeyboardWalkAndEscapeLeavesPageByPage) {
  PhoneShiftRig rig({.customerStation = true});
  MobileShiftScreen* home = rig.home();
  // Header, the tabs, the list, the button; focus stays inside the flow.
  QStringList walk = payment_test::WidgetRig::tabWalk(home->header()->openDrawerButton(), 6);
  const int tabsAt = int(walk.indexOf(home->bill()->tabs()->tabs()[0]->objectName()));
  EXPECT_EQ(walk[0], u"shiftOpenDrawer"_s) << walk.join(u", "_s).toStdString();
  // Also catches a missing tab, since indexOf then gives -1.
  EXPECT_GT(tabsAt, 0) << walk.join(u", "_s).toStdString();
  EXPECT_TRUE(walk.contains(u"mobileShiftAction"_s)) << walk.join(u", "_s).toStdString();
  EXPECT_LT(tabsAt, walk.indexOf(u"mobileShiftAction"_s)) << walk.join(u", "_s).toStdString();
  EXPECT_TRUE(rig.screen->isAncestorOf(QApplication::focusWidget()));
  // Return presses the button; Escape pops the page, then leaves "/shift".
  home->bill()->tabs()->tabs()[0]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // If Return on the focused tab has not opened the summary, the button gets the focus and the key
  // itself, so the Escape steps start from the summary page either way.
  if (rig.topName() != u"/summary"_s) {
    home->actionButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home->actionButton(), Qt::Key_Return);
  }
  ASSERT_TRUE(rig.opened(u"/summary"_s));
  // A page change can leave nothing focused; the key then goes to the flow's navigator.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.flow(),
                  Qt::Key_Escape);
  ASSERT_TRUE(rig.opened(u"/"_s));
  // The home is the last page of the flow, so this Escape has nothing to pop inside it and closes
  // the whole route.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.flow(),
                  Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 2000));
}

// The parameter is the window size, so each test of this suite runs once per phone size.
class PhoneShiftPictures : public ::testing::TestWithParam<QSize> {};

TEST_P(PhoneShiftPictures, EveryPageReadsWellAndNothingIsCut) {
  const QSize size = GetParam();
  PhoneShiftRig rig({.size = size, .customerStation = true});
  // `within`: where texts are read (the window unless a scrolled part hides some of them).
  const auto check = [&](const QString& stem, QWidget* within = nullptr) {
    // Waits for slides to end before reading and taking the picture, as a page in motion would
    // give a different image on each run.
    rig.settle();
    EXPECT_EQ(cart_view_test::lowContrastTexts(within ? within : rig.page.root), QStringList())
        << stem.toStdString();
    zelmora_test::edgeShot(rig.page.root, stem);
  };
  check(u"phone_shift_home_items"_s);
  rig.tapTab(1);
  check(u"phone_shift_home_toppings"_s);
  rig.tapTab(2);
  // Limits the contrast reading to the box of the stock panels, while the picture still shows the
  // whole window.
  check(u"phone_shift_home_stock"_s, rig.home()->bill()->stock()->panelsBox());
  rig.page.click(rig.home()->actionButton());
  ASSERT_TRUE(rig.opened(u"/stock"_s));
  check(u"phone_shift_stock"_s);
  rig.flow()->pop();
  ASSERT_TRUE(rig.opened(u"/"_s));
  // Back to the items first: with the stock tab chosen the same button would open the stock page
  // again.
  rig.tapTab(0);
  rig.page.click(rig.home()->actionButton());
  ASSERT_TRUE(rig.opened(u"/summary"_s));
  check(u"phone_shift_summary"_s);
  rig.page.click(rig.screen->mobile()->summaryPage()->summary()->payOutButton());
  CashOutBottomSheet* sheet = shownSheet(rig);
  ASSERT_TRUE(sheet);
  // What lies under the sheet's barrier is dimmed on purpose: the sheet itself must read.
  EXPECT_EQ(cart_view_test::lowContrastTexts(sheetFrameOf(sheet)->box()), QStringList());
  // Needs no further settling, because shownSheet() has already waited for the slide to end.
  zelmora_test::edgeShot(rig.page.root, u"phone_shift_pay_out_sheet"_s);
}

// Adding a size to the shared list extends this suite by itself, and the name generator keeps the
// sizes apart in the test names.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, PhoneShiftPictures,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace mobile_shift_test
}  // namespace zelmora
