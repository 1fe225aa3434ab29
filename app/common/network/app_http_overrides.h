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

  // The TLS settings of every HTTPS and secure WebSocket connection: the system's trusted
  // authorities plus the installed extras, peer verification on.
  static QSslConfiguration sslConfiguration();
};

}  // namespace zelmora
