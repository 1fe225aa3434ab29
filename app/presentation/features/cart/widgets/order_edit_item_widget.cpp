/*
 * Lays out one line of an edited order and carries out its actions. The constructor picks the
 * parts by state and content, and connects taps to functions that check what they need, ask for
 * approval where required, then send an event to the order holder or open a modal. The actions
 * that wait for a popup are coroutines: they take their dependencies and the line by value and
 * watch the row through a QPointer, because the row may be destroyed while a popup is open. Undo,
 * duplicate and the time edit send their event at once, without approval.
 */
#include "app/presentation/features/cart/widgets/order_edit_item_widget.h"

#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/confirm_remove_item_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/order_edit_item_parts.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/item_linked_product_group_widget.h"
#include "app/presentation/widgets/order/item_note_widget.h"
#include "app/presentation/widgets/order/item_option_type_widget.h"
#include "app/presentation/widgets/order/item_size_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// The cheapest answer comes first, so the PIN popup opens only when neither the user's bypass nor
// a recorded approver settles it. `deps` is a copy because the coroutine still needs the order
// holder after the popup closes.
QCoro::Task<bool> passOrderEditApproval(CartViewDeps deps) {
  if (deps.user && deps.user->canByPassVerifyPIN()) co_return true;
  if (deps.order) {
    const std::optional<QString>& approver = deps.order->approvedById();
    if (approver && !approver->isEmpty()) co_return true;
  }
  // A PIN approval has to be recorded in the order holder, so without one the answer is no, even
  // though a user with the bypass has already passed above.
  if (!deps.pinPrompt || !deps.order) co_return false;
  auto asked = deps.pinPrompt->verifyManager(false);
  const QString managerId = co_await std::move(asked);
  if (managerId.isEmpty()) co_return false;
  // The id goes to the order holder, whose approvedById() is what the second check reads on the
  // next call. An empty id has already returned false, so a dismissed popup records nothing.
  deps.order->add(UpdateApprovedEvent{managerId});
  co_return true;
}

OrderEditItemWidget::OrderEditItemWidget(CartViewDeps deps, OrderItem line, bool voided,
                                         BillableTimePickers pickers, QWidget* parent)
    : FocusTapTarget(
          {},
          Options{.fill = QColor(voided ? color(AppColors::background) : color(AppColors::surface)),
                  .radius = 8},
          parent),
      deps_(std::move(deps)),
      line_(std::move(line)),
      voided_(voided) {
  setObjectName(voided ? u"voidedOrderItem"_s : u"activeOrderItem"_s);
  if (voided) {
    setTapEnabled(false, true);
  } else {
    // The coroutine runs detached from the tap. It receives copies of `deps_` and `line_` and a
    // QPointer made from `this`, so it does not depend on the row staying alive.
    setOnTap([this] { unawaited(order_edit_line::openEditProduct(this, deps_, line_)); });
  }

  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(4)));
  header_ = new HeaderOrderItemWidget(
      line_.productName.value_or(QString()), voided, [this] { handleVoid(); },
      [this] { unawaited(openDiscountProduct(this, deps_, line_)); });
  column->addWidget(header_);

  const QString sizeName = line_.productSizeName.value_or(QString());
  if (!line_.isType(ProductType::configurable) && !sizeName.isEmpty())
    column->addWidget(new ItemSizeWidget(sizeName, voided));
  if (line_.optionTypes && !line_.optionTypes->empty())
    column->addWidget(new ItemOptionTypeWidget(*line_.optionTypes, voided));
  if (line_.linkedProductGroups && !line_.linkedProductGroups->empty())
    column->addWidget(new ItemLinkedProductGroupWidget(*line_.linkedProductGroups, voided));
  // Trimming serves only the test: a note of nothing but spaces adds no block, while a real note
  // is passed on as it was entered.
  if (line_.note && !line_.note->trimmed().isEmpty())
    column->addWidget(new ItemNoteWidget(std::nullopt, line_.note, voided));

  const std::optional<OrderItemDiscount> manual = line_.manualDiscount();
  if (manual && manual->description && !manual->description->trimmed().isEmpty()) {
    discountReason_ =
        new RowLabel(t().common().reason() + u": "_s + *manual->description, TextRole::bodySmall,
                     color(AppColors::secondaryLabel), RowLabel::Face{.italic = true}, 2);
    discountReason_->setObjectName(u"discountReason"_s);
    column->addWidget(discountReason_);
  }
  // Without an order holder the order counts as not to go, so a seat is still shown. The seat is
  // trimmed first, so " 4 " reads as "#4" and a blank one adds nothing.
  const bool toGo = deps_.order && deps_.order->metadata().toGo;
  const QString seat = line_.seat.value_or(QString()).trimmed();
  if (!toGo && !seat.isEmpty()) {
    seat_ = new RowLabel(t().common().seat() + u" #"_s + seat, TextRole::bodySmall,
                         color(AppColors::secondaryLabel));
    seat_->setObjectName(u"seat"_s);
    column->addWidget(seat_);
  }

  // Exactly one of the two bottoms is created, and the other pointer stays null. A voided row
  // shows `deleteQty`, an active row what remains: with qty 5 and deleteQty 2, the voided row says
  // x2 and the active one x3.
  if (voided) {
    voidedBottom_ = new BottomDeleteItem(line_.deleteQty.value_or(0),
                                         voidReasonShown(line_.reason.value_or(QString())));
    column->addWidget(voidedBottom_);
  } else {
    std::optional<DateTime> createdAt;
    if (deps_.order && deps_.order->state().order)
      createdAt = deps_.order->state().order->createdAt;
    bottom_ = new BottomOrderItemWidget(
        deps_, line_, [this] { order_edit_line::duplicate(this, deps_, line_); },
        [this](BillableProductMetadata m) { order_edit_line::editMetadata(deps_, line_, m); },
        createdAt, std::move(pickers));
    column->addWidget(bottom_);
  }
}

// The header has one handler for both icons, so the row's state decides here. The undo goes out
// directly, while a void first has to pass the approval.
void OrderEditItemWidget::handleVoid() {
  if (voided_) {
    order_edit_line::undo(this, deps_, line_);
    return;
  }
  unawaited(order_edit_line::voidLine(this, deps_, line_));
}

namespace order_edit_line {

namespace {

void showLineError(QWidget* from, const QString& key) {
  ToastContainer::showError(from, orderEditErrorMessage(key, OrderEditAction::lineAction));
}

}  // namespace

QCoro::Task<> voidLine(QPointer<QWidget> from, CartViewDeps deps, OrderItem line) {
  auto gate = passOrderEditApproval(deps);
  const bool passed = co_await std::move(gate);
  // `from` is tested after the wait because the row can disappear while the PIN popup is open, and
  // the sheet needs a living widget to open over.
  if (!passed || !from || !deps.modals) co_return;
  auto shown = deps.modals->showVoidItemModal(from, std::move(line));
  co_await std::move(shown);
}

void undo(QWidget* from, const CartViewDeps& deps, const OrderItem& line) {
  if (!deps.order) return;
  // The row is rebuilt when the undo is taken; a refusal still finds it.
  QPointer<QWidget> self(from);
  // The callback holds the QPointer, not the row, and an unset error means the undo was taken. A
  // line without an id is sent with an empty one.
  deps.order->add(
      OrderUndoOrderItemEvent{line.id.value_or(QString()), [self](std::optional<QString> error) {
                                if (self && error) showLineError(self, *error);
                              }});
}

void duplicate(QWidget* from, const CartViewDeps& deps, const OrderItem& line) {
  if (!deps.order || !deps.user) return;
  const std::optional<Shop>& shop = deps.user->state().currentShop;
  const QString shopId = shop && shop->shopId ? *shop->shopId : QString();
  // The checks come before the overlay is shown: returning after that point without sending the
  // event would leave it up, since the event's callback is what hides it.
  if (shopId.isEmpty()) return;
  LoadingOverlay::instance().show(from->window());
  QPointer<QWidget> self(from);
  deps.order->add(OrderDuplicateItemEvent{line.id.value_or(QString()), shopId,
                                          [self](std::optional<QString> error) {
                                            // The overlay is a shared instance and is hidden
                                            // before the row is looked at, so it goes away even
                                            // when the row no longer exists. Only the error toast
                                            // needs the row.
                                            LoadingOverlay::instance().hide();
                                            if (self && error) showLineError(self, *error);
                                          }});
}

// Both times are sent together, including an unset one, so `metadata` must hold the full pair and
// not only the time that changed.
void editMetadata(const CartViewDeps& deps, const OrderItem& line,
                  const BillableProductMetadata& metadata) {
  if (!deps.order) return;
  deps.order->add(UpdateBillableMetadataEvent{line.id.value_or(QString()), metadata.startTime,
                                              metadata.endTime});
}

QCoro::Task<> openEditProduct(QPointer<QWidget> from, CartViewDeps deps, OrderItem line) {
  if (!from || !deps.order || !deps.modals) co_return;
  const SharedItemList<Product>& products = deps.order->state().products;
  if (!products) co_return;
  // Both ids must be present to match, so a line without a product id never pairs up with a
  // product that has none.
  const auto record = std::find_if(products->begin(), products->end(), [&line](const Product& p) {
    return p.id && line.productId && *p.id == *line.productId;
  });
  // A line whose product left the catalogue cannot be reconfigured.
  if (record == products->end()) co_return;
  // Merged before the approval because `products` and `record` point into the order holder's
  // state, which may change while the PIN popup is open. From here on only the copy is used.
  Product product = deps.order->mergeOrderItemToProduct(line, *record).first;
  auto gate = passOrderEditApproval(deps);
  const bool passed = co_await std::move(gate);
  if (!passed || !from) co_return;
  // The product opens with the units left, not those first ordered: qty 5 with 2 voided gives 3.
  // The line id set next ties the product to this order line.
  product.quantity = line.qty.value_or(0) - line.deleteQty.value_or(0);
  product.orderItemId = line.id;
  auto shown = deps.modals->showProductModal(from, std::move(product), true);
  co_await std::move(shown);
}

}  // namespace order_edit_line

// Static, with a QPointer in place of `this`, because up to three popups can open in turn and the
// row may go during any of them. `self` is therefore tested again before each following popup.
QCoro::Task<> OrderEditItemWidget::openDiscountProduct(QPointer<OrderEditItemWidget> self,
                                                       CartViewDeps deps, OrderItem line) {
  if (!self || !deps.order || !deps.user || !deps.modals || !deps.pinPrompt) co_return;
  const std::optional<Order>& order = deps.order->state().order;
  if (!order || !order->id || order->id->isEmpty()) co_return;
  // Copied out, since the order in the holder's state may be replaced during the waits below.
  const QString orderId = *order->id;
  // Applying reloads the order from the server, which drops what this edit has not saved.
  if (deps.order->hasUnsavedChanges()) {
    auto asked = deps.modals->confirmDiscardOrderEdit(self);
    const bool discard = co_await std::move(asked);
    if (!discard || !self) co_return;
  }
  const std::optional<UserInfo>& user = deps.user->state().user;
  const bool canDiscount = user && user->canDiscount();
  // Three answers are told apart: unset stops here, an empty string continues without an approver,
  // and any other value is passed to the modal as the approver's id.
  auto permission = deps.user->requireActionPermission(*deps.pinPrompt, canDiscount);
  const std::optional<QString> approver = co_await std::move(permission);
  if (!approver || !self) co_return;
  std::optional<QString> approvedById;
  if (!approver->isEmpty()) approvedById = *approver;
  auto shown = deps.modals->showApplyItemDiscountModal(self, std::move(line), orderId,
                                                       std::move(approvedById));
  const bool applied = co_await std::move(shown);
  // No test of `self` is needed here, as only `deps` and `orderId` are used and the coroutine owns
  // both. The reload follows only when the modal reports the discount as applied.
  if (applied) deps.order->add(AddOrderWithIdEvent{orderId, {}});
}

}  // namespace zelmora
