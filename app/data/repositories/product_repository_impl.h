#pragma once

#include <memory>

#include "app/data/repositories/product_repository.h"

namespace zelmora {

class DataManager;
class ProductApi;

class ProductRepositoryImpl final : public ProductRepository {
 public:
  ProductRepositoryImpl(std::shared_ptr<ProductApi> api, std::shared_ptr<DataManager> data);

  Stream<BaseResponse<std::vector<Product>>> getProducts(bool isRefresh = false) override;
  QCoro::Task<BaseResponse<Product>> getProductById(QString id, QString shopId) override;
  QCoro::Task<BaseResponse<std::vector<Product>>> getProductsByIds(
      std::vector<QString> ids, std::optional<QString> shopId) override;
  QCoro::Task<BaseResponse<Product>> createProduct(CreateProductRequest request) override;
  QCoro::Task<BaseResponse<bool>> updateProductVisibility(QString approvedById, QString id,
                                                          std::optional<QString> shopId,
                                                          QString visibility) override;
  QCoro::Task<BaseResponse<std::vector<Recipe>>> getProductRecipes(QString id) override;

  // The sizes of a product that applies toppings by size, each given its own groups followed
  // by the product's modifier groups; any other product comes back as it was.
  static Product withModifiersInSizes(Product product);

 private:
  std::shared_ptr<ProductApi> api_;
  std::shared_ptr<DataManager> data_;
};

}  // namespace zelmora
