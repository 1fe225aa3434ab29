#pragma once

// What the cart views are given by their host: the app-wide holders they read and send events
// to, and the sheets they open. The views keep no state of their own.
//
// This is the entry of the cart panel's views (features/cart/widgets), drawn over CartBloc (and
// OrderBloc, UserCubit, SettingCubit); every sheet they open goes through SaleModals. Where things
// are:
// - cart_header_widget.h: CartHeaderInfoWidget (type, table or ticket, guests) and
//   OrderEditHeaderWidget (the order-edit header with its "Cancel") share the row
//   cart_header_parts::HeaderRow; the client row is CartClientItemWidget, the order number chip
//   OrderEditTabHeaderWidget.
// - bottom_info_widget.h: BottomInfoWidget, the cart footer over BottomOrderInfoWidgetV2.
// - The phone cart's pieces: cart_header_mobile_widget.h (CartHeaderWidget, the app bar with
//   CartHeaderInfoMobileWidget), cart_item_mobile_widget.h (CartItemMobileWidget in its swipe
//   row, MobileItemPriceWidget), bottom_info_mobile_widget.h (BottomInfoMobileWidget over
//   BottomOrderInfoMobileWidgetV2). The price edit of both rows is editLinePrice.
// - cart_item_widget.h: CartItemWidget, updated in place by setLine, with ItemPriceWidget;
//   edit_billable_time_widget.h: EditBillableTimeWidget (onUpdateTime, DateTimePickerWidget).
// - order_edit_item_parts.h: the blocks of an edited line (HeaderOrderItemWidget,
//   BottomOrderItemWidget, BottomDeleteItem, DuplicateButtonWidget, QuantityGroupWidget); their
//   total is editOrderItemDisplayTotal beside OrderStateExt.
// - discount_bottom_sheet.h: DiscountBottomSheet, discount and coupon tabs for the edited order
//   when OrderBloc holds one, else the active cart; its rules without widgets are discountList,
//   startingDiscountTab and couponFailureText. extra_fee_bottom_sheet.h: ExtraFeeBottomSheet. Both
//   open through MainModal::showDiscountModal and showExtraFeeModal; their entries are
//   DiscountItemEntry and ExtraFeeItemEntry.
// - The cards they draw (DiscountItemWidget, ExtraFeeItemWidget) and FocusTapTarget are in
//   app/presentation/widgets/order.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zelmora {

class CartBloc;
class DiscountBloc;
class ManagerPinPrompt;
class OrderBloc;
class SettingCubit;
class UserCubit;
struct Customer;
struct OrderContext;
struct OrderInformation;
struct OrderItem;
struct Product;
struct TableInfo;

// The sale screen's dialog hub as the cart views use it. Each operation opens one sheet over
// `context` and completes when the sheet closes; the views act on no result. MainModal::forCart
// gives the real sheets; tests record the calls.
class SaleModals {
 public:
  virtual ~SaleModals() = default;
  // The product detail of a cart line; with `isEdit` the sheet edits that line.
  virtual QCoro::Task<> showProductModal(QWidget* context, Product line, bool isEdit) = 0;
  // "Create discount item" for a cart line; none: the user's own right sufficed.
  virtual QCoro::Task<> showDiscountItemModal(QWidget* context, std::optional<QString> approvedById,
                                              Product line) = 0;
  // "Numbers of guests" starting at `count`; without `onConfirm` a valid count goes to the
  // cart as EditNumOfPeopleEvent.
  virtual QCoro::Task<> showInputPaxModal(QWidget* context, std::int64_t count,
                                          std::function<void(std::int64_t)> onConfirm) = 0;
  // "Add new extra fee" for the active cart.
  virtual QCoro::Task<> showExtraFeeModal(QWidget* context) = 0;
  // "Add new extra fee" for the edited order: its channel and the facts its fees are judged on.
  virtual QCoro::Task<> showOrderExtraFeeModal(QWidget* context, bool toGo,
                                               OrderContext orderContext) = 0;
  // "Add customer information": the customer entered, none when dismissed.
  virtual QCoro::Task<std::optional<Customer>> showCustomerInfoModal(QWidget* context) = 0;
  // "Discount": order discounts and coupons.
  virtual QCoro::Task<> showDiscountModal(QWidget* context) = 0;
  // "Note", prefilled: the edited text, none when dismissed.
  virtual QCoro::Task<std::optional<QString>> showNoteModal(QWidget* context, QString note) = 0;
  // The customer picker starting at `customerId`: the chosen customer, none when dismissed.
  virtual QCoro::Task<std::optional<Customer>> showCustomerModal(
      QWidget* context, std::optional<QString> customerId) = 0;
  // "Information": the money breakdown.
  virtual QCoro::Task<> showOrderInformationModal(QWidget* context, OrderInformation info) = 0;
  // "Table" with `selectedId` marked; the sheet stays open until closeSheet.
  virtual QCoro::Task<> showChooseTableModal(QWidget* context, std::optional<QString> selectedId,
                                             std::function<void(const TableInfo&)> onChosen) = 0;
  // "Input ticket number", holding `ticketNumber` when given: a number stays with the sheet
  // until closeSheet, a removal closes it.
  virtual QCoro::Task<> showChooseTicketModal(QWidget* context,
                                              std::function<void(std::int64_t)> onSelected,
                                              std::function<void()> onRemoved,
                                              std::optional<std::int64_t> ticketNumber) = 0;
  // "Confirm void item" for a line of the edited order.
  virtual QCoro::Task<> showVoidItemModal(QWidget* context, OrderItem line) = 0;
  // The line discount of a placed order's line, titled with its product name: true once
  // applied or removed.
  virtual QCoro::Task<bool> showApplyItemDiscountModal(QWidget* context, OrderItem line,
                                                       QString orderId,
                                                       std::optional<QString> approvedById) = 0;
  // Asks whether to drop the edit's unsaved changes: true to go on.
  virtual QCoro::Task<bool> confirmDiscardOrderEdit(QWidget* context) = 0;
  // Closes the sheet on top of `context`'s window.
  virtual void closeSheet(QWidget* context) = 0;
};

struct CartViewDeps {
  std::shared_ptr<CartBloc> cart;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<SettingCubit> setting;
  std::shared_ptr<DiscountBloc> discount;  // the discount entries of the cart
  std::shared_ptr<OrderBloc> order;        // the discount entries of an edited order
  std::shared_ptr<SaleModals> modals;
  std::shared_ptr<ManagerPinPrompt> pinPrompt;  // the manager PIN for the price edit
};

}  // namespace zelmora
