/*
 * Splits the customer calls into an abstract interface, which the list holder is given, and one
 * implementation over the repository. The loads are coroutines that answer with the response
 * wrapper, while the cached readers are plain calls that answer at once. Those readers give empty
 * lists until a load has brought data, and again after a clear.
 */
#pragma once

// The sale's customer operations over the registered repository, with the last attribute
// definitions and presets the server sent kept for every customer holder of the process until
// the session clears them (another shop's attributes are not this one's).

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "app/data/repositories/customer_repository.h"

namespace zelmora {

class CustomerInteractor {
 public:
  virtual ~CustomerInteractor() = default;

  // The size comes before the page and only the size must be given: getCustomers(text, 20) asks
  // for page 1. Default arguments follow the static type of the call, so the override has to
  // repeat the same ones.
  virtual QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      std::optional<QString> filter, int pageSize, int pageIndex = 1,
      std::optional<QString> order = std::nullopt) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> getCustomerById(QString id) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> createCustomer(Customer customer) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> updateCustomer(UpdateCustomerRequest request) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>>
  getCustomerAttributes() = 0;
  virtual QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>> getPresetDynamicSources() = 0;

  // Returned by value, so a caller's list stays as it was when a later load or clearCaches changes
  // the cache.
  virtual std::vector<CustomerAttributeDefinition> cachedAttributeDefinitions() const = 0;
  virtual std::vector<DynamicSourcePreset> cachedPresets() const = 0;
  virtual void clearCaches() = 0;
};

class CustomerInteractorImpl final : public CustomerInteractor {
 public:
  explicit CustomerInteractorImpl(std::shared_ptr<CustomerRepository> repository);

  QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      std::optional<QString> filter, int pageSize, int pageIndex = 1,
      std::optional<QString> order = std::nullopt) override;
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) override;
  QCoro::Task<BaseResponse<Customer>> getCustomerById(QString id) override;
  QCoro::Task<BaseResponse<Customer>> createCustomer(Customer customer) override;
  QCoro::Task<BaseResponse<Customer>> updateCustomer(UpdateCustomerRequest request) override;
  QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>> getCustomerAttributes()
      override;
  QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>> getPresetDynamicSources() override;

  std::vector<CustomerAttributeDefinition> cachedAttributeDefinitions() const override;
  std::vector<DynamicSourcePreset> cachedPresets() const override;
  void clearCaches() override;

 private:
  std::shared_ptr<CustomerRepository> repository_;
  // Replaced whole, not merged, by a load that brings data, even when that data is an empty list.
  std::vector<CustomerAttributeDefinition> definitions_;
  std::vector<DynamicSourcePreset> presets_;
};

}  // namespace zelmora
