/*
 * Passes the writes of a ticket to one PrinterManager and turns a refused write into an exception.
 * A write method checks the cancellation, calls the manager and hands the resulting task to
 * checked, which throws through fail when the answer is false. The abort hook set in the
 * constructor stays registered until the transport has closed, so a cancellation can also reach a
 * call already under way. A job ends with disconnect, or with close after an error; closed_ turns
 * close into a no-op once either has begun.
 */
#include "app/data/printing/station_session.h"

#include <QtGui/QImage>

#include <utility>

#include "printer_bridge/src/utils/printable_text.h"

namespace zelmora {

using printer_bridge::CommandLanguage;
using printer_bridge::PosAlign;
using printer_bridge::PosStyles;

QString ticketText(const QString& text) {
  QString plain = printer_bridge::removeDiacritics(text);
  plain.replace(QChar(0x20AB), QLatin1Char('d'));
  return plain;
}

StationSession::StationSession(std::unique_ptr<printer_bridge::PrinterManager> printer,
                               PrintCancellation cancel)
    : printer_(std::move(printer)), cancel_(std::move(cancel)) {
  // The manager lives as long as the session, and the abort goes before it.
  printer_bridge::PrinterManager* raw = printer_.get();
  abortId_ = cancel_.onCancel([raw] { raw->abort(); });
}

StationSession::~StationSession() {
  releaseAbort();
}

void StationSession::releaseAbort() {
  // disconnect, close and the destructor may each come here; the exchange leaves -1 behind, so the
  // hook is removed once.
  if (abortId_ >= 0) cancel_.removeAbort(std::exchange(abortId_, -1));
}

bool StationSession::isLabel() const {
  return printer_->commandLanguage() == CommandLanguage::tsc;
}

void StationSession::fail(const QString& fallback) {
  const QString& reason = printer_->lastError();
  throw StationWriteError((reason.isEmpty() ? fallback : reason).toStdString());
}

// The manager call that makes `write` is evaluated before this body runs, so the cancellation
// check has to stand in the calling method and cannot move here.
QCoro::Task<> StationSession::checked(QCoro::Task<bool> write) {
  if (!co_await std::move(write)) {
    // A time limit that passed during the write is the failure, not the broken pipe after it.
    cancel_.throwIfCancelled();
    fail(isLabel() ? QStringLiteral("a label printer takes no receipt commands")
                   : QStringLiteral("the printer did not take the data"));
  }
}

// Each write checks the cancellation before it starts: a job given up on sends nothing more.
QCoro::Task<> StationSession::text(QString text, PosStyles styles) {
  cancel_.throwIfCancelled();
  co_await checked(printer_->text(ticketText(text), styles));
}

QCoro::Task<> StationSession::overprintedText(QString text, QString over, PosStyles styles) {
  cancel_.throwIfCancelled();
  co_await checked(printer_->overprintedText(ticketText(text), ticketText(over), styles));
}

QCoro::Task<> StationSession::textAsRow(QString start, QString end, QString ch, PosStyles styles) {
  cancel_.throwIfCancelled();
  co_await checked(printer_->textAsRow(ticketText(start), ticketText(end), ticketText(ch), styles));
}

QCoro::Task<> StationSession::setStyles() {
  cancel_.throwIfCancelled();
  co_await checked(printer_->setStyles());
}

QCoro::Task<> StationSession::reset() {
  cancel_.throwIfCancelled();
  co_await checked(printer_->reset());
}

QCoro::Task<> StationSession::image(QImage image, PosAlign align) {
  cancel_.throwIfCancelled();
  co_await checked(printer_->image(std::move(image), align));
}

// Bytes skip ticketText: they are commands or encoded data, which a change of characters would
// spoil.
QCoro::Task<> StationSession::rawBytes(QByteArray bytes) {
  cancel_.throwIfCancelled();
  co_await checked(printer_->rawBytes(std::move(bytes)));
}

QCoro::Task<> StationSession::cut() {
  cancel_.throwIfCancelled();
  co_await checked(printer_->cut());
}

QCoro::Task<> StationSession::feed(int n) {
  cancel_.throwIfCancelled();
  co_await checked(printer_->feed(n));
}

QCoro::Task<> StationSession::beep() {
  cancel_.throwIfCancelled();
  co_await checked(printer_->beep());
}

QCoro::Task<> StationSession::drawer() {
  cancel_.throwIfCancelled();
  co_await checked(printer_->drawer());
}

QCoro::Task<> StationSession::send(QByteArray bytes) {
  cancel_.throwIfCancelled();
  co_await checked(printer_->send(std::move(bytes)));
}

QCoro::Task<> StationSession::disconnect(std::optional<int> delayMs) {
  cancel_.throwIfCancelled();
  // Set before the wait, so that a close on the error path does not disconnect a second time. A
  // cancellation thrown above leaves it false, and close then still has the transport to shut.
  closed_ = true;
  const bool delivered = co_await printer_->disconnect(delayMs);
  // Released after the wait, as the abort must be able to end a disconnect that hangs.
  releaseAbort();
  if (!delivered) {
    cancel_.throwIfCancelled();
    fail(QStringLiteral("printer did not confirm the job"));
  }
}

// Makes no cancellation check, since a cancelled job must still give its printer back.
QCoro::Task<> StationSession::close() {
  if (closed_) co_return;
  closed_ = true;
  try {
    co_await printer_->disconnect(0);
  } catch (...) {
    // The operation's own error is what the job reports.
  }
  releaseAbort();
}

}  // namespace zelmora
