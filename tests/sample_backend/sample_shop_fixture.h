// A sample shop over the repository's sample data with a clock the test moves, and helpers
// that send one request and read the answer through the client's own envelopes.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/network/base_response.h"
#include "app/data/models/login_res.h"
#include "sample_backend/control.h"
#include "sample_backend/sample_shop.h"
#include "tests/support/test_paths.h"

namespace zelmora_test {

using sample_backend::HttpRequest;
using sample_backend::HttpResponse;
using zelmora::Json;

// The repository's sample data, read once per process (reading and decoding the files was a
// third of each test's set-up); every call hands out a copy of its own.
inline sample_backend::SampleData sampleData() {
  static const sample_backend::SampleData loaded =
      sample_backend::SampleData::load(zelmora_test::sourcePath(u"sample_backend/data"));
  return loaded;
}

struct Published {
  QString topic;
  Json message;
};

class SampleShopTest : public ::testing::Test {
 protected:
  static constexpr qint64 kStart = 1'767'225'600'000;  // 2026-01-01T00:00:00Z
  static constexpr int kLifetimeSeconds = 60;

  qint64 nowMs = kStart;
  std::vector<Published> published;
  std::unique_ptr<sample_backend::SampleShop> shop;

  void SetUp() override {
    sample_backend::SampleShop::Options options;
    options.accessTokenLifetime = std::chrono::seconds(kLifetimeSeconds);
    options.refreshWindow = std::chrono::hours(1);
    options.now = [this] { return nowMs; };
    shop = std::make_unique<sample_backend::SampleShop>(sampleData(), options);
    shop->setPublisher([this](const QString& topic, const QByteArray& payload) {
      published.push_back({topic, zelmora::parseJson(payload.toStdString())});
    });
  }

  HttpResponse send(const char* method, const char* target, const std::string& body = {},
                    const QByteArray& token = {}) {
    return shop->handle(request(method, target, body, token));
  }
  // The same on the customer service's host.
  HttpResponse sendCrm(const char* method, const char* target, const std::string& body = {},
                       const QByteArray& token = {}) {
    return shop->handleCrm(request(method, target, body, token));
  }

  static HttpRequest request(const char* method, const char* target, const std::string& body,
                             const QByteArray& token) {
    HttpRequest request;
    request.method = method;
    const QByteArray t(target);
    const qsizetype q = t.indexOf('?');
    request.path = q < 0 ? t : t.left(q);
    request.query = q < 0 ? QByteArray() : t.mid(q + 1);
    if (!token.isEmpty()) request.headers.emplace_back("Authorization", "Bearer " + token);
    request.body = QByteArray::fromStdString(body);
    request.peerAddress = QStringLiteral("127.0.0.1");
    return request;
  }

  // A control command of the running backend, with its run key.
  HttpResponse controlCommand(const Json& body) {
    HttpRequest request;
    request.method = "POST";
    request.path = sample_backend::kControlPath;
    request.headers.emplace_back(sample_backend::kControlKeyHeader, "run-key");
    request.body = QByteArray::fromStdString(body.dump());
    return sample_backend::handleControl(*shop, request, "run-key");
  }

  static Json json(const HttpResponse& response) {
    return zelmora::parseJson(response.body.toStdString());
  }

  // The error body as the client reads it.
  static zelmora::NetworkError error(const HttpResponse& response) {
    return zelmora::NetworkError::fromJson(json(response));
  }

  QByteArray signIn(const char* phone = "0901000001", const char* pin = "111111",
                    const char* shopId = "shop-hcm") {
    const auto response = send(
        "POST", "/api/v1/auth/kiosk/select-shop",
        Json{
            {"brandCode", "ZELCAFE"}, {"phoneNumber", phone}, {"password", pin}, {"shopId", shopId}}
            .dump());
    EXPECT_EQ(response.status, 200) << response.body.toStdString();
    const auto login = zelmora::BaseResponse<zelmora::LoginRes>::fromJson(json(response));
    if (!login.data || !login.data->token) return {};
    return login.data->token->toLatin1();
  }
};

}  // namespace zelmora_test
