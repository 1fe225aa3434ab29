// A table of REST operations run against the rig: each row names the verb, the path, the query
// and body bytes the operation must send, and the call that should send them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/common/network/base_response.h"
#include "network_fixture.h"

namespace zelmora_test {

struct ApiCase {
  const char* name;
  QByteArray method;
  QByteArray path;   // as sent, still percent-encoded
  QByteArray query;  // as sent; empty: none
  QByteArray body;   // exact bytes; empty: no body and no content type
  std::function<QCoro::Task<>()> call;
};

class ApiTableFixture : public NetworkFixture {
 protected:
  ApiTableFixture() { tokens->access = QStringLiteral("access-A"); }

  // Every row answered with a bare successful envelope.
  void runTable(const std::vector<ApiCase>& cases) {
    for (const ApiCase& c : cases) {
      SCOPED_TRACE(c.name);
      server.clearRequests();
      server.route(c.method, c.path, CannedResponse::json(200, R"({"isSuccess":true})"));
      runTask(c.call());
      ASSERT_EQ(server.requests().size(), 1u);
      const RecordedRequest& sent = server.requests().back();
      EXPECT_EQ(sent.method, c.method);
      EXPECT_EQ(sent.path, c.path);
      EXPECT_EQ(sent.query, c.query);
      EXPECT_EQ(sent.body, c.body);
      if (c.body.isEmpty())
        EXPECT_FALSE(sent.header("Content-Type"));
      else
        EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
      EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer access-A"));
    }
  }

  // The operation's answer `body` (status 200) must fail as a JsonError that names it.
  template <class Call>
  void expectNamedFailure(const QByteArray& method, const QByteArray& path, const QByteArray& body,
                          const std::string& operation, Call call) {
    SCOPED_TRACE(operation + " answered " + body.toStdString());
    server.route(method, path, CannedResponse::json(200, body));
    try {
      runTask(call());
      ADD_FAILURE() << "a body that does not fit was taken as an answer";
    } catch (const zelmora::JsonError& error) {
      EXPECT_NE(std::string(error.what()).find(operation), std::string::npos) << error.what();
    }
  }

  // An error status reaches the caller as an HttpError whose body reads as the server's error.
  template <class Call>
  void expectServerError(const QByteArray& method, const QByteArray& path, Call call) {
    server.route(
        method, path,
        CannedResponse::json(400, R"({"code":400,"error":"bad_request","message":"Nope"})"));
    try {
      runTask(call());
      ADD_FAILURE() << "an error status was taken as an answer";
    } catch (const zelmora::HttpError& error) {
      EXPECT_EQ(error.statusCode(), 400);
      ASSERT_TRUE(error.response());
      const auto body = zelmora::NetworkError::fromJson(error.response()->data());
      EXPECT_EQ(body.message, QString("Nope"));
      EXPECT_EQ(body.error, QString("bad_request"));
    }
  }
};

// Wraps an operation call as a table row's call.
// (The task is named first: g++ 12 miscompiles a string-literal argument inside co_await.)
#define API_CALL(...)         \
  [&]() -> QCoro::Task<> {    \
    auto task = __VA_ARGS__;  \
    co_await std::move(task); \
  }

}  // namespace zelmora_test
