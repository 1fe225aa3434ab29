/*
 * Searches for the printers of another station and turns every way the request can end into a
 * state. A search shows loading, checks the host, asks the relay, and ends in loaded or error.
 * Each search takes a number before it first waits and compares it once the wait is over, so an
 * older search that finishes late leaves the state alone.
 */
#include "app/presentation/features/settings/bloc/proxy_printer_discover_cubit.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>
#include <QtNetwork/QHostAddress>

#include <memory>
#include <stdexcept>

#include "app/common/json/json_codec.h"
#include "app/i18n/locale_settings.h"
#include "printer_bridge/src/utils/relay_exchange.h"

namespace zelmora {

namespace {

// The printers of the relay's answer; throws when it does not read.
std::vector<RemotePrinterInfo> relayPrinters(const QByteArray& body) {
  // Stateless makes a sequence cut off at the end of the body an error, where a stateful decoder
  // would wait for more bytes. hasError tells something only after the text has been decoded.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(body);
  if (utf8.hasError()) throw std::runtime_error("the answer is not UTF-8");
  const Json list = parseJson(text.toStdString());
  if (!list.is_array()) throw std::runtime_error("the answer is not a list");
  std::vector<RemotePrinterInfo> printers;
  for (const Json& element : list) {
    // An element of another kind is passed over, so it does not cost the rest of the list.
    if (!element.is_object()) continue;
    printers.push_back(RemotePrinterInfo::fromJson(element));
  }
  return printers;
}

}  // namespace

ProxyPrinterDiscoverCubit::ProxyPrinterDiscoverCubit(ProxyPrinterDiscoverDeps deps)
    : Cubit(ProxyPrinterDiscoverState{}), deps_(deps) {}

// Text of digits and dots must be a full IPv4 address and is decided in its own branch: the name
// pattern further down would accept 300.1.1.1. The dot count refuses short forms such as 10.1.
bool ProxyPrinterDiscoverCubit::isRelayHost(const QString& host) {
  if (host.isEmpty() || host.size() > 253) return false;
  static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
  if (digitsAndDots.match(host).hasMatch()) {
    QHostAddress address;
    return host.count(QLatin1Char('.')) == 3 && address.setAddress(host) &&
           address.protocol() == QAbstractSocket::IPv4Protocol;
  }
  // Each label has 1 to 63 characters, as 1 + 61 + 1, with no hyphen at either end. A colon, slash
  // or at sign matches nowhere, which keeps out ports, paths and users.
  static const QRegularExpression name(
      QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,"
                     "61}[A-Za-z0-9])?)*$"));
  return name.match(host).hasMatch();
}

QCoro::Task<> ProxyPrinterDiscoverCubit::discover(QString host) {
  const auto self = keepAlive();
  // Counted before the host check, so that even a refused host retires an earlier search that is
  // still waiting.
  const std::uint64_t search = ++searches_;
  emitState(state().copyWith(ProxyPrinterDiscoverStatus::loading, host,
                             std::vector<RemotePrinterInfo>{}));
  // Staff type the address: it is used as a host and nothing else, or not at all.
  if (!isRelayHost(host)) {
    emitState(state().copyWith(ProxyPrinterDiscoverStatus::error));
    co_return;
  }
  ProxyPrinterDiscoverState outcome;
  try {
    printer_bridge::relay_http::RelayRequest request{"GET", "/printers", {}, {}, {}};
    const auto active = std::make_shared<QTcpSocket*>(nullptr);
    const printer_bridge::relay_http::RelayAnswer answer =
        co_await printer_bridge::relay_http::exchange(
            host, deps_.port, request,
            {deps_.stepLimit, deps_.stepLimit, deps_.stepLimit, deps_.stepLimit}, active);
    if (search != searches_) co_return;  // a later search owns the state
    if (answer.status == 401 || answer.status == 403) {
      outcome = state().copyWith(ProxyPrinterDiscoverStatus::error);
      // Set after copyWith, which clears the refusal each time.
      outcome.refusal = answer.status == 401 ? t().setting().sharingKeyWrong()
                                             : t().setting().sharingAddressRefused();
    } else if (answer.status != 200) {
      // Caught below, so any other status ends in the same plain error as a failed connection or
      // an unreadable list.
      throw std::runtime_error("http " + std::to_string(answer.status));
    } else {
      outcome = state().copyWith(ProxyPrinterDiscoverStatus::loaded, std::nullopt,
                                 relayPrinters(answer.body));
    }
  } catch (const std::exception&) {
    if (search != searches_) co_return;
    outcome = state().copyWith(ProxyPrinterDiscoverStatus::error);
  }
  emitState(std::move(outcome));
}

}  // namespace zelmora
