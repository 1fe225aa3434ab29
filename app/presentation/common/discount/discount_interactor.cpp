/*
 * Passes each discount and coupon call on to the DiscountRepository and returns its answer
 * unchanged. Exceptions are not caught here, so they reach the awaiting caller.
 */
#include "app/presentation/common/discount/discount_interactor.h"

#include "app/data/repositories/discount_repository.h"

namespace zelmora {

DiscountInteractorImpl::DiscountInteractorImpl(std::shared_ptr<DiscountRepository> repository)
    : repository_(std::move(repository)) {}

// Each call keeps the repository alive until it has answered.
QCoro::Task<BaseListResponse<Discount>> DiscountInteractorImpl::getDiscounts(
    QString shopId, std::optional<QString> filter, std::optional<QString> customerPhone) {
  // The copy lives in the coroutine's frame. Reading repository_ through this after a suspension
  // would need the interactor itself to be still alive.
  const auto repository = repository_;
  // The repository takes the phone before the filter, the reverse of this method's own order. Both
  // have the same type, so a swap would compile unnoticed.
  auto answer = repository->getDiscounts(std::move(shopId), std::move(customerPhone),
                                         std::move(filter), std::vector<QString>{});
  co_return co_await std::move(answer);
}

QCoro::Task<BaseListResponse<Coupon>> DiscountInteractorImpl::getCoupons(
    std::optional<QString> customerPhone, std::optional<QString> filter, QString shopId) {
  const auto repository = repository_;
  co_return co_await repository->getCoupons(std::move(customerPhone), std::move(filter),
                                            std::move(shopId));
}

QCoro::Task<BaseResponse<Discount>> DiscountInteractorImpl::createDiscount(
    CreateDiscountRequest request) {
  const auto repository = repository_;
  co_return co_await repository->createDiscount(std::move(request));
}

// The id is passed on unchecked; DiscountBloc filters out empty ids before it calls.
QCoro::Task<BaseResponse<bool>> DiscountInteractorImpl::deleteDiscount(QString id) {
  const auto repository = repository_;
  co_return co_await repository->deleteDiscount(std::move(id));
}

}  // namespace zelmora
