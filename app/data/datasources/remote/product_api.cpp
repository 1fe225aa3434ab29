/*
 * Reads and changes catalogue products over HTTP, one request per method. Reads put their
 * arguments in the query and writes send the caller's JSON body, after which decodeAnswer applies
 * the decoder for one record, a list of records or a bool. The two product list reads go through
 * fetchAnswer, while the remaining calls, the recipe list included, go through send.
 */
#include "app/data/datasources/remote/product_api.h"

#include "app/common/network/answer_decode.h"

namespace zelmora {
ProductApiImpl::ProductApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<std::vector<Product>>> ProductApiImpl::getProducts() {
  RestCall call{.path = QStringLiteral("/api/v1/kiosk/catalog/products")};
  // Sent as an explicit false rather than left out, so the request does not rest on the server's
  // default for this key.
  call.query.add(QStringLiteral("isVerifyProduct"), false);
  co_return co_await decodeAnswer("ProductApi.getProducts", fetchAnswer(call),
                                  answer_decode::recordArray<Product>);
}

QCoro::Task<BaseResponse<Product>> ProductApiImpl::getProductById(QString shopId, QString id) {
  RestCall call{.path = QStringLiteral("/api/v1/kiosk/catalog/product")};
  call.query.add(QStringLiteral("shopId"), shopId).add(QStringLiteral("id"), id);
  co_return co_await decodeAnswer("ProductApi.getProductById", send(call),
                                  answer_decode::record<Product>);
}

QCoro::Task<BaseResponse<std::vector<Product>>> ProductApiImpl::getProductsByIds(
    std::optional<QString> shopId, std::vector<QString> ids) {
  RestCall call{.path = QStringLiteral("/api/v1/kiosk/catalog/products-by-ids")};
  // Each id becomes its own "ids[]" entry, so ids a and b add two entries under that name, not one
  // joined text. A shopId of none adds no entry.
  call.query.add(QStringLiteral("shopId"), shopId).add(QStringLiteral("ids[]"), ids);
  co_return co_await decodeAnswer("ProductApi.getProductsByIds", fetchAnswer(call),
                                  answer_decode::recordArray<Product>);
}

QCoro::Task<BaseResponse<Product>> ProductApiImpl::createProduct(Json body) {
  // Uses the same path as getProducts; only the POST verb makes it a creation. The answer is
  // decoded as a full Product, so the caller gets the record back without a second read.
  const RestCall call{.method = "POST",
                      .path = QStringLiteral("/api/v1/kiosk/catalog/products"),
                      .body = std::move(body)};
  co_return co_await decodeAnswer("ProductApi.createProduct", send(call),
                                  answer_decode::record<Product>);
}

QCoro::Task<BaseResponse<bool>> ProductApiImpl::updateProductVisibility(Json body) {
  const RestCall call{.method = "PUT",
                      .path = QStringLiteral("/api/v1/kiosk/catalog/product/update-status"),
                      .body = std::move(body)};
  co_return co_await decodeAnswer("ProductApi.updateProductVisibility", send(call),
                                  answer_decode::record<bool>);
}

QCoro::Task<BaseResponse<std::vector<Recipe>>> ProductApiImpl::getProductRecipes(QString id) {
  RestCall call{.path = QStringLiteral("/api/v1/kiosk/catalog/product/get-detail-recipes")};
  call.query.add(QStringLiteral("id"), id);
  co_return co_await decodeAnswer("ProductApi.getProductRecipes", send(call),
                                  answer_decode::recordArray<Recipe>);
}

}  // namespace zelmora
