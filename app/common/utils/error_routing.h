#pragma once

// Errors that nothing else handles end in the log, and the process goes on:
//   - framework errors: an exception that left an event handler, a paint, a layout or a slot
//     (the host catches it around its event delivery and hands it to the handler installed
//     here);
//   - asynchronous errors: the exception of a task started without awaiting it. A discarded
//     QCoro task keeps its exception to itself and drops it with its frame, so every such start
//     goes through unawaited().

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <exception>

namespace zelmora {

class Logger;

class ErrorRouting {
 public:
  // Makes the process's error handler write framework errors to the log.
  static void install();

  // Logged at error level: the exception's text as message; the error's type and text, and
  // where it escaped, as error. Never throws.
  static void frameworkError(const std::exception_ptr& error, const QString& context);
  // Logged at error level as "unhandled: <text>", with the error's type and text; the error
  // is handled from then on. Never throws.
  static void unhandledError(const std::exception_ptr& error);

  // Where both write; none: the process logger. Returns the previous one (tests).
  static Logger* setLogger(Logger* logger);
};

namespace detail {
template <typename T>
QCoro::Task<> runUnawaited(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    ErrorRouting::unhandledError(std::current_exception());
  }
}
}  // namespace detail

// Starts nothing new: `task` has already begun. Its outcome is left to itself, except that an
// exception it ends with is logged once instead of vanishing.
template <typename T>
void unawaited(QCoro::Task<T> task) {
  // The runner never throws, so dropping its task loses nothing.
  detail::runUnawaited(std::move(task));
}

}  // namespace zelmora
