/*
 * Serves products from the local store and the remote API together. The list is handed to
 * cache_first::run as a set of small steps that read, wrap, fetch and store. A single product is
 * answered from the store when its stored copy is detailed, and is otherwise fetched, given its
 * modifier groups per size and stored. The remaining calls pass straight through to the API. The
 * coroutines copy the shared pointers they need into locals before their first await, so a call in
 * flight does not depend on the repository staying alive.
 */
#include "app/data/repositories/product_repository_impl.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/shop_guard.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/product_api.h"
#include "app/data/repositories/cache_first.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using ProductsAnswer = BaseResponse<std::vector<Product>>;

// Gives an empty string both when no shop is stored and when the stored shop has no id; callers
// cannot tell the two apart.
QString currentShopId(DataManager& data) {
  const std::optional<Shop> shop = data.getShop();
  return shop && shop->shopId ? *shop->shopId : QString();
}

}  // namespace

ProductRepositoryImpl::ProductRepositoryImpl(std::shared_ptr<ProductApi> api,
                                             std::shared_ptr<DataManager> data)
    : api_(std::move(api)), data_(std::move(data)) {}

Stream<ProductsAnswer> ProductRepositoryImpl::getProducts(bool isRefresh) {
  // The stream may outlive this repository: the steps hold their own pointers.
  auto api = api_;
  auto data = data_;
  return cache_first::run<ProductsAnswer, Product>([api, data, isRefresh] {
    // Taken once and captured by value in both the read and the store step, so a change of shop
    // while the fetch runs cannot file the answer under another shop's id.
    const QString shopId = currentShopId(*data);
    reportMissingShopId(shopId, u"getProducts"_s);
    return cache_first::Steps<ProductsAnswer, Product>{
        .read = [data, shopId] { return data->getProducts(shopId); },
        .wrap =
            [](std::vector<Product> stored) {
              return ProductsAnswer{.data = std::move(stored), .isSuccess = true};
            },
        .shouldFetch = [isRefresh](bool emittedStored) { return isRefresh || !emittedStored; },
        .fetch = [api] { return api->getProducts(); },
        .listOf =
            [](const ProductsAnswer& answer) {
              // An answer without data counts as an empty list here.
              return answer.data.value_or(std::vector<Product>{});
            },
        .store =
            [data, shopId](std::vector<Product> products) {
              return data->saveProducts(std::move(products), shopId);
            }};
  });
}

// Groups are appended without a check for duplicates, so a second pass over the same product would
// add the modifiers again. A size holding [A] on a product with modifier group M ends with [A, M];
// a size without a list ends with [M].
Product ProductRepositoryImpl::withModifiersInSizes(Product product) {
  if (!product.applyToppingBySize) return product;
  std::vector<LinkedProductGroup> modifiers;
  for (const LinkedProductGroup& group : product.linkedProductGroups) {
    if (group.type == LinkedProductType::modifiers) modifiers.push_back(group);
  }
  // Leaving here keeps a size's missing list missing; the loop below would turn it into an empty
  // one.
  if (modifiers.empty()) return product;
  for (ProductSize& size : product.productSizes) {
    std::vector<LinkedProductGroup> groups =
        size.linkedProductGroups.value_or(std::vector<LinkedProductGroup>{});
    groups.insert(groups.end(), modifiers.begin(), modifiers.end());
    size.linkedProductGroups = std::move(groups);
  }
  return product;
}

QCoro::Task<BaseResponse<Product>> ProductRepositoryImpl::getProductById(QString id,
                                                                         QString shopId) {
  auto api = api_;
  auto data = data_;
  const std::optional<Product> stored = co_await data->getProduct(id, shopId);
  if (stored && stored->isDetail)
    co_return BaseResponse<Product>{.data = stored, .isSuccess = true};

  // The API takes the shop before the product, the reverse of this method. Both are QString, so
  // swapped arguments would still compile.
  BaseResponse<Product> answer = co_await api->getProductById(shopId, id);
  // A refusal stays a refusal: the caller must not read it as "no such product", and nothing
  // from it is stored.
  if (!answer.isSuccess) co_return answer;
  std::optional<Product> product;
  if (answer.data) {
    product = withModifiersInSizes(*answer.data);
    // The flag goes on a separate copy: the caller gets isDetail as the server sent it. The stored
    // copy already holds the merged modifiers, so a later read returns it without merging again.
    Product detailed = *product;
    detailed.isDetail = true;
    // Not awaited: the caller does not wait for the store, and the box store absorbs its own
    // write errors.
    data->updateProduct(std::move(detailed), shopId);
  }
  // A successful answer without data stays a success with an empty product, and nothing is stored
  // for it.
  co_return BaseResponse<Product>{.data = std::move(product), .isSuccess = true};
}

QCoro::Task<BaseResponse<std::vector<Product>>> ProductRepositoryImpl::getProductsByIds(
    std::vector<QString> ids, std::optional<QString> shopId) {
  auto api = api_;
  co_return co_await api->getProductsByIds(std::move(shopId), std::move(ids));
}

QCoro::Task<BaseResponse<Product>> ProductRepositoryImpl::createProduct(
    CreateProductRequest request) {
  auto api = api_;
  co_return co_await api->createProduct(request.toJson());
}

QCoro::Task<BaseResponse<bool>> ProductRepositoryImpl::updateProductVisibility(
    QString approvedById, QString id, std::optional<QString> shopId, QString visibility) {
  auto api = api_;
  JsonWriter body;
  body.put("id", id).put("visibility", visibility).putIfPresent("shopId", shopId);
  body.put("approvedById", approvedById);
  co_return co_await api->updateProductVisibility(body.take());
}

QCoro::Task<BaseResponse<std::vector<Recipe>>> ProductRepositoryImpl::getProductRecipes(
    QString id) {
  auto api = api_;
  co_return co_await api->getProductRecipes(std::move(id));
}

}  // namespace zelmora
