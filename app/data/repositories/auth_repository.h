#pragma once

// Sign-in on the server, and the session's local side: the access token, the current shop, the
// user cache and the device identity. Server failures reach the caller unchanged.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

#include "app/common/network/base_response.h"
#include "app/data/models/device_information.h"
#include "app/data/models/login_res.h"
#include "app/data/models/requests/session_requests.h"
#include "app/data/models/shop.h"
#include "app/data/models/user_cache.h"

namespace zelmora {

class AuthRepository {
 public:
  virtual ~AuthRepository() = default;

  virtual QCoro::Task<BaseListResponse<Shop>> login(LoginRequest request) = 0;
  virtual QCoro::Task<BaseResponse<LoginRes>> selectShop(SelectShopRequest request) = 0;
  virtual QCoro::Task<BaseResponse<ProfileDto>> getUserInfo() = 0;
  virtual QCoro::Task<BaseResponse<LoginRes>> switchAccount(SwitchAccountRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> verifyPassword(VerifyPasswordRequest request) = 0;
  virtual QCoro::Task<BaseResponse<VerifyManagerRes>> verifyManager(
      VerifyPasswordRequest request) = 0;

  // Completes when the token store has written it.
  virtual QCoro::Task<> saveToken(QString accessToken) = 0;
  virtual QCoro::Task<std::optional<QString>> getAccessToken() = 0;
  // True when an access token is stored, even an empty one.
  virtual QCoro::Task<bool> isLoggedIn() = 0;
  virtual std::optional<Shop> getShop() = 0;
  // Stores the shop and marks it current; a box-store error reaches the caller.
  virtual QCoro::Task<> saveShop(Shop shop) = 0;
  virtual std::optional<UserCache> getUserCache() = 0;
  virtual QCoro::Task<> saveUserCache(UserCache cache) = 0;
  virtual DeviceInformation getDeviceInfo() = 0;
  // The local side of a logout: both tokens, the current-shop mark (the shop records stay) and
  // the kitchen print failures are removed. Returns at once.
  virtual void logout() = 0;
};

}  // namespace zelmora
