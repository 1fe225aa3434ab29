/*
 * Builds an HttpClient from the shared services, with each call's own arguments taking precedence,
 * and attaches its interceptors in the order in which both their request steps and their error
 * steps will run.
 */
#include "app/common/network/dio_client.h"

#include "app/common/network/logger_interceptor.h"
#include "app/common/network/server_reachability.h"
#include "app/common/network/shift_interceptor.h"

namespace zelmora {

std::shared_ptr<HttpClient> DioClient::setup(const NetworkServices& services, Args args) {
  auto client = std::make_shared<HttpClient>(
      HttpClient::Options{.baseUrl = args.url.value_or(services.defaultBaseUrl),
                          .timeout = services.callTimeout,
                          .personTimeout = services.personWaitTimeout,
                          .connectionWaitTimeout = services.connectionWaitTimeout,
                          .network = services.network,
                          .ssl = services.ssl});
  // First, so that it sees the transport's own failure before a refresh or a replay.
  client->addInterceptor(std::make_shared<ReachabilityInterceptor>(
      services.reachability ? *services.reachability : ServerReachability::process()));
  auto auth = std::make_shared<AuthInterceptor>(*client, args.handleUnauthorized, services.auth);
  // Set before the std::move below, which leaves auth empty.
  if (args.renewAt) auth->renewAtMainApi(*args.renewAt);
  client->addInterceptor(std::move(auth));
  // Its error step comes after the AuthInterceptor's, so it sees only the failures that one passes
  // on; a call resolved or rejected there never gets here.
  client->addInterceptor(std::make_shared<ShiftInterceptor>(services.auth.session));
  client->addInterceptor(std::make_shared<LoggerInterceptor>());
  return client;
}

}  // namespace zelmora
