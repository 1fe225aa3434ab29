/*
 * Sends the kiosk's sign-in requests and decodes their answers. The calls that check or change
 * something are POSTs carrying the caller's JSON body, while the profile request has no body. By
 * their result types, login yields the shops to choose from and selectShop then yields the login
 * result, as switchAccount does for another account. No state is kept here between these steps, so
 * storing what they return is up to the caller.
 */
#include "app/data/datasources/remote/auth_api.h"

#include "app/common/network/answer_decode.h"

namespace zelmora {

AuthApiImpl::AuthApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseListResponse<Shop>> AuthApiImpl::login(Json body) {
  // Designated initializers must follow the order in which RestCall declares its members, so
  // method, path and body cannot be swapped freely.
  const RestCall call{.method = "POST",
                      .path = QStringLiteral("/api/v1/auth/kiosk/login"),
                      .body = std::move(body)};
  // The decoder is recordList because the shops come in the list envelope; the other operations of
  // this class use the plain one.
  return decodeAnswer("AuthApi.login", send(call), answer_decode::recordList<Shop>);
}

QCoro::Task<BaseResponse<LoginRes>> AuthApiImpl::selectShop(Json body) {
  const RestCall call{.method = "POST",
                      .path = QStringLiteral("/api/v1/auth/kiosk/select-shop"),
                      .body = std::move(body)};
  const Json json = co_await send(call);
  co_return BaseResponse<LoginRes>::fromJson(json);
}

QCoro::Task<BaseResponse<LoginRes>> AuthApiImpl::switchAccount(Json body) {
  const RestCall call{.method = "POST",
                      .path = QStringLiteral("/api/v1/auth/kiosk/switch-account"),
                      .body = std::move(body)};
  const Json json = co_await send(call);
  co_return BaseResponse<LoginRes>::fromJson(json);
}

QCoro::Task<BaseResponse<VerifyManagerRes>> AuthApiImpl::verifyManager(Json body) {
  const RestCall call{.method = "POST",
                      .path = QStringLiteral("/api/v1/auth/kiosk/verify-manager"),
                      .body = std::move(body)};
  const Json json = co_await send(call);
  co_return BaseResponse<VerifyManagerRes>::fromJson(json);
}

QCoro::Task<BaseResponse<bool>> AuthApiImpl::verifyPassword(Json body) {
  const RestCall call{.method = "POST",
                      .path = QStringLiteral("/api/v1/auth/kiosk/verify"),
                      .body = std::move(body)};
  const Json json = co_await send(call);
  // The envelope's own success and the boolean in its data are separate results, and a caller
  // needs to look at both.
  co_return BaseResponse<bool>::fromJson(json);
}

QCoro::Task<BaseResponse<ProfileDto>> AuthApiImpl::getUserInfo() {
  // Nothing in this call names the user whose profile is wanted.
  const RestCall call{.path = QStringLiteral("/api/v1/auth/kiosk/profile")};
  const Json json = co_await send(call);
  co_return BaseResponse<ProfileDto>::fromJson(json);
}

}  // namespace zelmora
