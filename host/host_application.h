#pragma once

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtWidgets/QApplication>
#include <exception>

// An exception that escaped the delivery of `eventType` to an object of `className`: to the
// process's error handler, or one line on stderr while none is set. Never throws.
void reportEscapedError(const std::exception_ptr& error, const char* className,
                        int eventType) noexcept;

// Runs `deliver`, the delivery of `event` to `receiver`. An exception it lets out is reported
// and the event counts as not handled, so the event loop goes on.
// The receiver may be an object of a library built without RTTI (the web engine's view items),
// whose type UBSan's vptr check cannot read: that check is left out here.
template <typename Deliver>
__attribute__((no_sanitize("vptr"))) bool deliverReportingErrors(QObject* receiver, QEvent* event,
                                                                 Deliver&& deliver) {
  // Read before delivery: the handler may delete the receiver before it throws.
  const char* className = receiver ? receiver->metaObject()->className() : nullptr;
  const int eventType = event ? static_cast<int>(event->type()) : 0;
  try {
    return deliver();
  } catch (...) {
    reportEscapedError(std::current_exception(), className, eventType);
    return false;
  }
}

// The host's application object. Qt lets exceptions be caught only around its event
// delivery; uncaught there they would end the program.
class HostApplication : public QApplication {
 public:
  HostApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};
