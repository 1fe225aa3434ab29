// The host's event delivery around Qt's: what escapes an event handler is reported once and
// the next event is delivered as usual.
#include "host/host_application.h"

#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/error_handler.h"

namespace {

struct ReceiptTooLong : std::length_error {
  using std::length_error::length_error;
};

// Throws from its event handler while `raise` is set (once), counts what it received.
class Receiver : public QObject {
 public:
  std::function<void()> raise;
  int received = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    ++received;
    if (auto r = std::exchange(raise, {})) r();
    return true;
  }
};

struct Reported {
  std::string type;
  std::string text;
  std::string context;
};

// Routes the process's handler into a list for one test.
class HandlerScope {
 public:
  explicit HandlerScope(std::vector<Reported>& into)
      : previous_(platform::setErrorHandler([&into](std::exception_ptr e, const std::string& c) {
          const auto d = platform::describeError(e);
          into.push_back({d.type, d.text, c});
        })) {}
  ~HandlerScope() { platform::setErrorHandler(previous_); }

 private:
  platform::ErrorHandler previous_;
};

// Through Qt's own delivery inside the host's guard, as HostApplication::notify does.
bool deliver(Receiver& receiver) {
  QEvent event(QEvent::User);
  auto* app = QCoreApplication::instance();
  return deliverReportingErrors(&receiver, &event, [&] { return app->notify(&receiver, &event); });
}

TEST(HostEventDelivery, EachThrownKindIsReportedOnceAndTheNextEventIsDelivered) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::string type;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"runtime_error", [] { throw std::runtime_error("scale not found"); }, "std::runtime_error",
       "scale not found"},
      {"std subclass", [] { throw ReceiptTooLong("receipt too long"); },
       "(anonymous namespace)::ReceiptTooLong", "receipt too long"},
      {"int", [] { throw 7; }, "int", "exception of type int"},
      {"text", [] { throw "drawer open"; }, "char const*", "drawer open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Reported> reported;
    HandlerScope scope(reported);
    Receiver receiver;
    receiver.raise = c.raise;
    EXPECT_FALSE(deliver(receiver));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].type, c.type);
    EXPECT_EQ(reported[0].text, c.text);
    EXPECT_EQ(reported[0].context, "User event for QObject");
    // The next event arrives and nothing more is reported.
    EXPECT_TRUE(deliver(receiver));
    EXPECT_EQ(receiver.received, 2);
    EXPECT_EQ(reported.size(), 1u);
  }
}

TEST(HostEventDelivery, AHandlerThatThrowsDoesNotEscapeEither) {
  const auto previous = platform::setErrorHandler(
      [](std::exception_ptr, const std::string&) { throw std::logic_error("handler broken"); });
  Receiver receiver;
  receiver.raise = [] { throw std::runtime_error("first"); };
  bool handled = true;
  EXPECT_NO_THROW(handled = deliver(receiver));
  EXPECT_FALSE(handled);
  EXPECT_TRUE(deliver(receiver));
  platform::setErrorHandler(previous);
}

}  // namespace
