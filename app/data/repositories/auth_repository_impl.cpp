/*
 * Joins the account API with the session stored on the device. The sign-in and verification calls
 * send the request as JSON and return the answer without storing anything, so the caller saves the
 * token, shop and user cache through the separate save methods. Coroutines hold their own shared
 * pointer across each await, while the plain getters read through the members directly.
 */
#include "app/data/repositories/auth_repository_impl.h"

#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/auth_api.h"

namespace zelmora {

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<AuthApi> api,
                                       std::shared_ptr<DataManager> data,
                                       std::shared_ptr<DataManagerTokenStorage> tokens)
    : api_(std::move(api)), data_(std::move(data)), tokens_(std::move(tokens)) {}

// The request is taken by value, so it lives in the coroutine frame until the call completes.
QCoro::Task<BaseListResponse<Shop>> AuthRepositoryImpl::login(LoginRequest request) {
  auto api = api_;
  co_return co_await api->login(request.toJson());
}

QCoro::Task<BaseResponse<LoginRes>> AuthRepositoryImpl::selectShop(SelectShopRequest request) {
  auto api = api_;
  co_return co_await api->selectShop(request.toJson());
}

QCoro::Task<BaseResponse<ProfileDto>> AuthRepositoryImpl::getUserInfo() {
  auto api = api_;
  co_return co_await api->getUserInfo();
}

QCoro::Task<BaseResponse<LoginRes>> AuthRepositoryImpl::switchAccount(
    SwitchAccountRequest request) {
  auto api = api_;
  co_return co_await api->switchAccount(request.toJson());
}

QCoro::Task<BaseResponse<bool>> AuthRepositoryImpl::verifyPassword(VerifyPasswordRequest request) {
  auto api = api_;
  co_return co_await api->verifyPassword(request.toJson());
}

QCoro::Task<BaseResponse<VerifyManagerRes>> AuthRepositoryImpl::verifyManager(
    VerifyPasswordRequest request) {
  auto api = api_;
  co_return co_await api->verifyManager(request.toJson());
}

QCoro::Task<> AuthRepositoryImpl::saveToken(QString accessToken) {
  // The copy made in the condition keeps the token storage alive during the write. This branch
  // returns early so that the token is not written a second time below.
  if (auto tokens = tokens_) {
    co_await tokens->writeAccessToken(accessToken);  // memory and store in step
    co_return;
  }
  auto data = data_;
  co_await data->writeAccessToken(std::move(accessToken));
}

// Reads from the store whether or not a token storage was given; saveToken updates the store on
// both of its paths.
QCoro::Task<std::optional<QString>> AuthRepositoryImpl::getAccessToken() {
  auto data = data_;
  co_return co_await data->readAccessToken();
}

QCoro::Task<bool> AuthRepositoryImpl::isLoggedIn() {
  auto data = data_;
  const std::optional<QString> token = co_await data->readAccessToken();
  // Only the presence of a stored token counts: its expiry is not examined and the server is not
  // asked.
  co_return token.has_value();
}

std::optional<Shop> AuthRepositoryImpl::getShop() {
  return data_->getShop();
}

QCoro::Task<> AuthRepositoryImpl::saveShop(Shop shop) {
  auto data = data_;
  co_await data->saveShop(std::move(shop));
}

std::optional<UserCache> AuthRepositoryImpl::getUserCache() {
  return data_->preferences().getUserCache();
}

QCoro::Task<> AuthRepositoryImpl::saveUserCache(UserCache cache) {
  auto data = data_;
  co_await data->preferences().saveUserCache(std::move(cache));
}

DeviceInformation AuthRepositoryImpl::getDeviceInfo() {
  return data_->preferences().getDeviceInfo();
}

// A plain function, so the caller has nothing to await. The user cache and the device information
// are not cleared here.
void AuthRepositoryImpl::logout() {
  data_->deleteAccessToken();
  data_->deleteRefreshToken();
  // Null when the repository was built on the store alone; otherwise the copy in memory has to go
  // too, or later requests could still carry the old token.
  if (tokens_) tokens_->forget();
  // Started, not awaited: the logout returns at once; the box store absorbs its own errors.
  data_->removeShop();
  data_->preferences().removeKitchenPrintFailures();
}

}  // namespace zelmora
