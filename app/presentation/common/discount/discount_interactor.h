/*
 * Separates DiscountBloc from the repository: the bloc holds the abstract DiscountInteractor, and
 * DiscountInteractorImpl forwards its calls. Each method returns a task to be awaited and takes
 * its arguments by value, so the coroutine's frame owns them while the server answers.
 */
#pragma once

// The discount holder's way to the server: a thin facade over the discount repository.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/common/network/base_response.h"
#include "app/data/models/discount.h"
#include "app/data/models/discount_request.h"

namespace zelmora {

// A forward declaration is enough for the shared_ptr member and keeps the repository's header out
// of the files that include this one.
class DiscountRepository;

class DiscountInteractor {
 public:
  virtual ~DiscountInteractor() = default;

  virtual QCoro::Task<BaseListResponse<Discount>> getDiscounts(
      QString shopId, std::optional<QString> filter, std::optional<QString> customerPhone) = 0;
  // The arguments run in the opposite order to getDiscounts: the phone comes first and the shop
  // last.
  virtual QCoro::Task<BaseListResponse<Coupon>> getCoupons(std::optional<QString> customerPhone,
                                                           std::optional<QString> filter,
                                                           QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> deleteDiscount(QString id) = 0;
};

class DiscountInteractorImpl final : public DiscountInteractor {
 public:
  explicit DiscountInteractorImpl(std::shared_ptr<DiscountRepository> repository);

  QCoro::Task<BaseListResponse<Discount>> getDiscounts(
      QString shopId, std::optional<QString> filter, std::optional<QString> customerPhone) override;
  QCoro::Task<BaseListResponse<Coupon>> getCoupons(std::optional<QString> customerPhone,
                                                   std::optional<QString> filter,
                                                   QString shopId) override;
  QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest request) override;
  QCoro::Task<BaseResponse<bool>> deleteDiscount(QString id) override;

 private:
  // Shared, so that a running call can hold its own reference.
  std::shared_ptr<DiscountRepository> repository_;
};

}  // namespace zelmora
