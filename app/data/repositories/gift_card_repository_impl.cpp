/*
 * Forwards both gift card calls to GiftCardApi and returns its answers untouched.
 */
#include "app/data/repositories/gift_card_repository_impl.h"

#include "app/data/datasources/remote/gift_card_api.h"

namespace zelmora {

GiftCardRepositoryImpl::GiftCardRepositoryImpl(std::shared_ptr<GiftCardApi> api)
    : api_(std::move(api)) {}

// The API always asks for GiftCardApi::kPageSize cards a page.
QCoro::Task<BaseResponse<PaginationResponse<GiftCard>>> GiftCardRepositoryImpl::getGiftCards(
    std::optional<QString> filter, std::optional<QString> order, int pageIndex, int /*pageSize*/) {
  // The copy keeps the API alive while the request is pending, even if the repository goes away.
  auto api = api_;
  // The API takes order before filter, the reverse of this method.
  co_return co_await api->getGiftCards(pageIndex, std::move(order), std::move(filter));
}

QCoro::Task<BaseResponse<GiftCardCode>> GiftCardRepositoryImpl::getGiftCardCode(QString id) {
  auto api = api_;
  co_return co_await api->getGiftCardCode(std::move(id));
}

}  // namespace zelmora
