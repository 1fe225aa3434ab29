#include "app/common/network/app_http_overrides.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslSocket>
#include <vector>

namespace zelmora {
namespace {

struct OverridesState {
  AppHttpOverrides::Options options;
  QPointer<QNetworkAccessManager> manager;
  // Every manager made by newApplicationManager that may still live. The application object
  // would delete them only as a QObject, after ~QCoreApplication has already cleared the
  // instance their threads still deliver through; a post routine runs first in that
  // destructor, and ends them (and waits for their threads) while the instance stands.
  std::vector<QPointer<QNetworkAccessManager>> managers;
  bool endRegistered = false;
};

OverridesState& state() {
  static OverridesState s;
  return s;
}

void endApplicationManagers() {
  auto& s = state();
  auto managers = std::move(s.managers);
  s.managers.clear();
  s.endRegistered = false;
  for (const auto& manager : managers) {
    // A call still waiting ends as cancelled before its manager deletes the reply under it:
    // otherwise its coroutine never resumes. Ending one may start another; a few rounds at most.
    for (int round = 0; manager && round < 4; ++round) {
      bool aborted = false;
      std::vector<QPointer<QNetworkReply>> replies;
      for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
        replies.emplace_back(reply);
      for (const auto& reply : replies) {
        if (!reply || reply->isFinished()) continue;
        reply->abort();
        aborted = true;
      }
      if (!aborted) break;
    }
    delete manager.data();
  }
}

}  // namespace

void AppHttpOverrides::install(const Options& options) {
  state().options = options;
}

QNetworkAccessManager* AppHttpOverrides::networkAccessManager() {
  auto& s = state();
  if (!s.manager) s.manager = newApplicationManager();
  return s.manager.data();
}

QNetworkAccessManager* AppHttpOverrides::newApplicationManager() {
  auto& s = state();
  auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
  manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  std::erase_if(s.managers, [](const auto& m) { return m.isNull(); });
  s.managers.emplace_back(manager);
  if (!s.endRegistered) {
    // Post routines run once per application object; the next one registers again.
    qAddPostRoutine(endApplicationManagers);
    s.endRegistered = true;
  }
  return manager;
}

QSslConfiguration AppHttpOverrides::sslConfiguration() {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!state().options.extraCaCertificates.isEmpty())
    config.addCaCertificates(state().options.extraCaCertificates);
  return config;
}

}  // namespace zelmora
