#pragma once

// The open printer of one station operation, as every ticket composer writes to it. A write the
// transport refuses raises at once with the transport's reason, and so does a job whose delivery
// is not confirmed at the end, so no composer goes on, or reports printed, after bytes were
// lost. The dispatcher's cancellation is checked before each write and aborts the transport.

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <stdexcept>

#include "app/data/printing/print_cancellation.h"
#include "printer_bridge/printer_manager/printer_manager.h"

class QImage;

namespace zelmora {

// The printer did not take a write, or did not confirm the job; the text is the transport's.
class StationWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ticket text as it goes out: no diacritics (Vietnamese letters the code table lacks would print
// wrongly, and a half-accented line reads worse than a plain one), and the dong sign, which the
// code table has not, as the "d" it is written with.
QString ticketText(const QString& text);

class StationSession {
 public:
  StationSession(std::unique_ptr<printer_bridge::PrinterManager> printer,
                 PrintCancellation cancel = {});
  ~StationSession();
  StationSession(const StationSession&) = delete;
  StationSession& operator=(const StationSession&) = delete;

  printer_bridge::PrinterManager& printer() { return *printer_; }
  const printer_bridge::PrintWidth& printWidth() const { return printer_->printWidth(); }
  bool isLabel() const;

  QCoro::Task<> text(QString text,
                     printer_bridge::PosStyles styles = printer_bridge::PosStyles::defaults());
  // `over` printed on top of `text` in one line; both are ticket text.
  QCoro::Task<> overprintedText(
      QString text, QString over,
      printer_bridge::PosStyles styles = printer_bridge::PosStyles::defaults());
  QCoro::Task<> textAsRow(QString start = {}, QString end = {}, QString ch = QStringLiteral(" "),
                          printer_bridge::PosStyles styles = printer_bridge::PosStyles::defaults());
  QCoro::Task<> setStyles();
  // ESC @: the printer's own defaults again.
  QCoro::Task<> reset();
  QCoro::Task<> image(QImage image,
                      printer_bridge::PosAlign align = printer_bridge::PosAlign::center);
  QCoro::Task<> rawBytes(QByteArray bytes);
  QCoro::Task<> cut();
  QCoro::Task<> feed(int n);
  QCoro::Task<> beep();
  QCoro::Task<> drawer();
  // Label buffers and other ready bytes.
  QCoro::Task<> send(QByteArray bytes);

  // Ends the job: raises StationWriteError when the transport does not confirm the delivery (a
  // printer that went silent, a job the spooler held).
  QCoro::Task<> disconnect(std::optional<int> delayMs = std::nullopt);
  // The error path: closes without judging the job and never raises.
  QCoro::Task<> close();

 private:
  QCoro::Task<> checked(QCoro::Task<bool> write);
  [[noreturn]] void fail(const QString& fallback);
  void releaseAbort();

  std::unique_ptr<printer_bridge::PrinterManager> printer_;
  PrintCancellation cancel_;
  int abortId_ = -1;
  bool closed_ = false;
};

}  // namespace zelmora
