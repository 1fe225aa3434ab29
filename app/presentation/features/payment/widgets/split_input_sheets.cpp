/*
 * Builds the two keypad sheets that edit one split row and keeps them in step with the shared
 * bloc. Both get the same frame from buildSplitSheet, in which keypad, hardware keys and quick
 * values all end up in one text controller. They differ in when the bloc hears of it: the amount
 * sheet sends its value on Confirm and waits for the answer, while the cash sheet sends each
 * changed text and lets the resulting state decide whether Confirm is active. The fields hold
 * currency units, so amounts in cents are converted on the way in and out.
 */
#include "app/presentation/features/payment/widgets/split_input_sheets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/basekit/text_controller.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/general_setting.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/payment/payment_error_type.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/payment_state.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kSplitSheetGap = 12;
constexpr double kSplitShortcutGap = 8;
constexpr double kSplitQuickSlide = 12;

// The field's text in currency units; 0 when it does not parse.
double splitFieldUnits(const TextController* field, Currency currency) {
  bool ok = false;
  const double value = cleanTextInputCurrency(field->text(), currency).toDouble(&ok);
  // Unreadable text gives 0 without any signal, so the amount sheet then sends 0 cents and leaves
  // the verdict to the bloc.
  return ok ? value : 0;
}

void writeSplitField(TextController* field, double units, Currency currency) {
  field->setText(formatInputCurrency(roundWithCurrency(units, currency), currency));
}

// Dong has no minor unit, so its keypad gets the thousand key where other currencies get the
// decimal one.
KeyboardLFnType splitKeyType(Currency currency) {
  return currency == Currency::vnd ? KeyboardLFnType::thousand : KeyboardLFnType::decimal;
}

ButtonContainer* splitConfirmButton(std::function<void()> onTap) {
  ButtonContainer::Options options;
  options.height = 48;
  options.throttleTag = u"split-input-confirm"_s;
  auto* button = new ButtonContainer(kitText("common.confirm"), std::move(onTap), options);
  button->setObjectName(u"confirm"_s);
  return button;
}

// What both sheets are made of, top to bottom: the field, `middle` (the quick values), the
// keypad typing into the field, and Confirm (Return presses it).
struct SplitSheetParts {
  TextController* text;
  PaymentTextFieldWidget* field;
  NumericKeyboardController* keypad;
  ButtonContainer* confirm;
};

// Field and keypad must share one controller, or the keypad would type into a text that isn't
// shown. Hardware keys are passed on to the keypad, so both ways of typing follow the same rules.
// The raw keypad pointer in the handlers relies on field and keypad living together in the sheet.
SplitSheetParts buildSplitSheet(QWidget* sheet, const QString& fieldName, Currency currency,
                                QWidget* middle, std::function<void()> onConfirm) {
  SplitSheetParts parts;
  parts.text = new TextController({}, sheet);
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(kSplitSheetGap)));
  parts.field = new PaymentTextFieldWidget(parts.text);
  parts.field->setObjectName(fieldName);
  parts.field->setHighlighted(true);
  column->addWidget(parts.field);
  column->addWidget(middle);
  parts.keypad = new NumericKeyboardController(parts.text, splitKeyType(currency), true);
  parts.keypad->setObjectName(u"keypad"_s);
  parts.keypad->setCurrency(currency);
  column->addWidget(parts.keypad, 1);
  NumericKeyboardController* keypad = parts.keypad;
  parts.field->setKeyHandlers([keypad](const QString& key) { keypad->type(key); },
                              [keypad] { keypad->typeRemove(); });
  keypad->setDisplay(parts.field->input());
  parts.confirm = splitConfirmButton(std::move(onConfirm));
  parts.confirm->setDefaultFor(sheet);
  column->addWidget(parts.confirm);
  sheet->setFocusProxy(parts.field->input());
  return parts;
}

void closeSplitSheet(QWidget* sheet, bool result) {
  // Without a navigator around the sheet nothing happens.
  if (auto* navigator = Navigator::of(sheet)) navigator->pop(result);
}

}  // namespace

std::optional<double> splitEqualShare(const SplitPaymentState& state, Currency currency) {
  const double unpaid = state.unpaidAmount();
  int count = 0;
  // A row whose paid flag is unset counts as unpaid. With no unpaid row the function leaves before
  // dividing by zero.
  for (const SplitPayment& row : state.splitPayments)
    if (!row.isPaid.value_or(false)) ++count;
  if (count == 0) return std::nullopt;
  // Cents per whole unit the currency can be handed over in.
  const double unit = currency == Currency::vnd ? 100 : 1;
  // Rounding down keeps the shares from adding up to more than is owed. 1000 cents over three rows
  // give 333 each, with one cent left over. For dong, 100000 cents over three rows give
  // floor(333.33) * 100 = 33300. A single unpaid row with 1000 cents gets the whole, so there is
  // no share to offer beside the remaining amount.
  const double share = std::floor(unpaid / count / unit) * unit;
  if (share == unpaid) return std::nullopt;
  return share;
}

// ---- amount ---------------------------------------------------------------------------------

SplitAmountInputBottomSheet::SplitAmountInputBottomSheet(SplitPayment row,
                                                         std::shared_ptr<SplitPaymentBloc> bloc,
                                                         std::shared_ptr<SettingCubit> setting,
                                                         QWidget* parent)
    : QWidget(parent),
      row_(std::move(row)),
      bloc_(std::move(bloc)),
      currency_(setting->state().currency) {
  setObjectName(u"splitAmountSheet"_s);
  shortcutRow_ = new QWidget;
  shortcutRow_->setObjectName(u"shortcuts"_s);
  shortcutLayout_ = new QHBoxLayout(shortcutRow_);
  shortcutLayout_->setContentsMargins(0, 0, 0, 0);
  shortcutLayout_->setSpacing(Scale::px(Scale::w(kSplitShortcutGap)));
  const SplitSheetParts parts =
      buildSplitSheet(this, u"amountField"_s, currency_, shortcutRow_, [this] { confirm(); });
  text_ = parts.text;
  field_ = parts.field;
  keypad_ = parts.keypad;
  confirm_ = parts.confirm;

  // A row without an amount leaves the field empty instead of showing a zero.
  if (row_.amount > 0) writeSplitField(text_, convertDollar(row_.amount), currency_);
  bindState(this, *bloc_, [this](const SplitPaymentState& s) { render(s); });
}

SplitAmountInputBottomSheet::~SplitAmountInputBottomSheet() = default;

// Queued, so the focus moves after the current show handling is over. The sheet is the context
// object, which drops the call if the sheet is destroyed first.
void SplitAmountInputBottomSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The amount takes the focus, not the sheet's close button: Return confirms what it holds.
  QMetaObject::invokeMethod(
      this, [this] { field_->input()->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

std::vector<SuggestButtonWidget*> SplitAmountInputBottomSheet::shortcuts() const {
  std::vector<SuggestButtonWidget*> buttons;
  for (int i = 0; i < shortcutLayout_->count(); ++i)
    if (auto* b = qobject_cast<SuggestButtonWidget*>(shortcutLayout_->itemAt(i)->widget()))
      buttons.push_back(b);
  return buttons;
}

void SplitAmountInputBottomSheet::render(const SplitPaymentState& state) {
  const std::pair<std::optional<double>, double> wanted{splitEqualShare(state, currency_),
                                                        state.unpaidAmount()};
  // A state that changes neither sum must not rebuild the row, as that would destroy a button that
  // may hold the focus. shown_ starts empty, so the first state always builds it.
  if (shown_ == wanted) return;
  shown_ = wanted;
  // Deleting a layout item leaves its widget alive, so both are deleted. Deleting at once relies
  // on a shortcut's tap only writing the field: if it added a bloc event, the new state could
  // destroy the button in the middle of its own tap.
  while (QLayoutItem* item = shortcutLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto add = [this](const char* key, const char* name, double cents) {
    auto* button = new SuggestButtonWidget(
        SuggestValue::splitAmount(kitText(key), cents),
        [this, cents] { writeSplitField(text_, convertDollar(cents), currency_); });
    button->setObjectName(QString::fromLatin1(name));
    shortcutLayout_->addWidget(button, 1);
  };
  if (wanted.first) add("common.equally", "equally", *wanted.first);
  add("payment.remaining", "remaining", wanted.second);
  // Tab goes field, shortcuts, keypad, Confirm.
  QWidget* previous = field_->clearButton();
  // New buttons join the end of the tab chain, so they are linked in again after each rebuild.
  for (SuggestButtonWidget* button : shortcuts()) {
    QWidget::setTabOrder(previous, button);
    previous = button;
  }
}

void SplitAmountInputBottomSheet::confirm() {
  const double cents = Ex::toCent(splitFieldUnits(text_, currency_));
  // The answer may come after the sheet is gone, so the callback holds a QPointer and gives up
  // when it is null. An error leaves the sheet open with its text for another try. A field reading
  // 12.50 is sent as 1250.
  QPointer<SplitAmountInputBottomSheet> self(this);
  bloc_->add(SplitUpdateAmountEvent{
      .amount = cents, .id = row_.id, .callback = [self](std::optional<QString> error) {
        if (!self) return;
        if (!error) {
          closeSplitSheet(self, true);
          return;
        }
        ToastContainer::showError(self,
                                  paymentErrorMessage(*error, kitText("common.networkFailed")),
                                  kitText("common.notification"));
      }});
}

// ---- cash -----------------------------------------------------------------------------------

SplitCashReceivedInputBottomSheet::SplitCashReceivedInputBottomSheet(
    double startCash, QString rowId, std::shared_ptr<SplitPaymentBloc> bloc,
    std::shared_ptr<SettingCubit> setting, std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent),
      rowId_(std::move(rowId)),
      bloc_(std::move(bloc)),
      currency_(setting->state().currency) {
  setObjectName(u"splitCashSheet"_s);
  quick_ = new QWidget;
  quick_->setObjectName(u"quickAmounts"_s);
  auto* rows = new QVBoxLayout(quick_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(Scale::px(Scale::w(kSplitShortcutGap)));
  QHBoxLayout* row = nullptr;
  const std::vector<double> amounts = suggestMoneys(currency_);
  for (size_t i = 0; i < amounts.size(); ++i) {
    // The first button and every third one after it open a new row, so row is set before its first
    // use. Five amounts would give rows of three and two, the two sharing the full width.
    if (i % 3 == 0) {
      row = new QHBoxLayout;
      row->setSpacing(Scale::px(Scale::w(kSplitShortcutGap)));
      rows->addLayout(row);
    }
    const double amount = amounts[i];
    auto* button = new SuggestButtonWidget(SuggestValue::cashReceived(amount, false),
                                           [this, amount] { onQuickCash(amount); });
    row->addWidget(button, 1);
    fadeSlideIn(button, PaymentInputWidget::kQuickEntrance, kSplitQuickSlide, timers);
  }
  const SplitSheetParts parts =
      buildSplitSheet(this, u"cashField"_s, currency_, quick_, [this] { confirm(); });
  text_ = parts.text;
  field_ = parts.field;
  keypad_ = parts.keypad;
  confirm_ = parts.confirm;
  QWidget* previous = field_->clearButton();
  for (SuggestButtonWidget* button : quickAmounts()) {
    QWidget::setTabOrder(previous, button);
    previous = button;
  }

  // The row's cash starts at its amount and follows every keystroke, Confirm or not.
  bloc_->add(SplitUpdateCashAdvanceEvent{.cashAdvance = startCash, .id = rowId_});
  // The listener is connected only after this fill, so the start amount isn't sent a second time.
  // lastText_ takes the formatted text, against which the listener compares.
  writeSplitField(text_, startCash, currency_);
  lastText_ = text_->text();
  connect(text_, &TextController::changed, this, [this] {
    if (text_->text() == lastText_) return;
    lastText_ = text_->text();
    // Cash goes to the bloc in currency units, unlike the row's amount in cents; confirm converts
    // it before comparing.
    bloc_->add(SplitUpdateCashAdvanceEvent{.cashAdvance = read(), .id = rowId_});
  });
  bindState(this, *bloc_, [this](const SplitPaymentState& s) { render(s); });
}

SplitCashReceivedInputBottomSheet::~SplitCashReceivedInputBottomSheet() = default;

std::vector<SuggestButtonWidget*> SplitCashReceivedInputBottomSheet::quickAmounts() const {
  // findChildren follows the child order, here the order of creation and so of the amounts, as
  // long as no button is raised.
  const auto found = quick_->findChildren<SuggestButtonWidget*>();
  return {found.begin(), found.end()};
}

double SplitCashReceivedInputBottomSheet::read() const {
  return splitFieldUnits(text_, currency_);
}

void SplitCashReceivedInputBottomSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The cash field takes the focus at once, after the sheet's frame has taken it.
  QMetaObject::invokeMethod(
      this, [this] { field_->input()->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void SplitCashReceivedInputBottomSheet::render(const SplitPaymentState& state) {
  // Judged on the bloc's row, not on the text, so error and button follow once a keystroke's event
  // has been handled.
  const bool valid = state.validateCashAdvance(rowId_, currency_);
  field_->setError(valid ? std::nullopt : std::optional<QString>(kitText("common.amountInvalid")));
  confirm_->setInactive(!valid);
}

void SplitCashReceivedInputBottomSheet::confirm() {
  // While the question is open, another Return or tap must not stack a second dialog.
  if (asking_) return;
  const SplitPaymentState state = bloc_->state();
  const auto row = std::find_if(state.splitPayments.begin(), state.splitPayments.end(),
                                [this](const SplitPayment& r) { return r.id == rowId_; });
  // A row no longer in the state has nothing to compare, so the sheet simply closes. The end check
  // must come first, as the second test reads the row.
  if (row == state.splitPayments.end() ||
      !largeChangeOf(row->amount, Ex::toCent(row->cashAdvance), currency_)) {
    closeSplitSheet(this, true);
    return;
  }
  // A slip of the keys must not reach the drawer: the change is shown and confirmed first.
  asking_ = true;
  // For a row of 2350 cents and 100 in cash this is 10000 - 2350 = 7650 cents.
  const double change = Ex::toCent(row->cashAdvance) - row->amount;
  QPointer<SplitCashReceivedInputBottomSheet> self(this);
  // The coroutine can outlive this call and the lambda object, so it captures nothing and takes
  // parameters, which are kept in its own frame; captures would dangle after a suspension.
  // confirmed lives in that frame too, so the dialog's callback can set it by reference.
  auto ask = [](QPointer<SplitCashReceivedInputBottomSheet> self,
                QString message) -> QCoro::Task<> {
    bool confirmed = false;
    co_await handleConfirmDialog(self, std::move(message), [&confirmed] { confirmed = true; });
    // The sheet may be gone once the dialog is answered. asking_ is cleared for either answer, so
    // after a refusal Confirm works again.
    if (!self) co_return;
    self->asking_ = false;
    if (confirmed) closeSplitSheet(self, true);
  };
  unawaited(ask(self, t().payment().confirmLargeChange(
                          {.change = formatCurrency(change, {.currency = currency_})})));
}

// The first tap replaces the prefilled or typed cash, later taps add to it: from 23.50, a tap on
// 50 gives 50, then one on 20 gives 70. The bloc hears of it through the text listener; if the
// text stays the same, the row already holds that cash.
void SplitCashReceivedInputBottomSheet::onQuickCash(double amount) {
  writeSplitField(text_, firstQuick_ ? amount : read() + amount, currency_);
  if (!firstQuick_) return;
  firstQuick_ = false;
  // Later taps add, and the buttons say so; relabelled in place while one handles its tap.
  for (SuggestButtonWidget* button : quickAmounts())
    button->mainLabel()->setText(
        suggestTexts(SuggestValue::cashReceived(button->value().value, true)).main);
}

}  // namespace zelmora
