/*
 * Passes the catalogue's calls on to two repositories: item calls go to the product one, the
 * category and menu lists to the category one. The list loads for products, categories and menus
 * hand back the repository's stream itself, while the single-answer calls are coroutines that
 * await the repository's result.
 */
#include "app/presentation/features/catalogue/product/bloc/product_interactor.h"

#include "app/common/json/json_codec.h"
#include "app/data/repositories/category_repository.h"
#include "app/data/repositories/product_repository.h"

namespace zelmora {

ProductInteractorImpl::ProductInteractorImpl(std::shared_ptr<ProductRepository> products,
                                             std::shared_ptr<CategoryRepository> categories)
    : products_(std::move(products)), categories_(std::move(categories)) {}

Stream<BaseResponse<std::vector<Product>>> ProductInteractorImpl::getProducts(
    std::optional<bool> isRefresh) {
  // An absent flag counts as false, so only an explicit true asks for a refresh.
  return products_->getProducts(isRefresh.value_or(false));
}

Stream<BaseListResponse<Category>> ProductInteractorImpl::getCategories(QString shopId) {
  return categories_->getCategories(std::move(shopId));
}

Stream<BaseListResponse<HomeMenu>> ProductInteractorImpl::getMenus(QString shopId) {
  return categories_->getMenus(std::move(shopId));
}

QCoro::Task<BaseResponse<Product>> ProductInteractorImpl::createProduct(
    CreateProductRequest request) {
  co_return co_await products_->createProduct(std::move(request));
}

QCoro::Task<BaseResponse<bool>> ProductInteractorImpl::updateProductVisibility(
    QString approvedById, QString id, std::optional<QString> shopId,
    ItemVisibilityEnum visibility) {
  // The repository gets the visibility as its JSON text, not as the enum; the text lives in the
  // coroutine's frame, so it outlasts the await.
  const QString wire = QString::fromStdString(toJson(visibility));
  co_return co_await products_->updateProductVisibility(std::move(approvedById), std::move(id),
                                                        std::move(shopId), wire);
}

QCoro::Task<BaseResponse<std::vector<Recipe>>> ProductInteractorImpl::getProductRecipes(
    QString id) {
  co_return co_await products_->getProductRecipes(std::move(id));
}

QCoro::Task<BaseResponse<Product>> ProductInteractorImpl::getProductById(QString id,
                                                                         QString shopId) {
  // Both arguments are plain strings, so a swap would still compile: item id first, then shop id.
  co_return co_await products_->getProductById(std::move(id), std::move(shopId));
}

}  // namespace zelmora
