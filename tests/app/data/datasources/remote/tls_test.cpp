// Certificates are verified in the ordinary way: an unknown issuer fails the call, and a CA
// added through the configuration is trusted. The certificate is made at test time.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslSocket>

#include "app/common/network/app_http_overrides.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

class TlsTest : public NetworkFixture {
 protected:
  void SetUp() override {
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    ASSERT_TRUE(dir_.isValid());
    QProcess openssl;
    // The client connects by IP address, so the certificate must name that address in
    // subjectAltName or the host check would fail even with a trusted issuer. -nodes leaves the
    // key unencrypted, so QSslKey can read it without a passphrase.
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                   dir_.filePath("key.pem"), "-out", dir_.filePath("cert.pem")});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    QFile certFile(dir_.filePath("cert.pem"));
    QFile keyFile(dir_.filePath("key.pem"));
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    certificate_ = QSslCertificate(certFile.readAll(), QSsl::Pem);
    key_ = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    // Neither Qt constructor reports unreadable input by itself; the result is just a null object.
    ASSERT_FALSE(certificate_.isNull());
    ASSERT_FALSE(key_.isNull());
  }
  void TearDown() override { AppHttpOverrides::install({}); }

  QTemporaryDir dir_;
  QSslCertificate certificate_;
  QSslKey key_;
};

TEST_F(TlsTest, UnknownIssuerFailsAsABadCertificate) {
  HttpTestServer secure;
  secure.useTls(certificate_, key_);
  // The route exists, so only the certificate can make this call fail.
  secure.route("GET", "/api/v1/kiosk/profile", CannedResponse::json(200, "{}"));
  tokens->access = QStringLiteral("access-A");
  auto client = DioClient::setup(services(), {.url = secure.baseUrl()});
  try {
    runTask(client->fetch(request("GET", "/api/v1/kiosk/profile")));
    FAIL() << "an untrusted certificate must fail the call";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::badCertificate);
    EXPECT_FALSE(error.response());
  }
  EXPECT_TRUE(secure.requests().empty());  // nothing, the token least of all, was sent
}

TEST_F(TlsTest, CaInstalledThroughTheConfigurationIsTrusted) {
  HttpTestServer secure;
  secure.useTls(certificate_, key_);
  secure.route("GET", "/api/v1/kiosk/profile", CannedResponse::json(200, R"({"ok":1})"));
  // A self-signed certificate is its own issuer, so it can be installed as the CA.
  AppHttpOverrides::install({.extraCaCertificates = {certificate_}});
  auto client = DioClient::setup(services(), {.url = secure.baseUrl()});
  const HttpResponse response = runTask(client->fetch(request("GET", "/api/v1/kiosk/profile")));
  EXPECT_EQ(response.body, QByteArray(R"({"ok":1})"));
  ASSERT_EQ(secure.requests().size(), 1u);
  EXPECT_EQ(secure.requests()[0].header("device-id"), QByteArray("dev-1"));
}

}  // namespace
