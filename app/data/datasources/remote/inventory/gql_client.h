#pragma once

// The client of the inventory GraphQL endpoint: one POST per operation through the HTTP
// pipeline, whose interceptors are the links in this order: authorisation, tenant header,
// request log line, then the transport's own headers. A 401 waits for the process's one token
// refresh (at the shop API, never at this endpoint) and replays the operation once. A refresh
// the server refuses ends the session through the shop API's one sign-out (the call that ran it
// signs out, the others only fail); a refresh that could not be had is this call's failure. No
// cache: every operation goes to the network.
//
// The tenant header is "x-tenant-id" from the token's "tenantId" claim, else the signed-in user's
// tenant from InventoryTenantSource, read per request. Redirects are not followed. Every failure
// ends in the GqlResult (GraphQL errors, or a network, server, unreadable or other failure). The
// operations (namespace inventory_gql) are each declared once as data in inventory_operations.cpp
// (GqlOperation: kind, name, variables, root field, typed selection), from which come both the
// printed document and the strict check of its answer; run<Operation>(client, variables) gives a
// GqlOperationResult whose parsedData() (normalised JSON: the selected keys in order, __typename
// last) throws GqlParseError with the path. Inputs and variables keep presence with GqlField<T>
// (absent, present null, value).

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtNetwork/QSslConfiguration>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/network/auth_interceptor.h"
#include "app/data/datasources/remote/inventory/gql_result.h"

class QNetworkAccessManager;

namespace zelmora {

class HttpClient;

class GqlClient {
 public:
  static constexpr std::chrono::milliseconds kTimeout{5000};
  // The logging category of the request line; off unless QT_LOGGING_RULES turns it on.
  static constexpr const char* kLogCategory = "InventoryGQL";

  struct Options {
    QString endpoint;
    std::shared_ptr<TokenStorage> tokens;
    // The signed-in user's tenant, read for each request; sent when the token names none.
    std::function<std::optional<QString>()> defaultTenant;
    // The shop API, where the token refresh goes.
    QString refreshBaseUrl;
    // Told when a refused refresh ends the session; none: the session is not ours to end.
    std::shared_ptr<SessionSignals> session;
    std::shared_ptr<AuthSharedState> shared = AuthSharedState::process();
    std::chrono::milliseconds timeout = kTimeout;
    std::chrono::milliseconds refreshTimeout = AuthInterceptor::kRefreshTimeout;
    QNetworkAccessManager* network = nullptr;  // none: the process-wide manager
    std::optional<QSslConfiguration> ssl;
  };

  explicit GqlClient(Options options);
  ~GqlClient();
  GqlClient(const GqlClient&) = delete;
  GqlClient& operator=(const GqlClient&) = delete;

  const QString& endpoint() const { return options_.endpoint; }

  // `variables` an object; null sends {}.
  QCoro::Task<GqlResult> query(QString document, Json variables = Json());
  QCoro::Task<GqlResult> mutate(QString document, Json variables = Json());

  // The body as sent: {"operationName":null,"variables":{…},"query":"…"}.
  static QByteArray requestBody(const QString& document, const Json& variables);
  // An answer's body as a result: "errors", when not empty, replace the data.
  static GqlResult readAnswer(const QByteArray& body);

 private:
  QCoro::Task<GqlResult> run(QString document, Json variables);

  Options options_;
  std::shared_ptr<HttpClient> http_;
};

}  // namespace zelmora
