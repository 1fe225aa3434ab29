#pragma once

// The customer-relationship figures shown beside customers in the sale's pickers and form:
// revenue, last order, points and tier, asked by phone in batches of 50, each phone once while
// its answer is pending or has come. A failed batch, or a phone the service did not return, may
// be asked again by a later call. Made with each sheet that shows figures, closed with it.

#include <QCoro/QCoroTask>

#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/json/date_time.h"

namespace zelmora {

class CrmCustomer360Api;
class ServiceLocator;

struct CustomerMetrics {
  std::optional<double> revenue;  // cents
  std::optional<DateTime> lastOrderAt;
  std::optional<std::int64_t> points;
  std::optional<QString> tierName;

  bool operator==(const CustomerMetrics&) const = default;
};

using CustomerMetricsState = std::map<QString, CustomerMetrics>;

class CustomerMetricsCubit : public Cubit<CustomerMetricsState> {
 public:
  static constexpr std::size_t kBatchSize = 50;

  // `crmSwitch`: none reads the stored feature switch at each call.
  explicit CustomerMetricsCubit(std::shared_ptr<CrmCustomer360Api> api,
                                std::function<bool()> crmSwitch = {});

  // Asks for the phones not yet asked, batch after batch; never fails.
  QCoro::Task<> loadFor(std::vector<std::optional<QString>> phones);
  // The figures kept under exactly this text; none for an absent or empty phone.
  std::optional<CustomerMetrics> metricsFor(const std::optional<QString>& phone) const;

  // One over the registered client, or none when nothing registered it.
  static std::shared_ptr<CustomerMetricsCubit> make(ServiceLocator& locator);

 private:
  QCoro::Task<> loadBatch(std::vector<QString> batch);

  std::shared_ptr<CrmCustomer360Api> api_;
  std::function<bool()> crmSwitch_;
  QSet<QString> requested_;
};

}  // namespace zelmora
