#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "app/common/constants/app_constants.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_widget.h"
#include "app/presentation/features/cart/widgets/cart_item_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_place_order_flow.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Moves `widget` and its focusable children right after `after` in the Tab order; returns the
// last one moved. Widgets made after their neighbours would otherwise be reached last.
// setTabOrder ignores widgets that take no focus, so only those that do are moved.
QWidget* placeInTabOrder(QWidget* after, QWidget* widget) {
  std::vector<QWidget*> group{widget};
  for (QWidget* next = widget->nextInFocusChain(); next != widget && widget->isAncestorOf(next);
       next = next->nextInFocusChain())
    group.push_back(next);
  for (QWidget* w : group) {
    if (!(w->focusPolicy() & Qt::TabFocus)) continue;
    QWidget::setTabOrder(after, w);
    after = w;
  }
  return after;
}

// The last widget of `widget` (itself or a child) that Tab stops at.
QWidget* lastTabStop(QWidget* widget) {
  QWidget* last = widget;
  for (QWidget* next = widget->nextInFocusChain(); next != widget && widget->isAncestorOf(next);
       next = next->nextInFocusChain())
    if (next->focusPolicy() & Qt::TabFocus) last = next;
  return last;
}

// A hidden stop that marks a place in the Tab order for widgets made later; Tab passes over it.
QWidget* tabOrderMark(QWidget* parent) {
  auto* mark = new QWidget(parent);
  mark->setObjectName(u"tabOrderMark"_s);
  mark->setFocusPolicy(Qt::TabFocus);
  mark->hide();
  return mark;
}

}  // namespace

std::function<void(PrintKitchenReceiptEvent)> kitchenTicketsTo(
    std::shared_ptr<PrinterDeviceBloc> printer) {
  return [printer = std::move(printer)](PrintKitchenReceiptEvent event) {
    if (printer) printer->add(std::move(event));
  };
}

// --- the strip of carts ------------------------------------------------------------------------

CartClientListHeaderWidget::CartClientListHeaderWidget(std::shared_ptr<CartBloc> cart,
                                                       QWidget* parent)
    : QWidget(parent), cart_(std::move(cart)) {
  setObjectName(u"cartClients"_s);
  mark_ = tabOrderMark(this);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(8));
  row->setContentsMargins(pad, pad / 2, pad, pad / 2);
  row->setSpacing(Scale::px(Scale::w(4)));
  strip_ = new QHBoxLayout;
  strip_->setSpacing(Scale::px(Scale::w(4)));
  row->addLayout(strip_);
  add_ = new FocusTapTarget(
      [this] {
        if (!cart_) return;
        leaveEditedField(this);  // what it holds goes to the cart it was typed for
        cart_->add(CreateNewCartEvent{});
      },
      FocusTapTarget::Options{.radius = 8}, this);
  add_->setObjectName(u"cartClientAdd"_s);
  add_->setAccessibleName(u"+"_s);
  auto* plus =
      new SvgIcon(u"assets/icons/ic_add.svg"_s,
                  SvgIcon::Options{.width = 20, .height = 20, .tint = color(AppColors::text)});
  plus->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* inner = new QHBoxLayout(add_);
  const int gap = Scale::px(Scale::w(10));
  inner->setContentsMargins(gap, gap, gap, gap);
  inner->addWidget(plus);
  row->addWidget(add_);
  row->addStretch(1);
  if (cart_) {
    bindSlice(
        this, *cart_,
        [](const CartState& s) {
          Shown shown;
          for (const CartEntry& entry : *s.carts) shown.ids.push_back(entry.id);
          shown.active = s.activeCartId;
          return shown;
        },
        [this](const Shown& shown) { render(shown); });
  }
}

void CartClientListHeaderWidget::render(const Shown& shown) {
  // A tab that had the keyboard focus hands it to the tab of the same cart.
  QString focusedId;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i]->isAncestorOf(QApplication::focusWidget()) ||
        tabs_[i] == QApplication::focusWidget())
      focusedId = tabs_[i]->property("cartId").toString();
  }
  // The tapped tab may be one of these: they go once its event is done, out of sight and
  // out of the Tab order now.
  for (auto* tab : tabs_) {
    tab->hide();
    tab->deleteLater();
  }
  for (auto* line : separators_) line->deleteLater();
  tabs_.clear();
  separators_.clear();
  const bool removable = shown.ids.size() > 1;
  QWidget* previous = mark_;
  for (size_t i = 0; i < shown.ids.size(); ++i) {
    const QString id = shown.ids[i];
    const bool selected = id == shown.active;
    if (i > 0) {
      auto* line = new QWidget(this);
      line->setObjectName(u"cartClientSeparator"_s);
      line->setFixedSize(1, Scale::px(Scale::w(20)));
      line->setStyleSheet(u"background: #D3D6D9;"_s);
      strip_->addWidget(line);
      line->show();
      separators_.push_back(line);
    }
    auto* tab = new CartClientItemWidget(
        static_cast<int>(i), selected, removable,
        [this, id] {
          if (cart_) cart_->add(RemoveCardEvent{id});
        },
        [this, id, selected] {
          if (!cart_ || selected) return;
          leaveEditedField(this);
          cart_->add(UpdateActiveCardIdEvent{id});
        },
        this);
    tab->setProperty("cartId", id);
    strip_->addWidget(tab);
    tab->show();  // at once, so that the focus can move to it
    previous = placeInTabOrder(previous, tab);
    tabs_.push_back(tab);
    if (id == focusedId) tab->setFocus(Qt::OtherFocusReason);
  }
  setTabOrder(previous, add_);
}

// --- the lines ------------------------------------------------------------------------------

CartLinesView::CartLinesView(CartViewDeps deps, QWidget* parent)
    : QScrollArea(parent), deps_(std::move(deps)), items_(makeSharedItems<Product>()) {
  setObjectName(u"cartLines"_s);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::NoFocus);  // the rows take the focus, not the area
  auto* body = new QWidget;
  body->setObjectName(u"cartLinesBody"_s);
  column_ = new QVBoxLayout(body);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  column_->addStretch(1);
  setWidget(body);
  // A page ahead of what is in view, so that scrolling finds rows waiting.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { fill(value + 2 * viewport()->height()); });
  // Tab reaching the last row made brings the next ones into the Tab order after it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || rows_.empty() || static_cast<int>(rows_.size()) >= lineCount()) return;
    CartItemWidget* last = rows_.back();
    if (now != last && !last->isAncestorOf(now)) return;
    int made = 0;
    for (auto* row : rows_) made += row->sizeHint().height();
    fill(made + viewport()->height());
  });
}

int CartLinesView::lineCount() const {
  return static_cast<int>(items_->size());
}

const SharedItems<Product>::Item& CartLinesView::itemAt(size_t position) const {
  // The cart appends, so the newest line is the last.
  return items_->items()[items_->size() - 1 - position];
}

void CartLinesView::setLines(const QString& cartId, const SharedItemList<Product>& items) {
  const bool sameCart = cartId == cartId_;
  cartId_ = cartId;
  items_ = items ? items : makeSharedItems<Product>();
  std::vector<CartItemWidget*> previous = std::move(rows_);
  std::vector<SharedItems<Product>::Item> previousItems = std::move(rowItems_);
  rows_.clear();
  rowItems_.clear();
  // The same cart keeps as many rows as it had, each with its line where the line stays.
  const size_t keep = sameCart ? std::min(previous.size(), items_->size()) : 0;
  rows_.assign(keep, nullptr);
  std::vector<SharedItems<Product>::Item> shown(keep);
  std::unordered_set<CartItemWidget*> taken;
  if (keep > 0) {
    std::unordered_map<QString, size_t> byUuid;
    for (size_t j = 0; j < previous.size(); ++j)
      byUuid.try_emplace(previous[j]->line().uuid.value_or(QString()), j);
    for (size_t i = 0; i < keep; ++i) {
      auto found = byUuid.find(itemAt(i)->uuid.value_or(QString()));
      if (found == byUuid.end()) continue;
      rows_[i] = previous[found->second];
      shown[i] = previousItems[found->second];
      taken.insert(rows_[i]);
      byUuid.erase(found);
    }
  }
  for (auto* row : previous)
    if (!taken.count(row)) spare_.push_back(row);
  for (size_t i = 0; i < keep; ++i) {
    // A row that shows the very line it gets has nothing to compare.
    if (!rows_[i])
      rows_[i] = takeRow(lineAt(i));
    else if (shown[i] != itemAt(i))
      rows_[i]->setLine(lineAt(i));
    rowItems_.push_back(itemAt(i));
  }
  const int top = sameCart ? verticalScrollBar()->value() : 0;
  fill(top + viewport()->height());
  // The tapped row may be among these: they go once its event is done.
  for (auto* row : spare_) {
    column_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  spare_.clear();
  if (!sameCart) verticalScrollBar()->setValue(0);
}

CartItemWidget* CartLinesView::takeRow(const Product& line) {
  if (spare_.empty()) return new CartItemWidget(deps_, line, {}, widget());
  CartItemWidget* row = spare_.front();
  spare_.pop_front();
  row->setLine(line);
  return row;
}

void CartLinesView::fill(int height) {
  int made = 0;
  for (auto* row : rows_) made += row->sizeHint().height();
  while (static_cast<int>(rows_.size()) < lineCount() && made < height) {
    rowItems_.push_back(itemAt(rows_.size()));
    rows_.push_back(takeRow(lineAt(rows_.size())));
    made += rows_.back()->sizeHint().height();
  }
  arrange();
}

void CartLinesView::arrange() {
  if (rows_ == arranged_) return;
  // Rows already in their place stay; from the first that is not, the rest is put in order.
  size_t same = 0;
  while (same < rows_.size() && same < arranged_.size() && rows_[same] == arranged_[same]) ++same;
  for (size_t i = same; i < arranged_.size(); ++i) column_->removeWidget(arranged_[i]);
  QWidget* previous = same == 0 ? tabAnchor_ : lastTabStop(rows_[same - 1]);
  for (size_t i = same; i < rows_.size(); ++i) {
    column_->insertWidget(static_cast<int>(i), rows_[i]);
    rows_[i]->show();
    if (previous) previous = placeInTabOrder(previous, rows_[i]);
  }
  arranged_ = rows_;
}

void CartLinesView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fill(verticalScrollBar()->value() + viewport()->height());
}

// --- the panel ------------------------------------------------------------------------------

CartInfoWidget::CartInfoWidget(CartPanelDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"cartInfo"_s);
  // The panel's width is in design units: it grows and shrinks with the window.
  const auto fitWidth = [this] { setFixedWidth(Scale::px(Scale::w(AppConstants::withRightSide))); };
  fitWidth();
  connect(&Scale::instance(), &Scale::changed, this, fitWidth);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#cartInfo { background: white; }"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const CartViewDeps& view = deps_.view;
  flow_ = std::make_unique<CartPlaceOrderFlow>(
      this, view,
      CartPlaceOrderFlow::Options{.onDineInResult = {},
                                  .onSuccess = {},
                                  .openPayment = deps_.openPayment,
                                  .printKitchenReceipt = deps_.printKitchenReceipt});
  clients_ = new CartClientListHeaderWidget(view.cart, this);
  header_ = new CartHeaderInfoWidget(
      view, [this] { chooseTable(); }, [this] { chooseTicket(false); }, this);
  customer_ = new CartCustomerInfoFieldsWidget(view.cart, {}, this);
  lines_ = new CartLinesView(view, this);
  lines_->setTabAnchor(customer_->phoneInput());
  footer_ = new BottomInfoWidget(
      view, [this] { onPlaceOrder(); }, this);
  column->addWidget(clients_);
  column->addWidget(header_);
  column->addWidget(customer_);
  column->addWidget(lines_, 1);
  column->addWidget(footer_);
  if (view.cart) {
    bindSlice(
        lines_, *view.cart,
        [](const CartState& s) { return std::make_pair(s.activeCartId, s.activeCart().items); },
        [this](const std::pair<QString, SharedItemList<Product>>& slice) {
          lines_->setLines(slice.first, slice.second);
        });
  }
}

CartInfoWidget::~CartInfoWidget() = default;

void CartInfoWidget::onPlaceOrder() {
  flow_->placeOrder();
}

void CartInfoWidget::chooseTable() {
  flow_->chooseTable();
}

void CartInfoWidget::chooseTicket(bool isPlaceOrder) {
  flow_->chooseTicket(isPlaceOrder);
}

}  // namespace zelmora
