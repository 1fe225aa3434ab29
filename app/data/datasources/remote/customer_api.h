#pragma once

// Customers. CustomerApi runs on the customer-API client ("crm") with the full set: list,
// lookup by code and by id, creation, update, attribute definitions and their source presets.
// CustomerApiV1 runs on the main client with the reduced set, where a lookup by id goes
// through the code path. Codes and ids travel percent-encoded in the path.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/customer.h"

namespace zelmora {

class CustomerApi {
 public:
  virtual ~CustomerApi() = default;
  // `pageIndex` counts from 1; "order" and "filter" are sent only when given.
  virtual QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      int pageSize, int pageIndex, std::optional<QString> order = std::nullopt,
      std::optional<QString> filter = std::nullopt) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> getCustomerById(QString id) = 0;
  // `body`: the JSON map of the new customer record itself.
  virtual QCoro::Task<BaseResponse<Customer>> createCustomer(Json body) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> updateCustomer(Json body) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>>
  getCustomerAttributes() = 0;
  virtual QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>> getPresetDynamicSources() = 0;
};

class CustomerApiImpl final : public CustomerApi, public RestApi {
 public:
  explicit CustomerApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      int pageSize, int pageIndex, std::optional<QString> order = std::nullopt,
      std::optional<QString> filter = std::nullopt) override;
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) override;
  QCoro::Task<BaseResponse<Customer>> getCustomerById(QString id) override;
  QCoro::Task<BaseResponse<Customer>> createCustomer(Json body) override;
  QCoro::Task<BaseResponse<Customer>> updateCustomer(Json body) override;
  QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>> getCustomerAttributes()
      override;
  QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>> getPresetDynamicSources() override;
};

class CustomerApiV1 {
 public:
  virtual ~CustomerApiV1() = default;
  virtual QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      int pageSize, int pageIndex, std::optional<QString> order = std::nullopt,
      std::optional<QString> filter = std::nullopt) = 0;
  // `code`: a customer code or a customer id; both end at the same path.
  virtual QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> updateCustomer(Json body) = 0;
};

class CustomerApiV1Impl final : public CustomerApiV1, public RestApi {
 public:
  explicit CustomerApiV1Impl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      int pageSize, int pageIndex, std::optional<QString> order = std::nullopt,
      std::optional<QString> filter = std::nullopt) override;
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) override;
  QCoro::Task<BaseResponse<Customer>> updateCustomer(Json body) override;
};

}  // namespace zelmora
