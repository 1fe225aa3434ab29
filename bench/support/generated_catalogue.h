#pragma once

// The sample shop's generated catalogue of 50,000 products (sizes and an option type on every
// other one, 8 categories; ZELMORA_BENCH_PRODUCTS sets another count) in the client's records,
// made once per process; and the catalogue interactor's operations that the catalogue
// benchmarks never call.

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <vector>

#include "app/presentation/features/catalogue/product/bloc/product_interactor.h"
#include "bench/support/stored_products.h"
#include "sample_backend/sample_data.h"

namespace zelmora::bench {

struct GeneratedCatalogue {
  QString shopId;
  std::vector<Product> products;
  std::vector<Category> categories;
};

// The number of generated products: ZELMORA_BENCH_PRODUCTS when set to a positive count.
inline int catalogueSize() {
  static const int n = [] {
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("ZELMORA_BENCH_PRODUCTS", &ok);
    return ok && asked > 0 ? asked : kProducts;
  }();
  return n;
}

inline const GeneratedCatalogue& catalogue() {
  static const GeneratedCatalogue c = [] {
    auto data = sample_backend::SampleData::load(QStringLiteral(SAMPLE_BACKEND_DATA_DIR));
    data.generateProducts(catalogueSize());
    const auto& shop = data.shops.front();
    GeneratedCatalogue out;
    out.shopId = shop.id();
    for (const Json& p : shop.products) out.products.push_back(Product::fromJson(p));
    for (const Json& cat : shop.categories) out.categories.push_back(Category::fromJson(cat));
    return out;
  }();
  return c;
}

// Named before they are yielded: g++ 12 mishandles aggregates in a suspending statement.
inline BaseResponse<std::vector<Product>> productsAnswer(std::vector<Product> products) {
  return {.data = std::move(products), .isSuccess = true};
}
inline BaseListResponse<Category> categoriesAnswer(std::vector<Category> categories) {
  return {.data = std::move(categories), .isSuccess = true};
}

// An interactor whose streams the benchmark gives; everything else answers nothing.
class CatalogueStreams : public ProductInteractor {
 public:
  Stream<BaseListResponse<HomeMenu>> getMenus(QString) override { co_return; }
  QCoro::Task<BaseResponse<Product>> createProduct(CreateProductRequest) override {
    co_return BaseResponse<Product>{};
  }
  QCoro::Task<BaseResponse<bool>> updateProductVisibility(QString, QString, std::optional<QString>,
                                                          ItemVisibilityEnum) override {
    co_return BaseResponse<bool>{};
  }
  QCoro::Task<BaseResponse<std::vector<Recipe>>> getProductRecipes(QString) override {
    co_return BaseResponse<std::vector<Recipe>>{};
  }
  QCoro::Task<BaseResponse<Product>> getProductById(QString, QString) override {
    co_return BaseResponse<Product>{};
  }
};

}  // namespace zelmora::bench
