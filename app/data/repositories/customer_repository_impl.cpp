/*
 * Holds both customer repositories, each a thin layer that forwards to its own API class and
 * returns the answer untouched. Requests are turned into JSON here, before they go to the API. The
 * V1 class also fills the gaps of its smaller API: it reuses the code lookup for ids, answers the
 * attribute lists itself and refuses to create customers.
 */
#include "app/data/repositories/customer_repository_impl.h"

#include "app/data/datasources/remote/customer_api.h"

namespace zelmora {

CustomerRepositoryImpl::CustomerRepositoryImpl(std::shared_ptr<CustomerApi> api)
    : api_(std::move(api)) {}

QCoro::Task<BaseResponse<PaginationResponse<Customer>>> CustomerRepositoryImpl::getCustomers(
    std::optional<QString> filter, std::optional<QString> order, int pageIndex, int pageSize) {
  // This copy lives in the coroutine frame and keeps the API alive until the request ends, even if
  // the repository is destroyed meanwhile. The other forwarding methods do the same.
  auto api = api_;
  // The API takes the size before the index and the order before the filter, the reverse of this
  // method. Each pair shares one type, so the compiler would not notice a swap.
  co_return co_await api->getCustomers(pageSize, pageIndex, std::move(order), std::move(filter));
}

QCoro::Task<BaseResponse<Customer>> CustomerRepositoryImpl::getCustomerByCode(QString code) {
  auto api = api_;
  co_return co_await api->getCustomerByCode(std::move(code));
}

QCoro::Task<BaseResponse<Customer>> CustomerRepositoryImpl::getCustomerById(QString id) {
  auto api = api_;
  co_return co_await api->getCustomerById(std::move(id));
}

QCoro::Task<BaseResponse<Customer>> CustomerRepositoryImpl::createCustomer(Customer customer) {
  auto api = api_;
  co_return co_await api->createCustomer(customer.toJson());
}

QCoro::Task<BaseResponse<Customer>> CustomerRepositoryImpl::updateCustomer(
    UpdateCustomerRequest request) {
  auto api = api_;
  co_return co_await api->updateCustomer(request.toJson());
}

QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>>
CustomerRepositoryImpl::getCustomerAttributes() {
  auto api = api_;
  co_return co_await api->getCustomerAttributes();
}

QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>>
CustomerRepositoryImpl::getPresetDynamicSources() {
  auto api = api_;
  co_return co_await api->getPresetDynamicSources();
}

CustomerRepositoryImplV1::CustomerRepositoryImplV1(std::shared_ptr<CustomerApiV1> api)
    : api_(std::move(api)) {}

QCoro::Task<BaseResponse<PaginationResponse<Customer>>> CustomerRepositoryImplV1::getCustomers(
    std::optional<QString> filter, std::optional<QString> order, int pageIndex, int pageSize) {
  auto api = api_;
  // Same reversed argument order as in CustomerRepositoryImpl::getCustomers.
  co_return co_await api->getCustomers(pageSize, pageIndex, std::move(order), std::move(filter));
}

QCoro::Task<BaseResponse<Customer>> CustomerRepositoryImplV1::getCustomerByCode(QString code) {
  auto api = api_;
  co_return co_await api->getCustomerByCode(std::move(code));
}

QCoro::Task<BaseResponse<Customer>> CustomerRepositoryImplV1::getCustomerById(QString id) {
  auto api = api_;
  // The id is sent as if it were a code.
  co_return co_await api->getCustomerByCode(std::move(id));
}

QCoro::Task<BaseResponse<Customer>> CustomerRepositoryImplV1::createCustomer(Customer) {
  throw NotImplementedError("creating a customer needs the customer API");
  // Never reached, but a co_return makes this function a coroutine: the exception is kept in the
  // task and surfaces when the caller awaits it, not at the call.
  co_return {};
}

QCoro::Task<BaseResponse<Customer>> CustomerRepositoryImplV1::updateCustomer(
    UpdateCustomerRequest request) {
  auto api = api_;
  co_return co_await api->updateCustomer(request.toJson());
}

QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>>
CustomerRepositoryImplV1::getCustomerAttributes() {
  // A success with an empty list, so callers can treat having no attributes like any other answer.
  co_return BaseResponse<std::vector<CustomerAttributeDefinition>>{
      .data = std::vector<CustomerAttributeDefinition>{}, .isSuccess = true};
}

QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>>
CustomerRepositoryImplV1::getPresetDynamicSources() {
  co_return BaseResponse<std::vector<DynamicSourcePreset>>{
      .data = std::vector<DynamicSourcePreset>{}, .isSuccess = true};
}

}  // namespace zelmora
