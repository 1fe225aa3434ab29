/*
 * Passes the sale's customer calls on to the repository and hands its answers back unchanged. The
 * attribute and preset loads also copy the data that came into members, from which the cached
 * readers answer without a request. Each coroutine takes its own copy of the repository pointer
 * before it waits, so the repository lives until the call has ended.
 */
#include "app/presentation/features/catalogue/customer/bloc/customer_interactor.h"

namespace zelmora {

CustomerInteractorImpl::CustomerInteractorImpl(std::shared_ptr<CustomerRepository> repository)
    : repository_(std::move(repository)) {}

// The two numbers change places on the way: size then page here, page then size in the repository.
// Both are int, so a mix-up would compile and ask for page 20 with one customer on it instead of
// page 1 with 20.
QCoro::Task<BaseResponse<PaginationResponse<Customer>>> CustomerInteractorImpl::getCustomers(
    std::optional<QString> filter, int pageSize, int pageIndex, std::optional<QString> order) {
  auto repository = repository_;
  co_return co_await repository->getCustomers(std::move(filter), std::move(order), pageIndex,
                                              pageSize);
}

QCoro::Task<BaseResponse<Customer>> CustomerInteractorImpl::getCustomerByCode(QString code) {
  auto repository = repository_;
  co_return co_await repository->getCustomerByCode(std::move(code));
}

QCoro::Task<BaseResponse<Customer>> CustomerInteractorImpl::getCustomerById(QString id) {
  auto repository = repository_;
  co_return co_await repository->getCustomerById(std::move(id));
}

QCoro::Task<BaseResponse<Customer>> CustomerInteractorImpl::createCustomer(Customer customer) {
  auto repository = repository_;
  co_return co_await repository->createCustomer(std::move(customer));
}

QCoro::Task<BaseResponse<Customer>> CustomerInteractorImpl::updateCustomer(
    UpdateCustomerRequest request) {
  auto repository = repository_;
  co_return co_await repository->updateCustomer(std::move(request));
}

QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>>
CustomerInteractorImpl::getCustomerAttributes() {
  auto repository = repository_;
  auto response = co_await repository->getCustomerAttributes();
  // An answer without data leaves the earlier definitions in place. The write comes after the
  // wait, so this object has to outlive the request.
  if (response.data) definitions_ = *response.data;
  co_return response;
}

QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>>
CustomerInteractorImpl::getPresetDynamicSources() {
  auto repository = repository_;
  auto response = co_await repository->getPresetDynamicSources();
  if (response.data) presets_ = *response.data;
  co_return response;
}

std::vector<CustomerAttributeDefinition> CustomerInteractorImpl::cachedAttributeDefinitions()
    const {
  return definitions_;
}

std::vector<DynamicSourcePreset> CustomerInteractorImpl::cachedPresets() const {
  return presets_;
}

void CustomerInteractorImpl::clearCaches() {
  definitions_.clear();
  presets_.clear();
}

}  // namespace zelmora
