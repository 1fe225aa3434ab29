/*
 * Keeps a map from phone text to figures and fills it from the service in batches. The set of
 * phones already asked decides what is sent: loadFor marks a phone before its request, and
 * loadBatch takes the mark off when the request fails or the answer leaves that phone out. Figures
 * that arrive are merged into the state, which metricsFor reads without starting a request.
 */
#include "app/presentation/features/catalogue/customer/bloc/customer_metrics_cubit.h"

#include "app/common/di/service_locator.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/remote/crm_api.h"

namespace zelmora {

CustomerMetricsCubit::CustomerMetricsCubit(std::shared_ptr<CrmCustomer360Api> api,
                                           std::function<bool()> crmSwitch)
    : Cubit(CustomerMetricsState{}), api_(std::move(api)), crmSwitch_(std::move(crmSwitch)) {
  // A stored switch that is absent counts as off, so nothing is asked.
  if (!crmSwitch_) crmSwitch_ = [] { return Config::crmEnabled().value_or(false); };
}

std::shared_ptr<CustomerMetricsCubit> CustomerMetricsCubit::make(ServiceLocator& locator) {
  auto api = locator.tryGet<CrmCustomer360Api>();
  return api ? std::make_shared<CustomerMetricsCubit>(std::move(api)) : nullptr;
}

std::optional<CustomerMetrics> CustomerMetricsCubit::metricsFor(
    const std::optional<QString>& phone) const {
  if (!phone || phone->isEmpty()) return std::nullopt;
  const auto it = state().find(*phone);
  if (it == state().end()) return std::nullopt;
  return it->second;
}

QCoro::Task<> CustomerMetricsCubit::loadFor(std::vector<std::optional<QString>> phones) {
  if (!crmSwitch_()) co_return;
  // Marked as they are found, before the first request, so neither a repeat in this call nor
  // an overlapping call asks them again.
  std::vector<QString> fresh;
  for (const auto& phone : phones) {
    if (!phone || phone->isEmpty() || requested_.contains(*phone)) continue;
    requested_.insert(*phone);
    fresh.push_back(*phone);
  }
  if (fresh.empty()) co_return;
  // Holds this object over the waits below, since the code after them still touches its members.
  auto self = keepAlive();
  // Batches go one after another: 120 new phones are sent as 50, 50 and 20. loadBatch keeps its
  // errors to itself, so a failed batch does not stop the next.
  for (std::size_t start = 0; start < fresh.size(); start += kBatchSize) {
    const auto end = std::min(fresh.size(), start + kBatchSize);
    co_await loadBatch(std::vector<QString>(fresh.begin() + start, fresh.begin() + end));
  }
}

QCoro::Task<> CustomerMetricsCubit::loadBatch(std::vector<QString> batch) {
  bool failed = false;
  try {
    const auto answer = co_await api_->queryMetrics(Customer360MetricsRequest{batch}.toJson());
    if (!answer.isSuccess) {
      failed = true;
    } else {
      const std::vector<Customer360MetricsDto> list =
          answer.data.value_or(std::vector<Customer360MetricsDto>{});
      QSet<QString> returned;
      for (const auto& entry : list)
        if (entry.phone && !entry.phone->isEmpty()) returned.insert(*entry.phone);
      // Compared as exact text; an empty answer therefore frees the whole batch.
      for (const QString& phone : batch)
        if (!returned.contains(phone)) requested_.remove(phone);
      if (isClosed() || list.empty()) co_return;
      // Copied after the wait, so figures another call merged in the meantime are kept.
      CustomerMetricsState next = state();
      for (const auto& entry : list)
        if (entry.phone && !entry.phone->isEmpty())
          next[*entry.phone] =
              CustomerMetrics{entry.revenue, entry.lastOrderAt, entry.points, entry.tierName};
      emitState(std::move(next));
    }
  } catch (...) {
    failed = true;
  }
  // Nothing is reported: the batch may simply be asked again.
  if (failed)
    for (const QString& phone : batch) requested_.remove(phone);
}

}  // namespace zelmora
