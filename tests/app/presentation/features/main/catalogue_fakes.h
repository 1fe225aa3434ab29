/*
 * Lets a test drive a ProductBloc step by step without a network. CatalogueFixture builds the
 * store, the manual timers and FakeProductInteractor, hands them to the bloc and appends the
 * states it hears to `seen`. The fake's public fields are both the script (lists, gates, failures)
 * and the record (counters, times, requests). Its streams read the script while they run, so a
 * field changed while a request is held at a gate still affects that request's answer.
 */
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

#include "app/presentation/features/main/blocs/product/product_bloc.h"
#include "app/presentation/features/main/blocs/product/product_state_ext.h"
#include "app/presentation/features/main/interactor/product/product_interactor.h"
#include "tests/app/presentation/common/session/session_test_support.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/qt_text.h"

namespace zelmora::catalogue_test {

using zelmora_test::CoroGate;
using zelmora_test::ManualTimerScheduler;

using zelmora_test::qs;

inline Product item(const char* id, const char* name, double price = 10000) {
  Product p;
  p.id = qs(id);
  p.name = qs(name);
  p.price = price;
  p.visibility = ItemVisibilityEnum::visible;
  return p;
}

inline Category category(const char* id, const char* name, std::vector<QString> itemIds = {},
                         ItemVisibilityEnum visibility = ItemVisibilityEnum::visible) {
  Category c;
  c.id = qs(id);
  c.name = qs(name);
  c.itemIds = std::move(itemIds);
  c.visibility = visibility;
  return c;
}

template <typename Products>
std::vector<QString> idsOf(const Products& products) {
  std::vector<QString> ids;
  // A product without an id gives an empty string instead of being skipped, so the result keeps
  // one entry per product, in order.
  for (const auto& p : products) ids.push_back(p.id.value_or(QString()));
  return ids;
}

class FakeProductInteractor final : public ProductInteractor {
 public:
  // When set, the cached products are the shop's products in this store (as the repository
  // reads them) instead of `cache`.
  std::shared_ptr<DataManager> store;
  // Used only while `store` is set.
  QString storeShopId;
  std::vector<Product> cache;
  // The answer to a server request; the request also copies it into `cache`, so a later stream can
  // start from it.
  std::vector<Product> server;
  // Per server request (by number): a gate to wait at, or a failure to throw.
  std::vector<CoroGate*> requestGates;
  // Both vectors are indexed from zero and may be shorter than the number of requests: {nullopt,
  // "down"} lets request 0 through and makes request 1 throw.
  std::vector<std::optional<std::string>> requestFailures;
  int productStreams = 0;
  // Counts only the streams that go past the cache, so it can stay behind `productStreams`.
  int requests = 0;
  std::vector<std::chrono::milliseconds> streamTimes;
  const ManualTimerScheduler* timers = nullptr;

  // nullopt means no cached answer at all, while an empty list is still yielded first as an empty
  // answer.
  std::optional<std::vector<Category>> cachedCategories;
  std::vector<Category> serverCategories;
  std::optional<std::string> categoriesFailure;
  std::vector<HomeMenu> serverMenus;
  CoroGate* menusGate = nullptr;

  // Must be set before a product is created: calling an empty std::function throws
  // std::bad_function_call.
  std::function<BaseResponse<Product>(const CreateProductRequest&)> createAnswer;
  std::vector<CreateProductRequest> createRequests;
  CoroGate* createGate = nullptr;  // holds every create until opened

  Stream<BaseResponse<std::vector<Product>>> getProducts(std::optional<bool> isRefresh) override {
    // Counted and timed in the call, not in the coroutine, so a stream that is never read still
    // shows up.
    ++productStreams;
    if (timers) streamTimes.push_back(timers->now());
    return products(isRefresh.value_or(false));
  }
  Stream<BaseListResponse<Category>> getCategories(QString) override { return categories(); }
  Stream<BaseListResponse<HomeMenu>> getMenus(QString) override { return menus(); }
  QCoro::Task<BaseResponse<Product>> createProduct(CreateProductRequest request) override {
    // Recorded before the gate, so a test can inspect the request while its answer is held back.
    createRequests.push_back(request);
    if (createGate) co_await createGate->wait();
    co_return createAnswer(request);
  }
  QCoro::Task<BaseResponse<bool>> updateProductVisibility(QString, QString, std::optional<QString>,
                                                          ItemVisibilityEnum) override {
    co_return BaseResponse<bool>{};
  }
  QCoro::Task<BaseResponse<std::vector<Recipe>>> getProductRecipes(QString) override {
    co_return BaseResponse<std::vector<Recipe>>{};
  }
  QCoro::Task<BaseResponse<Product>> getProductById(QString, QString) override {
    co_return BaseResponse<Product>{};
  }

 private:
  Stream<BaseResponse<std::vector<Product>>> products(bool refresh) {
    if (store) {
      auto read = store->getProducts(storeShopId);
      // The stored products are read anew for each stream and overwrite whatever `cache` held.
      cache = co_await std::move(read);
    }
    // Decided before the first yield, because `cache` may change while the stream is suspended.
    const bool hadCache = !cache.empty();
    // Yielded values are named first: g++ 12 mishandles aggregates in a suspending statement.
    if (hadCache) {
      auto stored = answerOf(cache);
      co_yield std::move(stored);
    }
    // With a cached product and no refresh the stream ends after one answer; with a refresh it
    // gives two; with an empty cache it asks the server either way.
    if (!refresh && hadCache) co_return;
    // The number is taken before any wait, so overlapping requests each keep their own gate and
    // failure.
    const std::size_t n = static_cast<std::size_t>(requests++);
    if (n < requestGates.size() && requestGates[n]) co_await requestGates[n]->wait();
    if (n < requestFailures.size() && requestFailures[n])
      throw std::runtime_error(*requestFailures[n]);
    cache = server;
    auto fetched = answerOf(server);
    co_yield std::move(fetched);
  }
  Stream<BaseListResponse<Category>> categories() {
    if (cachedCategories) {
      auto stored = listOf(*cachedCategories);
      co_yield std::move(stored);
    }
    // Thrown after the cached answer, so a listener can receive the old categories and then the
    // failure.
    if (categoriesFailure) throw std::runtime_error(*categoriesFailure);
    auto fetched = listOf(serverCategories);
    co_yield std::move(fetched);
  }
  Stream<BaseListResponse<HomeMenu>> menus() {
    if (menusGate) co_await menusGate->wait();
    auto fetched = listOf(serverMenus);
    co_yield std::move(fetched);
  }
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
  explicit CatalogueFixture(bool isHomeV2 = false, bool withShop = true) : clock(kAt1459) {
    // The shop is saved before the bloc is built, so the bloc starts over a store that already has
    // it.
    if (withShop) {
      Shop shop;
      shop.shopId = qs("shop-1");
      shop.timeZone = qs("UTC");
      zelmora_test::runTask(store.data->saveShop(shop));
    }
    fake->timers = timers.get();
    bloc = std::make_shared<ProductBloc>(store.data, fake, timers, [isHomeV2] { return isHomeV2; });
    subscription = bloc->listen([this](const ProductState& s) { seen.push_back(s); });
  }

  std::vector<ProductStatus> statuses() const {
    std::vector<ProductStatus> out;
    for (const auto& s : seen) out.push_back(s.status);
    return out;
  }
  // Reads the store itself, not the fake's `cache`, so it shows what was really saved.
  std::vector<Product> cached(const char* shopId = "shop-1") {
    return zelmora_test::runTask(store.data->getProducts(qs(shopId)));
  }
  std::vector<Category> storedCategories(const char* shopId = "shop-1") {
    return zelmora_test::runTask(store.data->getCategories(qs(shopId)));
  }

  ScopedFixedClock clock;
  zelmora_test::TempDataManager store;
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<FakeProductInteractor> fake = std::make_shared<FakeProductInteractor>();
  std::shared_ptr<ProductBloc> bloc;
  std::vector<ProductState> seen;
  // Declared last and so destroyed first, while `seen`, which its callback writes to, still
  // exists.
  Subscription subscription;
};

}  // namespace zelmora::catalogue_test
