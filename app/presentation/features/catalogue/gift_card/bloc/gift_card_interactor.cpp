/*
 * Passes gift card page requests straight on to the repository, changing neither arguments nor
 * response.
 */
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_interactor.h"

#include "app/data/repositories/gift_card_repository.h"

namespace zelmora {

GiftCardInteractorImpl::GiftCardInteractorImpl(std::shared_ptr<GiftCardRepository> repository)
    : repository_(std::move(repository)) {}

QCoro::Task<BaseResponse<PaginationResponse<GiftCard>>> GiftCardInteractorImpl::getGiftCards(
    QString filter, QString order, int pageIndex, int pageSize) {
  // A local copy keeps the repository alive until the awaited call ends, even if this object goes
  // first.
  auto repository = repository_;
  co_return co_await repository->getGiftCards(std::move(filter), std::move(order), pageIndex,
                                              pageSize);
}

}  // namespace zelmora
