#include "app/common/network/app_http_overrides.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QSslSocket>
#include <memory>

namespace zelmora {
namespace {

struct OverridesState {
  AppHttpOverrides::Options options;
  std::unique_ptr<QNetworkAccessManager> manager;
};

OverridesState& state() {
  static OverridesState s;
  return s;
}

}  // namespace

void AppHttpOverrides::install(const Options& options) {
  state().options = options;
}

QNetworkAccessManager* AppHttpOverrides::networkAccessManager() {
  auto& s = state();
  if (!s.manager) {
    s.manager = std::make_unique<QNetworkAccessManager>();
    s.manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  }
  return s.manager.get();
}

QSslConfiguration AppHttpOverrides::sslConfiguration() {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!state().options.extraCaCertificates.isEmpty())
    config.addCaCertificates(state().options.extraCaCertificates);
  return config;
}

}  // namespace zelmora
