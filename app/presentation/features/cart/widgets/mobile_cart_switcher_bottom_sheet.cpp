/*
 * Lists the open carts as tappable rows that are rebuilt from the cart state. The constructor
 * makes the title, the scrolling list and the add row once, then binds to the cart; from there
 * render() replaces the rows and fitList() sets the list's height again. Row and add taps send an
 * event to the cart and then pop the sheet, while the trash icon hands over to
 * confirmDeleteCart(), which the tab strip uses too.
 */
#include "app/presentation/features/cart/widgets/mobile_cart_switcher_bottom_sheet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/translations.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/mobile_cart_tab_strip.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/row_pieces.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QColor switcherColor(QRgb value) {
  return QColor::fromRgba(value);
}

}  // namespace

// Both figures come from one summary, so they belong to the same cart state. A sub-total of 1000
// with a discount of 150 gives 850.
double cartRowAmount(const CartBloc& cart, const QString& cartId) {
  const OrderSummaryRows rows = cart.summaryRows(cartId);
  return rows.subTotal - rows.discount;
}

QCoro::Task<> MobileCartSwitcherBottomSheet::show(QWidget* context,
                                                  std::shared_ptr<CartBloc> cart) {
  if (!cart) co_return;
  SheetOptions options;
  options.isDismissible = true;
  // The sheet's result is dropped, since its choices reach the cart as events and not as a return
  // value.
  co_await BaseBottomSheet::show<bool>(context, new MobileCartSwitcherBottomSheet(cart), options);
}

MobileCartSwitcherBottomSheet::MobileCartSwitcherBottomSheet(std::shared_ptr<CartBloc> cart,
                                                             QWidget* parent)
    : QWidget(parent), cart_(std::move(cart)) {
  setObjectName(u"mobileCartSwitcher"_s);
  // A plain QWidget subclass needs this attribute for its style sheet background to be painted.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#mobileCartSwitcher { background: white; }"_s);
  auto* column = new QVBoxLayout(this);
  const int side = Scale::px(Scale::w(16));
  column->setContentsMargins(side, 0, side, side);
  column->setSpacing(Scale::px(Scale::w(8)));
  title_ = new ThemedLabel(QString(), TextRole::headlineMedium, switcherColor(AppColors::text));
  title_->setObjectName(u"mobileCartSwitcherTitle"_s);
  column->addWidget(title_);

  list_ = new QScrollArea(this);
  list_->setObjectName(u"mobileCartSwitcherList"_s);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes no focus itself, so Tab goes straight to the rows inside it.
  list_->setFocusPolicy(Qt::NoFocus);
  auto* inner = new QWidget;
  inner->setObjectName(u"mobileCartSwitcherRows"_s);
  inner->setStyleSheet(u"#mobileCartSwitcherRows { background: white; }"_s);
  rowsColumn_ = new QVBoxLayout(inner);
  rowsColumn_->setContentsMargins(0, 0, 0, 0);
  rowsColumn_->setSpacing(0);
  // The stretch stays the last item of the column: render() inserts rows ahead of it, which keeps
  // them at the top.
  rowsColumn_->addStretch(1);
  list_->setWidget(inner);
  column->addWidget(list_);

  auto* divider = new QWidget(this);
  divider->setObjectName(u"mobileCartSwitcherDivider"_s);
  divider->setFixedHeight(1);
  divider->setStyleSheet(u"background: #E9EAEC;"_s);
  column->addWidget(divider);

  add_ = new FocusTapTarget(
      [this] {
        if (cart_) cart_->add(CreateNewCartEvent{});
        dismiss();
      },
      {.radius = 8}, this);
  add_->setObjectName(u"mobileCartSwitcherAdd"_s);
  add_->setMinimumHeight(Scale::px(Scale::w(48)));
  auto* addRow = new QHBoxLayout(add_);
  addRow->setContentsMargins(0, 0, 0, 0);
  addRow->setSpacing(Scale::px(Scale::w(8)));
  addRow->addWidget(
      SvgIcon::passive(u"assets/icons/ic_add.svg"_s, 20, switcherColor(AppColors::primary)));
  auto* addLabel = new ThemedLabel(u"+ "_s + t().common().order(), TextRole::headlineSmall,
                                   switcherColor(AppColors::primary));
  addLabel->setObjectName(u"mobileCartSwitcherAddLabel"_s);
  // The label lets mouse events through, so a press on the text lands on the tap target beneath
  // it. The texts in the rows do the same.
  addLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  addRow->addWidget(addLabel, 1);
  column->addWidget(add_);

  // Bound last, because render() and fitList() use the title, the list, the rows column and the
  // add row, which must exist by then. Without a cart nothing is bound, so render() may use cart_
  // unchecked.
  if (cart_) bindState(this, *cart_, [this](const CartState&) { render(); });
}

void MobileCartSwitcherBottomSheet::render() {
  const CartState& s = cart_->state();
  title_->setText(u"%1 (%2)"_s.arg(t().common().order()).arg(s.carts->size()));
  for (const Row& row : rows_) {
    // Hidden at once but deleted later: the rebuild may be running inside a tap on this very row,
    // and the row must outlive its own handler.
    row.face->hide();
    row.face->deleteLater();
  }
  rows_.clear();
  // The last cart gets no trash icon, in line with confirmDeleteCart(), which refuses to remove
  // it.
  const bool removable = s.carts->size() > 1;
  QWidget* previous = nullptr;
  int position = 0;
  for (const CartEntry& entry : *s.carts) {
    // The number is the cart's position, not part of its identity. With three carts open, removing
    // the first turns "2" into "1", so events carry the id and the number is just for display.
    const int number = ++position;
    const QString id = entry.id;
    const bool active = id == s.activeCartId;
    Row row;
    row.cartId = id;
    row.active = active;
    row.face = new FocusTapTarget(
        [this, id, active] {
          if (cart_ && !active) cart_->add(UpdateActiveCardIdEvent{id});
          dismiss();
        },
        {.radius = 8}, rowsColumn_->parentWidget());
    row.face->setObjectName(u"mobileCartSwitcherRow"_s);
    row.face->setProperty("active", active);
    row.face->setMinimumHeight(Scale::px(Scale::w(56)));
    auto* line = new QHBoxLayout(row.face);
    const int pad = Scale::px(Scale::w(4));
    line->setContentsMargins(pad, pad, pad, pad);
    line->setSpacing(Scale::px(Scale::w(12)));
    line->addWidget(SvgIcon::passive(
        active ? u"assets/icons/ic_person_filled.svg"_s : u"assets/icons/ic_person.svg"_s, 24,
        switcherColor(active ? AppColors::text : AppColors::disabledLabel)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Scale::px(Scale::w(2)));
    auto* title =
        new ThemedLabel(t().common().order() + u' ' + QString::number(number),
                        active ? TextRole::headlineSmall : TextRole::titleSmall,
                        switcherColor(active ? AppColors::text : AppColors::disabledLabel));
    title->setObjectName(u"mobileCartSwitcherRowTitle"_s);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row.title = title;
    texts->addWidget(title);
    auto* count = new ThemedLabel(t().common().countItem({.n = cartItemCount(*cart_, id)}),
                                  TextRole::bodySmall, switcherColor(AppColors::secondaryText));
    count->setObjectName(u"mobileCartSwitcherRowCount"_s);
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    row.count = count;
    texts->addWidget(count);
    line->addLayout(texts, 1);
    auto* amount = new ThemedLabel(formatCurrency(cartRowAmount(*cart_, id)),
                                   TextRole::headlineSmall, switcherColor(AppColors::text));
    amount->setObjectName(u"mobileCartSwitcherRowAmount"_s);
    amount->setAttribute(Qt::WA_TransparentForMouseEvents);
    row.amount = amount;
    line->addWidget(amount);
    if (removable) {
      // The handler holds a guarded pointer, which turns null if the sheet is destroyed, and the
      // check below then ends the tap.
      QPointer<MobileCartSwitcherBottomSheet> self(this);
      row.trash = new FocusTapTarget(
          [self, id, number] {
            if (!self) return;
            // The cart is passed as a shared pointer, so the running question keeps it alive even
            // if the sheet goes away meanwhile.
            runReporting(confirmDeleteCart(self, self->cart_, id, number),
                         u"MobileCartSwitcherBottomSheet.confirmDelete"_s);
          },
          {.radius = 8}, row.face);
      row.trash->setObjectName(u"mobileCartSwitcherRowTrash"_s);
      auto* bin = new QHBoxLayout(row.trash);
      const int gap = Scale::px(Scale::w(8));
      bin->setContentsMargins(gap, gap, gap, gap);
      bin->addWidget(
          SvgIcon::passive(u"assets/icons/ic_delete.svg"_s, 20, switcherColor(AppColors::error)));
      line->addWidget(row.trash);
    }
    // The index just before the stretch: with two rows already in place the column counts 3 items,
    // so the new row goes in at 2.
    rowsColumn_->insertWidget(rowsColumn_->count() - 1, row.face);
    row.face->show();
    // Links the last target of the row above, its trash icon if it has one, to this face, so that
    // Tab follows the order on screen.
    if (previous) setTabOrder(previous, row.face);
    previous = row.trash ? row.trash : row.face;
    rows_.push_back(row);
  }
  if (previous) setTabOrder(previous, add_);
  fitList();
}

void MobileCartSwitcherBottomSheet::fitList() {
  // The rows as tall as they need, up to half the window, scrolling beyond.
  rowsColumn_->activate();
  // Read after the layout was activated above, so that rows just added or removed are counted in
  // the height.
  const int wanted = rowsColumn_->sizeHint().height();
  const QWidget* top = window();
  // In a window 800 high, rows needing 168 get 168 and rows needing 560 get 400. While the sheet
  // is still its own top-level window there is no host to measure, so the wanted height is used.
  const int half = top && top != this ? top->height() / 2 : wanted;
  list_->setFixedHeight(std::min(wanted, std::max(half, 0)));
}

void MobileCartSwitcherBottomSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Fitted again here, since during construction the sheet may not yet have been inside the window
  // whose height sets the limit.
  fitList();
  if (!rows_.empty()) rows_.front().face->setFocus(Qt::OtherFocusReason);
}

void MobileCartSwitcherBottomSheet::dismiss() {
  // Pops the root navigator, the one show() opens the sheet on. If none is found, nothing happens.
  if (Navigator* root = rootNavigatorOf(this)) root->pop();
}

}  // namespace zelmora
