/*
 * Describes each of the two lists as a set of steps and hands them to cache_first::run, which
 * turns them into the stream the caller gets. The steps read and save through DataManager and
 * fetch through CategoryApi, while the two templates below convert between a bare list and its
 * envelope.
 */
#include "app/data/repositories/category_repository_impl.h"

#include "app/common/utils/shop_guard.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/category_api.h"
#include "app/data/repositories/cache_first.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// An answer without data counts as an empty list: nullopt gives 0 entries, not an error. The list
// is copied out, so the answer itself stays whole.
template <class T>
std::vector<T> listOf(const BaseListResponse<T>& answer) {
  return answer.data.value_or(std::vector<T>{});
}

// isSuccess is set by hand so that a stored list passes for a successful answer.
template <class T>
BaseListResponse<T> storedAnswer(std::vector<T> stored) {
  return BaseListResponse<T>{.data = std::move(stored), .isSuccess = true};
}

}  // namespace

CategoryRepositoryImpl::CategoryRepositoryImpl(std::shared_ptr<CategoryApi> api,
                                               std::shared_ptr<DataManager> data)
    : api_(std::move(api)), data_(std::move(data)) {}

Stream<BaseListResponse<Category>> CategoryRepositoryImpl::getCategories(QString shopId) {
  // The lambda holds copies of both pointers and of the shop id instead of `this`, so the steps
  // stay usable after the repository is gone.
  return cache_first::run<BaseListResponse<Category>, Category>([api = api_, data = data_, shopId] {
    reportMissingShopId(shopId, u"getCategories"_s);
    return cache_first::Steps<BaseListResponse<Category>, Category>{
        .read = [data, shopId] { return data->getCategories(shopId); },
        .wrap = &storedAnswer<Category>,
        .fetch = [api, shopId] { return api->getCategories(shopId); },
        .listOf = &listOf<Category>,
        .store =
            [data, shopId](std::vector<Category> categories) {
              return data->saveCategories(std::move(categories), shopId);
            }};
  });
}

Stream<BaseListResponse<HomeMenu>> CategoryRepositoryImpl::getMenus(QString shopId) {
  return cache_first::run<BaseListResponse<HomeMenu>, HomeMenu>([api = api_, data = data_, shopId] {
    reportMissingShopId(shopId, u"getMenus"_s);
    return cache_first::Steps<BaseListResponse<HomeMenu>, HomeMenu>{
        .read = [data, shopId] { return data->getMenus(shopId); },
        .wrap = &storedAnswer<HomeMenu>,
        .fetch = [api, shopId] { return api->getMenus(shopId); },
        .listOf = &listOf<HomeMenu>,
        .store =
            [data, shopId](std::vector<HomeMenu> menus) {
              return data->saveMenus(std::move(menus), shopId);
            }};
  });
}

}  // namespace zelmora
