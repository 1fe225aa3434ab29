/*
 * Lets ExtraFeeBloc request the fees through an abstract interface, with ExtraFeeInteractorImpl
 * forwarding to a shared AppRepository.
 */
#pragma once

// The extra-fee picker's way to the server.

#include <QCoro/QCoroTask>

#include <memory>

#include "app/common/network/base_response.h"
#include "app/data/models/extra_fee.h"

namespace zelmora {

// Declared only, so that including this header does not pull in the repository's own.
class AppRepository;

class ExtraFeeInteractor {
 public:
  virtual ~ExtraFeeInteractor() = default;
  virtual QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() = 0;
};

class ExtraFeeInteractorImpl final : public ExtraFeeInteractor {
 public:
  explicit ExtraFeeInteractorImpl(std::shared_ptr<AppRepository> repository);
  QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() override;

 private:
  std::shared_ptr<AppRepository> repository_;
};

}  // namespace zelmora
