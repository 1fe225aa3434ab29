// The transactions sheet over the shared order-detail holder: what a row shows of each kind of
// transaction, the placeholders while the order reloads, the picture when nothing is held, the
// history row's button, and the keyboard and contrast of the sheet.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/common/utils/date_time_utils.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/features/pos_order/widgets/list_transaction_bottom_sheet.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "history_sheet_fakes.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/task_runner.h"

namespace zelmora::history_sheet_test {
namespace {

using payment_test::qs;
using Status = OrderTransactionStatus;

// Answers that no payment settings exist, so the row texts tested directly come from the
// transaction and the currency alone. The sheet tests get the same effect from a lambda that
// returns an empty optional.
class NoSettings final : public PaymentSettingsSource {
 public:
  std::optional<PaymentSetting> paymentSetting() const override { return std::nullopt; }
};

// The number fills both the id ("t-3") and incrementId, which the row prints as "#3", so one value
// identifies a transaction throughout a test. Amounts are in hundredths: 1250 shows as $12.50. The
// creation time is fixed, and the time checks below rely on it differing from the pinned clock.
OrderTransaction tx(std::int64_t number, Status status, double amount,
                    PaymentMethodTypeEnum method = PaymentMethodTypeEnum::cash) {
  OrderTransaction t;
  t.id = qs("t-%1").arg(number);
  t.incrementId = number;
  t.status = status;
  t.amount = amount;
  t.paymentMethod = method;
  t.createdAt = DateTime::parse("2026-03-04T15:20:00Z");
  return t;
}

// Always a succeeded credit payment of 2500, shown as $25.00. An empty serial or card number is a
// valid input and leaves that line out of the row. The default processor is the one whose rows get
// a card block; passing "smart_pay" gives a card row without one.
OrderTransaction card(std::int64_t number, const char* serial, const char* cardNumber,
                      const char* brand, const char* processor = "finix") {
  OrderTransaction t = tx(number, Status::succeeded, 2500, PaymentMethodTypeEnum::credit);
  t.paymentType = qs(processor);
  t.deviceSerialNumber = qs(serial);
  PaymentTransaction data;
  data.cardNumber = qs(cardNumber);
  data.cardBrand = qs(brand);
  t.data = data;
  return t;
}

// Sets only the id and the transactions; every other field of the order keeps its default, so a
// test's outcome rests on these two.
PosOrder orderWith(const char* id, std::vector<OrderTransaction> transactions) {
  PosOrder order;
  order.id = qs(id);
  order.orderTransactions = std::move(transactions);
  return order;
}

TEST(TransactionRows, WhatEachKindOfTransactionShows) {
  // Pins the clock before any row is built. The check of the row without a time compares two
  // separate readings of now, which could fall on either side of a minute with a running clock.
  ScopedFixedClock clock;
  clock->setUtc(QDateTime(QDate(2026, 5, 6), QTime(7, 8), Qt::UTC));
  // A succeeded transaction of type tip, as opposed to one whose status is adjusted. Both are
  // labelled "Adjust", but only the adjusted status strikes the row out, so the two cases must
  // stay apart.
  OrderTransaction tipped = tx(3, Status::succeeded, 1200);
  tipped.transactionType = TransactionTypeEnum::tip;
  tipped.tip = 150;
  OrderTransaction noTime = tx(4, Status::succeeded, 1000);
  noTime.createdAt.reset();
  OrderTransaction giftWithSerial = tx(6, Status::succeeded, 700, PaymentMethodTypeEnum::gift_card);
  giftWithSerial.deviceSerialNumber = qs("SIM-0001");
  OrderTransaction cashWithSerial = tx(7, Status::succeeded, 700);
  cashWithSerial.deviceSerialNumber = qs("SIM-0001");
  // One row of expectations per kind. An empty serial or card means that the label must not exist,
  // and adjusted stands for three effects at once: struck amount, struck tip and an opacity of
  // 0.8.
  const struct {
    const char* name;
    OrderTransaction transaction;
    const char* amount;
    const char* tip;
    const char* method;
    const char* type;
    QRgb typeColor;
    bool cardBlock;
    const char* serial;
    const char* card;
    bool adjusted;
  } cases[] = {
      {"a cash payment", tx(1, Status::succeeded, 1250), "$12.50", "Tip: $0.00", "Cash", "Payment",
       0xFF22313F, false, "", "", false},
      {"a refund stays listed", tx(2, Status::refunded, 500), "$5.00", "Tip: $0.00", "Cash",
       "Refund", 0xFFEE6227, false, "", "", false},
      {"a tip adjustment", tipped, "$12.00", "Tip: $1.50", "Cash", "Adjust", 0xFFFFC226, false, "",
       "", false},
      {"an adjusted one", tx(5, Status::adjusted, 900), "$9.00", "Tip: $0.00", "Cash", "Adjust",
       0xFFFFC226, false, "", "", true},
      {"a recall", tx(8, Status::recalled, 900), "$9.00", "Tip: $0.00", "Cash", "Recalled",
       0xFFEE6227, false, "", "", false},
      {"the processor's card", card(9, "SIM-0001", "4111", "VISA"), "$25.00", "Tip: $0.00",
       "Quellix", "Payment", 0xFF22313F, true, "SN: SIM-0001", "Card: 4111 (VISA)", false},
      {"the processor's card without serial or number", card(10, "", "", "VISA"), "$25.00",
       "Tip: $0.00", "Quellix", "Payment", 0xFF22313F, true, "", "", false},
      {"another processor's card", card(11, "SIM-0001", "4111", "VISA", "smart_pay"), "$25.00",
       "Tip: $0.00", "SmartPay", "Payment", 0xFF22313F, false, "", "", false},
      {"a gift card with a serial", giftWithSerial, "$7.00", "Tip: $0.00", "Gift card", "Payment",
       0xFF22313F, false, "", "", false},
      {"cash with a serial", cashWithSerial, "$7.00", "Tip: $0.00", "Cash", "Payment", 0xFF22313F,
       false, "", "", false},
  };
  const NoSettings settings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The texts are checked first as plain data, then the widget is built from the same object, so
    // a failure shows whether the wording or the drawing is wrong.
    const auto row = transactionRowTexts(c.transaction, Currency::usd, settings);
    EXPECT_EQ(row.number, qs("#%1").arg(*c.transaction.incrementId));
    EXPECT_EQ(row.amount, qs(c.amount));
    EXPECT_EQ(row.tip, qs(c.tip));
    EXPECT_EQ(row.method, qs(c.method));
    EXPECT_EQ(row.type, qs(c.type));
    EXPECT_EQ(row.typeColor, c.typeColor);
    EXPECT_EQ(row.cardBlock, c.cardBlock);
    EXPECT_EQ(row.serial, qs(c.serial));
    EXPECT_EQ(row.card, qs(c.card));
    EXPECT_EQ(row.adjusted, c.adjusted);
    TransactionWidget widget(row);
    EXPECT_EQ(widget.findChild<QWidget*>(qs("cardBlock")) != nullptr, c.cardBlock);
    // Tests the first character of the expected string: for "" it is the terminator, so the lookup
    // by object name must find nothing. A blank label left in the row would fail here.
    EXPECT_EQ(widget.findChild<ThemedLabel*>(qs("transactionSerial")) != nullptr, *c.serial != 0);
    EXPECT_EQ(widget.findChild<ThemedLabel*>(qs("transactionCard")) != nullptr, *c.card != 0);
    EXPECT_EQ(widget.findChild<ThemedLabel*>(qs("transactionAmount"))->font().strikeOut(),
              c.adjusted);
    EXPECT_EQ(widget.findChild<ThemedLabel*>(qs("transactionTip"))->font().strikeOut(), c.adjusted);
    EXPECT_EQ(widget.opacity(), c.adjusted ? 0.8 : 1.0);
  }

  // Without a time the row shows now.
  OrderTransaction atNow = tx(12, Status::succeeded, 100);
  // Gives this transaction the pinned time explicitly, so equal texts prove that a missing time
  // falls back to now. The check after it guards against a row that shows now for everything: 4
  // March must read differently from 6 May.
  atNow.createdAt = DateTimeUtils::now();
  EXPECT_EQ(transactionRowTexts(noTime, Currency::usd, settings).time,
            transactionRowTexts(atNow, Currency::usd, settings).time);
  EXPECT_NE(transactionRowTexts(tx(13, Status::succeeded, 100), Currency::usd, settings).time,
            transactionRowTexts(atNow, Currency::usd, settings).time);
  // The dong shop: amounts in dong, the day before the month.
  const auto dong =
      transactionRowTexts(tx(14, Status::succeeded, 5000000), Currency::vnd, settings);
  // The dong amount is stored in hundredths too: 5000000 / 100 = 50000, grouped with a dot and
  // joined to the sign by a no-break space. An ordinary space in the expected text would not
  // match.
  EXPECT_EQ(dong.amount, qs("50.000\u00A0đ"));
  // Compares only the start of the text, so the row may carry more after the day and month. The
  // expected part is formatted by the same date helper, which keeps the check independent of the
  // machine's time zone.
  EXPECT_TRUE(dong.time.startsWith(DateTimeUtils::getDate(*tx(14, Status::succeeded, 0).createdAt,
                                                          {.format = qs("HH:mm, dd/MM")})))
      << dong.time.toStdString();
}

TEST(TransactionRows, TheHistoryRowButtonAndReadableInks) {
  // The two tipped orders differ only in status. A tip of 100 on a succeeded transaction turns the
  // button green, while the same tip on a refund leaves it dark.
  OrderTransaction tipped = tx(1, Status::succeeded, 1000);
  tipped.tip = 100;
  OrderTransaction refundedTip = tx(2, Status::refunded, 1000);
  refundedTip.tip = 100;
  // Draft, failed and canceled transactions count as nothing to show, so an order holding only
  // those gets the same hidden look as an empty one. A refund or a recall is enough to make the
  // button visible.
  const struct {
    const char* name;
    std::vector<OrderTransaction> transactions;
    TransactionButtonLook look;
  } cases[] = {
      {"none", {}, {.visible = false, .background = 0xFF22313F}},
      {"only draft, failed and canceled",
       {tx(1, Status::draft, 100), tx(2, Status::failed, 100), tx(3, Status::canceled, 100)},
       {.visible = false, .background = 0xFF22313F}},
      {"a payment", {tx(1, Status::succeeded, 100)}, {.visible = true, .background = 0xFF22313F}},
      {"a succeeded tip", {tipped}, {.visible = true, .background = 0xFF48C70C}},
      {"a tip on a refund only", {refundedTip}, {.visible = true, .background = 0xFF22313F}},
      {"a recall", {tx(1, Status::recalled, 100)}, {.visible = true, .background = 0xFF22313F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(transactionButtonLook(orderWith("o", c.transactions)), c.look);
  }
  // Inks darkened only as far as the light card needs, keeping their hue.
  for (const QRgb ink : {0xFFFFC226u, 0xFFEE6227u, 0xFF22313Fu, 0xFFC0470Bu, 0xFF5A636Cu}) {
    // 4.5 is the WCAG minimum contrast for normal text. The inks include the type colours of the
    // rows above, such as the yellow of "Adjust", which is far too light on a pale card without
    // darkening.
    const QRgb shown = readableInk(ink, AppColors::fieldFill);
    EXPECT_GE(contrastRatio(shown, AppColors::fieldFill), 4.5) << std::hex << ink;
    // Darkening rounds each channel to 8 bits, which can shift the hue slightly, hence the
    // tolerance of 4 degrees. None of the five hues lies close to the 0/360 wrap, so a plain
    // difference is enough.
    EXPECT_NEAR(QColor::fromRgb(shown).hsvHue(), QColor::fromRgb(ink).hsvHue(), 4)
        << std::hex << ink;
  }
  EXPECT_EQ(readableInk(0xFF22313F, AppColors::fieldFill), 0xFF22313Fu) << "dark ink unchanged";
}

// Joins a mounted page, a fake interactor and the real order-detail holder. A test sets the
// interactor's answers first, then calls open, because opening starts the reload at once.
struct TransactionRig {
  TransactionRig() {
    PosOrderDetailDeps deps;
    // The constructor body runs after the member initialisers, so the interactor already exists
    // here even though it is declared below.
    deps.interactor = interactor;
    detail = std::make_shared<PosOrderDetailBloc>(std::move(deps));
    page.mount(new QWidget);
  }
  // Closes the holder while the page and the interactor are still alive; the members are destroyed
  // only after this body has run.
  ~TransactionRig() { detail->close(); }
  // Handling one event can queue another, for instance when a resumed reload changes the state and
  // the sheet then rebuilds. Several rounds let such a chain finish before a test looks at the
  // widgets.
  void pump() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      page.settle();
    }
  }
  // Starts the modal's task without waiting for its end, since it lasts until the sheet closes;
  // the outcome is kept in shown. Gives null when no sheet appeared.
  ListTransactionBottomSheet* open(const char* orderId) {
    shown = zelmora_test::start(PosOrderModal::showTransactionModal(
        page.page, qs(orderId),
        {.detail = detail, .paymentSetting = [] { return std::optional<PaymentSetting>(); }}));
    pump();
    return sheet();
  }
  // Searches the widget tree on each call instead of keeping a pointer, so it turns null once the
  // sheet is gone. The Escape test waits for exactly that.
  ListTransactionBottomSheet* sheet() const {
    return page.root->findChild<ListTransactionBottomSheet*>();
  }
  // The row numbers in the order the sheet lists them. Needs an open sheet, as the lookup is not
  // checked for null.
  std::vector<QString> numbers() const {
    std::vector<QString> out;
    for (auto* row : sheet()->rows()) out.push_back(row->texts().number);
    return out;
  }

  payment_test::WidgetRig page;
  std::shared_ptr<SheetInteractor> interactor = std::make_shared<SheetInteractor>();
  std::shared_ptr<PosOrderDetailBloc> detail;
  // The outcome of the task started by the last open; its done flag turns true when the modal call
  // has finished.
  std::shared_ptr<zelmora_test::TaskOutcome<void>> shown;
};

TEST(TransactionSheet, PlaceholdersWhileTheHeldOrderReloadsThenItsValidTransactions) {
  TransactionRig r;
  const PosOrder held = orderWith("o-1", {tx(1, Status::succeeded, 1000)});
  // Holds the very order that is about to be opened, so a sheet that trusted the held copy would
  // show row #1 at once instead of placeholders.
  r.detail->add(AddOrderDetailEvent{held, {}});
  r.interactor->orders[qs("o-1")] =
      orderWith("o-1", {tx(1, Status::succeeded, 1000), tx(2, Status::failed, 300),
                        tx(3, Status::refunded, 400), tx(4, Status::draft, 100),
                        tx(5, Status::adjusted, 50)});
  zelmora_test::CoroGate gate;
  // Set before opening: without the gate the reload could answer during open's pump, and the
  // placeholder stage would never be seen.
  r.interactor->detail.gates = {&gate};
  auto* sheet = r.open("o-1");
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(r.interactor->detail.calls, std::vector<QString>{qs("o-1")});
  EXPECT_EQ(sheet->placeholders(), ListTransactionBottomSheet::kPlaceholderRows)
      << "even though the held order has a transaction";
  EXPECT_TRUE(sheet->rows().empty());
  gate.open();
  r.pump();
  EXPECT_EQ(sheet->placeholders(), 0);
  // Of the five transactions answered, failed #2 and draft #4 are dropped, while refunded #3 and
  // adjusted #5 stay, in their original order.
  EXPECT_EQ(r.numbers(), (std::vector<QString>{qs("#1"), qs("#3"), qs("#5")}));
  EXPECT_FALSE(sheet->showsEmpty());
  EXPECT_EQ(r.interactor->detail.calls.size(), 1u) << "one reload per opening";
}

TEST(TransactionSheet, NothingToListShowsThePicture) {
  // Three ways to end with an empty list: an answer without listable transactions, a reload that
  // throws, and a success without data. In the second, order o-9 has a perfectly listable payment,
  // which must not appear under o-1.
  const struct {
    const char* name;
    std::optional<PosOrder> held;
    std::function<BaseResponse<PosOrder>(const QString&)> answer;
  } cases[] = {
      {"only failed and canceled", std::nullopt,
       [](const QString&) {
         return BaseResponse<PosOrder>{
             .data = orderWith("o-1", {tx(1, Status::failed, 1), tx(2, Status::canceled, 1)})};
       }},
      {"a failed reload while another order was held",
       orderWith("o-9", {tx(1, Status::succeeded, 1000)}),
       [](const QString&) -> BaseResponse<PosOrder> {
         throw payment_test::serverRefusal(R"({"error":"x","message":"x"})", 500);
       }},
      {"no order answered, none held", std::nullopt,
       [](const QString&) { return BaseResponse<PosOrder>{.isSuccess = true}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransactionRig r;
    if (c.held) r.detail->add(AddOrderDetailEvent{*c.held, {}});
    r.interactor->detail.answer = c.answer;
    auto* sheet = r.open("o-1");
    EXPECT_TRUE(sheet->showsEmpty());
    EXPECT_TRUE(sheet->rows().empty()) << "never another order's transactions";
    EXPECT_EQ(sheet->placeholders(), 0);
  }
}

// Built in the smallest and the largest window, at that window's scale: nothing cut.
TEST(TransactionSheet, AtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    TransactionRig r;
    // The window gets its size before the sheet opens; resizing afterwards would test a relayout
    // instead of a sheet built at this size.
    zelmora_test::useWindowSize(r.page.root, size);
    r.interactor->orders[qs("o-1")] =
        orderWith("o-1", {card(1, "SIM-0001", "4111", "VISA"), tx(3, Status::refunded, 2500)});
    auto* sheet = r.open("o-1");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(r.page.root));
    r.pump();
    ASSERT_EQ(sheet->rows().size(), 2u);
    zelmora_test::edgeShot(r.page.root, qs("transaction_sheet"));
    r.page.root->pop();
    // Waits for the modal's task to finish before the rig goes out of scope, so that no task is
    // still running over a destroyed page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.shown->done; }, 2000));
  }
}

// The phone form: the same rows, full width and at most 90 % of the window high, a long list
// scrolling inside; nothing cut, readable, closed by Escape.
TEST(TransactionSheet, OnThePhoneFullWidthAtMostNineTenthsHigh) {
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    SCOPED_TRACE(size.width());
    // Declared before the rig, so the compact layout is in force when the page is mounted and is
    // lifted only after the rig is destroyed.
    zelmora_test::ScopedCompactLayout compact;
    TransactionRig r;
    zelmora_test::useWindowSize(r.page.root, size);
    std::vector<OrderTransaction> many{card(1, "SIM-0001", "4111", "VISA")};
    // Eleven cash rows join the card row, twelve in all, to give the list a length that strains
    // the height limit.
    for (int n = 2; n <= 12; ++n) many.push_back(tx(n, Status::succeeded, 100.0 * n));
    r.interactor->orders[qs("o-1")] = orderWith("o-1", many);
    auto* sheet = r.open("o-1");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(r.page.root));
    r.pump();
    ASSERT_EQ(sheet->rows().size(), 12u) << "the same rows";
    auto* frame = r.page.root->findChild<BaseBottomSheet*>();
    ASSERT_NE(frame, nullptr);
    // The sheet itself may sit deep inside the frame, so the loop climbs to the ancestor that is
    // the frame's direct child. That is the panel whose width and height the limits apply to.
    QWidget* panel = sheet;
    while (panel->parentWidget() && panel->parentWidget() != frame) panel = panel->parentWidget();
    EXPECT_EQ(panel->width(), size.width()) << "full width";
    // One pixel of slack covers rounding: for a window 800 high the panel may measure up to 721.
    EXPECT_LE(panel->height(), qRound(size.height() * 0.9) + 1) << "at most 90 % high";
    EXPECT_EQ(payment_test::lowContrastTexts(r.page.root), QStringList{});
    zelmora_test::edgeShot(r.page.root, qs("transaction_sheet_phone"));
    QWidget* focus = QApplication::focusWidget();
    // Sends the key to the focused widget, as a real keyboard would, and to the sheet only when
    // nothing has focus.
    QTest::keyClick(focus ? focus : sheet, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          r.pump();
          return r.shown->done;
        },
        3000));
  }
}

TEST(TransactionSheet, ReadsAtContrastAndEscapeCloses) {
  TransactionRig r;
  OrderTransaction tip = tx(2, Status::succeeded, 300);
  tip.transactionType = TransactionTypeEnum::tip;
  tip.tip = 300;
  // Mixes a card block, a tip, a refund and a faded adjusted row, so the contrast check meets each
  // of these inks and the lowered opacity.
  r.interactor->orders[qs("o-1")] =
      orderWith("o-1", {card(1, "SIM-0001", "4111", "VISA"), tip, tx(3, Status::refunded, 2500),
                        tx(4, Status::adjusted, 200)});
  auto* sheet = r.open("o-1");
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(r.page.root));
  r.pump();
  ASSERT_EQ(sheet->rows().size(), 4u);
  EXPECT_EQ(payment_test::lowContrastTexts(r.page.root), QStringList{});
  r.page.screenshot(qs("transaction_sheet.png"));
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : sheet, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        r.pump();
        // Looks the sheet up again, because the pointer from open may no longer be valid once the
        // sheet closes.
        return r.sheet() == nullptr;
      },
      3000));
  EXPECT_TRUE(r.shown->done);
  EXPECT_EQ(r.detail->state().orderId(), qs("o-1")) << "the holder keeps what the sheet loaded";
}

}  // namespace
}  // namespace zelmora::history_sheet_test
