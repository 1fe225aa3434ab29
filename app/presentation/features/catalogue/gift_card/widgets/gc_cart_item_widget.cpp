/*
 * Builds the desktop and phone rows of the gift-card cart and turns taps on them into cart events.
 * Each constructor copies the line, fills the labels from it once and lays them out; no method
 * here writes to a label later, so a changed quantity or price shows only through a new row. On
 * the desktop row the close icon and the stepper go through onRemove and onReduceItemQuantity,
 * which hand the cart a whole line and leave line_ as it was. The phone row has no stepper: it
 * wraps its tap area in a slidable whose action sends the removal.
 */
#include "app/presentation/features/catalogue/gift_card/widgets/gc_cart_item_widget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/cart/widgets/cart_item_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_detail_widget.h"
#include "app/presentation/kit/network_image.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kGcLinePicture = 40;
constexpr double kGcLineMinHeight = 100;

// Gives the int that margins, spacings and minimum sizes take; the picture gets its Scale::w value
// directly instead.
int gcLinePx(double units) {
  return Scale::px(Scale::w(units));
}

}  // namespace

// The base starts with an empty tap action and the body sets one. By then `line` has been moved
// from, so everything below reads line_.
GCCartItemWidget::GCCartItemWidget(std::shared_ptr<GCCartBloc> cart, GiftCard line,
                                   std::function<void(QWidget*, const GiftCard&)> openEdit,
                                   QWidget* parent)
    : FocusTapTarget({}, Options{.fill = QColor(Qt::white), .radius = 12}, parent),
      cart_(std::move(cart)),
      line_(std::move(line)) {
  setObjectName(u"gcCartItem"_s);
  setMinimumHeight(gcLinePx(kGcLineMinHeight));
  // Without openEdit no tap is set, because calling an empty std::function would throw. The lambda
  // passes this row along with its line.
  if (openEdit) setOnTap([this, openEdit = std::move(openEdit)] { openEdit(this, line_); });

  auto* picture = new NetworkImageWidget(line_.image.value_or(QString()), Scale::w(kGcLinePicture),
                                         Scale::w(kGcLinePicture));
  picture->setObjectName(u"gcLinePicture"_s);

  name_ = new RowLabel(line_.name.value_or(QString()), TextRole::headlineSmall,
                       color(AppColors::text), RowLabel::Face{}, 2);
  name_->setObjectName(u"gcLineName"_s);
  auto* details = new QVBoxLayout;
  details->setContentsMargins(0, 0, 0, 0);
  details->setSpacing(gcLinePx(4));
  details->addWidget(name_);
  details->addWidget(new GiftCardDescriptionWidget(line_));
  // A card without an expiry gives nullptr here, and a null widget must not go into a layout.
  if (QWidget* expiry = newGiftCardExpiredWidget(line_)) details->addWidget(expiry);
  details->addStretch(1);

  // The total is worked out here and not taken from the cart: a price of 25 at quantity 3 shows as
  // 75, formatted.
  amount_ = new RowLabel(formatCurrency(line_.price * line_.quantity), TextRole::headlineMedium,
                         color(AppColors::text));
  amount_->setObjectName(u"gcLineAmount"_s);
  // Amounts are never cut: the name gives way.
  amount_->setWhole(true);
  amount_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Measured from the text given above. This stays right because the label gets no other text
  // during the row's life.
  amount_->setMinimumWidth(amount_->sizeHint().width());
  // Ignored makes the layout disregard the name's preferred width, so a long name cannot push the
  // fixed amount out of the row.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  close_ = new FocusTapTarget([this] { onRemove(); });
  close_->setObjectName(u"gcLineRemove"_s);
  {
    auto* box = new QHBoxLayout(close_);
    const int pad = gcLinePx(6);
    box->setContentsMargins(pad, pad, pad, pad);
    auto* icon =
        new SvgIcon(u"assets/icons/ic_close.svg"_s,
                    SvgIcon::Options{.width = 16, .height = 16, .tint = color(AppColors::text)});
    // Lets a press on the icon fall through to close_, which holds the tap action.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(icon);
    close_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  auto* priceRow = new QHBoxLayout;
  priceRow->setContentsMargins(0, 0, 0, 0);
  priceRow->setSpacing(gcLinePx(4));
  priceRow->addStretch(1);
  priceRow->addWidget(amount_, 0, Qt::AlignVCenter);
  priceRow->addWidget(close_, 0, Qt::AlignVCenter);

  // True stands for minus and false for plus; both buttons share the one method.
  minus_ = new ItemActionButton([this] { onReduceItemQuantity(true); }, true);
  quantity_ =
      new ThemedLabel(QString::number(line_.quantity), TextRole::bodyLarge, color(AppColors::text));
  quantity_->setObjectName(u"gcLineQuantity"_s);
  quantity_->setAlignment(Qt::AlignCenter);
  quantity_->setMinimumWidth(gcLinePx(32));
  plus_ = new ItemActionButton([this] { onReduceItemQuantity(false); }, false);
  auto* stepper = new QHBoxLayout;
  stepper->setContentsMargins(0, 0, 0, 0);
  stepper->setSpacing(gcLinePx(4));
  stepper->addStretch(1);
  stepper->addWidget(minus_);
  stepper->addWidget(quantity_);
  stepper->addWidget(plus_);

  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(gcLinePx(8));
  right->addLayout(priceRow);
  right->addStretch(1);
  right->addLayout(stepper);

  // Installed on the row itself, this layout gives the widgets of the nested layouts their parent.
  // That has to happen before the setTabOrder calls below, since Qt links only widgets of the same
  // window.
  auto* row = new QHBoxLayout(this);
  const int pad = gcLinePx(12);
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(gcLinePx(12));
  row->addWidget(picture, 0, Qt::AlignTop);
  row->addLayout(details, 1);
  row->addLayout(right);

  // Reading order: the line, its close icon, then the stepper.
  setTabOrder(this, close_);
  setTabOrder(close_, minus_);
  setTabOrder(minus_, plus_);
}

// Sends the full line, not just an id; without a cart the tap does nothing.
void GCCartItemWidget::onRemove() {
  if (cart_) cart_->add(RemoveItemGCCartEvent{line_});
}

// Handles both directions despite its name.
void GCCartItemWidget::onReduceItemQuantity(bool isSubtract) {
  if (!cart_) return;
  // Minus at 1 or lower becomes a removal, so no line with quantity 0 is ever sent from here.
  if (isSubtract && line_.quantity <= 1) {
    onRemove();
    return;
  }
  // Counted from the quantity the row was made with: at 3, minus sends 2 and plus sends 4. The
  // event carries a changed copy, and the label keeps showing 3 until the row is replaced.
  const int next = isSubtract ? line_.quantity - 1 : line_.quantity + 1;
  cart_->add(ReduceItemGCCartEvent{line_.copyWith(next, std::nullopt), std::nullopt});
}

GCCartItemMobileWidget::GCCartItemMobileWidget(
    std::shared_ptr<GCCartBloc> cart, GiftCard line,
    std::function<void(QWidget*, const GiftCard&)> openEdit, QWidget* parent)
    : QWidget(parent), cart_(std::move(cart)), line_(std::move(line)) {
  setObjectName(u"gcCartItemMobile"_s);
  tap_ = new FocusTapTarget({}, FocusTapTarget::Options{.fill = QColor(Qt::white), .radius = 8});
  tap_->setObjectName(u"gcLineTap"_s);
  tap_->setMinimumHeight(gcLinePx(70));
  // The editor receives the outer row, not tap_, as its widget.
  if (openEdit) tap_->setOnTap([this, openEdit = std::move(openEdit)] { openEdit(this, line_); });
  auto* row = new QHBoxLayout(tap_);
  const int pad = gcLinePx(12);
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(gcLinePx(8));
  auto* badge = new ThemedLabel(QString::number(line_.quantity) + u'x', TextRole::titleSmall,
                                color(AppColors::text));
  badge->setObjectName(u"gcLineQuantity"_s);
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(gcLinePx(32), gcLinePx(32));
  badge->setStyleSheet(u"background: #F4F5F5; border-radius: %1px;"_s.arg(gcLinePx(6)));
  row->addWidget(badge, 0, Qt::AlignTop);
  auto* details = new QVBoxLayout;
  details->setContentsMargins(0, 0, 0, 0);
  details->setSpacing(gcLinePx(4));
  auto* name = new RowLabel(line_.name.value_or(QString()), TextRole::titleSmall,
                            color(AppColors::text), RowLabel::Face{}, 2);
  name->setObjectName(u"gcLineName"_s);
  // Room for its two lines: the row's height does not follow the width.
  name->setMinimumHeight(2 * name->fontMetrics().lineSpacing());
  details->addWidget(name);
  details->addWidget(new GiftCardDescriptionWidget(line_));
  if (QWidget* expiry = newGiftCardExpiredWidget(line_)) details->addWidget(expiry);
  row->addLayout(details, 1);
  amount_ = new RowLabel(formatCurrency(line_.price * line_.quantity), TextRole::titleSmall,
                         color(AppColors::text));
  amount_->setObjectName(u"gcLineAmount"_s);
  amount_->setWhole(true);
  amount_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // As on the desktop row, the width is measured once from a text that does not change afterwards.
  amount_->setMinimumWidth(amount_->sizeHint().width());
  row->addWidget(amount_, 0, Qt::AlignTop);
  tap_->setAccessibleName(line_.name.value_or(QString()));

  // The slide action captures its own copies of the cart pointer and the line instead of `this`,
  // so running it does not depend on the row still existing.
  std::shared_ptr<GCCartBloc> held = cart_;
  const GiftCard removed = line_;
  slidable_ = new CartItemSlidableWidget(
      tap_, [held, removed] { held->add(RemoveItemGCCartEvent{removed}); },
      SlidableOptions{.groupTag = u"gcCartLines"_s});
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(slidable_);
}

}  // namespace zelmora
