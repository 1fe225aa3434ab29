#pragma once

// What a customer's detail puts into the current sale: a favourite product through the
// catalogue's own add path, and a past order's lines rebuilt as new sale lines priced by
// today's catalogue. Both report in a toast over the widget they are given.

#include <QCoro/QCoroTask>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/crm_records.h"
#include "app/data/models/customer.h"
#include "app/data/models/order.h"
#include "app/data/models/product.h"

class QWidget;

namespace zelmora {

class CartBloc;
class OrderBloc;
class ProductBloc;
class UserCubit;

struct CustomerSaleDeps {
  std::shared_ptr<CartBloc> cart;         // none: nothing reaches a cart
  std::shared_ptr<OrderBloc> order;       // may be none
  std::shared_ptr<ProductBloc> products;  // may be none
  std::shared_ptr<UserCubit> user;
  // The product detail, for an item that needs choices (MainModal::showProductModal).
  std::function<QCoro::Task<>(QWidget*, Product)> openDetail;
  // A past order by id, none when it cannot be had; none: the registered order repository's.
  std::function<QCoro::Task<std::optional<Order>>(QString id)> loadOrder;
};

// The catalogue's items, then the products of the order being edited.
std::vector<Product> customerSaleCandidates(const CustomerSaleDeps& deps);
// The first candidate whose id equals the line's product id (lower-cased; two absent ids are
// equal), or whose name equals the line's (both trimmed and lower-cased).
std::optional<Product> matchOrderLineProduct(const std::vector<Product>& candidates,
                                             const OrderItem& line);
// The units a reorder takes again: the quantity (1 when absent) less the voided ones; none of a
// line marked voided as a whole.
std::int64_t reorderUnits(const OrderItem& line);
// The new sale line for a past line and its catalogue item: the line's choices priced by
// today's catalogue, with no tie to the old order; the item itself when the choices no longer
// fit; none when the item needs a choice the line cannot give.
std::optional<Product> rebuildReorderLine(const CustomerSaleDeps& deps, const OrderItem& line,
                                          const Product& match);

class CustomerSaleActions {
 public:
  explicit CustomerSaleActions(CustomerSaleDeps deps);
  ~CustomerSaleActions();
  CustomerSaleActions(const CustomerSaleActions&) = delete;
  CustomerSaleActions& operator=(const CustomerSaleActions&) = delete;

  // The favourite into the cart as a catalogue tap puts it; the customer is left as it is.
  void addFavorite(QWidget* context, const CrmFavoriteProduct& favorite) const;
  // The order's lines into the cart, then `customer` onto it when anything was added. A
  // reorder of an order already running does nothing. The lines reach the cart also when the
  // detail closes meanwhile; then nothing is shown.
  QCoro::Task<> reorder(QWidget* context, CrmOrderSummary summary, Customer customer);

  bool isReordering(const QString& orderId) const { return running_.contains(orderId); }
  // Called whenever a reorder starts or ends (the recent-orders card redraws its buttons).
  std::function<void()> onReorderingChanged;

 private:
  void setRunning(const QString& orderId, bool running);

  CustomerSaleDeps deps_;
  QSet<QString> running_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zelmora
