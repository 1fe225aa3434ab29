#pragma once

// Sold gift cards, a page at a time (always twenty to a page), and one card's code. API
// results and failures reach the caller unchanged.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

#include "app/common/network/base_response.h"
#include "app/data/models/gift_card.h"

namespace zelmora {

class GiftCardRepository {
 public:
  virtual ~GiftCardRepository() = default;

  // `pageIndex` counts from 1; `pageSize` is not sent (the page size is fixed).
  virtual QCoro::Task<BaseResponse<PaginationResponse<GiftCard>>> getGiftCards(
      std::optional<QString> filter, std::optional<QString> order, int pageIndex, int pageSize) = 0;
  virtual QCoro::Task<BaseResponse<GiftCardCode>> getGiftCardCode(QString id) = 0;
};

}  // namespace zelmora
