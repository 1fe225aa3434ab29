#pragma once

// The process-wide source of HTTP connections. Every client of the process sends through the
// one network access manager made here, with ordinary certificate verification in force;
// extra trusted authorities (a test CA, a private deployment's CA) are added through the
// options, never by switching verification off.

#include <QtCore/QList>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

class QNetworkAccessManager;

namespace zelmora {

class AppHttpOverrides {
 public:
  struct Options {
    QList<QSslCertificate> extraCaCertificates;
  };

  // Installs the options for every connection made from now on. Called first thing at start.
  static void install(const Options& options = {});

  // The shared manager, made on first use in the calling (UI) thread.
  static QNetworkAccessManager* networkAccessManager();

  // A manager of the process's own (the shared one, the token refresh's), made in the UI
  // thread. It goes at the latest when the application object starts to go, while that object
  // is still whole: its HTTP thread hands every event through the application object, and one
  // still running while ~QCoreApplication clears it crashes the process on exit. The caller may
  // delete it sooner.
  static QNetworkAccessManager* newApplicationManager();

  // The TLS settings of every HTTPS and secure WebSocket connection: the system's trusted
  // authorities plus the installed extras, peer verification on.
  static QSslConfiguration sslConfiguration();
};

}  // namespace zelmora
