#pragma once

// The catalogue's products. The list is read cache first: the stored list of the current shop
// when there is one, and the server's list only when a refresh is forced or nothing is stored.
// A server failure reaches the consumer as the stream's error, after any stored emission.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/bloc/stream.h"
#include "app/common/network/base_response.h"
#include "app/data/models/product.h"
#include "app/data/models/recipe.h"
#include "app/data/models/requests/discount_requests.h"

namespace zelmora {

class ProductRepository {
 public:
  virtual ~ProductRepository() = default;

  virtual Stream<BaseResponse<std::vector<Product>>> getProducts(bool isRefresh = false) = 0;
  // The stored product when it is already detailed; else the server's, stored as detailed.
  // An unsuccessful answer comes back as the server sent it.
  virtual QCoro::Task<BaseResponse<Product>> getProductById(QString id, QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<Product>>> getProductsByIds(
      std::vector<QString> ids, std::optional<QString> shopId) = 0;
  virtual QCoro::Task<BaseResponse<Product>> createProduct(CreateProductRequest request) = 0;
  // `visibility`: the wire text of the new visibility.
  virtual QCoro::Task<BaseResponse<bool>> updateProductVisibility(QString approvedById, QString id,
                                                                  std::optional<QString> shopId,
                                                                  QString visibility) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<Recipe>>> getProductRecipes(QString id) = 0;
};

}  // namespace zelmora
