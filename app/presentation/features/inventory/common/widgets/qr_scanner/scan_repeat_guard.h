#pragma once

// What the camera scanner accepts of one detection: its first code that is not blank, unless
// it is the code accepted last and that was less than 900 ms ago. Only the last accepted code
// is compared, so two codes in turn each pass.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <chrono>
#include <optional>

namespace zelmora {

class Clock;

class ScanRepeatGuard {
 public:
  static constexpr std::chrono::milliseconds kRepeat{900};
  // A longer text is no sticker of ours (the keyboard scanner's bound too).
  static constexpr int kMaxLength = 256;

  // `clock` none: the process's clock, read at each detection.
  explicit ScanRepeatGuard(const Clock* clock = nullptr);

  // The accepted code, trimmed; none when the detection is ignored. An accepted code and its
  // time are remembered; an ignored one moves nothing.
  std::optional<QString> accept(const QStringList& codes);

 private:
  const Clock* clock_;
  std::optional<QString> lastCode_;
  qint64 lastMicros_ = 0;
};

}  // namespace zelmora
