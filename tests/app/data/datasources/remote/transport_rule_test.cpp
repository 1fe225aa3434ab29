// Plain HTTP and WebSocket only on this machine (the local sample shop): a bearer token never
// travels in the clear to another host, and only a broker on this machine keeps its own port.
#include <gtest/gtest.h>

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/common/network/http_client.h"
#include "app/common/network/http_types.h"
#include "tests/support/task_runner.h"

using namespace zelmora;

namespace {

TEST(ServiceUrlRule, PlainTransportOnlyOnThisMachine) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://pos-api.zelmora.example", true},
      {"wss://mqtt.zelmora.example/mqtt", true},
      {"http://127.0.0.1:18480", true},
      {"http://127.8.9.10", true},
      {"ws://127.0.0.1:18483/mqtt", true},
      {"http://localhost:18480", true},
      {"http://[::1]:18480", true},
      {"http://192.168.1.20:18480", false},
      {"http://pos-api.zelmora.example", false},
      {"ws://mqtt.zelmora.example/mqtt", false},
      {"http://127.0.0.1.zelmora.example", false},
      {"ftp://127.0.0.1", false},
      {"/api/v1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isAllowedServiceUrl(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
}

TEST(ServiceUrlRule, OnlyABrokerOnThisMachineKeepsItsPort) {
  EXPECT_EQ(productionMqttOptions(QStringLiteral("ws://127.0.0.1:18483/mqtt")).brokerUrl.port(),
            18483);
  EXPECT_EQ(productionMqttOptions(QStringLiteral("ws://127.0.0.1/mqtt")).brokerUrl.port(), 443);
  EXPECT_EQ(productionMqttOptions(QStringLiteral("wss://mqtt.zelmora.example:8884/mqtt"))
                .brokerUrl.port(),
            443);
}

// Records what would go out and sends it to a closed loopback port instead, so a failing rule
// shows as a recorded URL and never reaches another host.
class RecordingNetwork : public QNetworkAccessManager {
 public:
  QList<QUrl> urls;

 protected:
  QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                               QIODevice* body) override {
    urls << request.url();
    QNetworkRequest local(request);
    local.setUrl(QUrl(QStringLiteral("http://127.0.0.1:1/")));
    return QNetworkAccessManager::createRequest(op, local, body);
  }
};

TEST(ServiceUrlRule, ABearerTokenIsNotSentOverPlainHttpToAnotherHost) {
  RecordingNetwork network;
  HttpClient client({.baseUrl = QStringLiteral("http://pos-api.zelmora.example"),
                     .timeout = std::chrono::milliseconds(2000),
                     .network = &network});
  HttpRequest request;
  request.path = QStringLiteral("/api/v1/auth/kiosk/profile");
  request.setHeader("Authorization", "Bearer secret-token");
  try {
    zelmora_test::runTask(client.fetch(request));
    ADD_FAILURE() << "the call must be refused";
  } catch (const HttpError& error) {
    EXPECT_TRUE(error.message().startsWith(u"Refusing to send credentials without TLS"))
        << error.message().toStdString();
    EXPECT_FALSE(error.message().contains(u"secret-token"));
    EXPECT_FALSE(error.response());
  }
  EXPECT_TRUE(network.urls.isEmpty());
}

}  // namespace
