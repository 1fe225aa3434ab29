/*
 * Builds the REST calls for customers and passes each reply through decodeAnswer into a typed
 * envelope. Two classes do this, each over the client it was given. They share the helpers for the
 * page and update calls, so a change there reaches both, while their lookups by code use different
 * paths. The methods are coroutines that take their arguments by value, so the values stay in the
 * coroutine's frame while the request is under way.
 */
#include "app/data/datasources/remote/customer_api.h"

#include "app/common/network/answer_decode.h"

namespace zelmora {
namespace {

const QString kCustomers = QStringLiteral("/api/v1/kiosk/customers");

// Page size 20 and page 2 with neither order nor filter give the query pageSize=20&pageIndex=2;
// the two optional keys are then left out.
RestCall customersPage(int pageSize, int pageIndex, std::optional<QString> order,
                       std::optional<QString> filter) {
  RestCall call{.path = kCustomers};
  call.query.add(QStringLiteral("pageSize"), pageSize)
      .add(QStringLiteral("pageIndex"), pageIndex)
      .add(QStringLiteral("order"), order)
      .add(QStringLiteral("filter"), filter);
  return call;
}

// The path names no customer, so the body is the only part of the call that can say which one to
// update.
RestCall updateCall(Json body) {
  return RestCall{.method = "PUT", .path = kCustomers, .body = std::move(body)};
}

}  // namespace

CustomerApiImpl::CustomerApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<PaginationResponse<Customer>>> CustomerApiImpl::getCustomers(
    int pageSize, int pageIndex, std::optional<QString> order, std::optional<QString> filter) {
  // A local of the coroutine, so the call stays alive across the wait until the answer is decoded.
  const RestCall call = customersPage(pageSize, pageIndex, std::move(order), std::move(filter));
  co_return co_await decodeAnswer("CustomerApi.getCustomers", send(call),
                                  answer_decode::record<PaginationResponse<Customer>>);
}

// The "/code/" segment keeps this lookup apart from the one by id, which puts its value straight
// after the collection path. The code "A 7" ends the path as "/code/A%207".
QCoro::Task<BaseResponse<Customer>> CustomerApiImpl::getCustomerByCode(QString code) {
  const RestCall call{.path = kCustomers + QStringLiteral("/code/") + pathParam(code)};
  co_return co_await decodeAnswer("CustomerApi.getCustomerByCode", send(call),
                                  answer_decode::record<Customer>);
}

// Builds the same path as the lookup by code in CustomerApiV1Impl.
QCoro::Task<BaseResponse<Customer>> CustomerApiImpl::getCustomerById(QString id) {
  const RestCall call{.path = kCustomers + u'/' + pathParam(id)};
  co_return co_await decodeAnswer("CustomerApi.getCustomerById", send(call),
                                  answer_decode::record<Customer>);
}

QCoro::Task<BaseResponse<Customer>> CustomerApiImpl::createCustomer(Json body) {
  const RestCall call{.method = "POST", .path = kCustomers, .body = std::move(body)};
  co_return co_await decodeAnswer("CustomerApi.createCustomer", send(call),
                                  answer_decode::record<Customer>);
}

QCoro::Task<BaseResponse<Customer>> CustomerApiImpl::updateCustomer(Json body) {
  const RestCall call = updateCall(std::move(body));
  co_return co_await decodeAnswer("CustomerApi.updateCustomer", send(call),
                                  answer_decode::record<Customer>);
}

QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>>
CustomerApiImpl::getCustomerAttributes() {
  RestCall call{.path = QStringLiteral("/api/v1/kiosk/customer-attributes")};
  // Fixed to true: only enabled definitions are asked for, and the caller has no argument to
  // change that.
  call.query.add(QStringLiteral("isEnabledOnly"), true);
  co_return co_await decodeAnswer("CustomerApi.getCustomerAttributes", send(call),
                                  answer_decode::recordArray<CustomerAttributeDefinition>);
}

// Takes no arguments and sends no query; the answer's data is a list, hence recordArray and not
// record.
QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>>
CustomerApiImpl::getPresetDynamicSources() {
  const RestCall call{
      .path = QStringLiteral("/api/v1/kiosk/customer-attributes/dynamic-sources/presets")};
  co_return co_await decodeAnswer("CustomerApi.getPresetDynamicSources", send(call),
                                  answer_decode::recordArray<DynamicSourcePreset>);
}

CustomerApiV1Impl::CustomerApiV1Impl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

// The request is the one CustomerApiImpl builds; the client and the label given to decodeAnswer
// differ.
QCoro::Task<BaseResponse<PaginationResponse<Customer>>> CustomerApiV1Impl::getCustomers(
    int pageSize, int pageIndex, std::optional<QString> order, std::optional<QString> filter) {
  const RestCall call = customersPage(pageSize, pageIndex, std::move(order), std::move(filter));
  co_return co_await decodeAnswer("CustomerApiV1.getCustomers", send(call),
                                  answer_decode::record<PaginationResponse<Customer>>);
}

// Has no "/code/" segment, unlike the same method of CustomerApiImpl. A customer id therefore
// works here as well as a code, and adding the segment would break callers that pass an id.
QCoro::Task<BaseResponse<Customer>> CustomerApiV1Impl::getCustomerByCode(QString code) {
  const RestCall call{.path = kCustomers + u'/' + pathParam(code)};
  co_return co_await decodeAnswer("CustomerApiV1.getCustomerByCode", send(call),
                                  answer_decode::record<Customer>);
}

// Sends the shared update call, so the body must identify the customer here too.
QCoro::Task<BaseResponse<Customer>> CustomerApiV1Impl::updateCustomer(Json body) {
  const RestCall call = updateCall(std::move(body));
  co_return co_await decodeAnswer("CustomerApiV1.updateCustomer", send(call),
                                  answer_decode::record<Customer>);
}

}  // namespace zelmora
