#include "app/presentation/kit/barcode_keyboard_listener.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/clock.h"

namespace zelmora {

namespace {

// Items that arrived in one turn of the event loop are handled together in the next; a burst
// beyond this is handled at once so that the queue stays small.
constexpr std::size_t kMaxPending = 1024;

qint64 clockMs() {
  return Clock::instance().nowMicroseconds() / 1000;
}

}  // namespace

BarcodeBuffer::BarcodeBuffer(std::chrono::milliseconds bufferDuration,
                             std::function<qint64()> nowMs)
    : duration_(bufferDuration), nowMs_(std::move(nowMs)) {}

std::optional<QString> BarcodeBuffer::feed(QChar item) {
  const qint64 now = nowMs_();
  if (last_ && now - *last_ > duration_.count()) reset();
  last_ = now;
  if (item == kEndMarker) {
    QString code = chars_;
    reset();
    return code;
  }
  if (chars_.size() >= kMaxLength) chars_.remove(0, chars_.size() - kMaxLength + 1);
  chars_.append(item);
  return std::nullopt;
}

void BarcodeBuffer::reset() {
  chars_.clear();
  last_.reset();
}

std::optional<QChar> barcodeItemOf(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyRelease || event.isAutoRepeat()) return std::nullopt;
  // Keypad keys, its Enter among them, carry the keypad modifier.
  if (event.modifiers().testFlag(Qt::KeypadModifier)) return std::nullopt;
  if (event.key() == Qt::Key_Return) return BarcodeBuffer::kEndMarker;
  // A wedge scanner on Linux arrives as ordinary key events; the produced text is what it
  // typed. Letters count in lower case, as a scanner that holds Shift for capitals would
  // otherwise give different codes for one label.
  const QString text = event.text();
  if (text.size() != 1) return std::nullopt;
  const QChar c = text.front().isLetter() ? text.front().toLower() : text.front();
  if (c.unicode() < 32 || c.unicode() > 122) return std::nullopt;
  return c;
}

BarcodeKeyboardListener::BarcodeKeyboardListener(
    QWidget* child, std::function<void(const QString&)> onBarcodeScanned,
    std::chrono::milliseconds bufferDuration, bool ignoreWhileEditing, QWidget* parent)
    : QWidget(parent),
      onBarcodeScanned_(std::move(onBarcodeScanned)),
      nowMs_(clockMs),
      buffer_(bufferDuration, [this] { return nowMs_(); }),
      ignoreWhileEditing_(ignoreWhileEditing) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) layout->addWidget(child);
  qApp->installEventFilter(this);
}

BarcodeKeyboardListener::~BarcodeKeyboardListener() {
  qApp->removeEventFilter(this);
}

void BarcodeKeyboardListener::setNow(std::function<qint64()> nowMs) {
  nowMs_ = nowMs ? std::move(nowMs) : clockMs;
}

bool BarcodeKeyboardListener::eventFilter(QObject* watched, QEvent* event) {
  // A key reaches its window first and then the focused widget and its parents; counting it
  // only at the window counts every key once, whoever has the focus.
  if (event->type() != QEvent::KeyRelease || !qobject_cast<QWindow*>(watched)) return false;
  if (ignoreWhileEditing_) {
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus->testAttribute(Qt::WA_InputMethodEnabled)) return false;
  }
  if (auto item = barcodeItemOf(*static_cast<QKeyEvent*>(event))) {
    pending_.push_back(*item);
    if (pending_.size() >= kMaxPending) {
      flush();
    } else if (!flushPosted_) {
      flushPosted_ = true;
      QMetaObject::invokeMethod(this, &BarcodeKeyboardListener::flush, Qt::QueuedConnection);
    }
  }
  return false;  // never consumed
}

void BarcodeKeyboardListener::flush() {
  flushPosted_ = false;
  auto items = std::move(pending_);
  pending_.clear();
  const QPointer<BarcodeKeyboardListener> self(this);
  for (QChar item : items) {
    if (auto code = buffer_.feed(item); code && onBarcodeScanned_) {
      onBarcodeScanned_(*code);
      if (!self) return;  // the callback closed the screen
    }
  }
}

}  // namespace zelmora
