/*
 * Declares the repository that joins the category API with the local store.
 */
#pragma once

#include <memory>

#include "app/data/repositories/category_repository.h"

namespace zelmora {

// Forward declarations are enough for the shared_ptr members; the .cpp includes the full types.
class CategoryApi;
class DataManager;

class CategoryRepositoryImpl final : public CategoryRepository {
 public:
  CategoryRepositoryImpl(std::shared_ptr<CategoryApi> api, std::shared_ptr<DataManager> data);

  Stream<BaseListResponse<Category>> getCategories(QString shopId) override;
  Stream<BaseListResponse<HomeMenu>> getMenus(QString shopId) override;

 private:
  std::shared_ptr<CategoryApi> api_;
  std::shared_ptr<DataManager> data_;
};

}  // namespace zelmora
