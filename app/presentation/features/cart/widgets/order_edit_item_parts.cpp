/*
 * Builds the pieces of an edited order's row, with nearly all the work done in the constructors:
 * texts and icons are set once from the arguments, so a changed line needs a new widget. Children
 * are created without a parent and get one when they join a layout installed on the widget. Taps
 * go straight from the buttons to the handlers passed in. The text getters read the labels back
 * instead of keeping a second copy. Only the quantity stepper takes a new value later.
 */
#include "app/presentation/features/cart/widgets/order_edit_item_parts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/refund_quantity_input.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kPillFace = 0xFFF4F5F5;

// The scaled margin of 6 around the icon makes the tap area larger than the drawing. The fixed
// size policy keeps the button at that size when the row has width to spare.
FocusTapTarget* iconButton(const QString& asset, QColor tint, std::function<void()> onTap) {
  auto* button = new FocusTapTarget(std::move(onTap));
  auto* layout = new QHBoxLayout(button);
  const int pad = Scale::px(Scale::w(6));
  layout->setContentsMargins(pad, pad, pad, pad);
  layout->addWidget(SvgIcon::passive(asset, 18, tint));
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

// Plain text is forced because a Qt label guesses the format by default: a void reason typed with
// markup tags would be rendered instead of shown as written.
ThemedLabel* label(TextRole role, QColor textColor, const QString& text = {}) {
  auto* l = new ThemedLabel(text, role, textColor);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Installs the row on `owner`, so widgets added to it become the owner's children. The margins are
// zeroed because Qt would otherwise add the style's own and indent the block inside its host.
QHBoxLayout* bareRow(QWidget* owner) {
  auto* row = new QHBoxLayout(owner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  return row;
}

QString timesText(std::int64_t quantity) {
  return u"x"_s + QString::number(quantity);
}

}  // namespace

HeaderOrderItemWidget::HeaderOrderItemWidget(const QString& productName, bool isVoided,
                                             std::function<void()> onVoid,
                                             std::function<void()> onEditPrice, QWidget* parent)
    : QWidget(parent), isVoided_(isVoided) {
  setObjectName(u"orderItemHeader"_s);
  name_ = new RowLabel(productName, TextRole::headlineSmall,
                       isVoided ? color(AppColors::secondaryLabel) : color(AppColors::text),
                       RowLabel::Face{.struck = isVoided});
  name_->setObjectName(u"orderItemName"_s);
  auto* row = bareRow(this);
  // The stretch of 1 gives the name the spare width and so keeps the icons at the right edge.
  row->addWidget(name_, 1);
  // On a voided line `pencil_` stays null and `onEditPrice` is dropped, so a caller of pencil()
  // has to check for null.
  if (!isVoided) {
    pencil_ = iconButton(u"assets/icons/ic_pencil_filled.svg"_s, color(AppColors::primary),
                         std::move(onEditPrice));
    pencil_->setObjectName(u"editOrderItemPrice"_s);
    row->addWidget(pencil_);
  }
  void_ = iconButton(isVoided ? u"assets/icons/ic_undo.svg"_s : u"assets/icons/ic_delete.svg"_s,
                     isVoided ? color(AppColors::disabledLabel) : color(AppColors::error),
                     std::move(onVoid));
  void_->setObjectName(isVoided ? u"undoOrderItem"_s : u"voidOrderItem"_s);
  row->addWidget(void_);
}

DuplicateButtonWidget::DuplicateButtonWidget(std::function<void()> onTap, QWidget* parent)
    : FocusTapTarget(std::move(onTap), Options{.fill = QColor(kPillFace), .radius = 16}, parent) {
  setObjectName(u"duplicateOrderItem"_s);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(10));
  row->setContentsMargins(pad, Scale::px(Scale::w(4)), pad, Scale::px(Scale::w(4)));
  row->setSpacing(Scale::px(Scale::w(4)));
  row->addWidget(SvgIcon::passive(u"assets/icons/ic_duplicate.svg"_s, 16, color(AppColors::text)));
  auto* text = label(TextRole::labelLarge, color(AppColors::text), t().main().duplicate());
  text->setObjectName(u"duplicateText"_s);
  // The label lets mouse events through to the pill underneath, so a click on the word counts as a
  // click on the button.
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A missing count reads as 0. With qty 5 and deleteQty 2 the result is 3; with qty 2 and deleteQty
// 3 the difference of -1 is raised to 0.
std::int64_t BottomOrderItemWidget::remaining(const OrderItem& line) {
  return std::max<std::int64_t>(0, line.qty.value_or(0) - line.deleteQty.value_or(0));
}

BottomOrderItemWidget::BottomOrderItemWidget(CartViewDeps deps, const OrderItem& line,
                                             std::function<void()> onDuplicate,
                                             EditBillableTimeWidget::OnChange onUpdateMetadata,
                                             std::optional<DateTime> orderCreatedAt,
                                             BillableTimePickers pickers, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"orderItemBottom"_s);
  // The quantity text and the total both start from this one figure, so they agree after a partial
  // void.
  const std::int64_t left = remaining(line);
  const OrderPricing pricing = deps.order ? deps.order->pricing() : OrderPricing{};
  // The two trailing spaces are the gap before the total, since the row itself has a spacing of 0.
  quantity_ =
      label(TextRole::bodyMedium, color(AppColors::disabledLabel), timesText(left) + u"  "_s);
  quantity_->setObjectName(u"orderItemQuantity"_s);
  total_ = label(TextRole::headlineSmall, color(AppColors::text),
                 formatCurrency(editOrderItemDisplayTotal(line, left, pricing)));
  total_->setObjectName(u"orderItemTotal"_s);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(8)));
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addWidget(quantity_);
  row->addWidget(total_);
  row->addStretch(1);
  column->addLayout(row);
  // The product type decides which handlers are used: a time-billed line drops `onDuplicate`, and
  // another line drops `onUpdateMetadata`, the pickers and the creation time. Without metadata
  // both times reach the editor as unset.
  if (line.isType(ProductType::billable)) {
    const auto& meta = line.metaData;
    editor_ = new EditBillableTimeWidget(
        deps.user, deps.setting, std::move(orderCreatedAt), meta ? meta->startTime : std::nullopt,
        meta ? meta->endTime : std::nullopt, std::move(onUpdateMetadata), std::move(pickers));
    column->addWidget(editor_);
  } else {
    duplicate_ = new DuplicateButtonWidget(std::move(onDuplicate));
    // Added after the stretch, which pushes the pill to the right edge of the row already placed
    // in the column.
    row->addWidget(duplicate_);
  }
}

QString BottomOrderItemWidget::quantityText() const {
  return quantity_->text();
}

QString BottomOrderItemWidget::totalText() const {
  return total_->text();
}

BottomDeleteItem::BottomDeleteItem(std::int64_t voidedQty, const QString& reason, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"orderItemVoided"_s);
  quantity_ = label(TextRole::bodyMedium, color(AppColors::disabledLabel),
                    timesText(std::max<std::int64_t>(0, voidedQty)));
  quantity_->setObjectName(u"voidedQuantity"_s);
  reasonTitle_ =
      label(TextRole::bodyMedium, color(AppColors::text), t().common().reason() + u"  "_s);
  reasonTitle_->setObjectName(u"voidReasonTitle"_s);
  reason_ = label(TextRole::bodySmall, color(AppColors::text), reason);
  reason_->setObjectName(u"voidReason"_s);
  // A long reason wraps inside the width left over by the quantity and the title, instead of
  // widening the row.
  reason_->setWordWrap(true);
  auto* row = bareRow(this);
  row->addWidget(quantity_);
  row->addSpacing(Scale::px(Scale::w(8)));
  row->addWidget(reasonTitle_);
  // Spacing holds for the whole layout, not just for what is added from here on, so this also
  // cancels the 8 set by bareRow. The explicit spacer after the quantity is the gap that remains,
  // and the title brings its own two spaces.
  row->setSpacing(0);
  row->addWidget(reason_, 1);
}

QString BottomDeleteItem::quantityText() const {
  return quantity_->text();
}

QString BottomDeleteItem::reasonText() const {
  return reasonTitle_->text() + reason_->text();
}

QuantityGroupWidget::QuantityGroupWidget(const QString& title, int value,
                                         std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"quantityGroup"_s);
  title_ = label(TextRole::headlineMedium, color(AppColors::text), title);
  title_->setObjectName(u"quantityGroupTitle"_s);
  input_ =
      new RefundQuantityInput(value, std::move(onChanged), RefundQuantityInput::Look::fullWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(12)));
  column->addWidget(title_);
  column->addWidget(input_);
}

void QuantityGroupWidget::setValue(int value) {
  input_->setValue(value);
}

}  // namespace zelmora
