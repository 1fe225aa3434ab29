/*
 * Forwards the extra-fee request to the AppRepository and returns its answer as it is; exceptions
 * pass through to ExtraFeeBloc, which turns them into a failure status.
 */
#include "app/presentation/common/extra_fee/extra_fee_interactor.h"

#include "app/data/repositories/app_repository.h"

namespace zelmora {

ExtraFeeInteractorImpl::ExtraFeeInteractorImpl(std::shared_ptr<AppRepository> repository)
    : repository_(std::move(repository)) {}

QCoro::Task<BaseListResponse<ExtraFee>> ExtraFeeInteractorImpl::getExtraFees() {
  const auto repository = repository_;  // alive until the server has answered
  co_return co_await repository->getExtraFees();
}

}  // namespace zelmora
