/*
 * Stands in for the server behind the warning stock screens, so a test can choose each page and
 * summary answer and when it arrives. A test fills `answers` and `summaries` before the code under
 * test asks, then reads `calls` and `summaryCalls` to see what was asked. A request is logged
 * first, then takes the front of its queue, waits at the gate if there is one, and last either
 * throws or returns. The remaining overrides give fixed or empty results.
 */
#pragma once

// A report repository for the warning stock tests: it records the page and summary requests and
// answers them from queues, some held by gates.

#include <QtCore/QString>

#include <deque>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "tests/support/coro_gate.h"

namespace zelmora::warning_stock_test {

using namespace Qt::Literals::StringLiterals;
using zelmora_test::CoroGate;

struct WarningCall {
  int limit = 0;
  int start = 0;
  WarningStockQuery query;
};

inline WarningStockModel warningRow(const QString& id, Json units = Json{{"kg", "Kilogram"}}) {
  WarningStockModel row;
  row.ingredientId = id;
  row.ingredientName = u"Material "_s + id;
  row.measureUnits = std::move(units);
  return row;
}

// Pages from `answers` in order (else every row of `rows`); summaries from `summaries`.
class RecordingWarningReports final : public InvReportRepository {
 public:
  struct Page {
    std::vector<WarningStockModel> rows;
    int total = 0;
    bool fail = false;
    // Not owned: the gate has to outlive the request waiting on it. Null answers without waiting.
    CoroGate* gate = nullptr;
  };
  struct Summary {
    WarningStockSummaryModel counts;
    bool fail = false;
    CoroGate* gate = nullptr;
  };
  std::vector<WarningCall> calls;
  std::deque<Page> answers;
  std::vector<std::optional<QString>> summaryCalls;
  std::deque<Summary> summaries;
  bool failWarehouses = false;

  QCoro::Task<WarningStockListModel> getWarningStock(int limit, int start,
                                                     WarningStockQuery query) override {
    // Logged before the gate, so a test can check a request that is still held.
    calls.push_back({limit, start, query});
    // With nothing queued the answer is one row, id "a" and name "Material a", with a total of 1.
    Page page{.rows = {warningRow(u"a"_s)}, .total = 1};
    if (!answers.empty()) {
      // Copied and popped before the wait, so two overlapping requests take different pages and
      // their gates can open in either order.
      page = answers.front();
      answers.pop_front();
    }
    if (page.gate) co_await page.gate->wait();
    if (page.fail) throw InventoryReportError(u"Failed to fetch warning stock: down"_s);
    co_return WarningStockListModel{page.rows, page.total};
  }
  QCoro::Task<WarningStockSummaryModel> getSummaryWarningStock(
      std::optional<QString> warehouseId) override {
    summaryCalls.push_back(warehouseId);
    Summary s{.counts = {.amountInStock = 4, .amountWarningStock = 2, .amountOutOfStock = 1}};
    if (!summaries.empty()) {
      s = summaries.front();
      summaries.pop_front();
    }
    if (s.gate) co_await s.gate->wait();
    // Checked after the gate, so a failure can be made to arrive late as well.
    if (s.fail) throw InventoryReportError(u"Failed to fetch summary: down"_s);
    co_return s.counts;
  }
  QCoro::Task<std::vector<WarehouseModel>> getWarehousesInStockReport() override {
    if (failWarehouses) throw InventoryReportError(u"Failed to fetch warehouses: down"_s);
    co_return std::vector<WarehouseModel>{{.id = u"w1"_s, .name = u"Kho Trung Tâm"_s}};
  }
  QCoro::Task<IngredientStockListModel> getIngredientStock(int, int,
                                                           IngredientStockQuery) override {
    co_return IngredientStockListModel{};
  }
  QCoro::Task<std::vector<IngredientModel>> getIngredientsInStockReport() override {
    co_return std::vector<IngredientModel>{};
  }
  QCoro::Task<std::vector<WarehouseStockValueModel>> getWarehouseStockValues() override {
    co_return std::vector<WarehouseStockValueModel>{};
  }
  QCoro::Task<IngredientTransactionStatListModel> getTopIngredientsByTransactions(
      std::vector<QString>, int) override {
    co_return IngredientTransactionStatListModel{};
  }
  QCoro::Task<bool> updateRecreateStockReport(QString) override { co_return false; }
};

}  // namespace zelmora::warning_stock_test
