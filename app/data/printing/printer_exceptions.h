#pragma once

// The three ways a station print fails, and the errors their causes may be. Their texts are
// shown on progress cards and kept in failure records, so the wording is fixed.

#include <QtCore/QString>
#include <QtNetwork/QAbstractSocket>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/data/models/pos_printer_device.h"
#include "printer_bridge/src/models/printer_status.h"

namespace zelmora {

// A wait that passed its limit: the dispatcher's own limit on a station task, or a limit inside
// a print operation.
class PrintTimeoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No receipt renderer can draw an image in this process: no attempt would draw one, so the
// print fails at once with this reason rather than waiting out its limits.
class ReceiptRendererUnavailable : public std::runtime_error {
 public:
  ReceiptRendererUnavailable() : std::runtime_error("the receipt renderer is unavailable") {}
};

// A socket failure as the network layer reported it, with the operating system's error where
// one is known.
class PrinterSocketError : public std::runtime_error {
 public:
  PrinterSocketError(QAbstractSocket::SocketError error, const QString& message,
                     std::optional<int> osCode = std::nullopt, QString osMessage = {});
  QAbstractSocket::SocketError error() const { return error_; }
  const QString& message() const { return message_; }
  std::optional<int> osCode() const { return osCode_; }
  const QString& osMessage() const { return osMessage_; }

 private:
  QAbstractSocket::SocketError error_;
  QString message_;
  std::optional<int> osCode_;
  QString osMessage_;
};

// The printer could not be reached.
class PrinterConnectionException : public std::exception {
 public:
  struct Details {
    QString printerName;  // "" when the station has none
    std::optional<QString> ip;
    std::optional<int> port;
    ConnectionType connectionType = ConnectionType::tcp;
    int attempts = 1;  // 1 for incomplete settings, 3 after the connection retries
    // The last underlying error, or a text saying what is missing; either may be absent.
    std::exception_ptr cause;
    std::optional<QString> causeText;
  };

  explicit PrinterConnectionException(Details details);

  const Details& details() const { return details_; }
  bool isTimeout() const;
  QString toString() const;
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  Details details_;
  std::string text_;
};

// The printer answered but is not ready.
class PrinterStatusException : public std::exception {
 public:
  explicit PrinterStatusException(printer_bridge::PrinterStatus status);

  printer_bridge::PrinterStatus status() const { return status_; }
  // In the current language.
  QString toString() const;
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  printer_bridge::PrinterStatus status_;
  std::string text_;
};

// A station print ran and reported failure.
class PrintFailed : public std::exception {
 public:
  explicit PrintFailed(QString message);

  const QString& message() const { return message_; }
  QString toString() const { return message_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  QString message_;
  std::string text_;
};

// The text form of any thrown error: the printer exceptions' own texts, what() of other
// standard exceptions, "Unknown error" for anything else.
QString printErrorText(const std::exception_ptr& error);

// A time-out error, or a connection failure that was one.
bool isTimeoutError(const std::exception_ptr& error);

// Installs the status error of the printer package: a not-ready status from another station's
// relay raises PrinterStatusException.
void installPrinterStatusErrors();

}  // namespace zelmora
