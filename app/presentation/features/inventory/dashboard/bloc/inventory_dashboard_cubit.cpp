/*
 * Loads the inventory dashboard's figures and compares a chosen period with the one before it.
 * loadData starts its reads together, emits their results as one state and then launches
 * loadComparativeData, which setPeriod launches again for a new period. Both work on the current
 * state through copyWith, so each changes only its own fields. Comparisons can overlap, and a
 * serial number lets only the latest one write. Some failures stop the load, while others only set
 * a flag beside the figure concerned.
 */
#include "app/presentation/features/inventory/dashboard/bloc/inventory_dashboard_cubit.h"

#include <algorithm>
#include <exception>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// sumOver reads by offset, so its pages must all use the same order.
const QString kDashboardSort = u"createdAt:desc"_s;
// The period sums read the period's requests in pages of this size.
constexpr int kDashboardSumPage = 100;

QString dashboardFailureText(const std::exception& error) {
  // The report error is tried first because its text comes from message(). The pointer form of
  // dynamic_cast gives null for other errors instead of throwing.
  if (const auto* report = dynamic_cast<const InventoryReportError*>(&error))
    return u"Exception: "_s + report->message();
  return u"Exception: "_s + QString::fromUtf8(error.what());
}

DateTime dashboardNow(const Clock& clock) {
  return DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds());
}

// One of the first load's reads: the first failure in time is the one kept.
template <class T>
QCoro::Task<std::optional<T>> dashboardGuarded(QCoro::Task<T> read,
                                               std::shared_ptr<std::optional<QString>> failure) {
  // No exception leaves this coroutine, so loadData can await its reads one after another. An
  // empty result means that the read failed, and the shared text is then set.
  try {
    co_return co_await std::move(read);
  } catch (const std::exception& error) {
    if (!*failure) *failure = dashboardFailureText(error);
  } catch (...) {
    if (!*failure) *failure = u"Exception: Unknown error"_s;
  }
  co_return std::nullopt;
}

// A read whose failure leaves its figure at the fallback instead of failing the load.
template <class T>
QCoro::Task<std::optional<T>> dashboardFallback(QCoro::Task<T> read, const char* what) {
  try {
    co_return co_await std::move(read);
  } catch (const std::exception& error) {
    logger().w(u"InventoryDashboardCubit."_s + QLatin1String(what),
               QString::fromUtf8(error.what()));
  }
  // The empty result lets the caller tell a failed read from a real count of 0.
  co_return std::nullopt;
}

bool sameTopIngredients(const std::vector<IngredientTransactionStatModel>& a,
                        const std::vector<IngredientTransactionStatModel>& b) {
  // Order counts here. The form with both end iterators returns false for lists of different
  // length and never reads past the shorter one.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.ingredientId == y.ingredientId && x.ingredientName == y.ingredientName &&
           x.transactionCount == y.transactionCount && x.totalQty == y.totalQty &&
           x.medianQty == y.medianQty;
  });
}

}  // namespace

QString dashboardPeriodLabel(DashboardPeriod period) {
  const auto& tr = t().inventory();
  switch (period) {
    case DashboardPeriod::last7Days:
      return tr.invDashboardPeriod7Days();
    case DashboardPeriod::thisMonth:
      return tr.invDashboardPeriodThisMonth();
    case DashboardPeriod::lastMonth:
      return tr.invDashboardPeriodLastMonth();
  }
  // Reached only by a value that is none of the enumerators.
  return {};
}

int dashboardDaysInMonth(int year, int month) {
  // Day 0 of the next month stands for the last day of this one: for 2024 and 2 it asks for March
  // 0, which is February 29, and returns 29. Month 0 works as well and means December of the year
  // before.
  return DateTime::local(year, month + 1, 0).day();
}

// Returns the start and the end, in that order. With now at 15 March 2024, last7Days runs from the
// same time on 8 March to now, thisMonth from 1 March to now, and lastMonth from 1 February to 29
// February 23:59:59.
std::vector<DateTime> dashboardCurrentRange(DashboardPeriod period, const Clock& clock) {
  const DateTime now = dashboardNow(clock);
  // Seven days in microseconds: 604,800 seconds times 1,000,000. The LL suffix keeps the product
  // out of 32-bit arithmetic, where it would overflow.
  constexpr std::int64_t kWeek = 604'800LL * 1'000'000;
  switch (period) {
    case DashboardPeriod::last7Days:
      return {now.subtract(DateTime::Duration(kWeek)), now};
    case DashboardPeriod::thisMonth:
      return {DateTime::local(now.year(), now.month(), 1), now};
    case DashboardPeriod::lastMonth:
      return {DateTime::local(now.year(), now.month() - 1, 1),
              DateTime::local(now.year(), now.month(), 0, 23, 59, 59)};
  }
  return {now, now};
}

// Gives the stretch to compare with dashboardCurrentRange for the same period. For last7Days it
// ends where the current range starts.
std::vector<DateTime> dashboardPreviousRange(DashboardPeriod period, const Clock& clock) {
  const DateTime now = dashboardNow(clock);
  constexpr std::int64_t kWeek = 604'800LL * 1'000'000;
  switch (period) {
    case DashboardPeriod::last7Days:
      return {now.subtract(DateTime::Duration(2 * kWeek)), now.subtract(DateTime::Duration(kWeek))};
    case DashboardPeriod::thisMonth: {
      // The day is capped at the length of the month before. On 31 March 2024 this is min(31, 29)
      // = 29, so the range ends on 29 February; without the cap, day 31 would run over into March.
      const int day = std::min(now.day(), dashboardDaysInMonth(now.year(), now.month() - 1));
      return {DateTime::local(now.year(), now.month() - 1, 1),
              DateTime::local(now.year(), now.month() - 1, day, 23, 59, 59)};
    }
    case DashboardPeriod::lastMonth:
      // In January the month becomes -1, which DateTime::local has to carry back to November of
      // the year before.
      return {DateTime::local(now.year(), now.month() - 2, 1),
              DateTime::local(now.year(), now.month() - 1, 0, 23, 59, 59)};
  }
  return {now, now};
}

// Both bounds are inclusive and in whole seconds; the division drops the milliseconds, so
// 1700000000999 becomes 1700000000. The range needs two entries, or at() throws.
QString dashboardExecDateFilter(const std::vector<DateTime>& range) {
  return u"execDate>="_s + QString::number(range.at(0).millisecondsSinceEpoch() / 1000) +
         u"&execDate<="_s + QString::number(range.at(1).millisecondsSinceEpoch() / 1000);
}

// The top ingredients report takes its range as local ISO 8601 texts instead of the seconds used
// in the filter.
std::vector<QString> dashboardRangeTexts(const std::vector<DateTime>& range) {
  return {QString::fromStdString(range.at(0).toLocal().toIso8601String()),
          QString::fromStdString(range.at(1).toLocal().toIso8601String())};
}

// A field added to the state has to be added here and in copyWith. Otherwise states that differ
// only in that field count as equal, and changes to it are lost.
bool InventoryDashboardState::operator==(const InventoryDashboardState& o) const {
  return isLoading == o.isLoading && isComparativeLoading == o.isComparativeLoading &&
         error == o.error && totalSkus == o.totalSkus && skusFailed == o.skusFailed &&
         totalStockValue == o.totalStockValue && warningStockSummary == o.warningStockSummary &&
         alerts == o.alerts && recentTransactions == o.recentTransactions &&
         recentFailed == o.recentFailed && ingredientStock == o.ingredientStock &&
         warehouseStockTotals == o.warehouseStockTotals &&
         sameTopIngredients(topIngredients, o.topIngredients) && topFailed == o.topFailed &&
         isTopIngredientsLoading == o.isTopIngredientsLoading &&
         selectedPeriod == o.selectedPeriod && currentPeriodTxCount == o.currentPeriodTxCount &&
         previousPeriodTxCount == o.previousPeriodTxCount &&
         currentPeriodInbound == o.currentPeriodInbound &&
         previousPeriodInbound == o.previousPeriodInbound && comparisonFailed == o.comparisonFailed;
}

InventoryDashboardState InventoryDashboardState::copyWith(InventoryDashboardChanges c) const {
  InventoryDashboardState n = *this;
  // A change that is not set leaves its field as it is, so callers name only what they want to
  // alter.
  const auto take = [](auto& field, auto& change) {
    if (change) field = std::move(*change);
  };
  take(n.isLoading, c.isLoading);
  take(n.isComparativeLoading, c.isComparativeLoading);
  // The error is optional in the state too, so the whole optional is assigned. An unset change
  // means keep, so copyWith cannot put the error back to none; the same goes for
  // warningStockSummary.
  if (c.error) n.error = std::move(c.error);
  take(n.totalSkus, c.totalSkus);
  take(n.skusFailed, c.skusFailed);
  take(n.totalStockValue, c.totalStockValue);
  if (c.warningStockSummary) n.warningStockSummary = c.warningStockSummary;
  take(n.alerts, c.alerts);
  take(n.recentTransactions, c.recentTransactions);
  take(n.recentFailed, c.recentFailed);
  take(n.ingredientStock, c.ingredientStock);
  take(n.warehouseStockTotals, c.warehouseStockTotals);
  take(n.topIngredients, c.topIngredients);
  take(n.topFailed, c.topFailed);
  take(n.isTopIngredientsLoading, c.isTopIngredientsLoading);
  take(n.selectedPeriod, c.selectedPeriod);
  take(n.currentPeriodTxCount, c.currentPeriodTxCount);
  take(n.previousPeriodTxCount, c.previousPeriodTxCount);
  take(n.currentPeriodInbound, c.currentPeriodInbound);
  take(n.previousPeriodInbound, c.previousPeriodInbound);
  take(n.comparisonFailed, c.comparisonFailed);
  return n;
}

InventoryDashboardCubit::InventoryDashboardCubit(std::shared_ptr<IngredientRepository> ingredients,
                                                 std::shared_ptr<InvReportRepository> reports,
                                                 std::shared_ptr<RequestInboundRepository> requests,
                                                 const Clock& clock)
    : Cubit(InventoryDashboardState{}),
      ingredients_(std::move(ingredients)),
      reports_(std::move(reports)),
      requests_(std::move(requests)),
      clock_(clock) {}

QCoro::Task<> InventoryDashboardCubit::loadData() {
  // Held until the coroutine ends, because the code after each co_await still uses members.
  auto self = keepAlive();
  emitState(state().copyWith({.isLoading = true}));
  // Shared by the five guarded reads, which may finish in any order.
  auto failure = std::make_shared<std::optional<QString>>();
  // Started together; every one is awaited before anything is applied.
  // The materials count falls back to 0, said as a failure; the others fail the load.
  auto materials =
      dashboardFallback(ingredients_->getIngredients(100, 0, std::nullopt), "materials");
  auto stock = dashboardGuarded(reports_->getIngredientStock(100, 0, {}), failure);
  auto summary = dashboardGuarded(reports_->getSummaryWarningStock(std::nullopt), failure);
  auto warnings = dashboardGuarded(reports_->getWarningStock(5, 0, {}), failure);
  auto recent = dashboardGuarded(requests_->getRequestTransactions(10, kDashboardSort, 0), failure);
  auto values = dashboardGuarded(reports_->getWarehouseStockValues(), failure);
  auto materialsAnswer = co_await std::move(materials);
  auto stockAnswer = co_await std::move(stock);
  auto summaryAnswer = co_await std::move(summary);
  auto warningsAnswer = co_await std::move(warnings);
  auto recentAnswer = co_await std::move(recent);
  auto valuesAnswer = co_await std::move(values);
  // The cubit may have been closed during the waits, and nothing is emitted after that.
  if (isClosed()) co_return;
  // A guarded read comes back empty only after it has set this text. Past this block the guarded
  // answers therefore hold values and can be dereferenced without a check.
  if (*failure) {
    logger().e(u"LoadData Error: "_s + **failure, std::nullopt,
               u"StackTrace: InventoryDashboardCubit::loadData"_s);
    // The figures loaded earlier stay in the state, and no comparison is started.
    emitState(state().copyWith({.isLoading = false, .error = *failure}));
    co_return;
  }
  std::vector<WarehouseStockTotal> totals;
  // The overall value is the sum over the warehouses: 100.5 and 50 give 150.5. With no warehouses
  // it stays 0.
  double totalValue = 0;
  for (const WarehouseStockValueModel& v : *valuesAnswer) {
    totals.push_back({v.warehouseId, v.warehouseName, v.totalIngredientCount, v.totalStockValue});
    totalValue += v.totalStockValue;
  }
  // A missing materials answer shows as 0 together with skusFailed. recentFailed comes from inside
  // an answer that did arrive, so it does not stop the load.
  emitState(state().copyWith({.isLoading = false,
                              .totalSkus = materialsAnswer ? materialsAnswer->total : 0,
                              .skusFailed = !materialsAnswer,
                              .totalStockValue = totalValue,
                              .warningStockSummary = *summaryAnswer,
                              .alerts = std::move(warningsAnswer->data),
                              .recentTransactions = std::move(recentAnswer->transactions),
                              .recentFailed = recentAnswer->failed,
                              .ingredientStock = std::move(stockAnswer->data),
                              .warehouseStockTotals = std::move(totals)}));
  // Not awaited, so loadData ends without waiting for the comparison. The period is read from the
  // state at this point, so one chosen during the load is the one compared.
  unawaited(loadComparativeData(state().selectedPeriod));
}

QCoro::Task<int> InventoryDashboardCubit::countIn(QString filter, std::shared_ptr<bool> failed) {
  // Only the total is wanted, so the page is limited to one row.
  const auto page = co_await requests_->getRequestTransactions(1, kDashboardSort, 0, filter);
  // The flag is only ever raised here, so a later good read cannot hide an earlier failure.
  if (page.failed) *failed = true;
  co_return page.total;
}

// Adds up the amounts of the first count requests that match the filter. A count of 250 is read
// with limits 100, 100 and 50 at offsets 0, 100 and 200; a count of 0 reads nothing and gives 0. A
// request without an amount adds 0.
QCoro::Task<double> InventoryDashboardCubit::sumOver(QString filter, int count,
                                                     std::shared_ptr<bool> failed) {
  double sum = 0;
  int read = 0;
  while (read < count) {
    const int limit = std::min(kDashboardSumPage, count - read);
    const auto page =
        co_await requests_->getRequestTransactions(limit, kDashboardSort, read, filter);
    if (page.failed) *failed = true;
    for (const RequestTransactionModel& row : page.transactions) sum += row.totalAmount.value_or(0);
    // A shorter list than counted (requests removed meanwhile) ends the reading.
    if (page.transactions.empty()) break;
    // The offset moves by the rows received, not by the limit, so a short page does not make the
    // next read skip requests.
    read += static_cast<int>(page.transactions.size());
  }
  co_return sum;
}

QCoro::Task<> InventoryDashboardCubit::loadComparativeData(DashboardPeriod period) {
  auto self = keepAlive();
  // Each call takes the next number. If call 1 is still waiting when call 2 starts, call 1 later
  // finds 2 in comparisonSerial_ and leaves the state alone.
  const std::uint64_t serial = ++comparisonSerial_;
  emitState(state().copyWith({.isComparativeLoading = true, .isTopIngredientsLoading = true}));
  const auto latest = [this, serial] { return !isClosed() && serial == comparisonSerial_; };
  try {
    const auto current = dashboardCurrentRange(period, clock_);
    const QString currentFilter = dashboardExecDateFilter(current);
    const QString previousFilter = dashboardExecDateFilter(dashboardPreviousRange(period, clock_));
    auto failed = std::make_shared<bool>(false);
    // Both counts are started before either is awaited. The sums have to wait for them, since each
    // total tells sumOver how far to read.
    QCoro::Task<int> currentCount = countIn(currentFilter, failed);
    QCoro::Task<int> previousCount = countIn(previousFilter, failed);
    const int currentTotal = co_await std::move(currentCount);
    const int previousTotal = co_await std::move(previousCount);
    auto top = co_await reports_->getTopIngredientsByTransactions(dashboardRangeTexts(current), 10);
    const double currentSum = co_await sumOver(currentFilter, currentTotal, failed);
    const double previousSum = co_await sumOver(previousFilter, previousTotal, failed);
    // A comparison started later owns the figures and the busy flags.
    if (!latest()) co_return;
    // Figures, period and both busy flags change in one state, so no state mixes new figures with
    // old ones.
    emitState(state().copyWith({.isComparativeLoading = false,
                                .topIngredients = std::move(top.data),
                                .topFailed = top.failed,
                                .isTopIngredientsLoading = false,
                                .selectedPeriod = period,
                                .currentPeriodTxCount = currentTotal,
                                .previousPeriodTxCount = previousTotal,
                                .currentPeriodInbound = currentSum,
                                .previousPeriodInbound = previousSum,
                                .comparisonFailed = *failed}));
  } catch (const std::exception& error) {
    logger().w(u"InventoryDashboardCubit.loadComparativeData"_s, QString::fromUtf8(error.what()));
    // An older comparison that fails must not lower the busy flags while a newer one is still
    // running. For the latest one only the flags change, and the figures stay as they were.
    if (latest())
      emitState(
          state().copyWith({.isComparativeLoading = false, .isTopIngredientsLoading = false}));
  }
}

void InventoryDashboardCubit::setPeriod(DashboardPeriod period) {
  // Choosing the current period again starts no new reads.
  if (period == state().selectedPeriod) return;
  // The choice goes into the state before the reads begin, so it shows at once while the figures
  // are still those of the period before.
  emitState(state().copyWith({.selectedPeriod = period}));
  unawaited(loadComparativeData(period));
}

}  // namespace zelmora
