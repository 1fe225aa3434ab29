#pragma once

// Sold gift cards, a page at a time, and one card by its code (typed or scanned: it travels
// percent-encoded in the path).

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/gift_card.h"

namespace zelmora {

class GiftCardApi {
 public:
  static constexpr int kPageSize = 20;

  virtual ~GiftCardApi() = default;
  // `pageIndex` counts from 1; "order" and "filter" are sent only when given.
  virtual QCoro::Task<BaseResponse<PaginationResponse<GiftCard>>> getGiftCards(
      int pageIndex, std::optional<QString> order = std::nullopt,
      std::optional<QString> filter = std::nullopt) = 0;
  virtual QCoro::Task<BaseResponse<GiftCardCode>> getGiftCardCode(QString code) = 0;
};

class GiftCardApiImpl final : public GiftCardApi, public RestApi {
 public:
  explicit GiftCardApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<PaginationResponse<GiftCard>>> getGiftCards(
      int pageIndex, std::optional<QString> order = std::nullopt,
      std::optional<QString> filter = std::nullopt) override;
  QCoro::Task<BaseResponse<GiftCardCode>> getGiftCardCode(QString code) override;
};

}  // namespace zelmora
