/*
 * Checks the panels that sum up an order: the two order footers, the payment summary, the note box
 * and the order information sheet, along with the label that shrinks long amounts. The cart tests
 * run events through a cart bloc, turn its state into panel parameters and compare the displayed
 * texts, colours and taps. The other tests pass in orders or figures directly. Money is held in
 * hundredths, so 19300 reads as $193.00. A panel shows the parameters it was last given, so the
 * cart tests build and set them again after a change to the cart.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "app/data/models/order.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/bottom_order_info_widget.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/order/bottom_order_payment_info_mobile_widget.h"
#include "app/presentation/widgets/order/fit_label.h"
#include "app/presentation/widgets/order/note_widget.h"
#include "app/presentation/widgets/order/order_info_bottom_sheet.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using cart_test::line;
using cart_test::qs;
using zelmora_test::runTask;

// Returns the folder for the captured images. mkpath creates missing parents too and succeeds when
// the folder already exists, so tests can call this in any order.
QString screenshotFolder() {
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  return folder;
}

// The fees and discount the cart engine tests use: required 1.00 and default 2.00 apply; a
// selected cart discount is priced at 10.00 by the fake server.
class CartPanelTest : public cart_test::CartFixture {
 protected:
  // The fee answer is installed before the init event is added, so it is in place whenever the
  // cart asks for its fees. Each fee gets the same apply type for dine-in and take-away, which
  // keeps the expected sum of 3.00 independent of the order type.
  CartPanelTest() {
    interactor->extraFeesAnswer = [] {
      ExtraFee required, byDefault;
      required.id = qs("req");
      required.cents = 100;
      required.dineInApplyType = required.takeAwayApplyType = qs("REQUIRED");
      byDefault.id = qs("def");
      byDefault.cents = 200;
      byDefault.dineInApplyType = byDefault.takeAwayApplyType = qs("DEFAULT_APPLIED");
      return BaseListResponse<ExtraFee>{.data = std::vector<ExtraFee>{required, byDefault},
                                        .isSuccess = true};
    };
    bloc->add(InitCartEvent{});
  }
  // Clicks and then moves the throttle clock on by 300 ms. The clock stands still unless a test
  // advances it, so without this step the next tap could be dropped as a repeat. A null widget
  // fails the test and skips the click, but the assertion leaves only this helper and the caller
  // carries on.
  void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
    throttle.clock->advance(300ms);
  }
  // The tablet cart footer as the cart screen fills it.
  BottomOrderInfoWidgetV2::Params cartPanel() {
    // The figures, the name and the disabled flags are read from the bloc at this moment, whereas
    // the callbacks act on it when tapped. After a change to the cart, the result has to be built
    // again and handed to setParams.
    return {.orderInfo = cartOrderInfo(*bloc),
            .customerInfo = {.name = cartCustomerName(*bloc),
                             .onAdd = [this] { ++customerPicks; },
                             .onRemove = [this] { bloc->add(UpdateCustomerCartEvent{}); }},
            .mainButton = {.title = t().main().placeOrder(),
                           .onTap = [this] { ++placed; },
                           .isDisabled = !bloc->validate()},
            .secondButton = {.onTap = [this] { bloc->add(ClearCartEvent{}); },
                             .isDisabled = !bloc->validate()},
            .config = {.showCustomer = true, .showNote = true, .showInfo = true},
            .onExtraFee = [this] { ++feeTaps; },
            .onDiscount = [this] { ++discountTaps; },
            .onNote = [this] { ++noteTaps; },
            .onInfo = [this] { ++infoTaps; }};
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  int customerPicks = 0, placed = 0, feeTaps = 0, discountTaps = 0, noteTaps = 0, infoTaps = 0;
};

// Follows one cart through its life: filled, shown, tapped, stripped of its customer and finally
// cleared. Each stage builds on the state left by the one before.
TEST_F(CartPanelTest, TheTabletFooterSumsTheCartFromTheEngine) {
  addLine(line("tea", 10000));
  addLine(line("cake", 5000, 2));
  Discount d;
  d.id = qs("d1");
  d.discountType = DiscountType::cart;
  bloc->add(UpdateDiscountEvent{d});
  Customer customer;
  customer.firstName = qs("Lan");
  bloc->add(UpdateCustomerCartEvent{customer});

  // 100.00 + 2 x 50.00, fees 3.00, discount 10.00.
  const OrderInfo info = cartOrderInfo(*bloc);
  // The total is 200.00 + 3.00 - 10.00 = 193.00. The item count adds up quantities, not lines: one
  // tea and two cakes make 3.
  EXPECT_EQ(info, (OrderInfo{.total = 19300, .itemCount = 3, .extraFee = 300, .discount = 1000}));

  QWidget page;
  page.setStyleSheet(Theme::styleSheet());
  auto* column = new QVBoxLayout(&page);
  column->addStretch(1);
  auto* panel = new BottomOrderInfoWidgetV2(cartPanel());
  column->addWidget(panel);
  page.resize(1280, 720);
  page.show();
  // Waits until the window is on screen, so the layout has been applied before the image is
  // grabbed and the parts are clicked.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

  EXPECT_EQ(panel->countText(), u"3 items"_s);
  EXPECT_EQ(panel->totalText(), u"$193.00"_s);
  EXPECT_EQ(panel->extraFeeCell()->amountText(), u"$3.00"_s);
  EXPECT_EQ(panel->discountCell()->amountText(), u"-$10.00"_s);
  // The discount is set apart by its colour as well as by the minus sign, so both are checked.
  EXPECT_EQ(panel->discountCell()->amount()->palette().color(QPalette::WindowText),
            color(AppColors::success));
  EXPECT_EQ(panel->customerText(), u"Lan"_s);
  // The close icon exists only while a customer is set. It is null again once the customer has
  // been removed below.
  ASSERT_NE(panel->customerClose(), nullptr);
  EXPECT_EQ(panel->mainTitle(), u"Place order"_s);
  EXPECT_EQ(panel->secondTitle(), u"Clear order"_s);
  EXPECT_EQ(panel->mainButton()->faceColor(), color(AppColors::primary));
  EXPECT_EQ(panel->secondButton()->faceColor(), QColor(0xFFFDEFE9));
  const QImage shot = page.grab().toImage();
  EXPECT_TRUE(zelmora_test::writePng(shot, screenshotFolder() + u"/order_panel_v2.png"_s));

  tap(panel->extraFeeCell());
  tap(panel->discountCell());
  tap(panel->noteChip());
  tap(panel->infoChip());
  tap(panel->customerChip());
  tap(panel->mainButton());
  // Comparing the six counters together shows that each tap reached its own callback exactly once
  // and that none set off a neighbour's.
  EXPECT_EQ((std::vector{feeTaps, discountTaps, noteTaps, infoTaps, customerPicks, placed}),
            (std::vector{1, 1, 1, 1, 1, 1}));

  // The close icon clears the customer and only that; the screen rebuilds the footer.
  tap(panel->customerClose());
  EXPECT_EQ(bloc->customer(), std::nullopt);
  // The count stays at 1, so a tap on the close icon does not also reach the chip around it, which
  // would open the customer choice.
  EXPECT_EQ(customerPicks, 1);
  // The panel does not follow the bloc by itself. The test hands it new parameters and then asks
  // for its parts again instead of keeping earlier pointers.
  panel->setParams(cartPanel());
  EXPECT_EQ(panel->customerText(), u"Customer"_s);
  EXPECT_EQ(panel->customerClose(), nullptr);

  // Clearing empties the cart: both buttons turn grey and ignore taps.
  tap(panel->secondButton());
  EXPECT_EQ(bloc->itemQuantity(), 0);
  panel->setParams(cartPanel());
  // Zero takes the singular word, as one does. The plural starts above one, as in "3 items".
  EXPECT_EQ(panel->countText(), u"0 item"_s);
  // An empty cart fails validate(), which is where cartPanel() takes both disabled flags from.
  EXPECT_EQ(panel->mainButton()->faceColor(), color(AppColors::disabled));
  EXPECT_EQ(panel->secondButton()->faceColor(), color(AppColors::disabled));
  EXPECT_EQ(panel->mainTitle(), u"Place order"_s) << "a disabled button keeps its labels";
  tap(panel->mainButton());
  // The handler is still set on the disabled button, so the unchanged count shows that the flag
  // alone stops the tap.
  EXPECT_EQ(placed, 1);
}

// Uses hand-written parameters without a cart, to pin what the footer shows when fields are left
// out.
TEST_F(CartPanelTest, PartsFollowTheConfigAndButtonsFallBackToTheirDefaults) {
  BottomOrderInfoWidgetV2 panel(
      {.orderInfo = {.total = 5000, .itemCount = 1}, .config = {.hideAdvanceInfo = true}});
  // With the advanced info hidden and no chips asked for, the chip row and the strip are not
  // created at all, so their accessors return null.
  EXPECT_EQ(panel.chipRow(), nullptr);
  EXPECT_EQ(panel.strip(), nullptr);
  EXPECT_EQ(panel.countText(), u"1 item"_s);
  EXPECT_EQ(panel.mainTitle(), u"Place to table"_s);
  EXPECT_EQ(panel.secondTitle(), u"Clear order"_s);
  // Without actions a tap does nothing, and the button keeps its enabled look.
  tap(panel.mainButton());
  EXPECT_EQ(panel.mainButton()->faceColor(), color(AppColors::primary));

  // setParams replaces the earlier parameters as a whole and does not merge them. The hide flag
  // from the first set is gone, so the fee and discount cells exist again.
  panel.setParams({.orderInfo = {.itemCount = 12},
                   .secondButton = {.title = t().common().saveChange(),
                                    .textColor = color(AppColors::primary),
                                    .backgroundColor = color(AppColors::primaryLight)},
                   .config = {.showCustomer = true}});
  EXPECT_NE(panel.chipRow(), nullptr);
  // Asking for one chip creates the row but not the other chips, which stay null.
  EXPECT_EQ(panel.noteChip(), nullptr);
  EXPECT_EQ(panel.infoChip(), nullptr);
  EXPECT_EQ(panel.countText(), u"12 items"_s);
  EXPECT_EQ(panel.extraFeeCell()->amountText(), u"$0.00"_s) << "absent amounts show zero";
  // A zero discount is written without the minus sign that a real one carries, such as "-$10.00".
  EXPECT_EQ(panel.discountCell()->amountText(), u"$0.00"_s);
  EXPECT_EQ(panel.secondTitle(), u"Save change"_s);
  EXPECT_EQ(panel.secondButton()->faceColor(), color(AppColors::primaryLight));

  // The locale lives in a shared singleton, so it is set back to English at the end. The check in
  // between is an EXPECT, which does not leave the test early and so cannot skip the reset.
  runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  panel.setParams({.orderInfo = {.itemCount = 1}});
  EXPECT_EQ(panel.countText(), u"1 món"_s);
  runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
}

// Narrows one label step by step. The font shrinks first, and once it reaches its floor the text
// stays whole instead of being cut.
TEST(FitLabelTest, LongAmountsShrinkToTheFloorAndAreNeverCut) {
  zelmora_test::ScopedDesignScale scale;
  FitLabel label(u"$1.00"_s, TextRole::headlineMedium, Qt::black, 11);
  label.resize(400, 30);
  label.show();
  // At 400 px the short amount fits, so this is the unshrunk size that the later checks compare
  // against.
  EXPECT_EQ(label.fittedPixelSize(), 16);
  EXPECT_EQ(label.text(), u"$1.00"_s);
  label.setFullText(u"$123,456,789,012.00"_s);
  label.resize(110, 30);
  // At 110 px the long amount no longer fits at 16, so the size must drop, but not below the 11
  // the label was given.
  EXPECT_LT(label.fittedPixelSize(), 16);
  EXPECT_GE(label.fittedPixelSize(), 11);
  label.resize(30, 30);
  // The label's own floor of 11 meets the theme's: no text below 12 px, and no digit lost.
  EXPECT_EQ(label.fittedPixelSize(), Theme::kMinTextPixels);
  EXPECT_EQ(label.text(), u"$123,456,789,012.00"_s);
  // A layout may not squeeze it below what the whole amount needs at the floor.
  QFont floor = label.font();
  floor.setPixelSize(Theme::kMinTextPixels);
  EXPECT_GE(label.minimumWidth(), QFontMetrics(floor).horizontalAdvance(label.fullText()));

  // A title of two lines wraps at words; its minimum is its widest word at the floor.
  FitLabel title(u"Place to table"_s, TextRole::headlineMedium, Qt::black, 11, 2);
  title.resize(20, 60);
  title.show();
  EXPECT_EQ(title.text(), u"Place to table"_s);
  floor = title.font();
  floor.setPixelSize(Theme::kMinTextPixels);
  // Since the title may wrap, its minimum must hold the longest single word but stay below the
  // width of the whole title on one line. Both bounds are needed, as a minimum for the full line
  // would pass the first check alone.
  EXPECT_GE(title.minimumWidth(), QFontMetrics(floor).horizontalAdvance(u"table"_s));
  EXPECT_LT(title.minimumWidth(), QFontMetrics(floor).horizontalAdvance(u"Place to table"_s));
}

// Builds the footer from an order record. The record's figures agree with each other: 200.00 +
// 5.00 + 16.50 - 10.00 = 211.50.
TEST(TableOrderPanelTest, TheOlderFooterShowsAPlacedOrdersBreakdown) {
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  Order order;
  order.subTotal = 20000;
  order.grandTotal = 21150;
  order.itemQuantity = 4;
  order.taxAmount = 1650;
  order.extraFee = 500;
  order.discountAmount = 1000;
  auto params = BottomOrderInfoWidget::figuresOf(order, false, Currency::usd);
  int paid = 0, cancelled = 0;
  params.mainTitle = t().common().payment();
  params.secondTitle = t().tableOrder().cancelOrder();
  params.onMainTap = [&] { ++paid; };
  params.onSecondTap = [&] { ++cancelled; };
  // The second button gets both a handler and the disabled flag, so the count of 0 at the end
  // shows that the flag wins.
  params.isSecondDisabled = true;

  QWidget page;
  page.setStyleSheet(Theme::styleSheet());
  auto* column = new QVBoxLayout(&page);
  column->addStretch(1);
  auto* panel = new BottomOrderInfoWidget(params);
  // The stretches of 2 and 1 give the panel about a third of the page's width, so the image shows
  // it as a side column.
  auto* holder = new QHBoxLayout;
  holder->addStretch(2);
  holder->addWidget(panel, 1);
  column->addLayout(holder);
  page.resize(1280, 720);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

  // Pairs each row with its expected text, so that one loop can check them and name the failing
  // row by its label.
  const std::vector<std::pair<MoneyRow*, QString>> rows{{panel->extraFeeRow(), u"$5.00"_s},
                                                        {panel->discountRow(), u"-$10.00"_s},
                                                        {panel->subTotalRow(), u"$200.00"_s},
                                                        {panel->taxRow(), u"$16.50"_s},
                                                        {panel->totalRow(), u"$211.50"_s}};
  for (const auto& [row, amount] : rows) {
    SCOPED_TRACE(row->labelText().toStdString());
    EXPECT_EQ(row->amountText(), amount);
  }
  EXPECT_EQ(panel->countText(), u"4 items"_s);
  EXPECT_TRUE(
      zelmora_test::writePng(page.grab().toImage(), screenshotFolder() + u"/order_panel_v1.png"_s));

  QTest::mouseClick(panel->extraFeeRow(), Qt::LeftButton);  // not tappable
  QTest::mouseClick(panel->secondButton(), Qt::LeftButton);
  // Moves the throttle clock on between the two button clicks, so the second cannot be taken for a
  // repeat of the first.
  throttle.clock->advance(300ms);
  QTest::mouseClick(panel->mainButton(), Qt::LeftButton);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(paid, 1);
  // No order at all is valid input and yields a total of zero.
  EXPECT_EQ(BottomOrderInfoWidget::figuresOf(std::nullopt, false, Currency::usd).total, 0);
}

// Where prices include tax the table order's footer shows the rows the cart and the payment
// screen show for the same order, gross, not the record's net subtotal and fee.
TEST(TableOrderPanelTest, TheOlderFootersRowsAreTheSummaryRowsOfEveryScreen) {
  // The figures are hundredths of a dong. The line's net price and tax make 10648148 + 851852 =
  // 11500000. The order's tax less the line's leaves 64815 for the fee, and 810185 + 64815 =
  // 875000. Both gross rows together give the grand total of 12375000.
  OrderItem line;
  line.qty = 1;
  line.price = 10648148;  // 115,000 dong net of 8 %
  line.taxAmount = 851852;
  Order order;
  order.orderItems = {line};
  order.subTotal = 10648148;
  order.extraFee = 810185;  // 8,750 dong net of its tax
  order.taxAmount = 916667;
  order.grandTotal = 12375000;
  const auto p = BottomOrderInfoWidget::figuresOf(order, true, Currency::vnd);
  EXPECT_EQ(p.subTotal, 11500000);
  EXPECT_EQ(p.extraFee, 875000);
  EXPECT_EQ(p.discount, 0);
  EXPECT_EQ(p.total, 12375000);
  EXPECT_TRUE(p.taxIncluded);
  // The tax is rounded to whole dong: 916667 is 9,166.67 dong, which becomes 9,167 and is stored
  // as 916700.
  EXPECT_EQ(p.tax, 916700);
  BottomOrderInfoWidget panel(p);
  // The label changes along with the flag, so the tax is not read as an amount to add to the rows
  // above it.
  EXPECT_EQ(panel.taxRow()->labelText(), t().common().taxIncluded());
}

TEST(PaymentSummaryTest, RowsAppearOnlyWhenTheyCarrySomething) {
  using Row = BottomOrderPaymentInfoMobileWidget::Row;
  using Params = BottomOrderPaymentInfoMobileWidget::Params;
  // These four rows appear in each case below, even with no figures set. The optional rows come
  // after them.
  const std::vector<Row> base{Row::extraFee, Row::discount, Row::subTotal, Row::tax};
  const auto with = [&base](std::vector<Row> more) {
    std::vector<Row> rows = base;
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
  };
  // A tip of 0 gets no row, and an unpaid amount needs both its flag and a value above 0. An empty
  // map of paid amounts still gives the payment row when a current method is named. Each refund
  // entry gets a row of its own, and an empty refund map gives none. The cash pair holds received
  // and change: 5000 and 0 show both rows, while 0 and 300 show neither, so the received amount
  // decides for the two.
  struct Case {
    const char* what;
    Params params;
    std::vector<Row> rows;
  } cases[] = {
      {"nothing else", {.tip = 0, .unpaidAmount = 500}, with({Row::grossTotal})},
      {"tip and unpaid",
       {.tip = 200, .unpaidAmount = 500, .showUnpaidAmount = true},
       with({Row::tip, Row::unpaid, Row::grossTotal})},
      {"unpaid 0", {.unpaidAmount = 0, .showUnpaidAmount = true}, with({Row::grossTotal})},
      {"current method only",
       {.paidAmounts = BottomOrderPaymentInfoMobileWidget::MethodAmounts{},
        .paymentMethod = u"Cash"_s},
       with({Row::paymentMethods, Row::grossTotal})},
      {"refunds, cash and note",
       {.note = u"no ice"_s,
        .refundAmounts =
            BottomOrderPaymentInfoMobileWidget::MethodAmounts{{u"Cash"_s, 100}, {u"Card"_s, 200}},
        .cashPayment = std::pair{5000.0, 0.0}},
       with(
           {Row::refund, Row::refund, Row::cashReceived, Row::change, Row::grossTotal, Row::note})},
      {"empty refunds, no cash received",
       {.refundAmounts = BottomOrderPaymentInfoMobileWidget::MethodAmounts{},
        .cashPayment = std::pair{0.0, 300.0}},
       with({Row::grossTotal})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // visibleRows is called on the class with parameters alone, so the choice of rows is tested
    // without building a widget.
    EXPECT_EQ(BottomOrderPaymentInfoMobileWidget::visibleRows(c.params), c.rows);
  }
}

TEST(PaymentSummaryTest, TheSummaryReadsItsFiguresInOrder) {
  zelmora_test::ScopedDesignScale scale;
  // The figures are shown as passed in, not worked out from each other: sub-total, discount, tax
  // and tip would make 106.00, yet the total reads the given 108.00.
  BottomOrderPaymentInfoMobileWidget summary(
      {.total = 10800,
       .subTotal = 10000,
       .itemCount = 3,
       .tax = 800,
       .discount = 500,
       .tip = 300,
       .refundAmounts = BottomOrderPaymentInfoMobileWidget::MethodAmounts{{u"Card"_s, 250}},
       .cashPayment = std::pair{11000.0, 0.0},
       .paidAmounts =
           BottomOrderPaymentInfoMobileWidget::MethodAmounts{{u"Cash"_s, 8000}, {u"Card"_s, 2800}},
       .paymentMethod = u"Cash"_s});
  using P = std::pair<QString, QString>;
  // Cash stands before Card, so the methods keep the order they were given in and are not sorted
  // by name. The refund row carries its method in the label, and the gross total carries the item
  // count.
  EXPECT_EQ(summary.rowTexts(), (std::vector<P>{{u"Extra fee"_s, u"$0.00"_s},
                                                {u"Discount"_s, u"-$5.00"_s},
                                                {u"Sub-total"_s, u"$100.00"_s},
                                                {u"Tax"_s, u"$8.00"_s},
                                                {u"Tip"_s, u"$3.00"_s},
                                                {u"Cash"_s, u"$80.00"_s},
                                                {u"Card"_s, u"$28.00"_s},
                                                {u"Refund amount (Card)"_s, u"$2.50"_s},
                                                {u"Cash received"_s, u"$110.00"_s},
                                                {u"Change"_s, u"$0.00"_s},
                                                {u"Gross total (3)"_s, u"$108.00"_s}}));
  // Once paid amounts are listed, the current method gets no entry of its own, even though
  // paymentMethod is set.
  EXPECT_EQ(summary.findChild<QWidget*>(u"currentMethod"_s), nullptr);

  BottomOrderPaymentInfoMobileWidget plain({.total = 100});
  // Without an item count the bracketed number is left out but the space before it remains, so the
  // expected label ends in a space.
  EXPECT_EQ(plain.rowTexts().back(), (P{u"Gross total "_s, u"$1.00"_s}));
  EXPECT_EQ(plain.findChild<QWidget*>(u"paymentMethodsBox"_s), nullptr);
}

TEST(NoteWidgetTest, ALongNoteScrollsInsideItsBox) {
  zelmora_test::ScopedDesignScale scale;
  NoteWidget note(QString(u"a long line of kitchen notes "_s).repeated(40));
  note.resize(300, 400);
  note.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&note));
  // The test asks for a height of 400 and the box still ends up at 120, so a long note cannot push
  // other content away.
  EXPECT_EQ(note.height(), 120);
  // A range above zero means the text is taller than the visible part and can be scrolled to its
  // end.
  EXPECT_GT(note.scroller()->verticalScrollBar()->maximum(), 0);
}

TEST(OrderInfoSheetTest, TheSheetSumsBothDiscountsAndAlwaysShowsCustomerAndNote) {
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  Navigator root;
  root.resize(1280, 720);
  root.open(std::make_unique<Route>(RouteSettings{u"home"_s}, [] { return new QWidget; }));
  root.show();
  bool closed = false;
  auto opened = OrderInfoBottomSheet::show(root.top()->widget(), {.customer = QString(),
                                                                  .extraFee = 300,
                                                                  .discountAmount = 1000,
                                                                  .itemDiscountAmount = 250,
                                                                  .subTotal = 20000,
                                                                  .taxAmount = 1600,
                                                                  .totalAmount = 20900,
                                                                  .note = QString()});
  // Records when the awaited sheet has finished. The lambda is a named local because a coroutine
  // reaches its captures through the closure object, which must still exist when the coroutine
  // resumes.
  const auto watcher = [&]() -> QCoro::Task<> {
    co_await std::move(opened);
    closed = true;
  };
  auto watch = watcher();
  // The home route and the sheet make two. This is asserted before the search below, which looks
  // only inside the topmost route.
  ASSERT_EQ(root.depth(), 2);
  auto* sheet = root.top()->widget()->findChild<OrderInfoBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->customerRow()->labelText(), u"Customer"_s);
  // An empty customer still gets its row, with nothing in the amount column, and an empty note
  // likewise keeps its box.
  EXPECT_EQ(sheet->customerRow()->amountText(), QString());
  // The rows add up: the line discounts are in the subtotal, not counted again.
  EXPECT_EQ(sheet->subTotalRow()->amountText(), u"$200.00"_s);
  EXPECT_EQ(sheet->extraFeeRow()->amountText(), u"$3.00"_s);
  EXPECT_EQ(sheet->discountRow()->amountText(), u"-$10.00"_s);
  EXPECT_EQ(sheet->taxRow()->labelText(), u"Tax amount"_s);
  EXPECT_EQ(sheet->taxRow()->amountText(), u"$16.00"_s);
  EXPECT_EQ(sheet->totalRow()->amountText(), u"$209.00"_s);
  EXPECT_NE(sheet->noteBox(), nullptr);
  sheet->resize(1280, 560);  // its content alone, whatever the entry animation shows
  EXPECT_TRUE(zelmora_test::writePng(sheet->grab().toImage(),
                                     screenshotFolder() + u"/order_information_sheet.png"_s));
  QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
  // Runs the event loop for up to two seconds, so that the close can finish and the waiting
  // coroutine can resume. The depth is checked only after that.
  EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 2000));
  EXPECT_EQ(root.depth(), 1);
}

}  // namespace
}  // namespace zelmora
