/*
 * Joins the two customer clients into the data the CRM view needs: envelopes are unwrapped to
 * plain values or thrown as CrmRequestError, and records are mapped to the view's types. The list,
 * detail and loyalty calls remember each customer's phone in phones_, because the order figures
 * are asked for by phone while callers only know the customer id. Calls for figures go through
 * phoneFor first, which uses that memory or fetches the record. Metrics on the list are an
 * optional extra, bounded by a time limit.
 */
#include "app/data/datasources/remote/crm_data_source.h"

#include <algorithm>
#include <coroutine>
#include <exception>
#include <set>
#include <utility>

#include "app/common/bloc/timer_scheduler.h"
#include "app/data/datasources/remote/crm_api.h"
#include "app/data/datasources/remote/crm_mappers.h"

namespace zelmora {
namespace {

// Makes readable text of an envelope's errors: a JSON string is used without its quotes, anything
// else is dumped as JSON.
QString errorsText(const std::optional<Json>& errors) {
  if (!errors) return QStringLiteral("no data");
  if (errors->is_string()) return QString::fromStdString(errors->get<std::string>());
  return QString::fromStdString(dumpJson(*errors));
}

// The data of a successful envelope; anything else is a CrmRequestError.
template <class T>
T unwrap(BaseResponse<T> response) {
  if (response.isSuccess && response.data) return std::move(*response.data);
  // A successful envelope without data fails too, but its errors are not consulted.
  const QString why = response.isSuccess ? QStringLiteral("no data") : errorsText(response.errors);
  throw CrmRequestError((QStringLiteral("CRM request failed: ") + why).toStdString());
}

// A task raced against a time limit on a scheduler: the task's value, or none when the limit
// came first (the task then runs to its end unseen).
template <class T>
struct Race {
  std::optional<T> value;
  std::exception_ptr error;
  bool settled = false;
  // The one coroutine waiting for the result; empty until withinLimit suspends, and again once it
  // has been resumed.
  std::coroutine_handle<> waiter;
  TimerHandle timer;

  // Called by both the finished task and the timer; the first call wins and later ones do nothing.
  // Resuming comes last because it runs the waiting coroutine inside this call, when the state
  // must already be final.
  void settle() {
    if (settled) return;
    settled = true;
    timer.cancel();
    if (auto resume = std::exchange(waiter, nullptr)) resume.resume();
  }
};

template <class T>
QCoro::Task<> runRace(QCoro::Task<T> task, std::shared_ptr<Race<T>> race) {
  try {
    T value = co_await std::move(task);
    // A task that ends after the limit must not change the result, so its late value is dropped,
    // and so is a late error below.
    if (!race->settled) race->value = std::move(value);
  } catch (...) {
    if (!race->settled) race->error = std::current_exception();
  }
  // Outside the try block, so nothing thrown while settling is recorded as the task's own error.
  race->settle();
}

template <class T>
struct RaceAwaiter {
  std::shared_ptr<Race<T>> race;
  // The task may have finished before anyone waits. Suspending then would hang, since settle has
  // already run and would not resume a later waiter.
  bool await_ready() const noexcept { return race->settled; }
  void await_suspend(std::coroutine_handle<> resume) { race->waiter = resume; }
  void await_resume() const noexcept {}
};

template <class T>
QCoro::Task<std::optional<T>> withinLimit(QCoro::Task<T> task, TimerScheduler& timers,
                                          std::chrono::milliseconds limit) {
  auto race = std::make_shared<Race<T>>();
  // The timer's callback holds the race weakly: the race owns the timer handle, and the callback
  // should not keep the race alive in turn.
  std::weak_ptr<Race<T>> weak = race;
  // Set before the task is raced, so that a task which finishes at once finds this timer and
  // cancels it.
  race->timer = timers.callAfter(limit, [weak] {
    if (auto r = weak.lock()) r->settle();
  });
  // Dropped at once: a running QCoro task frees itself when it ends.
  (void)runRace(std::move(task), race);
  co_await RaceAwaiter<T>{race};
  // An error from the task is thrown again here, in the caller's coroutine. After a timeout both
  // error and value are unset, so none is returned.
  if (race->error) std::rethrow_exception(race->error);
  co_return std::move(race->value);
}

}  // namespace

CrmRemoteDataSource::CrmRemoteDataSource(std::shared_ptr<CrmCustomerApi> customers,
                                         std::shared_ptr<CrmCustomer360Api> figures,
                                         std::chrono::milliseconds metricsTimeout,
                                         std::shared_ptr<TimerScheduler> timers)
    : customers_(std::move(customers)),
      figures_(std::move(figures)),
      metricsTimeout_(metricsTimeout),
      timers_(timers ? std::move(timers) : qtTimerScheduler()) {}

// The outer optional tells whether the customer is known, the inner one whether that customer has
// a phone. An unknown id gives none, a known customer without a phone gives a set optional holding
// none.
std::optional<std::optional<QString>> CrmRemoteDataSource::cachedPhone(
    const QString& customerId) const {
  const auto it = phones_.find(customerId);
  if (it == phones_.end()) return std::nullopt;
  return it->second;
}

QCoro::Task<CrmCustomerPage> CrmRemoteDataSource::list(CrmCustomerQuery query) {
  // Asks for 20 customers a page sorted by createdAt, with the order left as none.
  auto page = unwrap(co_await customers_->getCustomers(
      query.search, query.page, 20, QStringLiteral("createdAt"), std::nullopt, query.tierId));
  std::vector<CrmCustomer> customers;
  for (const CrmKioskCustomerDto& item : page.data.value_or(std::vector<CrmKioskCustomerDto>{})) {
    // Remembered even when the number is none, which spares phoneFor another request for this
    // customer.
    if (item.id) phones_[*item.id] = item.phoneNumber;
    customers.push_back(CrmKioskCustomerMapper::toCrmCustomer(item));
  }
  // Awaited on its own line: g++ 12 mishandles a co_await inside a braced initializer.
  std::vector<CrmCustomer> enriched = co_await enrichWithMetrics(std::move(customers));
  co_return CrmCustomerPage{std::move(enriched), page.total};
}

// Adds revenue and last order time to the customers whose phone has metrics, keeping their number
// and order. A timeout, a failed request or a failed envelope gives the customers back unchanged.
QCoro::Task<std::vector<CrmCustomer>> CrmRemoteDataSource::enrichWithMetrics(
    std::vector<CrmCustomer> customers) {
  std::vector<QString> phones;
  std::set<QString> seen;
  for (const CrmCustomer& c : customers) {
    // Stops at the cap, counted in distinct phones. Customers with phones A, A, none and B send
    // only A and B, and both customers with A receive its figures.
    if (phones.size() == kMaxMetricPhones) break;
    if (c.phoneNumber && !c.phoneNumber->isEmpty() && seen.insert(*c.phoneNumber).second)
      phones.push_back(*c.phoneNumber);
  }
  if (phones.empty()) co_return customers;
  try {
    auto answer =
        co_await withinLimit(figures_->queryMetrics(Customer360MetricsRequest{phones}.toJson()),
                             *timers_, metricsTimeout_);
    if (!answer) co_return customers;
    std::map<QString, Customer360MetricsDto> byPhone;
    // Should the answer hold a phone twice, the later metric replaces the earlier one.
    for (Customer360MetricsDto& metric : unwrap(std::move(*answer)))
      if (metric.phone) byPhone[*metric.phone] = std::move(metric);
    std::vector<CrmCustomer> enriched;
    enriched.reserve(customers.size());
    // Customers are copied, not moved, so the list is still whole for the last co_return if
    // something throws on the way.
    for (const CrmCustomer& c : customers) {
      const auto it = c.phoneNumber ? byPhone.find(*c.phoneNumber) : byPhone.end();
      enriched.push_back(
          it == byPhone.end() ? c : c.copyWith(it->second.revenue, it->second.lastOrderAt));
    }
    co_return enriched;
  } catch (...) {
    // Metrics only decorate the page: without them it is still the page.
  }
  co_return customers;
}

QCoro::Task<std::vector<CrmTierInfo>> CrmRemoteDataSource::tiers() {
  std::vector<CrmTierInfo> tiers = unwrap(co_await customers_->getTiers());
  // A tier without a display order counts as 0, and equal orders keep the server's sequence:
  // orders 2, none, 1 come out as none, 1, 2.
  std::stable_sort(tiers.begin(), tiers.end(), [](const CrmTierInfo& a, const CrmTierInfo& b) {
    return a.displayOrder.value_or(0) < b.displayOrder.value_or(0);
  });
  co_return tiers;
}

QCoro::Task<CrmKpi> CrmRemoteDataSource::summary() {
  co_return unwrap(co_await customers_->getSummary());
}

QCoro::Task<CrmCustomerDetail> CrmRemoteDataSource::detail(QString customerId) {
  const CrmKioskCustomerDto record = unwrap(co_await customers_->getDetail(customerId));
  if (record.id) phones_[*record.id] = record.phoneNumber;
  co_return CrmKioskCustomerMapper::toCrmDetail(record);
}

QCoro::Task<CrmLoyalty> CrmRemoteDataSource::loyalty(QString customerId) {
  // Fetches the same record as detail and maps another part of it; the two calls do not share the
  // answer.
  const CrmKioskCustomerDto record = unwrap(co_await customers_->getDetail(customerId));
  if (record.id) phones_[*record.id] = record.phoneNumber;
  co_return CrmKioskCustomerMapper::toCrmLoyalty(record);
}

QCoro::Task<std::optional<QString>> CrmRemoteDataSource::phoneFor(QString customerId) {
  if (const auto it = phones_.find(customerId); it != phones_.end()) {
    // A copy: QCoro moves from a non-const lvalue given to co_return, which would empty the
    // kept entry for the next reader.
    std::optional<QString> cached = it->second;
    co_return cached;
  }
  const CrmKioskCustomerDto record = unwrap(co_await customers_->getDetail(customerId));
  // Stored under the id that was asked for, so the next lookup hits even if the record carries no
  // id. A missing phone is stored as well.
  phones_[customerId] = record.phoneNumber;
  co_return record.phoneNumber;
}

QCoro::Task<CrmStats> CrmRemoteDataSource::stats(QString customerId) {
  const std::optional<QString> phone = co_await phoneFor(customerId);
  // Without a phone there is nothing to ask the figures client for, so the result is empty stats
  // and not an error.
  if (!phone || phone->isEmpty()) co_return CrmStats::empty();
  co_return Customer360SummaryMapper::toCrmStats(unwrap(co_await figures_->getSummary(*phone)));
}

QCoro::Task<std::vector<CrmOrderSummary>> CrmRemoteDataSource::recentOrders(QString customerId,
                                                                            int pageIndex,
                                                                            int pageSize) {
  const std::optional<QString> phone = co_await phoneFor(customerId);
  std::vector<CrmOrderSummary> orders;
  if (!phone || phone->isEmpty()) co_return orders;
  // Paging is passed through unchanged, and a failed envelope throws from unwrap instead of
  // looking like a customer without orders.
  auto answer = co_await figures_->getOrders(*phone, pageIndex, pageSize);
  for (const Customer360OrderDto& order : unwrap(std::move(answer)))
    orders.push_back(Customer360OrderMapper::toCrmOrder(order));
  co_return orders;
}

QCoro::Task<std::vector<CrmFavoriteProduct>> CrmRemoteDataSource::favoriteProducts(
    QString customerId, int pageIndex, int pageSize) {
  const std::optional<QString> phone = co_await phoneFor(customerId);
  std::vector<CrmFavoriteProduct> favourites;
  // As in recentOrders, no phone means an empty list without a request.
  if (!phone || phone->isEmpty()) co_return favourites;
  auto answer = co_await figures_->getFavoriteProducts(*phone, pageIndex, pageSize);
  for (const Customer360FavoriteDto& favourite : unwrap(std::move(answer)))
    favourites.push_back(Customer360FavoriteMapper::toCrmFavorite(favourite));
  co_return favourites;
}

// Gives an empty list for any customer, without a request.
QCoro::Task<std::vector<CrmNote>> CrmRemoteDataSource::notes(QString) {
  co_return std::vector<CrmNote>{};
}

QCoro::Task<CrmNote> CrmRemoteDataSource::addNote(QString, QString) {
  throw std::logic_error(kNotesUnsupported);
  // Not reached, but it makes this function a coroutine: the exception is kept in the task and
  // thrown when the caller awaits it, not at the call itself.
  co_return CrmNote{};
}

}  // namespace zelmora
