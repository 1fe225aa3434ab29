#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <atomic>
#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class QFile;
class QObject;
class QTimer;

namespace zelmora {

enum class LogLevel { trace, debug, info, warning, error, fatal };

// Area tags that start a message ("[AUTH] token refreshed").
namespace logtag {
inline constexpr const char* auth = "[AUTH]";
inline constexpr const char* shift = "[SHIFT]";
inline constexpr const char* printer = "[PRINTER]";
inline constexpr const char* proxyPrint = "[PROXY-PRINT]";
inline constexpr const char* routeObserver = "[ROUTE OBSERVER]";
inline constexpr const char* receiptRepository = "[ReceiptRepository]";
}  // namespace logtag

struct LogEvent {
  LogLevel level = LogLevel::info;
  QString message;
  std::optional<QString> error;
  std::optional<QString> stack;  // frames one per line; none: the caller's stack
};

// Keeps events at or above the minimum level, in every build kind.
class AppLogFilter {
 public:
  explicit AppLogFilter(LogLevel minimum = LogLevel::info) : minimum_(minimum) {}
  bool shouldLog(LogLevel level) const { return level >= minimum_; }

 private:
  LogLevel minimum_;
};

// Renders an event as the boxed block of lines that both outputs write: borders, the error,
// the stack (2 frames, 8 with an error), the time of day with the time since start, and the
// message, each line in the level's colour.
class LogPrinter {
 public:
  static constexpr int kLineLength = 120;
  static constexpr int kFrames = 2;
  static constexpr int kErrorFrames = 8;

  QStringList render(const LogEvent& event, const QTime& timeOfDay,
                     std::chrono::microseconds sinceStart) const;

  // What the console shows: the block above for an event that carries an error; any other
  // event without box or stack, its first line after the time of day and the level's emoji
  // and the rest indented under it, each line in the level's colour.
  QStringList renderConsole(const LogEvent& event, const QTime& timeOfDay,
                            std::chrono::microseconds sinceStart) const;

  // The same event for the daily file: one line of plain text, no colour codes and no box
  // ("09:41:05.123 INFO  message | error: ... | at: frame < frame"); line breaks inside the
  // message or the error become single spaces.
  QString renderLine(const LogEvent& event, const QTime& timeOfDay) const;
};

// The lines of one rendered event.
struct OutputEvent {
  LogLevel level = LogLevel::info;
  QStringList lines;
};

// Appends events, one plain line each, to "<support dir>/logs/<yyyy>-<MM>-<dd>.log" (the local date
// when it starts, fixed for the process), readable and writable by its owner only. Events are
// buffered and written every flush interval, as soon as the buffer already held the limit, and at
// once for errors. A missing folder, an unopenable file or a failed write never reaches the caller:
// events stay buffered.
class AdvancedFileOutput {
 public:
  struct Options {
    QString supportDir;  // empty: the application's data location
    std::function<QDate()> today;
    std::chrono::milliseconds flushInterval{2000};
    int bufferLimit = 2000;
    // While no file can be written, the oldest events beyond this are dropped.
    int maxBuffered = 10000;
  };

  explicit AdvancedFileOutput(Options options);
  ~AdvancedFileOutput();

  void init();
  void output(const OutputEvent& event);
  void flushBuffer();

  // The file in use; empty until resolved.
  QString logFile() const;
  int buffered() const;

 private:
  Options options_;
  mutable std::recursive_mutex mutex_;
  std::vector<OutputEvent> buffer_;
  QString logFile_;
  std::unique_ptr<QFile> sink_;
  std::unique_ptr<QTimer> timer_;
};

class Logger {
 public:
  struct Options {
    LogLevel minimum = LogLevel::info;
    std::function<QDateTime()> now;                      // default: the system clock
    std::function<std::chrono::microseconds()> elapsed;  // default: a monotonic clock
    std::function<void(const QByteArray&)> console;      // default: standard output
    AdvancedFileOutput::Options file;
  };

  // The process-wide logger, created at its first use.
  static Logger& instance();

  explicit Logger(Options options);
  ~Logger();

  // Never throws. Tokens in bearer headers and JWTs are masked from message and error.
  void log(LogLevel level, const QString& message,
           const std::optional<QString>& error = std::nullopt,
           const std::optional<QString>& stack = std::nullopt);

  void d(const QString& message) { log(LogLevel::debug, message); }
  void i(const QString& message) { log(LogLevel::info, message); }
  void w(const QString& message, const std::optional<QString>& error = std::nullopt) {
    log(LogLevel::warning, message, error);
  }
  void e(const QString& message, const std::optional<QString>& error = std::nullopt,
         const std::optional<QString>& stack = std::nullopt) {
    log(LogLevel::error, message, error, stack);
  }

  // A map or list message is written as JSON indented by two blanks, its secrets masked; any
  // other JSON value as its text. (Templates, so that a text never converts to JSON.)
  template <std::same_as<nlohmann::ordered_json> M>
  void log(LogLevel level, const M& message, const std::optional<QString>& error = std::nullopt,
           const std::optional<QString>& stack = std::nullopt) {
    log(level, jsonMessage(message), error, stack);
  }
  template <std::same_as<nlohmann::ordered_json> M>
  void d(const M& message) {
    log(LogLevel::debug, message);
  }
  template <std::same_as<nlohmann::ordered_json> M>
  void i(const M& message) {
    log(LogLevel::info, message);
  }
  template <std::same_as<nlohmann::ordered_json> M>
  void w(const M& message, const std::optional<QString>& error = std::nullopt) {
    log(LogLevel::warning, message, error);
  }
  template <std::same_as<nlohmann::ordered_json> M>
  void e(const M& message, const std::optional<QString>& error = std::nullopt,
         const std::optional<QString>& stack = std::nullopt) {
    log(LogLevel::error, message, error, stack);
  }

  AdvancedFileOutput& fileOutput() { return file_; }

 private:
  // The text of a JSON message, masked; empty when it cannot be written.
  static QString jsonMessage(const nlohmann::ordered_json& message) noexcept;
  void startFileOutput();

  Options options_;
  AppLogFilter filter_;
  LogPrinter printer_;
  AdvancedFileOutput file_;
  std::atomic<bool> fileStarted_{false};
  std::mutex startMutex_;
  std::unique_ptr<QObject> context_;  // ends the application hook with this logger
};

inline Logger& logger() {
  return Logger::instance();
}

}  // namespace zelmora
