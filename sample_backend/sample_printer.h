#pragma once

// A receipt printer on 127.0.0.1 for trying the prints by hand: it answers the real-time status
// queries as a ready printer (online, cover shut, paper in) and keeps what each connection sent
// as one job file in its folder, "<port>-<n>.bin", once the connection closes.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QTcpServer>

#include <map>

class QTcpSocket;

namespace sample_backend {

class SamplePrinter : public QObject {
 public:
  explicit SamplePrinter(QString jobDir, QObject* parent = nullptr);

  // Listens on 127.0.0.1 (0: a free port); false with errorString() when it cannot.
  bool listen(quint16 port);
  quint16 port() const { return server_.serverPort(); }
  QString errorString() const { return server_.errorString(); }
  int jobsWritten() const { return jobs_; }

  // The ready answer to DLE EOT n; none for other queries.
  static QByteArray statusAnswer(char n);

 private:
  struct Connection {
    QByteArray received;
    qsizetype scanned = 0;  // where the next status query is looked for
  };
  void onReadyRead(QTcpSocket* socket);
  void onClosed(QTcpSocket* socket);

  QString jobDir_;
  QTcpServer server_;
  std::map<QTcpSocket*, Connection> connections_;
  int jobs_ = 0;
};

}  // namespace sample_backend
