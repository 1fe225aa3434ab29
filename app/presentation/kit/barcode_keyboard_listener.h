#pragma once

// Keyboard-wedge scanners type a code as a fast burst of keys ended by Enter.
// BarcodeBuffer holds the rules; BarcodeKeyboardListener feeds it from the whole application's
// key releases without consuming them, so a focused field still gets every key.

#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;

namespace zelmora {

class BarcodeBuffer {
 public:
  // Longer bursts keep only their last characters: no scanner code is this long, and a
  // stuck key or a pasted text must not grow the buffer without bound.
  static constexpr int kMaxLength = 256;
  static constexpr QChar kEndMarker = QChar(u'\n');

  // `nowMs` reads the time at which an item is handled.
  BarcodeBuffer(std::chrono::milliseconds bufferDuration, std::function<qint64()> nowMs);

  // One character or the end marker. At the end marker the collected code is answered (empty
  // when nothing was collected) and the buffer starts again.
  std::optional<QString> feed(QChar item);
  void reset();
  qsizetype size() const { return chars_.size(); }

 private:
  std::chrono::milliseconds duration_;
  std::function<qint64()> nowMs_;
  QString chars_;
  std::optional<qint64> last_;
};

// The item a key release puts on the stream: the end marker for the main Enter key, the
// character for a printable key (letters lower-cased), none for the rest (key presses,
// repeats, Shift, keypad keys, function and arrow keys).
std::optional<QChar> barcodeItemOf(const QKeyEvent& event);

class BarcodeKeyboardListener : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDefaultBufferDuration{100};

  // `child` (owned) is shown unchanged. While a text input has focus and
  // `ignoreWhileEditing` is set, keys are left to the input and collect nothing.
  BarcodeKeyboardListener(QWidget* child, std::function<void(const QString&)> onBarcodeScanned,
                          std::chrono::milliseconds bufferDuration = kDefaultBufferDuration,
                          bool ignoreWhileEditing = true, QWidget* parent = nullptr);
  ~BarcodeKeyboardListener() override;

  // Tests read time from here; the default is the process clock.
  void setNow(std::function<qint64()> nowMs);
  const BarcodeBuffer& buffer() const { return buffer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void flush();

  std::function<void(const QString&)> onBarcodeScanned_;
  std::function<qint64()> nowMs_;
  BarcodeBuffer buffer_;
  bool ignoreWhileEditing_;
  std::vector<QChar> pending_;
  bool flushPosted_ = false;
};

}  // namespace zelmora
