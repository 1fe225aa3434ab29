// The order detail on the phone layout over the real order-detail holder and a fake interactor:
// a sliding "/posOrderDetail" page over the opener's holder instead of the sheet, back inside
// its own navigator first, the phone summary's figures against the desktop rows, its height
// limit, the empty view's back, and the keyboard, contrast and pictures at both phone sizes.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <stdexcept>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/pos_order/pos_order_refund_fakes.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

namespace zelmora::phone_detail_test {

using refund_test::qs;

// A shop without payment settings, so that the method names owe nothing to names a shop has set.
// The expected rows get their cash label from toName() with the same source.
struct NoPaymentSettings final : PaymentSettingsSource {
  std::optional<PaymentSetting> paymentSetting() const override { return std::nullopt; }
};

// Each line has a unit price of 2250 cents, and its product id comes from the line id: "a" gives
// "p-a".
OrderItem phoneLine(const char* id, const char* name, std::int64_t qty = 1) {
  OrderItem item;
  item.id = qs(id);
  item.productId = qs("p-") + qs(id);
  item.productName = qs(name);
  item.qty = qty;
  item.price = 2250;
  return item;
}

// A cash transaction in cents with no tip and no proceeds set. With the status refunded, the same
// shape stands for money given back, its amount still positive.
OrderTransaction phoneTransaction(
    double amount, OrderTransactionStatus status = OrderTransactionStatus::succeeded) {
  OrderTransaction t;
  t.status = status;
  t.amount = amount;
  t.tip = 0;
  t.paymentMethod = PaymentMethodTypeEnum::cash;
  return t;
}

// Two lines of 22.50, 5.00 of tax: 50.00.
PosOrder phoneOrder(const char* id, std::int64_t number) {
  PosOrder o;
  o.id = qs(id);
  o.incrementId = number;
  o.status = OrderStatusEnum::confirm;
  o.createdAt = DateTime::local(2026, 12, 16, 9, 5);
  o.orderItems = {phoneLine("a", "Pho"), phoneLine("b", "Tea")};
  // The totals are set by hand and not worked out from the lines: 4500 + 500 = 5000. A case that
  // adds a discount has to adjust grandTotal itself, or its rows no longer add up.
  o.grandTotal = 5000;
  o.subTotal = 4500;
  o.taxAmount = 500;
  return o;
}

// Sets up an opener's page that offers its own order holder, and opens the detail over it. serve()
// has to come before open(), as the order is read on opening. waitFor() then tells whether the
// page ended up with content or with the empty view.
class PhoneDetailRig {
 public:
  explicit PhoneDetailRig(QSize window = zelmora_test::kPhoneWindowSizes[0]) {
    // The window gets its size before the page is mounted, so the layout is built for that size
    // from the start.
    zelmora_test::useWindowSize(widgets.root, window);
    PosOrderDetailViewDeps d;
    d.bloc = holder.bloc;
    d.setting = widgets.setting;
    // The holder is offered on the same page that open() passes on. That is where the detail finds
    // it, so no second holder is made.
    PosOrderDetailScope::provide(widgets.page, d);
    widgets.mount(new QWidget);
  }

  // Orders are stored by id, so the order must have one.
  void serve(const PosOrder& order) { holder.interactor->orders[*order.id] = order; }
  // Opens the detail as a history row does and waits until it has slid in.
  void open(const QString& number, const QString& id) {
    // The outcome stays pending while the page is open, and its value tells later how the page was
    // closed.
    outcome = zelmora_test::start(PosOrderModal::showOrderDetailModal(widgets.page, number, id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail() && detail()->isVisible(); }, 3000));
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(widgets.root));
  }
  // Waits for the state first and for the window second, because a change of state can set the
  // layout moving again.
  void waitFor(PosOrderDetailWidget::Shown shown) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail() && detail()->shown() == shown; }, 3000));
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(widgets.root));
  }
  PosOrderDetailView* view() const { return widgets.root->findChild<PosOrderDetailView*>(); }
  // Looked up afresh on each call and null once the view is gone, so a test should not keep the
  // pointer across a close.
  PosOrderDetailWidget* detail() const { return view() ? view()->page() : nullptr; }
  // Several widgets may have the same name, on covered pages or in hidden views, and the first one
  // that shows is returned. The detail must be open when this is called.
  QWidget* visible(const char* name) const {
    for (QWidget* w : detail()->findChildren<QWidget*>(qs(name)))
      if (w->isVisibleTo(widgets.root)) return w;
    return nullptr;
  }

  zelmora_test::ScopedCompactLayout compact;  // before anything is built
  payment_test::WidgetRig widgets;
  refund_test::RefundRig holder;
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> outcome;
};

// Covers one visit from the row to the reload: the route and its arguments, a second tap that must
// do nothing, and the result with which the page closes.
TEST(PhoneOrderDetailTest, ARowOpensOneSlidingPageOverTheHistorysHolder) {
  PhoneDetailRig rig;
  rig.serve(phoneOrder("o-12", 12));
  rig.open(qs("12"), qs("o-12"));
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  const Route* top = rig.widgets.root->top();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->settings().name, RouteName::posOrderDetail);
  // The pointer form of any_cast gives nullptr for a wrong type instead of throwing, so the next
  // line can report it.
  const auto* args = std::any_cast<PosOrderDetailNestedArgs>(&top->settings().arguments);
  ASSERT_NE(args, nullptr);
  // The arguments hold the id first and the number second, the reverse of the order in which the
  // modal takes them.
  EXPECT_EQ(*args, (PosOrderDetailNestedArgs{qs("o-12"), qs("12")}));
  EXPECT_NE(dynamic_cast<const SlideTransitionRoute*>(top), nullptr) << "it slides";
  EXPECT_TRUE(rig.widgets.root->findChildren<BaseBottomSheet*>().isEmpty()) << "no sheet";
  EXPECT_EQ(top->widget(), rig.view()) << "the page is the detail view itself";
  EXPECT_EQ(rig.holder.state().order->id, qs("o-12")) << "the opener's holder loaded it";
  ASSERT_NE(rig.detail()->mobileSummary(), nullptr);
  // The desktop column exists on the phone too and is only hidden, so the check is on its
  // visibility.
  EXPECT_FALSE(rig.detail()->info()->isVisibleTo(rig.widgets.root)) << "no desktop column";

  // A second open while it shows, even quickly after, adds nothing.
  const auto second = zelmora_test::start(
      PosOrderModal::showOrderDetailModal(rig.widgets.page, qs("13"), qs("o-13")));
  // One turn of the event loop has to be enough, because the second call ends at once with no
  // result instead of waiting for a page to close.
  QCoreApplication::processEvents();
  ASSERT_TRUE(second->done);
  EXPECT_EQ(*second->value, std::nullopt);
  EXPECT_EQ(rig.widgets.root->findChildren<PosOrderDetailView*>().size(), 1);
  EXPECT_EQ(rig.widgets.root->depth(), 2);

  // A finished action closes the page with true, so the history reloads.
  rig.detail()->actions()->deps().refreshOrders(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.outcome->done; }, 3000));
  EXPECT_EQ(*rig.outcome->value, std::optional<bool>(true));
  // The holder was only lent to the page, so closing the page must leave it open for the history.
  EXPECT_FALSE(rig.holder.bloc->isClosed()) << "the holder is the history's";
}

// Two navigators are stacked here: the window's own and the one inside the detail. Back has to
// empty the inner one down to its first page before the outer one gives up the detail.
TEST(PhoneOrderDetailTest, BackLeavesTheDetailsOwnPagesFirst) {
  PhoneDetailRig rig;
  rig.serve(phoneOrder("o-12", 12));
  rig.open(qs("12"), qs("o-12"));
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  Navigator* own = rig.view()->navigator();
  // The system back.
  rig.view()->pushNamed(qs("/refund"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return own->depth() == 2 && rig.detail(); }, 3000));
  // The call goes to the window's navigator, yet it is the inner depth that drops from 2 to 1.
  EXPECT_TRUE(rig.widgets.root->systemBack());
  EXPECT_EQ(own->depth(), 1);
  EXPECT_NE(rig.view(), nullptr) << "the detail stays";
  EXPECT_FALSE(rig.outcome->done);
  // The page's own back control.
  rig.view()->pushNamed(qs("/transactions"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return own->depth() == 2; }, 3000));
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  // visible() skips the back control of a covered page and finds the one that can be clicked now.
  rig.widgets.click(rig.visible("closeDetail"));
  EXPECT_EQ(own->depth(), 1);
  EXPECT_FALSE(rig.outcome->done);
  // Then the detail itself.
  EXPECT_TRUE(rig.widgets.root->systemBack());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.outcome->done; }, 3000));
  // The value is itself an optional, so this passes only when it is empty. A held false would
  // count as true here. Going back therefore gives no result, unlike the true of a finished
  // action.
  EXPECT_FALSE(*rig.outcome->value);
  // The task can end before the page has been removed, so its removal is waited for separately.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.view() == nullptr; }, 3000));
}

// A failed read must not leave the user stuck: the empty view replaces the content and its back
// control still closes the page.
TEST(PhoneOrderDetailTest, AnOrderTheShopNoLongerKnowsShowsTheEmptyViewWithItsBack) {
  PhoneDetailRig rig;
  rig.holder.interactor->detail.answer = [](const QString&) -> BaseResponse<PosOrder> {
    throw std::runtime_error("no such order");
  };
  rig.open(qs("99"), qs("o-99"));
  rig.waitFor(PosOrderDetailWidget::Shown::empty);
  EXPECT_NE(rig.visible("orderDetailEmpty"), nullptr);
  EXPECT_FALSE(rig.detail()->mobileSummary()->isVisibleTo(rig.widgets.root))
      << "no half-filled page";
  QWidget* back = rig.visible("closeDetail");
  ASSERT_NE(back, nullptr);
  rig.widgets.click(back);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.outcome->done; }, 3000));
}

// The phone rows of `order` as "label = amount".
QStringList phoneRows(const PosOrder& order) {
  // The widget is built without a window, since only its row texts are read.
  BottomOrderPaymentInfoMobileWidget summary(
      posOrderMobileSummaryParams(order, NoPaymentSettings{}));
  QStringList out;
  for (const auto& [label, amount] : summary.rowTexts()) out << label + qs(" = ") + amount;
  return out;
}

// Each case is checked three ways: against the written rows, against its own sum, and against the
// rows of the desktop detail.
TEST(PhoneOrderSummaryTest, RowsByCaseAddUpAndEqualTheDesktopFigures) {
  payment_test::WidgetRig rig;  // dollars
  const QString cash = toName(PaymentMethodTypeEnum::cash, NoPaymentSettings{});
  struct Case {
    const char* what;
    // Applied to a fresh phoneOrder() in each round, so no case sees the changes of another.
    std::function<void(PosOrder&)> change;
    QStringList rows;  // after the extra fee, discount, sub-total and tax rows
  };
  const std::vector<Case> cases = {
      {"paid",
       [](PosOrder& o) {
         o.status = OrderStatusEnum::completed;
         // No proceeds are set, so the cash received equals the amount, 50.00, and the change is
         // 0.00.
         o.orderTransactions = {phoneTransaction(5000)};
       },
       {cash + qs(" = $50.00"), qs("Cash received = $50.00"), qs("Change = $0.00"),
        qs("Gross total (2) = $50.00")}},
      {"partly paid: the unpaid amount shows",
       [](PosOrder& o) { o.orderTransactions = {phoneTransaction(3050)}; },
       {qs("Unpaid amount = $19.50"), cash + qs(" = $30.50"), qs("Gross total (2) = $50.00")}},
      {"refunded: no unpaid amount",
       [](PosOrder& o) {
         // The first transaction still counts as money taken and the second as money given back:
         // 5000 - 5000 = 0. Nothing is owed on a refunded order, so no unpaid row is expected.
         o.status = OrderStatusEnum::refunded;
         o.orderTransactions = {phoneTransaction(5000),
                                phoneTransaction(5000, OrderTransactionStatus::refunded)};
       },
       {cash + qs(" = $50.00"), qs("Refund amount (") + cash + qs(") = $50.00"),
        qs("Gross total (2) = $0.00")}},
      {"a tip counts in the total, as on the desktop",
       [](PosOrder& o) {
         o.status = OrderStatusEnum::completed;
         // The tip is kept apart from grandTotal, which stays at 5000. The total is 5000 + 375 =
         // 5375, and the transaction below covers both.
         o.tipAmount = 375;
         OrderTransaction t = phoneTransaction(5375);
         t.tip = 375;
         o.orderTransactions = {t};
       },
       {qs("Tip = $3.75"), cash + qs(" = $53.75"), qs("Cash received = $53.75"),
        qs("Change = $0.00"), qs("Gross total (2) = $53.75")}},
      {"cash with change and a discount",
       [](PosOrder& o) {
         o.status = OrderStatusEnum::completed;
         o.discountAmount = 499;
         // 4500 + 500 - 499 = 4501.
         o.grandTotal = 4501;
         OrderTransaction t = phoneTransaction(4501);
         // The proceeds are what the customer handed over: 6000 - 4501 leaves 1499 as change.
         t.proceeds = 6000;
         o.orderTransactions = {t};
       },
       {cash + qs(" = $45.01"), qs("Cash received = $60.00"), qs("Change = $14.99"),
        qs("Gross total (2) = $45.01")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PosOrder order = phoneOrder("o-1", 1);
    c.change(order);
    const auto p = posOrderMobileSummaryParams(order, NoPaymentSettings{});
    // These four rows come first in each case, and an extra fee of zero is still shown.
    QStringList expected = {qs("Extra fee = $0.00"),
                            qs("Discount = ") + negatedMoney(p.discount.value_or(0)),
                            qs("Sub-total = $45.00"), qs("Tax = $5.00")};
    expected << c.rows;
    EXPECT_EQ(phoneRows(order), expected);
    // The rows meet the total to the cent: the refunded order gave back all it took.
    double refunds = 0;
    // Without refunds the optional is empty, and value_or() then gives an empty container of the
    // same type, so the loop adds nothing.
    for (const auto& [name, amount] :
         p.refundAmounts.value_or(decltype(p.refundAmounts)::value_type{}))
      refunds += amount;
    // For the tipped order this is 4500 + 0 + 500 - 0 + 375 - 0 = 5375. The amounts are whole
    // cents, which a double holds exactly, so an exact comparison works.
    EXPECT_EQ(p.subTotal + p.extraFee.value_or(0) + p.tax.value_or(0) - p.discount.value_or(0) +
                  p.tip.value_or(0) - refunds,
              p.total);
    EXPECT_EQ(p.total, order.totalWithTipMinusRefunds());
    // This total leaves the tip out, so it can match only for an order without one.
    if (!order.tipAmount) EXPECT_EQ(p.total, order.grandTotalMinusRefunds());
    // The desktop detail shows the same figures.
    for (const PosOrderInfoRow& row : posOrderInfoRows(order, Currency::usd, NoPaymentSettings{})) {
      // A discount of 0 negated below gives -0.0, which could be formatted with a minus sign. The
      // test for zero turns it into a plain 0.0 first.
      const auto same = [&](double cents) {
        EXPECT_EQ(row.value, formatCurrency(cents == 0 ? 0.0 : cents, {.currency = Currency::usd}))
            << row.key.toStdString();
      };
      // The rows are matched by key, and desktop rows with other keys are passed over.
      if (row.key == qs("subTotal")) same(p.subTotal);
      if (row.key == qs("tax")) same(*p.tax);
      if (row.key == qs("extraFee")) same(*p.extraFee);
      if (row.key == qs("discount")) same(-*p.discount);
      if (row.key == qs("grossTotal")) same(p.total);
      if (row.key == qs("unpaid")) {
        EXPECT_TRUE(p.showUnpaidAmount);
        same(*p.unpaidAmount);
      }
    }
  }
}

// Combines a part payment with a very long note, so that the summary has more to show than its
// limit allows.
TEST(PhoneOrderSummaryTest, TheSummaryIsHeldTo240UnitsAndALongNoteScrolls) {
  PhoneDetailRig rig(zelmora_test::kPhoneWindowSizes[1]);
  PosOrder order = phoneOrder("o-12", 12);
  order.orderTransactions = {phoneTransaction(2000)};
  QString note;
  // Thirty repeats make the note far taller than the 240 units.
  for (int i = 0; i < 30; ++i) note += qs("Leave the soup at the door, ring twice. ");
  order.note = note;
  rig.serve(order);
  rig.open(qs("12"), qs("o-12"));
  rig.waitFor(PosOrderDetailWidget::Shown::content);
  PosOrderMobileSummaryWidget* footer = rig.detail()->mobileSummary();
  ASSERT_NE(footer->summary(), nullptr);
  // The limit is an upper bound, so a lower summary would pass as well. The scroll range on the
  // next line shows that the content really exceeds it.
  EXPECT_LE(footer->scroller()->height(), Scale::px(Scale::w(240)));
  EXPECT_GT(footer->scroller()->verticalScrollBar()->maximum(), 0) << "it scrolls on its own";
  EXPECT_EQ(footer->scroller()->focusPolicy(), Qt::TabFocus) << "the keys reach the rows";
}

// The parameter is the window size, and each size runs as a test of its own.
class PhoneOrderDetailSizes : public ::testing::TestWithParam<QSize> {};

TEST_P(PhoneOrderDetailSizes, KeyboardContrastAndPicturesOfAPaidAndARefundedOrder) {
  PosOrder paidOrder = phoneOrder("o-12", 12);
  paidOrder.status = OrderStatusEnum::completed;
  paidOrder.orderTransactions = {phoneTransaction(5000)};
  PosOrder refunded = phoneOrder("o-13", 13);
  refunded.status = OrderStatusEnum::refunded;
  refunded.orderTransactions = {phoneTransaction(5000),
                                phoneTransaction(5000, OrderTransactionStatus::refunded)};
  // Each order gets its own rig, so focus, scroll position and open pages start afresh.
  for (const PosOrder* order : {&paidOrder, &refunded}) {
    PhoneDetailRig rig(GetParam());
    rig.serve(*order);
    const QString number = QString::number(*order->incrementId);
    SCOPED_TRACE(number.toStdString());
    rig.open(number, *order->id);
    rig.waitFor(PosOrderDetailWidget::Shown::content);
    EXPECT_EQ(QApplication::focusWidget(), rig.visible("closeDetail")) << "first focus";
    // Tab goes round the page's controls and stays inside it.
    QStringList walk;
    // Six presses are meant to take the focus past the last control and round again. At each step
    // it has to be on a widget inside the detail.
    for (int i = 0; i < 6; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      ASSERT_NE(now, nullptr);
      EXPECT_TRUE(rig.view()->isAncestorOf(now)) << now->objectName().toStdString();
      walk << now->objectName();
    }
    // Going round repeats names, so the duplicates are removed before the different controls are
    // counted.
    walk.removeDuplicates();
    EXPECT_GE(walk.size(), 2) << "the back and an action: " << walk.join(u',').toStdString();
    // The summary's rows on their own face (some lie below its fold), the rest of the page
    // in the window.
    QWidget* summary = rig.detail()->mobileSummary()->summary();
    EXPECT_TRUE(payment_test::lowContrastTexts(summary).isEmpty())
        << payment_test::lowContrastTexts(summary).join(u'\n').toStdString();
    // The scroller is hidden so that its partly cut rows are not measured with the page. It has to
    // be shown again before the picture is taken.
    rig.detail()->mobileSummary()->scroller()->hide();
    EXPECT_TRUE(payment_test::lowContrastTexts(rig.widgets.root).isEmpty())
        << payment_test::lowContrastTexts(rig.widgets.root).join(u'\n').toStdString();
    rig.detail()->mobileSummary()->scroller()->show();
    zelmora_test::edgeShot(rig.widgets.root, qs("pos_order_detail_phone_") + number);
    // Escape leaves the page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Escape first ends the task, then the view goes. Both are waited for, so the next order does
    // not start while this page is still closing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.outcome->done; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.view() == nullptr; }, 3000));
  }
}

// Runs the test once for each phone window size, with the size in the test's name, so a failure
// tells which window it was.
INSTANTIATE_TEST_SUITE_P(Phone, PhoneOrderDetailSizes,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace zelmora::phone_detail_test
