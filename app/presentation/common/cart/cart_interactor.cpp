/*
 * Hands each call to one repository and returns its answer unchanged. The calls that wait share
 * one path: copy the repository's shared pointer into the coroutine, move the arguments on and
 * await the result, so a call can finish after the interactor is gone. Nothing is cached or
 * retried here.
 */
#include "app/presentation/common/cart/cart_interactor.h"

#include "app/data/repositories/app_repository.h"
#include "app/data/repositories/auth_repository.h"
#include "app/data/repositories/discount_repository.h"
#include "app/data/repositories/order_repository.h"

namespace zelmora {

CartInteractorImpl::CartInteractorImpl(std::shared_ptr<OrderRepository> orders,
                                       std::shared_ptr<AuthRepository> auth,
                                       std::shared_ptr<AppRepository> app,
                                       std::shared_ptr<DiscountRepository> discounts)
    : orders_(std::move(orders)),
      auth_(std::move(auth)),
      app_(std::move(app)),
      discounts_(std::move(discounts)) {}

// The repositories are held in locals: a coroutine must not read members after it resumes in
// case the interactor went away.
QCoro::Task<std::optional<Shop>> CartInteractorImpl::getShop() {
  // Nothing is awaited in this body, so the member is read before any suspension and needs no
  // local copy.
  co_return auth_->getShop();
}

QCoro::Task<BaseResponse<PlaceOrderRes>> CartInteractorImpl::placeOrder(PlaceOrderRequest request) {
  // The local shares ownership, so the repository outlives the await even if the interactor is
  // destroyed meanwhile. The request is a by-value parameter and lives in the coroutine's own
  // frame.
  auto orders = orders_;
  co_return co_await orders->placeOrder(std::move(request));
}

QCoro::Task<BaseResponse<Coupon>> CartInteractorImpl::getCoupon(
    QString code, std::optional<QString> customerPhone) {
  auto discounts = discounts_;
  // The third argument is always none from here: the interface gives callers no way to pass it.
  co_return co_await discounts->getCoupon(std::move(code), std::move(customerPhone), std::nullopt);
}

QCoro::Task<BaseResponse<DiscountItemRes>> CartInteractorImpl::createDiscountItem(
    CreateDiscountItemRequest request) {
  auto discounts = discounts_;
  co_return co_await discounts->createDiscountItem(std::move(request));
}

QCoro::Task<BaseResponse<bool>> CartInteractorImpl::checkUniqueTicket(
    CheckUniqueTicketRequest request) {
  auto orders = orders_;
  co_return co_await orders->checkUniqueTicket(std::move(request));
}

QCoro::Task<BaseResponse<ApplyDiscountRes>> CartInteractorImpl::applyDiscount(
    ApplyDiscountRequest request) {
  auto orders = orders_;
  co_return co_await orders->applyDiscount(std::move(request));
}

QCoro::Task<BaseListResponse<ExtraFee>> CartInteractorImpl::getExtraFees() {
  auto app = app_;
  co_return co_await app->getExtraFees();
}

}  // namespace zelmora
