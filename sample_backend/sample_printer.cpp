/*
 * Accepts raw print connections on the local host, answers the status queries found among their
 * bytes and writes each connection's bytes to a file once it closes. A socket has an entry in
 * connections_ from the moment it is accepted until it disconnects: reads append to the entry and
 * scan it, and the close handler takes the bytes out and removes it. The work is driven by Qt
 * signals, so an event loop has to run.
 */
#include "sample_backend/sample_printer.h"

#include <QtCore/QDir>
#include <QtCore/QSaveFile>
#include <QtNetwork/QTcpSocket>

#include <algorithm>

namespace sample_backend {

SamplePrinter::SamplePrinter(QString jobDir, QObject* parent)
    : QObject(parent), jobDir_(std::move(jobDir)) {
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      connections_[socket] = {};
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
      connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onClosed(socket); });
    }
  });
}

bool SamplePrinter::listen(quint16 port) {
  if (!QDir().mkpath(jobDir_)) return false;
  return server_.listen(QHostAddress::LocalHost, port);
}

QByteArray SamplePrinter::statusAnswer(char n) {
  switch (n) {
    case 1:
      return QByteArray::fromHex("16");  // online, drawer pin low
    case 2:
    case 3:
    case 4:
      return QByteArray::fromHex("12");  // cover shut, no error, paper in
    default:
      return {};
  }
}

void SamplePrinter::onReadyRead(QTcpSocket* socket) {
  auto found = connections_.find(socket);
  if (found == connections_.end()) return;
  Connection& c = found->second;
  c.received += socket->readAll();
  // A query may arrive split over two reads: its start is looked at again with the next one.
  while (true) {
    const qsizetype at = c.received.indexOf("\x10\x04", c.scanned);
    if (at < 0) {
      // The last byte may be a 0x10 whose 0x04 is still to come, so it stays unscanned: 10 bytes
      // without a match leave scanned at 9.
      c.scanned = std::max<qsizetype>(c.scanned, c.received.size() - 1);
      break;
    }
    if (at + 2 >= c.received.size()) {
      c.scanned = at;
      break;
    }
    const QByteArray answer = statusAnswer(c.received.at(at + 2));
    if (!answer.isEmpty()) socket->write(answer);
    c.scanned = at + 3;
  }
}

void SamplePrinter::onClosed(QTcpSocket* socket) {
  auto found = connections_.find(socket);
  if (found == connections_.end()) return;
  const QByteArray job = found->second.received;
  connections_.erase(found);
  socket->deleteLater();
  if (job.isEmpty()) return;
  ++jobs_;
  // The port keeps printers sharing one folder apart.
  QSaveFile file(QDir(jobDir_).filePath(QStringLiteral("%1-%2.bin").arg(port()).arg(jobs_)));
  if (file.open(QIODevice::WriteOnly)) {
    file.write(job);
    file.commit();
  }
}

}  // namespace sample_backend
