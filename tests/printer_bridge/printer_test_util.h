// Helpers of the printer tests: hex tables and running a coroutine to its end with a bound.
#pragma once

#include <qcoro/qcorotask.h>
#include <QtCore/QByteArray>
#include <QtTest/QTest>
#include <exception>
#include <optional>
#include <stdexcept>

namespace printer_test {

// "1b 40 0a" -> bytes; spaces and line breaks in the table are ignored.
inline QByteArray hex(const char* table) {
  return QByteArray::fromHex(QByteArray(table));
}
inline QByteArray ascii(const char* text) {
  return QByteArray(text);
}

// Runs the task on the event loop until it ends; rethrows its exception. Fails the run when the
// task outlives `limitMs`.
template <class T>
T run(QCoro::Task<T> task, int limitMs = 15000) {
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  auto driver = [&]() -> QCoro::Task<> {
    try {
      result.emplace(co_await std::move(task));
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
  };
  auto running = driver();
  if (!done && !QTest::qWaitFor([&] { return done; }, limitMs))
    throw std::runtime_error("task did not finish in time");
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

}  // namespace printer_test
