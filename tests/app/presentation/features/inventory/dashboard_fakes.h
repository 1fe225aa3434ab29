#pragma once

// A materials repository for the dashboard tests: it records the list calls and answers a
// total, or raises.

#include <QtCore/QString>

#include <optional>
#include <stdexcept>
#include <vector>

#include "app/data/repositories/inventory/ingredient_repository.h"

namespace zelmora::dash_test {

class DashMaterials final : public IngredientRepository {
 public:
  struct Call {
    int limit, start;
    std::optional<QString> filter;
  };
  std::vector<Call> calls;
  int total = 35;
  const char* failWith = nullptr;  // raises as the repository does for a failed read
  QCoro::Task<IngredientListModel> getIngredients(int limit, int start,
                                                  std::optional<QString> filter) override {
    calls.push_back({limit, start, filter});
    if (failWith) throw std::runtime_error(failWith);
    co_return IngredientListModel{.data = {}, .total = total};
  }
  QCoro::Task<bool> createIngredient(inventory_gql::CreateIngredientRequest) override {
    co_return false;
  }
  QCoro::Task<bool> updateIngredient(inventory_gql::UpdateIngredientRequest) override {
    co_return false;
  }
  QCoro::Task<bool> deleteIngredient(QString) override { co_return false; }
  QCoro::Task<bool> isDuplicateSku(QString) override { co_return false; }
};

}  // namespace zelmora::dash_test
