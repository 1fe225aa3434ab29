#pragma once

// The printers another station shares through its print relay, for the add-printer screen: one
// signed GET of "/printers" per search; the newest search decides the state.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/data/models/remote_printer_info.h"

namespace zelmora {

enum class ProxyPrinterDiscoverStatus { idle, loading, loaded, error };

struct ProxyPrinterDiscoverState {
  ProxyPrinterDiscoverStatus status = ProxyPrinterDiscoverStatus::idle;
  std::vector<RemotePrinterInfo> printers;
  QString hostIp;
  // Why the other station turned the search down; none for every other outcome.
  std::optional<QString> refusal;

  ProxyPrinterDiscoverState copyWith(
      ProxyPrinterDiscoverStatus newStatus, std::optional<QString> newHostIp = std::nullopt,
      std::optional<std::vector<RemotePrinterInfo>> newPrinters = std::nullopt) const {
    return {newStatus, newPrinters ? std::move(*newPrinters) : printers,
            newHostIp ? std::move(*newHostIp) : hostIp, std::nullopt};
  }
  bool operator==(const ProxyPrinterDiscoverState&) const = default;
};

struct ProxyPrinterDiscoverDeps {
  quint16 port = 19100;  // the relay's port, as this station's own relay uses
  // Each step of the request on its own: connection, sending, response head, body.
  std::chrono::milliseconds stepLimit{5000};
};

class ProxyPrinterDiscoverCubit : public Cubit<ProxyPrinterDiscoverState> {
 public:
  explicit ProxyPrinterDiscoverCubit(ProxyPrinterDiscoverDeps deps = {});

  // Asks the relay at `host` (an IPv4 address or a host name, nothing more) for its printers.
  QCoro::Task<> discover(QString host);

  // An IPv4 address or a host name without scheme, user, port or path.
  static bool isRelayHost(const QString& host);

 private:
  ProxyPrinterDiscoverDeps deps_;
  std::uint64_t searches_ = 0;
};

}  // namespace zelmora
