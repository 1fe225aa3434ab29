#pragma once

// The one way the catalogue holders (the sale catalogue and the product detail) reach the
// product and category repositories. Every operation forwards to one repository call and hands
// back its result and its failures unchanged: no rule, no retry, no logging here.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/stream.h"
#include "app/common/network/base_response.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/category.h"
#include "app/data/models/product.h"
#include "app/data/models/recipe.h"
#include "app/data/models/requests/discount_requests.h"

namespace zelmora {

class CategoryRepository;
class ProductRepository;

class ProductInteractor {
 public:
  virtual ~ProductInteractor() = default;

  // Cache first: the stored list when there is one, then the server's when `isRefresh` is true
  // or nothing is stored.
  virtual Stream<BaseResponse<std::vector<Product>>> getProducts(
      std::optional<bool> isRefresh = std::nullopt) = 0;
  virtual Stream<BaseListResponse<Category>> getCategories(QString shopId) = 0;
  virtual Stream<BaseListResponse<HomeMenu>> getMenus(QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<Product>> createProduct(CreateProductRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> updateProductVisibility(
      QString approvedById, QString id, std::optional<QString> shopId,
      ItemVisibilityEnum visibility) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<Recipe>>> getProductRecipes(QString id) = 0;
  // The item's detail: the stored copy when already detailed, else the server's.
  virtual QCoro::Task<BaseResponse<Product>> getProductById(QString id, QString shopId) = 0;
};

class ProductInteractorImpl final : public ProductInteractor {
 public:
  ProductInteractorImpl(std::shared_ptr<ProductRepository> products,
                        std::shared_ptr<CategoryRepository> categories);

  Stream<BaseResponse<std::vector<Product>>> getProducts(
      std::optional<bool> isRefresh = std::nullopt) override;
  Stream<BaseListResponse<Category>> getCategories(QString shopId) override;
  Stream<BaseListResponse<HomeMenu>> getMenus(QString shopId) override;
  QCoro::Task<BaseResponse<Product>> createProduct(CreateProductRequest request) override;
  QCoro::Task<BaseResponse<bool>> updateProductVisibility(QString approvedById, QString id,
                                                          std::optional<QString> shopId,
                                                          ItemVisibilityEnum visibility) override;
  QCoro::Task<BaseResponse<std::vector<Recipe>>> getProductRecipes(QString id) override;
  QCoro::Task<BaseResponse<Product>> getProductById(QString id, QString shopId) override;

 private:
  std::shared_ptr<ProductRepository> products_;
  std::shared_ptr<CategoryRepository> categories_;
};

}  // namespace zelmora
