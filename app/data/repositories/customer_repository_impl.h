/*
 * Declares the two interchangeable customer repositories, one for each customer API class. Both
 * keep only a shared pointer to their API and override the same interface, so a caller holding a
 * CustomerRepository needs to know of the difference only when creating a customer.
 */
#pragma once

#include <memory>

#include "app/data/repositories/customer_repository.h"

namespace zelmora {

// The two API classes are separate types, so each repository can be built only with the one it is
// written for.
class CustomerApi;
class CustomerApiV1;

// The full set, over the customer API.
class CustomerRepositoryImpl final : public CustomerRepository {
 public:
  explicit CustomerRepositoryImpl(std::shared_ptr<CustomerApi> api);

  QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      std::optional<QString> filter, std::optional<QString> order, int pageIndex,
      int pageSize) override;
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) override;
  QCoro::Task<BaseResponse<Customer>> getCustomerById(QString id) override;
  QCoro::Task<BaseResponse<Customer>> createCustomer(Customer customer) override;
  QCoro::Task<BaseResponse<Customer>> updateCustomer(UpdateCustomerRequest request) override;
  QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>> getCustomerAttributes()
      override;
  QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>> getPresetDynamicSources() override;

 private:
  // Must not be null: every method calls through it without a check.
  std::shared_ptr<CustomerApi> api_;
};

// The reduced set of the main API: a lookup by id goes through the code path, there are no
// attributes, and customers cannot be created.
class CustomerRepositoryImplV1 final : public CustomerRepository {
 public:
  explicit CustomerRepositoryImplV1(std::shared_ptr<CustomerApiV1> api);

  QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      std::optional<QString> filter, std::optional<QString> order, int pageIndex,
      int pageSize) override;
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) override;
  // `id` has to be a value the API accepts as a customer code.
  QCoro::Task<BaseResponse<Customer>> getCustomerById(QString id) override;
  // Throws NotImplementedError; nothing is sent.
  QCoro::Task<BaseResponse<Customer>> createCustomer(Customer customer) override;
  QCoro::Task<BaseResponse<Customer>> updateCustomer(UpdateCustomerRequest request) override;
  // Answers at once with a successful empty list, as does getPresetDynamicSources.
  QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>> getCustomerAttributes()
      override;
  QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>> getPresetDynamicSources() override;

 private:
  // Not used by the operations that answer without a request.
  std::shared_ptr<CustomerApiV1> api_;
};

}  // namespace zelmora
