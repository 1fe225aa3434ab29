#include "app/common/network/app_http_overrides.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QSslSocket>

namespace zelmora {
namespace {

struct OverridesState {
  AppHttpOverrides::Options options;
  // Owned by the application object, so it goes while Qt is still alive (a static destroyed
  // after the application would strand the connections it still holds).
  QPointer<QNetworkAccessManager> manager;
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
    s.manager = new QNetworkAccessManager(QCoreApplication::instance());
    s.manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  }
  return s.manager.data();
}

QSslConfiguration AppHttpOverrides::sslConfiguration() {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!state().options.extraCaCertificates.isEmpty())
    config.addCaCertificates(state().options.extraCaCertificates);
  return config;
}

}  // namespace zelmora
