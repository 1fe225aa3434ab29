#include "app/common/utils/logger.h"

#include <cstdio>

namespace zelmora {

Logger& Logger::instance() {
  static Logger logger;
  return logger;
}

void Logger::log(LogLevel level, const QString& message, const std::optional<QString>& error,
                 const std::optional<QString>&) {
  if (level < LogLevel::info) return;
  QByteArray line = message.toUtf8();
  if (error) line += " | " + error->toUtf8();
  std::fprintf(stdout, "%s\n", line.constData());
  std::fflush(stdout);
}

}  // namespace zelmora
