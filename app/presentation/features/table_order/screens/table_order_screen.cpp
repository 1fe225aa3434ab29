/*
 * Shows one table's orders and lets staff act on them. The route builder fetches a TableOrderCubit
 * and gathers the services into TableOrderScreenDeps; the screen then builds either the phone view
 * or the desktop layout, and after its first layout hands the table to the cubit and asks for the
 * orders. From there the desktop parts follow the cubit's state through bindSlice: the number list
 * is rebuilt, the header redrawn and the body switched. Whenever focusable widgets come or go, the
 * screen links the Tab order anew. Leaving pops the page with a bool result for the opener.
 */
#include "app/presentation/features/table_order/screens/table_order_screen.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/constants/app_constants.h"
#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_session_source.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/mobile_table_order_screen.h"
#include "app/presentation/features/table_order/table_order_actions.h"
#include "app/presentation/features/table_order/table_order_parts.h"
#include "app/presentation/features/table_order/widgets/table_order_actions_sheet.h"
#include "app/presentation/features/table_order/widgets/table_order_info_widget.h"
#include "app/presentation/features/table_order/widgets/table_order_panel.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/holder_closer.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/table_card_painter.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Written as 0xAARRGGBB with full alpha. kNumberDark and kPanelFace swap between face and text on
// the number buttons, so changing one affects both looks.
constexpr QRgb kNumberDark = 0xFF22313F;
constexpr QRgb kSolvedFace = 0xFF48C70C;
constexpr QRgb kPaidFace = 0xFFEDF9E7;
constexpr QRgb kPanelFace = 0xFFFFFFFF;

using table_order_parts::Face;
using table_order_parts::faceUnderWhite;
using table_order_parts::unit;

// Mirrors the desktop content so the page doesn't jump when the orders arrive: a narrow column of
// numbers, a stretching middle and a right column of fixed width. sw(1.0 / 6.7) is about
// sw(0.149), close to the sw(0.15) of the real numbers column. The box has no parent until it is
// added to the screen's stack.
QWidget* makeShimmer() {
  auto* box = new QWidget;
  box->setObjectName(u"tableOrderShimmer"_s);
  auto* row = new QHBoxLayout(box);
  const int gap = unit(16);
  row->setContentsMargins(gap, gap, gap, gap);
  row->setSpacing(gap);
  auto* numbers = new QVBoxLayout;
  numbers->setSpacing(unit(8));
  for (int i = 0; i < 4; ++i) numbers->addWidget(new Skeleton(48, Scale::sw(1.0 / 6.7), 8));
  numbers->addStretch(1);
  row->addLayout(numbers);
  auto* info = new Skeleton(100, 100, 16);
  info->setObjectName(u"tableOrderInfoShimmer"_s);
  info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  row->addWidget(info, 1);
  auto* actions = new QWidget;
  actions->setObjectName(u"tableOrderActionShimmer"_s);
  actions->setFixedWidth(unit(AppConstants::withRightSide));
  auto* column = new QVBoxLayout(actions);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(unit(12));
  column->addWidget(new Skeleton(120, AppConstants::withRightSide, 12));
  auto* buttons = new QHBoxLayout;
  // Half the column less 8 for either button leaves 16 between the two.
  buttons->addWidget(new Skeleton(48, AppConstants::withRightSide / 2 - 8, 12));
  buttons->addWidget(new Skeleton(48, AppConstants::withRightSide / 2 - 8, 12));
  column->addLayout(buttons);
  column->addStretch(1);
  column->addWidget(new Skeleton(220, AppConstants::withRightSide, 12));
  row->addWidget(actions);
  return box;
}

// An order without an incrementId gives an empty string, so its button still appears, with the
// number left blank in the label.
QString numberText(const Order& order) {
  return order.incrementId ? QString::number(*order.incrementId) : QString();
}

}  // namespace

namespace table_order_parts {

Face::Face(QColor fill, double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), radius_(radius) {}

// An unchanged colour returns early, so a header render that changes just the text doesn't repaint
// the face.
void Face::setFill(QColor fill) {
  if (fill_ == fill) return;
  fill_ = fill;
  update();
}

void Face::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill_);
  // radius_ holds the unscaled value; scaling happens at paint time, so callers must not pass a
  // radius that is already scaled.
  const double r = Scale::r(radius_);
  p.drawRoundedRect(QRectF(rect()), r, r);
}

}  // namespace table_order_parts

// ---- the order numbers ----------------------------------------------------------------------

OrderNumberButtonWidget::OrderNumberButtonWidget(const QString& number, bool selected,
                                                 std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), selected_(selected) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* face = new QWidget;
  face->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(0, 0, 0, 0);
  label_ = new ThemedLabel(t().common().numberOrder({.number = number}), TextRole::labelLarge);
  label_->setObjectName(u"orderNumberText"_s);
  row->addWidget(label_);
  row->addStretch(1);
  ButtonOptions options;
  // The colours are fixed here from selected_: light text on dark when selected, dark on light
  // otherwise. That is why a change of selection makes TableOrderNumberWidget build its buttons
  // again.
  options.background = color(selected_ ? kNumberDark : kPanelFace);
  options.padding = QMargins(unit(16), 0, unit(16), 0);
  options.throttleTag = u"tableOrderNumber"_s;
  button_ = new ButtonContainer(face, std::move(onTap), options);
  button_->setObjectName(u"orderNumberButton"_s);
  button_->setAccessibleName(label_->text());
  column->addWidget(button_);
  label_->setTextColor(color(selected_ ? kPanelFace : kNumberDark));
}

QString OrderNumberButtonWidget::text() const {
  return label_->text();
}

TableOrderNumberWidget::TableOrderNumberWidget(std::shared_ptr<TableOrderCubit> orders,
                                               QWidget* parent)
    : QWidget(parent), orders_(std::move(orders)) {
  setObjectName(u"tableOrderNumbers"_s);
  setFixedWidth(qRound(Scale::sw(0.15)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(unit(12));
  auto* title = new ThemedLabel(t().tableOrder().orderNumber(), TextRole::titleSmall);
  title->setObjectName(u"orderNumberTitle"_s);
  column->addWidget(title);
  auto* listBox = new QWidget;
  list_ = new QVBoxLayout(listBox);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(unit(8));
  // This stretch stays the last item: rebuild inserts the buttons at indexes 0, 1, 2 and so on, in
  // front of it, which keeps them packed at the top.
  list_->addStretch(1);
  auto* scroller = new TransparentScrollArea(listBox);
  // Keeps the scroll area itself out of the Tab order, so the focus goes straight to the number
  // buttons.
  scroller->setFocusPolicy(Qt::NoFocus);
  column->addWidget(scroller, 1);
  // Lies outside the scroll area, so what is placed here stays under the numbers however long the
  // list grows.
  foot_ = new QVBoxLayout;
  foot_->setContentsMargins(0, 0, 0, 0);
  foot_->setSpacing(unit(8));
  column->addLayout(foot_);
  if (!orders_) return;
  // The slice is the address of the list, not its contents: new orders must come in a new list
  // object, as edits inside the same one would compare equal. The pointer serves as an identity;
  // the callback reads the list from the current state. The second binding covers a new selection
  // within an unchanged list.
  bindSlice(
      this, *orders_, [](const TableOrderState& s) { return s.orders.get(); },
      [this](const void*) { rebuild(orders_->state()); });
  bindSlice(
      this, *orders_,
      [](const TableOrderState& s) { return s.order ? s.order->id : std::optional<QString>(); },
      [this](const std::optional<QString>&) { rebuild(orders_->state()); });
}

// Throws the buttons away and makes new ones from the state, so running it twice in a row gives
// the same list. state.orders must point to a list, though that list may be empty. Focus is noted
// before the old buttons go and put back at the end.
void TableOrderNumberWidget::rebuild(const TableOrderState& state) {
  // The window's focus child, also while the window is not active.
  QWidget* focus = window()->focusWidget();
  bool hadFocus = false;
  for (auto* button : buttons_) {
    if (focus && button->isAncestorOf(focus)) hadFocus = true;
    list_->removeWidget(button);
    button->hide();
    // A tap on one of these buttons calls selectOrder, whose state change can lead back here while
    // that button's handler is still running. Deferred deletion lets the handler finish; hiding
    // the button first keeps it off the screen until then.
    button->deleteLater();
  }
  buttons_.clear();
  ids_.clear();
  const std::optional<QString> selected = state.order ? state.order->id : std::nullopt;
  int at = 0;
  for (const Order& order : *state.orders) {
    // The check on selected matters for orders without an id: with nothing selected, comparing two
    // empty optionals would be true and would mark such orders as selected.
    const QString id = order.id.value_or(QString());
    auto* button = new OrderNumberButtonWidget(numberText(order), selected && order.id == selected,
                                               [this, id] { unawaited(orders_->selectOrder(id)); });
    button->setObjectName(u"orderNumber_"_s + id);
    // The filter sits on the inner button because that is what holds the keyboard focus;
    // eventFilter compares watched with button(), not with the wrapper.
    button->button()->installEventFilter(this);
    list_->insertWidget(at++, button);
    // Shown now rather than on the layout's next turn, so it can take the focus at once.
    if (list_->parentWidget()->isVisible()) button->show();
    buttons_.push_back(button);
    ids_.push_back(id);
  }
  // Emitted once buttons_ is complete and before the focus is restored. The screen answers by
  // linking the new buttons into the Tab order, in place of the ones about to be deleted.
  emit tabStopsChanged();
  // The focus stays on the numbers when the one it was on was rebuilt.
  if (hadFocus)
    if (QWidget* target = focusTarget()) target->setFocus(Qt::OtherFocusReason);
}

// The selected number, else the first, else null when there are no orders; callers have to handle
// the null.
QWidget* TableOrderNumberWidget::focusTarget() const {
  for (auto* button : buttons_)
    if (button->isSelected()) return button->button();
  return buttons_.empty() ? nullptr : buttons_.front()->button();
}

// Up and Down move the focus between the numbers without selecting an order.
bool TableOrderNumberWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->button() != watched) continue;
        // Clamped at both ends, with no wrap-around. With three numbers, Up on index 0 stays at 0,
        // and Down on index 2 gives min(3, 2) = 2. size() - 1 can't underflow, since the loop body
        // runs only when there is a button. The key is consumed at the ends too, so it doesn't go
        // on to the button.
        const std::size_t next =
            key == Qt::Key_Up ? (i == 0 ? i : i - 1) : std::min(i + 1, buttons_.size() - 1);
        buttons_[next]->button()->setFocus(Qt::TabFocusReason);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the app bar's right side ---------------------------------------------------------------

RightHeaderWidget::RightHeaderWidget(std::shared_ptr<TableOrderCubit> orders,
                                     std::function<std::optional<Currency>()> currency,
                                     std::function<void()> onSolved, QWidget* parent)
    : QWidget(parent), orders_(std::move(orders)), currency_(std::move(currency)) {
  setObjectName(u"tableOrderRightHeader"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(unit(16));
  row->addStretch(1);

  auto* solvedFace = new QWidget;
  auto* solvedRow = new QHBoxLayout(solvedFace);
  solvedRow->setContentsMargins(0, 0, 0, 0);
  solvedRow->setSpacing(unit(8));
  solvedRow->addWidget(
      new SvgIcon(u"assets/icons/ic_solved.svg"_s,
                  SvgIcon::Options{.width = 20, .height = 20, .tint = color(0xFFFFFFFF)}));
  solvedRow->addWidget(
      new ThemedLabel(t().tableOrder().solved(), TextRole::labelLarge, color(0xFFFFFFFF)));
  ButtonOptions solvedOptions;
  solvedOptions.background = faceUnderWhite(kSolvedFace);
  solvedOptions.height = AppConstants::kIconButtonSize;
  solvedOptions.padding = QMargins(unit(16), 0, unit(16), 0);
  solvedOptions.throttleTag = u"tableOrderSolved"_s;
  solved_ = new ButtonContainer(solvedFace, std::move(onSolved), solvedOptions);
  solved_->setObjectName(u"solvedTable"_s);
  solved_->setAccessibleName(t().tableOrder().solved());
  row->addWidget(solved_);

  block_ = new QWidget;
  block_->setObjectName(u"tableOrderHeaderBlock"_s);
  // Same width as the screen's right column, so the table name and the payment chip line up with
  // the panel below.
  block_->setFixedWidth(unit(AppConstants::withRightSide));
  auto* blockRow = new QHBoxLayout(block_);
  blockRow->setContentsMargins(0, 0, 0, 0);
  blockRow->setSpacing(unit(8));
  blockRow->addWidget(
      new SvgIcon(u"assets/icons/ic_table.svg"_s, SvgIcon::Options{.width = 24, .height = 24}));
  name_ = new ThemedLabel(QString(), TextRole::titleMedium);
  name_->setObjectName(u"tableOrderTableName"_s);
  // Ignoring the label's own width hint lets it take whatever the icon and chip leave over; a long
  // table name then can't widen the fixed block or squeeze the chip.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  blockRow->addWidget(name_, 1);
  chipFace_ = new Face(color(kPaidFace), 12);
  chipFace_->setObjectName(u"paymentChip"_s);
  chipFace_->setMinimumHeight(unit(AppConstants::kIconButtonSize));
  auto* chipRow = new QHBoxLayout(chipFace_);
  chipRow->setContentsMargins(unit(16), 0, unit(16), 0);
  chip_ = new ThemedLabel(QString(), TextRole::titleSmall);
  chip_->setObjectName(u"paymentChipText"_s);
  chipRow->addWidget(chip_);
  blockRow->addWidget(chipFace_);
  row->addWidget(block_);

  // The values from the state that render shows. The defaulted comparison covers every field, so
  // anything new that render reads from the state belongs here too, or its change alone won't
  // redraw the header. hasTable is separate from name because a table without a name and no table
  // at all both give an empty name, yet render shows an empty text for the first and "..." for the
  // second.
  struct Key {
    OrderDetailStatus status;
    bool isHelp;
    std::optional<QString> name;
    bool hasTable;
    bool completed;
    double total;
    bool operator==(const Key&) const = default;
  };
  if (orders_)
    bindSlice(
        this, *orders_,
        [](const TableOrderState& s) {
          return Key{s.orderStatus,
                     s.table && s.table->isHelp,
                     s.table ? s.table->name : std::nullopt,
                     s.table.has_value(),
                     s.order && s.order->status == OrderStatusEnum::completed,
                     s.order ? s.order->grandTotal : 0.0};
        },
        [this](const Key&) { render(orders_->state()); });
}

// While an order loads, both the "Solved" button and the table block are hidden, so the texts set
// below don't show until loading ends. Without an order the chip reads as payable with an amount
// of 0; a completed order switches it to the paid wording and colours.
void RightHeaderWidget::render(const TableOrderState& state) {
  const bool loading = state.orderStatus == OrderDetailStatus::loading;
  solved_->setVisible(!loading && state.table && state.table->isHelp);
  block_->setVisible(!loading);
  name_->setText(state.table ? state.table->name.value_or(QString()) : u"..."_s);
  const std::optional<Currency> money = currency_ ? currency_() : std::nullopt;
  const QString amount =
      formatCurrency(state.order ? state.order->grandTotal : 0.0, {.currency = money});
  const bool paid = state.order && state.order->status == OrderStatusEnum::completed;
  // Valid because the constructor creates chipFace_ as a Face; putting another widget type there
  // would break this cast.
  auto* face = static_cast<Face*>(chipFace_);
  face->setFill(paid ? color(kPaidFace) : color(AppColors::primary));
  chip_->setTextColor(paid ? color(AppColors::success) : color(0xFFFFFFFF));
  chip_->setText(paid ? t().tableOrder().paidOf({.value = amount})
                      : t().tableOrder().payOf({.value = amount}));
}

// ---- the screen -----------------------------------------------------------------------------

std::function<void(std::optional<QString>, Order, Completion)> TableOrderScreenDeps::openEditIn(
    std::shared_ptr<OrderBloc> edits) {
  // Holds the bloc weakly, so keeping this callback doesn't keep the bloc alive. If it is gone,
  // done is still called, with "error", so a caller waiting for the completion gets an answer.
  // Otherwise done travels with AddOrderEvent, and the approval is added ahead of the order it
  // belongs to.
  return [weak = std::weak_ptr<OrderBloc>(edits)](std::optional<QString> approvedById, Order placed,
                                                  Completion done) {
    auto o = weak.lock();
    if (!o) return done(u"error"_s);
    o->add(UpdateApprovedEvent{std::move(approvedById)});
    o->add(AddOrderEvent{std::move(placed), std::move(done)});
  };
}

// Services are looked up with tryGet, and one that isn't registered doesn't stop the page.
// currency, pricesIncludeTax, openEdit and the three print callbacks are set only when their
// service is found, so they must be tested before a call.
TableOrderScreenDeps TableOrderScreenDeps::fromLocator(std::shared_ptr<TableOrderCubit> orders) {
  ServiceLocator& l = ServiceLocator::instance();
  TableOrderScreenDeps deps;
  deps.orders = std::move(orders);
  deps.user = l.tryGet<UserCubit>();
  deps.pinPrompt = l.tryGet<ManagerPinPrompt>();
  deps.orderSession = liveOrderSession(l.tryGet<DataManager>(), deps.user);
  if (auto setting = l.tryGet<SettingCubit>()) {
    // Reads the setting at the time of the call, so a later currency change is picked up. Once the
    // cubit is gone this gives no currency, and pricesIncludeTax gives false.
    deps.currency = [weak = std::weak_ptr<SettingCubit>(setting)]() -> std::optional<Currency> {
      auto s = weak.lock();
      return s ? std::optional(s->state().currency) : std::nullopt;
    };
    deps.pricesIncludeTax = [weak = std::weak_ptr<SettingCubit>(setting)] {
      auto s = weak.lock();
      return s && s->state().isPriceIncludedTax;
    };
  }
  if (auto order = l.tryGet<OrderBloc>()) deps.openEdit = openEditIn(order);
  if (auto printers = l.tryGet<PrinterDeviceBloc>()) {
    // The three print callbacks share this weak pointer; if the printer bloc has gone by then, the
    // request is dropped without a report.
    const std::weak_ptr<PrinterDeviceBloc> weak(printers);
    deps.printBill = [weak](StartPrintCustomerReceiptEvent event) {
      if (auto p = weak.lock()) p->add(std::move(event));
    };
    deps.printVoid = [weak](StartPrintVoidOrderEvent event) {
      if (auto p = weak.lock()) p->add(std::move(event));
    };
    deps.printAll = [weak](StartPrintListOrderEvent event) {
      if (auto p = weak.lock()) p->add(std::move(event));
    };
  }
  auto cart = l.tryGet<CartBloc>();
  deps.cart = cart;
  deps.orderEdit = l.tryGet<OrderBloc>();
  // The captures of a coroutine lambda live in the lambda object, not in the coroutine's frame.
  // cart is copied into holders before the first co_await, and nothing captured is read after it;
  // keep it that way, as the deps holding this lambda may be gone when the sheet closes. The same
  // holds for chooseTable below.
  deps.inputPax =
      [cart](QWidget* context, std::int64_t count,
             std::function<void(std::int64_t)> onConfirm) -> QCoro::Task<std::optional<bool>> {
    SaleHolders holders;
    holders.cart = cart;
    auto shown =
        MainModal::showInputPaxModal(context, std::move(holders), count, std::move(onConfirm));
    co_return co_await std::move(shown);
  };

  auto tables = l.tryGet<TableCubit>();
  deps.chooseTable = [tables, user = deps.user](QWidget* context,
                                                std::function<void(const TableInfo&)> onChosen,
                                                std::optional<QString> disableId) -> QCoro::Task<> {
    SaleHolders holders;
    holders.tables = tables;
    holders.user = user;
    auto shown = MainModal::showChooseTableModal(context, std::move(holders), std::move(onChosen),
                                                 std::move(disableId));
    co_await std::move(shown);
  };
  deps.showActions = [](QWidget* context, QString title) -> QCoro::Task<bool> {
    // context has to be the TableOrderScreen itself. For any other widget, a child of the screen
    // included, the cast gives null and the result is false with no sheet shown.
    auto* screen = qobject_cast<TableOrderScreen*>(context);
    if (!screen) co_return false;
    co_return co_await showMobileTableOrderActionsModal(screen, std::move(title));
  };
  return deps;
}

TableOrderScreen::TableOrderScreen(TableInfo table, TableOrderScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), table_(std::move(table)), deps_(std::move(deps)) {
  setObjectName(u"tableOrderScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The form is chosen once, here. On a phone mobile_ is set and buildDesktop doesn't run, so
  // header_, numbers_, panel_ and the other desktop parts don't exist; methods used by both forms
  // test mobile_ first.
  if (AppHandler::instance().isSmallDevice()) {
    // After a picker's action the phone goes back to this screen by name.
    if (!deps_.closeChooseTable) deps_.closeChooseTable = returnToTableOrder;
    mobile_ = new MobileTableOrderScreen(this);
    column->addWidget(mobile_, 1);
  } else {
    buildDesktop(column);
  }

  // Loading waits until the page has been laid out. setTable comes before getOrders so the state
  // already knows the table while its orders load. The task isn't awaited: results reach the
  // widgets through the cubit's state. A table without an id asks with an empty string.
  afterFirstLayout(this, [this] {
    if (!deps_.orders) return;
    deps_.orders->setTable(table_);
    unawaited(deps_.orders->getOrders(table_.id.value_or(QString())));
  });
}

void TableOrderScreen::buildDesktop(QVBoxLayout* column) {
  header_ = new RightHeaderWidget(deps_.orders, deps_.currency,
                                  [this] { run(onSolved(), u"solvedTable"_s); });
  auto* bar =
      new TabletAppBar(t().common().back(), {.onBack = [this] { leave(); }, .trailing = header_});
  bar->setObjectName(u"tableOrderAppBar"_s);
  appBar_ = bar;
  column->addWidget(bar);

  auto* body = new QWidget;
  stack_ = new QStackedLayout(body);
  shimmer_ = makeShimmer();
  failure_ = new EmptyWidget(u"assets/images/normal_empty.png"_s, t().common().loadFail());
  failure_->setObjectName(u"tableOrderFailure"_s);
  content_ = new QWidget;
  content_->setObjectName(u"tableOrderContent"_s);
  auto* row = new QHBoxLayout(content_);
  const int gap = unit(16);
  row->setContentsMargins(gap, gap, gap, gap);
  row->setSpacing(gap);
  numbers_ = new TableOrderNumberWidget(deps_.orders);
  row->addWidget(numbers_);
  info_ = new TableOrderInfoWidget(this, deps_);
  row->addWidget(info_, 1);
  right_ = new QWidget;
  right_->setObjectName(u"tableOrderRightColumn"_s);
  right_->setFixedWidth(unit(AppConstants::withRightSide));
  rightColumn_ = new QVBoxLayout(right_);
  rightColumn_->setContentsMargins(0, 0, 0, 0);
  rightColumn_->setSpacing(unit(12));
  panel_ = new TableOrderRightContainerWidget(this);
  rightColumn_->addWidget(panel_);
  orderActions_ = new OrderActionsWidget(this);
  // The order's actions sit inside the panel, while the table's actions go under the order numbers
  // on the left. chainFocus visits them accordingly, so moving either one means changing the chain
  // as well.
  panel_->actionsSlot()->addWidget(orderActions_);
  actions_ = new TableOrderActionWidget(this);
  numbers_->actionsSlot()->addWidget(actions_);
  row->addWidget(right_);
  // A stacked layout shows the first widget added, so the shimmer is up until renderBody picks
  // another page.
  stack_->addWidget(shimmer_);
  stack_->addWidget(failure_);
  stack_->addWidget(content_);
  column->addWidget(body, 1);

  // Setting the Tab order links widgets in pairs, so a part that replaces its buttons breaks the
  // links to its neighbours, and the whole chain is laid again. The numbers also try for the first
  // focus, since they may be built after the body has switched.
  connect(numbers_, &TableOrderNumberWidget::tabStopsChanged, this, [this] {
    chainFocus();
    focusNumbersOnce();
  });
  connect(info_, &TableOrderInfoWidget::tabStopsChanged, this, [this] { chainFocus(); });
  connect(panel_, &TableOrderRightContainerWidget::tabStopsChanged, this, [this] { chainFocus(); });
  connect(actions_, &TableOrderActionWidget::tabStopsChanged, this, [this] { chainFocus(); });
  if (deps_.orders) {
    bindSlice(
        this, *deps_.orders, [](const TableOrderState& s) { return s.status; },
        [this](TableOrderStatus) { renderBody(deps_.orders->state()); });
    // The help flag decides whether "Solved" is shown, and so whether it belongs in the Tab order.
    bindSlice(
        this, *deps_.orders, [](const TableOrderState& s) { return s.table && s.table->isHelp; },
        [this](bool) { chainFocus(); });
  }
}

TableOrderScreen::~TableOrderScreen() = default;

// Needs deps_.orders to be set; there is no state to return without it.
const TableOrderState& TableOrderScreen::orderState() const {
  return deps_.orders->state();
}

QWidget* TableOrderScreen::backButton() const {
  if (mobile_) return mobile_->appBar()->backButton();
  // The cast relies on appBar_ being set in buildDesktop, to a TabletAppBar; the phone has
  // returned above.
  return backFocusOf(static_cast<TabletAppBar*>(appBar_));
}

// The first matching check decides. A change made here or in the phone view gives true at once.
// table_ is the table as passed to the constructor, while state.table is the cubit's current one,
// so the help flag is compared between opening and leaving. Dereferences deps_.orders, which
// leave() tests beforehand.
bool TableOrderScreen::leaveResult() const {
  const TableOrderState& state = deps_.orders->state();
  if (state.isUpdated || (mobile_ && mobile_->changed())) return true;
  if (!table_.isHelp) return false;
  return state.table && state.table->isHelp;
}

void TableOrderScreen::leave() {
  closeWith(deps_.orders ? leaveResult() : false);
}

// The result is popped as a std::any holding a bool, so the opener has to read it back as exactly
// that type. Outside a navigator nothing happens.
void TableOrderScreen::closeWith(bool result) {
  if (Navigator* navigator = Navigator::of(this)) navigator->pop(std::any(result));
}

QCoro::Task<> TableOrderScreen::onSolved() {
  if (!deps_.orders) co_return;
  // The screen may be destroyed while the request runs. self tells whether it still exists, and
  // the local orders pointer keeps the cubit alive for the call even when deps_ is gone. After the
  // co_await no member may be touched before self is checked.
  QPointer<TableOrderScreen> self(this);
  // A loader that is already up isn't opened a second time, and below it is hidden only if it is
  // still showing.
  if (!loaderVisible()) showLoading();
  std::shared_ptr<TableOrderCubit> orders = deps_.orders;
  const bool solved = co_await orders->solvedTable();
  if (!self) co_return;
  if (loaderVisible()) hideLoading();
  if (solved)
    ToastContainer::showSuccess(this, t().tableOrder().tableSolved());
  else
    ToastContainer::showError(this, t().common().somethingWentWrong());
}

void TableOrderScreen::renderBody(const TableOrderState& state) {
  switch (state.status) {
    case TableOrderStatus::loading:
    case TableOrderStatus::initial:
      body_ = Body::shimmer;
      stack_->setCurrentWidget(shimmer_);
      break;
    case TableOrderStatus::failure:
      body_ = Body::failure;
      stack_->setCurrentWidget(failure_);
      break;
    case TableOrderStatus::success:
      body_ = Body::content;
      stack_->setCurrentWidget(content_);
      break;
  }
  // Both calls depend on the switch above: chainFocus reads body_, and focusNumbersOnce needs the
  // numbers to be visible, which they aren't while another page of the stack is current.
  chainFocus();
  focusNumbersOnce();
}

void TableOrderScreen::focusNumbersOnce() {
  // The numbers come after the screen was shown: the selected one takes the first focus.
  if (numbersFocused_) return;
  QWidget* target = numbers_->focusTarget();
  if (!target || !target->isVisible()) return;
  // Set only once a visible number was found, so calls made during loading don't use up the one
  // chance. It is also set when the focus is then left alone: a user who has already moved to
  // another control of this screen keeps it, and later rebuilds won't pull the focus away.
  numbersFocused_ = true;
  QWidget* focus = window()->focusWidget();
  if (!focus || focus == backButton() || !isAncestorOf(focus))
    target->setFocus(Qt::OtherFocusReason);
}

// Desktop only. Collects the stops in the order back, "Solved", numbers, table actions, order
// info, order actions, panel, then links neighbours: back, A, B becomes (back, A) and (A, B).
// Outside the content page just the back button and "Solved" are linked.
void TableOrderScreen::chainFocus() {
  std::vector<QWidget*> chain{backButton()};
  // isVisibleTo(this) asks whether the button would show if the screen did, so it also answers
  // correctly before the screen itself has been shown; isVisible() would be false then.
  if (header_->solvedButton()->isVisibleTo(this)) chain.push_back(header_->solvedButton());
  if (body_ == Body::content) {
    for (auto* number : numbers_->buttons()) chain.push_back(number->button());
    for (QWidget* stop : actions_->tabStops()) chain.push_back(stop);
    for (QWidget* stop : info_->tabStops()) chain.push_back(stop);
    if (!panel_->showsShimmer())
      for (QWidget* stop : orderActions_->tabStops()) chain.push_back(stop);
    for (QWidget* stop : panel_->tabStops()) chain.push_back(stop);
  }
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

// On the desktop the numbers exist only after the orders have loaded; until then the back button
// takes the focus and focusNumbersOnce may move it on later.
QWidget* TableOrderScreen::firstFocus() {
  if (mobile_) return mobile_->firstFocus();
  if (QWidget* number = numbers_->focusTarget()) return number;
  return backButton();
}

void returnToTableOrder(QWidget* context) {
  Navigator* navigator = rootNavigatorOf(context);
  if (!navigator) return;
  // Never past the table order screen: opened elsewhere, only the top closes.
  if (navigator->contains(RouteName::tableOrder))
    navigator->popUntil(RouteName::tableOrder);
  else
    navigator->pop();
}

// The builder returns null, so no page is made, when the route carries no TableOrderArgs or no
// TableOrderCubit can be had.
void registerTableOrderRoutes(RouteTable& table) {
  table.setPage(RouteName::tableOrder, [](const RouteSettings& s) -> QWidget* {
    const auto* args = routeArgument<TableOrderArgs>(s);
    if (!args) return nullptr;
    auto orders = ServiceLocator::instance().tryGet<TableOrderCubit>();
    if (!orders) return nullptr;
    auto* page = new TableOrderScreen(args->table, TableOrderScreenDeps::fromLocator(orders));
    // Moving orders is possible here because fromLocator was given its own copy of the pointer;
    // moving it any earlier would leave the screen without a cubit.
    closeWithPage(std::move(orders), page);
    return page;
  });
}

}  // namespace zelmora
