/*
 * Stands in for the request repository so a test can script answers and inspect calls without a
 * network. The test fills the public fields first. A call then stores its arguments or raises a
 * counter, takes a gate if its kind has a queue, throws if told to, and otherwise returns a copy
 * of the prepared answer. Write operations share one outcome, and a successful status change also
 * alters the detail that later reads return. Two free helpers build numbered rows and register an
 * editor holder over an empty instance of the fake.
 */
#pragma once

// A request repository for the request holders' tests: records what each operation was asked,
// answers what the test set, waits on a gate where one is given and throws where asked.

#include <QCoro/QCoroTask>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/di/service_locator.h"
#include "app/common/json/json_codec.h"
#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "tests/support/coro_gate.h"

namespace zelmora_test {

class FakeRequestRepository final : public zelmora::RequestInboundRepository {
 public:
  // The fields stand in the parameter order of getRequestTransactions, because the call fills this
  // aggregate by position; reordering one without the other would mix up values or stop compiling.
  struct PageQuery {
    int limit = 0;
    QString sort;
    int start = 0;
    std::optional<QString> filter;
    std::optional<QString> objectId;
    std::optional<zelmora::inventory::RequestTransactionStatusEnum> status;
    std::optional<zelmora::inventory::TransactionTypeEnum> type;
  };

  // Pages: the next of `pages` for each call (an empty page with the end mark when none is
  // left), each after the next of `pageGates` when given.
  std::deque<zelmora::RequestTransactionListResult> pages;
  // Gates are borrowed pointers, so the test must keep a gate alive until the call waiting on it
  // has resumed. A null entry uses up a turn without waiting.
  std::deque<CoroGate*> pageGates;
  std::vector<PageQuery> pageQueries;
  const char* pageThrows = nullptr;

  // While this is unset a detail read throws. A successful status change writes into it.
  std::optional<zelmora::RequestTransactionDetailModel> detail;
  int detailReads = 0;
  std::vector<zelmora::IngredientModel> materials;
  std::vector<zelmora::VendorModel> vendors;
  std::vector<zelmora::WarehouseModel> warehouses;
  const char* warehousesThrow = nullptr;
  // Stock rows by warehouse id; each read waits for the next of `stockGates` when given.
  std::map<QString, std::vector<zelmora::IngredientQuantityItemModel>> stock;
  std::deque<CoroGate*> stockGates;
  std::vector<QString> stockReads;

  // Shared by create, update, status change, confirm and delete through write(); a set writeThrows
  // wins over writeAnswer.
  bool writeAnswer = true;
  const char* writeThrows = nullptr;
  std::vector<zelmora::inventory_gql::CreateTransactionRequest> created;
  std::vector<zelmora::inventory_gql::UpdateRequestTransactionRequest> updated;
  std::vector<zelmora::inventory_gql::ConfirmQuantityRequestTransactionRequest> confirmed;
  std::vector<std::pair<QString, zelmora::inventory::RequestTransactionStatusEnum>> statusChanges;
  std::vector<QString> deleted;

  zelmora::ReportResult report;
  const char* reportThrows = nullptr;
  std::vector<std::pair<QString, QString>> reportReads;

  QCoro::Task<zelmora::RequestTransactionListResult> getRequestTransactions(
      int limit, QString sort, int start, std::optional<QString> filter,
      std::optional<QString> objectId,
      std::optional<zelmora::inventory::RequestTransactionStatusEnum> status,
      std::optional<zelmora::inventory::TransactionTypeEnum> type) override {
    pageQueries.push_back({limit, sort, start, filter, objectId, status, type});
    // Gate and page are both taken before the wait, so they follow call order and not the order in
    // which gates open. With gates A, B and pages P, Q, opening B first still gives Q to the
    // second call.
    CoroGate* gate = take(pageGates);
    zelmora::RequestTransactionListResult page{.hasReachedMax = true};
    if (!pages.empty()) {
      page = pages.front();
      pages.pop_front();
    }
    if (gate) co_await gate->wait();
    // Read after the wait, so a test can set it while a call is held. The call has used up its
    // page by then even though it fails.
    if (pageThrows) throw std::runtime_error(pageThrows);
    co_return page;
  }
  QCoro::Task<zelmora::RequestTransactionDetailModel> getRequestTransactionDetail(
      QString) override {
    ++detailReads;
    if (!detail) throw std::runtime_error("No data available");
    // Returns a copy, so the stored detail stays whole for the next read.
    co_return zelmora::RequestTransactionDetailModel(*detail);
  }
  QCoro::Task<std::vector<zelmora::IngredientModel>> getAllIngredients() override {
    co_return std::vector<zelmora::IngredientModel>(materials);
  }
  QCoro::Task<std::vector<zelmora::WarehouseModel>> getAllWarehouses() override {
    if (warehousesThrow) throw std::runtime_error(warehousesThrow);
    co_return std::vector<zelmora::WarehouseModel>(warehouses);
  }
  QCoro::Task<std::vector<zelmora::VendorModel>> getAllVendors() override {
    co_return std::vector<zelmora::VendorModel>(vendors);
  }
  QCoro::Task<bool> createRequestTransaction(
      zelmora::inventory_gql::CreateTransactionRequest request) override {
    // Stored before write() can throw, so a failed attempt is still counted.
    created.push_back(std::move(request));
    co_return write();
  }
  QCoro::Task<bool> updateRequestTransaction(
      zelmora::inventory_gql::UpdateRequestTransactionRequest request) override {
    updated.push_back(std::move(request));
    co_return write();
  }
  QCoro::Task<bool> updateRequestTransactionStatus(
      QString id, zelmora::inventory::RequestTransactionStatusEnum status) override {
    statusChanges.emplace_back(id, status);
    // Only a write that will succeed changes the detail, so a reload after a refused or throwing
    // write still shows the old status.
    if (writeAnswer && !writeThrows && detail) detail->status = status;
    co_return write();
  }
  QCoro::Task<bool> confirmQuantityRequestTransaction(
      zelmora::inventory_gql::ConfirmQuantityRequestTransactionRequest request) override {
    confirmed.push_back(std::move(request));
    co_return write();
  }
  QCoro::Task<std::vector<zelmora::IngredientQuantityItemModel>> getIngredientQuantityByWarehouseId(
      QString warehouseId, int, int) override {
    stockReads.push_back(warehouseId);
    CoroGate* gate = take(stockGates);
    if (gate) co_await gate->wait();
    // Looked up after the wait, so rows changed meanwhile are seen. An unknown warehouse id yields
    // an empty list.
    co_return std::vector<zelmora::IngredientQuantityItemModel>(stock[warehouseId]);
  }
  QCoro::Task<bool> deleteRequestTransaction(QString id) override {
    deleted.push_back(id);
    co_return write();
  }
  QCoro::Task<zelmora::ReportResult> getReportPath(QString id, QString type) override {
    reportReads.emplace_back(id, type);
    if (reportThrows) throw std::runtime_error(reportThrows);
    co_return zelmora::ReportResult(report);
  }

 private:
  // Hands out the front gate once; an empty queue gives null, which callers treat as no waiting.
  static CoroGate* take(std::deque<CoroGate*>& gates) {
    if (gates.empty()) return nullptr;
    CoroGate* gate = gates.front();
    gates.pop_front();
    return gate;
  }
  bool write() const {
    if (writeThrows) throw std::runtime_error(writeThrows);
    return writeAnswer;
  }
};

// `count` requests named "<prefix>0", "<prefix>1", ...
inline std::vector<zelmora::RequestTransactionModel> requestRows(const char* prefix, int count) {
  // Prefix "r" with count 3 gives ids r0, r1, r2; a count of zero or less gives an empty list.
  std::vector<zelmora::RequestTransactionModel> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back({.id = QString::fromLatin1(prefix) + QString::number(i)});
  return rows;
}

// The request editor ("/inbound/modify") takes its holder from the process's locator: a page
// test whose controls open it registers one over a repository that answers nothing.
inline void registerRequestEditorHolder() {
  auto& locator = zelmora::ServiceLocator::instance();
  // Keeps an earlier registration, so a test that registered its own editor holder first retains
  // it, and repeated calls are harmless.
  if (locator.isRegistered<zelmora::RequestInboundEditBloc>()) return;
  locator.registerFactory<zelmora::RequestInboundEditBloc>([] {
    // One repository is shared by the holders this factory makes, while the holder itself is new
    // per call.
    static const auto none = std::make_shared<FakeRequestRepository>();
    return std::make_shared<zelmora::RequestInboundEditBloc>(none);
  });
}

}  // namespace zelmora_test
