/*
 * Runs the discount form over shared state: item_, maxQty_, loading_ and fields_ are changed by
 * the handlers, and render() carries them into the widgets. The constructor builds a spinner page
 * and a form page, then queues refreshOrder(), which swaps in the server's copy of the line and
 * prefills the inputs. Confirming passes through the checks, a question, submitConfirm() and
 * applyItemDiscount(); removing skips the creation step and calls applyItemDiscount() without a
 * discount id. Both paths put the loading overlay up before applyItemDiscount() is reached.
 */
#include "app/presentation/widgets/order/apply_item_discount_bottom_sheet.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/presentation/common/discount/discount_interactor.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/discount_sheet_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Focus moving into a text field is what the flags follow.
class FocusWatch : public QObject {
 public:
  // The parent is the sheet, not the watched input, so the filter belongs to the same object that
  // its callback captures.
  FocusWatch(QObject* parent, std::function<void()> onFocus)
      : QObject(parent), onFocus_(std::move(onFocus)) {}

 protected:
  // Only listens: the base class returns false, so the input still receives the event and takes
  // the focus as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) onFocus_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onFocus_;
};

}  // namespace

// The initializers rely on the declaration order in the class: item_ comes before maxQty_ and
// fields_, so both read the member after the parameter has been moved into it.
ApplyItemDiscountBottomSheet::ApplyItemDiscountBottomSheet(OrderItem item, QString orderId,
                                                           std::optional<QString> approvedById,
                                                           ItemDiscountActions actions,
                                                           DiscountSheetContext context,
                                                           QWidget* parent)
    : ScreenBase(parent),
      item_(std::move(item)),
      orderId_(std::move(orderId)),
      approvedById_(std::move(approvedById)),
      actions_(std::move(actions)),
      context_(context),
      maxQty_(maxDiscountQty(item_.qty)),
      fields_(new DiscountPriceFields({item_.originPrice, context.currency, true}, this)),
      quantity_(new TextController({}, this)),
      reason_(new TextController({}, this)) {
  setObjectName(u"applyItemDiscountBottomSheet"_s);
  // Digits only in the quantity.
  connect(quantity_, &TextController::changed, this, [this] {
    QString digits;
    for (QChar c : quantity_->text())
      if (c.isDigit()) digits += c;
    // Writing back only when something was stripped ends the recursion: setText() may raise
    // changed again, but that pass finds digits only and stops. Entering "1a2" leaves "12".
    if (digits != quantity_->text()) quantity_->setText(digits);
  });

  auto* outer = discountSheetColumn(this);
  pages_ = new QStackedLayout;
  outer->addLayout(pages_, 1);
  auto* spinnerPage = new QWidget;
  auto* spinnerColumn = new QVBoxLayout(spinnerPage);
  auto* spinner = new CircleSpinner(color(AppColors::primary), 32);
  spinner->setObjectName(u"loading"_s);
  spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
  pages_->addWidget(spinnerPage);

  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(12)));
  pages_->addWidget(form);

  quantityField_ = new DiscountOutlinedField(quantity_, {.readOnly = false});
  quantityField_->setObjectName(u"quantity"_s);
  quantityField_->input()->setInputMethodHints(Qt::ImhDigitsOnly);
  // This field can gain the focus by a tap or by Tab, and the filter hears of both; the price
  // fields report through onTap instead.
  quantityField_->input()->installEventFilter(
      new FocusWatch(this, [this] { focusField(DiscountField::quantity); }));
  column->addWidget(quantityField_);

  newPriceField_ = new DiscountOutlinedField(
      &fields_->newPrice(), {.hint = kitText("common.newPrice"),
                             .onTap = [this] { focusField(DiscountField::newPrice); }});
  newPriceField_->setObjectName(u"newPrice"_s);
  column->addWidget(newPriceField_);

  // Built before the discount field, which takes it as its suffix.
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
  reasonField_->input()->installEventFilter(
      new FocusWatch(this, [this] { focusField(DiscountField::reason); }));
  column->addWidget(reasonField_);

  keypad_ = new DiscountKeypad(context_.currency);
  column->addWidget(keypad_, 1);
  // Has the same stretch as the keypad, and render() shows exactly one of the two, so the buttons
  // stay at the bottom either way.
  keyboardRoom_ = new QWidget;  // room for the system keyboard
  keyboardRoom_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  column->addWidget(keyboardRoom_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(Scale::px(Scale::w(12)));
  ButtonOptions deleteOptions;
  deleteOptions.height = Theme::kIconButtonSize;
  deleteOptions.background = color(AppColors::error);
  delete_ = new ButtonContainer(
      kitText("common.delete"), [this] { onRemove(); }, deleteOptions);
  delete_->setObjectName(u"deleteButton"_s);
  buttons->addWidget(delete_, 1);
  ButtonOptions confirmOptions;
  confirmOptions.height = Theme::kIconButtonSize;
  auto* confirm = new ButtonContainer(
      kitText("common.confirm"), [this] { onConfirm(); }, confirmOptions);
  confirm->setObjectName(u"confirmButton"_s);
  confirm->setDefaultFor(this);  // Return in a field (or on the sheet) confirms
  buttons->addWidget(confirm, 1);
  column->addLayout(buttons);

  // With a way to reload, the inputs are filled from the fresh line only.
  loading_ = static_cast<bool>(actions_.loadOrder);
  // Without loadOrder, refreshOrder() returns before its own prefill, so the inputs have to be
  // filled here.
  if (!loading_) hydrateFromExisting();
  render();
  // Deferred to the event loop, so the load starts after the constructor has returned. With this
  // as the context object, the call is dropped if the sheet is destroyed first.
  QTimer::singleShot(0, this, [this] { run(refreshOrder(), u"ApplyItemDiscount.refresh"_s); });
}

ApplyItemDiscountBottomSheet::~ApplyItemDiscountBottomSheet() = default;

QCoro::Task<bool> ApplyItemDiscountBottomSheet::show(QWidget* context, OrderItem item,
                                                     QString orderId,
                                                     std::optional<QString> approvedById,
                                                     ItemDiscountActions actions,
                                                     DiscountSheetContext session) {
  SheetOptions options;
  // The name has to be read here, because item is moved into the sheet on the next step.
  options.title = item.productName.value_or(QString());
  auto* sheet = new ApplyItemDiscountBottomSheet(
      std::move(item), std::move(orderId), std::move(approvedById), std::move(actions), session);
  const auto result = co_await BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  // Closing without a result counts as false.
  co_return result.value_or(false);
}

// Fetches the order again and takes over the line with the same id. The sheet may be destroyed
// during the await, so self is tested on both the normal and the exception path before a member is
// touched. A failed load, or an order without this line, raises no message: the form is filled
// from the line the sheet was opened with.
QCoro::Task<> ApplyItemDiscountBottomSheet::refreshOrder() {
  if (!actions_.loadOrder) co_return;
  QPointer<ApplyItemDiscountBottomSheet> self(this);
  loading_ = true;
  render();
  const QString orderId = orderId_;
  std::optional<OrderItem> fresh;
  try {
    const auto response = co_await actions_.loadOrder(orderId);
    if (!self) co_return;
    if (response.data) {
      // The id must be present as well as equal, since two empty optionals compare equal and a
      // line without an id would match another one.
      for (const auto& line : response.data->orderItems)
        if (line.id && line.id == item_.id) fresh = line;
    }
  } catch (...) {
    if (!self) co_return;
  }
  if (fresh) {
    // item_ goes first, because the maximum and the price rules are derived from it, and
    // hydrateFromExisting() then writes the new maximum into the quantity.
    item_ = std::move(*fresh);
    maxQty_ = maxDiscountQty(item_.qty);
    fields_->setRules({item_.originPrice, context_.currency, true});
  }
  hydrateFromExisting();
  loading_ = false;
  render();
}

// The quantity starts at the maximum, whether or not the line already has a discount. Without a
// usable manual discount the other inputs keep what they hold, and an empty stored reason does not
// overwrite the reason field.
void ApplyItemDiscountBottomSheet::hydrateFromExisting() {
  quantity_->setText(QString::number(maxQty_));
  const auto fill = itemDiscountPrefill(item_.manualDiscount(), context_.currency);
  if (!fill) return;
  if (!fill->reason.isEmpty()) reason_->setText(fill->reason);
  fields_->prefillDiscount(fill->isPercent, fill->discountText);
}

void ApplyItemDiscountBottomSheet::focusField(std::optional<DiscountField> field) {
  if (field == DiscountField::newPrice || field == DiscountField::discount) {
    // The chosen price field holds the focus, so typed digits go where the keypad types.
    QLineEdit* input =
        (field == DiscountField::newPrice ? newPriceField_ : discountField_)->input();
    // QWidget::focusWidget() is null until a child of the sheet has been given the focus, and in
    // that case none is given here. The hasFocus() test avoids setting it again on the same input.
    if (focusWidget() && !input->hasFocus()) input->setFocus(Qt::OtherFocusReason);
  }
  fields_->setFocus(field);
  render();
}

void ApplyItemDiscountBottomSheet::onChangeType(bool isPercent) {
  fields_->changeType(isPercent);
  render();
}

// Can be called at any time after the widgets exist, and has to be called after a change to the
// focus, the discount type, the line or loading_. It writes no input text itself, so calling it
// again does not reset what the cashier entered.
void ApplyItemDiscountBottomSheet::render() {
  pages_->setCurrentIndex(loading_ ? 0 : 1);
  quantityField_->setLabel(kitText("common.quantity") + u" (1 - "_s + QString::number(maxQty_) +
                           u")"_s);
  const auto& focus = fields_->focus();
  const bool percent = fields_->isPercent();
  toggle_->setChoice(percent);
  newPriceField_->setHighlighted(focus.highlights(DiscountField::newPrice));
  discountField_->setHighlighted(focus.highlights(DiscountField::discount));
  reasonField_->setHighlighted(focus.highlights(DiscountField::reason));
  quantityField_->setHighlighted(focus.highlights(DiscountField::quantity));
  // There are just two targets: unless discountTarget is set, the keypad points at the new price,
  // even while the quantity or the reason has the focus. Whether the keypad is seen is decided
  // separately by showsKeypad().
  keypad_->setTarget(focus.discountTarget ? &fields_->discount() : &fields_->newPrice(),
                     focus.keyType(percent), focus.isCurrencyEntry(percent),
                     (focus.discountTarget ? discountField_ : newPriceField_)->input());
  keypad_->setVisible(focus.showsKeypad());
  keyboardRoom_->setVisible(!focus.showsKeypad());
  // Follows the current line, so a refresh can make the button appear or vanish.
  delete_->setVisible(item_.manualDiscount().has_value());
}

void ApplyItemDiscountBottomSheet::showNetworkError() {
  ToastContainer::showError(this, kitText("common.networkFailed"), kitText("common.notification"));
}

// Checks the discount, then the quantity, then the line id. The first failure shows its toast and
// returns, so the question is asked only when all three have passed.
void ApplyItemDiscountBottomSheet::onConfirm() {
  const bool percent = fields_->isPercent();
  const double value = readDiscountValue(fields_->discount().text(), percent, context_.currency);
  if (!isDiscountAllowed(value, percent, item_.originPrice)) {
    ToastContainer::showError(this, kitText("common.discountInvalid"),
                              kitText("common.notification"));
    return;
  }
  const auto qty = validateDiscountQty(quantity_->text(), maxQty_);
  if (!qty) {
    ToastContainer::showError(this, quantityRangeText(maxQty_), kitText("common.notification"));
    return;
  }
  if (!item_.id || item_.id->isEmpty()) {
    showNetworkError();
    return;
  }
  const QString lineId = *item_.id;
  const std::int64_t units = *qty;
  // The line id and the figures are copied into the callback, because this function's locals may
  // be gone by the time the user answers.
  auto onConfirmed = guarded([this, lineId, units, value] {
    run(submitConfirm(lineId, units, value), u"ApplyItemDiscount.confirm"_s);
  });
  run(handleConfirmDialog(this, kitText("common.applyItemDiscountConfirm"), onConfirmed),
      u"ApplyItemDiscount.ask"_s);
}

// The first of two steps: creates the discount and hands its id to applyItemDiscount(). On success
// the overlay stays up for the second step; it is hidden here only when the creation fails or the
// sheet is gone.
QCoro::Task<> ApplyItemDiscountBottomSheet::submitConfirm(QString lineId, std::int64_t qty,
                                                          double value) {
  if (!actions_.discounts) co_return;
  const auto request =
      CreateDiscountRequest::manual(fields_->isPercent(), value, reason_->text().trimmed(),
                                    context_.shopId, approvedById_, context_.now());
  QPointer<ApplyItemDiscountBottomSheet> self(this);
  // A copy of the shared pointer keeps the interactor alive across the await, even if the sheet
  // and its actions_ are destroyed meanwhile.
  auto discounts = actions_.discounts;
  showLoading();
  try {
    const auto response = co_await discounts->createDiscount(request);
    // A reply without a usable id counts as a failure: the second step names the discount by that
    // id alone, and sending none would mean removal.
    const bool created = response.data && response.data->id && !response.data->id->isEmpty();
    if (!created || !self) {
      // Hidden through the singleton, because this branch also runs when the sheet no longer
      // exists and its members must not be used.
      LoadingOverlay::instance().hide();
      if (self) showNetworkError();
      co_return;
    }
    applyItemDiscount(*response.data->id, std::move(lineId), qty);
  } catch (...) {
    LoadingOverlay::instance().hide();
    if (self) showNetworkError();
  }
}

// The shared last step of confirming and removing. It expects the overlay to be up already, which
// is why it takes it down even when there is no action to call.
void ApplyItemDiscountBottomSheet::applyItemDiscount(std::optional<QString> discountId,
                                                     QString lineId, std::int64_t qty) {
  if (!actions_.applyItemDiscountQty) {
    hideLoading();
    return;
  }
  ApplyItemDiscountQtyRequest request;
  request.orderId = orderId_;
  request.orderItemId = std::move(lineId);
  request.discountId = std::move(discountId);
  request.discountQty = qty;
  request.reason = reason_->text().trimmed();
  request.approvedById = approvedById_;
  actions_.applyItemDiscountQty(std::move(request),
                                afterLoading(this, [this](std::optional<QString> error) {
                                  if (error) {
                                    // An error leaves the sheet open with its inputs, so the
                                    // cashier can try again. Only the path without an error pops
                                    // true, which show() returns to its caller.
                                    showNetworkError();
                                    return;
                                  }
                                  if (auto* navigator = Navigator::of(this)) navigator->pop(true);
                                }));
}

// Removal sends a quantity too, so the quantity field has to pass the same check as on confirm;
// the price and discount fields are not read.
void ApplyItemDiscountBottomSheet::onRemove() {
  if (!item_.id || item_.id->isEmpty()) return;
  const auto qty = validateDiscountQty(quantity_->text(), maxQty_);
  if (!qty) {
    ToastContainer::showError(this, quantityRangeText(maxQty_), kitText("common.notification"));
    return;
  }
  const QString lineId = *item_.id;
  const std::int64_t units = *qty;
  auto onConfirmed = guarded([this, lineId, units] {
    // There is no creation step on this path, so the overlay is raised here instead of in
    // submitConfirm().
    showLoading();
    applyItemDiscount(std::nullopt, lineId, units);
  });
  run(handleConfirmDialog(this, kitText("common.removeItemDiscountConfirm"), onConfirmed),
      u"ApplyItemDiscount.askRemove"_s);
}

}  // namespace zelmora
