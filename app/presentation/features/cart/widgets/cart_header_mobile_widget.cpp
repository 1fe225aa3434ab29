/*
 * Draws the phone header from one Shown record that several sources fill in part. In cart mode the
 * cart state supplies the type, table, ticket and guests, and the user state whether guests are
 * counted; in order-edit mode the cart supplies only the list of types and the order the rest.
 * Each binding copies the last record, overwrites its own fields and calls render(), which does
 * nothing if the copy is unchanged. Taps and arrow keys on the type tabs meet in onType(), which
 * sends an event to the order or the cart; the new look comes back through the bindings. The app
 * bar widget at the end wraps this header in a white card.
 */
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/mobile_cart_tab_strip.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/fit_label.h"
#include "app/presentation/widgets/order/row_pieces.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The floor for shrinking a label that does not fit its button.
constexpr double kPhoneMinTextSize = 12;
constexpr QRgb kLockedFace = 0xFFD3D6D9;

int phoneOptionHeight() {
  return Scale::px(Scale::w(CartHeaderInfoMobileWidget::kOptionHeight));
}

// A light grey button of the header's height: a label that fits and, for the table and the
// ticket, a down arrow.
FocusTapTarget* headerButton(const char* name, std::function<void()> onTap, FitLabel** label,
                             const QString& leadingIcon, bool arrow) {
  // Made without a parent; it gets one when its row joins the header's layout. The label is handed
  // back through `label`, so the caller can change its text later. It takes plain text, so a table
  // name with markup in it shows as typed, and lets mouse events through to the button.
  auto* button = new FocusTapTarget(
      std::move(onTap), FocusTapTarget::Options{.fill = color(AppColors::fieldFill), .radius = 8});
  button->setObjectName(QString::fromLatin1(name));
  *label =
      new FitLabel(QString(), TextRole::headlineSmall, color(AppColors::text), kPhoneMinTextSize);
  (*label)->setTextFormat(Qt::PlainText);
  (*label)->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(button);
  const int pad = Scale::px(Scale::w(10));
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(Scale::px(Scale::w(6)));
  if (!leadingIcon.isEmpty())
    row->addWidget(SvgIcon::passive(leadingIcon, 18, color(AppColors::text)));
  // The stretch gives the label all the width the icons leave.
  row->addWidget(*label, 1);
  if (arrow)
    row->addWidget(
        SvgIcon::passive(u"assets/icons/ic_arrow_down.svg"_s, 16, color(AppColors::text)));
  button->setFixedHeight(phoneOptionHeight());
  return button;
}

}  // namespace

// The ids are the logText() of the types, so idOf() and this function must agree: the tabs report
// an id, and the type is found again by comparing it with the one of to-go.
CartType CartHeaderInfoMobileWidget::cartTypeOf(const QString& id) {
  return id == idOf(CartType::toGo) ? CartType::toGo : CartType::dineIn;
}

QString CartHeaderInfoMobileWidget::idOf(CartType type) {
  return logText(type);
}

CartHeaderInfoMobileWidget::CartHeaderInfoMobileWidget(CartViewDeps deps, Callbacks callbacks,
                                                       bool tableLocked, QWidget* parent,
                                                       Source source)
    : QWidget(parent),
      deps_(std::move(deps)),
      callbacks_(std::move(callbacks)),
      tableLocked_(tableLocked),
      source_(source) {
  setObjectName(u"cartHeaderMobile"_s);
  // The tabs know their items only by string id; onType() translates it back.
  tabs_ = new TabPrimaryMobileWidget(
      {}, Scale::w(kOptionHeight), [this](const QString& id) { onType(id); }, std::nullopt,
      std::nullopt, this);
  tabs_->setObjectName(u"cartTypeTabs"_s);
  // The tabs take the focus, not the strip that scrolls them.
  for (auto* scroller : tabs_->findChildren<QAbstractScrollArea*>())
    scroller->setFocusPolicy(Qt::NoFocus);
  // The lock is tested in the tap handler as well as by switching taps off below, so the host is
  // not asked for another table while tableLocked_ holds.
  table_ = headerButton(
      "chooseTable",
      [this] {
        if (!tableLocked_ && callbacks_.chooseTable) callbacks_.chooseTable();
      },
      &tableLabel_, QString(), true);
  ticket_ = headerButton(
      "chooseTicket",
      [this] {
        if (callbacks_.chooseTicket) callbacks_.chooseTicket();
      },
      &ticketLabel_, QString(), true);
  guests_ = headerButton(
      "guestCount",
      [this] {
        if (callbacks_.editGuests) callbacks_.editGuests();
      },
      &guestLabel_, u"assets/icons/ic_seat.svg"_s, false);
  // Keeps the guest button at the width of its content, while the table and ticket buttons share
  // the rest of the row by their stretch.
  guests_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (tableLocked_) {
    // Greyed and inert: the table is the table order's.
    table_->setFill(QColor(kLockedFace));
    table_->setTapEnabled(false);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(8)));
  auto* row = new QHBoxLayout;
  row->setSpacing(Scale::px(Scale::w(8)));
  row->addWidget(tabs_);
  row->addWidget(table_, 1);
  row->addWidget(ticket_, 1);
  row->addWidget(guests_);
  column->addLayout(row);
  // An edited order gets neither the strip of carts nor the guest setting: the constructor ends
  // here, so cartTabs_ stays null.
  if (source_ == Source::orderEdit) {
    followOrder();
    return;
  }
  cartTabs_ = new MobileCartTabStrip(deps_.cart, this);
  column->addWidget(cartTabs_);

  if (!deps_.cart) return;
  bindState(this, *deps_.cart, [this](const CartState& s) {
    const Cart& active = s.activeCart();
    // Starts from the last record, not an empty one, or every cart state would reset isCountGuest,
    // which the user binding owns.
    Shown shown = shown_.value_or(Shown{});
    shown.types = s.types;
    shown.type = active.type;
    shown.hasBillableItem = s.hasBillableItem();
    shown.tableName = active.selectedTable ? active.selectedTable->name : std::nullopt;
    shown.ticketNumber = active.ticketNumber;
    shown.numOfPeople = active.numOfPeople;
    render(shown);
  });
  if (deps_.user) {
    // No current shop counts as not counting guests. Only isCountGuest is written here, so the
    // cart's fields survive whichever binding fires first.
    bindSlice(
        this, *deps_.user,
        [](const UserState& s) { return s.currentShop && s.currentShop->setting.isCountGuest; },
        [this](bool countGuest) {
          Shown shown = shown_.value_or(Shown{});
          shown.isCountGuest = countGuest;
          render(shown);
        });
  }
}

// Fills the same record as the cart mode, from two bindings that may fire in either order; each
// supplies dine-in where the list of types is empty, so there is a tab to show.
void CartHeaderInfoMobileWidget::followOrder() {
  // The types the shop sells come from the cart; the rest is the edited order's.
  if (deps_.cart) {
    bindSlice(
        this, *deps_.cart, [](const CartState& s) { return s.types; },
        [this](const std::vector<CartType>& types) {
          Shown shown = shown_.value_or(Shown{});
          shown.types = types.empty() ? std::vector<CartType>{CartType::dineIn} : types;
          render(shown);
        });
  }
  if (!deps_.order) return;
  bindState(this, *deps_.order, [this](const OrderState& s) {
    const EditOrderMetadata& m = s.metadata;
    Shown shown = shown_.value_or(Shown{});
    if (shown.types.empty()) shown.types = {CartType::dineIn};
    shown.type = m.toGo ? CartType::toGo : CartType::dineIn;
    shown.hasBillableItem = OrderStateExt::hasBillableItem(s, deps_.order->pricing());
    // An empty table name is stored as no name, so that render() and the comparison see one kind
    // of "no table".
    shown.tableName =
        m.tableName && !m.tableName->isEmpty() ? m.tableName : std::optional<QString>();
    shown.ticketNumber = m.ticketNumber;
    render(shown);
  });
}

// The one place that writes the record into the controls. It must be given a complete record,
// since the argument replaces shown_ as a whole.
void CartHeaderInfoMobileWidget::render(const Shown& shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  std::vector<TabPrimaryMobileItem> items;
  for (CartType type : shown.types) {
    // To-go is closed while there is a billable item, and a locked table closes all but dine-in.
    // step() repeats this rule for the keyboard, so the two must change together.
    const bool disabled = (type == CartType::toGo && shown.hasBillableItem) ||
                          (tableLocked_ && type != CartType::dineIn);
    items.push_back({.id = idOf(type), .title = toName(type), .isDisabled = disabled});
  }
  tabs_->setItems(std::move(items), idOf(shown.type));
  // Each tab at least the design's width, the label padded inside its face; the strip as wide
  // as its tabs, so that none scrolls out of sight.
  int width = 0;
  // Done after setItems(), which may have made new tabs. Installing the filter again on a tab that
  // has it does not double it: Qt keeps an object once in the list.
  for (auto* tab : tabs_->tabs()) {
    tab->installEventFilter(this);
    tab->setMinimumWidth(Scale::px(Scale::w(kTabItemWidth)));
    width += std::max(tab->minimumWidth(), tab->sizeHint().width());
  }
  // The lower bound matters for an empty list, where the count less one would be -1 and take a gap
  // off the width.
  const int gaps = std::max<int>(0, static_cast<int>(tabs_->tabs().size()) - 1);
  // With one pixel to the design unit, two tabs whose labels need less than 82 give 82 + 82 + 8 +
  // 4 = 176.
  tabs_->setFixedWidth(width + gaps * Scale::px(Scale::w(8)) + Scale::px(Scale::w(4)));
  const auto& main = t().main();
  // At most one of the two buttons is visible; a type that is neither dine-in nor to-go hides
  // both.
  table_->setVisible(shown.type == CartType::dineIn);
  ticket_->setVisible(shown.type == CartType::toGo);
  tableLabel_->setFullText(shown.tableName && !shown.tableName->isEmpty() ? *shown.tableName
                                                                          : main.chooseTable());
  tableLabel_->setTextColor(tableLocked_ ? color(AppColors::disabledLabel)
                                         : color(AppColors::text));
  ticketLabel_->setFullText(shown.ticketNumber
                                ? t().common().ticketNumber({.value = *shown.ticketNumber})
                                : main.chooseTicket());
  guestLabel_->setFullText(QString::number(shown.numOfPeople));
  // Guests need all four: cart mode, a shop that counts them, a dine-in cart and a table chosen.
  guests_->setVisible(source_ == Source::cart && shown.isCountGuest &&
                      shown.type == CartType::dineIn && shown.tableName);
}

// Changes nothing on screen by itself: the event alters the state, and the binding renders it.
void CartHeaderInfoMobileWidget::onType(const QString& id) {
  if (source_ == Source::orderEdit) {
    if (!deps_.order) return;
    // Only the type changes: the table name, ticket and customer stay with the order.
    EditOrderMetadata metadata = deps_.order->state().metadata;
    metadata.toGo = cartTypeOf(id) == CartType::toGo;
    deps_.order->add(UpdateOrderMetadataEvent{metadata});
    return;
  }
  // Every tap on an enabled tab is sent, the selected one included.
  if (deps_.cart) deps_.cart->add(UpdateCartTypeEvent{cartTypeOf(id)});
}

// Walks from the selected type, not from the focused tab, in the given direction of -1 or 1. It
// does nothing before the first render or when the selected type is not in the list.
void CartHeaderInfoMobileWidget::step(int direction) {
  if (!shown_) return;
  const auto& types = shown_->types;
  auto at = std::find(types.begin(), types.end(), shown_->type);
  if (at == types.end()) return;
  // There is no wrap at the ends. With dine-in selected and to-go second, Right tries index 1; if
  // a billable item closes to-go, index 2 is past the list and the selection stays.
  for (auto i = (at - types.begin()) + direction; i >= 0 && i < std::ssize(types); i += direction) {
    // A copy, because onType() can lead to a render() that replaces the vector `types` refers to;
    // after it only this copy is used.
    const CartType type = types[static_cast<std::size_t>(i)];
    const bool disabled = (type == CartType::toGo && shown_->hasBillableItem) ||
                          (tableLocked_ && type != CartType::dineIn);
    if (disabled) continue;
    onType(idOf(type));
    // The tabs may have been made anew: the focus goes to the chosen one.
    for (auto* tab : tabs_->tabs())
      if (tab->objectName() == u"tab_"_s + idOf(type)) tab->setFocus(Qt::TabFocusReason);
    return;
  }
}

// Sees the keys before the tabs do, as render() installs it on each of them.
bool CartHeaderInfoMobileWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      step(key == Qt::Key_Left ? -1 : 1);
      // Left and Right are swallowed even when step() finds no other type, so the tab never
      // handles them itself.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CartHeaderInfoMobileWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange && shown_) {
    // Copied out first: render() takes a reference, and one into shown_ would dangle after the
    // reset. The reset itself is needed because the record is the same in every language.
    const Shown shown = *shown_;
    shown_.reset();
    render(shown);
  }
  QWidget::changeEvent(event);
}

// isVisibleTo() asks whether the button would show if the header did, so the three text getters
// also answer before the header is on screen. A hidden button gives an empty string.
QString CartHeaderInfoMobileWidget::tableText() const {
  return table_->isVisibleTo(this) ? tableLabel_->fullText() : QString();
}

QString CartHeaderInfoMobileWidget::ticketText() const {
  return ticket_->isVisibleTo(this) ? ticketLabel_->fullText() : QString();
}

QString CartHeaderInfoMobileWidget::guestText() const {
  return guests_->isVisibleTo(this) ? guestLabel_->fullText() : QString();
}

// --- the app bar ----------------------------------------------------------------------------

CartHeaderWidget::CartHeaderWidget(CartViewDeps deps,
                                   CartHeaderInfoMobileWidget::Callbacks callbacks,
                                   bool tableLocked, QWidget* parent,
                                   CartHeaderInfoMobileWidget::Source source, QWidget* trailing)
    : QWidget(parent) {
  setObjectName(u"cartHeader"_s);
  bar_ = new MainAppBar(kitText("common.order"), {.trailing = trailing}, this);
  // Made without a parent; adding it to the card's layout below gives it one.
  info_ = new CartHeaderInfoMobileWidget(std::move(deps), std::move(callbacks), tableLocked,
                                         nullptr, source);
  auto* card = new QWidget(this);
  card->setObjectName(u"cartHeaderCard"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the border and background on the card, off the widgets inside it.
  card->setStyleSheet(
      u"#cartHeaderCard { background: white; border: 1px solid #E9EAEC; "
      u"border-radius: %1px; }"_s.arg(Scale::px(Scale::r(12))));
  auto* inner = new QVBoxLayout(card);
  const int pad = Scale::px(Scale::w(12));
  inner->setContentsMargins(pad, pad, pad, pad);
  inner->addWidget(info_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar_);
  auto* below = new QVBoxLayout;
  const int side = Scale::px(Scale::w(16));
  below->setContentsMargins(side, Scale::px(Scale::w(8)), side, Scale::px(Scale::w(16)));
  below->addWidget(card);
  column->addLayout(below);
  // Takes up the spare height when the minimum is more than the bar and card need, so they stay at
  // the top.
  column->addStretch(1);
  setMinimumHeight(Scale::px(Scale::w(kHeight)));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Only the title is written here; the header inside gets its own change event.
void CartHeaderWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    bar_->titleLabel()->setFullText(kitText("common.order"));
  QWidget::changeEvent(event);
}

void CartHeaderWidget::paintEvent(QPaintEvent*) {
  // White, with a soft shadow along its lower edge.
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // Runs over the lowest 4 design units, from a fully transparent to an opaque form of one colour,
  // so that the white fades into it without an edge.
  QLinearGradient shade(0, height() - Scale::px(Scale::w(4)), 0, height());
  shade.setColorAt(0, QColor(0xE8, 0xEA, 0xEB, 0));
  shade.setColorAt(1, QColor(0xE8, 0xEA, 0xEB));
  p.fillRect(QRect(0, height() - Scale::px(Scale::w(4)), width(), Scale::px(Scale::w(4))), shade);
}

}  // namespace zelmora
