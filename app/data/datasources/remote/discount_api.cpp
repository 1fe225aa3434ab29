/*
 * Builds the management calls for discounts, discount items and coupons, and decodes each reply
 * into a typed envelope. Reading, creating, updating and deleting discounts share one base path
 * and differ in HTTP method, while items and coupons have paths of their own. Each method fills a
 * RestCall, sends it and waits for decodeAnswer, keeping nothing in the object between calls. JSON
 * bodies are passed on as the caller built them, with no check here.
 */
#include "app/data/datasources/remote/discount_api.h"

#include "app/common/network/answer_decode.h"

namespace zelmora {
namespace {

const QString kDiscounts = QStringLiteral("/api/v1/kiosk/management/discounts");

}  // namespace

DiscountApiImpl::DiscountApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

// The filter comes second here but last in getCoupons. Both it and the phone are optional texts,
// so swapped arguments still compile and would end up under the wrong query keys.
QCoro::Task<BaseResponse<std::vector<Discount>>> DiscountApiImpl::getDiscounts(
    std::optional<QString> shopId, std::optional<QString> filter, std::vector<QString> ids,
    std::optional<QString> customerPhone) {
  RestCall call{.path = kDiscounts};
  call.query.add(QStringLiteral("shopId"), shopId)
      .add(QStringLiteral("filter"), filter)
      .add(QStringLiteral("ids[]"), ids)
      .add(QStringLiteral("customerPhone"), customerPhone);
  co_return co_await decodeAnswer("DiscountApi.getDiscounts", send(call),
                                  answer_decode::recordArray<Discount>);
}

QCoro::Task<BaseResponse<Discount>> DiscountApiImpl::createDiscount(Json body) {
  const RestCall call{.method = "POST", .path = kDiscounts, .body = std::move(body)};
  co_return co_await decodeAnswer("DiscountApi.createDiscount", send(call),
                                  answer_decode::record<Discount>);
}

// Differs from creation only in the HTTP method. With no id in the path, the body has to say which
// discount is meant.
QCoro::Task<BaseResponse<Discount>> DiscountApiImpl::updateDiscount(Json body) {
  const RestCall call{.method = "PUT", .path = kDiscounts, .body = std::move(body)};
  co_return co_await decodeAnswer("DiscountApi.updateDiscount", send(call),
                                  answer_decode::record<Discount>);
}

// Here the id goes into the path, percent-encoded, and no body is sent. The answer's data is a
// bare true or false, not the deleted record.
QCoro::Task<BaseResponse<bool>> DiscountApiImpl::deleteDiscount(QString id) {
  const RestCall call{.method = "DELETE", .path = kDiscounts + u'/' + pathParam(id)};
  co_return co_await decodeAnswer("DiscountApi.deleteDiscount", send(call),
                                  answer_decode::record<bool>);
}

// Items have their own path beside the discounts, not below them, and the answer is a
// DiscountItemRes and not the discount it belongs to.
QCoro::Task<BaseResponse<DiscountItemRes>> DiscountApiImpl::createDiscountItem(Json body) {
  const RestCall call{.method = "POST",
                      .path = QStringLiteral("/api/v1/kiosk/management/discount-item"),
                      .body = std::move(body)};
  co_return co_await decodeAnswer("DiscountApi.createDiscountItem", send(call),
                                  answer_decode::record<DiscountItemRes>);
}

// Lists coupons, optionally narrowed by shop, phone and filter; a single coupon is looked up by
// code through getCoupon, on another path.
QCoro::Task<BaseResponse<std::vector<Coupon>>> DiscountApiImpl::getCoupons(
    std::optional<QString> shopId, std::optional<QString> customerPhone,
    std::optional<QString> filter) {
  RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/customer-coupons")};
  call.query.add(QStringLiteral("shopId"), shopId)
      .add(QStringLiteral("customerPhone"), customerPhone)
      .add(QStringLiteral("filter"), filter);
  // The decoder is spelled out where the other methods pass a ready-made one. It captures nothing,
  // so it depends on no local of this coroutine.
  co_return co_await decodeAnswer("DiscountApi.getCoupons", send(call), [](const Json& b) {
    // Coupon::fromJson, through the codec's object check: it fills the phone from metadata.
    return BaseResponse<std::vector<Coupon>>::fromJson(b, rest_decode::list<Coupon>());
  });
}

QCoro::Task<BaseResponse<Coupon>> DiscountApiImpl::getCoupon(QString code,
                                                             std::optional<QString> customerPhone,
                                                             std::optional<QString> orderId) {
  // The code is part of the path and so must be encoded: "SALE 10" travels as "SALE%2010". The
  // phone and the order id are optional context and go into the query.
  RestCall call{.path =
                    QStringLiteral("/api/v1/kiosk/management/discount-coupon/") + pathParam(code)};
  call.query.add(QStringLiteral("customerPhone"), customerPhone)
      .add(QStringLiteral("orderId"), orderId);
  co_return co_await decodeAnswer("DiscountApi.getCoupon", send(call),
                                  answer_decode::record<Coupon>);
}

}  // namespace zelmora
