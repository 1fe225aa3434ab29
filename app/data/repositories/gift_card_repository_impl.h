/*
 * Declares the gift card repository, which holds nothing but its API.
 */
#pragma once

#include <memory>

#include "app/data/repositories/gift_card_repository.h"

namespace zelmora {

class GiftCardApi;

class GiftCardRepositoryImpl final : public GiftCardRepository {
 public:
  explicit GiftCardRepositoryImpl(std::shared_ptr<GiftCardApi> api);

  // pageSize is here only to match the interface; the implementation ignores it.
  QCoro::Task<BaseResponse<PaginationResponse<GiftCard>>> getGiftCards(
      std::optional<QString> filter, std::optional<QString> order, int pageIndex,
      int pageSize) override;
  QCoro::Task<BaseResponse<GiftCardCode>> getGiftCardCode(QString id) override;

 private:
  // Must not be null; both methods call through it unchecked.
  std::shared_ptr<GiftCardApi> api_;
};

}  // namespace zelmora
