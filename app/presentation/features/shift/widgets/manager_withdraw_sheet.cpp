/*
 * Builds the widgets for taking cash out of a shift and for moving it in or out of the cash safe,
 * and runs their requests. The opening coroutines wait for a manager's approval first and hand the
 * approver's id to a new sheet. In a sheet, the field, the keypad and the quick tiles share one
 * text controller; edits lead to render(), which sets the error texts and Confirm's state. Confirm
 * runs as a coroutine that rechecks the input, sends it through the shared cubit under a loading
 * overlay, and closes the sheet only on success. Both sheets hold a busy flag against a second
 * send, and look at a guarded pointer to themselves after waiting, since they may be gone by then.
 */
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/shift_types.h"
#include "app/presentation/features/shift/widgets/panel_pieces.h"
#include "app/presentation/kit/box_fit.h"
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
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// A cash-safe move's error: the server's text, the generic one for none or "error".
QString genericOr(const QString& error) {
  // Besides an empty text, the bare word "error" counts as no message, as it would tell the user
  // nothing.
  return error.isEmpty() || error == u"error"_s ? kitText("common.somethingWentWrong") : error;
}

}  // namespace

namespace {

// Turns a design width into whole screen pixels, so the spacings here follow the window's scale.
int withdrawPx(double n) {
  return Scale::px(Scale::w(n));
}

// On a phone a sheet takes half the screen's height at least, `most` of it at most.
void phoneSheetHeights(SheetOptions& options, double most) {
  // Other screens keep the options as they came. On a phone 800 high with `most` at 0.9, the sheet
  // is between 400 and 720 high.
  if (!kitIsSmallDevice()) return;
  const double height = Scale::instance().windowSize().height();
  options.boxConstraints = BoxConstraints{.minHeight = height * 0.5, .maxHeight = height * most};
}

// `name` serves twice, as the throttle tag and as the object name, so two buttons that should act
// apart need different names. The primary button uses the kit's own look; the other gets a pale
// fill, a border and a label in the primary colour.
ButtonContainer* dialogButton(const QString& text, bool primary, std::function<void()> onTap,
                              const char* name) {
  ButtonOptions options;
  options.height = 48;
  options.width = 140;
  options.throttleTag = QString::fromLatin1(name);
  ButtonContainer* button = nullptr;
  if (primary) {
    button = new ButtonContainer(text, std::move(onTap), options);
  } else {
    options.decoration = BoxDecoration{.color = color(AppColors::primaryLight),
                                       .borderColor = color(AppColors::primary),
                                       .radius = 12};
    auto* label = new ThemedLabel(text, TextRole::titleSmall, color(AppColors::primary));
    button = new ButtonContainer(label, std::move(onTap), options);
    // This button was built around a label widget, so its text is handed over separately.
    button->setText(text);
  }
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// ---- the cash-safe question --------------------------------------------------------------------

ShiftMgmConfirmDialog::ShiftMgmConfirmDialog(const QString& title, const QString& message,
                                             QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"shiftMgmConfirmDialog"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(withdrawPx(16));
  auto* heading = new ThemedLabel(title, TextRole::titleLarge, color(AppColors::primary));
  heading->setObjectName(u"confirmTitle"_s);
  // A QLabel guesses the format by default and would render text that looks like markup as rich
  // text; plain text shows it letter for letter. The message below needs the same, as it is
  // composed by the caller.
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true);
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  auto* text = new ThemedLabel(message, TextRole::bodyLarge);
  text->setObjectName(u"confirmMessage"_s);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  auto* row = new QHBoxLayout;
  row->setSpacing(withdrawPx(16));
  // The button callbacks hold this guarded pointer, which turns null once the dialog is deleted,
  // so a late tap does nothing.
  QPointer<ShiftMgmConfirmDialog> self(this);
  // Each closes the dialog before its answer is acted on.
  no_ = dialogButton(
      kitText("shiftManagement.no"), false,
      [self] {
        if (self) Navigator::of(self)->pop(false);
      },
      "confirmNo");
  yes_ = dialogButton(
      kitText("shiftManagement.yes"), true,
      [self] {
        if (self) Navigator::of(self)->pop(true);
      },
      "confirmYes");
  row->addStretch(1);
  row->addWidget(no_);
  row->addWidget(yes_);
  row->addStretch(1);
  column->addLayout(row);
  // Focus given to the dialog lands on "Yes".
  setFocusProxy(yes_);
}

// The texts are taken by value because a coroutine may outlive the caller's strings. With outside
// taps and the close icon switched off, the answer normally comes from the two buttons' pop(true)
// and pop(false); an empty optional stands for any other way of closing.
QCoro::Task<std::optional<bool>> ShiftManagementDialog::confirmCashSafeDialog(QWidget* context,
                                                                              QString title,
                                                                              QString message) {
  PopupOptions options;
  options.isDismissible = false;
  options.hasIconClose = false;
  co_return co_await BasePopup::show<bool>(context, new ShiftMgmConfirmDialog(title, message),
                                           options);
}

// ---- the sheet
// -----------------------------------------------------------------------------------

std::vector<double> withdrawQuickAmounts(Currency currency) {
  // These are whole currency units, not cents; a sheet converts to cents only when it reads the
  // amount back.
  const double scale = currency == Currency::vnd ? 1000 : 1;
  return {10 * scale, 20 * scale, 50 * scale, 100 * scale};
}

// The row is returned without a parent, so the caller must put it in a layout or delete it. A tap
// goes through the controller's setText, which makes it take the same route as typed input: the
// field shows it and the sheet's change handler checks it.
QWidget* withdrawQuickRow(Currency currency, TextController* amount, const QString& name) {
  auto* quick = new QWidget;
  quick->setObjectName(name);
  auto* row = new QHBoxLayout(quick);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(withdrawPx(8));
  // The tiles do not own the controller; once it is deleted, a tap is ignored.
  QPointer<TextController> target(amount);
  for (const double units : withdrawQuickAmounts(currency)) {
    // Each callback keeps its own copy of `units`. For dong the second tile rounds and formats
    // 20000, for other currencies 20.
    auto* button =
        new SuggestButtonWidget(SuggestValue::withdrawal(units), [target, units, currency] {
          if (target)
            target->setText(formatInputCurrency(roundWithCurrency(units, currency), currency));
        });
    row->addWidget(button, 1);
  }
  return quick;
}

QString ManagerWithdrawBottomSheet::titleFor(WithdrawalType type) {
  // Any type but a manager withdrawal is labelled as a payout.
  return type == WithdrawalType::managerWithdrawal
             ? kitText("shiftManagement.managerWithdrawAmount")
             : kitText("shiftManagement.payoutAmount");
}

ManagerWithdrawBottomSheet::ManagerWithdrawBottomSheet(
    WithdrawSheetDeps deps, QString approverId, WithdrawalType type,
    std::function<void(WithdrawResult)> onSuccess, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      approverId_(std::move(approverId)),
      type_(type),
      onSuccess_(std::move(onSuccess)) {
  setObjectName(u"managerWithdrawSheet"_s);
  const bool manager = type_ == WithdrawalType::managerWithdrawal;
  auto* column = new QVBoxLayout(this);
  // A phone keeps 16 at each side.
  const int side = kitIsSmallDevice() ? withdrawPx(16) : 0;
  column->setContentsMargins(side, 0, side, 0);
  column->setSpacing(withdrawPx(12));

  // Created before the field, the quick tiles and the keypad, which all take it. It starts empty
  // and belongs to the sheet, so it goes when the sheet does.
  amount_ = new TextController({}, this);
  field_ = new PaymentTextFieldWidget(amount_);
  field_->setObjectName(u"withdrawAmountField"_s);
  field_->setLabel(titleFor(type_));
  field_->setHighlighted(true);
  column->addWidget(field_);

  // A phone has no quick amounts.
  if (!kitIsSmallDevice()) {
    quick_ = withdrawQuickRow(deps_.currency, amount_, u"withdrawQuickAmounts"_s);
    column->addWidget(quick_);
  }

  // Dong gets a thousands key where the other currencies get a decimal one.
  keypad_ = new NumericKeyboardController(
      amount_,
      deps_.currency == Currency::vnd ? KeyboardLFnType::thousand : KeyboardLFnType::decimal, true);
  keypad_->setObjectName(u"withdrawKeypad"_s);
  keypad_->setCurrency(deps_.currency);
  column->addWidget(keypad_, 1);
  // Keys pressed in the field are passed to the keypad, so physical keys and keypad taps edit the
  // amount by one set of rules. The handlers look up keypad_ when they run, not when they are set.
  field_->setKeyHandlers([this](const QString& key) { keypad_->type(key); },
                         [this] { keypad_->typeRemove(); });
  keypad_->setDisplay(field_->input());

  auto* reasonTitle = new ThemedLabel(
      manager ? kitText("shiftManagement.withdrawReason") : kitText("shiftManagement.payoutReason"),
      TextRole::titleSmall);
  reasonTitle->setObjectName(u"withdrawReasonTitle"_s);
  column->addWidget(reasonTitle);
  CustomTextFormFieldOptions reason;
  reason.hintText = kitText("common.reasonHint");
  reason.maxLength = 255;
  // reasonValid_ starts true and changes only here, so the "required" text stays hidden until the
  // user has typed a reason and emptied it again.
  reason.onChanged = [this](const QString& text) {
    reasonText_ = text;
    reasonValid_ = !text.isEmpty();
    render();
  };
  reason_ = new CustomTextFormField(reason);
  reason_->setObjectName(u"withdrawReasonField"_s);
  reason_->setAccessibleName(kitText("common.reason"));
  column->addWidget(reason_);
  reasonError_ = new ThemedLabel(kitText("common.reasonRequired"), TextRole::bodySmall,
                                 color(AppColors::error));
  reasonError_->setObjectName(u"withdrawReasonError"_s);
  column->addWidget(reasonError_);

  ButtonOptions confirm;
  confirm.height = 48;
  confirm.throttleTag = u"managerWithdrawConfirm"_s;
  // Inside this constructor `confirm` is the options object, so the method has to be called
  // through this->.
  confirm_ = new ButtonContainer(
      kitText("common.confirm"), [this] { runReporting(this->confirm(), u"withdraw.confirm"_s); },
      confirm);
  confirm_->setObjectName(u"withdrawConfirm"_s);
  confirm_->setDefaultFor(this);
  column->addWidget(confirm_);
  // Tab: the amount, the quick amounts, the reason, Confirm (the keypad's keys take no Tab stop
  // of their own order here).
  QWidget* previous = field_->clearButton();
  for (SuggestButtonWidget* button : quickAmounts()) {
    QWidget::setTabOrder(previous, button);
    previous = button;
  }
  QWidget::setTabOrder(previous, reason_->editor());
  QWidget::setTabOrder(reason_->editor(), confirm_);
  setFocusProxy(field_->input());

  // lastAmount_ starts empty like the controller, so a change signal that leaves the text as it
  // was does not mark an untouched amount as invalid.
  connect(amount_, &TextController::changed, this, [this] {
    if (amount_->text() == lastAmount_) return;
    lastAmount_ = amount_->text();
    amountValid_ = cents() > 0;
    render();
  });
  // Both valid flags are still true here, so the sheet opens without error texts but with Confirm
  // inactive, as amount and reason are empty.
  render();
}

ManagerWithdrawBottomSheet::~ManagerWithdrawBottomSheet() {
  if (busy_) LoadingOverlay::instance().hide();
}

std::vector<SuggestButtonWidget*> ManagerWithdrawBottomSheet::quickAmounts() const {
  // quick_ stays null on a phone, which gives an empty list.
  if (!quick_) return {};
  const auto found = quick_->findChildren<SuggestButtonWidget*>();
  return {found.begin(), found.end()};
}

double ManagerWithdrawBottomSheet::cents() const {
  bool ok = false;
  const double units = cleanTextInputCurrency(amount_->text(), deps_.currency).toDouble(&ok);
  return ok ? Ex::toCent(units) : 0;
}

void ManagerWithdrawBottomSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Typed digits reach the amount at once.
  QMetaObject::invokeMethod(
      this, [this] { field_->input()->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

// Error texts follow the two flags, which only edits change, while Confirm follows the actual
// values. That is why an untouched sheet can be incomplete without showing an error.
void ManagerWithdrawBottomSheet::render() {
  field_->setError(amountValid_ ? std::nullopt
                                : std::optional<QString>(kitText("common.amountInvalid")));
  reasonError_->setVisible(!reasonValid_);
  confirm_->setInactive(busy_ || cents() <= 0 || reasonText_.isEmpty());
}

// Runs in up to three stages: the cash-safe question, the request, then the outcome. The sheet may
// be deleted during each wait, so members are used afterwards only once `self` has been checked.
QCoro::Task<> ManagerWithdrawBottomSheet::confirm() {
  // Read once, so that the amount named in the question is the amount sent and reported. The
  // conditions behind Confirm's inactive state are tested again below.
  const double cents = this->cents();
  if (busy_ || cents <= 0 || reasonText_.isEmpty()) co_return;
  QPointer<ManagerWithdrawBottomSheet> self(this);
  const QString reason = reasonText_;
  // This copy keeps the cubit alive while its call runs, even if the sheet and its deps_ are gone.
  const std::shared_ptr<ShiftManagementCubit> holder = deps_.holder;
  bool deposit = false;
  // Only a manager withdrawal with an active safe raises the question; a payout goes straight to
  // the request.
  if (type_ == WithdrawalType::managerWithdrawal && holder->isActiveCashSafe()) {
    const CashSafeQuestion ask =
        deps_.ask ? deps_.ask : ShiftManagementDialog::confirmCashSafeDialog;
    const std::optional<bool> answer =
        co_await ask(this, kitText("shiftManagement.withdrawalConfirmDialogTitle"),
                     t().shiftManagement().withdrawalConfirmDialogDescription(
                         {.amount = formatCurrency(cents)}));
    // Closing the question without an answer cancels everything and leaves the sheet as it was.
    // "No" goes on as an ordinary withdrawal, "Yes" turns the move into a safe deposit.
    if (!self || !answer) co_return;
    deposit = *answer;
  }
  // Raised only after the question is settled, so a cancelled question needs no undoing. The
  // render() that follows makes Confirm inactive for the length of the request.
  busy_ = true;
  render();
  LoadingOverlay::instance().show(this);
  // The cubit reports through the completion made here, and the result is read from `caught` after
  // the wait, so `caught` has to live until the call has finished.
  CaughtAnswer caught;
  const Completion done = caught.catcher();
  // Just one of the two calls is made: after "Yes" the amount is recorded as a deposit into the
  // safe, marked as coming from a manager withdrawal, and no withdrawal request is sent.
  if (deposit) {
    co_await holder->addCashSafe(approverId_, done, reason, CashSafeTransactionType::deposits,
                                 cents, CashSafeType::manager_withdraw);
  } else {
    ShiftAddWithdrawalRequest request;
    request.shopId = deps_.shopId ? deps_.shopId() : QString();
    request.reason = reason;
    request.amount = cents;
    request.type = type_;
    request.approvedById = approverId_;
    co_await holder->addManagerWithdrawal(done, std::move(request));
  }
  LoadingOverlay::instance().hide();
  if (!self) co_return;
  // Released before the outcome is looked at, so that after an error the sheet is still open with
  // its input and can be confirmed again.
  busy_ = false;
  render();
  // A closed shift answers nothing: the session's renewal takes over.
  if (!caught.answered) co_return;
  // The two calls word their failures differently: a safe move's text goes through genericOr, a
  // withdrawal's through shiftErrorMessage.
  if (caught.error) {
    QString text;
    if (deposit)
      text = genericOr(*caught.error);
    else
      text = shiftErrorMessage(*caught.error);
    ToastContainer::showError(this, text, kitText("common.notification"));
    co_return;
  }
  const QString message = deposit ? kitText("shiftManagement.cashSafeDepositSuccessfully")
                          : type_ == WithdrawalType::managerWithdrawal
                              ? kitText("common.successfullyWithdrawal")
                              : kitText("shiftManagement.payoutSuccessfully");
  // The toast outlives the sheet: it goes over the navigator the sheet leaves.
  QPointer<QWidget> host = rootNavigatorOf(this);
  // The result and the callback are copied out before the pop, because closing the sheet may
  // delete it along with its members. From the pop on, only locals are used.
  const WithdrawResult result{cents, reason, deps_.userName ? deps_.userName() : QString()};
  const auto onSuccess = onSuccess_;
  Navigator::popOf(this);
  if (host) ToastContainer::showSuccess(host, message, kitText("common.notification"));
  // Called last, with the sheet already popped, so the callback can open a dialog of its own. An
  // empty callback is allowed.
  if (onSuccess) onSuccess(result);
}

// ---- success dialogs
// ------------------------------------------------------------------------------

WithdrawSuccessDialog::WithdrawSuccessDialog(WithdrawalType type, double cents,
                                             std::function<void()> onPrint, QWidget* parent)
    : QWidget(parent) {
  setObjectName(type == WithdrawalType::managerWithdrawal ? u"managerWithdrawalSuccessDialog"_s
                                                          : u"purchasePayoutSuccessDialog"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(withdrawPx(16));
  auto* image = new QLabel;
  image->setPixmap(QPixmap(assetPath(u"assets/images/congratulations.png"_s)));
  image->setAlignment(Qt::AlignCenter);
  column->addWidget(image);
  auto* title = new ThemedLabel(type == WithdrawalType::managerWithdrawal
                                    ? kitText("common.successfullyWithdrawal")
                                    : kitText("shiftManagement.purchasePayoutSuccessfully"),
                                TextRole::headlineSmall);
  title->setObjectName(u"withdrawSuccessTitle"_s);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  amount_ =
      new ThemedLabel(formatCurrency(cents), TextRole::displaySmall, color(AppColors::primary));
  amount_->setObjectName(u"withdrawSuccessAmount"_s);
  amount_->setAlignment(Qt::AlignCenter);
  column->addWidget(amount_);
  print_ = dialogButton(kitText("common.print"), false, std::move(onPrint), "withdrawSuccessPrint");
  // Only Confirm needs the guarded pointer, since it alone closes the dialog; Print is just the
  // caller's callback.
  QPointer<WithdrawSuccessDialog> self(this);
  confirm_ = dialogButton(
      kitText("common.confirm"), true,
      [self] {
        if (self) Navigator::popOf(self);
      },
      "withdrawSuccessConfirm");
  if (kitIsSmallDevice()) {
    // A phone stacks them, each the dialog's width.
    for (ButtonContainer* button : {print_, confirm_}) {
      // dialogButton asks for a width of 140. Lifting the minimum and maximum and letting the
      // button expand makes it fill the column.
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      button->setMinimumWidth(0);
      button->setMaximumWidth(QWIDGETSIZE_MAX);
      column->addWidget(button);
    }
  } else {
    auto* row = new QHBoxLayout;
    row->setSpacing(withdrawPx(16));
    row->addStretch(1);
    row->addWidget(print_);
    row->addWidget(confirm_);
    row->addStretch(1);
    column->addLayout(row);
  }
  setFocusProxy(confirm_);
}

QString WithdrawSuccessDialog::amountText() const {
  return amount_->text();
}

// ---- cash safe

CashSafeBottomSheet::CashSafeBottomSheet(std::shared_ptr<ShiftManagementCubit> holder,
                                         Currency currency, QString approverId, bool deposit,
                                         QWidget* parent)
    : QWidget(parent),
      holder_(std::move(holder)),
      currency_(currency),
      approverId_(std::move(approverId)),
      deposit_(deposit) {
  setObjectName(u"cashSafeSheet"_s);
  // A phone stacks the reason over the amount, 16 by 12 from the edges.
  const bool phone = kitIsSmallDevice();
  // Both layouts are handled as a QBoxLayout, so the code below adds the two halves the same way
  // whether they are stacked or side by side. The casts give the conditional one common type.
  QBoxLayout* halves = phone ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                             : static_cast<QBoxLayout*>(new QHBoxLayout(this));
  if (phone)
    halves->setContentsMargins(withdrawPx(16), withdrawPx(12), withdrawPx(16), withdrawPx(12));
  else
    halves->setContentsMargins(0, 0, 0, 0);
  halves->setSpacing(withdrawPx(24));

  auto* left = new QVBoxLayout;
  left->setSpacing(withdrawPx(12));
  auto* pick =
      new ThemedLabel(kitText("shiftManagement.cashSafeSelectReason"), TextRole::titleSmall);
  left->addWidget(pick);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(withdrawPx(8));
  // The position in this list is the chip's index, and it is relied on elsewhere: render() takes
  // index 2 for "other", and confirm() repeats the list to turn chosen_ back into a reason. A
  // change of order has to be made in all three places.
  const CashSafeReasonType reasons[] = {CashSafeReasonType::drawer_balance,
                                        CashSafeReasonType::tip_payout, CashSafeReasonType::other};
  for (int i = 0; i < 3; ++i) {
    auto* label = new ThemedLabel(cashSafeReasonLabel(reasons[i]), TextRole::titleSmall);
    label->setAlignment(Qt::AlignCenter);
    auto* chip = new InkwellWidget(label, [this, i] { choose(i); });
    // The name must differ for each chip, as choose() uses it as the style sheet's selector.
    chip->setObjectName(u"cashSafeReason_%1"_s.arg(i));
    chip->setMinimumHeight(withdrawPx(phone ? 104 : 124));
    // Lets a custom widget paint the background and border that its style sheet sets.
    chip->setAttribute(Qt::WA_StyledBackground);
    chips->addWidget(chip, 1);
    chips_.push_back(chip);
  }
  left->addLayout(chips);
  other_ = new QWidget;
  auto* otherColumn = new QVBoxLayout(other_);
  otherColumn->setContentsMargins(0, 0, 0, 0);
  otherColumn->addWidget(
      new ThemedLabel(kitText("shiftManagement.cashSafeReasonDescription"), TextRole::titleSmall));
  CustomTextFormFieldOptions reason;
  reason.hintText = kitText("common.reasonHint");
  reason.maxLength = 255;
  reason.onChanged = [this](const QString& text) {
    typed_ = text;
    render();
  };
  reason_ = new CustomTextFormField(reason);
  reason_->setObjectName(u"cashSafeReasonField"_s);
  otherColumn->addWidget(reason_);
  reasonError_ = new ThemedLabel(kitText("common.reasonRequired"), TextRole::bodySmall,
                                 color(AppColors::error));
  reasonError_->setObjectName(u"cashSafeReasonError"_s);
  otherColumn->addWidget(reasonError_);
  left->addWidget(other_);
  left->addStretch(1);
  halves->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  right->setSpacing(withdrawPx(12));
  // Starts as a formatted zero, which is not a valid amount, so Confirm is inactive until
  // something is entered.
  amount_ = new TextController(formatInputCurrency(u"0"_s, currency_), this);
  field_ = new PaymentTextFieldWidget(amount_);
  field_->setObjectName(u"cashSafeAmountField"_s);
  field_->setLabel(deposit_ ? kitText("shiftManagement.depositAmount")
                            : kitText("common.withdrawAmount"));
  field_->setHighlighted(true);
  right->addWidget(field_);
  keypad_ = new NumericKeyboardController(
      amount_, currency_ == Currency::vnd ? KeyboardLFnType::thousand : KeyboardLFnType::decimal,
      true);
  keypad_->setObjectName(u"cashSafeKeypad"_s);
  keypad_->setCurrency(currency_);
  right->addWidget(keypad_, 1);
  field_->setKeyHandlers([this](const QString& key) { keypad_->type(key); },
                         [this] { keypad_->typeRemove(); });
  keypad_->setDisplay(field_->input());
  ButtonOptions confirm;
  confirm.height = 48;
  confirm.throttleTag = u"cashSafeConfirm"_s;
  confirm_ = new ButtonContainer(
      kitText("common.confirm"), [this] { runReporting(this->confirm(), u"cashSafe.confirm"_s); },
      confirm);
  confirm_->setObjectName(u"cashSafeConfirm"_s);
  confirm_->setDefaultFor(this);
  right->addWidget(confirm_);
  halves->addLayout(right, 1);
  setFocusProxy(field_->input());
  connect(amount_, &TextController::changed, this, [this] { render(); });
  // Comes last because it styles the chips and calls render(), which touches the reason box, the
  // field and Confirm; all of them must exist by then.
  choose(0);
}

// The formatting is removed before parsing, and input that does not parse counts as 0, which
// render() and confirm() both reject.
double CashSafeBottomSheet::cents() const {
  bool ok = false;
  const double units = cleanTextInputCurrency(amount_->text(), currency_).toDouble(&ok);
  return ok ? Ex::toCent(units) : 0;
}

// `index` must be 0 to 2, since confirm() uses chosen_ as an array index without a check.
void CashSafeBottomSheet::choose(int index) {
  chosen_ = index;
  // Every chip is restyled so that the one chosen before loses its highlight. The first arg call
  // fills %1 and %2 together and the later ones fill %3 to %5 in turn: with chip 1 chosen,
  // "#cashSafeReason_1" gets a 2px border and the other two 1px.
  for (int i = 0; i < int(chips_.size()); ++i)
    chips_[i]->setStyleSheet(
        u"#%1 { background: %2; border: %3px solid %4; border-radius: %5px; }"_s
            .arg(chips_[i]->objectName(),
                 color(i == chosen_ ? AppColors::primaryLight : AppColors::surface).name())
            .arg(i == chosen_ ? 2 : 1)
            .arg(color(i == chosen_ ? AppColors::primary : AppColors::switchTrackOff).name())
            .arg(Scale::px(Scale::r(12))));
  render();
}

void CashSafeBottomSheet::render() {
  const bool other = chosen_ == 2;
  // The typed reason is kept while another chip is chosen.
  other_->setVisible(other);
  reasonError_->setVisible(other && typed_.isEmpty());
  // Worked out afresh on each call, with no flag for an untouched field, so the starting zero
  // already shows the amount error.
  const bool amountValid = cents() > 0;
  field_->setError(amountValid ? std::nullopt
                               : std::optional<QString>(kitText("common.amountInvalid")));
  // Typed text matters only for "other": with chip 0 or 1 chosen, an empty reason box does not
  // hold Confirm back.
  confirm_->setInactive(busy_ || !amountValid || (other && typed_.isEmpty()));
}

QCoro::Task<> CashSafeBottomSheet::confirm() {
  const double cents = this->cents();
  const CashSafeReasonType reasons[] = {CashSafeReasonType::drawer_balance,
                                        CashSafeReasonType::tip_payout, CashSafeReasonType::other};
  // Built from the chosen chip and the typed text; an empty result stops the move in the check
  // below.
  const QString reason = cashSafeReasonText(reasons[chosen_], typed_);
  if (busy_ || cents <= 0 || reason.isEmpty()) co_return;
  QPointer<CashSafeBottomSheet> self(this);
  // Keeps the cubit alive through the request even if the sheet is deleted meanwhile.
  const auto holder = holder_;
  busy_ = true;
  render();
  LoadingOverlay::instance().show(this);
  CaughtAnswer caught;
  // The sheet's mode sets only the direction; deposits and withdrawals alike are sent as a cash
  // count.
  co_await holder->addCashSafe(
      approverId_, caught.catcher(), reason,
      deposit_ ? CashSafeTransactionType::deposits : CashSafeTransactionType::withdraws, cents,
      CashSafeType::cash_count);
  // Stands before the check of `self`, so the overlay comes down even when the sheet was deleted
  // during the wait.
  LoadingOverlay::instance().hide();
  if (!self) co_return;
  busy_ = false;
  render();
  // Without an answer there is neither success nor error to show, and the sheet stays open with
  // its input.
  if (!caught.answered) co_return;
  if (caught.error) {
    ToastContainer::showError(this, genericOr(*caught.error), kitText("common.notification"));
    co_return;
  }
  // Looked up while the sheet is still in place, since the search starts from it; the success
  // toast then has somewhere to appear after the pop.
  QPointer<QWidget> host = rootNavigatorOf(this);
  Navigator::popOf(this);
  if (host)
    ToastContainer::showSuccess(host,
                                deposit_ ? kitText("shiftManagement.cashSafeDepositSuccessfully")
                                         : kitText("shiftManagement.cashSafeWithdrawSuccessfully"),
                                kitText("common.notification"));
}

// ---- opening
// ----------------------------------------------------------------------------------------

QCoro::Task<> ShiftManagementModal::showManagerWithdrawModal(
    QWidget* context, WithdrawSheetDeps deps, std::shared_ptr<PinVerifier> verifier,
    std::function<void(WithdrawResult)> onSuccess, WithdrawalType type) {
  // The manager's check can take a while and the opening widget may be deleted meanwhile. The
  // sheet is created only if that widget is still there and an approver's id came back.
  QPointer<QWidget> guard(context);
  const QString approver = co_await verifyManagerV2(context, std::move(verifier));
  if (!guard || approver.isEmpty()) co_return;
  SheetOptions options;
  options.title = type == WithdrawalType::managerWithdrawal
                      ? kitText("shiftManagement.managerWithdraw")
                      : kitText("shiftManagement.purchasePayout");
  phoneSheetHeights(options, 0.9);
  co_await BaseBottomSheet::show<bool>(
      guard, new ManagerWithdrawBottomSheet(std::move(deps), approver, type, std::move(onSuccess)),
      std::move(options));
}

QCoro::Task<> ShiftManagementModal::showCashSafeModal(QWidget* context,
                                                      std::shared_ptr<ShiftManagementCubit> holder,
                                                      Currency currency,
                                                      std::shared_ptr<PinVerifier> verifier,
                                                      bool deposit) {
  // Guards the opening widget during the manager's check; without it or an approver, no sheet is
  // created.
  QPointer<QWidget> guard(context);
  const QString approver = co_await verifyManagerV2(context, std::move(verifier));
  if (!guard || approver.isEmpty()) co_return;
  SheetOptions options;
  options.title = deposit ? kitText("shiftManagement.cashSafeDeposit")
                          : kitText("shiftManagement.cashSafeWithdrawal");
  if (kitIsSmallDevice()) {
    // The phone's width, never 800 units wider than its screen.
    phoneSheetHeights(options, 0.95);
  } else {
    // As wide as the larger of 90 % of the window and 800 units.
    BoxConstraints wide;
    // Equal minimum and maximum fix the width. Where a unit is one pixel, a window 1280 wide gives
    // 1152, while one 800 wide gives 800 rather than 720.
    wide.minWidth = std::max(Scale::sw(0.9), double(withdrawPx(800)));
    wide.maxWidth = wide.minWidth;
    options.boxConstraints = wide;
  }
  co_await BaseBottomSheet::show<bool>(
      guard, new CashSafeBottomSheet(std::move(holder), currency, approver, deposit),
      std::move(options));
}

}  // namespace zelmora
