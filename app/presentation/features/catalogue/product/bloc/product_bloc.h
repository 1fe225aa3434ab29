#pragma once

// The sale catalogue of the current shop, for every sale screen and for the whole process:
// loads it cache first, applies the live changes of the shop's topic to the cache, creates
// quick-sale items, and publishes its state again at minutes 0, 1, 15, 16, 30, 31, 45 and 46 of
// every hour so that the views recompute which items are inside their selling hours.
//
// Policies: GetProductsEvent passes the first of a burst at once and holds the last one of the
// next 500 ms, a newer load replacing the one still running; SetFilterEvent latest wins;
// SyncProductEvent one message after another; every other event as it comes.

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/utils/cron_scheduler.h"
#include "app/data/models/product_ext.h"
#include "app/presentation/common/cart/cart_sources.h"
#include "app/presentation/features/catalogue/product/bloc/product_event.h"
#include "app/presentation/features/catalogue/product/bloc/product_state.h"

namespace zelmora {

class DataManager;
class ProductInteractor;

class ProductBloc : public Bloc<ProductState> {
 public:
  // `isHomeV2`: whether the menu-based layout is configured (none: the feature configuration).
  ProductBloc(std::shared_ptr<DataManager> data, std::shared_ptr<ProductInteractor> interactor,
              std::shared_ptr<TimerScheduler> timers = nullptr,
              std::function<bool()> isHomeV2 = {});

  // The catalogue item priced for adding straight to the cart, when it needs no choices.
  std::optional<Product> quickProduct(const QString& id) const;
  // The categories that are not groups, in state order.
  std::vector<Category> defaultCategories() const;
  // The stored shop and its prices-include-tax flag, read now.
  PriceSession priceSession() const;
  // How many scheduled re-emits have been published.
  std::uint64_t reemits() const { return reemits_; }

 private:
  // The load a GetProductsEvent asked for, after the throttle; `ticket` numbers the request.
  struct LoadProducts {
    std::optional<bool> isRefresh;
    std::uint64_t ticket = 0;
  };
  // One realtime message, digested.
  struct CatalogChange {
    bool isRemoved = false;
    std::vector<Product> products;  // not hidden, names decoded
    Category category;
    std::vector<QString> itemIds;  // every item of the message
    std::vector<QString> removedProductIds;
  };
  struct CatalogWrites {
    std::vector<Category> categories;
    std::vector<Product> toStore;
    std::vector<QString> toDelete;
  };

  QCoro::Task<> onInit(const InitProductEvent& event, Emitter<ProductState> out);
  QCoro::Task<> getCategories(const GetCategoryEvent& event, Emitter<ProductState> out);
  QCoro::Task<> getMenus(const GetMenusEvent& event, Emitter<ProductState> out);
  QCoro::Task<> onGetProducts(const GetProductsEvent& event, Emitter<ProductState> out);
  QCoro::Task<> loadProducts(const LoadProducts& event, Emitter<ProductState> out);
  QCoro::Task<> onClear(const ClearProductEvent& event, Emitter<ProductState> out);
  QCoro::Task<> onSyncProduct(const SyncProductEvent& event, Emitter<ProductState> out);
  QCoro::Task<> setCategory(const SetProductCategoryEvent& event, Emitter<ProductState> out);
  QCoro::Task<> onSetMenu(const SetMenuEvent& event, Emitter<ProductState> out);
  QCoro::Task<> onSearchProduct(const SetFilterEvent& event, Emitter<ProductState> out);
  QCoro::Task<> setSort(const SetProductSortEvent& event, Emitter<ProductState> out);
  QCoro::Task<> onSearchCategory(const SetCategoryFilterEvent& event, Emitter<ProductState> out);
  QCoro::Task<> onCreateProduct(const CreateProductEvent& event, Emitter<ProductState> out);
  QCoro::Task<> onTriggerEmit(const TriggerEmitProductEvent& event, Emitter<ProductState> out);

  // Calls the callbacks of every GetProductsEvent up to `ticket` with `error`.
  void completeLoads(std::uint64_t ticket, const std::optional<QString>& error);

  static std::vector<Category> processCategories(const std::vector<Category>& categories);
  static std::vector<HomeMenu> processMenus(const std::vector<HomeMenu>& menus);
  static CatalogChange transformData(const PublishProductData& data);
  CatalogWrites handleProductChange(const CatalogChange& change) const;
  CatalogWrites handleCategoryChange(const CatalogChange& change) const;

  std::shared_ptr<DataManager> data_;
  std::shared_ptr<ProductInteractor> interactor_;
  std::function<bool()> isHomeV2_;
  std::uint64_t nextTicket_ = 0;
  std::uint64_t reemits_ = 0;
  std::vector<std::pair<std::uint64_t, Completion>> pendingLoads_;
  CronScheduler cron_;
};

// The catalogue holder as the cart sees it: each newly loaded product list and each scheduled
// re-emit (items may have left their selling hours). Not the states of a search or a selection,
// which keep the list, and not the empty list of a catalogue not loaded yet or cleared, which
// would drop every line of a restored cart.
class ProductCatalogueFeed final : public CatalogueFeed {
 public:
  explicit ProductCatalogueFeed(std::shared_ptr<ProductBloc> products);
  [[nodiscard]] Subscription listenProducts(
      std::function<void(const SharedList<Product>&)> listener) override;

 private:
  std::shared_ptr<ProductBloc> products_;
};

}  // namespace zelmora
