#pragma once

// The catalogue's products: the whole list, one product or a set by id, creation from the till,
// visibility, and a product's recipe. Bodies are the callers' JSON maps, sent unchanged.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/product.h"
#include "app/data/models/recipe.h"

namespace zelmora {

class ProductApi {
 public:
  virtual ~ProductApi() = default;
  // For the shop of the signed-in user's token.
  virtual QCoro::Task<BaseResponse<std::vector<Product>>> getProducts() = 0;
  virtual QCoro::Task<BaseResponse<Product>> getProductById(QString shopId, QString id) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<Product>>> getProductsByIds(
      std::optional<QString> shopId, std::vector<QString> ids) = 0;
  virtual QCoro::Task<BaseResponse<Product>> createProduct(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> updateProductVisibility(Json body) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<Recipe>>> getProductRecipes(QString id) = 0;
};

class ProductApiImpl final : public ProductApi, public RestApi {
 public:
  explicit ProductApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<std::vector<Product>>> getProducts() override;
  QCoro::Task<BaseResponse<Product>> getProductById(QString shopId, QString id) override;
  QCoro::Task<BaseResponse<std::vector<Product>>> getProductsByIds(
      std::optional<QString> shopId, std::vector<QString> ids) override;
  QCoro::Task<BaseResponse<Product>> createProduct(Json body) override;
  QCoro::Task<BaseResponse<bool>> updateProductVisibility(Json body) override;
  QCoro::Task<BaseResponse<std::vector<Recipe>>> getProductRecipes(QString id) override;
};

}  // namespace zelmora
