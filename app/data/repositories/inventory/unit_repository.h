#pragma once

// The unit writes and the duplicate check of a new unit's code. Each write answers the
// server's Boolean (false for a failure too) and never throws.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>

#include "app/data/models/inventory/unit_model.h"

namespace zelmora {

class GqlClient;

class UnitRepository {
 public:
  virtual ~UnitRepository() = default;
  virtual QCoro::Task<bool> createUnit(UnitModel unit) = 0;
  virtual QCoro::Task<bool> updateUnit(UnitModel unit) = 0;
  virtual QCoro::Task<bool> deleteUnit(QString id) = 0;
  // False on any failure: the server still refuses a duplicate at save.
  virtual QCoro::Task<bool> isDuplicateCode(QString code) = 0;
};

class UnitRepositoryImpl final : public UnitRepository {
 public:
  explicit UnitRepositoryImpl(std::shared_ptr<GqlClient> client) : client_(std::move(client)) {}

  QCoro::Task<bool> createUnit(UnitModel unit) override;
  QCoro::Task<bool> updateUnit(UnitModel unit) override;
  QCoro::Task<bool> deleteUnit(QString id) override;
  QCoro::Task<bool> isDuplicateCode(QString code) override;

  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

}  // namespace zelmora
