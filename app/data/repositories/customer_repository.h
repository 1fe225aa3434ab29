#pragma once

// Customers. Two implementations, chosen each time one is made by the remote switch "crm":
// on, the customer API with the full set; off, the reduced set of the main API, where the
// attribute lists are empty without a request and creating a customer fails without one.
// API results and failures reach the caller unchanged.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>
#include <stdexcept>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/data/models/customer.h"
#include "app/data/models/requests/customer_requests.h"

namespace zelmora {

// An operation this implementation does not offer; nothing was sent.
class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class CustomerRepository {
 public:
  virtual ~CustomerRepository() = default;

  // `pageIndex` counts from 1.
  virtual QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      std::optional<QString> filter, std::optional<QString> order, int pageIndex, int pageSize) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> getCustomerById(QString id) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> createCustomer(Customer customer) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> updateCustomer(UpdateCustomerRequest request) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>>
  getCustomerAttributes() = 0;
  virtual QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>> getPresetDynamicSources() = 0;
};

}  // namespace zelmora
