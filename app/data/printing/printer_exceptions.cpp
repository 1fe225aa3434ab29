/*
 * Builds the texts of printer errors and decides which of them count as time-outs. printErrorText
 * and isTimeoutError take a stored exception and sort it by type, so callers need not know the
 * classes. A connection error wraps its cause and uses printErrorText on it, so the text and
 * time-out checks can follow a chain of nested causes. Status errors take their words from the
 * translations instead.
 */
#include "app/data/printing/printer_exceptions.h"

#include <algorithm>
#include <array>

#include "app/common/json/json_codec.h"
#include "app/i18n/locale_settings.h"
#include "printer_bridge/src/utils/status_error_hook.h"

namespace zelmora {

namespace {

// Matches "Timed Out" and "TIMEOUT" but not "time-out", since only these two spellings are looked
// for.
bool mentionsTimeout(const QString& text) {
  const QString lower = text.toLower();
  return lower.contains(QStringLiteral("timed out")) || lower.contains(QStringLiteral("timeout"));
}

// The time-out codes of BSD-like systems, Linux and Windows sockets.
constexpr std::array<int, 3> kTimeoutCodes = {60, 110, 10060};

// The checks go from Qt's own error value to the texts and last to the system code: code 110
// counts as a time-out even when neither text says so, and a missing code gives false.
bool socketTimedOut(const PrinterSocketError& socket) {
  if (socket.error() == QAbstractSocket::SocketTimeoutError) return true;
  if (mentionsTimeout(socket.message()) || mentionsTimeout(socket.osMessage())) return true;
  const std::optional<int> code = socket.osCode();
  return code &&
         std::find(kTimeoutCodes.begin(), kTimeoutCodes.end(), *code) != kTimeoutCodes.end();
}

QString wireName(ConnectionType type) {
  return QString::fromStdString(zelmora::toJson(type));
}

}  // namespace

PrinterSocketError::PrinterSocketError(QAbstractSocket::SocketError error, const QString& message,
                                       std::optional<int> osCode, QString osMessage)
    : std::runtime_error(message.toStdString()),
      error_(error),
      message_(message),
      osCode_(osCode),
      osMessage_(std::move(osMessage)) {}

PrinterConnectionException::PrinterConnectionException(Details details)
    : details_(std::move(details)) {
  // Built in the body because toString() reads details_, which has to be initialised first.
  text_ = toString().toStdString();
}

bool PrinterConnectionException::isTimeout() const {
  // The cause is judged by its type first, and by its text only for other types. causeText counts
  // only when no cause is stored.
  if (details_.cause) {
    try {
      std::rethrow_exception(details_.cause);
    } catch (const PrintTimeoutError&) {
      return true;
    } catch (const PrinterSocketError& socket) {
      return socketTimedOut(socket);
    } catch (...) {
      // A nested connection error lands here too, and its own text contains "timed out" when it
      // was a time-out.
      return mentionsTimeout(printErrorText(details_.cause));
    }
  }
  return mentionsTimeout(details_.causeText.value_or(QString()));
}

QString PrinterConnectionException::toString() const {
  QString address;
  // A port without an ip is dropped, leaving only the connection type in the brackets.
  if (details_.ip) {
    address = *details_.ip;
    if (details_.port) address += QLatin1Char(':') + QString::number(*details_.port);
  }
  const QString location =
      address.isEmpty()
          ? QStringLiteral(" (%1)").arg(wireName(details_.connectionType))
          : QStringLiteral(" (%1 / %2)").arg(wireName(details_.connectionType), address);
  const QString attempts =
      QString::number(details_.attempts) +
      (details_.attempts < 2 ? QStringLiteral(" attempt") : QStringLiteral(" attempts"));
  const QString quotedName = QLatin1Char('"') + details_.printerName + QLatin1Char('"');
  // A time-out gets fixed wording without the cause; other failures append it, the stored
  // exception being preferred over causeText.
  if (isTimeout()) {
    return QStringLiteral("TCP connection timed out for ") + quotedName + location +
           QStringLiteral(" after ") + attempts;
  }
  QString text = QStringLiteral("Failed to connect to printer ") + quotedName + location +
                 QStringLiteral(" after ") + attempts;
  if (details_.cause) {
    text += QStringLiteral(": ") + printErrorText(details_.cause);
  } else if (details_.causeText) {
    text += QStringLiteral(": ") + *details_.causeText;
  }
  return text;
}

PrinterStatusException::PrinterStatusException(printer_bridge::PrinterStatus status)
    : status_(status) {
  // Keeps the wording from the moment of construction, whereas toString() looks the translation up
  // at each call.
  text_ = toString().toStdString();
}

QString PrinterStatusException::toString() const {
  using printer_bridge::PrinterStatus;
  const Translations& texts = t();
  switch (status_) {
    case PrinterStatus::offline:
      return texts.common().printerStatusOffline();
    case PrinterStatus::coverOpen:
      return texts.common().printerStatusCoverOpen();
    case PrinterStatus::paperOut:
      return texts.common().printerStatusPaperOut();
    case PrinterStatus::error:
      return texts.common().printerStatusError();
    case PrinterStatus::notResponding:
      return texts.common().printerStatusNotResponding();
    case PrinterStatus::ready:
    case PrinterStatus::paperNearEnd:
    case PrinterStatus::unknown:
      break;
  }
  return texts.common().printerStatusNotReady(
      {.status = QString::fromStdString(printer_bridge::toJson(status_))});
}

PrintFailed::PrintFailed(QString message)
    : message_(std::move(message)), text_(message_.toStdString()) {}

QString printErrorText(const std::exception_ptr& error) {
  if (!error) return {};
  // Rethrowing gives access to the type behind the exception_ptr. The classes with toString() come
  // before std::exception, whose handler reads what() instead.
  try {
    std::rethrow_exception(error);
  } catch (const PrinterConnectionException& e) {
    return e.toString();
  } catch (const PrinterStatusException& e) {
    return e.toString();
  } catch (const PrintFailed& e) {
    return e.toString();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

// A time-out mentioned only in the text of another exception type gives false here.
bool isTimeoutError(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const PrintTimeoutError&) {
    return true;
  } catch (const PrinterConnectionException& e) {
    return e.isTimeout();
  } catch (...) {
    return false;
  }
}

void installPrinterStatusErrors() {
  // The hook hands back an exception_ptr instead of throwing, so a bridge status can reach
  // printErrorText as a PrinterStatusException.
  printer_bridge::setStatusErrorHook([](printer_bridge::PrinterStatus status) {
    return std::make_exception_ptr(PrinterStatusException(status));
  });
}

}  // namespace zelmora
