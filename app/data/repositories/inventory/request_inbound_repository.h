#pragma once

// Inbound and transfer requests: a page of requests, one in detail, the lists the request
// forms offer, the writes, a warehouse's stock, removal and the report file.
//
// Failure styles differ and the screens rely on them: the page and the lists answer empty and
// never throw (a page that could not be read is marked `failed`); the detail throws (after its log
// line); every write answers the server's Boolean, false for any failure, and never throws.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/datasources/remote/inventory/request_inputs.h"
#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/inventory/ingredient_quantity_item_model.h"
#include "app/data/models/inventory/request_transaction_model.h"
#include "app/data/models/inventory/vendor_model.h"
#include "app/data/models/inventory/warehouse_model.h"
#include "app/data/repositories/inventory/inventory_read_error.h"

namespace zelmora {

class GqlClient;

class RequestInboundRepository {
 public:
  virtual ~RequestInboundRepository() = default;

  virtual QCoro::Task<RequestTransactionListResult> getRequestTransactions(
      int limit, QString sort, int start, std::optional<QString> filter = std::nullopt,
      std::optional<QString> objectId = std::nullopt,
      std::optional<inventory::RequestTransactionStatusEnum> status = std::nullopt,
      std::optional<inventory::TransactionTypeEnum> type = std::nullopt) = 0;
  virtual QCoro::Task<RequestTransactionDetailModel> getRequestTransactionDetail(QString id) = 0;
  // Every material, in the server's order.
  virtual QCoro::Task<std::vector<IngredientModel>> getAllIngredients() = 0;
  virtual QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() = 0;
  virtual QCoro::Task<std::vector<VendorModel>> getAllVendors() = 0;

  // A creation without its source, destination, type or date is refused before it is sent.
  virtual QCoro::Task<bool> createRequestTransaction(
      inventory_gql::CreateTransactionRequest request) = 0;
  virtual QCoro::Task<bool> updateRequestTransaction(
      inventory_gql::UpdateRequestTransactionRequest request) = 0;
  virtual QCoro::Task<bool> updateRequestTransactionStatus(
      QString id, inventory::RequestTransactionStatusEnum status) = 0;
  virtual QCoro::Task<bool> confirmQuantityRequestTransaction(
      inventory_gql::ConfirmQuantityRequestTransactionRequest request) = 0;
  // Every stock row of the warehouse from `start` on, read in pages of `limit`.
  virtual QCoro::Task<std::vector<IngredientQuantityItemModel>> getIngredientQuantityByWarehouseId(
      QString warehouseId, int limit = 100, int start = 0) = 0;

  virtual QCoro::Task<bool> deleteRequestTransaction(QString id) = 0;
  virtual QCoro::Task<ReportResult> getReportPath(QString id, QString type) = 0;
};

class RequestInboundRepositoryImpl final : public RequestInboundRepository {
 public:
  explicit RequestInboundRepositoryImpl(std::shared_ptr<GqlClient> client)
      : client_(std::move(client)) {}

  QCoro::Task<RequestTransactionListResult> getRequestTransactions(
      int limit, QString sort, int start, std::optional<QString> filter = std::nullopt,
      std::optional<QString> objectId = std::nullopt,
      std::optional<inventory::RequestTransactionStatusEnum> status = std::nullopt,
      std::optional<inventory::TransactionTypeEnum> type = std::nullopt) override;
  QCoro::Task<RequestTransactionDetailModel> getRequestTransactionDetail(QString id) override;
  QCoro::Task<std::vector<IngredientModel>> getAllIngredients() override;
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override;
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override;
  QCoro::Task<bool> createRequestTransaction(
      inventory_gql::CreateTransactionRequest request) override;
  QCoro::Task<bool> updateRequestTransaction(
      inventory_gql::UpdateRequestTransactionRequest request) override;
  QCoro::Task<bool> updateRequestTransactionStatus(
      QString id, inventory::RequestTransactionStatusEnum status) override;
  QCoro::Task<bool> confirmQuantityRequestTransaction(
      inventory_gql::ConfirmQuantityRequestTransactionRequest request) override;
  QCoro::Task<std::vector<IngredientQuantityItemModel>> getIngredientQuantityByWarehouseId(
      QString warehouseId, int limit = 100, int start = 0) override;
  QCoro::Task<bool> deleteRequestTransaction(QString id) override;
  QCoro::Task<ReportResult> getReportPath(QString id, QString type) override;

  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

}  // namespace zelmora
