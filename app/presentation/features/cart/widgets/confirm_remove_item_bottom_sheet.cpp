/*
 * Asks how many units of an ordered line to void, how much stock to return and why, then sends the
 * request to OrderBloc. The quantity leads: whenever it changes, the stock to return is clamped to
 * it, and the widgets are set again from the sheet's own values. The sheet stays open until the
 * bloc answers; success closes it with true, while an error is shown as a toast. The two reason
 * functions belong together: one gives the English text to send, the other turns stored text back
 * into the language shown.
 */
#include "app/presentation/features/cart/widgets/confirm_remove_item_bottom_sheet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/features/cart/widgets/order_edit_item_parts.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/refund_ingredient_linked_group_widget.h"
#include "app/presentation/widgets/order/refund_ingredient_rules.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// This order is the order of the rows in the sheet, and voidReasonShown searches the same list. A
// new reason needs an entry here and a case in labelIn.
constexpr std::array kReasons = {VoidItemReasonEnum::no_response_from_customer,
                                 VoidItemReasonEnum::customer_require_to_cancel,
                                 VoidItemReasonEnum::item_out_of_stock, VoidItemReasonEnum::other};

QString labelIn(const Translations& table, VoidItemReasonEnum reason) {
  switch (reason) {
    case VoidItemReasonEnum::no_response_from_customer:
      return table.common().reasonNoResponseFromCustomer();
    case VoidItemReasonEnum::customer_require_to_cancel:
      return table.common().reasonCustomerRequireToCancel();
    case VoidItemReasonEnum::item_out_of_stock:
      return table.common().reasonItemIsOutOfStock();
    case VoidItemReasonEnum::other:
      return table.common().other();
  }
  // Reached only for a value outside the enum.
  return {};
}

// Built on the first call and kept, so the English texts are at hand whatever language is shown.
const Translations& english() {
  static const Translations table;
  return table;
}

// The Vietnamese table even while English is shown (none until its texts are available).
std::shared_ptr<const Translations> vietnamese() {
  // Only a success is remembered. While neither source has the table, each call tries again, so
  // texts that become available later are still picked up.
  static std::shared_ptr<const Translations> built;
  if (built) return built;
  built = LocaleSettings::instance().translationsFor(AppLocale::vi);
  if (built) return built;
  try {
    built = std::make_shared<TranslationsVi>();
  } catch (const std::logic_error&) {
    // Null means no Vietnamese texts for now; voidReasonShown then compares with English alone.
    return nullptr;
  }
  return built;
}

// Plain text format shows characters such as < as they are instead of reading them as markup.
ThemedLabel* heading(const QString& text, const char* name) {
  auto* l = new ThemedLabel(text, TextRole::headlineMedium, color(AppColors::text));
  l->setTextFormat(Qt::PlainText);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

}  // namespace

// English whatever language is shown, so that stored reasons do not depend on the language of the
// device. For the "other" choice onRemove sends the typed text instead.
QString voidReasonSent(VoidItemReasonEnum reason) {
  return labelIn(english(), reason);
}

// Finds a preset by its English or Vietnamese text and returns its label in the current language.
// Text that matches no preset, such as a typed reason, comes back unchanged.
QString voidReasonShown(const QString& stored) {
  const auto vi = vietnamese();
  for (VoidItemReasonEnum reason : kReasons) {
    // Its label is not a reason in itself: what is stored for this choice is the user's own text.
    if (reason == VoidItemReasonEnum::other) continue;
    if (stored == labelIn(english(), reason) || (vi && stored == labelIn(*vi, reason)))
      return labelIn(t(), reason);
  }
  return stored;
}

// One reason row. A tap only reports the reason; the mark changes when the owner calls setChecked,
// which lets the sheet keep a single row marked.
CheckboxFieldWidget::CheckboxFieldWidget(VoidItemReasonEnum reason, bool checked,
                                         std::function<void(VoidItemReasonEnum)> onTap,
                                         QWidget* parent)
    : FocusTapTarget([onTap = std::move(onTap), reason] { onTap(reason); }, parent),
      reason_(reason) {
  // A string_view need not end in a null character, so its size is passed along below.
  const std::string_view name = valueName(reason);
  setObjectName(u"reason_"_s +
                QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  box_ = new QCheckBox;
  box_->setChecked(checked);
  // The row takes the taps and the focus; the box only shows the flag.
  box_->setFocusPolicy(Qt::NoFocus);
  box_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette accent = box_->palette();
  accent.setColor(QPalette::Highlight, color(AppColors::primary));
  box_->setPalette(accent);
  auto* text = new ThemedLabel(toName(reason), TextRole::bodyLarge, color(AppColors::text));
  text->setTextFormat(Qt::PlainText);
  text->setObjectName(u"reasonLabel"_s);
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(6));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(Scale::w(8)));
  row->addWidget(box_);
  row->addWidget(text, 1);
}

// Does not call onTap, so pick can set all the rows without calling itself again.
void CheckboxFieldWidget::setChecked(bool checked) {
  box_->setChecked(checked);
}

bool CheckboxFieldWidget::isChecked() const {
  return box_->isChecked();
}

// Builds the sheet from the line. groups_ is read from line_, because the parameter has been moved
// from by then; this requires line_ to be declared before groups_.
ConfirmRemoveItemBottomSheet::ConfirmRemoveItemBottomSheet(OrderItem line,
                                                           std::shared_ptr<OrderBloc> order,
                                                           QWidget* parent)
    : ScreenBase(parent),
      line_(std::move(line)),
      order_(std::move(order)),
      groups_(line_.linkedProductGroupWithoutQtyRefund()) {
  setObjectName(u"confirmRemoveItemBottomSheet"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(24));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(16)));

  auto* steppers = new QHBoxLayout;
  steppers->setSpacing(Scale::px(Scale::w(24)));
  quantityGroup_ = new QuantityGroupWidget(t().common().quantity(), static_cast<int>(qty_),
                                           [this](int v) { onChangeQty(v); });
  steppers->addWidget(quantityGroup_, 1);
  const bool bundle = line_.isType(ProductType::bundle);
  // A tracked line that is not a bundle gets one stepper for the stock to return. A bundle may get
  // the ingredient list below instead, so at most one of returnGroup_ and ingredients_ exists, and
  // the handlers test each for null.
  if (line_.isInventoryTracking && !bundle) {
    returnGroup_ = new QuantityGroupWidget(t().common().returnStock(), static_cast<int>(qtyRefund_),
                                           [this](int v) { onChangeQtyIngredient(v); });
    returnGroup_->setObjectName(u"returnStockGroup"_s);
    steppers->addWidget(returnGroup_, 1);
  }
  column->addLayout(steppers);

  if (bundle && line_.isInventoryTracking && line_.isInventoryTrackingCombo()) {
    column->addWidget(heading(t().common().returnStock(), "returnStockTitle"));
    ingredients_ = new RefundIngredientLinkedGroupWidget(
        groups_, qty_, [this](std::vector<OrderLinkedProductGroup> groups) {
          // The sheet holds the groups and hands them back with the quantity, so the list shows
          // the same values that onRemove will send.
          groups_ = std::move(groups);
          ingredients_->setLinkedProductGroups(groups_, qty_);
        });
    column->addWidget(ingredients_);
  }

  column->addWidget(heading(t().main().cancelReason(), "cancelReasonTitle"));
  for (VoidItemReasonEnum reason : kReasons) {
    auto* row = new CheckboxFieldWidget(reason, reason == reason_,
                                        [this](VoidItemReasonEnum r) { pick(r); });
    reasons_.push_back(row);
    column->addWidget(row);
  }
  other_ = new QPlainTextEdit;
  other_->setObjectName(u"otherReason"_s);
  other_->setPlaceholderText(t().common().reasonHint());
  // Tab moves on to the buttons instead of typing a tab character.
  other_->setTabChangesFocus(true);
  // Room for about four lines plus the document margin above and below: a line spacing of 18 and a
  // margin of 4 give 72 + 8 + 4 = 84.
  other_->setMaximumHeight(other_->fontMetrics().lineSpacing() * 4 +
                           2 * static_cast<int>(other_->document()->documentMargin()) + 4);
  // Cuts typed or pasted text at the limit, counted in UTF-16 units as QString does.
  connect(other_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = other_->toPlainText();
    if (text.size() <= kMaxReasonLength) return;
    // Setting the text would emit textChanged again from inside its own handler, so signals are
    // held back until the handler ends.
    const QSignalBlocker block(other_);
    other_->setPlainText(text.left(kMaxReasonLength));
    // setPlainText puts the cursor at the start; without this, typing would go on in front of the
    // text.
    other_->moveCursor(QTextCursor::End);
  });
  other_->setVisible(false);
  column->addWidget(other_);
  column->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(Scale::px(Scale::w(16)));
  auto* cancel = ButtonContainer::outline(
      [this] {
        // Closes without a result, which sets a cancel apart from the true passed after a
        // successful void.
        if (auto* navigator = Navigator::of(this)) navigator->pop();
      },
      t().common().cancel(), 8, 16);
  cancel->setObjectName(u"cancelButton"_s);
  ButtonOptions options;
  options.height = Theme::kIconButtonSize;
  confirm_ = new ButtonContainer(
      t().common().confirm(), [this] { onRemove(); }, options);
  confirm_->setObjectName(u"confirmButton"_s);
  confirm_->setDefaultFor(this);
  buttons->addWidget(cancel, 1);
  buttons->addWidget(confirm_, 1);
  column->addLayout(buttons);
}

// Makes the check boxes act as radio buttons: the chosen row is marked and the others cleared, so
// tapping the marked row leaves it marked. Text typed under "other" is only hidden by another
// choice and is there again on return.
void ConfirmRemoveItemBottomSheet::pick(VoidItemReasonEnum reason) {
  reason_ = reason;
  for (CheckboxFieldWidget* row : reasons_) row->setChecked(row->reason() == reason);
  other_->setVisible(reason == VoidItemReasonEnum::other);
  if (reason == VoidItemReasonEnum::other) other_->setFocus(Qt::OtherFocusReason);
}

// Accepts 1 up to the units not yet voided. With 5 ordered and 2 already deleted, 3 is accepted
// and 4 refused. A missing quantity counts as 0, so then no value is accepted.
void ConfirmRemoveItemBottomSheet::onChangeQty(int value) {
  const std::int64_t left = line_.qty.value_or(0) - line_.deleteQty.value_or(0);
  if (value > 0 && value <= left) {
    qty_ = value;
    // The stock returned may not exceed the quantity voided: going from 3 down to 1 with 2 to
    // return leaves 1. Raising the quantity again does not bring the 2 back.
    qtyRefund_ = std::min<std::int64_t>(qtyRefund_, qty_);
    groups_ = refund_ingredient::clampedTo(groups_, qty_);
    if (returnGroup_) returnGroup_->setValue(static_cast<int>(qtyRefund_));
    if (ingredients_) ingredients_->setLinkedProductGroups(groups_, qty_);
  }
  // Runs for refused values as well, putting the stepper back to the last accepted quantity.
  quantityGroup_->setValue(static_cast<int>(qty_));
}

// Accepts 0 up to the quantity being voided, so the user may return no stock at all. A refused
// value is undone by setting the stepper back.
void ConfirmRemoveItemBottomSheet::onChangeQtyIngredient(int value) {
  if (line_.isInventoryTracking && value >= 0 && value <= qty_) qtyRefund_ = value;
  if (returnGroup_) returnGroup_->setValue(static_cast<int>(qtyRefund_));
}

// Checks the input, then sends the request. Each failed check shows a toast and leaves the sheet
// open with its values.
void ConfirmRemoveItemBottomSheet::onRemove() {
  const QString reason = reason_ == VoidItemReasonEnum::other ? other_->toPlainText().trimmed()
                                                              : voidReasonSent(reason_);
  // Trimming makes a typed reason of spaces alone count as empty.
  if (reason.isEmpty()) {
    ToastContainer::showError(this, t().main().errorCancelReasonRequired(),
                              t().common().notification());
    return;
  }
  if (qty_ <= 0 || qty_ > line_.qty.value_or(0)) {
    ToastContainer::showError(this, t().common().qtyInvalid(), t().common().notification());
    return;
  }
  if (!order_) return;
  // The answer may come after the sheet is gone; the guarded pointer then turns null and the
  // callback does nothing.
  QPointer<ConfirmRemoveItemBottomSheet> self(this);
  order_->add(OrderRemoveOrderItemEvent{
      .orderItemId = line_.id.value_or(QString()),
      .reason = reason,
      .qty = qty_,
      .qtyRefundIngredient = qtyRefund_,
      .linkedProductGroups = groups_,
      .callback = [self](std::optional<QString> error) {
        if (!self) return;
        if (!error) {
          if (auto* navigator = Navigator::of(self)) navigator->pop(true);
          return;
        }
        // The sheet stays open after an error, with the choices kept, so the user can try again.
        ToastContainer::showError(self, orderEditErrorMessage(*error, OrderEditAction::lineAction));
      }});
}

}  // namespace zelmora
