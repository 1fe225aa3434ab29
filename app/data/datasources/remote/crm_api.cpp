/*
 * Builds the requests of both customer clients under one shared base path and decodes their
 * answers strictly. The helpers at the top choose the decoder for a record, a list or a page, and
 * decodeAnswer applies it to the body once it has arrived. A decoding failure comes out of the
 * awaited task, while an envelope that reports failure is returned for the caller to judge.
 */
#include "app/data/datasources/remote/crm_api.h"

#include "app/common/network/answer_decode.h"

namespace zelmora {
namespace {

// Every path in this file starts from this text, so changing it moves the endpoints of both
// clients.
const QString kCrmCustomers = QStringLiteral("/api/v1/kiosk/customers");

// A record under "data", every field checked.
template <class T>
BaseResponse<T> strictRecord(const Json& body) {
  return BaseResponse<T>::fromJson(body,
                                   [](JsonView value) { return JsonCodec<T>::decode(value); });
}

// A list under "data": anything but a list is an empty one; an element of the wrong shape fails
// the whole answer (no cache stores these, so nothing is skipped).
template <class T>
BaseResponse<std::vector<T>> strictList(const Json& body) {
  return BaseResponse<std::vector<T>>::fromJson(body, [](JsonView value) {
    // This test has to come before the codec, which is meant for arrays: a "data" of {} ends here
    // as an empty vector, while an array goes on to have its elements decoded.
    if (!value.isArray()) return std::vector<T>{};
    return JsonCodec<std::vector<T>>::decode(value);
  });
}

// Reads the page field by field, since "data" here is an object that holds another "data" with the
// rows.
BaseResponse<PaginationResponse<CrmKioskCustomerDto>> strictPage(const Json& body) {
  return BaseResponse<PaginationResponse<CrmKioskCustomerDto>>::fromJson(body, [](JsonView value) {
    const JsonReader r(value);
    PaginationResponse<CrmKioskCustomerDto> page;
    // Missing rows stay none and are not turned into an empty vector; CrmRemoteDataSource::list
    // does that when it reads the page.
    page.data = r.opt<std::vector<CrmKioskCustomerDto>>("data");
    // A missing total becomes 0, whereas the page index and size below stay none, so a total of 0
    // can also mean that the server sent no count.
    page.total = r.get<std::int64_t>("total", 0);
    page.pageIndex = r.opt<std::int64_t>("pageIndex");
    page.pageSize = r.opt<std::int64_t>("pageSize");
    return page;
  });
}

// Starts a call about one phone. The phone is the first query entry, and the result is returned
// non-const so that getOrders and getFavoriteProducts can append their paging.
RestCall phoneCall(const QString& path, const QString& phone) {
  RestCall call{.path = kCrmCustomers + path};
  call.query.add(QStringLiteral("phone"), phone);
  return call;
}

}  // namespace

CrmCustomerApiImpl::CrmCustomerApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<PaginationResponse<CrmKioskCustomerDto>>> CrmCustomerApiImpl::getCustomers(
    std::optional<QString> filter, int pageIndex, int pageSize, std::optional<QString> sort,
    std::optional<QString> order, std::optional<QString> tierId) {
  RestCall call{.path = kCrmCustomers};
  // The two paging numbers are plain ints and so are sent every time, the rest are optional. With
  // page 1, size 20, sort "createdAt" and the others none, the query holds pageIndex=1,
  // pageSize=20 and sort=createdAt.
  call.query.add(QStringLiteral("pageIndex"), pageIndex)
      .add(QStringLiteral("pageSize"), pageSize)
      .add(QStringLiteral("sort"), sort)
      .add(QStringLiteral("order"), order)
      .add(QStringLiteral("filter"), filter)
      .add(QStringLiteral("tierId"), tierId);
  co_return co_await decodeAnswer("CrmCustomerApi.getCustomers", send(call), strictPage);
}

QCoro::Task<BaseResponse<CrmKioskCustomerDto>> CrmCustomerApiImpl::getDetail(QString id) {
  // One path segment whatever the id holds.
  const RestCall call{.path = kCrmCustomers + u'/' + pathParam(id)};
  co_return co_await decodeAnswer("CrmCustomerApi.getDetail", send(call),
                                  strictRecord<CrmKioskCustomerDto>);
}

QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> CrmCustomerApiImpl::getTiers() {
  const RestCall call{.path = kCrmCustomers + QStringLiteral("/tiers")};
  co_return co_await decodeAnswer("CrmCustomerApi.getTiers", send(call), strictList<CrmTierInfo>);
}

QCoro::Task<BaseResponse<CrmKpi>> CrmCustomerApiImpl::getSummary() {
  // The same path as CrmCustomer360ApiImpl::getSummary, but without a phone, and decoded into a
  // different record; keep the two apart when changing either.
  const RestCall call{.path = kCrmCustomers + QStringLiteral("/summary")};
  co_return co_await decodeAnswer("CrmCustomerApi.getSummary", send(call), strictRecord<CrmKpi>);
}

CrmCustomer360ApiImpl::CrmCustomer360ApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<std::vector<Customer360MetricsDto>>> CrmCustomer360ApiImpl::queryMetrics(
    Json body) {
  // The only POST among these calls: the phones travel in the body, not in the query.
  const RestCall call{.method = "POST",
                      .path = kCrmCustomers + QStringLiteral("/query-metrics"),
                      .body = std::move(body)};
  co_return co_await decodeAnswer("CrmCustomer360Api.queryMetrics", send(call),
                                  strictList<Customer360MetricsDto>);
}

QCoro::Task<BaseResponse<Customer360SummaryDto>> CrmCustomer360ApiImpl::getSummary(QString phone) {
  // The phone in the query is what narrows this summary to one customer.
  const RestCall call = phoneCall(QStringLiteral("/summary"), phone);
  co_return co_await decodeAnswer("CrmCustomer360Api.getSummary", send(call),
                                  strictRecord<Customer360SummaryDto>);
}

QCoro::Task<BaseResponse<std::vector<Customer360OrderDto>>> CrmCustomer360ApiImpl::getOrders(
    QString phone, int pageIndex, int pageSize) {
  RestCall call = phoneCall(QStringLiteral("/orders"), phone);
  // Paging is appended after the phone, and both numbers are passed on without a range check here.
  call.query.add(QStringLiteral("pageIndex"), pageIndex).add(QStringLiteral("pageSize"), pageSize);
  co_return co_await decodeAnswer("CrmCustomer360Api.getOrders", send(call),
                                  strictList<Customer360OrderDto>);
}

QCoro::Task<BaseResponse<std::vector<Customer360FavoriteDto>>>
CrmCustomer360ApiImpl::getFavoriteProducts(QString phone, int pageIndex, int pageSize) {
  RestCall call = phoneCall(QStringLiteral("/favorite-products"), phone);
  // Same paging rule as getOrders.
  call.query.add(QStringLiteral("pageIndex"), pageIndex).add(QStringLiteral("pageSize"), pageSize);
  co_return co_await decodeAnswer("CrmCustomer360Api.getFavoriteProducts", send(call),
                                  strictList<Customer360FavoriteDto>);
}

}  // namespace zelmora
