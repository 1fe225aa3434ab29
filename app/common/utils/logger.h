#pragma once

#include <QtCore/QString>
#include <optional>

namespace zelmora {

enum class LogLevel { trace, debug, info, warning, error, fatal };

// The process-wide logger. Events below info are dropped.
class Logger {
 public:
  static Logger& instance();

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

 private:
  Logger() = default;
};

inline Logger& logger() { return Logger::instance(); }

}  // namespace zelmora
