/*
 * Builds the sheet where a gift card's quantity is chosen, and the two small text lines that cart
 * rows reuse. Both public constructors delegate to one protected constructor, which lays out
 * either form from the same pieces. Quantity changes after construction go through changeQuantity,
 * which keeps quantity_, the field and the ordered amount in step. The confirm button and the
 * Enter keys both end in submit, which sends one cart event and then calls onDone_. Without the
 * right to order, confirm_ and amount_ stay null, and the methods that use them check for that.
 */
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_detail_widget.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_item_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/network_image.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

using namespace Qt::StringLiterals;

namespace {

int px(double units) {
  return Scale::px(Scale::w(units));
}

// An empty value leaves the label alone in its row, which is how a card without an expiry appears.
QWidget* infoRow(const QString& label, const QString& value) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ThemedLabel(label, TextRole::bodyMedium, color(AppColors::secondaryText)));
  layout->addStretch(1);
  if (!value.isEmpty()) {
    auto* shown = new ThemedLabel(value, TextRole::bodyMedium, color(AppColors::text));
    // Each row uses this same object name, so a lookup has to start from the row and not from the
    // sheet.
    shown->setObjectName(u"value"_s);
    layout->addWidget(shown);
  }
  return row;
}

// The button's own tap area takes the focus and the name.
InkwellWidget* squareButton(QBoxLayout* row, const QString& icon, const QString& name,
                            std::function<void()> tap) {
  auto* button = new ActionButton(icon, std::move(tap), Qt::white);
  button->setObjectName(name);
  row->addWidget(button);
  // Finds the tap area inside the button by type. The result is null if there is none, and it is
  // what callers keep as minus_ or plus_.
  auto* inkwell = button->findChild<InkwellWidget*>();
  if (inkwell) inkwell->setObjectName(name);
  return inkwell;
}

}  // namespace

// Only fixes the form; all the building happens in the protected constructor.
GiftCardDetailWidget::GiftCardDetailWidget(GiftCard card, bool isEdit,
                                           std::shared_ptr<GCCartBloc> cart, bool canOrder,
                                           std::function<void()> onDone, QWidget* parent)
    : GiftCardDetailWidget(std::move(card), isEdit, std::move(cart), canOrder, std::move(onDone),
                           Form::regular, parent) {}

GiftCardDetailMobileWidget::GiftCardDetailMobileWidget(GiftCard card, bool isEdit,
                                                       std::shared_ptr<GCCartBloc> cart,
                                                       bool canOrder, std::function<void()> onDone,
                                                       QWidget* parent)
    : GiftCardDetailWidget(std::move(card), isEdit, std::move(cart), canOrder, std::move(onDone),
                           Form::phone, parent) {}

// quantity_ is read from card_, not from the moved-from parameter. This works because card_ is
// declared before quantity_ and members are initialised in declaration order. A card with quantity
// 0 starts at 1, and one with 3 starts at 3.
GiftCardDetailWidget::GiftCardDetailWidget(GiftCard card, bool isEdit,
                                           std::shared_ptr<GCCartBloc> cart, bool canOrder,
                                           std::function<void()> onDone, Form form, QWidget* parent)
    : QWidget(parent),
      card_(std::move(card)),
      isEdit_(isEdit),
      cart_(std::move(cart)),
      onDone_(std::move(onDone)),
      quantity_(std::max(1, card_.quantity)) {
  setObjectName(u"giftCardDetail"_s);
  phone_ = form == Form::phone;
  // A cart line on the phone keeps the quantity it has, even 0.
  if (phone_ && isEdit_) quantity_ = std::max(0, card_.quantity);
  auto* column = new QVBoxLayout(this);
  const int side = px(phone_ ? 20 : 24);
  // On the phone the column itself has no side margins, so the action strip can reach both edges.
  // The texts and the strip each add `side` for themselves.
  column->setContentsMargins(phone_ ? 0 : side, 0, phone_ ? 0 : side, phone_ ? 0 : side);
  column->setSpacing(px(phone_ ? 0 : 16));

  // The texts: name and price, the description, the grey box of expiry, value and price.
  auto* texts = new QWidget;
  auto* textColumn = new QVBoxLayout(texts);
  textColumn->setContentsMargins(phone_ ? side : 0, 0, phone_ ? side : 0, 0);
  textColumn->setSpacing(px(phone_ ? 8 : 16));
  // Made without a parent, as its place depends on the form: inside the scrolling texts on the
  // phone, beside them otherwise. The phone passes no width and lets the size policy stretch the
  // picture, while the wide form uses a 240-unit square.
  auto* picture = new NetworkImageWidget(
      card_.image.value_or(QString()), phone_ ? std::nullopt : std::optional<double>(Scale::w(240)),
      Scale::w(phone_ ? 190 : 240));
  picture->setObjectName(u"giftCardPicture"_s);
  if (phone_) {
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    textColumn->addWidget(picture);
    textColumn->addSpacing(px(16));  // 24 from the picture with the column's 8
  }
  auto* title = new QHBoxLayout;
  auto* name =
      new ThemedLabel(card_.name.value_or(QString()), TextRole::titleLarge, color(AppColors::text));
  name->setObjectName(u"giftCardName"_s);
  name->setWordWrap(true);
  // The stretch gives the name all the spare width, so it wraps while the price keeps its own
  // size.
  title->addWidget(name, 1);
  auto* price =
      new ThemedLabel(formatCurrency(card_.price), TextRole::titleLarge, color(kGiftCardOrange));
  price->setObjectName(u"giftCardPrice"_s);
  title->addWidget(price, 0, Qt::AlignTop);
  textColumn->addLayout(title);
  // The check covers both a missing and an empty description, which makes the dereference below
  // valid.
  if (!card_.description.value_or(QString()).isEmpty()) {
    auto* description =
        new ThemedLabel(*card_.description, TextRole::bodySmall, color(AppColors::secondaryText));
    description->setObjectName(u"giftCardDescription"_s);
    description->setWordWrap(true);
    textColumn->addWidget(description);
  }
  auto* box = new QWidget;
  box->setObjectName(u"giftCardFacts"_s);
  box->setAttribute(Qt::WA_StyledBackground);
  // The selector names the box, so the grey face and the rounding do not spread to the labels
  // inside it.
  box->setStyleSheet(u"#giftCardFacts { background: #F4F5F5; border-radius: %1px; }"_s.arg(px(8)));
  auto* facts = new QVBoxLayout(box);
  facts->setContentsMargins(px(12), px(12), px(12), px(12));
  facts->setSpacing(px(4));
  // Read once as an optional; the time is shown along with the date here, whereas the cart line's
  // expiry text does not ask for it.
  const std::optional<DateTime> until = card_.expired();
  QWidget* expiry =
      infoRow(t().main().expiration(),
              until ? DateTimeUtils::getDate(*until, {.isShowHhMM = true}) : QString());
  expiry->setObjectName(u"expirationRow"_s);
  facts->addWidget(expiry);
  // The value is the card's balance and the price is what it sells for. They are separate fields,
  // so a card with a balance of 50 may show a price of 45.
  facts->addWidget(infoRow(t().main().value(), formatCurrency(card_.balance)));
  facts->addWidget(infoRow(t().main().price(), formatCurrency(card_.price)));
  textColumn->addWidget(box);
  if (phone_) textColumn->addSpacing(px(8));
  // Keeps the texts at the top when the viewport is taller than they are.
  textColumn->addStretch(1);
  // The texts already have their layout at this point, as QScrollArea requires before setWidget.
  // Making the widget resizable lets the wrapped labels follow the viewport's width.
  auto* scroll = new QScrollArea;
  scroll->setWidget(texts);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Keeps the scroll area out of the Tab order, which should hold only the sheet's buttons.
  scroll->setFocusPolicy(Qt::NoFocus);
  if (phone_) {
    column->addWidget(scroll, 1);
  } else {
    // The picture at the left, the texts scrolling at the right.
    auto* info = new QHBoxLayout;
    info->setSpacing(px(16));
    info->addWidget(picture, 0, Qt::AlignTop);
    info->addWidget(scroll, 1);
    column->addLayout(info, 1);
  }

  auto* quantityLabel =
      new ThemedLabel(t().common().quantity(), TextRole::titleSmall, color(AppColors::text));
  auto* stepper = new QHBoxLayout;
  // The lambdas read quantity_ when tapped, not when created, so repeated taps add up: plus twice
  // from 2 gives 3, then 4.
  minus_ = squareButton(stepper, u"assets/icons/ic_subtract.svg"_s, u"giftCardMinus"_s,
                        [this] { changeQuantity(quantity_ - 1); });
  field_ = new QLineEdit(QString::number(quantity_));
  field_->setObjectName(u"giftCardQuantity"_s);
  // Typing is off, so the text changes only when changeQuantity writes it and cannot drift from
  // quantity_.
  field_->setReadOnly(true);
  field_->setAlignment(Qt::AlignCenter);
  field_->setFocusPolicy(Qt::NoFocus);
  field_->setInputMethodHints(Qt::ImhDigitsOnly);
  stepper->addWidget(field_, 1);
  plus_ = squareButton(stepper, u"assets/icons/ic_add.svg"_s, u"giftCardPlus"_s,
                       [this] { changeQuantity(quantity_ + 1); });
  // Has to come before the changeQuantity call at the end, which fills the amount label created in
  // here.
  QWidget* confirm = canOrder ? buildConfirm(phone_) : nullptr;
  if (phone_) {
    // A white strip under a soft shadow: "Quantity" and the 170-unit controls, then the confirm.
    auto* strip = new QWidget;
    strip->setObjectName(u"giftCardActionStrip"_s);
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(
        u"#giftCardActionStrip { background: white; border-top: 1px solid #E3E5E8; }"_s);
    auto* stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(side, px(12), side, px(12));
    stripColumn->setSpacing(px(8));
    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(quantityLabel, 1);
    auto* controls = new QWidget;
    controls->setFixedWidth(px(170));
    // The stepper was created without a parent. Setting it as this widget's layout adopts its
    // buttons and field, so both forms can share the same code above.
    controls->setLayout(stepper);
    // As the layout of a widget of its own, the stepper would otherwise get the style's default
    // margins and narrow the 170 units.
    stepper->setContentsMargins(0, 0, 0, 0);
    quantityRow->addWidget(controls);
    stripColumn->addLayout(quantityRow);
    if (confirm) stripColumn->addWidget(confirm);
    column->addWidget(strip);
  } else {
    // The quantity and the confirm share one row in equal halves.
    auto* actions = new QHBoxLayout;
    // Both sides get stretch 1. Without a confirm an empty stretch takes its half, so the quantity
    // controls keep their width.
    actions->setSpacing(px(24));
    auto* quantityColumn = new QVBoxLayout;
    quantityColumn->addWidget(quantityLabel);
    quantityColumn->addLayout(stepper);
    actions->addLayout(quantityColumn, 1);
    if (confirm)
      actions->addWidget(confirm, 1, Qt::AlignBottom);
    else
      actions->addStretch(1);
    column->addLayout(actions);
  }
  // Set after both branches have placed the buttons in the sheet, because Qt links only widgets of
  // the same window. The field takes no focus, so Tab goes from minus to plus to confirm.
  setTabOrder(minus_, plus_);
  if (confirm_) setTabOrder(plus_, confirm_);
  // Writes the first ordered amount, which is still empty. The starting quantity is never below
  // the lower limit, so this call is not rejected.
  changeQuantity(quantity_);
}

// Besides returning the button it sets amount_ and confirm_. A non-null confirm_ is also the sign,
// for submit and the Enter keys, that ordering is allowed.
QWidget* GiftCardDetailWidget::buildConfirm(bool phone) {
  auto* face = new QWidget;
  face->setObjectName(u"giftCardConfirmFace"_s);
  face->setAttribute(Qt::WA_StyledBackground);
  face->setStyleSheet(u"#giftCardConfirmFace { background: %1; border-radius: %2px; }"_s.arg(
      color(kGiftCardOrange).name(), QString::number(px(8))));
  if (phone)
    face->setFixedHeight(px(54));
  else
    face->setMinimumHeight(px(48));
  auto* faceRow = new QHBoxLayout(face);
  faceRow->setContentsMargins(px(16), px(6), px(16), px(6));
  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  left->addWidget(new ThemedLabel(t().common().ordered(), TextRole::labelSmall, Qt::white));
  // Left empty on purpose: changeQuantity fills it once the sheet is built.
  amount_ = new ThemedLabel(QString(), TextRole::titleMedium, Qt::white);
  amount_->setObjectName(u"giftCardOrderedAmount"_s);
  left->addWidget(amount_);
  faceRow->addLayout(left);
  faceRow->addStretch(1);
  auto* label = new ThemedLabel(isEdit_ ? t().common().editItem() : t().common().add(),
                                TextRole::titleMedium, Qt::white);
  label->setObjectName(u"giftCardConfirmLabel"_s);
  faceRow->addWidget(label);
  confirm_ = new InkwellWidget(
      face, [this] { submit(); }, {}, Scale::r(8));
  confirm_->setObjectName(u"giftCardConfirm"_s);
  confirm_->setFocusPolicy(Qt::StrongFocus);
  return confirm_;
}

// Takes the wanted total, not a step.
void GiftCardDetailWidget::changeQuantity(int proposed) {
  // Phones let a cart line go down to 0 (confirming then removes it); else 1 at least.
  const int least = phone_ && isEdit_ ? 0 : 1;
  // A value that is too low is dropped, not clamped. At 1 on the wide sheet, minus proposes 0 and
  // nothing changes; a phone cart line accepts that 0 but refuses -1.
  if (proposed < least) return;
  quantity_ = proposed;
  field_->setText(QString::number(quantity_));
  // The label is missing when the user may not order. Otherwise a price of 50 at quantity 2 shows
  // as 100, formatted.
  if (amount_) amount_->setText(formatCurrency(card_.price * quantity_));
}

// Does nothing at all without a confirm button or a cart: onDone_ is not called either, so the
// sheet stays open.
void GiftCardDetailWidget::submit() {
  if (!confirm_ || !cart_) return;
  if (phone_ && isEdit_ && quantity_ == 0) {
    // The removal carries the card as the sheet received it, with its original quantity and not 0.
    cart_->add(RemoveItemGCCartEvent{card_});
  } else {
    // The quantity goes onto a copy, so card_ keeps the one it came with. isEdit_ travels in the
    // event beside the card.
    GiftCard chosen = card_;
    chosen.quantity = quantity_;
    cart_->add(AddItemGCEvent{std::move(chosen), isEdit_});
  }
  // Called last, since it may close the sheet; nothing after it in this method touches a member.
  if (onDone_) onDone_();
}

void GiftCardDetailWidget::keyPressEvent(QKeyEvent* event) {
  // Qt reports the main key as Key_Return and the keypad's as Key_Enter. Without a confirm both go
  // to the base class, which lets the parent have them.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && confirm_) {
    submit();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

GiftCardDescriptionWidget::GiftCardDescriptionWidget(const GiftCard& card, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"giftCardDescriptionLine"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, px(4), 0, 0);
  // Both parts are escaped because the label renders rich text: an "&" in the translation must
  // become "&amp;" to show as itself. They are joined directly, so any space between them has to
  // be in the translated text.
  label_ = new ThemedLabel(u"%1<b>%2</b>"_s.arg(t().main().giftCardWorth().toHtmlEscaped(),
                                                formatCurrency(card.balance).toHtmlEscaped()),
                           TextRole::bodySmall, color(AppColors::secondaryText));
  label_->setTextFormat(Qt::RichText);
  row->addWidget(label_);
  row->addStretch(1);
}

// Returns nullptr without an expiry, so callers test the result before adding it to a layout. When
// no parent is given, the caller's layout has to adopt the new widget.
QWidget* newGiftCardExpiredWidget(const GiftCard& card, QWidget* parent) {
  const std::optional<DateTime> until = card.expired();
  if (!until) return nullptr;
  auto* line = new QWidget(parent);
  line->setObjectName(u"giftCardExpiredLine"_s);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, px(4), 0, 0);
  auto* label = new ThemedLabel(t().common().expirationDate() + DateTimeUtils::getDate(*until),
                                TextRole::bodySmall, color(AppColors::secondaryText));
  label->setObjectName(u"giftCardExpiredText"_s);
  row->addWidget(label);
  row->addStretch(1);
  return line;
}

}  // namespace zelmora
