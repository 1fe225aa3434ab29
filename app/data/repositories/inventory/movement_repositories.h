#pragma once

// Executed movements and lost goods. Their failure styles differ and the screens rely on them:
// the movement page and the lost-goods page raise (after their log line); a report's movement
// never does; reporting lost goods answers the server's Boolean.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/inventory/movement_models.h"
#include "app/data/models/inventory/transaction_enums.h"
#include "app/data/repositories/inventory/inventory_read_error.h"

namespace zelmora {

class GqlClient;

class InvInOutRepository {
 public:
  virtual ~InvInOutRepository() = default;
  // `dateRange`: two ISO date-time texts, start first.
  virtual QCoro::Task<InvInOutResult> getTransactions(
      std::optional<std::vector<QString>> dateRange, std::optional<QString> fromId,
      std::optional<QString> ingredientName, int limit, QString sort, int start,
      std::optional<QString> toId, std::optional<QString> transactionCode,
      std::optional<inventory::TransactionTypeEnum> transactionType) = 0;
};

class InvInOutRepositoryImpl final : public InvInOutRepository {
 public:
  explicit InvInOutRepositoryImpl(std::shared_ptr<GqlClient> client) : client_(std::move(client)) {}
  QCoro::Task<InvInOutResult> getTransactions(
      std::optional<std::vector<QString>> dateRange, std::optional<QString> fromId,
      std::optional<QString> ingredientName, int limit, QString sort, int start,
      std::optional<QString> toId, std::optional<QString> transactionCode,
      std::optional<inventory::TransactionTypeEnum> transactionType) override;
  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

class LostGoodsRepository {
 public:
  virtual ~LostGoodsRepository() = default;
  virtual QCoro::Task<LostReportListResult> getLostReports(std::optional<QString> filter, int limit,
                                                           QString sort, int start,
                                                           std::optional<QString> warehouseId) = 0;
  // The movement the report produced; none when there is none or it cannot be read.
  virtual QCoro::Task<std::optional<TransactionModel>> getLostReportById(QString id) = 0;
  // A lost quantity, or with status "make_up" the making up of one.
  virtual QCoro::Task<bool> createLostReport(LostReportModel report) = 0;
};

class LostGoodsRepositoryImpl final : public LostGoodsRepository {
 public:
  explicit LostGoodsRepositoryImpl(std::shared_ptr<GqlClient> client)
      : client_(std::move(client)) {}
  QCoro::Task<LostReportListResult> getLostReports(std::optional<QString> filter, int limit,
                                                   QString sort, int start,
                                                   std::optional<QString> warehouseId) override;
  QCoro::Task<std::optional<TransactionModel>> getLostReportById(QString id) override;
  QCoro::Task<bool> createLostReport(LostReportModel report) override;
  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

}  // namespace zelmora
