/*
 * Edits the manual discount of an order being paid. The constructor fills value_, reason_ and
 * isPercent_ from the given discount; the keypad, the suggestions and the toggle then change them,
 * and render() brings the toggle and keypad in line. onConfirm() has decidePaymentDiscount()
 * choose between removing, creating, updating and refusing, and calls the matching action. Each
 * action gets a completion() that closes the route on success and shows a toast on failure.
 */
#include "app/presentation/widgets/order/discount_at_payment_bottom_sheet.h"
#include "app/common/di/app_handler.h"

#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/discount_sheet_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

DiscountAtPaymentBottomSheet::DiscountAtPaymentBottomSheet(std::optional<Discount> discount,
                                                           std::optional<QString> approvedById,
                                                           PaymentDiscountActions actions,
                                                           DiscountSheetContext context,
                                                           QWidget* parent)
    : ScreenBase(parent),
      approvedById_(std::move(approvedById)),
      actions_(std::move(actions)),
      context_(context),
      value_(new TextController({}, this)),
      reason_(new TextController({}, this)) {
  setObjectName(u"discountAtPaymentBottomSheet"_s);
  // Comes before the widgets are built because the toggle takes isPercent_ as its first choice. A
  // discount that is not a manual one gives no prefill, so its value is not offered for editing.
  const auto fill = paymentDiscountPrefill(discount, context_.currency);
  isPercent_ = fill.isPercent;
  value_->setText(fill.value);
  reason_->setText(fill.reason);

  auto* column = discountSheetColumn(this);
  auto* reasonField = new DiscountOutlinedField(
      reason_, {.label = kitText("common.reason"),
                .hint = kitText("common.reasonHint"),
                .readOnly = false,
                .verticalPadding = AppHandler::instance().isSmallDevice() ? 12.0 : 16.0});
  reasonField->setObjectName(u"reason"_s);
  column->addWidget(reasonField);

  toggle_ = new DiscountToggleSwitcher(isPercent_, context_.currency,
                                       [this](bool percent) { onChangeType(percent); });
  valueField_ = new DiscountOutlinedField(value_, {.suffix = toggle_});
  valueField_->setObjectName(u"value"_s);
  column->addWidget(valueField_);
  column->addWidget(new DiscountSuggestRow([this](int percent) { onSuggest(percent); }));
  keypad_ = new DiscountKeypad(context_.currency);
  column->addWidget(keypad_, 1);

  ButtonOptions options;
  options.height = Theme::kIconButtonSize;
  auto* confirm = new ButtonContainer(
      kitText("common.confirm"), [this] { onConfirm(); }, options);
  confirm->setObjectName(u"confirmButton"_s);
  confirm->setDefaultFor(this);  // Return in a field (or on the sheet) confirms
  column->addWidget(confirm);
  // Needs toggle_, keypad_ and valueField_, so it runs after all three are made.
  render();
}

DiscountAtPaymentBottomSheet::~DiscountAtPaymentBottomSheet() = default;

// Percentages get the dot key. Amounts get the thousand key in dong and the decimal key in other
// currencies.
void DiscountAtPaymentBottomSheet::render() {
  toggle_->setChoice(isPercent_);
  KeyboardLFnType type = KeyboardLFnType::dot;
  if (!isPercent_)
    type =
        context_.currency == Currency::vnd ? KeyboardLFnType::thousand : KeyboardLFnType::decimal;
  keypad_->setTarget(value_, type, !isPercent_, valueField_->input());
}

// The text is cleared because a typed 10 would otherwise turn from 10 percent into an amount of
// 10.
void DiscountAtPaymentBottomSheet::onChangeType(bool isPercent) {
  isPercent_ = isPercent;
  value_->clear();
  render();
}

// A suggestion is a percentage, so it also switches an amount entry over. It does not go through
// onChangeType(), which would clear the text just set.
void DiscountAtPaymentBottomSheet::onSuggest(int percent) {
  value_->setText(QString::number(percent));
  isPercent_ = true;
  render();
}

// Makes a new callback for one request. An empty error means success and pops the route; with an
// error the sheet stays open and keeps its inputs.
Completion DiscountAtPaymentBottomSheet::completion() {
  return afterLoading(this, [this](std::optional<QString> error) {
    if (error) {
      ToastContainer::showError(this, kitText("common.networkFailed"),
                                kitText("common.notification"));
      return;
    }
    if (auto* navigator = Navigator::of(this)) navigator->pop();
  });
}

void DiscountAtPaymentBottomSheet::onConfirm() {
  // Read at confirm time, not taken from the constructor's discount, so the choice between create
  // and update follows what the payment carries now.
  const auto current = actions_.currentDiscount ? actions_.currentDiscount() : std::nullopt;
  auto decision = decidePaymentDiscount(value_->text(), isPercent_, reason_->text(), current,
                                        approvedById_, actions_.baseCents, context_);
  using Kind = PaymentDiscountDecision::Kind;
  if (decision.kind == Kind::refused) {
    ToastContainer::showError(this, kitText("common.discountInvalid"),
                              kitText("common.notification"));
    return;
  }
  // Removing and updating share updateDiscount, so only a creation needs createDiscount. Calling
  // an empty std::function would throw, and returning here also keeps the loading state from
  // starting with no request behind it.
  if (decision.kind == Kind::create ? !actions_.createDiscount : !actions_.updateDiscount) return;
  showLoading();
  switch (decision.kind) {
    case Kind::remove:
      actions_.updateDiscount(std::nullopt, completion());
      break;
    case Kind::create:
      actions_.createDiscount(std::move(decision.create), completion());
      break;
    case Kind::update:
      actions_.updateDiscount(std::move(decision.update), completion());
      break;
    // Already handled by the early return; the case is listed so that the switch covers every
    // kind.
    case Kind::refused:
      break;
  }
}

}  // namespace zelmora
