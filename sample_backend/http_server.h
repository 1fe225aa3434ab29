#pragma once

// HTTP/1.1 on 127.0.0.1 only, over QTcpServer: requests are cut out of each connection in
// order and answered by the handler; a connection idle for a minute is closed.

#include <QtCore/QObject>
#include <QtNetwork/QTcpServer>
#include <chrono>
#include <functional>
#include <map>

#include "sample_backend/http_message.h"

class QTcpSocket;

namespace sample_backend {

class SampleHttpServer : public QObject {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  explicit SampleHttpServer(Handler handler, QObject* parent = nullptr);
  ~SampleHttpServer() override;

  // Port 0 takes a free one.
  bool listen(quint16 port);
  quint16 port() const { return server_.serverPort(); }
  QString errorString() const { return server_.errorString(); }

  // Called after each answer (method, path and status are safe to log; headers, query and
  // bodies are not).
  std::function<void(const HttpRequest&, const HttpResponse&)> answered;
  // How long an answer waits before it is written (a slow service); none: at once. The
  // requests behind it on the same connection wait with it.
  std::function<std::chrono::milliseconds(const HttpRequest&)> holdFor;

 private:
  struct Connection;
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void drop(QTcpSocket* socket);
  // Writes the answer; false when the connection is to close.
  bool write(QTcpSocket* socket, const HttpRequest& request, const HttpResponse& response);

  Handler handler_;
  QTcpServer server_;
  std::map<QTcpSocket*, Connection*> connections_;
};

}  // namespace sample_backend
