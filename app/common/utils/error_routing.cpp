/*
 * Writes errors that escaped all other handling to a log at error level. Both entry points turn
 * the exception into text through describe() and write through log(), which picks the logger set
 * here or else the process logger.
 */
#include "app/common/utils/error_routing.h"

#include <atomic>

#include "app/common/utils/logger.h"
#include "platform/error_handler.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

std::atomic<Logger*>& target() {
  static std::atomic<Logger*> logger{nullptr};
  return logger;
}

Logger& log() {
  Logger* chosen = target().load();
  return chosen ? *chosen : logger();
}

struct Described {
  QString text;
  QString error;  // "<type>: <text>"
};

Described describe(const std::exception_ptr& error) {
  const platform::ErrorDescription d = platform::describeError(error);
  const QString text = QString::fromStdString(d.text);
  return {text, QString::fromStdString(d.type) + u": "_s + text};
}

}  // namespace

void ErrorRouting::install() {
  platform::setErrorHandler([](std::exception_ptr error, const std::string& context) {
    frameworkError(error, QString::fromStdString(context));
  });
}

void ErrorRouting::frameworkError(const std::exception_ptr& error, const QString& context) {
  try {
    const Described d = describe(error);
    // The logger masks secrets in both texts.
    log().e(d.text, context.isEmpty() ? d.error : d.error + u"\nin "_s + context);
  } catch (...) {
  }
}

void ErrorRouting::unhandledError(const std::exception_ptr& error) {
  // runUnawaited() calls this from its catch block, so a throw here would end in a task nobody
  // awaits.
  try {
    const Described d = describe(error);
    log().e(u"unhandled: "_s + d.text, d.error);
  } catch (...) {
  }
}

Logger* ErrorRouting::setLogger(Logger* logger) {
  // Stored without ownership, so the logger must outlive its use here; handing the returned
  // pointer back, null included, restores the earlier target.
  return target().exchange(logger);
}

}  // namespace zelmora
