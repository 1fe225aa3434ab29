/*
 * Lays out the table order's actions for the phone: rows of order and table actions, then the
 * selected order's figures with print, cancel and payment. Rules and flows come from desktop
 * widgets that are either placed here or kept hidden, and a tap runs their coroutine through the
 * screen. A change of the table order state switches the table buttons on or off, while a render
 * of the hidden desktop panel redraws the order panel. Both paths then rebuild the Tab chain, and
 * an event filter on the rows handles Left and Right.
 */
#include "app/presentation/features/table_order/widgets/table_order_actions_sheet.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"
#include "app/presentation/features/table_order/table_order_actions.h"
#include "app/presentation/features/table_order/table_order_parts.h"
#include "app/presentation/features/table_order/widgets/table_order_info_widget.h"
#include "app/presentation/features/table_order/widgets/table_order_panel.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/bottom_order_info_widget.h"
#include "app/presentation/widgets/order/bottom_order_payment_info_mobile_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using table_order_parts::faceUnderWhite;
using table_order_parts::kDark;
using table_order_parts::readable;
using table_order_parts::unit;

constexpr QRgb kSheetPrintFace = 0xFFF1F2F4;
constexpr QRgb kSheetCancelInk = 0xFFEE6227;
constexpr QRgb kSheetCancelFace = 0xFFFDEFE9;
constexpr QRgb kSheetPayFace = 0xFFFB7331;
constexpr QRgb kSheetGreyInk = 0xFF6B7280;

// `name` becomes both the object name and the throttle tag, so two buttons given the same name
// would share a tag. The height is passed on unscaled, while the padding is turned into pixels
// here.
ButtonContainer* sheetButton(const QString& name, QWidget* content, QColor face,
                             std::function<void()> onTap) {
  ButtonOptions options;
  options.background = face;
  options.height = 48;
  options.padding = QMargins(unit(12), 0, unit(12), 0);
  options.throttleTag = name;
  auto* button = new ButtonContainer(content, std::move(onTap), options);
  button->setObjectName(name);
  return button;
}

// Equal stretches on both sides keep the label in the middle whatever width the button gets.
QWidget* centred(ThemedLabel* label) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(label);
  row->addStretch(1);
  return content;
}

}  // namespace

// ---- the order panel ------------------------------------------------------------------------

BottomTableOrderInfoMobileWidget::BottomTableOrderInfoMobileWidget(TableOrderScreen* screen,
                                                                   QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"bottomTableOrderInfoMobile"_s);
  // The desktop panel owns the rules and the flows; the phone only lays them out.
  flows_ = new TableOrderRightContainerWidget(screen, this);
  // Hidden, yet still needed: it is a child that lives as long as this widget, its rules are read
  // on each render and its signal triggers them.
  flows_->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(unit(12));
  // The stretch takes the free height above, which pushes the figures and the buttons to the foot.
  column->addStretch(1);
  figuresSlot_ = new QVBoxLayout;
  figuresSlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(figuresSlot_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(unit(8));
  printLabel_ = new ThemedLabel(t().common().print(), TextRole::labelLarge, color(kDark));
  print_ = sheetButton(u"printBill"_s, centred(printLabel_), color(kSheetPrintFace), [this] {
    // The hidden panel creates the coroutine and the screen runs it, so a tap after the screen is
    // gone starts nothing.
    if (screen_) screen_->run(flows_->onPrintTap(), u"printBill"_s);
  });
  cancelLabel_ = new ThemedLabel(t().tableOrder().cancelOrder(), TextRole::labelLarge,
                                 readable(kSheetCancelInk, kSheetCancelFace));
  cancel_ = sheetButton(u"cancelOrder"_s, centred(cancelLabel_), color(kSheetCancelFace), [this] {
    if (screen_) screen_->run(flows_->onCancelTap(), u"tableOrderCancel"_s);
  });
  cancel_->setAccessibleName(t().tableOrder().cancelOrder());
  buttons->addWidget(print_, 1);
  buttons->addWidget(cancel_, 1);
  column->addLayout(buttons);

  auto* payFace = new QWidget;
  auto* payRow = new QHBoxLayout(payFace);
  payRow->setContentsMargins(0, 0, 0, 0);
  auto* amountColumn = new QVBoxLayout;
  amountColumn->setSpacing(0);
  const QColor white = color(0xFFFFFFFF);
  auto* totalTitle = new ThemedLabel(t().common().totalAmount(), TextRole::labelSmall, white);
  amount_ = new ThemedLabel(QString(), TextRole::titleMedium, white);
  amount_->setObjectName(u"paymentAmount"_s);
  amountColumn->addWidget(totalTitle);
  amountColumn->addWidget(amount_);
  payRow->addLayout(amountColumn);
  payRow->addStretch(1);
  auto* payTitle = new ThemedLabel(t().common().payment(), TextRole::labelLarge, white);
  payRow->addWidget(payTitle);
  paymentLabels_ = {totalTitle, amount_, payTitle};
  payment_ = sheetButton(u"payment"_s, payFace, faceUnderWhite(kSheetPayFace), [this] {
    if (screen_) screen_->run(flows_->onPayment(), u"tableOrderPayment"_s);
  });
  // The face holds several labels, so the button is given one spoken name of its own.
  payment_->setAccessibleName(t().common().payment());
  column->addWidget(payment_);

  // The desktop panel renders first, then says so through its signal.
  connect(flows_, &TableOrderRightContainerWidget::tabStopsChanged, this, [this] { render(); });
  // Whatever the hidden panel emitted while it was being constructed came before the connection
  // above, so the first render is called directly.
  render();
}

void BottomTableOrderInfoMobileWidget::render() {
  if (!screen_ || !screen_->deps().orders) return;
  const TableOrderScreenDeps& deps = screen_->deps();
  const std::optional<Order>& order = deps.orders->state().order;
  const TableOrderPanelRules& rules = flows_->rules();

  // Without an order the count is 0 and the plain "Print" text is used. An order printed twice
  // shows the reprint text followed by " (2)".
  const std::int64_t printed = order ? order->numberOfPrinted : 0;
  const QString printText =
      printed > 0 ? t().common().rePrint() + u" ("_s + QString::number(printed) + u")"_s
                  : t().common().print();
  printLabel_->setText(printText);
  // An inactive button keeps its face and changes the ink, so the grey is computed against that
  // same face to stay readable.
  printLabel_->setTextColor(rules.canPrint ? color(kDark)
                                           : readable(kSheetGreyInk, kSheetPrintFace));
  print_->setAccessibleName(printText);
  print_->setInactive(!rules.canPrint);
  cancelLabel_->setTextColor(rules.canCancel ? readable(kSheetCancelInk, kSheetCancelFace)
                                             : readable(kSheetGreyInk, kSheetCancelFace));
  cancel_->setInactive(!rules.canCancel);
  payment_->setInactive(!rules.canPay);

  const std::optional<Currency> currency = deps.currency ? deps.currency() : std::nullopt;
  // The shop's currency comes first; the application's current one stands in when the screen
  // supplies none.
  const Currency money = currency.value_or(UtilsContext::current().currency());
  // The desktop panel's figures, laid out by the phone's summary.
  const BottomOrderInfoWidget::Params shown = BottomOrderInfoWidget::figuresOf(
      order, deps.pricesIncludeTax && deps.pricesIncludeTax(), money);
  // Set before the early return below, so the total on the payment button is refreshed even when
  // the figures are kept.
  amount_->setText(formatCurrency(shown.total, {.currency = money}));

  const std::optional<QString> id = order ? order->id : std::nullopt;
  // An unchanged order keeps its figures widget. Without an order `figures_` is null, so this
  // branch is skipped and the code below leaves the slot empty. `rendered` is still emitted,
  // because the buttons may have changed.
  if (figures_ && figuresOf_ == id && order == lastOrder_) {
    emit rendered();
    return;
  }
  // Deleting the widget also takes it out of the slot's layout, and deleting null does nothing.
  // The pointer is cleared at once because `figures()` must return none when no order follows.
  delete figures_;
  figures_ = nullptr;
  figuresOf_ = id;
  // A full copy, not a reference, so that the next render can compare the new state with what was
  // shown.
  lastOrder_ = order;
  if (order) {
    BottomOrderPaymentInfoMobileWidget::Params p;
    p.total = shown.total;
    p.subTotal = shown.subTotal;
    p.itemCount = shown.itemCount;
    p.tax = shown.tax;
    p.extraFee = shown.extraFee;
    p.discount = shown.discount;
    p.note = order->note;
    p.showUnpaidAmount = false;
    figures_ = new BottomOrderPaymentInfoMobileWidget(p);
    figures_->setObjectName(u"tableOrderFigures"_s);
    figuresSlot_->addWidget(figures_);
  }
  emit rendered();
}

// ---- the sheet ------------------------------------------------------------------------------

TableOrderActionsBottomSheet::TableOrderActionsBottomSheet(TableOrderScreen* screen,
                                                           QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"tableOrderActionsSheet"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = unit(16);
  column->setContentsMargins(pad, 0, pad, pad);
  column->setSpacing(unit(12));

  // The desktop's widget keeps its rules and flows; the phone only places it.
  actions_ = new OrderActionsWidget(screen, nullptr, 64);
  column->addWidget(actions_);

  const auto& texts = t().tableOrder();
  // The phone's table actions take the space the desktop leaves after "Merge table".
  QHBoxLayout* tableRow = actions_->tableActionsRow();
  // `takeAt` hands over the layout item, which must then be deleted. This relies on the space
  // being the last item of the row: it has to go before the three buttons are added, or one of
  // them would be taken instead.
  delete tableRow->takeAt(tableRow->count() - 1);
  clearTable_ = new OrderActionButton(
      u"clearTable"_s, u"ic_clean.svg"_s, texts.clearTable(),
      [this] { clearTableOfScreen(screen_); }, 64);
  printAll_ = new OrderActionButton(
      u"printAll"_s, u"ic_print.svg"_s, texts.printAll(),
      [this] {
        if (screen_) screen_->run(askPrintAllTableOrders(screen_), u"printAll"_s);
      },
      64);
  guests_ = new OrderActionButton(
      u"guestCount"_s, u"ic_seat.svg"_s, texts.guests(),
      [this] {
        if (screen_) screen_->run(onGuestCount(), u"tableOrderGuests"_s);
      },
      64);
  // Equal stretch gives the buttons equal shares. When the guest button is hidden the layout skips
  // it and the others widen.
  tableRow->addWidget(clearTable_, 1);
  tableRow->addWidget(guests_, 1);
  tableRow->addWidget(printAll_, 1);

  panel_ = new BottomTableOrderInfoMobileWidget(screen);
  column->addWidget(panel_, 1);
  connect(panel_, &BottomTableOrderInfoMobileWidget::rendered, this, [this] { chainFocus(); });
  // `groups()` reads the action buttons and the panel, so the filter can be installed only after
  // they all exist. Payment is in no group and keeps its own handling of the arrow keys.
  for (const auto& group : groups())
    for (QWidget* stop : group) stop->installEventFilter(this);

  if (screen_ && screen_->deps().orders)
    bindState(this, *screen_->deps().orders, [this](const TableOrderState& s) { render(s); });
}

void TableOrderActionsBottomSheet::render(const TableOrderState& state) {
  // Off only for a table known to be empty; while no table is loaded the button stays on.
  clearTable_->setOn(!(state.table && state.table->status == TableStatusEnum::empty));
  printAll_->setOn(state.orders && !state.orders->empty());
  // The desktop's guest row: offered where the shop counts guests, for an order one may edit.
  const TableOrderScreenDeps* deps = screen_ ? &screen_->deps() : nullptr;
  // Visibility depends on the shop's setting, the on state on the order: without an order the
  // button can be visible but off.
  guests_->setVisible(deps && tableOrderCountsGuests(*deps));
  guests_->setOn(deps && state.order && tableOrderCanEdit(*deps, *state.order));
  chainFocus();
}

QCoro::Task<> TableOrderActionsBottomSheet::onGuestCount() {
  // A local copy, because the sheet may be gone after the wait below; from there on nothing of
  // `this` is touched.
  QPointer<TableOrderScreen> screen = screen_;
  if (!screen || guests_->options().disabled) co_return;
  const bool taken = co_await changeSelectedGuestCount(screen.data(), screen->deps());
  // A cancelled or failed change gives false and leaves the sheet open as it was.
  if (taken && screen) returnToTableOrder(screen);
}

std::vector<std::vector<QWidget*>> TableOrderActionsBottomSheet::groups() const {
  std::vector<QWidget*> orderRow = actions_->tabStops();
  // The desktop's stops end with its one table action.
  std::vector<QWidget*> tableRow{orderRow.back(), clearTable_, guests_, printAll_};
  orderRow.pop_back();
  std::vector<QWidget*> panelRow = panel_->tabStops();
  panelRow.pop_back();  // payment stands alone
  return {orderRow, tableRow, panelRow};
}

// Links neighbours pair by pair, so the order of `groups()` is the order of Tab, with payment
// added last. It runs again after each render to restore this order.
void TableOrderActionsBottomSheet::chainFocus() {
  std::vector<QWidget*> chain;
  for (const auto& group : groups()) chain.insert(chain.end(), group.begin(), group.end());
  chain.push_back(panel_->paymentButton());
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

bool TableOrderActionsBottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* press = static_cast<QKeyEvent*>(event);
  const int key = press->key();
  // Arrows held with a modifier are left to the default handling.
  if ((key != Qt::Key_Left && key != Qt::Key_Right) || press->modifiers() != Qt::NoModifier)
    return QWidget::eventFilter(watched, event);
  const int step = key == Qt::Key_Left ? -1 : 1;
  // Example for the table row: with the focus on "Clear table" (index 1) and the guest button
  // hidden, Right starts at 2, skips it and focuses "Print All" at 3. Another Right starts at 4,
  // past the end, and the focus stays.
  for (const auto& group : groups()) {
    const auto at = std::find(group.begin(), group.end(), watched);
    if (at == group.end()) continue;
    // The next action that way which is shown and on; the ends do not wrap. A button would
    // otherwise walk the whole Tab chain.
    for (auto i = static_cast<int>(at - group.begin()) + step;
         i >= 0 && i < static_cast<int>(group.size()); i += step) {
      // The cast is unchecked, so whatever is added to a group must be a `ButtonContainer`.
      auto* next = static_cast<ButtonContainer*>(group[static_cast<std::size_t>(i)]);
      if (next->isHidden() || next->options().disabled) continue;
      next->setFocus(Qt::TabFocusReason);
      break;
    }
    // The press is consumed even when no neighbour could take the focus, so the button never sees
    // it.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

QCoro::Task<bool> showMobileTableOrderActionsModal(TableOrderScreen* screen, QString title) {
  if (!screen) co_return false;
  SheetOptions options;
  options.title = std::move(title);
  options.phoneHeight = PhoneSheetHeight::upTo85;
  options.routeSettings = RouteSettings{u"tableOrderActions"_s};
  auto shown = BaseBottomSheet::show<bool>(screen, new TableOrderActionsBottomSheet(screen),
                                           std::move(options));
  const std::optional<bool> changed = co_await std::move(shown);
  // A sheet closed without a result gives no value, which counts as false just like an explicit
  // false.
  co_return changed == std::optional<bool>(true);
}

}  // namespace zelmora
