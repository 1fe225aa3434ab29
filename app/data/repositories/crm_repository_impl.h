/*
 * Declares the CrmRepository that answers from a shared CrmDataSource. It keeps no state besides
 * that pointer, so calls do not affect one another through this class.
 */
#pragma once

#include <memory>

#include "app/data/repositories/crm_repository.h"

namespace zelmora {

// Declared only, to keep the data source's header away from the users of this one.
class CrmDataSource;

class CrmRepositoryImpl final : public CrmRepository {
 public:
  explicit CrmRepositoryImpl(std::shared_ptr<CrmDataSource> source);

  // The page number in the answer is the query's own, and the page size is kPageSize.
  QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery query) override;
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override;
  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override;
  QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString customerId) override;
  QCoro::Task<BaseResponse<CrmStats>> getStats(QString customerId) override;
  QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString customerId) override;
  QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(QString customerId,
                                                                          int pageIndex,
                                                                          int pageSize) override;
  QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(
      QString customerId, int pageIndex, int pageSize) override;
  QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString customerId) override;
  QCoro::Task<BaseResponse<CrmNote>> addNote(QString customerId, QString content) override;

 private:
  // Dereferenced by every method without a check, so it must not be null.
  std::shared_ptr<CrmDataSource> source_;
};

}  // namespace zelmora
