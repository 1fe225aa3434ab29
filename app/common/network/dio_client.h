#pragma once

// Makes the application's HTTP clients: "pos" for the shop operator's API (401 handling on)
// and "crm" for the customer API (off), both with the same interceptor chain.

#include <QtNetwork/QSslConfiguration>
#include <chrono>
#include <memory>
#include <optional>

#include "app/common/network/auth_interceptor.h"
#include "app/common/network/http_client.h"

class QNetworkAccessManager;

namespace zelmora {

class ServerReachability;

struct NetworkServices {
  QString defaultBaseUrl;  // the environment's base URL
  AuthContext auth;
  QNetworkAccessManager* network = nullptr;    // none: the process-wide manager
  std::optional<QSslConfiguration> ssl;        // none: the process-wide TLS settings
  ServerReachability* reachability = nullptr;  // none: the process-wide one
  // No byte for this long ends a call; tests shorten them.
  std::chrono::milliseconds callTimeout = HttpClient::kCallTimeout;
  std::chrono::milliseconds personWaitTimeout = HttpClient::kPersonWaitTimeout;
  std::chrono::milliseconds connectionWaitTimeout = HttpClient::kConnectionWaitTimeout;
};

class DioClient {
 public:
  struct Args {
    std::optional<QString> url;  // none: the environment's base URL
    bool handleUnauthorized = true;
    // A service that shares the main API's sign-in: its 401 is renewed at this address (the
    // main API's), with the same single renewal, and only a refused renewal ends the session.
    std::optional<QString> renewAt;
  };

  // Chain: ReachabilityInterceptor, AuthInterceptor, ShiftInterceptor, LoggerInterceptor.
  static std::shared_ptr<HttpClient> setup(const NetworkServices& services, Args args);
  static std::shared_ptr<HttpClient> setup(const NetworkServices& services) {
    return setup(services, Args{});
  }
};

}  // namespace zelmora
