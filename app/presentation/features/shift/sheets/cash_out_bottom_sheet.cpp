/*
 * Two sheets that record cash against the current shift: a pay out and a cash count. In each, the
 * field and the keypad edit one TextController, whose changed signal, like an edit of the reason,
 * ends in render(), which sets what is shown and whether Confirm is active. Confirm starts a
 * coroutine that builds a request from the typed text and sends it through a shared helper, which
 * holds the busy flag and the loader until the holder answers. Only a request that was taken
 * closes the sheet; after that the pay out calls its success callback and the count shows a toast.
 * The ShiftModal functions at the end open each sheet with its title and, on a phone, its height
 * limits.
 */
#include "app/presentation/features/shift/sheets/cash_out_bottom_sheet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "app/basekit/text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/shift_requests.h"
#include "app/presentation/features/shift/shift_types.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift/widgets/panel_pieces.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

int cashSheetPx(double n) {
  return Scale::px(Scale::w(n));
}

// The typed text of a sheet's amount in cents; 0 when it does not read.
double cashSheetCents(const TextController* amount, Currency currency) {
  bool ok = false;
  const double units = cleanTextInputCurrency(amount->text(), currency).toDouble(&ok);
  return ok ? Ex::toCent(units) : 0;
}

// Ties the keypad to the amount field: keys that the field receives go through type() and
// typeRemove(), so they follow the same input rules as taps on the keypad. The handlers hold the
// bare keypad pointer, so the keypad must live as long as the field can call them. It has no
// parent here; the caller's layout gives it one.
NumericKeyboardController* cashSheetKeypad(TextController* amount, Currency currency,
                                           PaymentTextFieldWidget* field, const char* name) {
  auto* keypad = new NumericKeyboardController(
      amount, currency == Currency::vnd ? KeyboardLFnType::thousand : KeyboardLFnType::decimal,
      true);
  keypad->setObjectName(QString::fromLatin1(name));
  keypad->setCurrency(currency);
  field->setKeyHandlers([keypad](const QString& key) { keypad->type(key); },
                        [keypad] { keypad->typeRemove(); });
  keypad->setDisplay(field->input());
  return keypad;
}

// The name serves as both throttle tag and object name, so each sheet passes its own.
ButtonContainer* cashSheetConfirm(const char* name, std::function<void()> onTap) {
  ButtonOptions options;
  options.height = 48;
  options.throttleTag = QString::fromLatin1(name);
  auto* confirm = new ButtonContainer(kitText("common.confirm"), std::move(onTap), options);
  confirm->setObjectName(QString::fromLatin1(name));
  return confirm;
}

// Empty when no user getter was given or when the state holds no user.
QString userNameOf(const CashSheetDeps& deps) {
  if (!deps.user) return QString();
  const UserState user = deps.user();
  return user.user ? user.user->name() : QString();
}

// Without a getter the request is built from a default UserState, so the helpers need no null
// check.
UserState userOf(const CashSheetDeps& deps) {
  return deps.user ? deps.user() : UserState{};
}

// Sends under the loader with the sheet's busy flag set; true when the holder took it. An error
// shows on the sheet, which stays with its input; a sheet gone meanwhile is told nothing.
QCoro::Task<bool> sendFromCashSheet(QPointer<QWidget> sheet, std::function<void(bool)> setBusy,
                                    std::function<QCoro::Task<>(Completion)> send) {
  // Set before the first suspension, so a second Confirm during the send finds busy_ true and
  // returns at once.
  setBusy(true);
  LoadingOverlay::instance().show(sheet);
  CaughtAnswer caught;
  // The answer comes through the completion, not the task's result. caught lives in this
  // coroutine's frame, so it is still there when the completion runs during the await.
  co_await send(caught.catcher());
  // Comes before the check of the sheet, so the loader goes even when the sheet was destroyed
  // during the send.
  LoadingOverlay::instance().hide();
  // setBusy captures the sheet's bare this, so it may be called again only once the pointer is
  // known to be alive.
  if (!sheet) co_return false;
  setBusy(false);
  // A send that ends without calling its completion counts as not taken: no toast, and the sheet
  // stays open.
  if (!caught.answered) co_return false;
  if (caught.error) {
    ToastContainer::showError(sheet, shiftErrorMessage(*caught.error),
                              kitText("common.notification"));
    co_return false;
  }
  co_return true;
}

}  // namespace

// ---- reason -------------------------------------------------------------------------------------

CashReasonField::CashReasonField(std::function<void()> changed, QWidget* parent) : QWidget(parent) {
  setObjectName(u"cashReason"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(cashSheetPx(6));
  auto* label = new ThemedLabel(kitText("common.reason"), TextRole::titleSmall);
  label->setObjectName(u"cashReasonLabel"_s);
  column->addWidget(label);
  CustomTextFormFieldOptions options;
  options.hintText = kitText("common.reasonHint");
  options.maxLength = 255;
  // The callback uses error_, which is created further down, so it must not run before the
  // constructor is done.
  options.onChanged = [this, changed = std::move(changed)](const QString& text) {
    // Stored before changed() is called, so the sheet's render() runs with the new text already in
    // place.
    text_ = text;
    // Shown once the reason has been emptied, until one is typed again.
    error_->setVisible(text.isEmpty());
    if (changed) changed();
  };
  field_ = new CustomTextFormField(options);
  field_->setObjectName(u"cashReasonField"_s);
  field_->setAccessibleName(kitText("common.reason"));
  column->addWidget(field_);
  error_ = new ThemedLabel(kitText("common.reasonRequired"), TextRole::bodySmall,
                           color(AppColors::error));
  error_->setObjectName(u"cashReasonError"_s);
  // Hidden at first, so a newly opened sheet does not complain about a reason nobody has had a
  // chance to type.
  error_->hide();
  column->addWidget(error_);
  setFocusProxy(field_->editor());
}

// ---- pay out ------------------------------------------------------------------------------------

CashOutBottomSheet::CashOutBottomSheet(CashSheetDeps deps,
                                       std::function<void(WithdrawResult)> onSuccess,
                                       QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), onSuccess_(std::move(onSuccess)) {
  setObjectName(u"cashOutSheet"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(cashSheetPx(24), 0, cashSheetPx(24), cashSheetPx(12));
  column->setSpacing(cashSheetPx(12));

  reason_ = new CashReasonField([this] { render(); });
  column->addWidget(reason_);

  // Must exist before the field, the quick amounts and the keypad, which all take this one
  // controller. An edit from any of them therefore reaches the same changed handler below.
  amount_ = new TextController({}, this);
  field_ = new PaymentTextFieldWidget(amount_);
  field_->setObjectName(u"cashOutAmountField"_s);
  field_->setLabel(kitText("payment.amount"));
  field_->setHighlighted(true);
  column->addWidget(field_);

  // A phone has no quick amounts.
  if (!kitIsSmallDevice()) {
    quick_ = withdrawQuickRow(deps_.currency, amount_, u"cashOutQuickAmounts"_s);
    column->addWidget(quick_);
  }

  keypad_ = cashSheetKeypad(amount_, deps_.currency, field_, "cashOutKeypad");
  // The stretch of 1 gives the keypad the height that the other rows leave over.
  column->addWidget(keypad_, 1);

  confirm_ = cashSheetConfirm("cashOutConfirm", [this] {
    runReporting(handleWithdrawal(), u"CashOutBottomSheet.handleWithdrawal"_s);
  });
  confirm_->setDefaultFor(this);
  column->addWidget(confirm_);

  // Tab: the reason, the amount's clear, the quick amounts, Confirm.
  QWidget* previous = reason_->field()->editor();
  QWidget::setTabOrder(previous, field_->input());
  previous = field_->clearButton();
  QWidget::setTabOrder(field_->input(), previous);
  // Each button is chained after the one before it. With no quick amounts the loop does nothing
  // and the clear button leads straight to Confirm.
  for (SuggestButtonWidget* button : quickAmounts()) {
    QWidget::setTabOrder(previous, button);
    previous = button;
  }
  QWidget::setTabOrder(previous, confirm_);
  setFocusProxy(reason_->field()->editor());

  // A signal with the same text as last time is ignored, so amountValid_ is judged anew only when
  // the text really changes. Deleting a typed amount makes cents() 0 and so brings up the error.
  connect(amount_, &TextController::changed, this, [this] {
    if (amount_->text() == lastAmount_) return;
    lastAmount_ = amount_->text();
    amountValid_ = cents() > 0;
    render();
  });
  render();
}

CashOutBottomSheet::~CashOutBottomSheet() {
  // busy_ is true only while a send is pending, so a sheet destroyed in the middle of one does not
  // leave the loader up until the answer comes.
  if (busy_) LoadingOverlay::instance().hide();
}

std::vector<SuggestButtonWidget*> CashOutBottomSheet::quickAmounts() const {
  // There is no quick row on a phone, so the tab order code gets an empty list there.
  if (!quick_) return {};
  const auto found = quick_->findChildren<SuggestButtonWidget*>();
  return {found.begin(), found.end()};
}

double CashOutBottomSheet::cents() const {
  return cashSheetCents(amount_, deps_.currency);
}

void CashOutBottomSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Queued, so the focus is set after the show event has been handled. With this as the context
  // object, Qt drops the call if the sheet is destroyed first.
  QMetaObject::invokeMethod(
      this, [this] { reason_->field()->editor()->setFocus(Qt::OtherFocusReason); },
      Qt::QueuedConnection);
}

// The error follows amountValid_, while Confirm looks at cents() itself, so the button can be
// inactive at zero without an error showing. Call this after a change to busy_, the amount or the
// reason.
void CashOutBottomSheet::render() {
  field_->setError(amountValid_ ? std::nullopt
                                : std::optional<QString>(kitText("common.amountInvalid")));
  confirm_->setInactive(busy_ || cents() <= 0 || reason_->text().isEmpty());
}

QCoro::Task<> CashOutBottomSheet::handleWithdrawal() {
  // The amount and reason are copied before the send, so the result given to onSuccess matches the
  // request even if the inputs change while it is pending.
  const double cents = this->cents();
  const QString reason = reason_->text();
  // The same conditions as in render(), checked again here so that the send does not depend on the
  // button's state.
  if (busy_ || cents <= 0 || reason.isEmpty()) co_return;
  QPointer<CashOutBottomSheet> self(this);
  const ShiftAddWithdrawalRequest request =
      payOutRequest(userOf(deps_), reason, amount_->text(), deps_.currency);
  const bool taken = co_await sendFromCashSheet(
      this,
      [this](bool busy) {
        busy_ = busy;
        render();
      },
      [holder = deps_.holder, request](Completion done) {
        // The lambda owns a reference to the holder and a copy of the request, so neither depends
        // on the sheet surviving the send.
        return holder->addWithdrawal(std::move(done), request);
      });
  // this may be gone after the await, so self is tested before any member is read.
  if (!self || !taken) co_return;
  const WithdrawResult result{cents, reason, userNameOf(deps_)};
  // Copied out, like the result, before the pop, which may destroy the sheet. After popOf only
  // locals are used.
  const auto onSuccess = onSuccess_;
  Navigator::popOf(this);
  if (onSuccess) onSuccess(result);
}

// ---- cash count ---------------------------------------------------------------------------------

CashCountBottomSheet::CashCountBottomSheet(CashSheetDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"cashCountSheet"_s);
  // The net cash as the sheet opens; a later reload does not move it.
  const std::optional<Shift>& shift = deps_.holder->state().shift;
  // With no shift the expected cash is 0, so whatever is counted shows as over.
  expected_ = shift ? shift->netCash : 0;
  // The count starts at zero, so the difference starts at minus the expected cash: with 12000
  // cents expected the sheet opens at -12000, shown as 12000 short.
  overAndShort_ = -expected_;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(cashSheetPx(24), 0, cashSheetPx(24), cashSheetPx(12));
  column->setSpacing(cashSheetPx(16));

  amount_ = new TextController(formatInputCurrency(u"0"_s, deps_.currency), this);
  field_ = new PaymentTextFieldWidget(amount_);
  field_->setObjectName(u"cashCountAmountField"_s);
  field_->setLabel(kitText("payment.amount"));
  field_->setHighlighted(true);
  column->addWidget(field_);

  // Adds one row of label and value. The pointers are taken by reference, so the same lambda can
  // fill members or a local.
  const auto line = [&](ThemedLabel*& label, ThemedLabel*& value, const char* name) {
    auto* row = new QHBoxLayout;
    label = new ThemedLabel(QString(), TextRole::bodyLarge);
    value = new ThemedLabel(QString(), TextRole::titleMedium);
    value->setObjectName(QString::fromLatin1(name));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label, 1);
    row->addWidget(value);
    column->addLayout(row);
  };
  // A local is enough, as this text is set once; the other row's label is a member because
  // render() rewrites it.
  ThemedLabel* netCashLabel = nullptr;
  line(netCashLabel, netCash_, "cashCountNetCash");
  netCashLabel->setText(kitText("common.netCash"));
  netCash_->setText(formatCurrency(expected_));
  line(overShortLabel_, overShortValue_, "cashCountOverShort");
  overShortLabel_->setObjectName(u"cashCountOverShortLabel"_s);

  reason_ = new CashReasonField([this] { render(); });
  column->addWidget(reason_);

  keypad_ = cashSheetKeypad(amount_, deps_.currency, field_, "cashCountKeypad");
  column->addWidget(keypad_, 1);

  confirm_ = cashSheetConfirm("cashCountConfirm", [this] {
    runReporting(updateCashCount(), u"CashCountBottomSheet.updateCashCount"_s);
  });
  confirm_->setDefaultFor(this);
  column->addWidget(confirm_);

  QWidget::setTabOrder(field_->input(), field_->clearButton());
  QWidget::setTabOrder(field_->clearButton(), reason_->field()->editor());
  QWidget::setTabOrder(reason_->field()->editor(), confirm_);
  // Focus starts at the reason, although the amount comes first in the tab order.
  setFocusProxy(reason_->field()->editor());

  connect(amount_, &TextController::changed, this, [this] {
    // Emptied, by the clear icon or the keypad, the count is zero again.
    if (amount_->text().isEmpty()) {
      // Setting the text raises changed again, and that second pass, now with text, works out the
      // difference. The early return keeps this pass from doing so with the empty text.
      amount_->setText(formatInputCurrency(u"0"_s, deps_.currency));
      return;
    }
    // Counted minus expected, in cents: 15000 counted against 12000 gives 3000, over; 9500 gives
    // -2500, short.
    overAndShort_ = cashSheetCents(amount_, deps_.currency) - expected_;
    render();
  });
  render();
}

CashCountBottomSheet::~CashCountBottomSheet() {
  if (busy_) LoadingOverlay::instance().hide();
}

void CashCountBottomSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QMetaObject::invokeMethod(
      this, [this] { reason_->field()->editor()->setFocus(Qt::OtherFocusReason); },
      Qt::QueuedConnection);
}

void CashCountBottomSheet::render() {
  // The sign picks the word and the value is shown without it, so -2500 reads as short with the
  // amount of 2500 cents. Exactly 0 gets the neutral label.
  overShortLabel_->setText(overAndShort_ < 0   ? kitText("common.short")
                           : overAndShort_ > 0 ? kitText("common.over")
                                               : kitText("shift.shortOrOver"));
  overShortValue_->setText(formatCurrency(std::abs(overAndShort_)));
  // Only the reason is required here. A count of zero can be confirmed, unlike a pay out of zero.
  confirm_->setInactive(busy_ || reason_->text().isEmpty());
}

QCoro::Task<> CashCountBottomSheet::updateCashCount() {
  const QString reason = reason_->text();
  if (busy_ || reason.isEmpty()) co_return;
  QPointer<CashCountBottomSheet> self(this);
  // The request carries the typed amount and the reason, not the difference shown on the sheet.
  const ShiftAddCashCountRequest request =
      quickCashCountRequest(userOf(deps_), amount_->text(), reason, deps_.currency);
  const bool taken = co_await sendFromCashSheet(
      this,
      [this](bool busy) {
        busy_ = busy;
        render();
      },
      [holder = deps_.holder, request](Completion done) {
        return holder->addCashCount(std::move(done), request);
      });
  if (!self || !taken) co_return;
  // The toast outlives the sheet: it goes over the navigator the sheet leaves.
  QPointer<QWidget> host = rootNavigatorOf(this);
  Navigator::popOf(this);
  if (host)
    ToastContainer::showSuccess(host, kitText("common.updateCashCountSuccess"),
                                kitText("common.notification"));
}

// ---- opening ------------------------------------------------------------------------------------

namespace {

// On a phone a cash sheet takes half the screen's height at least, `most` of it at most.
void phoneSheetHeight(SheetOptions& options, double most) {
  // On larger devices the options stay as they are, without height limits from here.
  if (!kitIsSmallDevice()) return;
  const int height = Scale::instance().windowSize().height();
  // For a window 800 high, the pay out's 0.8 gives 400 to 640 and the cash count's 0.9 gives 400
  // to 720.
  options.boxConstraints = BoxConstraints{.minHeight = height * 0.5, .maxHeight = height * most};
}

}  // namespace

// The bool from the sheet is dropped; the caller learns of a pay out through onSuccess, which is
// not called when the sheet is dismissed or the send fails.
QCoro::Task<> ShiftModal::showCashOutModal(QWidget* context, CashSheetDeps deps,
                                           std::function<void(WithdrawResult)> onSuccess) {
  SheetOptions options;
  options.title = kitText("shift.cashOut");
  phoneSheetHeight(options, 0.8);
  (void)co_await BaseBottomSheet::show<bool>(
      context, new CashOutBottomSheet(std::move(deps), std::move(onSuccess)), std::move(options));
}

// Takes no success callback: the sheet shows its own toast, and the caller is not told whether a
// count was saved.
QCoro::Task<> ShiftModal::showCashCountModal(QWidget* context, CashSheetDeps deps) {
  SheetOptions options;
  options.title = kitText("common.cashCount");
  phoneSheetHeight(options, 0.9);
  (void)co_await BaseBottomSheet::show<bool>(context, new CashCountBottomSheet(std::move(deps)),
                                             std::move(options));
}

}  // namespace zelmora
