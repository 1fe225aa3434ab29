/*
 * Builds sample catalogue values and plays the server for the catalogue holder in tests. Product,
 * category and menu calls hand over to private coroutines that yield a stored list, where there is
 * one, before the fetched one. Gates, failures and lists are plain fields read while a stream
 * runs, so a test sets them before the holder asks. The fixture joins scheduler, interactor, store
 * and holder, and records published states.
 */
#include "tests/app/presentation/features/catalogue/catalogue_fakes.h"

namespace zelmora::catalogue_test {

Product item(const char* id, const char* name, double price) {
  Product p;
  p.id = qs(id);
  p.name = qs(name);
  p.price = price;
  p.visibility = ItemVisibilityEnum::visible;
  return p;
}

Category category(const char* id, const char* name, std::vector<QString> itemIds,
                  ItemVisibilityEnum visibility) {
  Category c;
  c.id = qs(id);
  c.name = qs(name);
  c.itemIds = std::move(itemIds);
  c.visibility = visibility;
  return c;
}

OpeningHour everyDay(const char* from, const char* to) {
  OpeningHour hours;
  hours.type = OpeningHour::kEveryDay;
  TimeRange range;
  range.fromHour = qs(from);
  range.toHour = qs(to);
  hours.timeRanges = {range};
  return hours;
}

Stream<BaseResponse<std::vector<Product>>> FakeProductInteractor::getProducts(
    std::optional<bool> isRefresh) {
  // Counted and timed outside the coroutine, so both describe the call itself, whatever becomes of
  // the stream.
  ++productStreams;
  if (timers) streamTimes.push_back(timers->now());
  return products(isRefresh.value_or(false));
}
Stream<BaseListResponse<Category>> FakeProductInteractor::getCategories(QString) {
  return categories();
}

Stream<BaseListResponse<HomeMenu>> FakeProductInteractor::getMenus(QString) {
  return menus();
}

QCoro::Task<BaseResponse<Product>> FakeProductInteractor::createProduct(
    CreateProductRequest request) {
  // Recorded before the gate, so a test can inspect the request while the answer is held back.
  createRequests.push_back(request);
  if (createGate) co_await createGate->wait();
  // createAnswer must be set by then; calling an empty std::function throws.
  co_return createAnswer(request);
}
QCoro::Task<BaseResponse<bool>> FakeProductInteractor::updateProductVisibility(
    QString, QString, std::optional<QString>, ItemVisibilityEnum) {
  co_return BaseResponse<bool>{};
}
QCoro::Task<BaseResponse<std::vector<Recipe>>> FakeProductInteractor::getProductRecipes(QString) {
  co_return BaseResponse<std::vector<Recipe>>{};
}
QCoro::Task<BaseResponse<Product>> FakeProductInteractor::getProductById(QString, QString) {
  co_return BaseResponse<Product>{};
}
Stream<BaseResponse<std::vector<Product>>> FakeProductInteractor::products(bool refresh) {
  if (store) {
    auto read = store->getProducts(storeShopId);
    // With a store set, this replaces whatever the test put in `cache`.
    cache = co_await std::move(read);
  }
  const bool hadCache = !cache.empty();
  // Yielded values are named first: g++ 12 mishandles aggregates in a suspending statement.
  if (hadCache) {
    auto stored = answerOf(cache);
    co_yield std::move(stored);
  }
  // Ends before the request is counted, so `requests` stays at 0 for a plain read of a non-empty
  // cache.
  if (!refresh && hadCache) co_return;
  // The number is taken before waiting, so overlapping requests keep their own gate and failure; a
  // number past the end of either list has none.
  const std::size_t n = static_cast<std::size_t>(requests++);
  if (n < requestGates.size() && requestGates[n]) co_await requestGates[n]->wait();
  // A failure leaves `cache` as it was, and comes after the stored answer has been yielded.
  if (n < requestFailures.size() && requestFailures[n])
    throw std::runtime_error(*requestFailures[n]);
  cache = server;
  auto fetched = answerOf(server);
  co_yield std::move(fetched);
}
Stream<BaseListResponse<Category>> FakeProductInteractor::categories() {
  // A list that is set but empty is still yielded, unlike an empty product cache.
  if (cachedCategories) {
    auto stored = listOf(*cachedCategories);
    co_yield std::move(stored);
  }
  if (categoriesFailure) throw std::runtime_error(*categoriesFailure);
  auto fetched = listOf(serverCategories);
  co_yield std::move(fetched);
}
Stream<BaseListResponse<HomeMenu>> FakeProductInteractor::menus() {
  if (menusGate) co_await menusGate->wait();
  auto fetched = listOf(serverMenus);
  co_yield std::move(fetched);
}

CatalogueFixture::CatalogueFixture(bool isHomeV2, bool withShop) : clock(kAt1459) {
  if (withShop) {
    Shop shop;
    shop.shopId = qs("shop-1");
    shop.timeZone = qs("UTC");
    // Saved before the holder is built, so the shop is there from its first read.
    zelmora_test::runTask(store.data->saveShop(shop));
  }
  fake->timers = timers.get();
  bloc = std::make_shared<ProductBloc>(store.data, fake, timers, [isHomeV2] { return isHomeV2; });
  // The callback writes to `seen` through `this`; `subscription` is declared last and so is
  // destroyed first.
  subscription = bloc->listen([this](const ProductState& s) { seen.push_back(s); });
}

std::vector<ProductStatus> CatalogueFixture::statuses() const {
  std::vector<ProductStatus> out;
  for (const auto& s : seen) out.push_back(s.status);
  return out;
}
std::vector<Product> CatalogueFixture::cached(const char* shopId) {
  return zelmora_test::runTask(store.data->getProducts(qs(shopId)));
}
std::vector<Category> CatalogueFixture::storedCategories(const char* shopId) {
  return zelmora_test::runTask(store.data->getCategories(qs(shopId)));
}

}  // namespace zelmora::catalogue_test
