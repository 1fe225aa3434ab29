#pragma once

// The gift-card list screens' one way to the repository: a page of the shop's gift cards,
// forwarded unchanged.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>

#include "app/common/network/base_response.h"
#include "app/data/models/gift_card.h"

namespace zelmora {

class GiftCardRepository;

class GiftCardInteractor {
 public:
  virtual ~GiftCardInteractor() = default;
  // `order` is "ASC" or "DESC"; `pageIndex` counts from 1.
  virtual QCoro::Task<BaseResponse<PaginationResponse<GiftCard>>> getGiftCards(QString filter,
                                                                               QString order,
                                                                               int pageIndex,
                                                                               int pageSize) = 0;
};

class GiftCardInteractorImpl final : public GiftCardInteractor {
 public:
  explicit GiftCardInteractorImpl(std::shared_ptr<GiftCardRepository> repository);
  QCoro::Task<BaseResponse<PaginationResponse<GiftCard>>> getGiftCards(QString filter,
                                                                       QString order, int pageIndex,
                                                                       int pageSize) override;

 private:
  std::shared_ptr<GiftCardRepository> repository_;
};

}  // namespace zelmora
