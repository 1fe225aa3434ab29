// The order detail sheet over the real order-detail holder, a fake interactor and a recording
// print holder: one order on screen while loads overlap or fail, its own navigator, the header
// and the payment summary by case, the per-line kitchen prints, the keyboard, contrast and
// pictures of it, and the "/posOrderDetail" page.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <stdexcept>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/pos_order_detail_routes.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/features/pos_order/widgets/order_print_failure_banner.h"
#include "app/presentation/features/pos_order/widgets/pos_order_action_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/focus_frame.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/pos_order/pos_order_print_fakes.h"
#include "tests/app/presentation/features/pos_order/pos_order_refund_fakes.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

namespace zelmora::detail_sheet_test {

using print_test::qs;
using print_test::RecordingPrinter;
using print_test::station;

// ---- records ----

DateTime at(int day, int hour, int minute) {
  // Year and month are fixed, so cases differ by day, hour and minute only. The time is local, and
  // the expected texts are made from the same local values.
  return DateTime::local(2026, 12, day, hour, minute);
}

// Expected times go through the app's own formatter, with the same currency the header texts are
// built for. The tests therefore check which time stands where, not how a time is spelled.
QString timeText(const DateTime& time) {
  return DateTimeUtils::getDate(time, {.currency = Currency::usd, .isShowHhMM = true});
}

// Prices are in cents, so the default 1000 is $10.00. The product id comes from the line id, which
// keeps lines of one order apart.
OrderItem lineOf(const char* id, const char* name, std::int64_t qty = 1, double price = 1000) {
  OrderItem item;
  // An empty id leaves the field unset rather than set to an empty text. The kitchen print test
  // needs such a line.
  if (*id) item.id = qs(id);
  item.productId = qs("p-") + qs(id);
  item.productName = qs(name);
  item.qty = qty;
  item.price = price;
  return item;
}

// Amounts are in cents and stay positive for refunds too; the status alone tells a refund from a
// payment. No proceeds are set, so a completed cash order shows the amount paid as the cash
// received, with no change, unless a case fills them in.
OrderTransaction paid(PaymentMethodTypeEnum method, double amount,
                      std::optional<DateTime> createdAt = std::nullopt,
                      OrderTransactionStatus status = OrderTransactionStatus::succeeded) {
  OrderTransaction t;
  t.status = status;
  t.amount = amount;
  t.tip = 0;
  t.paymentMethod = method;
  t.createdAt = createdAt;
  return t;
}

// The totals are fixed at 4500 + 500 = 5000 and do not follow the lines: an order without lines
// still shows $50.00. Tests that care about the sums set these fields themselves. The id must be
// set, because the rig files orders under it.
PosOrder orderOf(const char* id, std::int64_t number, std::vector<OrderItem> lines = {}) {
  PosOrder o;
  o.id = qs(id);
  o.incrementId = number;
  o.status = OrderStatusEnum::confirm;
  o.createdAt = at(16, 9, 5);
  o.orderItems = std::move(lines);
  o.grandTotal = 5000;
  o.subTotal = 4500;
  o.taxAmount = 500;
  return o;
}

// An analytics service whose observers write down the names they hear, by scope.
class ScopedNames final : public AnalyticsService {
 public:
  struct Observer final : AnalyticsRouteObserver {
    // Keeps a plain reference to the service, which must therefore outlive the observers it hands
    // out.
    Observer(ScopedNames& names, QString scope) : names(names), scope(std::move(scope)) {}
    void didShow(const QString& routeName) override {
      // One entry is the scope, a space and the route name, for example "pos_order_detail
      // /somewhere".
      names.heard.push_back(scope + u' ' + routeName);
    }
    ScopedNames& names;
    QString scope;
  };
  void logEvent(const AnalyticsEvent&) override {}
  std::shared_ptr<AnalyticsRouteObserver> observer(const QString& scope) override {
    // Each call makes a new observer, but they write to one list, so the order of names is kept
    // across scopes as well.
    return std::make_shared<Observer>(*this, scope);
  }
  std::vector<QString> heard;
};

// ---- the rig ----

struct DetailSheetRig : payment_test::WidgetRig {
  // The tax mode is fixed here for the life of the rig, because the scope is given its settings
  // during construction. A test that needs both modes builds two rigs.
  explicit DetailSheetRig(bool pricesIncludeTax = false) {
    if (pricesIncludeTax) {
      // Copies the state before closing the old cubit, so the new one differs from the rig's usual
      // settings in this flag alone.
      SettingState included = setting->state();
      included.isPriceIncludedTax = true;
      setting->close();
      setting = std::make_shared<SettingCubit>(SettingCubitDeps{}, included);
    }
    // deps() copies the pointers as they are now, so the settings cubit has to be swapped above
    // this line. The holder, printer and analytics are declared further down but already exist,
    // since members are initialised before the constructor body runs.
    PosOrderDetailScope::provide(page, deps());
    mount(new QWidget);
  }

  // The sheet gets the same bloc, printer and analytics objects the test keeps, so a test can add
  // events or failures behind the open sheet and read what the sheet did to them.
  PosOrderDetailViewDeps deps() {
    PosOrderDetailViewDeps d;
    d.bloc = holder.bloc;
    d.setting = setting;
    d.printer = printer;
    d.analytics = analytics;
    return d;
  }
  // The server's copy of `order`.
  void serve(const PosOrder& order) { holder.interactor->orders[*order.id] = order; }
  // The next loads fail.
  void failLoads() {
    // Ignores the id, so loads of every order fail from here on, even of one that was served;
    // nothing in this rig sets it back.
    holder.interactor->detail.answer = [](const QString&) -> BaseResponse<PosOrder> {
      throw std::runtime_error("network down");
    };
  }

  // Opens the sheet as a history row does and waits until it has slid in.
  void open(const char* number, const char* id) {
    // Replaces the outcome of an earlier open, so check that one before opening again. The modal's
    // task goes on running while the sheet is open and is done when the sheet closes.
    outcome = zelmora_test::start(PosOrderModal::showOrderDetailModal(page, qs(number), qs(id)));
    // An ASSERT inside a helper leaves the helper only, not the test that called it. The test goes
    // on after a failed wait, so later lines may meet a null view or page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view() && detail() && detail()->isVisible(); }, 3000));
    waitStill();
  }
  // Looked up afresh on each call, and null when no sheet is open. A pointer kept across a close
  // may dangle.
  PosOrderDetailView* view() const { return root->findChild<PosOrderDetailView*>(); }
  // The page on top of the sheet's own navigator; it changes when a route is pushed, so compare
  // old and new pointers rather than reuse the old one.
  PosOrderDetailWidget* detail() const { return view() ? view()->page() : nullptr; }
  // Waits for the state and then for its fades, so that sizes, colours and pictures are taken at
  // rest. It returns at once if the state is already shown: to see a change, wait first for a sign
  // that the change has happened. On failure the state is printed as a number, with -1 for no
  // page.
  void waitFor(PosOrderDetailWidget::Shown shown) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail() && detail()->shown() == shown; }, 3000))
        << "shown " << (detail() ? int(detail()->shown()) : -1);
    waitStill();
  }
  void waitStill() {
    // Still means that no visible widget under the root has an enabled opacity effect below 1.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // Hidden widgets and disabled effects are passed over, since either may stay below full
          // opacity without anything moving on screen.
          for (QWidget* w : root->findChildren<QWidget*>())
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
                fade && w->isVisible() && fade->isEnabled() && fade->opacity() < 1)
              return false;
          return true;
        },
        3000));
    // Delivers the layout requests still queued, so geometry read next is the final one and not
    // that of the frame before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  bool sheetShown() const {
    for (auto* sheet : root->findChildren<BaseBottomSheet*>())
      if (sheet->isVisible()) return true;
    return false;
  }
  // Several widgets may carry one name, such as a close control in the skeleton and another in the
  // content, so this returns the first one visible up to the root, or null. It needs an open page,
  // as detail() is not checked.
  QWidget* visible(const char* name) const {
    for (QWidget* w : detail()->findChildren<QWidget*>(qs(name)))
      if (w->isVisibleTo(root)) return w;
    return nullptr;
  }
  // Taps a line's print control.
  void tapLine(int row) {
    // A row below the fold has no place to click, so it is scrolled into view before the centre of
    // its control is asked for. The click goes to the viewport, which is the widget that receives
    // the mouse in a Qt item view.
    TableOrderProductList* list = detail()->lines();
    list->scrollTo(list->lines()->index(row));
    const auto centre = list->controlCentre(row, kPrintItemControl);
    // Rows without a print control, such as voided lines, give no centre and fail here instead of
    // clicking somewhere harmless.
    ASSERT_TRUE(centre) << "row " << row << " has no control";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, *centre);
  }

  refund_test::RefundRig holder;
  std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
  std::shared_ptr<ScopedNames> analytics = std::make_shared<ScopedNames>();
  // Dereferencing the value gives the optional the sheet closed with. EXPECT_FALSE on it therefore
  // asks for a close without any value, which is not the same as a close with false.
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> outcome;
};

// Each test gets a fresh rig with prices that do not include tax. Tests that need another tax mode
// or window size build their own.
class OrderDetailSheetTest : public ::testing::Test {
 protected:
  DetailSheetRig rig;
};

TEST_F(OrderDetailSheetTest, AnotherOrdersFailedLoadLeavesNoOrderOnScreen) {
  // A is already in the shared holder when the sheet is opened for B, which is what makes a stale
  // order possible.
  PosOrder a = orderOf("o-12", 12, {lineOf("a", "Pho")});
  rig.holder.hold(a);
  zelmora_test::CoroGate gate;
  // Gates go by the place of the call: entry 0 holds the first load, the one the sheet makes for
  // B.
  rig.holder.interactor->detail.gates = {&gate};
  rig.open("13", "o-13");
  // B loads: the whole page is the skeleton, with a close control.
  rig.waitFor(PosOrderDetailWidget::Shown::skeleton);
  EXPECT_TRUE(rig.detail()->findChild<PosOrderDetailWidgetShimmer*>()->isVisible());
  EXPECT_NE(rig.visible("closeDetail"), nullptr);
  // Set while the load still waits at its gate, so the held load itself comes back as a failure
  // once the gate opens.
  rig.failLoads();
  gate.open();
  rig.waitFor(PosOrderDetailWidget::Shown::empty);
  EXPECT_FALSE(rig.holder.state().order) << "A's lines may not show under B's number";
  EXPECT_TRUE(rig.detail()->panel()->shown().empty()) << "no action on A either";
  EXPECT_NE(rig.visible("orderDetailEmpty"), nullptr);
  EXPECT_EQ(rig.visible("closeDetail"), nullptr) << "the picture has no close control";
  // A tap outside closes it then.
  QTest::mouseClick(rig.root->findChild<BaseBottomSheet*>(), Qt::LeftButton, {}, QPoint(4, 4));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.outcome->done; }, 3000));
  EXPECT_FALSE(*rig.outcome->value);
}

// The counterpart of the test before: here the failed load is for the order already held, so the
// order, its lines and its header stay.
TEST_F(OrderDetailSheetTest, AFailedReloadOfTheShownOrderKeepsIt) {
  rig.serve(orderOf("o-12", 12, {lineOf("a", "Pho"), lineOf("b", "Tea")}));
  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  EXPECT_EQ(rig.detail()->lines()->lines()->rowCount(), 2);
  // The times are filled in only when an order with the sheet's number is held, so they show that
  // the header has the order's details and not just the title from the number.
  EXPECT_TRUE(rig.detail()->header()->texts().times);
  rig.failLoads();
  // Reloads through the holder, behind the sheet's back, as another user of the same bloc could.
  rig.holder.bloc->add(PosGetOrderEvent{qs("o-12")});
  // The failure must be seen first. The content is on screen before the reload too, so waiting for
  // content alone would pass before anything had happened.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return rig.holder.state().status == PosOrderDetailStatus::failure; }, 3000));
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  EXPECT_EQ(rig.detail()->lines()->lines()->rowCount(), 2);
  EXPECT_EQ(rig.detail()->header()->texts().title, qs("Order No. 12"));
  EXPECT_TRUE(rig.detail()->header()->texts().times) << "the header keeps the order's details";
}

TEST_F(OrderDetailSheetTest, AnyRouteNamePushedShowsTheSameDetail) {
  rig.serve(orderOf("o-12", 12, {lineOf("a", "Pho")}));
  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  // Kept for comparison only; after the push it is not read through.
  PosOrderDetailWidget* first = rig.detail();
  rig.view()->pushNamed(qs("/somewhere"));
  // The first page already shows content, so the wait below would be met by it unless the new page
  // is awaited here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.detail() && rig.detail() != first; }, 3000));
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  EXPECT_EQ(rig.detail()->orderId(), qs("o-12"));
  EXPECT_EQ(rig.detail()->orderNumber(), qs("12"));
  EXPECT_EQ(rig.detail()->header()->texts().title, qs("Order No. 12"));
  EXPECT_EQ(rig.view()->navigator()->top()->settings().name, qs("/somewhere"));
  // The sheet's first route is heard as "/", and the pushed one under the same scope, in that
  // order. The name is reported as pushed although the page built for it is the same detail.
  const std::vector<QString> heard = {qs("pos_order_detail /"), qs("pos_order_detail /somewhere")};
  EXPECT_EQ(rig.analytics->heard, heard);
  EXPECT_EQ(PosOrderDetailView::shownOver(rig.page), rig.view());
}

TEST_F(OrderDetailSheetTest, ASecondOpenWhileOneIsShownIsRefused) {
  rig.serve(orderOf("o-12", 12, {lineOf("a", "Pho")}));
  // The second order can be loaded, so a refusal here cannot be mistaken for a failed load.
  rig.serve(orderOf("o-13", 13, {lineOf("b", "Tea")}));
  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  PosOrderDetailView* first = rig.view();
  const auto second =
      zelmora_test::start(PosOrderModal::showOrderDetailModal(rig.page, qs("13"), qs("o-13")));
  // A single round of events is allowed, so the refusal may not depend on a load or an animation.
  QCoreApplication::processEvents();
  ASSERT_TRUE(second->done) << "refused at once";
  EXPECT_EQ(*second->value, std::nullopt);
  EXPECT_EQ(rig.root->findChildren<PosOrderDetailView*>().size(), 1);
  EXPECT_EQ(rig.view(), first);
  EXPECT_EQ(rig.detail()->orderId(), qs("o-12"));
  EXPECT_FALSE(rig.outcome->done) << "the first sheet stays open";
}

// An order without lines counts as content, not as the empty state, which is for having no order
// at all. Only the list gives way to a picture; header and totals remain.
TEST_F(OrderDetailSheetTest, AnOrderWithoutLinesShowsThePictureBesideTheSummary) {
  rig.serve(orderOf("o-12", 12));
  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  EXPECT_NE(rig.visible("orderLinesEmpty"), nullptr);
  EXPECT_FALSE(rig.detail()->lines()->isVisibleTo(rig.root));
  EXPECT_TRUE(rig.detail()->header()->isVisibleTo(rig.root));
  EXPECT_NE(rig.visible("infoRow_grossTotal"), nullptr);
}

TEST_F(OrderDetailSheetTest, TheCloseControlGivesNoValueAndAFinishedActionGivesTrue) {
  rig.serve(orderOf("o-12", 12, {lineOf("a", "Pho")}));
  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  rig.click(rig.visible("closeDetail"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.outcome->done; }, 3000));
  EXPECT_FALSE(*rig.outcome->value);
  EXPECT_FALSE(rig.holder.bloc->isClosed()) << "the sheet does not own the holder";
  // The outcome is done before the closed sheet is destroyed. Opening again too early could be
  // refused, or view() could find the old sheet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.view() == nullptr; }, 3000));

  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  ASSERT_NE(rig.detail()->actions(), nullptr);
  EXPECT_TRUE(rig.detail()->actions()->deps().isDetail);
  // The panel at the foot follows the held order: an open order can be printed.
  ASSERT_NE(rig.detail()->panel(), nullptr);
  EXPECT_TRUE(rig.detail()->panel()->isVisibleTo(rig.root));
  EXPECT_NE(rig.detail()->panel()->button(PosOrderAction::print), nullptr);
  // Calls the callback the action widget is given, as a finished action would, without running a
  // real one. True travels through the sheet to whoever opened it.
  rig.detail()->actions()->deps().refreshOrders(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.outcome->done; }, 3000));
  EXPECT_EQ(*rig.outcome->value, std::optional<bool>(true));
}

// Reads the Vietnamese texts into locals, goes back to English and only then checks. The locale is
// one instance for the whole process, and the other tests compare English texts.
TEST_F(OrderDetailSheetTest, ALanguageSwitchRelabelsTheOpenSheet) {
  rig.serve(orderOf("o-12", 12, {lineOf("a", "Pho")}));
  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("vi")));
  // The change travels as posted events, so the labels keep the old language until these are
  // delivered. Only this event type is sent, which leaves other queued work alone.
  for (int hop = 0; hop < 2; ++hop)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  const QString title = rig.detail()->header()->texts().title;
  const QStringList rows = [&] {
    QStringList out;
    for (const PosOrderInfoRow& row : rig.detail()->info()->rows()) out << row.label;
    return out;
  }();
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
  for (int hop = 0; hop < 2; ++hop)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(title, qs("Đơn số. 12"));
  EXPECT_TRUE(rows.contains(qs("Phụ phí"))) << rows.join(u',').toStdString();
  EXPECT_TRUE(rows.contains(qs("Tổng cộng (1)"))) << rows.join(u',').toStdString();
  // The sheet must follow the switch back as well, so this is a second relabelling of the same
  // open widgets.
  EXPECT_EQ(rig.detail()->header()->texts().title, qs("Order No. 12"));
}

// Tests the pure function behind the header, with no sheet involved. The ticket shows for to-go
// orders only: ticket 12 appears in the first case and not in the second.
TEST_F(OrderDetailSheetTest, HeaderByCase) {
  struct Case {
    const char* what;
    std::function<void(PosOrder&)> change;
    // The number the sheet was opened with. The order itself has number 12, so any other value
    // stands for a holder that still has a different order.
    QString number = qs("12");
    PosOrderDetailHeaderTexts expected;
  };
  const QString created = timeText(at(16, 9, 5));
  PosOrder base = orderOf("o-12", 12);
  // Used for its customerInfo() text only, so the case with a phone need not repeat how a name and
  // a phone are joined.
  PosOrder withPhone = base;
  withPhone.customerName = qs("Lan");
  withPhone.customerPhone = qs("0901234567");
  // A delivery time alone is enough for the customer part of the header, but the time shown there
  // is still the creation time, 9:05 in this case and not the delivery at 12:00.
  const std::vector<Case> cases = {
      {"to go with a ticket",
       [](PosOrder& o) {
         o.toGo = true;
         o.ticketNumber = 12;
       },
       qs("12"),
       {qs("Order No. 12"), qs("(Ticket: 12)"), created}},
      {"dine-in with a ticket",
       [](PosOrder& o) { o.ticketNumber = 12; },
       qs("12"),
       {qs("Order No. 12"), std::nullopt, created}},
      {"completed and paid once",
       [](PosOrder& o) {
         // The completion time is taken from the payment, at 10:30, not from the status. The next
         // case is completed without a payment and so shows the creation time alone.
         o.status = OrderStatusEnum::completed;
         o.orderTransactions = {paid(PaymentMethodTypeEnum::cash, 5000, at(16, 10, 30))};
       },
       qs("12"),
       {qs("Order No. 12"), std::nullopt,
        created + qs(" • Completed: ") + timeText(at(16, 10, 30))}},
      {"completed without a payment",
       [](PosOrder& o) { o.status = OrderStatusEnum::completed; },
       qs("12"),
       {qs("Order No. 12"), std::nullopt, created}},
      {"a delivery time without a customer",
       [](PosOrder& o) { o.deliveryTime = at(16, 12, 0); },
       qs("12"),
       {qs("Order No. 12"), std::nullopt, created, true, std::nullopt, qs(", ") + created}},
      {"a customer from a PC",
       [](PosOrder& o) {
         o.customerName = qs("Lan");
         o.externalData = ZelmoraExternalOrderData{};
         // The spaces around the name are there to be trimmed: the expected text is "Lan - PC-07".
         o.externalData->pcName = qs(" PC-07 ");
       },
       qs("12"),
       {qs("Order No. 12"), std::nullopt, created, true, qs("Lan - PC-07"), qs(", ") + created}},
      {"a customer with a phone and a PC",
       [](PosOrder& o) {
         o.customerName = qs("Lan");
         o.customerPhone = qs("0901234567");
         o.externalData = ZelmoraExternalOrderData{};
         o.externalData->pcName = qs("PC-07");
       },
       qs("12"),
       {qs("Order No. 12"), std::nullopt, created, true, withPhone.customerInfo() + qs(" - PC-07"),
        qs(", ") + created}},
      {"another order's number",
       [](PosOrder& o) {
         // To go with a ticket, so both ticket and times would show if the order matched. Number
         // 13 against order 12 leaves the bare title.
         o.toGo = true;
         o.ticketNumber = 3;
       },
       qs("13"),
       {qs("Order No. 13")}},
  };
  for (const Case& c : cases) {
    // Every case changes its own copy of the base order, so cases cannot affect each other and may
    // be reordered.
    PosOrder order = base;
    c.change(order);
    EXPECT_EQ(posOrderDetailHeaderTexts(order, c.number, Currency::usd), c.expected) << c.what;
  }
  EXPECT_EQ(posOrderDetailHeaderTexts(std::nullopt, qs("7"), Currency::usd),
            PosOrderDetailHeaderTexts{qs("Order No. 7")});
  // Guards the phone case above: if the customer info were just the name, that case would pass
  // without testing the phone.
  EXPECT_NE(withPhone.customerInfo(), qs("Lan")) << "the phone is part of the customer info";
}

// Without settings the payment methods have their default names. The expected names below are made
// with the same source, so they match by construction.
struct DetailNoSettings final : PaymentSettingsSource {
  std::optional<PaymentSetting> paymentSetting() const override { return std::nullopt; }
};

// The summary's rows as "key label = value", methods box rows marked with "[]".
QStringList summaryOf(const PosOrder& order) {
  // A plain order gives "grossTotal Gross total (0) = $50.00" as its last row. The heading of the
  // methods box has no value, so its text ends after the equals sign.
  QStringList out;
  for (const PosOrderInfoRow& row : posOrderInfoRows(order, Currency::usd, DetailNoSettings{}))
    out << (row.inMethodsBox ? qs("[] ") : QString()) + row.key + u' ' + row.label + qs(" = ") +
               row.value;
  return out;
}

TEST_F(OrderDetailSheetTest, SummaryByCase) {
  // These rows come first and in this order for each case; the discount sits at index 3, which the
  // loop below relies on.
  const QStringList always = {qs("subTotal ") + t().common().grossTotal() + qs(" = $45.00"),
                              qs("extraFee Extra fee = $0.00"), qs("tax Tax = $5.00"),
                              qs("discount Discount = $0.00")};
  const QString cash = toName(PaymentMethodTypeEnum::cash, DetailNoSettings{});
  struct Case {
    const char* what;
    std::function<void(PosOrder&)> change;
    QStringList rows;  // after the four rows every order has
  };
  // Unpaid is the total less the payments: 5000 - 3000 = 2000, or $20.00. With no payment at all
  // there is no unpaid row, as the new order shows.
  const std::vector<Case> cases = {
      {"a new order", [](PosOrder&) {}, {qs("grossTotal Gross total (0) = $50.00")}},
      {"paid 30.00 of 50.00",
       [](PosOrder& o) { o.orderTransactions = {paid(PaymentMethodTypeEnum::cash, 3000)}; },
       {qs("unpaid Unpaid amount = $20.00"), qs("[] methods Payment methods = "),
        qs("[] method ") + cash + qs(" = $30.00"), qs("grossTotal Gross total (0) = $50.00")}},
      {"a refunded order shows no unpaid row",
       [](PosOrder& o) {
         // The same 30.00 payment as the case before, but a refunded order owes nothing and its
         // total drops to $0.00.
         o.status = OrderStatusEnum::refunded;
         o.orderTransactions = {paid(PaymentMethodTypeEnum::cash, 3000)};
       },
       {qs("[] methods Payment methods = "), qs("[] method ") + cash + qs(" = $30.00"),
        qs("grossTotal Gross total (0) = $0.00")}},
      {"an unpaid order with a chosen method",
       [](PosOrder& o) { o.paymentMethod = PaymentMethodTypeEnum::cash; },
       {qs("[] methods Payment methods = "), qs("[] current Current = ") + cash,
        qs("grossTotal Gross total (0) = $50.00")}},
      {"completed by cash with change, a tip and a discount: the tip is in the total",
       [](PosOrder& o) {
         // The tip is added to the grand total, 5000 + 300 = 5300, while the discount is already
         // inside it and takes nothing more off. Change is what was handed over less the amount
         // paid: 6000 - 5300 = 700.
         o.status = OrderStatusEnum::completed;
         o.discountAmount = 500;
         o.tipAmount = 300;
         OrderTransaction t = paid(PaymentMethodTypeEnum::cash, 5300);
         t.tip = 300;
         t.proceeds = 6000;
         o.orderTransactions = {t};
       },
       {qs("tip Tip = $3.00"), qs("[] methods Payment methods = "),
        qs("[] method ") + cash + qs(" = $53.00"), qs("cashReceived Cash received = $60.00"),
        qs("change Change = $7.00"), qs("grossTotal Gross total (0) = $53.00")}},
      {"the tip given back with a refund comes off the total",
       [](PosOrder& o) {
         // 5000 + 300 of tip - 1300 refunded = 4000. The tip row still shows the full $3.00, and
         // the method row the full payment, because the refund has a row of its own.
         o.status = OrderStatusEnum::completed;
         o.tipAmount = 300;
         OrderTransaction t = paid(PaymentMethodTypeEnum::cash, 5300);
         t.tip = 300;
         OrderTransaction back = paid(PaymentMethodTypeEnum::cash, 1300, std::nullopt,
                                      OrderTransactionStatus::refunded);
         back.tip = 300;
         o.orderTransactions = {t, back};
       },
       {qs("tip Tip = $3.00"), qs("[] methods Payment methods = "),
        qs("[] method ") + cash + qs(" = $53.00"),
        qs("refund Refund amount (") + cash + qs(") = $13.00"),
        qs("cashReceived Cash received = $53.00"), qs("change Change = $0.00"),
        qs("grossTotal Gross total (0) = $40.00")}},
      {"a refund back to cash",
       [](PosOrder& o) {
         // 5000 - 1000 = 4000. The payment stays at $50.00 in its row and in the cash received;
         // only the total is reduced.
         o.status = OrderStatusEnum::completed;
         o.orderTransactions = {paid(PaymentMethodTypeEnum::cash, 5000),
                                paid(PaymentMethodTypeEnum::cash, 1000, std::nullopt,
                                     OrderTransactionStatus::refunded)};
       },
       {qs("[] methods Payment methods = "), qs("[] method ") + cash + qs(" = $50.00"),
        qs("refund Refund amount (") + cash + qs(") = $10.00"),
        qs("cashReceived Cash received = $50.00"), qs("change Change = $0.00"),
        qs("grossTotal Gross total (0) = $40.00")}},
      {"the item count leaves out voided lines and keeps refunded ones",
       [](PosOrder& o) {
         // Quantities are added, not lines: 2 + 3 = 5. The 4 voided units are left out, but the
         // refunded 3 still count although none of them is kept.
         OrderItem voided = lineOf("v", "Tea", 4);
         voided.deletedAt = at(16, 9, 30);
         OrderItem refunded = lineOf("r", "Pho", 3);
         refunded.qtyRefunded = 3;
         o.orderItems = {lineOf("a", "Rice", 2), voided, refunded};
       },
       {qs("grossTotal Gross total (5) = $50.00")}},
  };
  for (const Case& c : cases) {
    PosOrder order = orderOf("o-1", 1);
    c.change(order);
    QStringList expected = always;
    // Fits a discount of 500 only. A case with another amount needs its own text here.
    if (order.discountAmount) expected[3] = qs("discount Discount = -$5.00");
    expected << c.rows;
    EXPECT_EQ(summaryOf(order), expected) << c.what;
  }
  // Two methods, each with its sum.
  PosOrder split = orderOf("o-2", 2);
  // 2000 + 3000 covers the 5000 total, so this order is fully paid.
  split.orderTransactions = {paid(PaymentMethodTypeEnum::cash, 2000),
                             paid(PaymentMethodTypeEnum::credit, 3000)};
  const QStringList rows = summaryOf(split);
  // The space after "method" matters: the filter looks for a part of the text, and without it the
  // "methods" heading would be counted as a third row.
  EXPECT_EQ(rows.filter(qs("[] method ")).size(), 2) << rows.join(u'\n').toStdString();
  EXPECT_TRUE(rows.contains(qs("[] method ") + cash + qs(" = $20.00")));
  EXPECT_TRUE(rows.filter(qs("current")).isEmpty());
}

// Two units at a net 10.00 with 1.00 of tax each, a fee of 2.00 and a discount of 3.00 (net),
// 10 % tax on the rest: 20.90, and a tip of 1.50. Where prices include tax the rows are the
// gross ones the payment screen shows; either way they add up to the total, the tip with them.
TEST(OrderDetailSheetTaxModes, TheSummaryRowsAreThePaymentScreensAndAddUp) {
  struct Case {
    bool included;
    const char* taxLabel;
    // What the rows should show, in cents. With tax included each is 10 % higher: 2000 becomes
    // 2200, 200 becomes 220 and 300 becomes 330.
    double subTotal, extraFee, discount;
  };
  const Case cases[] = {{false, "Tax", 2000, 200, 300}, {true, "Tax (included)", 2200, 220, 330}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.included ? "prices include tax" : "tax added");
    DetailSheetRig rig(c.included);
    OrderItem line = lineOf("a", "Pho", 2, 1000);
    // Tax for both units together, not per unit.
    line.taxAmount = 200;
    PosOrder order = orderOf("o-20", 20, {line});
    // The stored amounts are net in both modes: 2000 + 200 - 300 = 1900, 10 % of that is 190, and
    // 1900 + 190 = 2090. The tip of 150 is kept outside the grand total and brings the last row to
    // 2240.
    order.subTotal = 2000;
    order.extraFee = 200;
    order.discountAmount = 300;
    order.taxAmount = 190;
    order.grandTotal = 2090;
    order.tipAmount = 150;
    rig.serve(order);
    rig.open("20", "o-20");
    rig.waitFor(PosOrderDetailWidget::Shown::content);
    PosOrderInfoWidget* info = rig.detail()->info();
    // "label = value" of the row `key` as shown.
    const auto shown = [&](const char* key) -> std::string {
      // Reads the labels on screen rather than the row data. A row that is missing or hidden gives
      // a text of its own, so the comparison fails with a readable message instead of a null
      // pointer.
      auto* row = info->findChild<QWidget*>(qs("infoRow_") + qs(key));
      if (!row || !row->isVisibleTo(rig.root)) return "(not shown)";
      return (row->findChild<QLabel*>(qs("label"))->text() + qs(" = ") +
              row->findChild<QLabel*>(qs("value"))->text())
          .toStdString();
    };
    const auto row = [](const QString& label, double cents) {
      return (label + qs(" = ") + formatCurrency(cents, {.currency = Currency::usd})).toStdString();
    };
    EXPECT_EQ(shown("subTotal"), row(t().common().grossTotal(), c.subTotal));
    EXPECT_EQ(shown("extraFee"), row(qs("Extra fee"), c.extraFee));
    // The amount is 190 in both modes and only the label changes, since included tax is shown for
    // information and not added again.
    EXPECT_EQ(shown("tax"), row(qs(c.taxLabel), 190));
    EXPECT_EQ(shown("discount"), row(qs("Discount"), -c.discount));
    EXPECT_EQ(shown("tip"), row(qs("Tip"), 150));
    EXPECT_EQ(shown("grossTotal"), row(qs("Gross total (2)"), 2240));
    // Added tax: 2000 + 200 + 190 - 300 + 150 = 2240. Included tax: 2200 + 220 - 330 + 150 = 2240.
    // The amounts are whole cents, so comparing doubles exactly is fine.
    const double added = c.included ? 0 : 190;
    EXPECT_EQ(c.subTotal + c.extraFee + added - c.discount + 150, 2240) << "the fixture adds up";
  }
}

TEST_F(OrderDetailSheetTest, TheSummaryShowsItsRowsTheMethodsBoxAndTheNote) {
  PosOrder order = orderOf("o-12", 12, {lineOf("a", "Pho", 2)});
  order.note = qs("Leave at the door");
  order.orderTransactions = {paid(PaymentMethodTypeEnum::cash, 2000),
                             paid(PaymentMethodTypeEnum::credit, 3000)};
  rig.serve(order);
  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  PosOrderInfoWidget* info = rig.detail()->info();
  auto* box = info->findChild<QWidget*>(qs("paymentMethodsBox"));
  ASSERT_NE(box, nullptr);
  // Counted inside the box, so a method row placed elsewhere in the summary would not satisfy
  // this.
  EXPECT_EQ(box->findChildren<QWidget*>(qs("infoRow_method")).size(), 2);
  auto* gross = info->findChild<QWidget*>(qs("infoRow_grossTotal"));
  ASSERT_NE(gross, nullptr);
  // One line with a quantity of 2: the number in the label counts units.
  EXPECT_EQ(gross->findChild<QLabel*>(qs("label"))->text(), qs("Gross total (2)"));
  EXPECT_EQ(gross->findChild<QLabel*>(qs("value"))->text(), qs("$50.00"));
  auto* note = info->findChild<QWidget*>(qs("orderNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisibleTo(rig.root));
}

TEST_F(OrderDetailSheetTest, EachLinePrintsItselfOrReprintsItsFailedStation) {
  OrderItem voided = lineOf("v", "Tea");
  voided.deletedAt = at(16, 9, 30);
  OrderItem billed = lineOf("t", "Table time");
  billed.productType = ProductType::billable;
  // The rows tapped below follow this order: 0 is a, 1 is b, 2 the voided line, 3 the billed one
  // and 4 the line without an id.
  rig.serve(orderOf("o-12", 12,
                    {lineOf("a", "Pho"), lineOf("b", "Rice"), voided, billed, lineOf("", "Soup")}));
  const POSPrinterDevice k = station("k", "Kitchen", "10.0.0.5");
  const POSPrinterDevice m = station("m", "Bar", "10.0.0.6");
  // Recorded before the sheet opens and naming line a only, so the first layout must already pick
  // it up, for that line and not for its neighbours.
  rig.printer->fail("o-12", k, "Connection refused", std::vector<QString>{qs("a")});
  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  // The controls are painted by the delegate and are not widgets, so their state is read from its
  // layout. The layout is asked for at the viewport's width.
  TableOrderProductDelegate* lines = rig.detail()->lines()->painter();
  const int width = rig.detail()->lines()->viewport()->width();
  EXPECT_TRUE(lines->layoutOf(0, width).printFailed);
  EXPECT_FALSE(lines->layoutOf(1, width).printFailed);
  EXPECT_FALSE(lines->layoutOf(2, width).printControl) << "a voided line";
  EXPECT_FALSE(lines->layoutOf(3, width).printControl) << "a billed line";
  EXPECT_NE(rig.visible("orderPrintFailureBanner"), nullptr);

  // Reprint on a: its failed station only.
  rig.tapLine(0);
  ASSERT_EQ(rig.printer->reprints.size(), 1u);
  EXPECT_EQ(rig.printer->reprints[0].orderId, qs("o-12"));
  EXPECT_EQ(rig.printer->reprints[0].deviceId, qs("k"));
  // A reprint must not also send a fresh kitchen ticket, which would have the dish made twice.
  EXPECT_TRUE(rig.printer->kitchens.empty());
  // Print b to the kitchen: its line, no station list.
  rig.tapLine(1);
  ASSERT_EQ(rig.printer->kitchens.size(), 1u);
  EXPECT_EQ(rig.printer->kitchens[0].orderId, qs("o-12"));
  EXPECT_EQ(rig.printer->kitchens[0].actionType, PrintActionTypeEnum::other);
  EXPECT_FALSE(rig.printer->kitchens[0].stations);
  // Just the tapped line goes to the kitchen, although the order has others that could be printed.
  EXPECT_EQ(rig.printer->kitchens[0].itemIds, std::optional(std::vector<QString>{qs("b")}));
  // A line without an id sends the empty text, which prints nothing.
  rig.tapLine(4);
  ASSERT_EQ(rig.printer->kitchens.size(), 2u);
  EXPECT_EQ(rig.printer->kitchens[1].itemIds, std::optional(std::vector<QString>{QString()}));

  // A new failure redraws b without reading the order again.
  const std::size_t loads = rig.holder.interactor->detail.calls.size();
  rig.printer->fail("o-12", m, "printerBusy", std::vector<QString>{qs("b")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return lines->layoutOf(1, width).printFailed; }, 2000));
  EXPECT_EQ(rig.holder.interactor->detail.calls.size(), loads);
  rig.tapLine(1);
  ASSERT_EQ(rig.printer->reprints.size(), 2u);
  // The reprint goes to the station that failed for this line, m, and not to k, whose failure on
  // line a is still there.
  EXPECT_EQ(rig.printer->reprints[1].deviceId, qs("m"));
  // Cleared, the line offers the plain print again.
  rig.printer->clearPrintFailure(qs("o-12"), qs("m"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lines->layoutOf(1, width).printFailed; }, 2000));
}

// A completed to-go order paid two ways and partly refunded, with a voided line and a note:
// the longest summary the pictures show.
PosOrder completedOrder() {
  PosOrder order = orderOf("o-12", 12, {lineOf("a", "Pho", 2, 1250), lineOf("b", "Rice")});
  order.status = OrderStatusEnum::completed;
  order.toGo = true;
  order.ticketNumber = 4;
  order.customerName = qs("Lan");
  // Cash 2000 and credit 3000 pay the 5000 total, and 500 goes back in cash. This brings in two
  // method rows, a refund row and the rows for cash received and change.
  order.orderTransactions = {
      paid(PaymentMethodTypeEnum::cash, 2000, at(16, 10, 0)),
      paid(PaymentMethodTypeEnum::credit, 3000, at(16, 10, 1)),
      paid(PaymentMethodTypeEnum::cash, 500, at(16, 11, 0), OrderTransactionStatus::refunded)};
  OrderItem voided = lineOf("v", "Tea");
  voided.deletedAt = at(16, 9, 30);
  voided.reason = qs("Spilled");
  // Appended last, so the first line, where the keyboard starts, is one that can be printed.
  order.orderItems.push_back(voided);
  order.note = qs("No chili");
  return order;
}

// The part of `w`, in its own coordinates, that its ancestors leave on screen.
QRect shownPart(const QWidget* w) {
  // Walks up the parents, keeping in origin the place of w's corner in the current parent. Each
  // parent's rectangle is shifted back by it and cuts the result. A widget 40 high at y = 80 in a
  // parent 100 high keeps its top 20 pixels. The result equals w->rect() only when nothing is
  // clipped; siblings lying on top are not considered.
  QRect part = w->rect();
  QPoint origin;
  for (const QWidget* at = w; at->parentWidget(); at = at->parentWidget()) {
    // Added before the parent is used, because its rectangle has to be shifted by the offset
    // within that parent.
    origin += at->pos();
    part &= at->parentWidget()->rect().translated(-origin);
  }
  return part;
}

TEST_F(OrderDetailSheetTest, TheSummaryFitsOrScrollsVisiblyAtEachWindowSize) {
  rig.serve(completedOrder());
  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  // One open sheet is resized through these. The return to 1280 x 800 after the small window
  // checks that the scroll bar and the Tab stop go away again.
  const struct Case {
    QSize window;
    bool rowsScroll;
  } cases[] = {
      {{1920, 1080}, false}, {{1280, 800}, false}, {{960, 640}, true}, {{1280, 800}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
    rig.root->resize(c.window);
    rig.settle();
    PosOrderInfoWidget* info = rig.detail()->info();
    // The total and the note must be whole at each size, even where the other rows have to scroll.
    for (const char* whole : {"infoRow_grossTotal", "orderNote"}) {
      auto* w = info->findChild<QWidget*>(qs(whole));
      ASSERT_NE(w, nullptr) << whole;
      EXPECT_EQ(shownPart(w), w->rect())
          << whole << " shows " << shownPart(w).height() << " of its " << w->height() << " px";
    }
    auto* rows = info->findChild<QScrollArea*>(qs("posOrderInfoScroll"));
    ASSERT_NE(rows, nullptr);
    QStringList cut;
    for (QWidget* row : rows->widget()->findChildren<QWidget*>())
      if (row->objectName().startsWith(qs("infoRow_")) && shownPart(row) != row->rect())
        cut << row->objectName();
    // Checks both directions: rows must be cut in the small window, or the scrolling part below
    // would have nothing to prove, and none may be cut in the larger ones.
    EXPECT_EQ(!cut.isEmpty(), c.rowsScroll) << cut.join(u',').toStdString();
    // The scroll bar shows or hides on a queued call.
    QScrollBar* bar = rows->verticalScrollBar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() == c.rowsScroll; }, 2000))
        << "rows cut without a scroll bar, or a bar with nothing to scroll";
    if (!c.rowsScroll) {
      EXPECT_FALSE(rows->focusPolicy() & Qt::TabFocus) << "nothing to scroll, no Tab stop";
      continue;
    }
    // The keyboard scrolls them too: Tab reaches the rows, which show the focus, and PageDown
    // brings the last one in.
    QWidget* close = rig.visible("closeDetail");
    close->setFocus(Qt::TabFocusReason);
    QStringList walk;
    // Bounded, so a rows area that Tab cannot reach ends in a failure listing the stops passed,
    // not in an endless loop.
    for (int i = 0; i < 6 && QApplication::focusWidget() != rows; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walk << payment_test::WidgetRig::focusName();
    }
    ASSERT_EQ(QApplication::focusWidget(), rows) << walk.join(u',').toStdString();
    EXPECT_TRUE(showsFocusFrame(rows));
    QWidget* last = rows->widget()->findChild<QWidget*>(qs("infoRow_change"));
    ASSERT_NE(last, nullptr);
    // The last row has to start out cut, otherwise PageDown would be given credit for a row that
    // was visible anyway.
    ASSERT_NE(shownPart(last), last->rect());
    QTest::keyClick(rows, Qt::Key_PageDown);
    EXPECT_EQ(shownPart(last), last->rect());
  }
}

// Built in the smallest and the largest window, at that window's scale: nothing cut.
TEST(OrderDetailSheetPictures, ACompletedOrderAtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    DetailSheetRig rig;
    // Sized before the sheet opens, unlike the test above, which resizes a sheet that is already
    // built.
    zelmora_test::useWindowSize(rig.root, size);
    rig.serve(completedOrder());
    rig.open("12", "o-12");
    rig.waitFor(PosOrderDetailWidget::Shown::content);
    rig.settle();
    zelmora_test::edgeShot(rig.root, qs("order_detail_completed"));
  }
}

TEST_F(OrderDetailSheetTest, KeyboardContrastAndPictures) {
  rig.serve(completedOrder());
  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  rig.screenshot(qs("order_detail_completed.png"));
  auto* customer = rig.detail()->header()->findChild<QLabel*>(qs("orderCustomer"));
  ASSERT_NE(customer, nullptr);
  // The label joins the two customer parts of the header texts: the name, then a comma and the
  // creation time.
  EXPECT_EQ(customer->text(), qs("Lan, ") + timeText(at(16, 9, 5)));
  EXPECT_TRUE(customer->isVisibleTo(rig.root));
  EXPECT_GT(customer->width(), 0);
  EXPECT_TRUE(payment_test::lowContrastTexts(rig.root).isEmpty())
      << payment_test::lowContrastTexts(rig.root).join(u'\n').toStdString();

  // The close control takes the first focus; Tab reaches the lines, which show their focus.
  QWidget* close = rig.visible("closeDetail");
  ASSERT_TRUE(QTest::qWaitFor([&] { return close->hasFocus(); }, 2000))
      << payment_test::WidgetRig::focusName().toStdString();
  EXPECT_TRUE(showsFocusFrame(close));
  // One step from the close control gives two names, the start included.
  const QStringList walk = payment_test::WidgetRig::tabWalk(close, 1);
  EXPECT_EQ(walk, (QStringList{qs("closeDetail"), qs("orderLines")}));
  // Tab goes round the sheet and never reaches the page beneath it.
  close->setFocus(Qt::TabFocusReason);
  QStringList round;
  // Eight steps are enough to come round to the close control again, as the check after the loop
  // demands, so the wrap at the end is covered and not just the way there.
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(rig.view()->isAncestorOf(QApplication::focusWidget()))
        << "Tab left the sheet after " << round.join(u',').toStdString();
    round << payment_test::WidgetRig::focusName();
  }
  EXPECT_TRUE(round.contains(qs("closeDetail"))) << round.join(u',').toStdString();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_TRUE(rig.view()->isAncestorOf(QApplication::focusWidget()));
  TableOrderProductList* list = rig.detail()->lines();
  list->setFocus(Qt::TabFocusReason);
  // The same viewport is grabbed with and without focus and nothing else is changed between, so a
  // difference can come only from how focus is drawn.
  const QImage focused = list->viewport()->grab().toImage();
  close->setFocus(Qt::TabFocusReason);
  const QImage plain = list->viewport()->grab().toImage();
  EXPECT_NE(focused, plain) << "the current line's control shows the focus";
  list->setFocus(Qt::TabFocusReason);
  QTest::keyClick(list, Qt::Key_Return);
  // No print was sent earlier in this test, so the one entry must be the one from Return.
  EXPECT_EQ(rig.printer->kitchens.size(), 1u) << "Return prints the current line";
  // Escape closes the sheet without a value.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.outcome->done; }, 3000));
  EXPECT_FALSE(*rig.outcome->value);
  // The old view has to be gone before the next order is opened, or that open could be refused.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.view() == nullptr; }, 3000));

  // An open order with a failed kitchen print.
  PosOrder open = orderOf("o-20", 20, {lineOf("c", "Bun bo", 1, 6500), lineOf("d", "Lemonade")});
  // 2000 of 5000 is paid, so this picture has the unpaid row, at $30.00, which the completed order
  // lacks.
  open.orderTransactions = {paid(PaymentMethodTypeEnum::cash, 2000)};
  rig.serve(open);
  rig.printer->fail("o-20", station("k", "Kitchen", "10.0.0.5"), "Connection refused",
                    std::vector<QString>{qs("c")});
  rig.open("20", "o-20");
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  rig.screenshot(qs("order_detail_failed_print.png"));
  EXPECT_TRUE(payment_test::lowContrastTexts(rig.root).isEmpty())
      << payment_test::lowContrastTexts(rig.root).join(u'\n').toStdString();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.view() == nullptr; }, 3000));

  // The skeleton while an order loads.
  zelmora_test::CoroGate gate;
  // Gates go by call number, counted from the start of the test. After two loads, for instance,
  // the list grows to three entries; the new ones are null and hold nothing, and the last one
  // holds the next load.
  const std::size_t calls = rig.holder.interactor->detail.calls.size();
  rig.holder.interactor->detail.gates.resize(calls + 1);
  rig.holder.interactor->detail.gates[calls] = &gate;
  // The holder still has order o-20 from the picture before, so a different order must be opened
  // here to get the skeleton rather than content.
  rig.open("12", "o-12");
  rig.waitFor(PosOrderDetailWidget::Shown::skeleton);
  rig.screenshot(qs("order_detail_skeleton.png"));
  gate.open();
  rig.waitFor(PosOrderDetailWidget::Shown::content);
}

// Covers the route as a full page, which builds its own holder, where the sheet borrows one from
// the page beneath it.
TEST(PosOrderDetailRouteTest, ItsArgumentOpensTheDetailOverANewHolderAndAnyOtherTheErrorPage) {
  FakeUtilsContext utils;
  refund_test::RefundRig holder;
  PosOrder order = orderOf("o-9", 9, {lineOf("a", "Pho")});
  holder.interactor->orders[qs("o-9")] = order;
  int made = 0;
  RouteTable table;
  registerPosOrderDetailRoutes(table, [&] {
    ++made;
    // Only the bloc is given, so the page must also build and load without settings, a printer or
    // analytics.
    PosOrderDetailViewDeps deps;
    deps.bloc = holder.bloc;
    return deps;
  });
  // No argument, the argument type of another route and a bare id: the route accepts its own type
  // only and does not try to make sense of a plain text.
  for (std::any wrong : {std::any(), std::any(PosOrderArgs{}), std::any(qs("o-9"))}) {
    std::unique_ptr<QWidget> page(table.buildPage({RouteName::posOrderDetail, wrong}));
    EXPECT_TRUE(qobject_cast<ErrorScreen*>(page.get()));
  }
  EXPECT_EQ(made, 0) << "no holder is made for a wrong argument";
  std::unique_ptr<QWidget> page(
      table.buildPage({RouteName::posOrderDetail, PosOrderDetailNestedArgs{qs("o-9"), qs("9")}}));
  auto* view = qobject_cast<PosOrderDetailView*>(page.get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(view->orderId(), qs("o-9"));
  EXPECT_EQ(view->orderNumber(), qs("9"));
  page->resize(1000, 700);
  page->show();
  // Nothing here asks for the order; the page itself has to start the load from the id in its
  // argument.
  ASSERT_TRUE(QTest::qWaitFor([&] { return holder.state().order.has_value(); }, 3000));
  EXPECT_EQ(holder.state().order->id, qs("o-9"));
  // Destroying the page closes the bloc, the opposite of the sheet, which leaves a shared holder
  // open when it closes.
  page.reset();
  EXPECT_TRUE(holder.bloc->isClosed()) << "the page's own holder goes with it";
}

}  // namespace zelmora::detail_sheet_test
