#pragma once

// The material list, page by page, and the material writes. The page read raises
// InventoryReadError (or the answer's decode error) when it fails; each write answers the server's
// Boolean (false for a failure too) and never throws.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>
#include <optional>

#include "app/data/datasources/remote/inventory/inventory_inputs.h"
#include "app/data/models/inventory/ingredient_model.h"

namespace zelmora {

class GqlClient;

class IngredientRepository {
 public:
  virtual ~IngredientRepository() = default;
  // Unsorted; `filter` sent unchanged, left out when none.
  virtual QCoro::Task<IngredientListModel> getIngredients(int limit, int start,
                                                          std::optional<QString> filter) = 0;
  virtual QCoro::Task<bool> createIngredient(inventory_gql::CreateIngredientRequest request) = 0;
  virtual QCoro::Task<bool> updateIngredient(inventory_gql::UpdateIngredientRequest request) = 0;
  virtual QCoro::Task<bool> deleteIngredient(QString id) = 0;
  // False on any failure: the server still refuses a duplicate at save.
  virtual QCoro::Task<bool> isDuplicateSku(QString sku) = 0;
};

class IngredientRepositoryImpl final : public IngredientRepository {
 public:
  explicit IngredientRepositoryImpl(std::shared_ptr<GqlClient> client)
      : client_(std::move(client)) {}

  QCoro::Task<IngredientListModel> getIngredients(int limit, int start,
                                                  std::optional<QString> filter) override;
  QCoro::Task<bool> createIngredient(inventory_gql::CreateIngredientRequest request) override;
  QCoro::Task<bool> updateIngredient(inventory_gql::UpdateIngredientRequest request) override;
  QCoro::Task<bool> deleteIngredient(QString id) override;
  QCoro::Task<bool> isDuplicateSku(QString sku) override;

  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

}  // namespace zelmora
