// The inventory endpoint of a sample shop: requests sent straight to its handler as the
// manager, and the client's own operations over its HTTP pipeline on 127.0.0.1.
#pragma once

#include <gtest/gtest.h>

#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {

namespace gql = zelmora::inventory_gql;

// Sends GraphQL operations to the sample shop in two ways. Without a network, run() wraps an
// operation and its variables in a request body, and post() adds the headers and hands the request
// to the shop's handler; refusal() builds on run() to read an error key. With a network, the
// derived fixture puts the same handler behind an HTTP server on this machine and points a real
// client at it. SetUp runs from base to derived, since the manager's token is needed by both ways.
constexpr const char* kPath = "/inventory/graphql";

class SampleInventoryTest : public SampleShopTest {
 protected:
  // An empty token leaves the Authorization header out, and std::nullopt as the tenant leaves out
  // x-tenant-id, so a test can send a request without either.
  HttpResponse post(const Json& body, const QByteArray& token,
                    std::optional<QByteArray> tenant = QByteArray("tenant-zelcafe")) {
    HttpRequest request;
    request.method = "POST";
    request.path = kPath;
    if (!token.isEmpty()) request.headers.emplace_back("Authorization", "Bearer " + token);
    if (tenant) request.headers.emplace_back("x-tenant-id", *tenant);
    request.body = QByteArray::fromStdString(zelmora::dumpJson(body));
    return shop->handle(request);
  }
  Json run(const gql::GqlOperation& operation, Json variables = Json::object()) {
    const HttpResponse response =
        post({{"query", operation.document()}, {"variables", std::move(variables)}}, manager);
    // A refused operation is still answered with 200 and carries its key in "errors". A request
    // answered with another status has to go through post().
    EXPECT_EQ(response.status, 200) << response.body.toStdString();
    return json(response);
  }
  // The error key of a refused operation, or "" when it was not refused.
  std::string refusal(const gql::GqlOperation& operation, Json variables) {
    const Json body = run(operation, std::move(variables));
    return body.contains("errors") ? body["errors"][0]["message"].get<std::string>() : "";
  }

  struct RefusalCase {
    const char* name;
    // Held by reference, so the operation must outlive the case.
    const gql::GqlOperation& operation;
    Json variables;
    const char* key;
  };
  // Each operation is refused with its key.
  void expectRefusals(const std::vector<RefusalCase>& cases) {
    for (const RefusalCase& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(refusal(c.operation, c.variables), c.key);
    }
  }

  void SetUp() override {
    SampleShopTest::SetUp();
    manager = signIn();
  }

  QByteArray manager;
};

// The client's own operations over its HTTP pipeline.
class SampleInventoryClientTest : public SampleInventoryTest {
 protected:
  void SetUp() override {
    // Has to come first: it fills manager, which becomes the client's access token below.
    SampleInventoryTest::SetUp();
    server = std::make_unique<sample_backend::SampleHttpServer>(
        [this](const HttpRequest& request) { return shop->handle(request); });
    // Port 0 lets the system pick a free port, so port() is read after listen().
    ASSERT_TRUE(server->listen(0));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
    tokens->access = QString::fromLatin1(manager);
    client = std::make_shared<zelmora::GqlClient>(
        zelmora::GqlClient::Options{.endpoint = base + QLatin1String(kPath),
                                    .tokens = tokens,
                                    .defaultTenant = [] { return std::optional<QString>(); },
                                    .refreshBaseUrl = base,
                                    .shared = shared});
  }
  template <class Operation, class... Variables>
  Json parsed(const Variables&... variables) {
    const auto result = runTask(gql::run<Operation>(*client, variables...));
    // Checked before parsedData(), so that a failed parse is reported under the operation's name.
    if (result.hasException()) {
      ADD_FAILURE() << Operation::operation().name << ": "
                    << result.exception()->toString().toStdString();
      return {};
    }
    return *result.parsedData();
  }

  // Declared before the client, so it is destroyed after it.
  std::unique_ptr<sample_backend::SampleHttpServer> server;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  std::shared_ptr<zelmora::GqlClient> client;
};

}  // namespace zelmora_test
