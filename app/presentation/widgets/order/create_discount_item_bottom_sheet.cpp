/*
 * Lets the user put a manual price on one cart line, or take it off, and carries the result into
 * the cart. The two price texts live in fields_, which works out one from the other, while
 * focusField() and onChangeType() change its state and then have render() copy that state to the
 * widgets and the keypad. Confirming runs onCreate(), where decideItemPrice() picks the outcome. A
 * removal, or a discount returned by the server, goes on to onUpdateItem(), which rewrites the
 * line, passes it through the edit step if there is one, adds it to the cart and closes the sheet.
 */
#include "app/presentation/widgets/order/create_discount_item_bottom_sheet.h"
#include "app/data/models/product_ext.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/discount_sheet_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Runs a callback when the watched widget gains focus. It declares no signals or slots, so it
// needs no Q_OBJECT.
class ReasonFocusWatch : public QObject {
 public:
  ReasonFocusWatch(QObject* parent, std::function<void()> onFocus)
      : QObject(parent), onFocus_(std::move(onFocus)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) onFocus_();
    // The event is passed on, not consumed, so the input still handles its own focus change.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onFocus_;
};

}  // namespace

// The price a new discount is counted from. A selected size goes before the product itself. A size
// that already has a manual discount is priced without it, so that a second edit does not discount
// the discounted price again.
double CreateDiscountItemBottomSheet::basePriceOf(const Product& product,
                                                  const PriceSession& session) {
  if (const ProductSize* size = ProductExt::selectedSize(product)) {
    return size->manualDiscount
               ? ProductSizeExt::basePriceWithoutManualDiscount(*size, session)
               : ProductSizeExt::getBasePriceWithDynamic(*size, product.settingPrices, session);
  }
  return ProductExt::basePriceWithoutManualDiscount(product, session);
}

// With sizes but none selected there is no single price to compare with. The result is then empty,
// and decideItemPrice() skips its "unchanged" test.
std::optional<double> CreateDiscountItemBottomSheet::currentPriceOf(const Product& product,
                                                                    const PriceSession& session) {
  if (product.productSizes.empty()) return ProductExt::basePrice(product, session);
  if (const ProductSize* size = ProductExt::selectedSize(product))
    return ProductSizeExt::getBasePriceWithDynamic(*size, product.settingPrices, session);
  return std::nullopt;
}

// Works on its own copy, so the caller's line stays as it was. An empty discount clears the manual
// price. With sizes, each selected size is written and the line's own manualDiscount is left
// alone.
Product CreateDiscountItemBottomSheet::withManualDiscount(
    Product product, const std::optional<DiscountModel>& discount) {
  if (product.productSizes.empty()) {
    product.manualDiscount = discount;
    return product;
  }
  for (auto& size : product.productSizes)
    if (size.isSelected) size.manualDiscount = discount;
  return product;
}

// The initialiser of fields_ reads the members product_ and actions_, not the parameters, which
// have been moved from by then. This relies on both being declared before fields_ in the class.
CreateDiscountItemBottomSheet::CreateDiscountItemBottomSheet(Product product,
                                                             std::optional<QString> approvedById,
                                                             ItemPriceActions actions,
                                                             DiscountSheetContext context,
                                                             QWidget* parent)
    : ScreenBase(parent),
      product_(std::move(product)),
      approvedById_(std::move(approvedById)),
      actions_(std::move(actions)),
      context_(context),
      fields_(new DiscountPriceFields(
          {basePriceOf(product_, actions_.session), context.currency, false}, this)),
      reason_(new TextController({}, this)) {
  setObjectName(u"createDiscountItemBottomSheet"_s);
  if (kitIsSmallDevice()) setMaximumHeight(Scale::px(Scale::sh(0.85)));
  auto* column = discountSheetColumn(this);

  newPriceField_ = new DiscountOutlinedField(
      &fields_->newPrice(), {.hint = kitText("common.newPrice"),
                             .onTap = [this] { focusField(DiscountField::newPrice); }});
  newPriceField_->setObjectName(u"newPrice"_s);
  column->addWidget(newPriceField_);

  // Made before the discount field, which takes it as its suffix. The initial choice is only
  // provisional, as render() sets it from fields_->isPercent().
  toggle_ = new DiscountToggleSwitcher(true, context_.currency,
                                       [this](bool percent) { onChangeType(percent); });
  discountField_ = new DiscountOutlinedField(
      &fields_->discount(), {.hint = kitText("common.discount"),
                             .suffix = toggle_,
                             .onTap = [this] { focusField(DiscountField::discount); }});
  discountField_->setObjectName(u"discount"_s);
  column->addWidget(discountField_);

  reasonField_ = new DiscountOutlinedField(
      reason_,
      {.label = kitText("common.reason"), .hint = kitText("common.reasonHint"), .readOnly = false});
  reasonField_->setObjectName(u"reason"_s);
  // The reason is typed straight into its input, so focus can arrive by click or Tab without
  // onTap. The filter catches both and keeps the highlight right. The sheet owns the watcher.
  reasonField_->input()->installEventFilter(
      new ReasonFocusWatch(this, [this] { focusField(DiscountField::reason); }));
  column->addWidget(reasonField_);

  keypad_ = new DiscountKeypad(context_.currency);
  column->addWidget(keypad_, 1);

  ButtonOptions options;
  options.height = Theme::kIconButtonSize;
  auto* confirm = new ButtonContainer(
      kitText("common.confirm"), [this] { onCreate(); }, options);
  confirm->setObjectName(u"confirmButton"_s);
  confirm->setDefaultFor(this);  // Return in a field (or on the sheet) confirms
  column->addWidget(confirm);

  // The stored manual price: the selected size's before the line's.
  std::optional<double> price;
  QString reason;
  if (product_.manualDiscount) {
    price = product_.manualDiscount->price;
    reason = product_.manualDiscount->reason.value_or(QString());
  }
  // Runs after the line's own discount so that the selected size overrides both price and reason.
  // If the size's discount has no reason, the line's reason is dropped too.
  if (const ProductSize* size = ProductExt::selectedSize(product_); size && size->manualDiscount) {
    price = ProductSizeExt::basePrice(*size, actions_.session);
    reason = size->manualDiscount->reason.value_or(QString());
  }
  if (!reason.isEmpty()) reason_->setText(reason);
  // Only the new price is written here. The discount text follows from the change handler in
  // DiscountPriceFields, as long as the new price is the driving field.
  if (price) fields_->prefillNewPrice(*price);
  // Must stay last: it ends in render(), which uses the toggle, the three fields and the keypad,
  // so all of them have to exist.
  focusField(DiscountField::newPrice);
}

CreateDiscountItemBottomSheet::~CreateDiscountItemBottomSheet() = default;

// Completes when the sheet's route is gone. The bool result is ignored because close() pops
// without a value.
QCoro::Task<> CreateDiscountItemBottomSheet::show(QWidget* context, Product product,
                                                  std::optional<QString> approvedById,
                                                  ItemPriceActions actions,
                                                  DiscountSheetContext session) {
  SheetOptions options;
  options.title = kitText("main.createDiscountItem");
  // The same 0.85 limit is set on the widget in the constructor, so change the two together.
  if (kitIsSmallDevice()) {
    BoxConstraints limits;
    limits.maxHeight = Scale::sh(0.85);
    options.boxConstraints = limits;
  }
  auto* sheet = new CreateDiscountItemBottomSheet(std::move(product), std::move(approvedById),
                                                  std::move(actions), session);
  co_await BaseBottomSheet::show<bool>(context, sheet, std::move(options));
}

void CreateDiscountItemBottomSheet::focusField(std::optional<DiscountField> field) {
  if (field == DiscountField::newPrice || field == DiscountField::discount) {
    // The chosen price field holds the focus, so typed digits go where the keypad types.
    QLineEdit* input =
        (field == DiscountField::newPrice ? newPriceField_ : discountField_)->input();
    // focusWidget() is null until a child of the sheet has been given focus, so until then the
    // keyboard focus is left where it is. The second test avoids focusing an input that already
    // has it.
    if (focusWidget() && !input->hasFocus()) input->setFocus(Qt::OtherFocusReason);
  }
  // The state must change before render(), which reads the highlights and the keypad target from
  // it.
  fields_->setFocus(field);
  render();
}

// changeType() empties both price texts, since the same digits mean something else as a
// percentage. The render() after it gives the keypad the matching keys.
void CreateDiscountItemBottomSheet::onChangeType(bool isPercent) {
  fields_->changeType(isPercent);
  render();
}

// Holds no state of its own, so it can be called at any time after construction and has to be
// called after each change of focus or type.
void CreateDiscountItemBottomSheet::render() {
  const auto& focus = fields_->focus();
  const bool percent = fields_->isPercent();
  toggle_->setChoice(percent);
  newPriceField_->setHighlighted(focus.highlights(DiscountField::newPrice));
  discountField_->setHighlighted(focus.highlights(DiscountField::discount));
  reasonField_->setHighlighted(focus.highlights(DiscountField::reason));
  // The keypad stays: with the reason focused it types into the last price field.
  keypad_->setTarget(focus.discountTarget ? &fields_->discount() : &fields_->newPrice(),
                     focus.keyType(percent), focus.isCurrencyEntry(percent),
                     (focus.discountTarget ? discountField_ : newPriceField_)->input());
}

void CreateDiscountItemBottomSheet::close() {
  if (auto* navigator = Navigator::of(this)) navigator->pop();
}

void CreateDiscountItemBottomSheet::onCreate() {
  const auto decision =
      decideItemPrice(*fields_, reason_->text(), currentPriceOf(product_, actions_.session));
  using Kind = ItemPriceDecision::Kind;
  switch (decision.kind) {
    // Taking the price off needs no request, so it goes straight to the line update with an empty
    // discount.
    case Kind::removeManual:
      onUpdateItem(std::nullopt);
      return;
    case Kind::refused:
      ToastContainer::showError(this, kitText("common.discountInvalid"),
                                kitText("common.notification"));
      return;
    // The price equals the one the line has now, so the sheet closes without touching the cart.
    case Kind::unchanged:
      close();
      return;
    case Kind::send:
      break;
  }
  // Checked before showLoading(), because without a cart holder no request is sent and no callback
  // would follow.
  if (!actions_.cart) return;
  showLoading();
  CreateDiscountItemEvent event;
  // The request carries the line as it was opened. The discount is written into it only after the
  // server has answered.
  event.product = product_;
  event.discount = decision.request;
  event.shopId = context_.shopId;
  event.approvedById = approvedById_;
  event.callback = afterLoading(
      this, [this](std::optional<QString> error, std::optional<DiscountModel> discount) {
        // An answer without a discount counts as a failure too. The sheet stays open with its
        // inputs, so the user can confirm again.
        if (error || !discount) {
          ToastContainer::showError(this, kitText("common.networkFailed"),
                                    kitText("common.notification"));
          return;
        }
        onUpdateItem(discount);
      });
  actions_.cart->add(std::move(event));
}

// The last step of both removal and creation. The replacing of the cart line is kept in a callback
// because the edit step may answer later, or with nothing.
void CreateDiscountItemBottomSheet::onUpdateItem(const std::optional<DiscountModel>& discount) {
  Product updated = withManualDiscount(product_, discount);
  auto replace = guarded([this](std::optional<Product> line) {
    if (!line) return;  // the edit failed: the sheet stays
    // The line is moved into the event, so it must not be read afterwards. The sheet closes even
    // when there is no cart.
    if (actions_.cart) actions_.cart->add(AddItemEvent{std::move(*line), true, {}});
    close();
  });
  if (actions_.editLine) {
    actions_.editLine(std::move(updated), std::move(replace));
  } else {
    // Without an edit step the same callback runs at once with the updated line, so both paths end
    // alike.
    replace(std::optional<Product>(std::move(updated)));
  }
}

}  // namespace zelmora
