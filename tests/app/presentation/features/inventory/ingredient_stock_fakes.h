/*
 * Lets a test script the report reads of the stock screens and then inspect what was asked. A
 * stock read logs its arguments, takes one queued answer and then waits, throws or returns rows as
 * that answer says. The other reads return public fields set beforehand or one fixed row, and some
 * of them fail on a flag. Since logging comes before any wait, a test can check a call while its
 * answer is still held back.
 */
#pragma once

// A report repository for the ingredient stock tests: it records the stock calls and answers them
// from a queue, some held by gates.

#include <QtCore/QString>

#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "tests/support/coro_gate.h"

namespace zelmora::stock_test {

using namespace Qt::Literals::StringLiterals;

struct StockCall {
  int limit = 0;
  int start = 0;
  IngredientStockQuery query;
};

// The name follows from the id, so stockRow(u"a"_s) is called "name a". Without units the quantity
// map is read from an empty JSON object.
inline IngredientStockModel stockRow(const QString& id, Json units = Json::object()) {
  IngredientStockModel row;
  row.ingredientId = id;
  row.ingredientName = u"name "_s + id;
  row.measureUnits = StockQuantityMap::read(units);
  return row;
}

class ScriptedReportRepository final : public InvReportRepository {
 public:
  struct Answer {
    std::vector<IngredientStockModel> rows;
    int total = 0;
    bool fail = false;
    // Null answers at once. The suspended read holds a copy of this pointer, so the gate outlives
    // the queue entry it came from.
    std::shared_ptr<zelmora_test::CoroGate> gate;
  };
  std::vector<StockCall> calls;
  std::deque<Answer> answers;
  bool failWarehouses = false;
  std::optional<bool> recreateAnswer = true;  // none: throws
  int recreateCalls = 0;
  // The dashboard's reads.
  WarningStockSummaryModel summary;
  std::vector<WarningStockModel> warnings;
  std::vector<std::pair<int, int>> warningCalls;  // limit, start
  std::vector<WarehouseStockValueModel> values;
  bool failValues = false;
  std::vector<IngredientTransactionStatModel> top;
  bool topFailed = false;  // the ranking answers as the repository does when it cannot read
  std::vector<std::pair<std::vector<QString>, int>> topCalls;  // range, limit

  QCoro::Task<IngredientStockListModel> getIngredientStock(int limit, int start,
                                                           IngredientStockQuery query) override {
    calls.push_back({limit, start, query});
    // An empty queue leaves the default answer: no rows, total 0, no gate. A queued answer is
    // removed before the wait, so a call made meanwhile gets the next one.
    Answer answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    // The wait comes before the failure check, so one answer can be held and then fail.
    if (answer.gate) co_await answer.gate->wait();
    if (answer.fail) throw InventoryReportError(u"Failed to fetch ingredient stock: down"_s);
    co_return IngredientStockListModel{answer.rows, answer.total};
  }
  QCoro::Task<std::vector<IngredientModel>> getIngredientsInStockReport() override {
    IngredientModel one;
    one.id = u"ing-1"_s;
    co_return std::vector<IngredientModel>{one};
  }
  QCoro::Task<std::vector<WarehouseModel>> getWarehousesInStockReport() override {
    if (failWarehouses) throw InventoryReportError(u"Failed to fetch warehouses: down"_s);
    WarehouseModel one;
    one.id = u"wh-1"_s;
    co_return std::vector<WarehouseModel>{one};
  }
  QCoro::Task<WarningStockSummaryModel> getSummaryWarningStock(std::optional<QString>) override {
    co_return summary;
  }
  QCoro::Task<WarningStockListModel> getWarningStock(int limit, int start,
                                                     WarningStockQuery) override {
    warningCalls.emplace_back(limit, start);
    // limit and start are recorded but cut nothing: the whole list is returned with its size as
    // total.
    co_return WarningStockListModel{warnings, static_cast<int>(warnings.size())};
  }
  QCoro::Task<std::vector<WarehouseStockValueModel>> getWarehouseStockValues() override {
    if (failValues)
      throw InventoryReportError(u"Failed to fetch warehouse stock values: timed out"_s);
    co_return values;
  }
  QCoro::Task<IngredientTransactionStatListModel> getTopIngredientsByTransactions(
      std::vector<QString> range, int limit) override {
    topCalls.emplace_back(range, limit);
    co_return IngredientTransactionStatListModel{
        .data = topFailed ? std::vector<IngredientTransactionStatModel>{} : top,
        .failed = topFailed};
  }
  QCoro::Task<bool> updateRecreateStockReport(QString) override {
    ++recreateCalls;
    // Empty throws, while false is a refusal that returns normally; the call is counted in both
    // cases.
    if (!recreateAnswer) throw InventoryReportError(u"Failed to recreate stock report: gone"_s);
    co_return *recreateAnswer;
  }
};

}  // namespace zelmora::stock_test
