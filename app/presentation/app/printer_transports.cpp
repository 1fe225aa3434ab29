/*
 * Connects the printer library to the host: calls of the USB connector travel as method-channel
 * messages through the given messenger, and each comes back as one ChannelAnswer. invokeUsb
 * converts the arguments with toEncodable, waits for the reply and reads it through toAnswer and
 * fromEncodable. The install step also gives the library its LAN address source and a connector
 * factory for three device kinds. These go in through static setters, so they hold for the whole
 * process.
 */
#include "app/presentation/app/printer_transports.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <memory>
#include <optional>

#include "app/common/network/lan_addresses.h"
#include "platform/method_channel.h"
#include "printer_bridge/printer_manager/printer_manager.h"
#include "printer_bridge/src/connectors/proxy_connector.h"
#include "printer_bridge/src/connectors/usb_connector.h"
#include "printer_bridge/src/utils/network_analyzer.h"

namespace zelmora {
namespace {

using platform::EncodableList;
using platform::EncodableMap;
using platform::EncodableValue;
using printer_bridge::ChannelAnswer;

constexpr const char* kUsbChannel = "com.quellix.printer_bridge/usb";

// Carries no data; its signal gives a coroutine something to co_await while a plain callback
// delivers the reply. As a Q_OBJECT class declared in a .cpp, it needs the .moc include at the
// end.
class ReplyWaiter : public QObject {
  Q_OBJECT
 signals:
  void answered();
};

// Maps are converted recursively. A type without a case becomes an empty EncodableValue, so a new
// kind of argument needs its own case here.
EncodableValue toEncodable(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return EncodableValue(value.toBool());
    case QMetaType::Int:
      // The integer width is kept: an int 3 arrives as int32_t and a qint64 3 as int64_t, which
      // the receiver sees as different types.
      return EncodableValue(int32_t{value.toInt()});
    case QMetaType::LongLong:
      return EncodableValue(int64_t{value.toLongLong()});
    case QMetaType::Double:
      return EncodableValue(value.toDouble());
    case QMetaType::QString:
      return EncodableValue(value.toString().toStdString());
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      return EncodableValue(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    case QMetaType::QVariantMap: {
      EncodableMap map;
      const QVariantMap source = value.toMap();
      for (auto it = source.begin(); it != source.end(); ++it)
        map.set(EncodableValue(it.key().toStdString()), toEncodable(it.value()));
      return EncodableValue(std::move(map));
    }
    default:
      return EncodableValue();
  }
}

// Tries each held type in turn, and lists and maps recurse. A value that matches none of them
// gives an invalid QVariant.
QVariant fromEncodable(const EncodableValue& value) {
  if (const auto* b = value.get<bool>()) return *b;
  if (const auto* i = value.get<int32_t>()) return int{*i};
  if (const auto* l = value.get<int64_t>()) return qint64{*l};
  if (const auto* d = value.get<double>()) return *d;
  if (const auto* s = value.get<std::string>()) return QString::fromStdString(*s);
  if (const auto* bytes = value.get<std::vector<uint8_t>>())
    return QByteArray(reinterpret_cast<const char*>(bytes->data()),
                      static_cast<qsizetype>(bytes->size()));
  if (const auto* list = value.get<EncodableList>()) {
    QVariantList out;
    for (const EncodableValue& item : *list) out.append(fromEncodable(item));
    return out;
  }
  if (const auto* map = value.get<EncodableMap>()) {
    QVariantMap out;
    // QVariantMap has only string keys, so an entry with another key type is dropped.
    for (const auto& [key, item] : *map)
      if (const auto* name = key.get<std::string>())
        out.insert(QString::fromStdString(*name), fromEncodable(item));
    return out;
  }
  return {};
}

// Folds three kinds of response into success or error: "not implemented" leaves the switch and
// becomes an error with its own code, and a missing error message becomes an empty one.
ChannelAnswer toAnswer(const platform::MethodResponse& response) {
  using Kind = platform::MethodResponse::Kind;
  switch (response.kind) {
    case Kind::success:
      return ChannelAnswer::success(fromEncodable(response.result));
    case Kind::error:
      return ChannelAnswer::error(QString::fromStdString(response.errorCode),
                                  QString::fromStdString(response.errorMessage.value_or("")));
    case Kind::notImplemented:
      break;
  }
  return ChannelAnswer::error(QStringLiteral("not_implemented"),
                              QStringLiteral("the printer plug-in does not answer"));
}

// The parameters are taken by value because the coroutine may suspend: references to the caller's
// arguments could dangle by the time it resumes.
QCoro::Task<ChannelAnswer> invokeUsb(QPointer<platform::BinaryMessenger> messenger, QString method,
                                     QVariantMap arguments) {
  if (!messenger)
    co_return ChannelAnswer::error(QStringLiteral("no_channel"),
                                   QStringLiteral("the printer plug-in is not available"));
  // The callback and this coroutine share both objects, so a late reply still writes into live
  // memory if the coroutine has been destroyed.
  auto waiter = std::make_shared<ReplyWaiter>();
  auto answer = std::make_shared<std::optional<ChannelAnswer>>();
  platform::MethodChannel channel(messenger.data(), kUsbChannel);
  // The reply may come before invokeMethod returns. The signal then fires with nobody waiting, so
  // the stored answer, not the signal, decides whether to wait at all.
  channel.invokeMethod(method.toStdString(), toEncodable(arguments),
                       [waiter, answer](const platform::MethodResponse& response) {
                         *answer = toAnswer(response);
                         // Emitted after the answer is stored, because the waiting coroutine can
                         // resume inside this emit and reads the answer at once.
                         emit waiter->answered();
                       });
  // The messenger answers every call once, "not implemented" when nobody handles it.
  if (!answer->has_value()) co_await qCoro(waiter.get(), &ReplyWaiter::answered);
  if (!answer->has_value())
    co_return ChannelAnswer::error(
        QStringLiteral("no_reply"),
        QStringLiteral("the printer plug-in did not answer %1").arg(method));
  co_return std::move(**answer);
}

}  // namespace

void installPrinterTransports(platform::BinaryMessenger* messenger) {
  using printer_bridge::DeviceKind;
  using printer_bridge::PrinterManager;
  // The invoker stays installed in the library and may outlive the messenger; the QPointer then
  // turns null and calls end in "no_channel".
  QPointer<platform::BinaryMessenger> guarded(messenger);
  printer_bridge::USBPrinterConnector::setChannelInvoker(
      [guarded](QString method, QVariantMap arguments) {
        return invokeUsb(guarded, std::move(method), std::move(arguments));
      });
  // Discovery scans the same private LAN addresses the print relay chooses from.
  printer_bridge::NetworkAnalyzer::setAddressSource([] {
    std::vector<QHostAddress> addresses;
    for (const LanAddress& lan : privateLanAddresses()) addresses.push_back(lan.address);
    return addresses;
  });
  // The manager gets a factory, not an instance: each call makes a new connector that the caller
  // owns.
  PrinterManager::setConnectorFactory(
      DeviceKind::usb, [] { return std::make_unique<printer_bridge::USBPrinterConnector>(); });
  PrinterManager::setConnectorFactory(
      DeviceKind::sunmi, [] { return std::make_unique<printer_bridge::SunmiPrinterConnector>(); });
  PrinterManager::setConnectorFactory(
      DeviceKind::proxy, [] { return std::make_unique<printer_bridge::ProxyPrinterConnector>(); });
}

}  // namespace zelmora

#include "printer_transports.moc"
