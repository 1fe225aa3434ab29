/*
 * Puts the order and table actions of a table's page behind four buttons: move, merge or split an
 * order, and merge tables. Each change of the table order state recomputes which order actions are
 * allowed, and the order flows check that result again before they start. Moving an order and
 * merging tables share one path: a table picker, a confirm card over it, then a request whose
 * completion closes the picker or shows the error. The picked table lives in a shared choice that
 * the picker, the card and the widget all hold. Merging and splitting orders open routes of their
 * own instead.
 */
#include "app/presentation/features/table_order/table_order_actions.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/data/models/user_info.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/merge_order_screen.h"
#include "app/presentation/features/table_order/screens/mobile_merge_order_screen.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"
#include "app/presentation/features/table_order/table_order_parts.h"
#include "app/presentation/features/table_order/widgets/table_order_panel.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/table_card_painter.h"
#include "app/presentation/widgets/sheets/table_order_modal.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using table_order_parts::readable;
using table_order_parts::unit;

using table_order_parts::kOrange;
constexpr QRgb kFace = 0xFFFFF2EB;
constexpr QRgb kGreyInk = 0xFF6B7280;
constexpr QRgb kGreyFace = 0xFFF1F2F4;
using table_order_parts::kDark;

// A table without a name, or no table, gives an empty string, so card texts can be built without
// further checks.
QString nameOf(const std::optional<TableInfo>& table) {
  return table ? table->name.value_or(QString()) : QString();
}

QString numberOf(const std::optional<Order>& order) {
  return order && order->incrementId ? QString::number(*order->incrementId) : QString();
}

// The tap throttle is keyed by the button's name, so each action needs a name of its own.
// `disabledColor` must stay the same grey that setOn() uses as the face when it picks the label
// colour.
ButtonOptions actionButtonOptions(const QString& name, std::optional<double> height) {
  ButtonOptions o;
  o.height = height;
  o.background = color(kFace);
  o.disabledColor = color(kGreyFace);
  // The content keeps its own margins: four actions share a phone's row.
  o.padding = QMargins();
  o.throttleTag = name;
  return o;
}

// The icon and the label get object names because OrderActionButton finds them again by those
// names. Renaming one here without the constructor would leave a null pointer that setOn()
// dereferences.
QWidget* actionButtonContent(const QString& icon, const QString& text) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(unit(4), unit(8), unit(4), unit(8));
  column->setSpacing(unit(4));
  auto* shownIcon =
      new SvgIcon(u"assets/icons/"_s + icon,
                  SvgIcon::Options{.width = 20, .height = 20, .tint = color(kOrange)});
  shownIcon->setObjectName(u"actionIcon"_s);
  column->addWidget(shownIcon, 0, Qt::AlignHCenter);
  auto* label = new ThemedLabel(text, TextRole::labelMedium, readable(kOrange, kFace));
  label->setObjectName(u"actionLabel"_s);
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(label);
  return content;
}

ThemedLabel* heading(const QString& text) {
  return new ThemedLabel(text, TextRole::titleSmall, color(kDark));
}

}  // namespace

// The content is built as an argument of the base constructor, before any member exists, so the
// icon and label pointers can only be looked up afterwards.
OrderActionButton::OrderActionButton(const QString& name, const QString& icon, const QString& text,
                                     std::function<void()> onTap, std::optional<double> height)
    : ButtonContainer(actionButtonContent(icon, text), std::move(onTap),
                      actionButtonOptions(name, height)) {
  setObjectName(name);
  setAccessibleName(text);
  icon_ = findChild<SvgIcon*>(u"actionIcon"_s);
  label_ = findChild<ThemedLabel*>(u"actionLabel"_s);
}

// The label colour is computed against the face it lies on, so ink and face have to switch
// together: orange on the light face when on, grey on grey when off. The icon takes the plain ink
// without that adjustment.
void OrderActionButton::setOn(bool on) {
  setInactive(!on);
  const QRgb face = on ? kFace : kGreyFace;
  label_->setTextColor(readable(on ? kOrange : kGreyInk, face));
  icon_->setTint(on ? color(kOrange) : color(kGreyInk));
}

// `canMove` is the base rule: an order that is present, is not a gift card order, is unpaid and
// may be acted on in this session. The other two rules start with it, so `order` and `orders` are
// dereferenced only when an order exists. Two orders on the table allow a merge, one does not. An
// order of three units with two voided has one movable unit left and cannot be split; splitting
// also needs the user's payment right. `canMergeTable` keeps its default.
OrderActionRules orderActionRules(const TableOrderState& state, const OrderSession& session,
                                  const std::optional<UserInfo>& user) {
  OrderActionRules rules;
  const std::optional<Order>& order = state.order;
  rules.canMove = order && order->orderItemType != OrderItemTypeEnum::gift_card &&
                  !order->isPaid() && order->canAction(session);
  rules.canMergeOrder = rules.canMove && state.orders->size() >= 2;
  // Refunded and voided units cannot go to a split order.
  rules.canSplit = rules.canMove && SplitOrderCubit::movableUnits(*order) >= 2 &&
                   userPasses(user, &UserInfo::canPayment);
  return rules;
}

OrderActionsWidget::OrderActionsWidget(TableOrderScreen* screen, QWidget* parent,
                                       std::optional<double> buttonHeight)
    : QWidget(parent), screen_(screen), choice_(std::make_shared<TableActionChoice>()) {
  // pickTableForAction() gets only this choice, not the widget, so the screen has to be stored in
  // it before a flow starts.
  choice_->screen = screen;
  setObjectName(u"orderActions"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(unit(8));
  const auto& texts = t().tableOrder();
  column->addWidget(heading(texts.orderActions()));
  auto* row = new QHBoxLayout;
  row->setSpacing(unit(8));
  // Turns a member coroutine into a tap handler run by the screen under the name `where`. The
  // inner lambda copies `flow` and `where` because it outlives this constructor.
  auto runOn = [this](QCoro::Task<> (OrderActionsWidget::*flow)(), QString where) {
    return [this, flow, where] {
      if (screen_) screen_->run((this->*flow)(), where);
    };
  };
  move_ =
      new OrderActionButton(u"moveOrder"_s, u"ic_move_order.svg"_s, texts.moveOrder(),
                            runOn(&OrderActionsWidget::onMoveOrder, u"moveOrder"_s), buttonHeight);
  mergeOrder_ = new OrderActionButton(u"mergeOrder"_s, u"ic_merge_order.svg"_s, texts.mergeOrder(),
                                      runOn(&OrderActionsWidget::onMergeOrder, u"mergeOrder"_s),
                                      buttonHeight);
  split_ = new OrderActionButton(
      u"splitOrder"_s, u"ic_split_order.svg"_s, t().common().splitOrder(),
      runOn(&OrderActionsWidget::onSplitOrder, u"splitOrder"_s), buttonHeight);
  for (ButtonContainer* b : {move_, mergeOrder_, split_}) row->addWidget(b, 1);
  column->addLayout(row);
  column->addWidget(heading(texts.tableActions()));
  auto* tableRow = new QHBoxLayout;
  tableRow_ = tableRow;
  tableRow->setSpacing(unit(8));
  mergeTable_ = new OrderActionButton(u"mergeTable"_s, u"ic_merge_table.svg"_s, texts.mergeTable(),
                                      runOn(&OrderActionsWidget::onMergeTable, u"mergeTable"_s),
                                      buttonHeight);
  tableRow->addWidget(mergeTable_, 1);
  // The same width as one order action.
  tableRow->addStretch(2);
  column->addLayout(tableRow);

  if (screen_ && screen_->deps().orders) {
    bindState(this, *screen_->deps().orders, [this](const TableOrderState&) { render(); });
  }
  render();
}

// The reference points into the shared choice, which is emptied when the confirm card or the
// picker closes. Copy the table if it is needed for longer.
const std::optional<TableInfo>& OrderActionsWidget::chosenTable() const {
  return choice_->chosen;
}

// Session and user are read anew on each render, but the constructor binds only the table order
// state, so a change of rights alone does not repaint the buttons. The downcasts hold because the
// constructor creates all four as OrderActionButton.
void OrderActionsWidget::render() {
  if (!screen_ || !screen_->deps().orders) return;
  const TableOrderScreenDeps& deps = screen_->deps();
  const OrderSession session = deps.orderSession ? deps.orderSession() : OrderSession{};
  const std::optional<UserInfo> user = deps.user ? deps.user->state().user : std::nullopt;
  rules_ = orderActionRules(deps.orders->state(), session, user);
  static_cast<OrderActionButton*>(move_)->setOn(rules_.canMove);
  static_cast<OrderActionButton*>(mergeOrder_)->setOn(rules_.canMergeOrder);
  static_cast<OrderActionButton*>(split_)->setOn(rules_.canSplit);
  static_cast<OrderActionButton*>(mergeTable_)->setOn(rules_.canMergeTable);
}

std::vector<QWidget*> OrderActionsWidget::tabStops() const {
  return {move_, mergeOrder_, split_, mergeTable_};
}

// Tests the rule from the last render itself, so the flow does not depend on the button having
// blocked the tap.
QCoro::Task<> OrderActionsWidget::onMoveOrder() {
  if (!rules_.canMove) co_return;
  auto picking = pickTableForAction(choice_, false);
  co_await std::move(picking);
}

QCoro::Task<> OrderActionsWidget::onMergeTable() {
  auto picking = pickTableForAction(choice_, true);
  co_await std::move(picking);
}

namespace {

// Success closes the picker with `success`; a failure leaves it open under the error toast.
Completion pickerOutcome(QPointer<TableOrderScreen> screen, QString success) {
  // The answer may arrive after the page is gone, hence the guarded pointer. The loading overlay
  // goes first on both outcomes, since runMove() and runMerge() leave it up for this completion to
  // remove. On success the picker closes before the toast shows.
  return [screen, success](std::optional<QString> error) {
    if (!screen) return;
    screen->hideLoading();
    if (error) return showTableOrderError(screen, error);
    const auto& close = screen->deps().closeChooseTable;
    if (close) {
      close(screen);
    } else if (auto* navigator = rootNavigatorOf(screen)) {
      navigator->pop();
    }
    ToastContainer::showSuccess(screen, success);
  };
}

// The table is taken by value, so clearing the shared choice while the request runs does not
// affect it. Nothing awaits the request; its result comes back only through the completion.
void runMove(QPointer<TableOrderScreen> screen, TableInfo table) {
  if (!screen) return;
  screen->showLoading();
  unawaited(screen->deps().orders->moveOrder(
      table.id.value_or(QString()), pickerOutcome(screen, t().tableOrder().moveOrderSuccess()),
      table.name));
}

void runMerge(QPointer<TableOrderScreen> screen, TableInfo table) {
  if (!screen) return;
  screen->showLoading();
  unawaited(screen->deps().orders->mergeTable(
      table.id.value_or(QString()), pickerOutcome(screen, t().tableOrder().mergeTableSuccess())));
}

// Waits until the card closes, then forgets the picked table, so the next tap in the still open
// picker starts without an old choice.
QCoro::Task<> confirmCard(QPointer<TableOrderScreen> screen, TableConfirmActionWidget::Params p,
                          std::shared_ptr<TableActionChoice> choice) {
  if (!screen) co_return;
  auto shown = TableOrderModal::showTableConfirmActionModal(screen, std::move(p));
  co_await std::move(shown);
  choice->chosen.reset();
}

}  // namespace

// Both parameters are copied into the coroutine, and the callback holds the choice too, so it
// stays alive while the picker is open even if the widget that started the flow is gone.
QCoro::Task<> pickTableForAction(std::shared_ptr<TableActionChoice> choice, bool merge) {
  QPointer<TableOrderScreen> screen = choice->screen;
  if (!screen || !screen->deps().chooseTable) co_return;
  const std::optional<TableInfo> here = screen->deps().orders->state().table;
  auto onChosen = [choice, merge](const TableInfo& table) {
    QPointer<TableOrderScreen> on = choice->screen;
    if (!on) return;
    choice->chosen = table;
    const auto& texts = t().tableOrder();
    // Read at the tap, not when the picker opened, so the card names the current table. On table
    // A1 with B2 tapped, a merge shows "A1 + B2" and describes B2 as merged into A1.
    const QString thisName = nameOf(on->deps().orders->state().table);
    TableConfirmActionWidget::Params params;
    if (merge) {
      params.title = texts.confirmMerge();
      params.value = thisName + u" + "_s + nameOf(table);
      params.icon = u"assets/icons/ic_merge_table.svg"_s;
      params.description =
          texts.descriptionConfirmMergeTable({.fromTable = nameOf(table), .toTable = thisName});
      // The table stored when the card was confirmed.
      params.onConfirm = [choice] {
        if (choice->chosen) runMerge(choice->screen, *choice->chosen);
      };
    } else {
      const QString number = numberOf(on->deps().orders->state().order);
      params.title = texts.confirmMove();
      params.value = texts.titleConfirmMove({.numberOrder = number, .table = nameOf(table)});
      params.icon = u"assets/icons/ic_move_order.svg"_s;
      params.description =
          texts.descriptionConfirmMove({.numberOrder = number, .table = nameOf(table)});
      // The table this card was built for.
      params.onConfirm = [choice, table] { runMove(choice->screen, table); };
    }
    // The tap callback is not a coroutine and cannot wait for the card, so the screen runs it as a
    // separate task while the picker stays open beneath.
    on->run(confirmCard(on, std::move(params), choice), u"tableConfirmAction"_s);
  };
  // The current table is dimmed in the picker, as it makes no sense as a target; without a known
  // table or id nothing is dimmed.
  const std::optional<QString> disableId = here ? here->id : std::nullopt;
  auto picking = screen->deps().chooseTable(screen, std::move(onChosen), disableId);
  co_await std::move(picking);
  choice->chosen.reset();
}

// Finishes as soon as the route is opened and does not wait for its result. The page builder
// copies the cubit and the look, so it does not depend on this widget still existing, and it picks
// the phone or desktop page when it runs.
QCoro::Task<> OrderActionsWidget::onMergeOrder() {
  if (!screen_ || !rules_.canMergeOrder) co_return;
  Navigator* navigator = rootNavigatorOf(screen_);
  if (!navigator) co_return;
  const TableOrderScreenDeps& deps = screen_->deps();
  MergeOrderLook look{deps.currency, deps.orderSession};
  navigator->open(
      std::make_unique<Route>(RouteSettings{}, [orders = deps.orders, look]() -> QWidget* {
        if (kitIsSmallDevice()) return new MobileMergeOrderScreen(orders, look);
        return new MergeOrderScreen(orders, look);
      }));
}

// Works on a copy of the order taken before the wait. Afterwards only the local guarded screen
// pointer is used, never a member, because the widget may have been destroyed meanwhile. A
// dismissed route (no result) and a false result both end here without toast or refresh; only true
// goes on to reload the table.
QCoro::Task<> OrderActionsWidget::onSplitOrder() {
  if (!screen_ || !rules_.canSplit) co_return;
  const std::optional<Order> order = screen_->deps().orders->state().order;
  if (!order) co_return;
  QPointer<TableOrderScreen> screen = screen_;
  const auto& split = screen_->deps().split;
  auto splitting =
      split ? split(SplitOrderArgs{*order})
            : AppNavigate::pushNamed<bool>(RouteName::splitOrder, SplitOrderArgs{*order});
  const std::optional<bool> done = co_await std::move(splitting);
  if (!screen || done != true) co_return;
  // The phone's actions sheet closes first.
  if (kitIsSmallDevice()) returnToTableOrder(screen);
  ToastContainer::showSuccess(screen, t().common().splitOrderSuccess());
  screen->deps().orders->refreshTable();
}

}  // namespace zelmora
