/*
 * Turns the results of a CrmDataSource, plain values or exceptions, into envelopes. Each method
 * passes the data source's task to guard, which awaits it and builds either the success or the
 * failure envelope. Only the customer list has a step in between, where the source's page is
 * reshaped into a PaginationResponse.
 */
#include "app/data/repositories/crm_repository_impl.h"

#include <exception>

#include "app/data/datasources/remote/crm_data_source.h"

namespace zelmora {
namespace {

// A value is a success; any exception a failure carrying its text. Nothing is logged here.
template <class T>
QCoro::Task<BaseResponse<T>> guard(QCoro::Task<T> call) {
  // Set in both handlers and read after the try block; the success path has returned by then, so
  // it holds a text there.
  std::optional<QString> failure;
  try {
    T value = co_await std::move(call);
    co_return BaseResponse<T>{.data = std::move(value), .isSuccess = true};
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  } catch (...) {
    // An exception not derived from std::exception has no text to read, so a fixed one is used.
    failure = QStringLiteral("unknown error");
  }
  // The text becomes a JSON string: an exception saying "timeout" gives errors "timeout" with
  // isSuccess false, and data keeps its default.
  co_return BaseResponse<T>{.errors = Json(failure->toStdString()), .isSuccess = false};
}

}  // namespace

CrmRepositoryImpl::CrmRepositoryImpl(std::shared_ptr<CrmDataSource> source)
    : source_(std::move(source)) {}

QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> CrmRepositoryImpl::getCustomers(
    CrmCustomerQuery query) {
  auto source = source_;
  // Kept apart because query is moved into the data source before the envelope, which reports the
  // page, is built.
  const int page = query.page;
  // The lambda captures nothing: its parameters are stored in its own coroutine frame. Reshaping
  // inside the guarded task means an exception there becomes a failure envelope too.
  co_return co_await guard([](std::shared_ptr<CrmDataSource> source, CrmCustomerQuery query,
                              int page) -> QCoro::Task<PaginationResponse<CrmCustomer>> {
    CrmCustomerPage listed = co_await source->list(std::move(query));
    co_return PaginationResponse<CrmCustomer>{.data = std::move(listed.customers),
                                              .total = listed.total,
                                              .pageIndex = page,
                                              .pageSize = kPageSize};
  }(source, std::move(query), page));
}

QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> CrmRepositoryImpl::getTiers() {
  co_return co_await guard(source_->tiers());
}

QCoro::Task<BaseResponse<CrmKpi>> CrmRepositoryImpl::getSummary() {
  co_return co_await guard(source_->summary());
}

QCoro::Task<BaseResponse<CrmCustomerDetail>> CrmRepositoryImpl::getProfile(QString customerId) {
  co_return co_await guard(source_->detail(std::move(customerId)));
}

QCoro::Task<BaseResponse<CrmStats>> CrmRepositoryImpl::getStats(QString customerId) {
  co_return co_await guard(source_->stats(std::move(customerId)));
}

QCoro::Task<BaseResponse<CrmLoyalty>> CrmRepositoryImpl::getLoyalty(QString customerId) {
  co_return co_await guard(source_->loyalty(std::move(customerId)));
}

QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> CrmRepositoryImpl::getRecentOrders(
    QString customerId, int pageIndex, int pageSize) {
  // The paging values go on as given; kPageSize is not applied here.
  co_return co_await guard(source_->recentOrders(std::move(customerId), pageIndex, pageSize));
}

QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> CrmRepositoryImpl::getFavoriteProducts(
    QString customerId, int pageIndex, int pageSize) {
  co_return co_await guard(source_->favoriteProducts(std::move(customerId), pageIndex, pageSize));
}

QCoro::Task<BaseResponse<std::vector<CrmNote>>> CrmRepositoryImpl::getNotes(QString customerId) {
  co_return co_await guard(source_->notes(std::move(customerId)));
}

QCoro::Task<BaseResponse<CrmNote>> CrmRepositoryImpl::addNote(QString customerId, QString content) {
  co_return co_await guard(source_->addNote(std::move(customerId), std::move(content)));
}

}  // namespace zelmora
