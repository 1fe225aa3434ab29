// The programs these tests start run under the network guard (tests/support/network_guard.h,
// preloaded): a look-up or connection off this machine is refused there and noted, and the
// run fails on any such note but the one the production flavour makes by design (its
// connectivity check resolves its well-known host; refused here, it never leaves).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include "tests/support/test_paths.h"

namespace zelmora_test {

// Where the programs of this test process note what the guard refused.
inline QString networkGuardLog() {
  return QDir::temp().filePath(
      QStringLiteral("zelmora-network-guard-%1.log").arg(QCoreApplication::applicationPid()));
}

inline void guardNetwork(QProcessEnvironment& env) {
  const QString preload = env.value(QStringLiteral("LD_PRELOAD"));
  env.insert(QStringLiteral("LD_PRELOAD"),
             zelmora_test::binPath(u"" ZELMORA_NETWORK_GUARD) +
                 (preload.isEmpty() ? QString() : QStringLiteral(" ") + preload));
  env.insert(QStringLiteral("ZELMORA_NETWORK_GUARD_LOG"), networkGuardLog());
  // A sanitizer build wants its runtime first; the guard before it is fine.
  const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             (asan.isEmpty() ? QString() : asan + QStringLiteral(":")) +
                 QStringLiteral("verify_asan_link_order=0"));
}

// The arguments that keep the program's print relay on loopback, on a port of its own: left to
// itself it binds the machine's only private address, and no test listens on the network.
inline QStringList loopbackRelayArguments() {
  QTcpServer probe;
  quint16 port = 19100;
  if (probe.listen(QHostAddress::LocalHost)) port = probe.serverPort();
  probe.close();
  return {QStringLiteral("--relay-address=127.0.0.1"), QStringLiteral("--relay-port=%1").arg(port)};
}

}  // namespace zelmora_test
