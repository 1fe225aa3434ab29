/*
 * Shows the open carts as numbered tabs and holds the delete question that the cart switcher sheet
 * shares. The strip watches a small slice of the cart state, the cart ids and the active id, and
 * render() makes the tabs anew from it. MobileCartTab just builds the look; the strip gives it its
 * taps, tab order and key handling. Taps and keys never change the tabs directly: they send events
 * to the cart, and the tabs follow from its next state.
 */
#include "app/presentation/features/cart/widgets/mobile_cart_tab_strip.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include "app/i18n/translations.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/row_pieces.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QColor rgb(QRgb value) {
  return QColor::fromRgba(value);
}

}  // namespace

std::int64_t cartItemCount(const CartBloc& cart, const QString& cartId) {
  const Cart* found = cart.state().cartById(cartId);
  if (!found) return 0;
  // Adds up units, not lines: two lines with quantities 2 and 3 give 5.
  std::int64_t sum = 0;
  for (const Product& line : *found->items) sum += line.quantity;
  return sum;
}

QString deleteCartTitle(int number) {
  return t().main().deleteCartConfirmTitle({.index = number});
}

QString deleteCartMessage(std::int64_t items) {
  if (items < 1) return t().main().deleteEmptyCartMessage();
  // The count is worded first and then placed in the message, so the item wording comes from its
  // own translation.
  return t().main().deleteCartWithItemsMessage({.items = t().common().countItem({.n = items})});
}

// The id and the cart pointer are taken by value because the coroutine outlives the call: they
// must stay valid while the dialog is open.
QCoro::Task<> confirmDeleteCart(QWidget* context, std::shared_ptr<CartBloc> cart, QString cartId,
                                int number) {
  if (!cart || cart->state().carts->size() <= 1) co_return;
  ConfirmDialogOptions options;
  options.title = deleteCartTitle(number);
  options.confirmLabel = t().common().delete_();
  options.cancelLabel = t().common().cancel();
  options.destructive = true;
  // The dialog's callback sets this flag and the code after the wait reads it. Sharing the
  // ownership keeps it valid for the callback however long the dialog holds on to it. If the
  // dialog ends without the callback, it stays false and nothing is removed.
  auto confirmed = std::make_shared<bool>(false);
  co_await handleConfirmDialog(
      context, deleteCartMessage(cartItemCount(*cart, cartId)), [confirmed] { *confirmed = true; },
      options);
  // Another view may have removed carts while the question was open.
  if (*confirmed && cart->state().carts->size() > 1) cart->add(RemoveCardEvent{cartId});
}

// Both tap targets start with an empty handler; the strip sets the real ones after construction.
// The tab is not rebuilt in place: a new number or active state means a new tab.
MobileCartTab::MobileCartTab(QString cartId, int number, bool active, bool removable,
                             QWidget* parent)
    : QWidget(parent), cartId_(std::move(cartId)), active_(active) {
  setObjectName(u"mobileCartTab"_s);
  setProperty("active", active);
  const QColor ink = active ? Qt::white : rgb(AppColors::disabledLabel);
  face_ = new FocusTapTarget(
      {}, {.fill = active ? rgb(AppColors::primary) : rgb(AppColors::disabled), .radius = 8}, this);
  face_->setObjectName(u"mobileCartTabFace"_s);
  auto* row = new QHBoxLayout(face_);
  const int pad = Scale::px(Scale::w(10));
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(Scale::px(Scale::w(4)));
  row->addWidget(SvgIcon::passive(
      active ? u"assets/icons/ic_person_filled.svg"_s : u"assets/icons/ic_person.svg"_s, 16, ink));
  auto* label = new ThemedLabel(QString::number(number),
                                active ? TextRole::headlineSmall : TextRole::titleSmall, ink);
  label->setObjectName(u"mobileCartTabNumber"_s);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  number_ = label;
  row->addWidget(label);
  // Otherwise close_ stays null, which the strip tests before it sets the tap, the tab order or
  // handles the Delete key.
  if (removable) {
    close_ = new FocusTapTarget({}, {.radius = 10}, face_);
    close_->setObjectName(u"mobileCartTabClose"_s);
    auto* inner = new QHBoxLayout(close_);
    const int gap = Scale::px(Scale::w(4));
    inner->setContentsMargins(gap, gap, gap, gap);
    inner->addWidget(SvgIcon::passive(u"assets/icons/ic_close.svg"_s, 12, ink));
    row->addWidget(close_);
  }
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(face_);
  // The strip is 36 high and its row has margins of 3 above and below, which leaves 30 for a tab.
  setFixedHeight(Scale::px(Scale::w(MobileCartTabStrip::kHeight - 6)));
}

MobileCartTabStrip::MobileCartTabStrip(std::shared_ptr<CartBloc> cart, QWidget* parent)
    : QWidget(parent), cart_(std::move(cart)) {
  setObjectName(u"mobileCartTabStrip"_s);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#mobileCartTabStrip { background: white; }"_s);
  setFixedHeight(Scale::px(Scale::w(kHeight)));
  auto* scroller = new QScrollArea(this);
  scroller->setObjectName(u"mobileCartTabScroller"_s);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setWidgetResizable(true);
  scroller->setFocusPolicy(Qt::NoFocus);
  auto* inner = new QWidget;
  inner->setObjectName(u"mobileCartTabRow"_s);
  inner->setStyleSheet(u"#mobileCartTabRow { background: white; }"_s);
  row_ = new QHBoxLayout(inner);
  const int side = Scale::px(Scale::w(16));
  row_->setContentsMargins(side, Scale::px(Scale::w(3)), side, Scale::px(Scale::w(3)));
  row_->setSpacing(Scale::px(Scale::w(8)));
  add_ = new FocusTapTarget(
      [this] {
        if (!cart_) return;
        leaveEditedField(this);  // what it holds goes to the cart it was typed for
        cart_->add(CreateNewCartEvent{});
      },
      {.fill = rgb(AppColors::disabled), .radius = 8}, inner);
  add_->setObjectName(u"mobileCartTabAdd"_s);
  const int square = Scale::px(Scale::w(kHeight - 6));
  add_->setFixedSize(square, square);
  auto* plus = new QHBoxLayout(add_);
  plus->setContentsMargins(0, 0, 0, 0);
  plus->addWidget(SvgIcon::passive(u"assets/icons/ic_add.svg"_s, 16, rgb(AppColors::primary)), 0,
                  Qt::AlignCenter);
  // The add button and the stretch are the fixed tail of the row; render() inserts the tabs ahead
  // of them.
  row_->addWidget(add_);
  row_->addStretch(1);
  scroller->setWidget(inner);
  auto* column = new QHBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(scroller);
  if (cart_) {
    bindSlice(
        this, *cart_,
        [](const CartState& s) {
          // The ids themselves are compared, not just their number: going from carts a and b to a
          // and c is a change even while a stays active. Quantities are left out, so editing lines
          // gives an equal slice.
          Shown shown;
          for (const CartEntry& entry : *s.carts) shown.ids.push_back(entry.id);
          shown.active = s.activeCartId;
          return shown;
        },
        [this](const Shown& shown) { render(shown); });
  }
}

void MobileCartTabStrip::render(const Shown& shown) {
  ++rebuilds_;
  // Remembers which cart's tab held the focus, on its face or its close icon, because the rebuild
  // destroys that widget. The new tab for the same cart gets the focus back on its face; if the
  // cart is gone, no tab takes it.
  QString focusedId;
  for (auto* tab : tabs_) {
    if (tab->isAncestorOf(QApplication::focusWidget())) focusedId = tab->cartId();
  }
  // The tapped tab may be one of these: they go once its event is done.
  for (auto* tab : tabs_) {
    tab->hide();
    tab->deleteLater();
  }
  tabs_.clear();
  const bool removable = shown.ids.size() > 1;
  QWidget* previous = nullptr;
  for (size_t i = 0; i < shown.ids.size(); ++i) {
    const QString id = shown.ids[i];
    const int number = static_cast<int>(i) + 1;
    const bool active = id == shown.active;
    auto* tab = new MobileCartTab(id, number, active, removable, add_->parentWidget());
    tab->face()->setOnTap([this, id, active] {
      // A tap on the active tab does nothing, so a field being edited there keeps its focus.
      if (!cart_ || active) return;
      // Must come before the event, while the old cart is still the active one.
      leaveEditedField(this);
      cart_->add(UpdateActiveCardIdEvent{id});
    });
    // Key presses go to the focused face, so the strip has to filter them there to handle the
    // arrows and Delete.
    tab->face()->installEventFilter(this);
    if (tab->closeButton())
      tab->closeButton()->setOnTap([this, id, number] { askDelete(id, number); });
    // Inserting at the tab's own index keeps cart order. Old tabs waiting for deletion may still
    // be in the layout; they are hidden and pushed behind the new ones.
    row_->insertWidget(static_cast<int>(i), tab);
    tab->show();
    if (previous) setTabOrder(previous, tab->face());
    previous = tab->closeButton() ? tab->closeButton() : tab->face();
    tabs_.push_back(tab);
    if (id == focusedId) tab->face()->setFocus(Qt::OtherFocusReason);
  }
  if (previous) setTabOrder(previous, add_);
}

void MobileCartTabStrip::askDelete(const QString& cartId, int number) {
  QPointer<MobileCartTabStrip> self(this);
  // The lambda captures nothing and takes what it needs as parameters: those are copied into the
  // coroutine, while captures would vanish with the lambda when askDelete() returns.
  auto run = [](QPointer<MobileCartTabStrip> self, std::shared_ptr<CartBloc> cart, QString id,
                int number) -> QCoro::Task<> {
    if (!self) co_return;
    co_await confirmDeleteCart(self, std::move(cart), std::move(id), number);
  };
  runReporting(run(self, cart_, cartId, number), u"MobileCartTabStrip.confirmDelete"_s);
}

// Handles keys pressed on a tab's face: Left and Right move the focus, Delete asks to remove that
// cart. Moving the focus does not switch carts.
bool MobileCartTabStrip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    for (size_t i = 0; i < tabs_.size(); ++i) {
      if (tabs_[i]->face() != watched) continue;
      if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // With three tabs, Right on the last gives 3, one past the end, and moves to the add
        // button. Left on the first gives -1 and moves nowhere, yet the key is still consumed.
        const int next = static_cast<int>(i) + (key == Qt::Key_Left ? -1 : 1);
        if (next >= 0 && next < static_cast<int>(tabs_.size()))
          tabs_[static_cast<size_t>(next)]->face()->setFocus(Qt::TabFocusReason);
        else if (next == static_cast<int>(tabs_.size()))
          add_->setFocus(Qt::TabFocusReason);
        return true;
      }
      // Without a close icon the key is not handled here and goes on to the base class.
      if (key == Qt::Key_Delete && tabs_[i]->closeButton()) {
        askDelete(tabs_[i]->cartId(), static_cast<int>(i) + 1);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
