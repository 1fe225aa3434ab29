/*
 * Collects a reason and a value, as a percentage or an amount, and turns them into an order
 * discount. Confirming checks the input through decideOrderDiscount and sends a create event to
 * the discount bloc; a successful answer leads to onSelectDiscount, which puts the new discount on
 * the placed order or in the cart and closes the sheet with true. isPercent_ decides how the value
 * is read, and render must follow each change to it so that the toggle and the keypad agree.
 */
#include "app/presentation/widgets/order/create_discount_bottom_sheet.h"

#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/discount_sheet_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

CreateDiscountBottomSheet::CreateDiscountBottomSheet(std::optional<QString> approvedById,
                                                     OrderDiscountTargets targets,
                                                     DiscountSheetContext context, QWidget* parent)
    : ScreenBase(parent),
      approvedById_(std::move(approvedById)),
      targets_(std::move(targets)),
      context_(context),
      value_(new TextController({}, this)),
      reason_(new TextController({}, this)) {
  setObjectName(u"createDiscountBottomSheet"_s);
  auto* column = discountSheetColumn(this);

  auto* reasonField = new DiscountOutlinedField(
      reason_,
      {.label = kitText("common.reason"), .hint = kitText("common.reasonHint"), .readOnly = false});
  reasonField->setObjectName(u"reason"_s);
  column->addWidget(reasonField);

  // Created before the value field, which takes it as its suffix.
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
      kitText("common.confirm"), [this] { onConfirmDiscount(); }, options);
  confirm->setObjectName(u"confirmButton"_s);
  confirm->setDefaultFor(this);  // Return in a field (or on the sheet) confirms
  column->addWidget(confirm);
  // Needs the toggle, the value field and the keypad, so it runs once all three exist.
  render();
}

CreateDiscountBottomSheet::~CreateDiscountBottomSheet() = default;

QCoro::Task<bool> CreateDiscountBottomSheet::show(QWidget* context,
                                                  std::optional<QString> approvedById,
                                                  OrderDiscountTargets targets,
                                                  DiscountSheetContext session) {
  SheetOptions options;
  options.title = kitText("main.createDiscount");
  options.allowBottomInset = false;
  if (kitIsSmallDevice()) {
    BoxConstraints limits;
    limits.maxHeight = Scale::sh(0.9);
    options.boxConstraints = limits;
  }
  auto* sheet = new CreateDiscountBottomSheet(std::move(approvedById), std::move(targets), session);
  const auto result = co_await BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  // A sheet closed without a result counts as false; true comes only from onSelectDiscount.
  co_return result.value_or(false);
}

void CreateDiscountBottomSheet::render() {
  toggle_->setChoice(isPercent_);
  // A percentage uses the dot key; an amount uses the thousand key for VND and the decimal key for
  // other currencies.
  KeyboardLFnType type = KeyboardLFnType::dot;
  if (!isPercent_)
    type =
        context_.currency == Currency::vnd ? KeyboardLFnType::thousand : KeyboardLFnType::decimal;
  keypad_->setTarget(value_, type, !isPercent_, valueField_->input());
}

void CreateDiscountBottomSheet::onChangeType(bool isPercent) {
  isPercent_ = isPercent;
  // The digits would change meaning with the type: 15 typed as a percentage would otherwise become
  // an amount of 15.
  value_->clear();
  render();
}

// Sets the type directly instead of calling onChangeType, which would clear the number just filled
// in.
void CreateDiscountBottomSheet::onSuggest(int percent) {
  value_->setText(QString::number(percent));
  isPercent_ = true;
  render();
}

void CreateDiscountBottomSheet::onConfirmDiscount() {
  auto request = decideOrderDiscount(value_->text(), isPercent_, reason_->text(), approvedById_,
                                     targets_.baseCents, context_);
  // Refused input leaves the sheet open with its fields unchanged, so it can be corrected.
  if (!request) {
    ToastContainer::showError(this, kitText("common.discountInvalid"),
                              kitText("common.notification"));
    return;
  }
  // onSelectDiscount uses this pointer without checking it; that holds because it is reached only
  // through the event sent below.
  if (!targets_.discounts) return;
  showLoading();
  targets_.discounts->add(CreateDiscountEvent{
      std::move(*request), afterLoading(this, [this](std::optional<QString> error) {
        // On an error the sheet stays open and nothing is applied, so the user can confirm again.
        if (error) {
          ToastContainer::showError(this, kitText("common.networkFailed"),
                                    kitText("common.notification"));
          return;
        }
        onSelectDiscount();
      })});
}

void CreateDiscountBottomSheet::onSelectDiscount() {
  // The answer carries no discount, so it is read from the bloc's state, which must hold it by
  // now; without one the sheet stays open.
  const auto discount = targets_.discounts->state().manualDiscount;
  if (!discount) return;
  // Only one target is changed: while a placed order is being edited the cart is left alone, even
  // when selectOnOrder is not set.
  if (targets_.editsPlacedOrder && targets_.editsPlacedOrder()) {
    if (targets_.selectOnOrder) targets_.selectOnOrder(*discount);
  } else if (targets_.cart) {
    targets_.cart->add(UpdateDiscountEvent{*discount});
  }
  // Popping comes last, after the discount has been handed over, and its true becomes the result
  // of show.
  if (auto* navigator = Navigator::of(this)) navigator->pop(true);
}

}  // namespace zelmora
