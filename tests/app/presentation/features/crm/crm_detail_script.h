/*
 * Implements CrmInteractor from public fields, so a test sets them up, hands the object to the
 * code under test and may change them between calls. The profile, figures, loyalty, orders and
 * favourites are separate coroutines: one with a gate waits there first, then the name is looked
 * up in the shared set of failures, then the answer is built from the fields as they stand at that
 * moment. The customer list, tiers, summary and adding a note answer unsuccessfully whatever the
 * fields say.
 */
#pragma once

// A scripted customer service for the relationship view's screen tests: canned answers, one
// customer's detail with failures and gates by part.

#include <set>
#include <vector>

#include "app/presentation/features/crm/crm_interactor.h"
#include "tests/support/coro_gate.h"

namespace zelmora {

// Takes its argument by value, so passing a field such as the stats copies it and the script can
// give the same answer again.
template <class T>
inline BaseResponse<T> answered(T data) {
  return BaseResponse<T>{.data = std::move(data), .isSuccess = true};
}
template <class T>
inline BaseResponse<T> notAnswered() {
  return BaseResponse<T>{.errors = Json("down"), .isSuccess = false};
}

// One customer's data; a name in `failing` ("profile", "stats", "loyalty", "orders",
// "favorites") answers unsuccessfully; the profile waits while `profileGate` is set.
class DetailScript final : public CrmInteractor {
 public:
  // Read at the time of each call, so taking a name out lets a retry succeed; a name that matches
  // none of the parts has no effect.
  std::set<QString> failing;
  // The ids asked for, in call order; a call is recorded before its gate and its failure check, so
  // waiting and failed calls are here too.
  std::vector<QString> profiles;
  CrmCustomerDetail profile;
  CrmStats stats;
  CrmLoyalty loyalty;
  int orderCount = 5;
  // The orders' times by position; none past its end (undated orders).
  std::vector<DateTime> orderDates;
  std::vector<std::int64_t> favoriteCounts{5, 4, 3};
  // Not owned: the gate must outlive the calls waiting on it.
  zelmora_test::CoroGate* profileGate = nullptr;
  zelmora_test::CoroGate* statsGate = nullptr;  // holds the figures while set

  QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery) override {
    co_return notAnswered<PaginationResponse<CrmCustomer>>();
  }
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override {
    co_return notAnswered<std::vector<CrmTierInfo>>();
  }
  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override { co_return notAnswered<CrmKpi>(); }
  QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString id) override {
    profiles.push_back(id);
    if (profileGate) co_await profileGate->wait();
    if (failing.contains(QStringLiteral("profile"))) co_return notAnswered<CrmCustomerDetail>();
    // Works on a copy, so the scripted profile keeps its own id while the answer carries the id
    // that was asked for.
    CrmCustomerDetail d = profile;
    d.profile.id = id;
    co_return answered(d);
  }
  QCoro::Task<BaseResponse<CrmStats>> getStats(QString) override {
    if (statsGate) co_await statsGate->wait();
    if (failing.contains(QStringLiteral("stats"))) co_return notAnswered<CrmStats>();
    co_return answered(stats);
  }
  QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString) override {
    if (failing.contains(QStringLiteral("loyalty"))) co_return notAnswered<CrmLoyalty>();
    co_return answered(loyalty);
  }
  QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(QString, int,
                                                                          int) override {
    if (failing.contains(QStringLiteral("orders")))
      co_return notAnswered<std::vector<CrmOrderSummary>>();
    // Ids and totals rise while codes fall: position 2 gives id 2, code 898 and total 1002. The
    // two numbers passed in are ignored, so the list has orderCount entries whatever the caller
    // asks for.
    std::vector<CrmOrderSummary> out;
    for (int i = 0; i < orderCount; ++i)
      out.push_back(CrmOrderSummary{
          .id = QString::number(i),
          .code = QString::number(900 - i),
          .createdAt = i < static_cast<int>(orderDates.size())
                           ? std::optional<DateTime>(orderDates[static_cast<std::size_t>(i)])
                           : std::nullopt,
          .total = 1000.0 + i});
    co_return answered(out);
  }
  QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(QString, int,
                                                                                 int) override {
    if (failing.contains(QStringLiteral("favorites")))
      co_return notAnswered<std::vector<CrmFavoriteProduct>>();
    std::vector<CrmFavoriteProduct> out;
    for (std::size_t i = 0; i < favoriteCounts.size(); ++i)
      out.push_back(CrmFavoriteProduct{.id = QStringLiteral("p") + QString::number(i),
                                       .name = QStringLiteral("Item ") + QString::number(i),
                                       .purchaseCount = favoriteCounts[i]});
    co_return answered(out);
  }
  QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString) override {
    co_return answered(std::vector<CrmNote>{});
  }
  QCoro::Task<BaseResponse<CrmNote>> addNote(QString, QString) override {
    co_return notAnswered<CrmNote>();
  }
  bool supportsNotes() const override { return false; }
};

}  // namespace zelmora
