// An HTTP/1.1 server on 127.0.0.1 (a free port) for tests. Tests give it routes (method and
// path) with a canned response or a handler, optional delays, and can hold a route's answers
// until they release them. It records every request it receives: method, path, query, headers
// and body bytes. Unrouted requests get 404 with an empty JSON object. A route can also stall:
// it sends the status line, the headers and half the body, then nothing more.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QTcpServer>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace zelmora_test {

struct RecordedRequest {
  QByteArray method;
  QByteArray target;  // as sent: path and query, still percent-encoded
  QByteArray path;    // the target before "?"
  QByteArray query;   // the target after "?", empty when none
  std::vector<std::pair<QByteArray, QByteArray>> headers;  // in arrival order
  QByteArray body;

  // The value of a header, compared without case; none when absent.
  std::optional<QByteArray> header(const QByteArray& name) const;
};

struct CannedResponse {
  int status = 200;
  QByteArray body;
  std::vector<std::pair<QByteArray, QByteArray>> headers;  // Content-Length is added
  int delayMs = 0;
  bool closeWithoutAnswer = false;  // hang up instead of answering

  static CannedResponse json(int status, const QByteArray& body) {
    return {status, body, {{"Content-Type", "application/json"}}, 0, false};
  }
  CannedResponse& after(int ms) {
    delayMs = ms;
    return *this;
  }
};

class HttpTestServer : public QObject {
 public:
  using Handler = std::function<CannedResponse(const RecordedRequest&)>;

  HttpTestServer();
  ~HttpTestServer() override;

  // From now on connections speak TLS with this certificate ("https" base URL).
  void useTls(QSslCertificate certificate, QSslKey key);

  quint16 port() const { return server_.serverPort(); }
  QString baseUrl() const;  // "http://127.0.0.1:<port>", or https after useTls

  void route(const QByteArray& method, const QByteArray& path, CannedResponse response);
  void route(const QByteArray& method, const QByteArray& path, Handler handler);

  // Requests to this route are recorded at once but answered only on release().
  void hold(const QByteArray& method, const QByteArray& path);
  void release(const QByteArray& method, const QByteArray& path);
  int heldCount() const;

  // Answers to this route stop after the headers and the first half of the body; with
  // `thenHangUp` the server closes the connection there.
  void stallAfterHeaders(const QByteArray& method, const QByteArray& path, bool thenHangUp = false);

  const std::vector<RecordedRequest>& requests() const { return requests_; }
  // A new list on each call: keep it in a variable before holding a reference into it.
  std::vector<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const;
  int countOf(const QByteArray& method, const QByteArray& path) const {
    return static_cast<int>(requestsTo(method, path).size());
  }
  void clearRequests() { requests_.clear(); }

 private:
  struct Connection;
  using Key = std::pair<QByteArray, QByteArray>;

  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void processNext(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const RecordedRequest& request);
  enum class Cut { none, stall, hangUp };
  void write(QTcpSocket* socket, const CannedResponse& response, Cut cut = Cut::none);

  class Listener : public QTcpServer {
   public:
    explicit Listener(HttpTestServer& owner) : owner_(owner) {}

   protected:
    void incomingConnection(qintptr descriptor) override;

   private:
    HttpTestServer& owner_;
  };

  Listener server_{*this};
  std::optional<std::pair<QSslCertificate, QSslKey>> tls_;
  std::map<QTcpSocket*, Connection*> connections_;
  std::map<Key, Handler> routes_;
  std::map<Key, bool> held_;
  std::map<Key, bool> stalled_;  // the value: hang up after the half body
  std::vector<std::pair<QTcpSocket*, RecordedRequest>> parked_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace zelmora_test
