#pragma once

#include <memory>

#include "app/data/repositories/auth_repository.h"

namespace zelmora {

class AuthApi;
class DataManager;
class DataManagerTokenStorage;

class AuthRepositoryImpl final : public AuthRepository {
 public:
  // `tokens`: the request pipeline's view of the tokens; a sign-in and a logout go through it
  // so that the next request carries the new token (or none). None: the store alone.
  AuthRepositoryImpl(std::shared_ptr<AuthApi> api, std::shared_ptr<DataManager> data,
                     std::shared_ptr<DataManagerTokenStorage> tokens = nullptr);

  QCoro::Task<BaseListResponse<Shop>> login(LoginRequest request) override;
  QCoro::Task<BaseResponse<LoginRes>> selectShop(SelectShopRequest request) override;
  QCoro::Task<BaseResponse<ProfileDto>> getUserInfo() override;
  QCoro::Task<BaseResponse<LoginRes>> switchAccount(SwitchAccountRequest request) override;
  QCoro::Task<BaseResponse<bool>> verifyPassword(VerifyPasswordRequest request) override;
  QCoro::Task<BaseResponse<VerifyManagerRes>> verifyManager(VerifyPasswordRequest request) override;

  QCoro::Task<> saveToken(QString accessToken) override;
  QCoro::Task<std::optional<QString>> getAccessToken() override;
  QCoro::Task<bool> isLoggedIn() override;
  std::optional<Shop> getShop() override;
  QCoro::Task<> saveShop(Shop shop) override;
  std::optional<UserCache> getUserCache() override;
  QCoro::Task<> saveUserCache(UserCache cache) override;
  DeviceInformation getDeviceInfo() override;
  void logout() override;

 private:
  std::shared_ptr<AuthApi> api_;
  std::shared_ptr<DataManager> data_;
  std::shared_ptr<DataManagerTokenStorage> tokens_;
};

}  // namespace zelmora
