/*
 * Serves HTTP over local TCP connections, with one reader and two timers kept per socket in
 * connections_. Incoming bytes reach onReadyRead, which cuts out requests one after another, asks
 * the handler and writes the answer or parks it on the hold timer; when that fires, the same
 * method is entered again for what has piled up. The handler runs inside the event loop, so a slow
 * one stalls the other connections too.
 */
#include "sample_backend/http_server.h"

#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

namespace sample_backend {

namespace {
constexpr int kIdleMs = 60 * 1000;
}  // namespace

struct SampleHttpServer::Connection {
  HttpRequestReader reader;
  QTimer idle;
  QTimer hold;  // an answer waits
};

SampleHttpServer::SampleHttpServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
  QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
}

SampleHttpServer::~SampleHttpServer() {
  // Signals are cut first: abort() can emit disconnected, and drop() would then erase from the map
  // during this loop.
  for (auto& [socket, connection] : connections_) {
    socket->disconnect(this);
    socket->abort();
    delete socket;
    delete connection;
  }
}

bool SampleHttpServer::listen(quint16 port) {
  return server_.listen(QHostAddress(QHostAddress::LocalHost), port);
}

void SampleHttpServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // The server would otherwise own the socket as its child; from here on drop() or the
    // destructor deletes it.
    socket->setParent(nullptr);
    auto* connection = new Connection;
    connections_[socket] = connection;
    connection->idle.setSingleShot(true);
    connection->idle.setInterval(kIdleMs);
    QObject::connect(&connection->idle, &QTimer::timeout, this,
                     [socket] { socket->disconnectFromHost(); });
    connection->idle.start();
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
  }
}

void SampleHttpServer::drop(QTcpSocket* socket) {
  const auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  delete it->second;
  connections_.erase(it);
  // This runs inside the socket's own signal, so the deletion has to wait for the event loop.
  socket->deleteLater();
}

void SampleHttpServer::onReadyRead(QTcpSocket* socket) {
  const auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  Connection& connection = *it->second;
  connection.idle.start();
  connection.reader.append(socket->readAll());
  // What comes behind a held answer waits for it.
  if (connection.hold.isActive()) return;
  for (;;) {
    HttpRequest request;
    const auto status = connection.reader.next(request);
    if (status == HttpRequestReader::Status::incomplete) return;
    if (status != HttpRequestReader::Status::request) {
      HttpResponse refusal{HttpRequestReader::refusalStatus(status), QByteArrayLiteral("{}")};
      socket->write(refusal.serialize(false));
      socket->disconnectFromHost();
      return;
    }
    request.peerAddress = socket->peerAddress().toString();
    const HttpResponse response = handler_(request);
    if (answered) answered(request, response);
    // Requests behind a hanging one on this connection are never answered either.
    if (response.hang) return;
    const auto delay = holdFor ? holdFor(request) : std::chrono::milliseconds(0);
    if (delay.count() > 0) {
      connection.hold.setSingleShot(true);
      // A coarse timer may fire up to 5 % early: a held answer waits at least what was asked.
      connection.hold.setTimerType(Qt::PreciseTimer);
      // Removes the lambda of an earlier held answer, which would otherwise write that answer
      // again.
      connection.hold.disconnect();
      QObject::connect(&connection.hold, &QTimer::timeout, this, [this, socket, request, response] {
        if (!connections_.count(socket) || !write(socket, request, response)) return;
        // Goes on with requests buffered meanwhile; a single-shot timer is no longer active when
        // it fires, so the check above lets this call pass.
        onReadyRead(socket);
      });
      connection.hold.start(delay);
      return;
    }
    if (!write(socket, request, response)) return;
  }
}

bool SampleHttpServer::write(QTcpSocket* socket, const HttpRequest& request,
                             const HttpResponse& response) {
  const bool close = request.header("connection").value_or(QByteArray()).toLower() == "close";
  socket->write(response.serialize(!close));
  // The socket closes only after its pending bytes are written, so the answer still goes out.
  if (close) socket->disconnectFromHost();
  return !close;
}

}  // namespace sample_backend
