// The shift screen's revenue panel and its cash sheets over a fake interactor: the rows with the
// custom methods' names and the withdrawals, the reasons' tile and its reprints, the pay out from
// the PIN to the success dialog with its vouchers, the pay-out and cash-count sheets' checks and
// requests, keyboard, contrast and pictures.
#include "app/presentation/features/shift/widgets/shift_summary_widget.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/basekit/numeric_keypad_rules.h"
#include "app/basekit/text_controller.h"
#include "app/common/network/http_error.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/sheets/cash_out_bottom_sheet.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace shift_summary_panel_test {

// Amounts are in hundredths of the currency: 10000 in US dollars reads $100.00 in the panel. `raw`
// stays optional because the naming rule has its own answer for a payment without a raw method.
ShiftPayment paid(PaymentMethodTypeEnum method, double total, std::optional<QString> raw) {
  return {.paymentMethod = method, .total = total, .rawPaymentMethod = std::move(raw)};
}

// Code and name are optional independently, so a test can build a method that is found but has no
// name, or has a name and no code. Pass another `type` to check that only custom methods lend
// their names.
PaymentMethodModel customMethod(std::optional<QString> code, std::optional<QString> name,
                                PaymentMethodTypeEnum type = PaymentMethodTypeEnum::custom) {
  PaymentMethodModel method;
  method.type = type;
  method.code = std::move(code);
  method.name = std::move(name);
  return method;
}

// The figures fit together, and several tests count on that. The payments 10000 + 5000 + 3000 + 0
// add up to the gross total of 18000, the withdrawals 500 + 1200 make 1700, and the net cash of
// 15000 is what the cash-count sheet compares against. Changing one number means recalculating the
// expected texts further down.
Shift revenueShift() {
  Shift shift;
  shift.id = u"shift-7"_s;
  shift.startingCash = 5000;
  shift.incompleteAmount = 1500;
  shift.errorAmount = 700;
  shift.tipTotal = 300;
  shift.totalRefunded = 1250;
  shift.grossTotal = 18000;
  shift.netCash = 15000;
  // The record's own total is not what the panel shows.
  shift.totalWithdrawalsAmount = 9999;
  // The second withdrawal has neither reason nor creator on purpose: its line and its voucher must
  // come out with empty strings.
  shift.withdrawals = std::vector<ShiftWithdrawal>{
      {.reason = u"Change"_s, .amount = 500, .createdBy = u"Lan Nguyễn"_s}, {.amount = 1200}};
  using M = PaymentMethodTypeEnum;
  // The custom payment of 0 is there to be left out of the breakdown, while the one of 3000 gets a
  // row and also counts towards the credit total.
  shift.payments = {paid(M::cash, 10000, u"cash"_s), paid(M::credit, 5000, u"credit"_s),
                    paid(M::custom, 3000, u"custom-qr"_s), paid(M::custom, 0, u"custom-zero"_s)};
  return shift;
}

// Vouchers and withdrawal results carry the first and last name joined as "Lan Nguyễn", and
// requests carry the shop id, so the expected values in the tests depend on these literals.
UserState cashier() {
  UserState user;
  user.user = UserInfo{};
  user.user->firstname = u"Lan"_s;
  user.user->lastname = u"Nguyễn"_s;
  user.currentShop = Shop{};
  user.currentShop->shopId = u"shop-sf"_s;
  return user;
}

// Mounts the panel over a real cubit and a fake interactor. The callbacks capture `this` and read
// the members when called, so a test changes `shift`, `methods` or `accept` on the rig and the
// next call sees the new value. For the same reason the rig must stay at one address: a copy would
// leave the callbacks pointing at the first object.
struct PanelRig {
  // Passing `std::nullopt` gives a successful answer without data, which is how the tests get a
  // panel with no shift. An omitted argument means the full fixture instead.
  explicit PanelRig(std::optional<Shift> loaded = revenueShift(), Currency currency = Currency::usd)
      : page(currency), shift(std::move(loaded)) {
    fake->shift = [this] { return BaseResponse<Shift>{.data = shift, .isSuccess = true}; };
    page.root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.root));
    // The shift is loaded before the panel exists, so the panel has to build itself from the
    // cubit's present state and not only from later changes.
    zelmora_test::runTask(holder->getShift(u"shop-sf"_s));
    ShiftSummaryDeps deps{
        .holder = holder,
        .methods = [this] { return methods; },
        .currency = [currency] { return currency; },
        .user = [] { return cashier(); },
        .verifyPassword = [this](QWidget*) -> QCoro::Task<bool> {
          // Stands in for the PIN prompt: `asked` counts how often the panel asked, and `accept`
          // is the answer it gets.
          ++asked;
          co_return accept;
        },
        .printVoucher = [this](StartPrintWithdrawalEvent e) { vouchers.push_back(std::move(e)); },
        .timers = page.timers};
    panel = page.mount(new ShiftSummaryWidget(deps));
    settle();
  }
  // A destructor's body runs before any member is destroyed, so the cubit closes while the fake,
  // the shift and the page it works with still exist.
  ~PanelRig() { holder->close(); }
  // Two passes are needed: the first lets timers run, `processEvents` delivers what they queued,
  // and the second finishes whatever that delivery started.
  void settle() {
    page.settle();
    QCoreApplication::processEvents();  // what the advanced timers queued
    page.settle();
  }
  // Returns what follows the label in the first line that begins with it: "Total cash" finds
  // "Total cash $100.00" and gives "$100.00". The space in the match keeps a label from matching
  // in mid-word, but a label that opens a longer one, such as "Total", would still hit the longer
  // line, so pass the full label. A missing row gives "(none)", which shows up clearly in a failed
  // comparison.
  QString line(const QString& label) const {
    for (const QString& text : panel->lineTexts())
      if (text.startsWith(label + u' ')) return text.mid(label.size() + 1);
    return u"(none)"_s;
  }
  // Fetches again through the cubit, so edits to `shift` or `methods` reach the panel only after
  // this call.
  void reload() {
    zelmora_test::runTask(holder->getShift(u"shop-sf"_s));
    settle();
  }

  // Members are built in this order whatever the constructor lists. The page comes first and is
  // therefore destroyed last.
  payment_test::WidgetRig page;
  std::optional<Shift> shift;
  std::vector<PaymentMethodModel> methods;
  // Must stay declared before `holder`, whose initialiser takes this pointer.
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftCubit> holder = std::make_shared<ShiftCubit>(fake);
  ShiftSummaryWidget* panel = nullptr;
  int asked = 0;
  bool accept = true;
  std::vector<StartPrintWithdrawalEvent> vouchers;
};

TEST(ShiftSummaryPanelTest, TheCustomNameRule) {
  // Each entry tests one way of matching: by code with a name, by code without a name, a matching
  // code on a method of another type, and a method that has a name but no code.
  const std::vector<PaymentMethodModel> shop = {
      customMethod(u"qr"_s, u"QR Pay"_s), customMethod(u"bank"_s, std::nullopt),
      customMethod(u"card"_s, u"Card reader"_s, PaymentMethodTypeEnum::credit),
      customMethod(std::nullopt, u"custom"_s)};
  // With no matching shop method, the name is the part between the first and second dash:
  // "custom-Bank-Card" gives "Bank". A raw value without a dash is shown as it is, and a missing
  // one becomes "Custom". With a match, the method's own name wins, so "custom-qr" becomes "QR
  // Pay".
  const struct {
    std::optional<QString> raw;
    std::vector<PaymentMethodModel> methods;
    QString name;
  } cases[] = {
      {u"custom-Bank-Card"_s, {}, u"Bank"_s}, {u"custom-ab-cd"_s, {}, u"ab"_s},
      {u"custom"_s, {}, u"custom"_s},         {std::nullopt, shop, u"Custom"_s},
      {u"custom-qr"_s, shop, u"QR Pay"_s},    {u"QR Pay"_s, shop, u"QR Pay"_s},
      {u"custom-bank"_s, shop, u"bank"_s},  // found, but without a name
      {u"custom-card"_s, shop, u"card"_s},  // a method of another type
      {u"custom"_s, shop, u"custom"_s},     // named so
  };
  for (const auto& c : cases) {
    // The raw value labels a failure, since the cases have no names of their own.
    SCOPED_TRACE(c.raw.value_or(u"(none)"_s).toStdString());
    EXPECT_EQ(customPaymentName(paid(PaymentMethodTypeEnum::custom, 100, c.raw), c.methods),
              c.name);
  }
}

TEST(ShiftSummaryPanelTest, TheRowsFollowTheShift) {
  using M = PaymentMethodTypeEnum;
  // "Total credit" includes the custom payments: 5000 + 3000 gives $80.00 in the first two cases,
  // and 5000 + 0 + 2000 + 100 gives $71.00 in the last. That last case has no cash payment, yet
  // its cash row must still read $0.00.
  const struct {
    const char* name;
    std::vector<ShiftPayment> payments;
    std::vector<PaymentMethodModel> methods;
    QString cash;
    QString credit;
    QStringList custom;
  } cases[] = {
      {"a custom payment and one of 0",
       revenueShift().payments,
       {},
       u"$100.00"_s,
       u"$80.00"_s,
       {u"  - qr $30.00"_s}},
      {"the shop's method coded qr",
       revenueShift().payments,
       {customMethod(u"qr"_s, u"QR Pay"_s)},
       u"$100.00"_s,
       u"$80.00"_s,
       {u"  - QR Pay $30.00"_s}},
      {"in payment order",
       {paid(M::custom, 5000, u"custom-Bank"_s), paid(M::custom, 0, u"custom-Card"_s),
        paid(M::credit, 2000, u"credit"_s), paid(M::custom, 100, u"custom-Zalo-Pay"_s)},
       {},
       u"$0.00"_s,
       u"$71.00"_s,
       {u"  - Bank $50.00"_s, u"  - Zalo $1.00"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shift shift = revenueShift();
    shift.payments = c.payments;
    // A new rig for each case, so no rows are left over from the one before.
    PanelRig rig(shift);
    rig.methods = c.methods;
    // The panel was mounted while `methods` was still empty, so the names can change only if a
    // reload asks for the methods again.
    rig.reload();
    EXPECT_EQ(rig.line(u"Total cash"_s), c.cash);
    EXPECT_EQ(rig.line(u"Total credit"_s), c.credit);
    QStringList custom;
    for (ShiftInfoListTileWidget* row : rig.panel->customRows())
      custom << row->titleText() + u' ' + row->valueText();
    EXPECT_EQ(custom, c.custom);
  }

  PanelRig rig;
  EXPECT_EQ(rig.panel->findChild<ThemedLabel*>(u"shiftSummaryTitle"_s)->text(),
            u"Summary shift revenue"_s);
  // The refund is stored as a positive 1250 and displayed with a minus sign, while the withdrawals
  // are displayed without one in this row.
  const QStringList labels = {u"Initial cash amount $50.00"_s,  u"Incomplete amount $15.00"_s,
                              u"Total canceled amount $7.00"_s, u"Total tip $3.00"_s,
                              u"Withdraw amount $17.00"_s,      u"Refund amount -$12.50"_s};
  // The order counts here as well as the texts. Had the panel used the record's total of 9999, the
  // withdrawal row would read $99.99 and not $17.00.
  EXPECT_EQ(rig.panel->lineTexts().mid(0, 6), labels) << "the list's sum, not the record's";
  // These two rows have no payment behind them in the fixture and must still appear, at zero.
  EXPECT_EQ(rig.line(u"Trừ tiền hội viên ZUzu"_s), u"$0.00"_s);
  EXPECT_EQ(rig.line(u"Total gift card"_s), u"$0.00"_s);
  EXPECT_EQ(rig.panel->totalValue()->text(), u"$180.00"_s);
  EXPECT_TRUE(rig.panel->reasons()->isVisible());
  EXPECT_FALSE(rig.panel->payOutButton()->options().disabled);

  // Two withdrawals of 2000 and 500; none at all: 0 and no list.
  rig.shift->withdrawals = std::vector<ShiftWithdrawal>{{.amount = 2000}, {.amount = 500}};
  rig.reload();
  EXPECT_EQ(rig.line(u"Withdraw amount"_s), u"$25.00"_s);
  rig.shift->withdrawals = std::nullopt;
  rig.reload();
  EXPECT_EQ(rig.line(u"Withdraw amount"_s), u"$0.00"_s);
  EXPECT_FALSE(rig.panel->reasons()->isVisible());

  // While loading every value and the total are placeholders; "Pay out" follows the shift only.
  QStringList whileLoading;
  bool totalLoading = false;
  bool payOutEnabled = false;
  // The loading state is over by the time `reload()` returns, so it can be observed only from a
  // listener while it passes. The texts are copied there and checked afterwards. This counts on
  // the panel having already redrawn itself for that state when this listener runs.
  rig.holder->listen(rig.panel, [&](const ShiftState& s) {
    if (s.status != ShiftStatus::loading) return;
    whileLoading = rig.panel->lineTexts();
    totalLoading = rig.panel->totalLoading();
    payOutEnabled = !rig.panel->payOutButton()->options().disabled;
  });
  rig.reload();
  // Without this check the loop below would pass on an empty list, for instance if no loading
  // state was ever emitted.
  ASSERT_FALSE(whileLoading.isEmpty());
  for (const QString& text : whileLoading) EXPECT_TRUE(text.endsWith(u"…"_s)) << text.toStdString();
  EXPECT_TRUE(totalLoading);
  // The previous shift is still held during a reload, so the button must not flicker off.
  EXPECT_TRUE(payOutEnabled);
  EXPECT_FALSE(rig.panel->totalLoading());

  // No shift: zeros, no list, no breakdown, "Pay out" off.
  PanelRig empty(std::nullopt);
  for (const QString& text : empty.panel->lineTexts())
    EXPECT_TRUE(text.endsWith(u"$0.00"_s)) << text.toStdString();
  EXPECT_TRUE(empty.panel->customRows().empty());
  EXPECT_FALSE(empty.panel->reasons()->isVisible());
  EXPECT_TRUE(empty.panel->payOutButton()->options().disabled);
  EXPECT_EQ(payment_test::lowContrastTexts(empty.panel), QStringList()) << "off, it still reads";
  // A click on the disabled button must not get as far as the PIN prompt, which `asked` proves by
  // staying at 0.
  empty.page.click(empty.panel->payOutButton());
  empty.settle();
  EXPECT_EQ(empty.asked, 0);
}

TEST(ShiftSummaryPanelTest, TheReasonsTileFoldsTurnsAndReprints) {
  PanelRig rig;
  // The tile itself survives a reload, so this pointer is kept. The rows are fetched through
  // `rows()` at each use, because a reload brings a new set of withdrawals.
  WithdrawalReasonsWidget* reasons = rig.panel->reasons();
  // The second line begins with a space: its reason is empty, and the separator before the amount
  // remains.
  EXPECT_EQ(reasons->lines(), (QStringList{u"Change -$5.00"_s, u" -$12.00"_s}));
  EXPECT_FALSE(reasons->expanded()) << "folded at first";
  EXPECT_FALSE(reasons->rows()[0]->isVisible());
  rig.page.click(reasons->toggle());
  EXPECT_TRUE(reasons->rows()[0]->isVisible());
  // The rig's timers move only when the test advances them, so straight after the click the arrow
  // has not turned yet, although the rows are already visible.
  EXPECT_EQ(reasons->arrowDegrees(), 0);
  rig.page.timers->advance(std::chrono::milliseconds(100));
  EXPECT_GT(reasons->arrowDegrees(), 0);
  // After 100 of 200 ms a linear turn would stand at exactly 90 degrees. Staying below that shows
  // that the curve starts slowly.
  EXPECT_LT(reasons->arrowDegrees(), 90) << "easing in";
  rig.page.timers->advance(std::chrono::milliseconds(100));
  EXPECT_EQ(reasons->arrowDegrees(), 180) << "half a turn in 200 ms";

  // A reload keeps the tile open with the new rows.
  rig.shift->withdrawals->push_back({.reason = u"Ice"_s, .amount = 250});
  rig.reload();
  EXPECT_TRUE(reasons->expanded());
  // Asserted, not just expected, because the next line reads index 2.
  ASSERT_EQ(reasons->rows().size(), 3u);
  EXPECT_TRUE(reasons->rows()[2]->isVisible());

  // A row's print: one manual voucher of that withdrawal, asking nothing back.
  rig.page.click(reasons->rows()[0]->printButton());
  ASSERT_EQ(rig.vouchers.size(), 1u);
  EXPECT_EQ(rig.vouchers[0].amount, 500);
  EXPECT_EQ(rig.vouchers[0].reason, u"Change"_s);
  EXPECT_EQ(rig.vouchers[0].staffName, u"Lan Nguyễn"_s);
  EXPECT_FALSE(rig.vouchers[0].isAuto);
  EXPECT_FALSE(rig.vouchers[0].callback);
  // The withdrawal without reason and creator still prints, with empty strings in their place.
  rig.page.click(reasons->rows()[1]->printButton());
  ASSERT_EQ(rig.vouchers.size(), 2u);
  EXPECT_EQ(rig.vouchers[1].amount, 1200);
  EXPECT_EQ(rig.vouchers[1].reason, QString());
  EXPECT_EQ(rig.vouchers[1].staffName, QString());

  // Folding is checked after `settle()`, with the arrow already back at 0, so the steps in between
  // are not tested in this direction.
  rig.page.click(reasons->toggle());
  rig.settle();
  EXPECT_EQ(reasons->arrowDegrees(), 0);
  EXPECT_FALSE(reasons->rows()[0]->isVisible());
}

// Polls for up to two seconds, as the sheet appears only after the PIN check has been awaited. On
// a timeout `sheet` may hold a sheet that was found but is not visible, hence the result depends
// on `shown` and not on the pointer alone.
CashOutBottomSheet* shownPayOutSheet(QWidget* root) {
  CashOutBottomSheet* sheet = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        sheet = root->findChild<CashOutBottomSheet*>();
        return sheet && sheet->isVisible();
      },
      2000);
  return shown ? sheet : nullptr;
}

TEST(ShiftSummaryPanelTest, PayOutFromThePinToTheDialogAndItsVouchers) {
  {
    SCOPED_TRACE("the PIN not accepted: no sheet");
    // This rig lives in its own block so that its window and cubit are gone before the accepted
    // run begins.
    PanelRig rig;
    rig.accept = false;
    rig.page.click(rig.panel->payOutButton());
    rig.settle();
    EXPECT_EQ(rig.asked, 1);
    EXPECT_FALSE(rig.page.root->findChild<CashOutBottomSheet*>());
    EXPECT_TRUE(rig.vouchers.empty());
  }
  PanelRig rig;
  rig.page.click(rig.panel->payOutButton());
  rig.settle();
  // Closing may delete the sheet. The `QPointer` then turns null, so the wait for its
  // disappearance below never touches a dead object.
  QPointer<CashOutBottomSheet> sheet = shownPayOutSheet(rig.page.root);
  ASSERT_TRUE(sheet);
  // A click sent while the sheet is still moving could miss the button.
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.page.root));  // the sheet slides in
  QLineEdit* reason = sheet->reason()->field()->input();
  reason->setFocus();
  QTest::keyClicks(reason, u"Ice"_s);
  // Keypad digits fill the amount from the cents upwards, so 2, 0, 0, 0 makes $20.00, not $2000.
  for (const QChar key : u"2000"_s) sheet->keypad()->press(QString(key));
  // Drops the rig's initial load, so that the exact event list below holds only what Confirm
  // caused.
  rig.fake->events.clear();
  rig.page.click(sheet->confirmButton());
  rig.settle();
  ASSERT_TRUE(rig.fake->lastWithdrawal);
  // The whole request is compared, so a type or approver sent by mistake would fail too.
  EXPECT_EQ(*rig.fake->lastWithdrawal, (ShiftAddWithdrawalRequest{.shopId = u"shop-sf"_s,
                                                                  .reason = u"Ice"_s,
                                                                  .amount = 2000,
                                                                  .type = std::nullopt,
                                                                  .approvedById = std::nullopt}));
  // The order matters: the withdrawal has to be written before the shift is fetched, or the panel
  // would show the old sum.
  EXPECT_EQ(rig.fake->events, (std::vector<std::string>{"addWithdrawal", "getShift shop-sf"}))
      << "the shift reloads";
  // Either outcome counts as closed: the sheet deleted, or merely hidden.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }, 2000));

  // The automatic voucher, then the dialog; each "Print" one manual voucher more.
  ASSERT_EQ(rig.vouchers.size(), 1u);
  EXPECT_TRUE(rig.vouchers[0].isAuto);
  EXPECT_EQ(rig.vouchers[0].amount, 2000);
  EXPECT_EQ(rig.vouchers[0].reason, u"Ice"_s);
  EXPECT_EQ(rig.vouchers[0].staffName, u"Lan Nguyễn"_s);
  EXPECT_FALSE(rig.vouchers[0].callback);
  WithdrawSuccessDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        dialog = rig.page.root->findChild<WithdrawSuccessDialog*>(u"cashOutSuccessDialog"_s);
        return dialog && dialog->isVisible();
      },
      2000));
  rig.settle();
  EXPECT_EQ(dialog->amountText(), u"$20.00"_s);
  EXPECT_EQ(dialog->findChild<ThemedLabel*>(u"withdrawSuccessTitle"_s)->text(),
            u"Successfully withdrawal"_s);
  rig.page.click(dialog->printButton());
  rig.page.click(dialog->printButton());
  ASSERT_EQ(rig.vouchers.size(), 3u);
  // Starts at 1 to skip the automatic voucher; the two entries left come from the two clicks on
  // Print.
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_FALSE(rig.vouchers[i].isAuto);
    EXPECT_EQ(rig.vouchers[i].amount, 2000);
    EXPECT_EQ(rig.vouchers[i].staffName, u"Lan Nguyễn"_s);
  }
  EXPECT_TRUE(dialog->isVisible()) << "Print leaves it open";
  // Checks from the parent so that everything in the popup around the dialog is measured too.
  EXPECT_EQ(payment_test::lowContrastTexts(dialog->parentWidget()), QStringList()) << "the popup";
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    rig.page.root->resize(size);
    rig.page.screenshot(u"shift_pay_out_success_%1x%2.png"_s.arg(size.width()).arg(size.height()));
  }
  // Confirm may delete the dialog, so the wait watches it through a `QPointer` and not through the
  // raw pointer.
  QPointer<WithdrawSuccessDialog> open(dialog);
  dialog->confirmButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(dialog->confirmButton(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 2000))
      << "Return on Confirm closes it";
}

// ---- the sheets ---------------------------------------------------------------------------------

struct SheetRig {
  // Inside the initialiser list `currency` means the parameter. That matters for `page`, which is
  // initialised first, when the member of the same name has no value yet.
  explicit SheetRig(Currency currency = Currency::usd) : page(currency), currency(currency) {
    fake->shift = [this] { return BaseResponse<Shift>{.data = shift, .isSuccess = true}; };
    zelmora_test::runTask(holder->getShift(u"shop-sf"_s));
    // Drops the initial load, so tests see only the events that a sheet causes.
    fake->events.clear();
    page.root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.root));
    // An empty widget on the page that the modals are opened from.
    host = page.mount(new QWidget);
  }
  ~SheetRig() { holder->close(); }
  CashSheetDeps deps() {
    return {.holder = holder, .currency = currency, .user = [] { return cashier(); }};
  }
  void settle() {
    page.settle();
    QCoreApplication::processEvents();  // what the advanced timers queued
    page.settle();
  }
  // Opens a sheet through its modal, once it has slid in.
  template <class Sheet>
  Sheet* open(QCoro::Task<> shown) {
    // The modal's task ends only when the sheet closes, so it is started and kept, not run to its
    // end: waiting for it here would never return.
    task = zelmora_test::start(std::move(shown));
    Sheet* sheet = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          sheet = page.root->findChild<Sheet*>();
          return sheet && sheet->isVisible();
        },
        2000));
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(page.root));
    // By now the sheet is visible and still, so tests can click and type at once. If it never
    // appeared, the expectations above have already failed and callers check the pointer with
    // `ASSERT_TRUE`.
    settle();
    return sheet;
  }
  // False as well when `open()` was never called, as for a sheet mounted directly.
  bool closed() const { return task && task->done; }
  // Replaces the content through key events, as a user would, so the field's own edit handling
  // runs.
  static void typeInto(QLineEdit* input, const QString& text) {
    input->setFocus();
    input->selectAll();
    // Typing an empty string sends no keys and would leave the old text selected but present;
    // Backspace deletes the selection.
    if (text.isEmpty())
      QTest::keyClick(input, Qt::Key_Backspace);
    else
      QTest::keyClicks(input, text);
  }

  payment_test::WidgetRig page;
  Currency currency;
  std::optional<Shift> shift = revenueShift();
  // Must stay declared before `holder`, which is built from it.
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftCubit> holder = std::make_shared<ShiftCubit>(fake);
  QWidget* host = nullptr;
  // Set by `open()`; opening a second sheet on the same rig would replace it, and `closed()` would
  // then speak of the newer one.
  std::shared_ptr<zelmora_test::TaskOutcome<void>> task;
  // Filled only by the callbacks that tests pass to a pay-out sheet.
  std::vector<WithdrawResult> results;
};

// The widgets focus visits from `first`, one per Tab.
std::vector<QWidget*> tabStopsFrom(QWidget* first, int tabs) {
  // The result has `tabs` + 1 entries, the starting one included. It records the widget that
  // actually has the focus, which can differ from `first` if that one passes its focus on. Some
  // widget must hold the focus at every step, as the Tab key is sent to it.
  first->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> out{QApplication::focusWidget()};
  for (int i = 0; i < tabs; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    out.push_back(QApplication::focusWidget());
  }
  return out;
}

QStringList quickAmountTexts(CashOutBottomSheet* sheet) {
  QStringList out;
  for (SuggestButtonWidget* b : sheet->quickAmounts())
    out << b->mainLabel()->text().replace(QChar(0x00A0), u' ');
  return out;
}

// The keypad's extra key depends on the currency: the decimal key for dollars, the thousand key
// for dong.
QString extraKeyOf(NumericKeyboardController* keypad) {
  return keypad->findChild<QWidget*>(u"key_extra"_s)->findChild<ThemedLabel*>(u"label"_s)->text();
}

TEST(CashOutSheetTest, ChecksQuickAmountsAndWhatIsSent) {
  SheetRig rig;
  // Mounted without its modal, since this test looks only at the sheet's own checks and never
  // confirms.
  auto* sheet = rig.page.mount(
      new CashOutBottomSheet(rig.deps(), [&](WithdrawResult r) { rig.results.push_back(r); }));
  // An untouched sheet shows no errors although both inputs are missing; only the disabled Confirm
  // tells. The messages appear once a field has been filled and emptied again.
  EXPECT_FALSE(sheet->amountField()->hasError());
  EXPECT_FALSE(sheet->reason()->error()->isVisible());
  EXPECT_TRUE(sheet->confirmButton()->options().disabled) << "fresh: nothing entered";
  SheetRig::typeInto(sheet->reason()->field()->input(), u"Ice"_s);
  EXPECT_TRUE(sheet->confirmButton()->options().disabled) << "a reason, no amount";
  EXPECT_EQ(quickAmountTexts(sheet),
            (QStringList{u"$10.00"_s, u"$20.00"_s, u"$50.00"_s, u"$100.00"_s}));
  EXPECT_EQ(extraKeyOf(sheet->keypad()), keyLabel(KeyboardLFnType::decimal));
  rig.page.click(sheet->quickAmounts()[1]);
  EXPECT_EQ(sheet->amount()->text(), u"20.00"_s);
  EXPECT_FALSE(sheet->confirmButton()->options().disabled);
  rig.page.click(sheet->amountField()->clearButton());
  EXPECT_EQ(sheet->amountField()->errorLine()->text(), u"Amount invalid!"_s);
  EXPECT_TRUE(sheet->confirmButton()->options().disabled);
  for (const QChar key : u"115"_s) sheet->keypad()->press(QString(key));
  EXPECT_FALSE(sheet->amountField()->hasError());
  // 1.15 * 100 in floating point comes out just below 115, so a conversion that cut off the
  // fraction would give 114. This amount catches that.
  EXPECT_EQ(sheet->cents(), 115) << "1.15 is 115 cents";
  SheetRig::typeInto(sheet->reason()->field()->input(), QString());
  EXPECT_EQ(sheet->reason()->error()->text(), u"Reason is required!"_s);
  EXPECT_TRUE(sheet->reason()->error()->isVisible());
  EXPECT_TRUE(sheet->confirmButton()->options().disabled);

  SheetRig dong(Currency::vnd);
  // An empty callback is passed because no result is expected here.
  auto* dongSheet = dong.page.mount(new CashOutBottomSheet(dong.deps(), {}));
  EXPECT_EQ(quickAmountTexts(dongSheet),
            (QStringList{u"10.000 đ"_s, u"20.000 đ"_s, u"50.000 đ"_s, u"100.000 đ"_s}));
  EXPECT_EQ(extraKeyOf(dongSheet->keypad()), keyLabel(KeyboardLFnType::thousand));
  dong.page.click(dongSheet->quickAmounts()[1]);
  // Dong are also kept in hundredths: 20.000 đ is 20000 * 100 = 2000000.
  EXPECT_EQ(dongSheet->cents(), 2000000);
}

TEST(CashOutSheetTest, AFailureKeepsTheSheetASuccessClosesItWithTheResult) {
  // Two error keys have their own message, and any other key must fall back to the general one,
  // which the last case tests.
  const struct {
    const char* name;
    const char* body;
    QString shown;
  } failures[] = {{"shift ended", R"({"error":"shift_has_ended"})", u"Shift has ended!"_s},
                  {"no shift", R"({"error":"shift_not_found"})", u"Shift not found!"_s},
                  {"another key", R"({"error":"invalid_amount"})",
                   u"Something went wrong, please try again!"_s}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    SheetRig rig;
    // The return type has to be spelled out: a body that only throws would otherwise be deduced as
    // returning void. The capture copies a pointer to a string literal, which outlives the rig.
    rig.fake->write = [body = f.body]() -> BaseResponse<bool> {
      throw shift_test::shiftRefusal(body);
    };
    auto* sheet = rig.open<CashOutBottomSheet>(ShiftModal::showCashOutModal(
        rig.host, rig.deps(), [&](WithdrawResult r) { rig.results.push_back(r); }));
    ASSERT_TRUE(sheet);
    SheetRig::typeInto(sheet->reason()->field()->input(), u"Ice"_s);
    for (const QChar key : u"2000"_s) sheet->keypad()->press(QString(key));
    rig.page.click(sheet->confirmButton());
    rig.settle();
    EXPECT_EQ(payment_test::toastTextsOf(rig.page.root), (std::vector<QString>{f.shown}));
    // After a refusal the caller must hear nothing, or a voucher could be printed for money that
    // was not recorded.
    EXPECT_TRUE(rig.results.empty());
    EXPECT_FALSE(rig.closed());
    EXPECT_EQ(sheet->cents(), 2000) << "the input stays";
    EXPECT_EQ(sheet->reason()->text(), u"Ice"_s);
    // Escape closes it without sending.
    rig.fake->events.clear();
    QTest::keyClick(sheet->reason()->field()->input(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.closed(); }, 2000));
    // Neither a write nor a reload may follow a cancelled sheet.
    EXPECT_TRUE(rig.fake->events.empty());
  }
  // A new rig whose fake has no refusal set, so this write goes through.
  SheetRig rig;
  auto* sheet = rig.open<CashOutBottomSheet>(ShiftModal::showCashOutModal(
      rig.host, rig.deps(), [&](WithdrawResult r) { rig.results.push_back(r); }));
  ASSERT_TRUE(sheet);
  SheetRig::typeInto(sheet->reason()->field()->input(), u"Ice"_s);
  for (const QChar key : u"123"_s) sheet->keypad()->press(QString(key));
  // Return in the reason confirms.
  QTest::keyClick(sheet->reason()->field()->input(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.closed(); }, 2000));
  // Exactly one result, holding the cents, the reason and the cashier's joined name, which is what
  // the voucher needs.
  EXPECT_EQ(rig.results, (std::vector<WithdrawResult>{{123, u"Ice"_s, u"Lan Nguyễn"_s}}));
}

TEST(CashOutSheetTest, KeyboardContrastAndPictures) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SheetRig rig;
    // Resized before the sheet opens, so that it is laid out for this window size from the start.
    rig.page.root->resize(size);
    auto* sheet =
        rig.open<CashOutBottomSheet>(ShiftModal::showCashOutModal(rig.host, rig.deps(), {}));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(QApplication::focusWidget(), sheet->reason()->field()->editor())
        << "the reason takes the first keys";
    // Filled in, so that Confirm takes part.
    SheetRig::typeInto(sheet->reason()->field()->input(), u"Ice"_s);
    // Disabled widgets are skipped by Tab, so without an amount Confirm would be missing from the
    // walk.
    rig.page.click(sheet->quickAmounts()[0]);
    std::vector<QWidget*> stops = {sheet->reason()->field()->editor(),
                                   sheet->amountField()->input(),
                                   sheet->amountField()->clearButton()};
    for (SuggestButtonWidget* quick : sheet->quickAmounts()) stops.push_back(quick);
    stops.push_back(sheet->confirmButton());
    // The first stop is the starting point, so one Tab fewer than there are stops: four quick
    // amounts make eight stops and seven Tabs.
    EXPECT_EQ(tabStopsFrom(stops.front(), int(stops.size()) - 1), stops);
    EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
    rig.page.screenshot(u"shift_pay_out_sheet_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    QTest::keyClick(sheet->confirmButton(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.closed(); }, 2000));
  }
}

// The difference is the counted cash minus the net cash of 15000. A negative one is "Short", a
// positive one "Over" and zero "Short/Over", and the value is shown without a sign because the
// label already tells the direction.
TEST(CashCountSheetTest, OverShortTheReasonAndWhatIsSent) {
  SheetRig rig;
  auto* sheet =
      rig.open<CashCountBottomSheet>(ShiftModal::showCashCountModal(rig.host, rig.deps()));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->amount()->text(), u"0.00"_s);
  EXPECT_EQ(sheet->netCashValue()->text(), u"$150.00"_s);
  // For 99.99 the sum is 9999 - 15000 = -5001, shown as Short $50.01; for 160.00 it is 16000 -
  // 15000 = 1000, shown as Over $10.00.
  const struct {
    QString typed;
    QString label;
    QString value;
  } steps[] = {{u"0.00"_s, u"Short"_s, u"$150.00"_s},
               {u"150.00"_s, u"Short/Over"_s, u"$0.00"_s},
               {u"160.00"_s, u"Over"_s, u"$10.00"_s},
               {u"99.99"_s, u"Short"_s, u"$50.01"_s}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed.toStdString());
    sheet->amount()->setText(s.typed);
    EXPECT_EQ(sheet->overShortLabel()->text(), s.label);
    EXPECT_EQ(sheet->overShortValue()->text(), s.value);
    EXPECT_TRUE(sheet->confirmButton()->options().disabled) << "no reason, at every amount";
  }
  // The clear icon restores 0.00; a later reload leaves the net cash taken at opening.
  rig.page.click(sheet->amountField()->clearButton());
  // Unlike on the pay-out sheet, clearing is no error here: zero is a valid count.
  EXPECT_EQ(sheet->amount()->text(), u"0.00"_s);
  EXPECT_EQ(sheet->overShortLabel()->text(), u"Short"_s);
  // If the sheet followed the cubit, the difference would become -99900 after this reload.
  rig.shift->netCash = 99900;
  zelmora_test::runTask(rig.holder->getShift(u"shop-sf"_s));
  EXPECT_EQ(sheet->overAndShortAmount(), -15000);
  rig.fake->events.clear();

  SheetRig::typeInto(sheet->reason()->field()->input(), u"Drawer"_s);
  // The reason alone enables Confirm, even with the count at 0.00.
  EXPECT_FALSE(sheet->confirmButton()->options().disabled);
  SheetRig::typeInto(sheet->reason()->field()->input(), QString());
  EXPECT_TRUE(sheet->reason()->error()->isVisible());
  SheetRig::typeInto(sheet->reason()->field()->input(), u"Drawer"_s);
  sheet->amount()->setText(u"123.45"_s);
  rig.page.click(sheet->confirmButton());
  rig.settle();
  ASSERT_TRUE(rig.fake->lastCashCount);
  // 123.45 is sent as 12345. The difference is not spelled out in the expected request, only the
  // reason for it.
  EXPECT_EQ(*rig.fake->lastCashCount,
            (ShiftAddCashCountRequest{
                .shopId = u"shop-sf"_s,
                .cashCount = 12345,
                .cashOverAndShort = CashOverAndShortRequest{.reason = u"Drawer"_s}}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.closed(); }, 2000));
  EXPECT_EQ(payment_test::toastTextsOf(rig.page.root),
            (std::vector<QString>{u"Update cash count successfully"_s}));

  // A refused count keeps the sheet with its input.
  SheetRig refused;
  // The return type is spelled out because the body only throws.
  refused.fake->write = []() -> BaseResponse<bool> {
    throw shift_test::shiftRefusal(R"({"error":"shift_has_ended"})");
  };
  auto* again = refused.open<CashCountBottomSheet>(
      ShiftModal::showCashCountModal(refused.host, refused.deps()));
  ASSERT_TRUE(again);
  // The amount stays at its initial 0.00, as a reason is all that Confirm needs.
  SheetRig::typeInto(again->reason()->field()->input(), u"Drawer"_s);
  refused.page.click(again->confirmButton());
  refused.settle();
  EXPECT_EQ(payment_test::toastTextsOf(refused.page.root),
            (std::vector<QString>{u"Shift has ended!"_s}));
  EXPECT_FALSE(refused.closed());
  EXPECT_EQ(again->reason()->text(), u"Drawer"_s);
  QTest::keyClick(again->reason()->field()->input(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return refused.closed(); }, 2000));
}

TEST(CashCountSheetTest, VietnameseKeyboardContrastAndPictures) {
  // The locale belongs to the whole process, not to the rig, so it is set before the sheet is
  // built and switched back after the block, for the rest of this test and for later ones.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  {
    SheetRig rig;
    auto* sheet =
        rig.open<CashCountBottomSheet>(ShiftModal::showCashCountModal(rig.host, rig.deps()));
    ASSERT_TRUE(sheet);
    // 160.00 against a net cash of 150.00 is over, and 10.00 is short, so both translated labels
    // are seen.
    sheet->amount()->setText(u"160.00"_s);
    EXPECT_EQ(sheet->overShortLabel()->text(), u"Dư"_s);
    sheet->amount()->setText(u"10.00"_s);
    EXPECT_EQ(sheet->overShortLabel()->text(), u"Thiếu"_s);
  }
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SheetRig rig;
    rig.page.root->resize(size);
    auto* sheet =
        rig.open<CashCountBottomSheet>(ShiftModal::showCashCountModal(rig.host, rig.deps()));
    ASSERT_TRUE(sheet);
    SheetRig::typeInto(sheet->reason()->field()->input(), u"Drawer"_s);
    // Here the amount comes before the reason, the reverse of the pay-out sheet.
    const std::vector<QWidget*> stops = {
        sheet->amountField()->input(), sheet->amountField()->clearButton(),
        sheet->reason()->field()->editor(), sheet->confirmButton()};
    EXPECT_EQ(tabStopsFrom(stops.front(), 3), stops);
    EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
    rig.page.screenshot(u"shift_cash_count_sheet_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    QTest::keyClick(sheet->reason()->field()->input(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.closed(); }, 2000)) << "Return confirms";
    // The sheet would also close on a cancel, so this makes sure that the count was really sent.
    EXPECT_TRUE(rig.fake->lastCashCount);
  }
}

TEST(ShiftSummaryPanelTest, KeyboardContrastAndPictures) {
  // Installed on the application, because the test below asks for the current focus frame.
  installFocusFrame(*qApp);
  PanelRig rig;
  // Unfolds the tile first: the print buttons of hidden rows take no part in the Tab order.
  rig.page.click(rig.panel->reasons()->toggle());
  rig.settle();
  // Three Tabs give four names: the toggle, one print button for each of the two withdrawals, then
  // "Pay out".
  const QStringList walk = payment_test::WidgetRig::tabWalk(rig.panel->reasons()->toggle(), 3);
  EXPECT_EQ(walk, (QStringList{u"withdrawalReasonsToggle"_s, u"rowReasonPrint"_s,
                               u"rowReasonPrint"_s, u"shiftPayOut"_s}))
      << qPrintable(walk.join(u", "_s));
  // Return on a row's print reprints it; on the tile it folds.
  rig.panel->reasons()->rows()[1]->printButton()->setFocus(Qt::TabFocusReason);
  ASSERT_NE(currentFocusFrame(), nullptr) << "the focus shows";
  // The frame must sit on the focused button itself, not just exist somewhere in the window.
  EXPECT_EQ(currentFocusFrame()->parentWidget(), rig.panel->reasons()->rows()[1]->printButton());
  QTest::keyClick(rig.panel->reasons()->rows()[1]->printButton(), Qt::Key_Return);
  EXPECT_EQ(rig.vouchers.size(), 1u);
  EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    rig.page.root->resize(size);
    rig.page.screenshot(u"shift_summary_panel_%1x%2.png"_s.arg(size.width()).arg(size.height()));
  }
  // The tile was opened with the mouse above, so one Return on its toggle has to fold it.
  rig.panel->reasons()->toggle()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(rig.panel->reasons()->toggle(), Qt::Key_Return);
  EXPECT_FALSE(rig.panel->reasons()->expanded());
}

}  // namespace shift_summary_panel_test
}  // namespace zelmora
