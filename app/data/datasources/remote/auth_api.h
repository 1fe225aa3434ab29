/*
 * Declares the sign-in operations as an interface and its implementation over RestApi. Callers
 * build the request JSON, pass it in by value and await an envelope whose type tells which step
 * they have completed.
 */
#pragma once

// Kiosk sign-in: login, shop choice, account switch, manager and password checks, profile.
// Bodies are the JSON maps of the request records, sent unchanged.

#include <QCoro/QCoroTask>
#include <memory>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/login_res.h"
#include "app/data/models/shop.h"

namespace zelmora {

class AuthApi {
 public:
  virtual ~AuthApi() = default;
  // Gives a list of shops and not a LoginRes; that comes from selectShop.
  virtual QCoro::Task<BaseListResponse<Shop>> login(Json body) = 0;
  virtual QCoro::Task<BaseResponse<LoginRes>> selectShop(Json body) = 0;
  virtual QCoro::Task<BaseResponse<LoginRes>> switchAccount(Json body) = 0;
  virtual QCoro::Task<BaseResponse<VerifyManagerRes>> verifyManager(Json body) = 0;
  // Answers with a bare boolean, where verifyManager returns a record.
  virtual QCoro::Task<BaseResponse<bool>> verifyPassword(Json body) = 0;
  virtual QCoro::Task<BaseResponse<ProfileDto>> getUserInfo() = 0;
};

// Adds no fields: the client and base URL are handed to RestApi, whose send carries the requests.
class AuthApiImpl final : public AuthApi, public RestApi {
 public:
  explicit AuthApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseListResponse<Shop>> login(Json body) override;
  QCoro::Task<BaseResponse<LoginRes>> selectShop(Json body) override;
  QCoro::Task<BaseResponse<LoginRes>> switchAccount(Json body) override;
  QCoro::Task<BaseResponse<VerifyManagerRes>> verifyManager(Json body) override;
  QCoro::Task<BaseResponse<bool>> verifyPassword(Json body) override;
  QCoro::Task<BaseResponse<ProfileDto>> getUserInfo() override;
};

}  // namespace zelmora
