/*
 * Builds the phone sale cart once in the constructor, then redraws it from the cart's state. A new
 * state runs renderCard, renderTotals and keepReadingOrder in that order, since the Tab order can
 * only be set once the line rows exist. Taps on the place button and on the table, ticket and
 * guest controls go to flow_, which answers through its options with onDineInResult,
 * showTableOrderPlaced or openPayment. rows_ and shownItems_ carry one drawing over to the next,
 * so unchanged rows are kept. Without a cart nothing is bound and the total rows stay blank.
 */
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/cart/widgets/mobile_cart_tab_strip.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_mobile_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_place_order_flow.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"
#include "app/presentation/widgets/order/phone_order_card.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kChipsAbove = 8;  // the chips float this far above the footer
// The styles in the constructor and the labels and amounts in renderTotals are matched by index,
// so all three keep one order: subtotal, extra fee, discount, tax, total.
constexpr int kTotalRows = 5;
constexpr std::chrono::milliseconds kCardResize{400};  // the card follows its content
constexpr QRgb kDiscountGreen = 0xFF367A0A;            // the theme's success green: reads on white

// The focusable widgets of `widget` (itself included) in focus-chain order.
std::vector<QWidget*> tabStopsOf(QWidget* widget) {
  std::vector<QWidget*> stops;
  // Widgets that take focus by click alone are left out. Hidden ones are kept, so a control that
  // shows later already has its place.
  if (widget->focusPolicy() & Qt::TabFocus) stops.push_back(widget);
  // The focus chain is a ring through the whole window. The walk ends at the first widget outside
  // `widget`, or on coming back to `widget` itself.
  for (QWidget* next = widget->nextInFocusChain(); next != widget && widget->isAncestorOf(next);
       next = next->nextInFocusChain())
    if (next->focusPolicy() & Qt::TabFocus) stops.push_back(next);
  return stops;
}

}  // namespace

CartScreen::CartScreen(CartScreenDeps deps, CartArgs args, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), args_(args) {
  setObjectName(u"cartScreen"_s);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#cartScreen { background: #F1F2F3; }"_s);
  // Refers to the member, not to the parameter `deps`, which has been moved from by now.
  const CartViewDeps& view = deps_.view;
  // Made before the header and footer, whose callbacks go through it. The success callback is left
  // empty unless the cart belongs to a table's order, so only that case gets the confirmation
  // popup.
  flow_ = std::make_unique<CartPlaceOrderFlow>(
      this, view,
      CartPlaceOrderFlow::Options{
          .onDineInResult = [this](CartType type, bool placed) { onDineInResult(type, placed); },
          .onSuccess = args_.isTableOrder
                           ? std::function<void()>([this] { showTableOrderPlaced(); })
                           : std::function<void()>(),
          .openPayment = [this](PaymentArgs payment) { openPayment(payment); },
          .printKitchenReceipt = deps_.printKitchenReceipt});

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new CartHeaderWidget(
      view,
      {.chooseTable = [this] { chooseTable(); },
       .chooseTicket = [this] { chooseTicket(false); },
       .editGuests =
           [this] {
             // The guest count is read at the tap, not when the screen is built, so the flow
             // starts from the cart's current number.
             if (deps_.view.cart) flow_->setMemberOrder(deps_.view.cart->activeCart().numOfPeople);
           }},
      args_.isTableOrder, this);
  column->addWidget(header_);
  customer_ = new CartCustomerInfoFieldsMobileWidget(view.cart, {}, this);
  column->addWidget(customer_);

  // The grey area with its one white card, the chips floating over its lower edge.
  body_ = new QWidget(this);
  body_->setObjectName(u"cartBody"_s);
  // The chips lie outside any layout, so the screen watches body_ and places them again whenever
  // it changes size.
  body_->installEventFilter(this);
  auto* bodyLayout = new QVBoxLayout(body_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  const PhoneOrderCard shell = buildPhoneOrderCard(body_, u"cart"_s);
  scroller_ = shell.scroller;
  QVBoxLayout* scrollColumn = shell.scrollColumn;
  QWidget* card = shell.card;
  QVBoxLayout* cardColumn = shell.cardColumn;
  productTitle_ = shell.productTitle;
  linesColumn_ = shell.linesColumn;
  empty_ = new QLabel;
  empty_->setObjectName(u"cartEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  const int picture = Scale::px(Scale::w(120));
  empty_->setPixmap(QPixmap(assetPath(u"assets/images/empty_cart.png"_s))
                        .scaled(picture, picture, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  cardColumn->addWidget(empty_);
  more_ = new ShowMoreWidget([this] { onShowAllItems(); }, false);
  more_->setObjectName(u"cartShowMore"_s);
  cardColumn->addWidget(more_, 0, Qt::AlignHCenter);
  gap_ = new QWidget;
  gap_->setFixedHeight(Scale::px(Scale::w(16)));
  cardColumn->addWidget(gap_);
  auto* divider = new QWidget;
  divider->setObjectName(u"cartDivider"_s);
  divider->setFixedHeight(1);
  divider->setStyleSheet(u"background: #E9EAEC;"_s);
  cardColumn->addWidget(divider);
  const AmountStyle styles[kTotalRows] = {AmountStyle::normal, AmountStyle::normal,
                                          AmountStyle::discount, AmountStyle::normal,
                                          AmountStyle::total};
  // Each pass adds one entry to totalLabels_, totalAmounts_ and totalStyles_, so an index means
  // the same row in all three. Texts stay empty here; renderTotals fills them.
  for (AmountStyle style : styles) {
    const bool total = style == AmountStyle::total;
    const TextRole role = total ? TextRole::titleMedium : TextRole::bodyMedium;
    auto* label = new ThemedLabel(QString(), role,
                                  total ? color(AppColors::text) : color(AppColors::secondaryText));
    auto* amount = new ThemedLabel(
        QString(), role,
        style == AmountStyle::discount ? QColor(kDiscountGreen) : color(AppColors::text));
    label->setObjectName(u"totalLabel"_s);
    amount->setObjectName(u"totalAmount"_s);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The amount never gets narrower than its size hint; the label, with stretch 1, takes the rest
    // of the row and gives way first.
    amount->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    row->addWidget(label, 1);
    row->addWidget(amount);
    cardColumn->addLayout(row);
    totalLabels_.push_back(label);
    totalAmounts_.push_back(amount);
    totalStyles_.push_back(style);
  }
  cardBox_ = new AnimatedSizeBox(card, kCardResize, deps_.timers);
  cardBox_->setObjectName(u"cartCardBox"_s);
  scrollColumn->addWidget(cardBox_);
  // Takes the free height below the card, so a short card stays at the top instead of being
  // stretched.
  scrollColumn->addStretch(1);
  bodyLayout->addWidget(scroller_);
  column->addWidget(body_, 1);

  // A child of body_ but not of bodyLayout: it floats over the scroll area and placeChips gives it
  // its geometry.
  chips_ = new FloatButtonGroupInfoMobileWidget(
      {.cart = view.cart, .gcCart = nullptr, .sheets = deps_.chipSheets},
      {.isGiftCard = false, .showNote = true, .showInfo = true}, body_);
  chips_->setObjectName(u"cartChips"_s);
  chipsGap_ = std::make_unique<ListEndGap>();
  chipsGap_->setList(scroller_);

  footer_ = new BottomInfoMobileWidget(
      view, [this] { onPlaceOrder(); }, args_.isTableOrder, [this] { closeScreen(); }, this);
  column->addWidget(footer_);

  // Has to follow the title and the total rows, as it writes into both. Without a cart it still
  // sets the title.
  retranslate();
  if (view.cart) {
    // Registered after the header's, the chips' and the footer's: their controls made anew
    // for this state are there to be put in order.
    bindState(this, *view.cart, [this](const CartState&) {
      renderCard();
      renderTotals();
      keepReadingOrder();
    });
  }
}

// Defined here because the header only forward-declares CartPlaceOrderFlow and ListEndGap, and
// unique_ptr needs the full types to delete them.
CartScreen::~CartScreen() = default;

bool CartScreen::cardResizing() const {
  return cardBox_->isResizing();
}

void CartScreen::retranslate() {
  productTitle_->setText(kitText("common.product"));
  // The row labels are translated texts too, so the totals are written again along with the title.
  renderTotals();
}

QWidget* CartScreen::firstFocus() {
  // The selected type tab.
  for (auto* tab : header_->info()->typeTabs()->tabs())
    if (tab->isSelectedLook()) return tab;
  // No tab looks selected, so the screen names no widget of its own for the first focus.
  return nullptr;
}

void CartScreen::renderCard() {
  // Needs a cart: the state binding exists only with one, and onShowAllItems checks before
  // calling.
  const auto& cart = deps_.view.cart;
  const Cart& active = cart->activeCart();
  const SharedItemList<Product>& items = active.items;
  const size_t count = items ? items->size() : 0;
  // With 3 lines, the collapsed card shows min(3, 1) = 1 row and the expanded one 3. An empty or
  // missing list gives 0, so `items` is not dereferenced in the loop below.
  const size_t shown = showAll_ ? count : std::min<size_t>(count, 1);
  // Rows follow the lines by position; the tapped row may be one that goes: it goes once its
  // event is done.
  while (rows_.size() > shown) {
    // Rows go from the end, so those left keep their positions. Collapsing 3 lines to 1 drops the
    // third row, then the second.
    CartItemMobileWidget* row = rows_.back();
    rows_.pop_back();
    linesColumn_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  CartItemMobileWidget::OpenLine openLine = deps_.openLine;
  if (!openLine) {
    // Stands in when no openLine was given: opens the product page for the line in edit mode, on
    // the navigator the tapped row belongs to.
    openLine = [](QWidget* from, const Product& line) {
      if (auto* navigator = Navigator::of(from))
        navigator->open(RouteTable::app().generateRoute(
            RouteSettings{RouteName::product, ProductDetailArgs{.product = line, .isEdit = true}}));
    };
  }
  for (size_t i = 0; i < shown; ++i) {
    if (i < rows_.size()) {
      // A row that shows the very line it gets has nothing to compare.
      const bool same =
          shownItems_ && i < shownItems_->size() && shownItems_->items()[i] == items->items()[i];
      if (!same) rows_[i]->setLine((*items)[i]);
      continue;
    }
    auto* row = new CartItemMobileWidget(deps_.view, (*items)[i], openLine);
    linesColumn_->addWidget(row);
    rows_.push_back(row);
  }
  // Stored only after the loop, which compares the new list with the previous one.
  shownItems_ = items;
  empty_->setVisible(count == 0);
  // The button and the gap take turns: two or more lines show the button, none or one shows the
  // gap, so the space above the divider is never left out.
  more_->setVisible(count >= 2);
  more_->setExpanded(showAll_);
  gap_->setVisible(count < 2);
  // Known to be resizing from here on, before the card's layout request arrives.
  cardBox_->follow();
}

void CartScreen::keepReadingOrder() {
  // Controls made after their neighbours (the type tabs, the rows, the footer's buttons) would
  // be reached last: the Tab order is the reading order, top to bottom.
  std::vector<QWidget*> stops;
  // Appends in call order, so the sequence of add calls below is the Tab sequence itself.
  const auto add = [&stops](QWidget* widget) {
    for (QWidget* stop : tabStopsOf(widget)) stops.push_back(stop);
  };
  add(header_->appBar());
  CartHeaderInfoMobileWidget* info = header_->info();
  for (auto* tab : info->typeTabs()->tabs()) add(tab);
  add(info->tableButton());
  add(info->ticketButton());
  add(info->guestButton());
  add(info->cartTabs());
  add(customer_);
  for (auto* row : rows_) {
    // The line, then the actions its pane shows when open.
    add(row->row());
    // A row may have no edit action, in which case the delete action follows the line directly.
    if (QWidget* edit = row->slidable()->editAction()) add(edit);
    add(row->slidable()->deleteAction());
  }
  add(more_);
  add(chips_);
  add(footer_);
  // Links each stop to the one before it. Starting at 1 means that an empty list or a single stop
  // changes nothing.
  for (size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void CartScreen::renderTotals() {
  // retranslate comes here even without a cart, and the writes below rely on exactly five labels
  // and amounts.
  if (!deps_.view.cart || totalAmounts_.size() != kTotalRows) return;
  const OrderSummaryRows rows = deps_.view.cart->summaryRows();
  const auto& common = t().common();
  // The tax row changes its label with the cart: one wording when prices already include the tax,
  // another when it is added.
  const QString labels[kTotalRows] = {
      common.subTotal(), common.extraFee(), common.discount(),
      rows.taxIncluded ? kitText("common.taxIncluded") : common.taxAmount(), common.totalAmount()};
  // The minus sign is put in front of the formatted discount here, so a discount of 5 reads as "-"
  // followed by formatCurrency(5).
  const QString amounts[kTotalRows] = {formatCurrency(rows.subTotal), formatCurrency(rows.extraFee),
                                       u"-"_s + formatCurrency(rows.discount),
                                       formatCurrency(rows.tax), formatCurrency(rows.total)};
  for (int i = 0; i < kTotalRows; ++i) {
    totalLabels_[static_cast<size_t>(i)]->setText(labels[i]);
    totalAmounts_[static_cast<size_t>(i)]->setText(amounts[i]);
  }
}

std::vector<CartScreen::TotalRow> CartScreen::totalRows() const {
  // Reads the texts back from the labels, so the result is what is on the screen and not a new
  // calculation.
  std::vector<TotalRow> out;
  for (size_t i = 0; i < totalLabels_.size(); ++i)
    out.push_back({totalLabels_[i]->text(), totalAmounts_[i]->text(), totalStyles_[i]});
  return out;
}

void CartScreen::onShowAllItems() {
  showAll_ = !showAll_;
  // showAll_ belongs to the screen and not to the cart, so no state change would redraw the card;
  // it is drawn directly. The totals do not depend on it.
  if (deps_.view.cart) renderCard();
}

void CartScreen::onPlaceOrder() {
  flow_->placeOrder();
}

void CartScreen::chooseTable() {
  flow_->chooseTable();
}

void CartScreen::chooseTicket(bool isPlaceOrder) {
  flow_->chooseTicket(isPlaceOrder);
}

void CartScreen::onDineInResult(CartType placedType, bool placed) {
  // Other cart types and a placing that failed leave the screen open. A table's order leaves
  // through showTableOrderPlaced instead.
  if (placed && placedType == CartType::dineIn && !args_.isTableOrder) closeScreen();
}

void CartScreen::closeScreen() {
  // Only while this screen is the top route: a payment opened meanwhile stays.
  auto* navigator = Navigator::of(this);
  if (navigator && navigator->top() && navigator->top()->widget() == this) navigator->pop();
}

void CartScreen::showTableOrderPlaced() {
  // The popup may call back after the screen has been destroyed; the guarded pointer then reads
  // null and nothing happens.
  QPointer<CartScreen> self(this);
  auto back = [self] {
    if (!self) return;
    if (self->deps_.backToTableOrder) {
      self->deps_.backToTableOrder();
    } else if (auto* navigator = Navigator::of(self)) {
      navigator->popUntil(RouteName::tableOrder);
    }
  };
  run(showConfirmResponseDialog(this, back, t().cart().placeTableSuccess()), u"cart.placed"_s);
}

void CartScreen::openPayment(const PaymentArgs& args) {
  if (deps_.openPayment) {
    deps_.openPayment(args);
    return;
  }
  // Fetched before the pop, which takes this screen off as well. After popUntil only the navigator
  // and `args` are used, none of the screen's members.
  auto* navigator = Navigator::of(this);
  if (!navigator) return;
  // Every route above the sale screen goes: back from payment is the sale screen.
  navigator->popUntil(RouteName::home);
  navigator->open(RouteTable::app().generateRoute(RouteSettings{RouteName::payment, args}));
}

void CartScreen::placeChips() {
  // The bar spans the width of body_ and sits on its lower edge. With a body 600 high, chips of 50
  // and 8 above the footer, the top is at 600 - 50 - 8 = 542.
  const QSize hint = chips_->sizeHint();
  const int height = std::max(hint.height(), chips_->minimumSizeHint().height());
  const int above = Scale::px(Scale::w(kChipsAbove));
  chips_->setGeometry(0, body_->height() - height - above, body_->width(), height);
  // Keeps the chips in front of the scroll area, their sibling in body_.
  chips_->raise();
  // The list is told the full height the chips cover, 50 + 8 = 58 in the same example, and not
  // just their own.
  chipsGap_->setGap(height + above);
}

void CartScreen::resizeEvent(QResizeEvent* event) {
  ScreenBase::resizeEvent(event);
  placeChips();
}

bool CartScreen::eventFilter(QObject* watched, QEvent* event) {
  // body_ can change height while the screen does not, as when the customer fields or the footer
  // grow, so resizeEvent alone is not enough.
  if (watched == body_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    placeChips();
  if (watched == more_ && event->type() == QEvent::Show) keepReadingOrder();
  return ScreenBase::eventFilter(watched, event);
}

}  // namespace zelmora
