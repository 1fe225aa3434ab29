/*
 * Performs one HTTP/1.1 request over a fresh TCP connection and returns the status and body of the
 * answer. The coroutine connects, writes the whole request, reads up to the blank line that ends
 * the head, then reads the body by its length or until the connection closes. Each phase has its
 * own limit, and network failures, time-outs and malformed status lines are thrown as
 * RelayNetworkError. While it runs, the caller can reach the socket through the shared active
 * pointer.
 */
#include "printer_bridge/src/utils/relay_exchange.h"

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorosignal.h>
#include <QtCore/QDateTime>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QTcpSocket>

#include <algorithm>

#include "printer_bridge/src/utils/relay_signature.h"

namespace printer_bridge::relay_http {

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A null id leaves its header out, while an empty but non-null one still sends the header. With a
// shop key set, every path but /health is signed.
QByteArray requestBytes(const QString& host, quint16 port, const RelayRequest& request) {
  QByteArray out = request.method + ' ' + request.path + " HTTP/1.1\r\n";
  out += "Host: " + host.toUtf8() + ':' + QByteArray::number(port) + "\r\n";
  out += "Connection: close\r\n";
  if (request.method == "POST") {
    out += "Content-Type: application/octet-stream\r\n";
    out += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
  }
  if (!request.printerId.isNull()) out += "X-Printer-Id: " + request.printerId + "\r\n";
  if (!request.jobId.isNull()) out += "X-Job-Id: " + request.jobId + "\r\n";
  const std::optional<QByteArray> key = relay_signature::currentShopKey();
  if (key && request.path != "/health") {
    relay_signature::SignedFields fields{request.method,
                                         request.path,
                                         request.printerId,
                                         request.jobId,
                                         QDateTime::currentSecsSinceEpoch(),
                                         request.body};
    // The time sent is the one given to sign, read from the clock once, so header and signature
    // agree.
    out += QByteArray(relay_signature::kTimeHeader) + ": " +
           QByteArray::number(fields.unixSeconds) + "\r\n";
    out += QByteArray(relay_signature::kSignatureHeader) + ": " +
           relay_signature::sign(*key, fields) + "\r\n";
  }
  out += "\r\n";
  out += request.body;
  return out;
}

// A deadline already past gives zero, because a wait of -1 would mean no limit.
std::chrono::milliseconds leftUntil(SteadyClock::time_point deadline) {
  return std::max(
      0ms, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()));
}

}  // namespace

QCoro::Task<RelayAnswer> exchange(QString host, quint16 port, RelayRequest request,
                                  RelayLimits limits, std::shared_ptr<QTcpSocket*> active) {
  QTcpSocket socket;
  socket.setProxy(QNetworkProxy::NoProxy);
  *active = &socket;
  // Empties the shared pointer on every way out, exceptions included. Declared after the socket,
  // it is destroyed before it, so the pointer never outlives the socket.
  struct Clear {
    std::shared_ptr<QTcpSocket*> active;
    ~Clear() { *active = nullptr; }
  } clear{active};

  // Waits for the connection or its failure: a refused port ends the wait at once, where
  // waiting for "connected" alone would sit out the whole limit.
  socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
  // The state also changes for host lookup and connecting, so the loop checks again after each
  // signal. The fixed end time keeps those steps from extending the limit.
  const auto connectBy = SteadyClock::now() + limits.connect;
  while (socket.state() != QAbstractSocket::ConnectedState &&
         socket.state() != QAbstractSocket::UnconnectedState && leftUntil(connectBy).count() > 0)
    co_await qCoro(&socket, &QAbstractSocket::stateChanged, leftUntil(connectBy));
  const bool connected = socket.state() == QAbstractSocket::ConnectedState;
  if (!connected)
    throw RelayNetworkError((socket.errorString().isEmpty() ? QStringLiteral("connection timed out")
                                                            : socket.errorString())
                                .toStdString());
  socket.write(requestBytes(host, port, request));
  if (limits.open && socket.bytesToWrite() > 0 &&
      !co_await qCoro(&socket).waitForBytesWritten(*limits.open))
    throw RelayNetworkError("request timed out");

  QByteArray received;
  qsizetype headEnd = -1;
  auto deadline = SteadyClock::now() + limits.head;
  while (headEnd < 0) {
    if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
      throw RelayNetworkError(socket.errorString().toStdString());
    if (socket.bytesAvailable() == 0 &&
        !co_await qCoro(&socket).waitForReadyRead(leftUntil(deadline))) {
      // A wait can also end early because the connection closed; the next turn then checks the
      // state and any bytes left.
      if (SteadyClock::now() >= deadline) throw RelayNetworkError("response timed out");
      continue;
    }
    received += socket.readAll();
    if (received.size() > kMaxAnswer) throw RelayNetworkError("response too large");
    headEnd = received.indexOf("\r\n\r\n");
  }
  // Splitting at "\n" leaves a "\r" that trimmed() removes. "HTTP/1.1 200 OK" gives 200 from the
  // second word; value() returns an empty default where a word is missing, so the checks below can
  // reject it.
  const QList<QByteArray> lines = received.left(headEnd).split('\n');
  const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
  bool ok = false;
  RelayAnswer answer;
  answer.status = statusLine.value(1).toInt(&ok);
  if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1.") || !ok)
    throw RelayNetworkError("malformed response line");
  std::optional<qsizetype> length;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
      length = line.mid(colon + 1).trimmed().toLongLong();
  }
  // The last read may already have brought part of the body; the 4 skips the blank line's bytes.
  answer.body = received.mid(headEnd + 4);
  deadline = SteadyClock::now() + limits.body;
  // With a length of 0 nothing more is read. Without a length, only the closing of the connection
  // ends the body normally.
  while (!length || answer.body.size() < *length) {
    if (socket.bytesAvailable() == 0) {
      if (socket.state() != QAbstractSocket::ConnectedState) {
        if (!length) break;  // the body ends with the connection
        throw RelayNetworkError(socket.errorString().toStdString());
      }
      if (!co_await qCoro(&socket).waitForReadyRead(leftUntil(deadline)) &&
          SteadyClock::now() >= deadline)
        throw RelayNetworkError("response body timed out");
      continue;
    }
    answer.body += socket.readAll();
    if (answer.body.size() > kMaxAnswer) throw RelayNetworkError("response too large");
  }
  // Bytes past the stated length are dropped: 7 received for a length of 5 leave 5.
  if (length) answer.body.truncate(*length);
  socket.abort();
  co_return answer;
}

}  // namespace printer_bridge::relay_http
