#pragma once

// The customer relationship view's repository: every result, and every failure, as an envelope.
// It never throws; a failure's text is the error's own (what the holders show or log).

#include <QCoro/QCoroTask>

#include <vector>

#include "app/common/network/base_response.h"
#include "app/data/models/crm_records.h"

namespace zelmora {

class CrmRepository {
 public:
  static constexpr int kPageSize = 20;

  virtual ~CrmRepository() = default;
  virtual QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery query) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() = 0;
  virtual QCoro::Task<BaseResponse<CrmKpi>> getSummary() = 0;
  virtual QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString customerId) = 0;
  virtual QCoro::Task<BaseResponse<CrmStats>> getStats(QString customerId) = 0;
  virtual QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString customerId) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(
      QString customerId, int pageIndex, int pageSize) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(
      QString customerId, int pageIndex, int pageSize) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString customerId) = 0;
  virtual QCoro::Task<BaseResponse<CrmNote>> addNote(QString customerId, QString content) = 0;
};

}  // namespace zelmora
