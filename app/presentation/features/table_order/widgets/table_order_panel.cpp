/*
 * Draws the order panel and the table's action buttons and carries out their taps: printing a
 * bill, cancelling, paying, printing all orders, starting a new order and clearing the table. Both
 * widgets follow the screen's holders through bindSlice(), and render() reads the live state again
 * rather than the slice it is handed. Tap handlers are mostly coroutines that wait for a dialog, a
 * manager's approval or another page, so they check that the widget or screen still exists before
 * touching it again. Results come back through callbacks that hide the loading overlay first, then
 * show an error or close the screen. On the phone a finished cancel or payment returns to the
 * table instead of closing the screen.
 */
#include "app/presentation/features/table_order/widgets/table_order_panel.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/constants/app_constants.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/utils_context.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/mobile_table_order_screen.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"
#include "app/presentation/features/table_order/table_order_error_type.h"
#include "app/presentation/features/table_order/table_order_parts.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/bottom_order_info_widget.h"
#include "app/presentation/widgets/sheets/table_order_modal.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using table_order_parts::faceUnderWhite;
using table_order_parts::readable;
using table_order_parts::unit;

using table_order_parts::kOrange;
constexpr QRgb kOrangeFace = 0xFFFFF2EB;
using table_order_parts::kDark;
constexpr QRgb kCancelInk = 0xFFEE6227;
constexpr QRgb kCancelFace = 0xFFFDEFE9;
// Not painted as it stands: the clear button puts it through faceUnderWhite(), as its label is
// white while the table is in use.
constexpr QRgb kClearFace = 0xFFEE6227;
constexpr QRgb kPrintFace = 0xFFFFFFFF;

// A screen without a user holder gives the same answer as one where nobody is signed in, so
// callers test one optional only.
std::optional<UserInfo> signedIn(const TableOrderScreenDeps& deps) {
  return deps.user ? deps.user->state().user : std::nullopt;
}

// Builds a button whose text is centred by equal stretches on both sides. The name serves as both
// object name and throttle tag, so it has to differ from button to button. A caller that recolours
// the text later passes `label` to get hold of it; otherwise the pointer is left out.
ButtonContainer* textButton(const QString& name, const QString& text, QColor ink, QColor face,
                            std::function<void()> onTap, ThemedLabel** label = nullptr) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  auto* shown = new ThemedLabel(text, TextRole::labelLarge, ink);
  row->addStretch(1);
  row->addWidget(shown);
  row->addStretch(1);
  ButtonOptions options;
  options.background = face;
  options.throttleTag = name;
  auto* button = new ButtonContainer(content, std::move(onTap), options);
  button->setObjectName(name);
  button->setAccessibleName(text);
  if (label) *label = shown;
  return button;
}

// The phone's way back after an action of the actions sheet: every route above "/tableOrder"
// closes and the table's orders load again.
void backOnThePhone(TableOrderScreen* screen) {
  // Called only for a screen whose mobile() is set, which both callers test first, as it is
  // dereferenced here without a check.
  screen->mobile()->markChanged();
  returnToTableOrder(screen);
  const auto& table = screen->deps().orders->state().table;
  // Started without waiting for it, so the return to the table does not depend on the load. A
  // table without an id has nothing to load by.
  if (table && table->id) unawaited(screen->deps().orders->getOrders(*table->id));
}

}  // namespace

// An error that tableOrderErrorMessage() has no text for still shows the general "something went
// wrong", so a failure is not silent.
void showTableOrderError(QWidget* context, const std::optional<QString>& error) {
  ToastContainer::showError(
      context, tableOrderErrorMessage(error).value_or(t().common().somethingWentWrong()),
      t().common().notification());
}

QString reprintQuestion(std::int64_t printed) {
  return t().tableOrder().reprintConfirm({.n = printed});
}

// ---- the order panel ------------------------------------------------------------------------

TableOrderRightContainerWidget::TableOrderRightContainerWidget(TableOrderScreen* screen,
                                                               QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"tableOrderPanel"_s);
  stack_ = new QStackedLayout(this);
  shimmer_ = new QWidget;
  shimmer_->setObjectName(u"tableOrderActionShimmer"_s);
  auto* shimmerColumn = new QVBoxLayout(shimmer_);
  shimmerColumn->setContentsMargins(0, 0, 0, 0);
  shimmerColumn->setSpacing(unit(12));
  shimmerColumn->addWidget(new Skeleton(120, AppConstants::withRightSide, 12));
  auto* shimmerButtons = new QHBoxLayout;
  // Half the panel's width less 8 for each of the two: a width of 400 would give 192 and 192,
  // which leaves 16 between them.
  shimmerButtons->addWidget(new Skeleton(48, AppConstants::withRightSide / 2 - 8, 12));
  shimmerButtons->addWidget(new Skeleton(48, AppConstants::withRightSide / 2 - 8, 12));
  shimmerColumn->addLayout(shimmerButtons);
  shimmerColumn->addStretch(1);
  shimmerColumn->addWidget(new Skeleton(220, AppConstants::withRightSide, 12));

  content_ = new QWidget;
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(unit(12));
  auto* upper = new QWidget;
  auto* upperColumn = new QVBoxLayout(upper);
  upperColumn->setContentsMargins(0, 0, 0, unit(12));
  upperColumn->setSpacing(unit(12));
  actions_ = new QVBoxLayout;
  actions_->setContentsMargins(0, 0, 0, 0);
  upperColumn->addLayout(actions_);
  auto* printFace = new QWidget;
  auto* printRow = new QHBoxLayout(printFace);
  printRow->setContentsMargins(0, 0, 0, 0);
  printRow->setSpacing(unit(8));
  printRow->addStretch(1);
  auto* printIcon = new SvgIcon(u"assets/icons/ic_print.svg"_s,
                                SvgIcon::Options{.width = 20, .height = 20, .tint = color(kDark)});
  // render() casts this member back with static_cast to set the tint, so nothing but an SvgIcon
  // may be stored here.
  printIcon_ = printIcon;
  printRow->addWidget(printIcon);
  printLabel_ =
      new ThemedLabel(t().tableOrder().printProvisionalBill(), TextRole::labelLarge, color(kDark));
  printLabel_->setObjectName(u"printBillLabel"_s);
  printRow->addWidget(printLabel_);
  printRow->addStretch(1);
  ButtonOptions printOptions;
  printOptions.background = color(kPrintFace);
  printOptions.throttleTag = u"tableOrderPrintBill"_s;
  print_ = new ButtonContainer(
      printFace,
      [this] {
        if (screen_) screen_->run(onPrintTap(), u"printBill"_s);
      },
      printOptions);
  print_->setObjectName(u"printBill"_s);
  upperColumn->addWidget(print_);
  upperColumn->addStretch(1);
  // Only the upper part scrolls and takes the spare height; the summary is added to the outer
  // column below it, so payment and cancel stay in view however long the actions get.
  column->addWidget(new TransparentScrollArea(upper), 1);

  // Default figures only fill the place; render() puts in the order's figures, the titles and the
  // tap actions.
  BottomOrderInfoWidget::Params params;
  summary_ = new BottomOrderInfoWidget(params);
  summary_->setObjectName(u"tableOrderSummary"_s);
  column->addWidget(summary_);
  // The stacked layout shows the first page added to it, so the skeleton is what appears until
  // render() picks a page.
  stack_->addWidget(shimmer_);
  stack_->addWidget(content_);

  // Without a screen there are no holders to follow, and the panel stays on the skeleton.
  if (!screen_) return;
  const TableOrderScreenDeps& deps = screen_->deps();
  // The part of the order state this panel draws from. A new field that render() reads from that
  // state has to be added here too, or a change of that field alone would not count as a
  // difference.
  struct Key {
    OrderDetailStatus status;
    std::optional<Order> order;
    bool operator==(const Key&) const = default;
  };
  if (deps.orders)
    bindSlice(
        this, *deps.orders,
        [](const TableOrderState& s) {
          return Key{s.orderStatus, s.order};
        },
        [this](const Key&) { render(); });
  // The signed-in user decides on cancel and payment, so a change of user has to redraw the
  // buttons even when the order stays the same.
  if (deps.user)
    bindSlice(
        this, *deps.user, [](const UserState& s) { return s.user; },
        [this](const std::optional<UserInfo>&) { render(); });
}

TableOrderRightContainerWidget::~TableOrderRightContainerWidget() = default;

bool TableOrderRightContainerWidget::showsShimmer() const {
  return stack_->currentWidget() == shimmer_;
}

// Picks the page, works out what the order and the user allow, then passes this on to the print
// button and the summary. While the detail loads it stops after the page switch, so the rules and
// texts keep their last values behind the skeleton.
void TableOrderRightContainerWidget::render() {
  if (!screen_) return;
  const TableOrderScreenDeps& deps = screen_->deps();
  const TableOrderState& state = deps.orders->state();
  if (state.orderStatus == OrderDetailStatus::loading) {
    stack_->setCurrentWidget(shimmer_);
    emit tabStopsChanged();
    return;
  }
  stack_->setCurrentWidget(content_);
  const std::optional<Order>& order = state.order;
  const std::optional<UserInfo> user = signedIn(deps);
  const OrderSession session = deps.orderSession ? deps.orderSession() : OrderSession{};
  rules_.canPrint = order && order->canPrint();
  // Without the cancel right the button stays live and asks for a manager, as an edit does,
  // rather than sitting greyed with no word of why.
  rules_.canCancel = order && order->canCancel(session) && user;
  // canCancel already includes a signed-in user, so `user` is dereferenced only when it holds a
  // value.
  rules_.cancelNeedsManager = rules_.canCancel && !user->canCancelOrder();
  // Unlike cancelling, payment has no way round through a manager here: without the user's payment
  // right the button is disabled.
  rules_.canPay = order && order->canPay(session) && user && user->canPayment();

  const std::int64_t printed = order ? order->numberOfPrinted : 0;
  QString label = t().tableOrder().printProvisionalBill();
  // The count appears from the first print on: 0 leaves the plain label, 2 adds " (2)".
  if (printed > 0) label += u" ("_s + QString::number(printed) + u")"_s;
  printLabel_->setText(label);
  print_->setAccessibleName(label);
  // The order of the cases matters: an order that cannot be printed is grey even if it was printed
  // before, and orange marks a bill that would be printed again.
  const QColor ink = !rules_.canPrint ? color(AppColors::disabledLabel)
                     : printed > 0    ? readable(kOrange, kPrintFace)
                                      : color(kDark);
  printLabel_->setTextColor(ink);
  static_cast<SvgIcon*>(printIcon_)->setTint(ink);
  print_->setInactive(!rules_.canPrint);

  const std::optional<Currency> currency = deps.currency ? deps.currency() : std::nullopt;
  // `order` may be empty here, so figuresOf() is given the optional itself. Without a price
  // setting the prices count as excluding tax, and without a session currency the app's current
  // one is used.
  BottomOrderInfoWidget::Params params =
      BottomOrderInfoWidget::figuresOf(order, deps.pricesIncludeTax && deps.pricesIncludeTax(),
                                       currency.value_or(UtilsContext::current().currency()));
  params.mainTitle = t().common().payment();
  params.secondTitle = t().tableOrder().cancelOrder();
  params.isMainDisabled = !rules_.canPay;
  params.isSecondDisabled = !rules_.canCancel;
  params.onMainTap = [this] {
    if (screen_) screen_->run(onPayment(), u"tableOrderPayment"_s);
  };
  params.onSecondTap = [this] {
    if (screen_) screen_->run(onCancelTap(), u"tableOrderCancel"_s);
  };
  summary_->setParams(std::move(params));
  // Sent last, so a listener that asks tabStops() finds the page and the summary's buttons already
  // up to date.
  emit tabStopsChanged();
}

// The order is print, cancel, payment. Nothing can be reached behind the skeleton, and a summary
// button that does not exist is left out.
std::vector<QWidget*> TableOrderRightContainerWidget::tabStops() const {
  if (showsShimmer()) return {};
  std::vector<QWidget*> stops{print_};
  if (summary_->secondButton()) stops.push_back(summary_->secondButton());
  if (summary_->mainButton()) stops.push_back(summary_->mainButton());
  return stops;
}

// A bill not yet printed goes out at once; from one print on, the user is asked first, with the
// number of earlier prints in the question.
QCoro::Task<> TableOrderRightContainerWidget::onPrintTap() {
  if (!screen_) co_return;
  const auto& order = screen_->deps().orders->state().order;
  const std::int64_t printed = order ? order->numberOfPrinted : 0;
  if (printed < 1) {
    onPrint();
    co_return;
  }
  // The panel can be destroyed while the dialog is open, so the confirm action holds a guarded
  // pointer instead of `this`.
  QPointer<TableOrderRightContainerWidget> self(this);
  auto asked = handleConfirmDialog(screen_, reprintQuestion(printed), [self] {
    if (self) self->onPrint();
  });
  co_await std::move(asked);
}

void TableOrderRightContainerWidget::onPrint() {
  if (!screen_) return;
  const TableOrderScreenDeps& deps = screen_->deps();
  // A copy, since the calls below go to the holder that owns the state, and the order is still
  // read after the first of them.
  const std::optional<Order> order = deps.orders->state().order;
  const QString id = order ? order->id.value_or(QString()) : QString();
  // A missing order, a missing id and an empty id all end up here as an empty string. Past this
  // check `order` is known to hold a value.
  if (id.isEmpty()) {
    ToastContainer::showError(screen_, t().tableOrder().orderIsEmpty(),
                              t().common().notification());
    return;
  }
  deps.orders->markUpdated();
  if (deps.printBill) {
    StartPrintCustomerReceiptEvent event;
    event.orderId = id;
    event.reprint = true;
    event.actionType = PrintActionTypeEnum::other;
    event.autoPrint = false;
    event.orderStatus = OrderStatusEnum::draft;
    // The order's running number as shown to people: 12 becomes "#12". Without one the tag keeps
    // its default.
    if (order->incrementId) event.orderTag = u"#"_s + QString::number(*order->incrementId);
    event.isCashPayment = false;
    QPointer<TableOrderScreen> screen = screen_;
    // A successful print passes no error, which also differs from the key and so returns early.
    event.callback = [screen](std::optional<QString> error) {
      // Other print outcomes are the progress cards'.
      if (!screen || error != errorKey(PrinterErrorType::no_equipment_setting)) return;
      ToastContainer::showError(screen, msg(PrinterErrorType::no_equipment_setting),
                                t().common().notification());
    };
    deps.printBill(std::move(event));
  }
  // Selects the same order again without waiting for the printer, whose outcome arrives separately
  // through the callback.
  unawaited(deps.orders->selectOrder(id));
}

// Runs in three steps: a manager's approval where needed, the reason, then onCancel(). Each wait
// can outlast the panel, hence the checks on `self` in between.
QCoro::Task<> TableOrderRightContainerWidget::onCancelTap() {
  if (!screen_) co_return;
  QPointer<TableOrderRightContainerWidget> self(this);
  const TableOrderScreenDeps& deps = screen_->deps();
  const std::optional<UserInfo> user = signedIn(deps);
  // One approval serves this cancellation only.
  std::optional<QString> approvedById;
  // The approval is skipped only for a signed-in user who has both the right to bypass the PIN and
  // the right to cancel; lacking either one leads to the prompt.
  if (!user || !user->canByPassPIN() || !user->canCancelOrder()) {
    std::shared_ptr<ManagerPinPrompt> prompt = deps.pinPrompt;
    if (!prompt) {
      logger().e(u"Table order cancel: no manager check on this screen"_s);
      co_return;
    }
    QString approver;
    // A check that throws leaves `approver` empty, so it ends below like one that gave no
    // approver: nothing is cancelled.
    try {
      approver = co_await prompt->verifyManager(false);
    } catch (const std::exception& e) {
      logger().e(u"Table order cancel: "_s + QString::fromUtf8(e.what()));
    }
    if (!self || !screen_ || approver.isEmpty()) co_return;
    approvedById = approver;
  }
  // Read afresh after the wait, because the order may have been paid or changed while the manager
  // was being asked.
  const std::optional<Order>& order = screen_->deps().orders->state().order;
  if (order && order->isPaid()) co_return;
  // The phone's reason sheet stays open after a refused cancel; a second Confirm there is a new
  // attempt, and the approval of the first is spent.
  auto approval = std::make_shared<std::optional<QString>>(approvedById);
  // Remembers that an approval was needed, because an empty `approval` alone could also mean that
  // the user may cancel without one.
  const bool approved = approvedById.has_value();
  auto onReason = [self, approval, approved](const QString& reason) {
    if (!self) return;
    if (approved && !*approval) {
      if (self->screen_) self->screen_->run(self->approveAgain(reason), u"tableOrderCancel"_s);
      return;
    }
    // Takes the approval and leaves nothing behind. With approver "A", the first Confirm cancels
    // with "A"; a second finds it empty and goes to approveAgain(). A user who needed no approval
    // passes none each time.
    self->onCancel(reason, std::exchange(*approval, std::nullopt));
  };
  const auto& askReason = screen_->deps().askReason;
  auto asked = askReason ? askReason(screen_, std::move(onReason))
                         : TableOrderModal::showReasonModal(screen_, std::move(onReason));
  co_await std::move(asked);
}

// The reason is taken by value so that it lives in the coroutine while the manager is asked; a
// reference could outlast the caller's string.
QCoro::Task<> TableOrderRightContainerWidget::approveAgain(QString reason) {
  if (!screen_ || !screen_->deps().pinPrompt) co_return;
  QPointer<TableOrderRightContainerWidget> self(this);
  std::shared_ptr<ManagerPinPrompt> prompt = screen_->deps().pinPrompt;
  QString approver;
  try {
    approver = co_await prompt->verifyManager(false);
  } catch (const std::exception& e) {
    logger().e(u"Table order cancel: "_s + QString::fromUtf8(e.what()));
  }
  // No approver means no new attempt. The screen is not checked here because onCancel() does so
  // itself.
  if (!self || approver.isEmpty()) co_return;
  onCancel(reason, approver);
}

void TableOrderRightContainerWidget::onCancel(const QString& reason,
                                              std::optional<QString> approvedById) {
  if (!screen_) return;
  const TableOrderScreenDeps& deps = screen_->deps();
  screen_->showLoading();
  // Copied before the cancel starts, as the state may no longer hold this order when the callback
  // needs its id for the void slip.
  const std::optional<Order> order = deps.orders->state().order;
  QPointer<TableOrderScreen> screen = screen_;
  auto printVoid = deps.printVoid;
  // The callback captures the screen, the order and the print function but not the panel, so the
  // outcome is still handled if the panel is rebuilt or gone by then.
  unawaited(deps.orders->cancelOrder(
      std::move(approvedById),
      [screen, order, printVoid](std::optional<QString> error) {
        if (!screen) return;
        screen->hideLoading();
        if (error) {
          ToastContainer::showError(
              screen, tableOrderErrorMessage(error).value_or(t().common().cancelOrderFail()),
              t().common().notification());
          return;
        }
        // The void slip is printed only after the cancel went through; a refused one has already
        // returned above.
        if (order && printVoid) printVoid(StartPrintVoidOrderEvent{order->id.value_or(QString())});
        // Taken before the screen closes, so the success toast is shown on the window and does not
        // depend on the screen that is going away.
        QWidget* toasts = screen->window();
        if (screen->mobile()) {
          // The phone's reason sheet stays open until now: it and the actions sheet close, and
          // the table shows what is left.
          backOnThePhone(screen);
        } else {
          screen->closeWith(true);
        }
        ToastContainer::showSuccess(toasts, t().common().cancelOrderSuccess());
      },
      reason));
}

QCoro::Task<> TableOrderRightContainerWidget::onPayment() {
  if (!screen_) co_return;
  const std::optional<Order> order = screen_->deps().orders->state().order;
  if (!order) co_return;
  PaymentArgs args{order->id.value_or(QString()), false};
  QPointer<TableOrderScreen> screen = screen_;
  const auto& pay = screen_->deps().pay;
  auto paying = pay ? pay(std::move(args))
                    : AppNavigate::pushNamed<bool>(RouteName::payment, std::move(args));
  // An empty result, from a page left without an answer, is not equal to true and so counts as not
  // paid.
  const std::optional<bool> paid = co_await std::move(paying);
  if (!screen) co_return;
  if (screen->mobile()) {
    // The phone stays on the table; a payment done closes the actions sheet.
    if (paid == true) backOnThePhone(screen);
    co_return;
  }
  // Closes whether or not the order was paid. Without a payment it passes on isUpdated, so changes
  // made earlier on this screen still reach whoever opened it.
  screen->closeWith(paid == true ? true : screen->orderState().isUpdated);
}

// ---- the table actions ----------------------------------------------------------------------

TableOrderActionWidget::TableOrderActionWidget(TableOrderScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"tableOrderActions"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(unit(8));
  const QColor orangeInk = readable(kOrange, kOrangeFace);
  printAll_ = textButton(u"printAllOrders"_s, t().tableOrder().printAll(), orangeInk,
                         color(kOrangeFace), [this] {
                           if (screen_) screen_->run(onPrintAll(), u"printAll"_s);
                         });
  addNew_ = textButton(u"addNewOrder"_s, t().tableOrder().addNew(), orangeInk, color(kOrangeFace),
                       [this] {
                         if (screen_) screen_->run(onAddNew(), u"addNewOrder"_s);
                       });
  // The only one of the three whose label is kept, because render() changes its colour with the
  // table's state.
  clear_ = textButton(
      u"clearTable"_s, t().tableOrder().clearTable(), color(0xFFFFFFFF), faceUnderWhite(kClearFace),
      [this] { onClearTable(); }, &clearLabel_);
  column->addWidget(printAll_);
  column->addWidget(addNew_);
  column->addWidget(clear_);
  if (!screen_) return;
  const TableOrderScreenDeps& deps = screen_->deps();
  // Reduces the state to what the buttons depend on: whether at least one order has an id, and the
  // table's status. Other changes to the orders leave this key equal.
  struct Key {
    bool hasIds;
    std::optional<TableStatusEnum> status;
    bool operator==(const Key&) const = default;
  };
  if (deps.orders)
    bindSlice(
        this, *deps.orders,
        [](const TableOrderState& s) {
          bool any = false;
          for (const Order& o : *s.orders) any = any || o.id.has_value();
          return Key{any, s.table ? s.table->status : std::nullopt};
        },
        [this](const Key&) { render(); });
  // "Add new" depends on the cart's types, which are not part of the order state and need a
  // binding of their own.
  if (deps.cart)
    bindSlice(
        this, *deps.cart, [](const CartState& s) { return s.types; },
        [this](const std::vector<CartType>&) { render(); });
}

void TableOrderActionWidget::render() {
  if (!screen_) return;
  const TableOrderScreenDeps& deps = screen_->deps();
  const TableOrderState& state = deps.orders->state();
  printAll_->setVisible(!deps.orders->orderIds().empty());
  bool dineIn = false;
  if (deps.cart)
    for (CartType type : deps.cart->state().types) dineIn = dineIn || type == CartType::dineIn;
  // Offered only while dine-in is among the cart's types; without a cart holder the button stays
  // hidden.
  addNew_->setVisible(dineIn);
  // With no table loaded this is false, so the clear button is inactive only for a table known to
  // be empty.
  const bool free = state.table && state.table->status == TableStatusEnum::empty;
  clear_->setInactive(free);
  clearLabel_->setTextColor(free ? color(kDark) : color(0xFFFFFFFF));
  emit tabStopsChanged();
}

std::vector<QWidget*> TableOrderActionWidget::tabStops() const {
  std::vector<QWidget*> stops;
  for (QWidget* b : {static_cast<QWidget*>(printAll_), static_cast<QWidget*>(addNew_),
                     static_cast<QWidget*>(clear_)})
    if (!b->isHidden()) stops.push_back(b);
  return stops;
}

QCoro::Task<> TableOrderActionWidget::onPrintAll() {
  auto asked = askPrintAllTableOrders(screen_);
  co_await std::move(asked);
}

// A free function on the screen alone, so it can be used without the action widget. The guarded
// pointer is checked again on confirm, as the screen may close while the question is open.
QCoro::Task<> askPrintAllTableOrders(QPointer<TableOrderScreen> screen) {
  if (!screen) co_return;
  auto asked = handleConfirmDialog(screen, t().tableOrder().printAllConfirm(), [screen] {
    if (!screen) return;
    const TableOrderScreenDeps& deps = screen->deps();
    // The ids are collected on confirm, not when the question opens, so the list matches the
    // orders the table has at that moment.
    std::vector<QString> ids = deps.orders->orderIds();
    if (ids.empty()) return;
    if (deps.printAll) deps.printAll(StartPrintListOrderEvent{std::move(ids)});
    ToastContainer::showInfo(screen, t().common().printerConnecting(), t().common().notification());
  });
  co_await std::move(asked);
}

// Hands the table and its guest count to the cart, then goes home. The cart gets the table before
// the count, and the guest sheet is shown only when the shop counts guests and the screen supplies
// one.
QCoro::Task<> TableOrderActionWidget::onAddNew() {
  if (!screen_) co_return;
  const TableOrderScreenDeps& deps = screen_->deps();
  const std::optional<TableInfo> table = deps.orders->state().table;
  if (!table || !deps.cart) co_return;
  // An order still held for editing is dropped first, so that the new order does not start on top
  // of it.
  if (deps.orderEdit && deps.orderEdit->state().order) deps.orderEdit->add(ResetOrderEvent{});
  deps.cart->add(UpdateTableEvent{table});
  // A table without a guest count starts at 1; this is also the number the guest sheet opens with.
  const std::int64_t guests = table->pax.value_or(1);
  // Copied into the coroutine, since it is called after the sheet's wait, when the screen's
  // collaborators may no longer be there to read from.
  auto goHome = deps.goHome ? deps.goHome : [] { AppNavigate::popUtilHome(); };
  const bool countsGuests = deps.user && deps.user->state().currentShop &&
                            deps.user->state().currentShop->setting.isCountGuest;
  if (!countsGuests || !deps.inputPax) {
    deps.cart->add(EditNumOfPeopleEvent{guests});
    goHome();
    co_return;
  }
  QPointer<TableOrderActionWidget> self(this);
  // No confirm action of its own: a valid count goes to the cart.
  auto asked = deps.inputPax(screen_, guests, {});
  co_await std::move(asked);
  if (self) goHome();
}

void TableOrderActionWidget::onClearTable() {
  clearTableOfScreen(screen_);
}

// Does nothing for a table already empty, which matches the inactive button but also covers
// callers that do not go through it. Otherwise the overlay stays up until the callback: an error
// keeps the screen open with its text, a success closes it with true.
void clearTableOfScreen(QPointer<TableOrderScreen> screen) {
  if (!screen) return;
  const auto& table = screen->deps().orders->state().table;
  if (table && table->status == TableStatusEnum::empty) return;
  screen->showLoading();
  unawaited(screen->deps().orders->clearTable([screen](std::optional<QString> error) {
    if (!screen) return;
    screen->hideLoading();
    if (error) return showTableOrderError(screen, error);
    screen->closeWith(true);
  }));
}

}  // namespace zelmora
