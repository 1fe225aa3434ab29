/*
 * Takes the cash and tip amounts in two steps: rows that show the amounts of the payment state and
 * open a sheet, and the sheet itself, where one amount is typed or picked. In the sheet the text
 * controller is the single source: the field, the keypad and the quick buttons all work on it, and
 * amount() reads it back. Each change of the text or the payment state runs the check that decides
 * on the error and on Done, which hands the amount to the host. Typed amounts are in currency
 * units while order totals are in cents, so the code converts wherever the two meet.
 */
#include "app/presentation/features/payment/widgets/payment_input_mobile_widget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Strips the currency formatting before parsing. Text that doesn't parse, such as an empty field,
// counts as 0 and not as an error.
double fieldUnits(const TextController* field, Currency currency) {
  bool ok = false;
  const double value = cleanTextInputCurrency(field->text(), currency).toDouble(&ok);
  return ok ? value : 0;
}

// Rounds before formatting, so that what amount() later reads back is the rounded value on
// display.
void writeUnits(TextController* field, double units, Currency currency) {
  field->setText(formatInputCurrency(roundWithCurrency(units, currency), currency));
}

}  // namespace

// ---- rows -----------------------------------------------------------------------------------

PaymentInputButtonWidget::PaymentInputButtonWidget(bool isTip, std::function<void()> onTap,
                                                   QWidget* parent)
    : QWidget(parent), isTip_(isTip) {
  setObjectName(isTip ? u"tipRow"_s : u"cashRow"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(Scale::w(8)));
  row->addWidget(
      new SvgIcon(assetPath(isTip ? u"assets/icons/ic_bill.svg"_s : u"assets/icons/ic_cash.svg"_s),
                  SvgIcon::Options{.width = 24, .height = 24}));
  row->addWidget(new ThemedLabel(kitText(isTip ? "common.printerTip" : "common.received"),
                                 TextRole::titleMedium),
                 1);
  value_ = new ThemedLabel({}, TextRole::titleMedium);
  value_->setObjectName(u"value"_s);
  value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(value_);
  row->addWidget(new SvgIcon(assetPath(u"assets/icons/ic_arrow_right.svg"_s),
                             SvgIcon::Options{.width = 20, .height = 20}));
  // The whole row is wrapped in the tap area, so a tap on the label or the arrow counts as well.
  tap_ = new InkwellWidget(face, std::move(onTap));
  tap_->setObjectName(u"tap"_s);
  outer->addWidget(tap_);
}

void PaymentInputButtonWidget::setValue(const QString& text, bool valid) {
  // A tip row ignores `valid`, so it is never drawn in the error colour. The result is kept for
  // paintEvent, which picks the border by it.
  valid_ = isTip_ || valid;
  value_->setText(text);
  value_->setTextColor(color(valid_ ? AppColors::text : AppColors::destructive));
  update();
}

void PaymentInputButtonWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = Scale::w(1);
  p.setPen(QPen(color(valid_ ? kBorder : AppColors::destructive), w));
  p.setBrush(Qt::white);
  const double r = Scale::r(8);
  // Moves the outline in by half the pen width, since a stroke is centred on its path: with a pen
  // of 2 the path runs 1 inside each edge and the border isn't clipped.
  p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), r, r);
}

PaymentInputGroupMobileWidget::PaymentInputGroupMobileWidget(std::shared_ptr<PaymentBloc> bloc,
                                                             bool withTip,
                                                             std::function<void(bool)> open,
                                                             QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"paymentInputGroup"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(pad);
  // Each row keeps its own copy of `open` and tells it which sheet is wanted: false for cash, true
  // for the tip. `open` must hold a function, as the rows call it untested.
  cash_ = new PaymentInputButtonWidget(false, [open] { open(false); });
  column->addWidget(cash_);
  // Without a tip row tip_ stays unset, which is why render tests it.
  if (withTip) {
    tip_ = new PaymentInputButtonWidget(true, [open] { open(true); });
    column->addWidget(tip_);
  }
  column->addStretch(1);
  bindState(this, *bloc, [this](const PaymentState& s) { render(s); });
}

void PaymentInputGroupMobileWidget::render(const PaymentState& s) {
  // cashAdvance and tip are held in currency units, so the formatter is told not to treat them as
  // cents.
  const CurrencyFormat units{.isCent = false};
  cash_->setValue(formatCurrency(s.cashAdvance, units), s.validCashAdvance());
  if (tip_) tip_->setValue(formatCurrency(s.tip.value_or(0), units), true);
}

// ---- sheet ----------------------------------------------------------------------------------

PaymentInputBottomSheet::PaymentInputBottomSheet(bool isTip, double startAmount,
                                                 OnConfirm onConfirm,
                                                 std::shared_ptr<PaymentBloc> bloc,
                                                 std::shared_ptr<SettingCubit> setting,
                                                 QWidget* parent)
    : QWidget(parent),
      isTip_(isTip),
      onConfirm_(std::move(onConfirm)),
      bloc_(std::move(bloc)),
      currency_(setting ? setting->state().currency : UtilsContext::current().currency()) {
  setObjectName(isTip ? u"tipInputSheet"_s : u"cashInputSheet"_s);
  // Made before the field and the keypad, which are both given this same controller.
  text_ = new TextController({}, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(12)));
  field_ = new PaymentTextFieldWidget(text_);
  field_->setObjectName(u"amountField"_s);
  field_->setHighlighted(true);
  column->addWidget(field_);

  quick_ = new QWidget;
  quick_->setObjectName(u"quickAmounts"_s);
  auto* quickRow = new QHBoxLayout(quick_);
  quickRow->setContentsMargins(0, 0, 0, 0);
  quickRow->setSpacing(Scale::px(Scale::w(8)));
  const PaymentState& s = bloc_->state();
  if (isTip_) {
    const double grandTotal = s.order ? s.order->grandTotal : 0;
    // Without settings there are no percentages, so no buttons are made and the quick row ends up
    // hidden.
    for (int percent : setting ? setting->tipOptions() : std::vector<int>{}) {
      // 15 percent of a grand total of 8000 cents is 1200 cents. The button shows that amount, and
      // a tap converts it to units for the field. The amounts are worked out once, when the sheet
      // is built.
      const double cents = grandTotal * percent / 100;
      auto* button = new SuggestButtonWidget(SuggestValue::tip(percent, cents), [this, cents] {
        writeUnits(text_, convertDollar(cents), currency_);
      });
      button->setObjectName(u"tip%1"_s.arg(percent));
      quickRow->addWidget(button, 1);
    }
  } else {
    // The due amount is in cents and is captured by value, so the button writes exactly the amount
    // it shows.
    const double due = s.total();
    auto* button =
        new SuggestButtonWidget(SuggestValue::splitAmount(kitText("payment.remaining"), due),
                                [this, due] { writeUnits(text_, convertDollar(due), currency_); });
    button->setObjectName(u"remaining"_s);
    quickRow->addWidget(button, 1);
  }
  column->addWidget(quick_);
  // Only once it has a parent: shown before, it would open as a window of its own.
  quick_->setVisible(!quick_->findChildren<SuggestButtonWidget*>().isEmpty());

  // The dong is used without a smaller unit, so its keypad offers the thousands key where other
  // currencies get the decimal one.
  keypad_ = new NumericKeyboardController(
      text_, currency_ == Currency::vnd ? KeyboardLFnType::thousand : KeyboardLFnType::decimal,
      true);
  keypad_->setObjectName(u"keypad"_s);
  keypad_->setCurrency(currency_);
  column->addWidget(keypad_, 1);
  NumericKeyboardController* keypad = keypad_;
  // Keys that reach the field are passed to the keypad, so they edit the text by the same rules as
  // its own buttons.
  field_->setKeyHandlers([keypad](const QString& key) { keypad->type(key); },
                         [keypad] { keypad->typeRemove(); });
  keypad_->setDisplay(field_->input());

  ButtonOptions options;
  options.height = 48;
  options.throttleTag = u"payment-input-done"_s;
  done_ = new ButtonContainer(
      kitText("payment.done"),
      [this] {
        // Reads the amount at the tap. Closing the sheet is left to the host.
        if (onConfirm_) onConfirm_(amount());
      },
      options);
  done_->setObjectName(u"done"_s);
  done_->setDefaultFor(this);
  column->addWidget(done_);
  // Focus given to the sheet goes on to the input inside it.
  setFocusProxy(field_->input());

  // A start of 0 or less leaves the field empty, so no zero has to be deleted first. The start is
  // already in currency units, unlike the cents of the quick buttons, and is written before render
  // is connected.
  if (startAmount > 0) writeUnits(text_, startAmount, currency_);
  connect(text_, &TextController::changed, this, [this] { render(); });
  bindState(this, *bloc_, [this](const PaymentState&) { render(); });
}

PaymentInputBottomSheet::~PaymentInputBottomSheet() = default;

double PaymentInputBottomSheet::amount() const {
  return fieldUnits(text_, currency_);
}

void PaymentInputBottomSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Queued, so the focus is set after the show event has been dealt with. With the sheet as its
  // context, the call is dropped if the sheet is destroyed first.
  QMetaObject::invokeMethod(
      this, [this] { field_->input()->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void PaymentInputBottomSheet::render() {
  // A tip is never refused; cash below what is due only for a card taken on credit.
  const PaymentState& s = bloc_->state();
  const bool credit = s.method && s.method->type == PaymentMethodTypeEnum::credit;
  // Compares in cents, and the exact amount is enough: with 5000 due, 50 typed gives 5000 and
  // passes, while 49.99 gives 4999 and fails. An empty field counts as 0, so it fails for cash as
  // long as something is due.
  const bool valid = isTip_ || credit || Ex::toCent(amount()) >= s.total();
  field_->setError(valid ? std::nullopt : std::optional<QString>(kitText("common.amountInvalid")));
  // Follows the same check as the error text, so the two can't disagree.
  done_->setInactive(!valid);
}

}  // namespace zelmora
