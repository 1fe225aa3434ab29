/*
 * Finds printers by trying every host number of a subnet at the same time and collecting those
 * that accept. The attempts share one Scan object: each ends through finish, which lowers the open
 * count, and the last one starts the wake timer that resumes the waiting coroutine. Everything is
 * driven by Qt signals, so the calling thread needs a running event loop.
 */
#include "printer_bridge/src/utils/network_analyzer.h"

#include <QtCore/QMap>
#include <QtCore/QMetaEnum>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>
#include <memory>

#include <QCoro/QCoroTimer>

#include "printer_bridge/src/utils/log_hook.h"

namespace printer_bridge {
namespace {

NetworkAnalyzer::AddressSource& source() {
  static NetworkAnalyzer::AddressSource s;
  return s;
}

// What an empty address or a printer that is switched off looks like; nothing to report.
bool isExpected(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:  // host or network unreachable
    case QAbstractSocket::SocketAccessError:
      return true;
    default:
      return false;
  }
}

// A value the enum does not name gives a null key and is shown as its number.
QString errorName(QAbstractSocket::SocketError error) {
  const char* key = QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error);
  return key ? QString::fromLatin1(key) : QString::number(static_cast<int>(error));
}

// Held by shared_ptr in the handlers and the coroutine. The open count covers running attempts
// plus one hold, so it can reach 256 for 255 hosts.
struct Scan {
  std::unique_ptr<QObject> owner = std::make_unique<QObject>();
  std::vector<TCPPrinterInfo> found;
  QMap<QString, int> errors;
  int open = 0;
  QTimer wake;
};

// Ends one attempt: the socket goes without another word to the host.
void finish(const std::shared_ptr<Scan>& scan, QTcpSocket* socket) {
  // Signals are cut before the abort, so nothing it emits can reach the handlers and lower the
  // count twice.
  socket->disconnect();
  socket->abort();
  socket->deleteLater();
  if (--scan->open == 0) scan->wake.start(0);
}

}  // namespace

void NetworkAnalyzer::setAddressSource(AddressSource s) {
  source() = std::move(s);
}

NetworkAnalyzer::AddressSource NetworkAnalyzer::addressSource() {
  return source();
}

QStringList NetworkAnalyzer::subnetPrefixes(const std::vector<QHostAddress>& addresses) {
  QStringList prefixes;
  for (const QHostAddress& address : addresses) {
    bool ok = false;
    address.toIPv4Address(&ok);
    if (!ok) continue;
    // Rebuilt from the 32-bit value, so an IPv4 address mapped into IPv6 also gets the dotted form
    // that the cut at the last dot needs.
    const QString text = QHostAddress(address.toIPv4Address()).toString();
    const QString prefix = text.left(text.lastIndexOf(u'.'));
    if (!prefixes.contains(prefix)) prefixes.append(prefix);
  }
  return prefixes;
}

QCoro::Task<std::vector<TCPPrinterInfo>> NetworkAnalyzer::discover(
    QString prefix, quint16 port, std::chrono::milliseconds timeout) {
  auto scan = std::make_shared<Scan>();
  scan->wake.setSingleShot(true);
  // Every attempt ends on its own time-out; this only guards against one that never reports.
  scan->wake.start(timeout + std::chrono::seconds(1));
  scan->open = 1;  // held until every attempt has started, so an early failure cannot end the scan
  for (int host = 1; host <= kHosts; ++host) {
    const QString ip = prefix + u'.' + QString::number(host);
    auto* socket = new QTcpSocket(scan->owner.get());
    auto* limit = new QTimer(socket);
    limit->setSingleShot(true);
    ++scan->open;
    QObject::connect(socket, &QTcpSocket::connected, socket, [scan, socket, ip, port] {
      scan->found.push_back(TCPPrinterInfo{ip, port, std::nullopt, PrinterSeries::UNKNOWN});
      finish(scan, socket);
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [scan, socket](QAbstractSocket::SocketError error) {
                       if (!isExpected(error)) ++scan->errors[errorName(error)];
                       finish(scan, socket);
                     });
    QObject::connect(limit, &QTimer::timeout, socket, [scan, socket] { finish(scan, socket); });
    limit->start(timeout);
    socket->connectToHost(ip, port);
  }
  // Drops the hold. If every attempt has already ended, the timer is restarted at zero and fires
  // on the next turn of the event loop, instead of after the guard time (2000 ms for a time-out of
  // 1000).
  if (--scan->open == 0) scan->wake.start(0);
  co_await scan->wake;
  if (!scan->errors.isEmpty()) {
    QStringList counts;
    for (auto it = scan->errors.constBegin(); it != scan->errors.constEnd(); ++it)
      counts.append(QStringLiteral("%1 x%2").arg(it.key()).arg(it.value()));
    log(LogLevel::warning, QStringLiteral("[DISCOVERY] scan of %1.x: failed attempts: %2")
                               .arg(prefix, counts.join(QStringLiteral(", "))));
  }
  std::vector<TCPPrinterInfo> found = std::move(scan->found);
  // Sockets belong to the owner and their handlers hold the scan, which holds the owner. Deleting
  // the owner breaks that circle, which would otherwise keep the scan alive.
  scan->owner.reset();  // attempts still open, if the guard fired, end here
  co_return found;
}

}  // namespace printer_bridge
