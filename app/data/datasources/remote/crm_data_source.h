#pragma once

// The customer relationship view's data: the two clients' envelopes checked, their records
// mapped, each page of customers given the order metrics of its phones (never longer than the
// metrics time-out, never failing the page), and customers' phones kept by id so that a
// customer's figures need no second lookup. The phones are personal data: the session
// reactions drop them at a sign-out, an account switch and the choice of a shop.

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/data/models/crm_records.h"

namespace zelmora {

class CrmCustomerApi;
class CrmCustomer360Api;
class TimerScheduler;

// An envelope that was not a success with data: "CRM request failed: " and its errors.
class CrmRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CrmCustomerPage {
  std::vector<CrmCustomer> customers;  // in the server's order
  std::int64_t total = 0;
};

class CrmDataSource {
 public:
  static constexpr const char* kNotesUnsupported =
      "CRM notes are not supported by the backend yet.";

  virtual ~CrmDataSource() = default;
  virtual QCoro::Task<CrmCustomerPage> list(CrmCustomerQuery query) = 0;
  // By display order, a missing one counting as 0.
  virtual QCoro::Task<std::vector<CrmTierInfo>> tiers() = 0;
  virtual QCoro::Task<CrmKpi> summary() = 0;
  virtual QCoro::Task<CrmCustomerDetail> detail(QString customerId) = 0;
  virtual QCoro::Task<CrmLoyalty> loyalty(QString customerId) = 0;
  // A customer without a phone: the empty statistics and lists, and no request.
  virtual QCoro::Task<CrmStats> stats(QString customerId) = 0;
  virtual QCoro::Task<std::vector<CrmOrderSummary>> recentOrders(QString customerId, int pageIndex,
                                                                 int pageSize) = 0;
  virtual QCoro::Task<std::vector<CrmFavoriteProduct>> favoriteProducts(QString customerId,
                                                                        int pageIndex,
                                                                        int pageSize) = 0;
  // Always empty: the service keeps no notes yet.
  virtual QCoro::Task<std::vector<CrmNote>> notes(QString customerId) = 0;
  // Always throws kNotesUnsupported.
  virtual QCoro::Task<CrmNote> addNote(QString customerId, QString content) = 0;
  // Drops every kept phone.
  virtual void forgetPhones() = 0;
};

class CrmRemoteDataSource final : public CrmDataSource {
 public:
  static constexpr std::chrono::milliseconds kMetricsTimeout{5000};
  static constexpr std::size_t kMaxMetricPhones = 100;

  // `timers`: none gives Qt timers.
  CrmRemoteDataSource(std::shared_ptr<CrmCustomerApi> customers,
                      std::shared_ptr<CrmCustomer360Api> figures,
                      std::chrono::milliseconds metricsTimeout = kMetricsTimeout,
                      std::shared_ptr<TimerScheduler> timers = nullptr);

  QCoro::Task<CrmCustomerPage> list(CrmCustomerQuery query) override;
  QCoro::Task<std::vector<CrmTierInfo>> tiers() override;
  QCoro::Task<CrmKpi> summary() override;
  QCoro::Task<CrmCustomerDetail> detail(QString customerId) override;
  QCoro::Task<CrmLoyalty> loyalty(QString customerId) override;
  QCoro::Task<CrmStats> stats(QString customerId) override;
  QCoro::Task<std::vector<CrmOrderSummary>> recentOrders(QString customerId, int pageIndex,
                                                         int pageSize) override;
  QCoro::Task<std::vector<CrmFavoriteProduct>> favoriteProducts(QString customerId, int pageIndex,
                                                                int pageSize) override;
  QCoro::Task<std::vector<CrmNote>> notes(QString customerId) override;
  QCoro::Task<CrmNote> addNote(QString customerId, QString content) override;
  void forgetPhones() override { phones_.clear(); }

  // The kept phone of a customer id (none inside: known to have none); tests read it.
  std::optional<std::optional<QString>> cachedPhone(const QString& customerId) const;

 private:
  // The cached phone, else the customer's record asked once and its phone kept.
  QCoro::Task<std::optional<QString>> phoneFor(QString customerId);
  QCoro::Task<std::vector<CrmCustomer>> enrichWithMetrics(std::vector<CrmCustomer> customers);

  std::shared_ptr<CrmCustomerApi> customers_;
  std::shared_ptr<CrmCustomer360Api> figures_;
  std::chrono::milliseconds metricsTimeout_;
  std::shared_ptr<TimerScheduler> timers_;
  std::map<QString, std::optional<QString>> phones_;
};

}  // namespace zelmora
