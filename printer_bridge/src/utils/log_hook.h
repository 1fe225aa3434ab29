// Diagnostics of the printer package. The package is built into the application but must not
// depend on it, so the application plugs its logger in through a settable function.
#pragma once

#include <QtCore/QString>
#include <functional>

namespace printer_bridge {

enum class LogLevel { debug, info, warning, error };

using LogHook = std::function<void(LogLevel, const QString&)>;

// Replaces the hook; an empty function restores the default (standard error).
void setLogHook(LogHook hook);
void log(LogLevel level, const QString& message);

// Transport diagnostics: always standard output, never the log file.
void consoleLine(const QString& line);

}  // namespace printer_bridge
