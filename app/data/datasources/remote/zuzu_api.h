#pragma once

// The net-café service on the shop's LAN: the info probe, the deduct (check or make) and the
// message to a customer's PC. Requests are signed forms built by the request records; they go
// through the main client's chain but never carry the shop API's bearer token, and a 401 from
// the service starts no token refresh.
//
// The address comes from the shop's payment settings, so it is outside input: anything but an
// http or https URL with a host (no user info, query or fragment) is refused with
// ZuzuAddressError before a request is made.

#include <QCoro/QCoroTask>
#include <memory>
#include <stdexcept>

#include "app/common/network/rest_api.h"
#include "app/data/models/zuzu_request.h"

namespace zelmora {

class ZuzuAddressError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZuzuApi {
 public:
  virtual ~ZuzuApi() = default;

  // The process-wide base URL, "http://" + ip + ":" + port; empty until set.
  static void setZuzuUrl(const QString& ip, int port);
  static QString zuzuUrl();
  // The process-wide signing key of the service; empty until set. Never logged.
  static void setServiceKey(const QString& key);
  static QString serviceKey();

  virtual QCoro::Task<ZuzuInfo> getZuzuInfo(QString baseUrl) = 0;
  // `form`: the signed request's JSON map, sent form-encoded in its key order.
  virtual QCoro::Task<ZuzuDeductRes> deduct(Json form, QString baseUrl) = 0;
  virtual QCoro::Task<ZuzuDeductRes> mess(Json form, QString baseUrl) = 0;
};

class ZuzuApiImpl final : public ZuzuApi, public RestApi {
 public:
  explicit ZuzuApiImpl(std::shared_ptr<HttpClient> client);

  QCoro::Task<ZuzuInfo> getZuzuInfo(QString baseUrl) override;
  QCoro::Task<ZuzuDeductRes> deduct(Json form, QString baseUrl) override;
  QCoro::Task<ZuzuDeductRes> mess(Json form, QString baseUrl) override;

  // Throws ZuzuAddressError unless `baseUrl` is an http or https URL with a host.
  static void checkAddress(const QString& baseUrl);

 private:
  HttpRequest formRequest(const QString& baseUrl, QString path, const Json* form) const;
};

}  // namespace zelmora
