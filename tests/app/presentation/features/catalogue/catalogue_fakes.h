#pragma once

// The catalogue holder over a fake interactor and the real storage facade in a temporary
// folder, on virtual time: the interactor answers cache first from the lists the test sets
// (waiting at a gate, or throwing, per server request when asked), and every published state is
// kept.

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_interactor.h"
#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/qt_text.h"

namespace zelmora::catalogue_test {

using zelmora_test::CoroGate;
using zelmora_test::ManualTimerScheduler;

using zelmora_test::qs;

Product item(const char* id, const char* name, double price = 10000);

Category category(const char* id, const char* name, std::vector<QString> itemIds = {},
                  ItemVisibilityEnum visibility = ItemVisibilityEnum::visible);

// Selling hours every day from `from` to `to` ("HH:mm", shop time).
OpeningHour everyDay(const char* from, const char* to);

template <typename Products>
std::vector<QString> idsOf(const Products& products) {
  std::vector<QString> ids;
  for (const auto& p : products) ids.push_back(p.id.value_or(QString()));
  return ids;
}

class FakeProductInteractor final : public ProductInteractor {
 public:
  // When set, the cached products are the shop's products in this store (as the repository
  // reads them) instead of `cache`.
  std::shared_ptr<DataManager> store;
  QString storeShopId;
  std::vector<Product> cache;
  std::vector<Product> server;
  // Per server request (by number): a gate to wait at, or a failure to throw.
  std::vector<CoroGate*> requestGates;
  std::vector<std::optional<std::string>> requestFailures;
  int productStreams = 0;
  int requests = 0;
  std::vector<std::chrono::milliseconds> streamTimes;
  const ManualTimerScheduler* timers = nullptr;

  std::optional<std::vector<Category>> cachedCategories;
  std::vector<Category> serverCategories;
  std::optional<std::string> categoriesFailure;
  std::vector<HomeMenu> serverMenus;
  CoroGate* menusGate = nullptr;

  std::function<BaseResponse<Product>(const CreateProductRequest&)> createAnswer;
  std::vector<CreateProductRequest> createRequests;
  CoroGate* createGate = nullptr;  // holds every create until opened

  Stream<BaseResponse<std::vector<Product>>> getProducts(std::optional<bool> isRefresh) override;
  Stream<BaseListResponse<Category>> getCategories(QString) override;
  Stream<BaseListResponse<HomeMenu>> getMenus(QString) override;
  QCoro::Task<BaseResponse<Product>> createProduct(CreateProductRequest request) override;
  QCoro::Task<BaseResponse<bool>> updateProductVisibility(QString, QString, std::optional<QString>,
                                                          ItemVisibilityEnum) override;
  QCoro::Task<BaseResponse<std::vector<Recipe>>> getProductRecipes(QString) override;
  QCoro::Task<BaseResponse<Product>> getProductById(QString, QString) override;

 private:
  Stream<BaseResponse<std::vector<Product>>> products(bool refresh);
  Stream<BaseListResponse<Category>> categories();
  Stream<BaseListResponse<HomeMenu>> menus();
  static BaseResponse<std::vector<Product>> answerOf(std::vector<Product> products) {
    return {.data = std::move(products), .isSuccess = true};
  }
  template <typename T>
  static BaseListResponse<T> listOf(std::vector<T> items) {
    return {.data = std::move(items), .isSuccess = true};
  }
};

// 2025-12-15 14:59 UTC (the tests run with TZ=UTC, so local time too).
inline constexpr qint64 kAt1459 = 1'765'810'740'000'000;

class CatalogueFixture {
 public:
  explicit CatalogueFixture(bool isHomeV2 = false, bool withShop = true);

  std::vector<ProductStatus> statuses() const;
  std::vector<Product> cached(const char* shopId = "shop-1");
  std::vector<Category> storedCategories(const char* shopId = "shop-1");

  ScopedFixedClock clock;
  zelmora_test::TempDataManager store;
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<FakeProductInteractor> fake = std::make_shared<FakeProductInteractor>();
  std::shared_ptr<ProductBloc> bloc;
  std::vector<ProductState> seen;
  Subscription subscription;
};

}  // namespace zelmora::catalogue_test
