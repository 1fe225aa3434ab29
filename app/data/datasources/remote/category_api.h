#pragma once

// The catalogue's categories and home menus.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/category.h"

namespace zelmora {

class CategoryApi {
 public:
  virtual ~CategoryApi() = default;
  // Parameters left as none are not sent.
  virtual QCoro::Task<BaseListResponse<Category>> getCategories(
      std::optional<QString> shopId,
      std::optional<std::vector<ChannelEnum>> channels = std::nullopt,
      std::optional<QString> filter = std::nullopt) = 0;
  virtual QCoro::Task<BaseListResponse<HomeMenu>> getMenus(std::optional<QString> shopId) = 0;
};

class CategoryApiImpl final : public CategoryApi, public RestApi {
 public:
  explicit CategoryApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseListResponse<Category>> getCategories(
      std::optional<QString> shopId,
      std::optional<std::vector<ChannelEnum>> channels = std::nullopt,
      std::optional<QString> filter = std::nullopt) override;
  QCoro::Task<BaseListResponse<HomeMenu>> getMenus(std::optional<QString> shopId) override;
};

// The catalogue family's shop operations: none so far; registered without a client.
class ShopApi {
 public:
  virtual ~ShopApi() = default;
};

class ShopApiImpl final : public ShopApi {};

}  // namespace zelmora
