/*
 * Forwards each order-edit operation to one of the shared repositories and hands back whatever
 * that call yields. In the awaiting methods the order of steps matters: the repository pointer is
 * copied into a local first, then the call is awaited through that copy. Arguments arrive by
 * value, so they live in the coroutine frame and can be moved into the repository call.
 */
#include "app/presentation/common/order/order_edit_interactor.h"

#include "app/data/repositories/auth_repository.h"
#include "app/data/repositories/discount_repository.h"
#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/product_repository.h"

namespace zelmora {

// Takes a share in each repository by moving the pointers in; they are not checked for null, so
// the caller must supply all of them.
OrderEditInteractorImpl::OrderEditInteractorImpl(std::shared_ptr<ProductRepository> products,
                                                 std::shared_ptr<OrderRepository> orders,
                                                 std::shared_ptr<AuthRepository> auth,
                                                 std::shared_ptr<DiscountRepository> discounts)
    : products_(std::move(products)),
      orders_(std::move(orders)),
      auth_(std::move(auth)),
      discounts_(std::move(discounts)) {}

// The repositories are held in locals: a coroutine must not read members after it resumes in
// case the interactor went away.
QCoro::Task<std::optional<Shop>> OrderEditInteractorImpl::getShop() {
  // There is no co_await here, so the coroutine has no suspension between the call and this read,
  // and using the member directly is fine.
  co_return auth_->getShop();
}

QCoro::Task<BaseResponse<Order>> OrderEditInteractorImpl::getOrder(QString orderId) {
  // The copied shared_ptr sits in the coroutine frame and keeps the repository alive until the
  // awaited call has finished, even if the interactor is destroyed meanwhile.
  auto orders = orders_;
  co_return co_await orders->getOrderById(std::move(orderId));
}

QCoro::Task<BaseResponse<std::vector<Product>>> OrderEditInteractorImpl::getProductsByIds(
    std::vector<QString> ids, QString shopId) {
  auto products = products_;
  co_return co_await products->getProductsByIds(std::move(ids), std::move(shopId));
}

QCoro::Task<BaseResponse<Product>> OrderEditInteractorImpl::getProductById(QString id,
                                                                           QString shopId) {
  auto products = products_;
  co_return co_await products->getProductById(std::move(id), std::move(shopId));
}

QCoro::Task<BaseListResponse<Discount>> OrderEditInteractorImpl::getDiscounts(
    std::optional<QString> customerPhone, std::vector<QString> ids, QString shopId) {
  auto discounts = discounts_;
  // The repository expects the shop id first, while this method receives it last. The third
  // argument is left unset, so callers of the interactor have no way to supply it.
  co_return co_await discounts->getDiscounts(std::move(shopId), std::move(customerPhone),
                                             std::nullopt, std::move(ids));
}

QCoro::Task<BaseResponse<Coupon>> OrderEditInteractorImpl::getCoupon(
    QString code, std::optional<QString> customerPhone, std::optional<QString> orderId) {
  auto discounts = discounts_;
  co_return co_await discounts->getCoupon(std::move(code), std::move(customerPhone),
                                          std::move(orderId));
}

QCoro::Task<BaseResponse<ApplyDiscountRes>> OrderEditInteractorImpl::applyDiscount(
    ApplyDiscountRequest request) {
  auto orders = orders_;
  co_return co_await orders->applyDiscount(std::move(request));
}

QCoro::Task<BaseResponse<bool>> OrderEditInteractorImpl::applyItemDiscountQty(
    ApplyItemDiscountQtyRequest request) {
  auto orders = orders_;
  co_return co_await orders->applyItemDiscountQty(std::move(request));
}

QCoro::Task<BaseResponse<bool>> OrderEditInteractorImpl::checkUniqueTicket(
    CheckUniqueTicketRequest request) {
  auto orders = orders_;
  co_return co_await orders->checkUniqueTicket(std::move(request));
}

QCoro::Task<BaseResponse<bool>> OrderEditInteractorImpl::updatePax(UpdatePaxOrderRequest request) {
  auto orders = orders_;
  co_return co_await orders->updatePax(std::move(request));
}

QCoro::Task<BaseResponse<bool>> OrderEditInteractorImpl::voidOrder(VoidOrderRequest request) {
  auto orders = orders_;
  co_return co_await orders->voidOrder(std::move(request));
}

QCoro::Task<BaseResponse<bool>> OrderEditInteractorImpl::recallOrder(VoidOrderRequest request) {
  // Differs from voidOrder only in the repository method called; both carry the same request type.
  auto orders = orders_;
  co_return co_await orders->recallOrder(std::move(request));
}

}  // namespace zelmora
