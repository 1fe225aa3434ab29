#pragma once

// The holder of one opening of the product detail (panel, phone screen, recipe sheet, added-items
// sheet, line-discount sheet): loads an item or takes a cart or order line, applies each choice
// under the item's selection rules, tells whether the configuration may be added, prices it and
// builds the cart line. It also loads the item's recipe and changes its visibility on the
// server.
//
// Every event is handled as it arrives. A choice made while an item loads acts on the loading
// state's empty lists; the load's result then replaces the item, its size, groups, option types
// and sizes. Prices are read from the current state and the stored session on every call.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>

#include "app/common/bloc/bloc.h"
#include "app/common/utils/currency.h"
#include "app/data/models/product_ext.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_state.h"

namespace zelmora {

class CartSettings;
class ProductInteractor;

struct GetProductByIdEvent {
  QString productId;
  QString shopId;
};
struct SetProductSizeEvent {
  ProductSize size;
};
// The group item's new quantity; a negative one is stored as 0.
struct ReduceLinkedProductEvent {
  LinkedProduct linkedProduct;
  LinkedProductGroup group;
  std::int64_t quantity = 0;
};
// The new line quantity.
struct ReduceProductEvent {
  std::int64_t quantity = 1;
};
struct EditNoteEvent {
  QString note;
};
struct ReduceOptionTypeEvent {
  ProductOption option;
  bool isSelected = false;
};
struct EditProductCartEvent {
  Product product;
  Completion callback;  // may be empty
};
struct GetProductRecipesEvent {
  QString productId;
};
struct ResetSelectedSize {};
// An option of one item of a combo group.
struct ReduceLinkedProductOptionsEvent {
  ProductOption option;
  bool isSelected = false;
  std::optional<QString> groupId;
  std::optional<QString> linkedProductId;
};
struct UpdateProductVisibilityEvent {
  QString productId;
  QString visibility;  // its wire name: "visible", "hidden", "unavailable"
  std::optional<QString> shopId;
  QString approvedById;
  Completion callback;  // may be empty

  // By product and visibility.
  bool operator==(const UpdateProductVisibilityEvent& other) const {
    return productId == other.productId && visibility == other.visibility;
  }
};

class ProductDetailBloc final : public Bloc<ProductDetailState> {
 public:
  // `settings` gives the stored session (shop, prices-include-tax flag, clock) anew at every
  // computation.
  ProductDetailBloc(std::shared_ptr<CartSettings> settings,
                    std::shared_ptr<ProductInteractor> interactor);
  ~ProductDetailBloc() override;

  // Sees every event as it is added, before its handler runs: what the selectors sent, for
  // tests and tracing. One observer; an empty one removes it.
  using EventObserver = std::function<void(const std::type_info& type, const void* event)>;
  void observeEvents(EventObserver observer) { eventObserver_ = std::move(observer); }
  template <typename E>
  void add(E event) {
    if (eventObserver_) eventObserver_(typeid(E), &event);
    Bloc::add(std::move(event));
  }

  bool isCombo() const;
  bool isConfigurableType() const;
  // The configuration may be added: the item is not unavailable, a size is chosen when it has
  // sizes, every option type and every group is complete. True without an item.
  bool validate() const;
  // One unit of the line, rounded to whole cents; 0 without an item.
  double subTotalPrice() const;
  // One unit at list prices (before discounts and time prices), rounded; 0 without an item.
  double priceWithoutDiscount() const;
  // The tax of one unit, not rounded (a combo's allocation gives whole cents).
  double taxAmount() const;
  // subTotalPrice times the line quantity; 0 for a quantity of 0.
  double finalPrice() const;
  // The cart line, none without an item.
  std::optional<Product> reduceProductToCart() const;
  // The stored session and display currency the prices above are read with, for the views
  // that show the same prices.
  PriceSession priceSession() const;
  Currency currency() const;

 private:
  QCoro::Task<> getProduct(const GetProductByIdEvent& event, Emitter<ProductDetailState> out);
  QCoro::Task<> setProductSize(const SetProductSizeEvent& event, Emitter<ProductDetailState> out);
  QCoro::Task<> onReduceLinkedProduct(const ReduceLinkedProductEvent& event,
                                      Emitter<ProductDetailState> out);
  QCoro::Task<> onReduceProduct(const ReduceProductEvent& event, Emitter<ProductDetailState> out);
  QCoro::Task<> onEditNote(const EditNoteEvent& event, Emitter<ProductDetailState> out);
  QCoro::Task<> onReduceOptionType(const ReduceOptionTypeEvent& event,
                                   Emitter<ProductDetailState> out);
  QCoro::Task<> onEditProduct(const EditProductCartEvent& event, Emitter<ProductDetailState> out);
  QCoro::Task<> getProductRecipes(const GetProductRecipesEvent& event,
                                  Emitter<ProductDetailState> out);
  QCoro::Task<> onResetSelectedSize(const ResetSelectedSize& event,
                                    Emitter<ProductDetailState> out);
  QCoro::Task<> onReduceLinkedProductOptions(const ReduceLinkedProductOptionsEvent& event,
                                             Emitter<ProductDetailState> out);
  QCoro::Task<> onUpdateProductVisibility(const UpdateProductVisibilityEvent& event,
                                          Emitter<ProductDetailState> out);

  std::shared_ptr<CartSettings> settings_;
  std::shared_ptr<ProductInteractor> interactor_;
  EventObserver eventObserver_;
};

}  // namespace zelmora
