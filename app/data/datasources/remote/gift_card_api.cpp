/*
 * Builds the gift card requests and hands each to RestApi's send, then has the answer decoded into
 * the record type the method names. The text passed to decodeAnswer labels the call.
 */
#include "app/data/datasources/remote/gift_card_api.h"

#include "app/common/network/answer_decode.h"
#include "app/common/utils/log_redactor.h"

namespace zelmora {

GiftCardApiImpl::GiftCardApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<PaginationResponse<GiftCard>>> GiftCardApiImpl::getGiftCards(
    int pageIndex, std::optional<QString> order, std::optional<QString> filter) {
  RestCall call{.path = QStringLiteral("/api/v1/kiosk/gift-card")};
  // The page size is the interface's constant, 20, not a caller's choice; `pageIndex` passes
  // through unchanged, with no range check here.
  call.query.add(QStringLiteral("pageSize"), kPageSize)
      .add(QStringLiteral("pageIndex"), pageIndex)
      .add(QStringLiteral("order"), order)
      .add(QStringLiteral("filter"), filter);
  co_return co_await decodeAnswer("GiftCardApi.getGiftCards", send(call),
                                  answer_decode::record<PaginationResponse<GiftCard>>);
}

QCoro::Task<BaseResponse<GiftCardCode>> GiftCardApiImpl::getGiftCardCode(QString code) {
  // The redeem code spends the card: it never reaches a log line.
  const QString base = QStringLiteral("/api/v1/kiosk/gift-card/gift-card-code/");
  // Both paths start from the same base, so the logged one still shows which route was called,
  // with the mask standing where the encoded code is.
  const RestCall call{.path = base + pathParam(code), .loggedPath = base + LogRedactor::mask()};
  co_return co_await decodeAnswer("GiftCardApi.getGiftCardCode", send(call),
                                  answer_decode::record<GiftCardCode>);
}

}  // namespace zelmora
