#pragma once

// What the catalogue holder is asked to do (handling policies in product_bloc.h).

#include <QtCore/QString>

#include <functional>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/category.h"
#include "app/data/models/product.h"
#include "app/data/models/publish_product_event.h"
#include "app/data/models/requests/discount_requests.h"

namespace zelmora {

// (Re)loads the shop's catalogue: categories or menus, then the products from the server.
struct InitProductEvent {
  QString shopId;
};

struct GetCategoryEvent {
  QString shopId;
};

struct GetMenusEvent {
  QString shopId;
};

// Loads the products cache first; `isRefresh` also asks the server when the cache is filled.
// `callback` is called exactly once, with the outcome of the load that served this event (a
// later event in the same burst may have served it).
struct GetProductsEvent {
  Completion callback;
  std::optional<bool> isRefresh;
};

struct ClearProductEvent {};

// A catalogue change from the shop's realtime topic.
struct SyncProductEvent {
  PublishProductRes result;
};

// Selects a category; the selected one again deselects it.
struct SetProductCategoryEvent {
  Category category;
};

// Selects a menu, or leaves the menu level (none).
struct SetMenuEvent {
  std::optional<HomeMenu> menu;
};

struct SetFilterEvent {
  QString filter;
};

struct SetProductSortEvent {
  Sort sort = Sort::asc;
};

struct SetCategoryFilterEvent {
  QString filter;
};

// Creates a quick-sale item on the server; the callback gets the priced item or an error.
struct CreateProductEvent {
  using Callback =
      std::function<void(std::optional<QString> error, std::optional<Product> product)>;
  CreateProductRequest request;
  double tax = 0;  // percent
  Callback callback;
};

// Publishes the current state again, so that the views recompute what is on sale now.
struct TriggerEmitProductEvent {};

}  // namespace zelmora
