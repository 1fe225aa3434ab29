#pragma once

// The catalogue item actions every sale view shares: a tapped or scanned item goes straight to
// the cart when it needs no choices, else its detail opens; and the header shortcuts to the
// tables and the order history.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/product.h"

class QWidget;

namespace zelmora {

class CartBloc;
class OrderBloc;
class ProductBloc;
class UserCubit;

class ProductActions {
 public:
  struct Deps {
    std::shared_ptr<ProductBloc> products;
    std::shared_ptr<CartBloc> cart;
    std::shared_ptr<OrderBloc> order;  // may be none
    std::shared_ptr<UserCubit> user;
    // The product detail sheet (MainModal::showProductModal).
    std::function<QCoro::Task<>(QWidget*, Product)> openDetail;
  };
  explicit ProductActions(Deps deps) : deps_(std::move(deps)) {}

  // A tap: straight into the cart, or the detail when the item needs choices or the user may
  // not create orders. A scanned item (`scanned`) of such a user adds nothing. `onAdded` runs
  // once the cart took a line added straight away.
  void addProduct(QWidget* context, const Product& item, bool scanned = false,
                  std::function<void()> onAdded = {}) const;
  // The first catalogue item, hidden ones and add-ons included, whose SKU is `code` ignoring
  // case; none when no item has it.
  std::optional<Product> availableProductScanned(const QString& code) const;
  QCoro::Task<> showProductInfo(QWidget* context, Product item) const;

 private:
  Deps deps_;
};

struct HomeActions {
  static void navigateToTable();
  static void navigateToPosOrder(bool isOnlineOrder = false);
};

}  // namespace zelmora
