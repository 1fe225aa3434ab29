#pragma once

// The customer relationship view's two clients. CrmCustomerApi runs on the customer service's
// client ("crm"): customers, one customer, tiers and the list totals. CrmCustomer360Api runs on
// the main client ("pos"): a phone's order figures, orders and favourites, and metrics for many
// phones. Neither looks at "isSuccess"; a list result whose "data" is not a list is an empty
// list, and a body that is missing, not JSON or not an object, or a field of the wrong type,
// fails the call.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/datasources/remote/crm_transfer_records.h"
#include "app/data/models/crm_records.h"

namespace zelmora {

class CrmCustomerApi {
 public:
  virtual ~CrmCustomerApi() = default;
  // Query "pageIndex", "pageSize", "sort", "order", "filter", "tierId" in this order; a none is
  // left out, an empty text goes as an empty value.
  virtual QCoro::Task<BaseResponse<PaginationResponse<CrmKioskCustomerDto>>> getCustomers(
      std::optional<QString> filter, int pageIndex, int pageSize, std::optional<QString> sort,
      std::optional<QString> order, std::optional<QString> tierId) = 0;
  virtual QCoro::Task<BaseResponse<CrmKioskCustomerDto>> getDetail(QString id) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() = 0;
  virtual QCoro::Task<BaseResponse<CrmKpi>> getSummary() = 0;
};

class CrmCustomer360Api {
 public:
  virtual ~CrmCustomer360Api() = default;
  // `body`: normally a Customer360MetricsRequest encoded; sent as given.
  virtual QCoro::Task<BaseResponse<std::vector<Customer360MetricsDto>>> queryMetrics(Json body) = 0;
  virtual QCoro::Task<BaseResponse<Customer360SummaryDto>> getSummary(QString phone) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<Customer360OrderDto>>> getOrders(QString phone,
                                                                                int pageIndex,
                                                                                int pageSize) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<Customer360FavoriteDto>>> getFavoriteProducts(
      QString phone, int pageIndex, int pageSize) = 0;
};

class CrmCustomerApiImpl final : public CrmCustomerApi, public RestApi {
 public:
  explicit CrmCustomerApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<PaginationResponse<CrmKioskCustomerDto>>> getCustomers(
      std::optional<QString> filter, int pageIndex, int pageSize, std::optional<QString> sort,
      std::optional<QString> order, std::optional<QString> tierId) override;
  QCoro::Task<BaseResponse<CrmKioskCustomerDto>> getDetail(QString id) override;
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override;
  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override;
};

class CrmCustomer360ApiImpl final : public CrmCustomer360Api, public RestApi {
 public:
  explicit CrmCustomer360ApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<std::vector<Customer360MetricsDto>>> queryMetrics(Json body) override;
  QCoro::Task<BaseResponse<Customer360SummaryDto>> getSummary(QString phone) override;
  QCoro::Task<BaseResponse<std::vector<Customer360OrderDto>>> getOrders(QString phone,
                                                                        int pageIndex,
                                                                        int pageSize) override;
  QCoro::Task<BaseResponse<std::vector<Customer360FavoriteDto>>> getFavoriteProducts(
      QString phone, int pageIndex, int pageSize) override;
};

}  // namespace zelmora
