// One HTTP/1.1 request to a LAN print relay on a connection of its own, signed with the current
// shop's key (all but the health check), each step with its own time limit. Redirects are not
// followed and an answer over 1 MB is refused: the relay's answers are a few hundred bytes.
#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class QTcpSocket;

namespace printer_bridge::relay_http {

inline constexpr qsizetype kMaxAnswer = 1024 * 1024;

// A network or time-out failure of one exchange: it may be tried again.
class RelayNetworkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RelayRequest {
  QByteArray method;
  QByteArray path;
  QByteArray printerId;  // "X-Printer-Id"; null: not sent
  QByteArray jobId;      // "X-Job-Id"; null: not sent
  QByteArray body;
};

struct RelayAnswer {
  int status = 0;
  QByteArray body;
};

struct RelayLimits {
  std::chrono::milliseconds connect;
  std::optional<std::chrono::milliseconds> open;  // the request written; none: not waited for
  std::chrono::milliseconds head;
  std::chrono::milliseconds body;
};

// `host` is an IP address or a host name. `active` holds the socket while the exchange runs, so
// the caller can abort it.
QCoro::Task<RelayAnswer> exchange(QString host, quint16 port, RelayRequest request,
                                  RelayLimits limits, std::shared_ptr<QTcpSocket*> active);

}  // namespace printer_bridge::relay_http
