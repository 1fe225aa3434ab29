/*
 * Lays out the phone form of a table's orders and redraws it from the holders that
 * TableOrderScreen gives through deps(). A state of the orders holder goes to render(), which
 * brings forward one of four stacked pages, fills the content page through renderOrder(), then
 * updates the title row and the tab order. Taps go to the screen or its holders, and their results
 * come back as new states. When the edit page, the actions sheet, the cart or the edit holder
 * reports a change, getOrders() reloads the table. The bindings render at once, so the widgets
 * must be built before them.
 */
#include "app/presentation/features/table_order/screens/mobile_table_order_screen.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"
#include "app/presentation/features/table_order/table_order_actions.h"
#include "app/presentation/features/table_order/table_order_parts.h"
#include "app/presentation/features/table_order/widgets/table_order_info_widget.h"
#include "app/presentation/features/table_order/widgets/table_order_panel.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/count_up_time/count_up_time.h"
#include "app/presentation/widgets/order/table_card_painter.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kPhoneInfoFace = 0xFFF4F5F5;
constexpr QRgb kPhoneInfoLabel = 0xFF7A838C;
constexpr QRgb kPhoneSolvedFace = 0xFF48C70C;
constexpr QRgb kPhoneEditFace = 0xFFFB7331;
constexpr QRgb kPhoneOrangeFace = 0xFFFFF2EB;
constexpr QRgb kPhoneOrangeInk = 0xFFFB7331;

using table_order_parts::faceUnderWhite;
using table_order_parts::unit;

// The loading blocks: the title row, the tabs, the facts card and three lines.
QWidget* phoneShimmer() {
  auto* box = new QWidget;
  box->setObjectName(u"tableOrderShimmer"_s);
  auto* column = new QVBoxLayout(box);
  const int pad = unit(16);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(unit(12));
  auto* title = new QHBoxLayout;
  title->addWidget(new Skeleton(24, 120, 6));
  title->addStretch(1);
  title->addWidget(new Skeleton(36, 90, 8));
  column->addLayout(title);
  auto* tabs = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) tabs->addWidget(new Skeleton(40, 80, 8));
  tabs->addStretch(1);
  column->addLayout(tabs);
  column->addWidget(new Skeleton(160, 358, 12));
  for (int i = 0; i < 3; ++i) column->addWidget(new Skeleton(56, 358, 8));
  column->addStretch(1);
  return box;
}

QWidget* phoneEmptyPicture() {
  auto* picture = new QLabel;
  picture->setObjectName(u"tableOrderEmpty"_s);
  const int side = Scale::px(Scale::w(160));
  picture->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                         .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  return picture;
}

// `name` serves as object name and throttle tag alike. The text is a label inside the button, so
// it is also set as the accessible name. The colours are used as given: a caller passes an ink and
// a face already fitted to each other.
ButtonContainer* labelledButton(const QString& name, const QString& text, QColor ink, QColor face,
                                std::function<void()> onTap, double height = 36) {
  auto* label = new ThemedLabel(text, TextRole::labelLarge, ink);
  ButtonOptions options;
  options.background = face;
  options.height = height;
  options.padding = QMargins(unit(12), 0, unit(12), 0);
  options.throttleTag = name;
  auto* button = new ButtonContainer(label, std::move(onTap), options);
  button->setObjectName(name);
  button->setAccessibleName(text);
  return button;
}

}  // namespace

// ---- the facts card ------------------------------------------------------------------------

TableOrderInfoMobileWidget::TableOrderInfoMobileWidget(TableOrderScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"tableOrderInfoMobile"_s);
  auto* face = new RoundedFace(color(kPhoneInfoFace), 12);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(face);
  rows_ = new QVBoxLayout(face);
  rows_->setContentsMargins(unit(12), unit(12), unit(12), unit(12));
  rows_->setSpacing(unit(16));
}

// Builds the rows anew from the order and saves just the running count-up. That widget must leave
// its old row before the row is deleted, then go into the new seat time row or be deleted if there
// is none. shown_, seatTime_ and seatTimeFor_ describe the result for the next call.
void TableOrderInfoMobileWidget::setOrder(const Order& order) {
  const TableOrderScreenDeps& deps = screen_->deps();
  const std::optional<Currency> money = deps.currency ? deps.currency() : std::nullopt;
  // The desktop panel's rows and figures; the phone counts no guests here.
  const std::vector<TableOrderInfoRow> rows = tableOrderInfoRows(order, false, false, money);
  const QString orderId = order.id.value_or(QString());
  // The count-up is kept while the same order is shown.
  QPointer<CountUpTime> kept = seatTime_;
  const bool keepSeat = kept && seatTimeFor_ == orderId && order.createdAt;
  // Deleting the old row deletes its children too, so the count-up is freed from its parent first.
  if (keepSeat) kept->setParent(nullptr);
  for (QWidget* w : shown_) {
    rows_->removeWidget(w);
    w->hide();
    w->deleteLater();
  }
  shown_.clear();
  seatTime_ = nullptr;
  const QColor labelInk = color(TableCardPainter::readableOn(kPhoneInfoLabel, kPhoneInfoFace));
  for (const TableOrderInfoRow& row : rows) {
    auto* item = new QWidget;
    item->setObjectName(u"infoRow_"_s + row.key);
    auto* line = new QHBoxLayout(item);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(unit(8));
    line->addWidget(new SvgIcon(row.icon, SvgIcon::Options{.width = 20, .height = 20}));
    auto* label = new ThemedLabel(row.label, TextRole::bodyMedium, labelInk);
    label->setObjectName(u"infoLabel"_s);
    line->addWidget(label);
    // A seat time row without a creation time has nothing to count from; it takes the branch below
    // and shows "...".
    if (row.key == u"seatTime"_s && order.createdAt) {
      line->addStretch(1);
      // A second call for the same order puts the old widget back, while another order id gets a
      // new one that counts from its own createdAt.
      seatTime_ = keepSeat ? kept.data() : new CountUpTime(*order.createdAt, deps.timers);
      seatTime_->setObjectName(u"seatTimeCount"_s);
      seatTimeFor_ = orderId;
      line->addWidget(seatTime_);
    } else {
      auto* value =
          new ElidedLabel(row.key == u"seatTime"_s ? u"..."_s : row.value, TextRole::bodyMedium);
      value->setObjectName(u"infoValue"_s);
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // An ignored width hint leaves the width to the layout's stretch, so a long value is cut
      // instead of widening the card.
      value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      line->addWidget(value, 1);
    }
    rows_->addWidget(item);
    // A row added while the card is on screen is shown here; before that it appears together with
    // its parent.
    if (isVisible()) item->show();
    shown_.push_back(item);
  }
  // The count-up has had no parent since it left its old row, so if the new rows hold no seat time
  // nothing else would delete it.
  if (keepSeat && !seatTime_) delete kept.data();
}

QStringList TableOrderInfoMobileWidget::rowTexts() const {
  QStringList out;
  for (QWidget* row : shown_) {
    // Dropping the 8 characters of the prefix turns "infoRow_seatTime" into "seatTime"; the entry
    // then reads "seatTime=" followed by the shown time.
    const QString key = row->objectName().mid(QStringLiteral("infoRow_").size());
    QString value;
    // The row with a count-up has no "infoValue" label, so the count-up is looked for first. The
    // other rows give their full text even where the screen shows it cut.
    if (auto* count = row->findChild<CountUpTime*>())
      value = count->shownText();
    else if (auto* label = row->findChild<ElidedLabel*>(u"infoValue"_s))
      value = label->fullText();
    out << key + u"="_s + value;
  }
  return out;
}

// ---- the table actions ----------------------------------------------------------------------

TableActionGroupWidget::TableActionGroupWidget(TableOrderScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen), choice_(std::make_shared<TableActionChoice>()) {
  setObjectName(u"tableActionGroup"_s);
  choice_->screen = screen;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(unit(12));
  const auto& texts = t().tableOrder();
  mergeTable_ = new OrderActionButton(
      u"mergeTable"_s, u"ic_merge_table.svg"_s, texts.mergeTable(),
      [this] { screen_->run(pickTableForAction(choice_, true), u"mergeTable"_s); }, 64);
  clearTable_ = new OrderActionButton(
      u"clearTable"_s, u"ic_clean.svg"_s, texts.clearTable(),
      [this] { clearTableOfScreen(screen_); }, 64);
  row->addWidget(mergeTable_, 1);
  row->addWidget(clearTable_, 1);
  if (screen_->deps().orders)
    bindState(this, *screen_->deps().orders, [this](const TableOrderState& s) { render(s); });
}

// Merging stays on in every state. Clearing is off only for a table known to be empty: with no
// table in the state the inner test is false and the button stays on.
void TableActionGroupWidget::render(const TableOrderState& state) {
  mergeTable_->setOn(true);
  clearTable_->setOn(!(state.table && state.table->status == TableStatusEnum::empty));
}

// ---- the screen -----------------------------------------------------------------------------

MobileTableOrderScreen::MobileTableOrderScreen(TableOrderScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"mobileTableOrderScreen"_s);
  const TableOrderScreenDeps& deps = screen_->deps();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* solvedFace = new QWidget;
  auto* solvedRow = new QHBoxLayout(solvedFace);
  solvedRow->setContentsMargins(0, 0, 0, 0);
  solvedRow->setSpacing(unit(6));
  solvedRow->addWidget(
      new SvgIcon(u"assets/icons/ic_solved.svg"_s,
                  SvgIcon::Options{.width = 18, .height = 18, .tint = color(0xFFFFFFFF)}));
  solvedRow->addWidget(
      new ThemedLabel(t().tableOrder().solved(), TextRole::labelLarge, color(0xFFFFFFFF)));
  ButtonOptions solvedOptions;
  solvedOptions.background = faceUnderWhite(kPhoneSolvedFace);
  solvedOptions.height = 36;
  solvedOptions.padding = QMargins(unit(12), 0, unit(12), 0);
  solvedOptions.throttleTag = u"tableOrderSolved"_s;
  solved_ = new ButtonContainer(
      solvedFace, [this] { screen_->run(screen_->onSolved(), u"solvedTable"_s); }, solvedOptions);
  solved_->setObjectName(u"solvedTable"_s);
  solved_->setAccessibleName(t().tableOrder().solved());
  solved_->hide();
  auto* trailing = new QWidget;
  auto* trailingRow = new QHBoxLayout(trailing);
  trailingRow->setContentsMargins(0, 0, unit(12), 0);
  trailingRow->addWidget(solved_);
  appBar_ =
      new MainAppBar(QString(), {.onBack = [this] { screen_->leave(); }, .trailing = trailing});
  appBar_->setObjectName(u"tableOrderAppBar"_s);
  column->addWidget(appBar_);

  auto* body = new QWidget;
  stack_ = new QStackedLayout(body);
  shimmer_ = phoneShimmer();
  failure_ = new EmptyWidget(u"assets/images/normal_empty.png"_s, t().common().loadFail());
  failure_->setObjectName(u"tableOrderFailure"_s);

  // Shared by the empty and the loaded forms: the title row.
  titleRow_ = new QWidget;
  titleRow_->setObjectName(u"tableOrderTitleRow"_s);
  auto* titleLine = new QHBoxLayout(titleRow_);
  titleLine->setContentsMargins(0, 0, 0, 0);
  titleLine->setSpacing(unit(8));
  auto* title = new ThemedLabel(t().tableOrder().orderNumber(), TextRole::titleSmall);
  title->setObjectName(u"orderNumberTitle"_s);
  titleLine->addWidget(title, 1);
  const QColor orangeInk = color(TableCardPainter::readableOn(kPhoneOrangeInk, kPhoneOrangeFace));
  printAll_ = labelledButton(
      u"printAllOrders"_s, t().tableOrder().printAll(), orangeInk, color(kPhoneOrangeFace),
      [this] { screen_->run(askPrintAllTableOrders(screen_), u"printAll"_s); });
  add_ = labelledButton(u"addNewOrder"_s, t().common().add(), color(0xFFFFFFFF),
                        faceUnderWhite(kPhoneEditFace),
                        [this] { screen_->run(addNewOrder(), u"addNewOrder"_s); });
  titleLine->addWidget(printAll_);
  titleLine->addWidget(add_);

  content_ = new QWidget;
  content_->setObjectName(u"tableOrderContent"_s);
  auto* contentColumn = new QVBoxLayout(content_);
  const int pad = unit(16);
  contentColumn->setContentsMargins(pad, unit(12), pad, unit(12));
  contentColumn->setSpacing(unit(12));
  // The tabs start empty and are filled by renderOrder(). A tap just asks the holder to select an
  // order; the page follows with the state that comes back.
  tabs_ = new TabPrimaryMobileWidget({}, 40, [this](const QString& id) {
    if (screen_->deps().orders) unawaited(screen_->deps().orders->selectOrder(id));
  });
  tabs_->setObjectName(u"tableOrderTabs"_s);
  contentColumn->addWidget(tabs_);
  info_ = new TableOrderInfoMobileWidget(screen_);
  contentColumn->addWidget(info_);
  auto* countRow = new QHBoxLayout;
  countRow->setSpacing(unit(8));
  countRow->addWidget(
      new SvgIcon(u"assets/icons/ic_food.svg"_s, SvgIcon::Options{.width = 20, .height = 20}));
  itemCount_ = new ThemedLabel(QString(), TextRole::titleSmall);
  itemCount_->setObjectName(u"itemCount"_s);
  countRow->addWidget(itemCount_, 1);
  auto* editFace = new ThemedLabel(t().common().edit(), TextRole::labelLarge, color(0xFFFFFFFF));
  editFace->setAlignment(Qt::AlignCenter);
  ButtonOptions editOptions;
  editOptions.background = faceUnderWhite(kPhoneEditFace);
  editOptions.height = 36;
  editOptions.width = 70;
  editOptions.compact = true;
  editOptions.throttleTag = u"tableOrderEdit"_s;
  edit_ = new ButtonContainer(
      editFace, [this] { onEdit(); }, editOptions);
  edit_->setObjectName(u"editOrder"_s);
  edit_->setAccessibleName(t().common().edit());
  countRow->addWidget(edit_);
  contentColumn->addLayout(countRow);
  lines_ = new TableOrderProductList;
  lines_->setObjectName(u"tableOrderLines"_s);
  contentColumn->addWidget(lines_, 1);
  viewMore_ = labelledButton(
      u"viewMore"_s, t().tableOrder().viewMore(), orangeInk, color(kPhoneOrangeFace),
      [this] { onViewMore(); }, 44);
  contentColumn->addWidget(viewMore_);
  // Only once it has a parent: shown before, it would open as a window of its own.
  viewMore_->setVisible(static_cast<bool>(deps.showActions));

  empty_ = new QWidget;
  empty_->setObjectName(u"tableOrderNoOrders"_s);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setContentsMargins(pad, unit(12), pad, pad);
  emptyColumn->setSpacing(unit(16));
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(phoneEmptyPicture());
  actionsSlot_ = new QVBoxLayout;
  actionsSlot_->setSpacing(unit(8));
  tableActions_ = new TableActionGroupWidget(screen_);
  actionsSlot_->addWidget(tableActions_);
  emptyColumn->addLayout(actionsSlot_);
  emptyColumn->addStretch(1);

  stack_->addWidget(shimmer_);
  stack_->addWidget(failure_);
  stack_->addWidget(empty_);
  stack_->addWidget(content_);
  auto* main = new QWidget;
  auto* mainColumn = new QVBoxLayout(main);
  mainColumn->setContentsMargins(0, 0, 0, 0);
  mainColumn->setSpacing(0);
  // The title row stands above the stack and not in one of its pages, so it keeps its place
  // between the empty and the content form. render() hides this holder for the other two.
  auto* titleHolder = new QWidget;
  auto* titleHolderRow = new QVBoxLayout(titleHolder);
  titleHolderRow->setContentsMargins(pad, unit(12), pad, 0);
  titleHolderRow->addWidget(titleRow_);
  mainColumn->addWidget(titleHolder);
  mainColumn->addWidget(body, 1);
  column->addWidget(main, 1);
  titleHolder_ = titleHolder;

  // render() runs inside this call for the current state and touches the stack, the title holder
  // and the buttons, so the binding comes after all of them are built.
  if (deps.orders) bindState(this, *deps.orders, [this](const TableOrderState& s) { render(s); });
  if (deps.cart)
    bindSlice(
        this, *deps.cart, [](const CartState& s) { return s.types; },
        [this](const std::vector<CartType>&) { renderTitleRow(); });
  listenForChanges();
}

// Reloads the table when the cart's status turns to success or the edit holder signals a payment
// update. Without an orders holder there is nothing to reload, so no listener is made. Each
// `first` flag lives in a shared_ptr because a lambda's captures are const inside its call, and
// copies of the callback must see the same flag.
void MobileTableOrderScreen::listenForChanges() {
  const TableOrderScreenDeps& deps = screen_->deps();
  if (!deps.orders) return;
  // Each compares with the state before, so one change reloads once.
  if (deps.cart)
    bindSlice(
        this, *deps.cart, [](const CartState& s) { return s.status; },
        [this, first = std::make_shared<bool>(true)](CartStatus status) {
          // The current state is rendered at once: only a later change counts.
          if (std::exchange(*first, false) || status != CartStatus::success) return;
          // If the cart already stands at success when the view is built, that first call is
          // swallowed. A later move to another status stops at the status test, and the next
          // success arrives here.
          markChanged();
          const auto& state = screen_->deps().orders->state();
          if (state.table && state.table->id)
            unawaited(screen_->deps().orders->getOrders(*state.table->id));
        });
  if (deps.orderEdit)
    bindSlice(
        this, *deps.orderEdit, [](const OrderState& s) { return s.orderPaymentUpdatedFlag; },
        [this, first = std::make_shared<bool>(true)](bool) {
          // The flag's value carries nothing here: a flip in either direction is the signal, so
          // the parameter has no name.
          if (std::exchange(*first, false)) return;
          markChanged();
          const TableOrderScreenDeps& d = screen_->deps();
          const auto& state = d.orders->state();
          const auto& paid = d.orderEdit->state().order;
          // The edit holder may hold an order of another table, so the ids are compared before a
          // reload. As the table's id is known to be present by then, an order without a tableId
          // does not match either.
          if (!state.table || !state.table->id || !paid || paid->tableId != state.table->id) return;
          unawaited(d.orders->getOrders(*state.table->id));
          // The reset comes last, because `paid` refers into the edit holder's state and is read
          // above.
          d.orderEdit->add(ResetOrderEvent{});
        });
}

void MobileTableOrderScreen::render(const TableOrderState& state) {
  appBar_->titleLabel()->setFullText(state.table ? state.table->name.value_or(QString())
                                                 : QString());
  solved_->setVisible(state.table && state.table->isHelp);
  switch (state.status) {
    case TableOrderStatus::initial:
    case TableOrderStatus::loading:
      body_ = Body::shimmer;
      stack_->setCurrentWidget(shimmer_);
      break;
    case TableOrderStatus::failure:
      body_ = Body::failure;
      stack_->setCurrentWidget(failure_);
      break;
    case TableOrderStatus::success:
      if (state.orders->empty()) {
        body_ = Body::empty;
        stack_->setCurrentWidget(empty_);
      } else {
        body_ = Body::content;
        // The content page is filled before it is brought forward, so the former order does not
        // flash up.
        renderOrder(state);
        stack_->setCurrentWidget(content_);
      }
      break;
  }
  // chainFocus() reads body_ and the visibility of the title row's buttons, so it comes after both
  // are settled.
  titleHolder_->setVisible(body_ == Body::empty || body_ == Body::content);
  renderTitleRow();
  chainFocus();
}

// "Print all" needs at least one id in orderIds(), and "Add" needs dine-in among the cart's types;
// without the holder behind it a button is hidden. Both render() and the binding to the cart's
// types call this, so it reads the holders and takes no state.
void MobileTableOrderScreen::renderTitleRow() {
  const TableOrderScreenDeps& deps = screen_->deps();
  printAll_->setVisible(deps.orders && !deps.orders->orderIds().empty());
  bool dineIn = false;
  if (deps.cart)
    for (CartType type : deps.cart->state().types) dineIn = dineIn || type == CartType::dineIn;
  add_->setVisible(dineIn);
}

void MobileTableOrderScreen::renderOrder(const TableOrderState& state) {
  std::vector<TabPrimaryMobileItem> items;
  for (const Order& order : *state.orders) {
    // A tab hands its id to selectOrder(), so an order without one gets no tab. An order with the
    // incrementId 17 has the tab "17"; without that number the text is empty.
    if (!order.id) continue;
    items.push_back(
        {*order.id, order.incrementId ? QString::number(*order.incrementId) : QString(), false});
  }
  tabs_->setItems(std::move(items), state.order ? state.order->id : std::nullopt);
  const std::optional<Order>& order = state.order;
  info_->setVisible(order.has_value());
  edit_->setInactive(!order || !tableOrderCanEdit(screen_->deps(), *order));
  // With nothing selected, the count and the lines are emptied so that those of the previous order
  // do not stay; the facts card is already hidden and the edit button inactive.
  if (!order) {
    itemCount_->setText(QString());
    lines_->setLines(std::make_shared<const std::vector<TableOrderProductLine>>());
    return;
  }
  info_->setOrder(*order);
  itemCount_->setText(tableOrderItemCountText(*order));
  const TableOrderScreenDeps& deps = screen_->deps();
  const bool toGo = order->toGo.value_or(false);
  std::vector<TableOrderProductLine> shown;
  shown.reserve(order->orderItems.size());
  for (const OrderItem& item : order->orderItems) {
    TableOrderProductLine row;
    row.line = item;
    row.background = line_colors::card;
    row.padding = 12;
    row.nameFlex = 2;
    row.toGo = toGo;
    shown.push_back(std::move(row));
  }
  lines_->painter()->setContext({deps.orderSession ? deps.orderSession() : OrderSession{},
                                 deps.currency ? deps.currency() : std::nullopt});
  lines_->setLines(std::make_shared<const std::vector<TableOrderProductLine>>(std::move(shown)));
}

namespace {

// "/editOrder" over the order now in the edit holder; a result true reloads the table.
QCoro::Task<> pushOrderEdit(QPointer<MobileTableOrderScreen> view,
                            std::shared_ptr<TableOrderCubit> orders,
                            std::function<QCoro::Task<std::optional<bool>>(OrderEditArgs)> push) {
  // A supplied `push` takes the place of the named route. The parameters are taken by value, since
  // they must live in the coroutine's frame while the page is open.
  auto shown = push ? push(OrderEditArgs{})
                    : AppNavigate::pushNamed<bool>(RouteName::editOrder, OrderEditArgs{});
  const std::optional<bool> result = co_await std::move(shown);
  // The view may have been destroyed while the page was open. A page closed without an answer
  // gives nullopt, which like false reloads nothing.
  if (!view || result != std::optional<bool>(true)) co_return;
  view->markChanged();
  // Both ids are copied out before the awaits below, since the holder's state may change while
  // selectOrder() runs.
  const std::optional<QString> orderId =
      orders->state().order ? orders->state().order->id : std::nullopt;
  const std::optional<QString> tableId =
      orders->state().table ? orders->state().table->id : std::nullopt;
  if (orderId) co_await orders->selectOrder(*orderId);
  if (tableId) co_await orders->getOrders(*tableId);
}

// The actions sheet's answer: true reloads the table.
QCoro::Task<> afterActions(QPointer<MobileTableOrderScreen> view,
                           std::shared_ptr<TableOrderCubit> orders, QCoro::Task<bool> asked) {
  const bool changed = co_await std::move(asked);
  if (!view || !changed) co_return;
  view->markChanged();
  const std::optional<QString> tableId =
      orders->state().table ? orders->state().table->id : std::nullopt;
  if (tableId) co_await orders->getOrders(*tableId);
}

}  // namespace

// The callback captures a guarded pointer and the holder, not `this`, because it may be called
// after a wait during which the view goes away.
void MobileTableOrderScreen::onEdit() {
  QPointer<MobileTableOrderScreen> self(this);
  std::shared_ptr<TableOrderCubit> orders = screen_->deps().orders;
  auto push = screen_->deps().editOrder;
  auto opened = [self, orders, push] { unawaited(pushOrderEdit(self, orders, push)); };
  screen_->run(editSelectedTableOrder(screen_, screen_->deps(), std::move(opened)),
               u"tableOrderEdit"_s);
}

// Prepares the cart for this table and opens the catalogue, first asking for the number of guests
// where the shop counts them. Without a table or a cart nothing is touched.
QCoro::Task<> MobileTableOrderScreen::addNewOrder() {
  const TableOrderScreenDeps& deps = screen_->deps();
  const std::optional<TableInfo> table = deps.orders ? deps.orders->state().table : std::nullopt;
  if (!table || !deps.cart) co_return;
  if (deps.orderEdit && deps.orderEdit->state().order)
    deps.orderEdit->add(ResetOrderWithKeepTableEvent{});
  // A fresh dine-in cart at this table.
  deps.cart->add(ClearCartEvent{});
  // The type and the table follow the clearing, so that they are not lost with the old contents.
  deps.cart->add(UpdateCartTypeEvent{CartType::dineIn});
  deps.cart->add(UpdateTableEvent{table});
  // A table with pax 4 gives 4, one without a value gives 1. The number goes straight to the cart
  // or is passed to the sheet.
  const std::int64_t guests = table->pax.value_or(1);
  // Copied, because openCatalogue may run after the wait for the sheet, when the owner of `deps`
  // may be gone.
  const auto choose = deps.chooseProduct;
  const auto openCatalogue = [choose] {
    if (choose)
      choose();
    else
      AppNavigate::openNamed(RouteName::chooseProduct);
  };
  const bool countsGuests = deps.user && deps.user->state().currentShop &&
                            deps.user->state().currentShop->setting.isCountGuest;
  // Where the shop does not count guests, or there is no sheet to ask with, the table's own number
  // is taken and the catalogue opens without a question.
  if (!countsGuests || !deps.inputPax) {
    deps.cart->add(EditNumOfPeopleEvent{guests});
    openCatalogue();
    co_return;
  }
  QPointer<MobileTableOrderScreen> self(this);
  // No confirm action of its own: the sheet gives a valid count to the cart itself.
  auto asked = deps.inputPax(screen_, guests, {});
  const std::optional<bool> counted = co_await std::move(asked);
  // A sheet closed without a count leaves the catalogue closed, though the events above have
  // already gone to the cart.
  if (self && counted == std::optional<bool>(true)) openCatalogue();
}

// The title is the table's name, or empty while no table is known. showActions() opens the sheet
// and returns the task whose answer afterActions() waits for, so both it and the orders holder are
// required.
void MobileTableOrderScreen::onViewMore() {
  const TableOrderScreenDeps& deps = screen_->deps();
  if (!deps.showActions || !deps.orders) return;
  const auto& state = deps.orders->state();
  const QString title = state.table ? state.table->name.value_or(QString()) : QString();
  screen_->run(afterActions(this, deps.orders, deps.showActions(screen_, title)),
               u"tableOrderViewMore"_s);
}

// isVisible() is false for tabs on a page the stack does not show, so the loading, failure and
// empty forms fall through to the back button, as does the content page with no selected tab.
QWidget* MobileTableOrderScreen::firstFocus() const {
  for (auto* tab : tabs_->tabs())
    if (tab->isSelectedLook() && tab->isVisible()) return tab;
  return appBar_->backButton();
}

void MobileTableOrderScreen::chainFocus() {
  std::vector<QWidget*> chain{appBar_->backButton()};
  // isVisibleTo(this) asks whether the button would show once this view does. isVisible() would be
  // false during the first render, which runs in the constructor before the view is on screen.
  if (solved_->isVisibleTo(this)) chain.push_back(solved_);
  if (printAll_->isVisibleTo(this)) chain.push_back(printAll_);
  if (add_->isVisibleTo(this)) chain.push_back(add_);
  // body_ tells which page is in front, so the controls of the pages behind it are left out of the
  // chain.
  if (body_ == Body::empty) {
    chain.push_back(tableActions_->mergeTableButton());
    chain.push_back(tableActions_->clearTableButton());
  }
  if (body_ == Body::content) {
    for (auto* tab : tabs_->tabs()) chain.push_back(tab);
    chain.push_back(edit_);
    chain.push_back(lines_);
    if (viewMore_->isVisibleTo(this)) chain.push_back(viewMore_);
  }
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace zelmora
