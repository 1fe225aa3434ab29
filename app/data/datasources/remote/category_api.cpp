/*
 * Turns optional filters into query parameters for the catalogue's categories and menus, then
 * decodes the list envelope. Both methods pass through fetchAnswer and decodeAnswer, and await the
 * result inside their own coroutine.
 */
#include "app/data/datasources/remote/category_api.h"

#include "app/common/network/answer_decode.h"

namespace zelmora {

CategoryApiImpl::CategoryApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseListResponse<Category>> CategoryApiImpl::getCategories(
    std::optional<QString> shopId, std::optional<std::vector<ChannelEnum>> channels,
    std::optional<QString> filter) {
  RestCall call{.path = QStringLiteral("/api/v1/kiosk/catalog/categories")};
  call.query.add(QStringLiteral("shopId"), shopId);
  // One "channels[]" entry is added per channel, in the vector's order: two channels give two
  // entries under the same key. An empty vector adds none, so it sends the same query as no vector
  // at all.
  if (channels)
    for (const ChannelEnum channel : *channels)
      call.query.add(QStringLiteral("channels[]"), toJson(channel));
  call.query.add(QStringLiteral("filter"), filter);
  co_return co_await decodeAnswer("CategoryApi.getCategories", fetchAnswer(call),
                                  answer_decode::recordList<Category>);
}

QCoro::Task<BaseListResponse<HomeMenu>> CategoryApiImpl::getMenus(std::optional<QString> shopId) {
  RestCall call{.path = QStringLiteral("/api/v1/kiosk/catalog/menus")};
  call.query.add(QStringLiteral("shopId"), shopId);
  co_return co_await decodeAnswer("CategoryApi.getMenus", fetchAnswer(call),
                                  answer_decode::recordList<HomeMenu>);
}

}  // namespace zelmora
