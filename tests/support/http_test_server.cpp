/*
 * Serves chosen HTTP answers on the loopback address and records the requests it gets. Bytes
 * gather in a buffer per connection; processNext() takes one whole request off it, records it, and
 * either parks it or passes it to answer(), which finds the route and has write() send the reply
 * now or after a delay. The busy flag, set when a request is taken and cleared once its full reply
 * is written, keeps replies in order. write() then calls processNext() again for a request already
 * waiting in the buffer.
 */
#include "http_test_server.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

namespace zelmora_test {

// Owned through the raw pointers in connections_: deleted when the socket disconnects, or by the
// server's destructor.
struct HttpTestServer::Connection {
  QByteArray buffer;
  bool busy = false;  // one request at a time per connection, answered in order
};

namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// One complete request from the front of the buffer, removed from it; none while incomplete.
std::optional<RecordedRequest> takeRequest(QByteArray& buffer) {
  // The buffer is left as it is until the whole request is there, so an incomplete one is simply
  // parsed again when more bytes come.
  const int headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) return std::nullopt;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  RecordedRequest request;
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  request.method = requestLine.value(0);
  request.target = requestLine.value(1);
  // "/a?b=1" gives the path "/a" and the query "b=1". Routes, holds and stalls are matched on the
  // path without the query.
  const int q = request.target.indexOf('?');
  request.path = q < 0 ? request.target : request.target.left(q);
  request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
  // Stays 0 without a Content-Length header, which makes the body empty.
  qsizetype length = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const int colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    request.headers.emplace_back(name, value);
    if (name.compare("content-length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
  }
  const qsizetype bodyStart = headerEnd + 4;
  // With headerEnd = 100 and a length of 20, at least 124 bytes are needed. What follows them
  // belongs to the next request and stays in the buffer.
  if (buffer.size() < bodyStart + length) return std::nullopt;
  request.body = buffer.mid(bodyStart, length);
  buffer.remove(0, bodyStart + length);
  return request;
}

}  // namespace

// The first of several headers with the same name wins. A header with an empty value gives an
// empty array, a missing one gives none.
std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return std::nullopt;
}

HttpTestServer::HttpTestServer() {
  QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
  server_.listen(QHostAddress::LocalHost, 0);
}

HttpTestServer::~HttpTestServer() {
  for (auto& [socket, connection] : connections_) {
    // abort() can emit disconnected, whose handler would erase from connections_ during this loop,
    // so the signals are cut first.
    socket->disconnect(this);
    socket->abort();
    delete socket;
    delete connection;
  }
}

QString HttpTestServer::baseUrl() const {
  return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? "https" : "http").arg(port());
}

// Looked at when a connection comes in and when baseUrl() is built, so call it before either.
void HttpTestServer::useTls(QSslCertificate certificate, QSslKey key) {
  tls_.emplace(std::move(certificate), std::move(key));
}

void HttpTestServer::Listener::incomingConnection(qintptr descriptor) {
  if (!owner_.tls_) {
    QTcpServer::incomingConnection(descriptor);
    return;
  }
  auto* socket = new QSslSocket;
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return;
  }
  // Certificate and key must be in place before the handshake, which startServerEncryption()
  // begins and the event loop carries on.
  socket->setLocalCertificate(owner_.tls_->first);
  socket->setPrivateKey(owner_.tls_->second);
  socket->setPeerVerifyMode(QSslSocket::VerifyNone);  // the server asks no client certificate
  addPendingConnection(socket);
  socket->startServerEncryption();
}

void HttpTestServer::route(const QByteArray& method, const QByteArray& path,
                           CannedResponse response) {
  routes_[{method, path}] = [response](const RecordedRequest&) { return response; };
}

// A second route for the same method and path replaces the first.
void HttpTestServer::route(const QByteArray& method, const QByteArray& path, Handler handler) {
  routes_[{method, path}] = std::move(handler);
}

void HttpTestServer::hold(const QByteArray& method, const QByteArray& path) {
  held_[{method, path}] = true;
}

void HttpTestServer::release(const QByteArray& method, const QByteArray& path) {
  held_.erase({method, path});
  // Taken out first because answer() can lead to processNext(), which may park another request
  // while this loop runs. Requests that do not match go back in their old order.
  auto parked = std::move(parked_);
  parked_.clear();
  for (auto& [socket, request] : parked) {
    if (request.method == method && request.path == path && connections_.count(socket))
      answer(socket, request);
    else
      parked_.emplace_back(socket, std::move(request));
  }
}

int HttpTestServer::heldCount() const {
  return static_cast<int>(parked_.size());
}

void HttpTestServer::stallAfterHeaders(const QByteArray& method, const QByteArray& path,
                                       bool thenHangUp) {
  stalled_[{method, path}] = thenHangUp;
}

// Includes requests still held, since they are recorded before they are parked.
std::vector<RecordedRequest> HttpTestServer::requestsTo(const QByteArray& method,
                                                        const QByteArray& path) const {
  std::vector<RecordedRequest> matching;
  for (const auto& request : requests_)
    if (request.method == method && request.path == path) matching.push_back(request);
  return matching;
}

void HttpTestServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    socket->setParent(nullptr);
    connections_[socket] = new Connection;
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      auto it = connections_.find(socket);
      if (it == connections_.end()) return;
      delete it->second;
      connections_.erase(it);
      // Parked requests of this socket go as well, or release() would be left with a dangling
      // pointer.
      std::erase_if(parked_, [socket](const auto& entry) { return entry.first == socket; });
      // The socket is still emitting its signal here, so it is deleted later from the event loop.
      socket->deleteLater();
    });
  }
}

void HttpTestServer::onReadyRead(QTcpSocket* socket) {
  auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  it->second->buffer += socket->readAll();
  processNext(socket);
}

void HttpTestServer::processNext(QTcpSocket* socket) {
  auto it = connections_.find(socket);
  // While an answer is due, further bytes just wait in the buffer.
  if (it == connections_.end() || it->second->busy) return;
  auto request = takeRequest(it->second->buffer);
  if (!request) return;
  it->second->busy = true;
  requests_.push_back(*request);
  if (held_.count({request->method, request->path})) {
    parked_.emplace_back(socket, std::move(*request));
    return;
  }
  answer(socket, *request);
}

void HttpTestServer::answer(QTcpSocket* socket, const RecordedRequest& request) {
  const auto route = routes_.find({request.method, request.path});
  // The handler runs now even if its answer is delayed. Without a route the answer is a 404 with
  // an empty JSON object.
  const CannedResponse response =
      route != routes_.end() ? route->second(request) : CannedResponse::json(404, "{}");
  const auto stalled = stalled_.find({request.method, request.path});
  const Cut stall = stalled == stalled_.end() ? Cut::none
                    : stalled->second         ? Cut::hangUp
                                              : Cut::stall;
  if (response.delayMs > 0) {
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(response.delayMs, this, [this, guard, response, stall] {
      // After a disconnect the socket can outlive its connections_ entry until deleteLater() takes
      // effect, so both are checked.
      if (guard && connections_.count(guard.data())) write(guard.data(), response, stall);
    });
  } else {
    write(socket, response, stall);
  }
}

void HttpTestServer::write(QTcpSocket* socket, const CannedResponse& response, Cut cut) {
  if (response.closeWithoutAnswer) {
    socket->disconnectFromHost();
    return;
  }
  QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                   reasonPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  // Gives the full body's size even when the answer is cut: of 10 bytes, 5 are sent, and the
  // client goes on waiting for the rest.
  out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  out += "Connection: keep-alive\r\n\r\n";
  if (cut != Cut::none) {
    socket->write(out + response.body.left(response.body.size() / 2));
    if (cut == Cut::hangUp) socket->disconnectFromHost();
    return;  // the connection stays busy: nothing more is read or written on it
  }
  out += response.body;
  socket->write(out);
  // Must come before processNext(), which returns at once on a busy connection. The socket must
  // still have its entry here.
  connections_[socket]->busy = false;
  processNext(socket);
}

}  // namespace zelmora_test
