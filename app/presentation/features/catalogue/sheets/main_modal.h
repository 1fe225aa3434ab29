#pragma once

// The sale screens' dialog hub: static operations that open one sheet over the caller's widget
// and complete when it closes, with the sheet's value (none when it closed without one).
//
// Holders offered to a sheet are of two kinds. Shared ones (the cart, the session, the table
// cache) come from the caller in SaleHolders and are never closed here. Created ones
// (SelectTableCubit, ProductDetailBloc) are made for the one sheet and closed when it goes, so
// a run still waiting in them can no longer publish.
//
// Start each operation in a statement of its own, then await it (g++ 12 and aggregates in a
// co_await statement, see docs/BUILD.md).

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/common/condition_engine/order_context.h"
#include "app/data/models/category.h"
#include "app/data/models/customer.h"
#include "app/data/models/gift_card.h"
#include "app/data/models/product.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/features/catalogue/widgets/new_receipt_widget.h"
#include "app/presentation/widgets/order/apply_item_discount_bottom_sheet.h"
#include "app/presentation/widgets/order/table_item_basic_widget.h"

namespace zelmora {

class CartBloc;
struct ChipSheets;
class CustomerBloc;
class DiscountBloc;
class GCCartBloc;
class ManagerPinPrompt;
class OrderBloc;
class ProductBloc;
class ProductDetailBloc;
class SettingCubit;
class TableCubit;
class UserCubit;

// The shared holders the hub's callers can reach.
struct SaleHolders {
  std::shared_ptr<CartBloc> cart;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<TableCubit> tables;
  std::shared_ptr<DiscountBloc> discount;
  std::shared_ptr<OrderBloc> order;
  // The manager PIN of the discount sheet and of the visibility change.
  std::shared_ptr<ManagerPinPrompt> pinPrompt;
  // A fresh product detail holder for each opening (the service locator's factory).
  std::function<std::shared_ptr<ProductDetailBloc>()> newProductDetail;
  // Stands in for MainModal::showProductModal when set (tests record the calls).
  std::function<QCoro::Task<>(QWidget*, Product, bool)> productModal;
  std::shared_ptr<ProductBloc> products;  // the catalogue the visibility change reloads
  std::shared_ptr<SettingCubit> setting;  // the shop currency of the quick-sale price
  // The customer list of the route: the customer sheets share its pages and search.
  std::shared_ptr<CustomerBloc> customers;
  std::shared_ptr<GCCartBloc> gcCart;  // the app-wide gift-card cart
  // Opens a customer's detail from the picker's edit button, completing with the customer the
  // detail hands back; none: the picker's cards offer no edit button.
  std::function<QCoro::Task<std::optional<Customer>>(QWidget*, Customer)> customerDetail;
  // The line discount of a placed order; without an apply step the order holder applies.
  ItemDiscountActions itemDiscount;
};

// The order's money for the information sheet (cents).
struct OrderInformation {
  QString customerInfo;
  QString note;
  double orderDiscount = 0;
  double extraFee = 0;
  double itemDiscount = 0;
  double subTotal = 0;
  double taxAmount = 0;
  double totalAmount = 0;
  bool taxIncluded = false;  // the rows above carry the tax; it is not added
};

struct ReceiptAmounts {
  std::optional<double> total;
  std::optional<double> received;
  std::optional<double> change;
};

class MainModal {
 public:
  MainModal() = delete;

  // "Table": the caller's callback closes the sheet; the sheet itself never does.
  static QCoro::Task<> showChooseTableModal(QWidget* context, SaleHolders holders,
                                            OnTableChanged onChanged,
                                            std::optional<QString> disableId = std::nullopt,
                                            std::optional<QString> selectedId = std::nullopt);
  // "Input ticket number": `onSelected` leaves closing to the caller, `onRemoved` closes.
  static QCoro::Task<> showChooseTicketModal(QWidget* context, SaleHolders holders,
                                             std::function<void(qint64)> onSelected,
                                             std::function<void()> onRemoved,
                                             std::optional<qint64> ticketNumber = std::nullopt);
  // "Create Customer": the customer form over the shared customer list, attaching what it
  // creates or picks to both carts; the customer, none when dismissed.
  static QCoro::Task<std::optional<Customer>> showCreateCustomerModal(QWidget* context,
                                                                      SaleHolders holders);
  // "Customer": the picker over the shared customer list with the opener's customer (`selectedKey`:
  // its id) marked; the chosen customer, none when dismissed. The opener attaches it.
  // On phones it is showMobileCustomerModal's.
  static QCoro::Task<std::optional<Customer>> showCustomerModal(QWidget* context,
                                                                SaleHolders holders,
                                                                std::optional<QString> selectedKey);
  // "Customer" on phones: the picker full screen over the caller's customer list, without the
  // keyboard's inset; the chosen customer, none when dismissed.
  static QCoro::Task<std::optional<Customer>> showMobileCustomerModal(
      QWidget* context, SaleHolders holders, std::optional<QString> selectedKey);
  // "Customer": the customer's detail, full screen, first at `initialIndex` (0 the overview, 1
  // the edit tab), over the caller's customer list, else one of its own closed with the sheet;
  // what the sheet closed with.
  static QCoro::Task<std::optional<Customer>> showCustomerDetailModal(QWidget* context,
                                                                      SaleHolders holders,
                                                                      Customer customer,
                                                                      int initialIndex = 0);
  static QCoro::Task<> showCustomerInfoModal(
      QWidget* context, std::function<void(std::optional<Customer>)> onEntered);
  static QCoro::Task<> showOrderInformationModal(QWidget* context, OrderInformation info);
  // "Create discount"; a success toast when a discount was applied.
  static QCoro::Task<> showCreateDiscountModal(QWidget* context, SaleHolders holders,
                                               std::optional<QString> approvedById);
  // "Discount": the shop's discounts and the coupons, for the edited order when OrderBloc
  // holds one, else for the active cart.
  static QCoro::Task<> showDiscountModal(QWidget* context, SaleHolders holders);
  // "Add new extra fee": the shop's extra fees on the active cart; an edited order passes its
  // context and to-go flag.
  static QCoro::Task<> showExtraFeeModal(QWidget* context, SaleHolders holders,
                                         std::optional<OrderContext> orderContext = std::nullopt,
                                         std::optional<bool> toGo = std::nullopt);
  // "Create discount item" over a fresh product detail holder that loads the line.
  static QCoro::Task<> showDiscountItemModal(QWidget* context, SaleHolders holders,
                                             std::optional<QString> approvedById, Product line);
  // The product detail over a fresh holder, at least 800 units and 90 % of the window wide and
  // the full height; with `isEdit` it edits the cart or order line `product`.
  static QCoro::Task<> showProductModal(QWidget* context, SaleHolders holders, Product product,
                                        bool isEdit = false);
  // "Confirm void item": the void of some units of an edited order's line; true once taken.
  static QCoro::Task<std::optional<bool>> showVoidItemModal(QWidget* context, SaleHolders holders,
                                                            OrderItem line);
  // "Create quicksale item": the product it creates goes into the cart and the sheet closes.
  static QCoro::Task<> showQuickSaleProductModal(QWidget* context, SaleHolders holders);
  // The gift-card sheet titled with the card's name: adding the card, or editing a cart line.
  static QCoro::Task<> showGiftCardModal(QWidget* context, SaleHolders holders, GiftCard card,
                                         bool isEdit = false);
  // The phone form of the same sheet, at most 85 % of the screen high; editing a line may set
  // it to 0, which removes it.
  static QCoro::Task<> showMobileGiftCardDetailModal(QWidget* context, SaleHolders holders,
                                                     GiftCard card, bool isEdit = false);
  // "Categories": the category sheet over the catalogue; a chosen category closes it.
  static QCoro::Task<> showCategoryModal(QWidget* context, SaleHolders holders);
  // "Categories" on phones, up to 70 %: a chosen category closes the sheet, runs `onClear`, then
  // selects it in the catalogue (the selected one is deselected).
  static QCoro::Task<> showMobileCategoryListModal(QWidget* context, SaleHolders holders,
                                                   std::function<void()> onClear,
                                                   SharedList<Category> categories,
                                                   std::optional<Category> selected);
  // The item's lines in the active cart, titled with its name, up to 70 %, over a detail holder
  // of its own; a line or "Choose again" replaces the sheet by "/product".
  static QCoro::Task<> showMobileProductItemsInfoModal(QWidget* context, SaleHolders holders,
                                                       Product product);
  // "Recipe": the item's recipes over a fresh holder.
  static QCoro::Task<> showProductRecipeModal(QWidget* context, SaleHolders holders,
                                              Product product);
  // "Note": the edited note (empty included); none when closed without Confirm.
  static QCoro::Task<std::optional<QString>> showNoteModal(QWidget* context,
                                                           std::optional<QString> note);
  // The receipt choice: full screen, closed only by the close actions (which run `onClose`).
  // sms and email ask for the address first: a dismissed entry calls nothing.
  static QCoro::Task<> showNewReceipt(
      QWidget* context, std::function<void()> onClose,
      std::function<void(DisplayReceiptType, std::optional<QString>)> onChoice,
      ReceiptAmounts amounts = {});
  // The address entry of a digital receipt: the confirmed text, none when dismissed.
  static QCoro::Task<std::optional<QString>> showReceiptTypeValueModal(
      QWidget* context, std::function<void(QString)> onEntered, DisplayReceiptType type);
  // "Numbers of guests": true on the compact layout, false otherwise; none when dismissed.
  static QCoro::Task<std::optional<bool>> showInputPaxModal(
      QWidget* context, SaleHolders holders, std::int64_t count,
      std::function<void(std::int64_t)> onConfirm = {});
  // "Your receipt will be available shortly.", without the close icon; a tap outside closes it.
  static QCoro::Task<> printTimerDialog(QWidget* context);

  // The hub as the cart views use it.
  static std::shared_ptr<SaleModals> forCart(SaleHolders holders);
  // The sheets of the phone chip group's own actions: the phone customer picker, the note and
  // the information sheet.
  static ChipSheets chipSheets(SaleHolders holders);
};

// The cross of full-screen sheets, in the dark text colour; a tap (or Return, Space, Escape
// while it has the focus) runs the action.
class CloseFullModalButton : public QWidget {
  Q_OBJECT

 public:
  explicit CloseFullModalButton(std::function<void()> onTap, QWidget* parent = nullptr);
};

class PrintTimerWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PrintTimerWidget(QWidget* parent = nullptr);
};

}  // namespace zelmora
