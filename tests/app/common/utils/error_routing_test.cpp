#include "app/common/utils/error_routing.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <stdexcept>

#include "app/common/network/http_error.h"
#include "app/common/utils/logger.h"
#include "platform/error_handler.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

struct DrawerJammed : std::logic_error {
  using std::logic_error::logic_error;
};

// What the routing writes, through a logger of its own.
class ErrorRoutingTest : public testing::Test {
 protected:
  void SetUp() override {
    Logger::Options options;
    options.console = [this](const QByteArray& bytes) { blocks_ << QString::fromUtf8(bytes); };
    options.file.supportDir = dir_.path();
    logger_ = std::make_unique<Logger>(options);
    previous_ = ErrorRouting::setLogger(logger_.get());
  }
  void TearDown() override { ErrorRouting::setLogger(previous_); }

  // The error-level blocks written so far.
  QStringList errors() const {
    QStringList out;
    for (const QString& block : blocks_)
      if (block.contains(u"⛔"_s)) out << block;
    return out;
  }

  QTemporaryDir dir_;
  QStringList blocks_;
  std::unique_ptr<Logger> logger_;
  Logger* previous_ = nullptr;
};

struct Thrown {
  const char* name;
  std::function<void()> raise;
  QString message;  // the message line of the block
  QString error;    // the error line of the block
};

std::vector<Thrown> thrownKinds() {
  return {
      {"runtime_error", [] { throw std::runtime_error("printer offline"); },
       u"unhandled: printer offline"_s, u"std::runtime_error: printer offline"_s},
      {"std subclass", [] { throw DrawerJammed("drawer jammed"); }, u"unhandled: drawer jammed"_s,
       u"zelmora::(anonymous namespace)::DrawerJammed: drawer jammed"_s},
      {"http error",
       [] { throw HttpError(HttpErrorKind::connectionError, u"refused"_s, HttpRequest{}); },
       u"unhandled: HttpError [connectionError]: refused"_s,
       u"zelmora::HttpError: HttpError [connectionError]: refused"_s},
      {"int", [] { throw 42; }, u"unhandled: exception of type int"_s,
       u"int: exception of type int"_s},
      {"text", [] { throw "no paper"; }, u"unhandled: no paper"_s, u"char const*: no paper"_s},
  };
}

QCoro::Task<> failLater(std::function<void()> raise) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(5);
  co_await timer;
  raise();
}

TEST_F(ErrorRoutingTest, AnUnawaitedTaskThatThrowsLaterIsLoggedOnceAndTheLoopGoesOn) {
  for (const Thrown& kind : thrownKinds()) {
    SCOPED_TRACE(kind.name);
    blocks_.clear();
    unawaited(failLater(kind.raise));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors().isEmpty(); }, 5000));
    // The loop still runs timers, and nothing more is written about the error.
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 5000));
    ASSERT_EQ(errors().size(), 1) << blocks_.join(u'\n').toStdString();
    const QString block = errors().at(0);
    EXPECT_TRUE(block.contains(u"│ ⛔ "_s + kind.message + u"\x1b[0m"_s)) << block.toStdString();
    EXPECT_TRUE(block.contains(u"│ "_s + kind.error + u"\x1b[0m"_s)) << block.toStdString();
  }
}

TEST_F(ErrorRoutingTest, ATaskThatFailsBeforeItsFirstAwaitIsLoggedToo) {
  unawaited([]() -> QCoro::Task<int> {
    throw std::runtime_error("config missing");
    co_return 1;
  }());
  ASSERT_EQ(errors().size(), 1);
  EXPECT_TRUE(errors().at(0).contains(u"unhandled: config missing"_s));
}

TEST_F(ErrorRoutingTest, ATaskThatSucceedsWritesNothing) {
  bool done = false;
  unawaited([](bool* done) -> QCoro::Task<QString> {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    *done = true;
    co_return u"ok"_s;
  }(&done));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
  EXPECT_TRUE(blocks_.isEmpty()) << blocks_.join(u'\n').toStdString();
}

// The host hands what escaped its event delivery to the handler installed at start-up.
TEST_F(ErrorRoutingTest, TheInstalledHandlerLogsFrameworkErrorsWithTheirTextAsMessage) {
  const platform::ErrorHandler before = platform::setErrorHandler({});
  ErrorRouting::install();
  const platform::ErrorHandler handler = platform::errorHandler();
  ASSERT_TRUE(handler);
  for (const Thrown& kind : thrownKinds()) {
    SCOPED_TRACE(kind.name);
    blocks_.clear();
    std::exception_ptr error;
    try {
      kind.raise();
    } catch (...) {
      error = std::current_exception();
    }
    handler(error, "Paint event for QWidget");
    ASSERT_EQ(errors().size(), 1);
    const QString block = errors().at(0);
    const QString message = kind.message.mid(u"unhandled: "_s.size());
    EXPECT_TRUE(block.contains(u"│ ⛔ "_s + message + u"\x1b[0m"_s)) << block.toStdString();
    EXPECT_TRUE(block.contains(u"│ "_s + kind.error + u"\x1b[0m"_s)) << block.toStdString();
    EXPECT_TRUE(block.contains(u"│ in Paint event for QWidget\x1b[0m"_s)) << block.toStdString();
  }
  platform::setErrorHandler(before);
}

// An exception text is outside input: a token in it is masked like in every other line.
TEST_F(ErrorRoutingTest, SecretsInTheErrorTextAreMasked) {
  unawaited([]() -> QCoro::Task<> {
    throw std::runtime_error("refresh failed: Bearer eyJhbGciOi.eyJzdWIiOiIxIn0.c2lnbmF0dXJl");
    co_return;
  }());
  ErrorRouting::frameworkError(std::make_exception_ptr(std::runtime_error("token=abc123 rejected")),
                               u"Timer"_s);
  ASSERT_EQ(errors().size(), 2);
  const QString all = errors().join(u'\n');
  EXPECT_FALSE(all.contains(u"eyJhbGciOi"_s)) << all.toStdString();
  EXPECT_FALSE(all.contains(u"abc123"_s)) << all.toStdString();
  EXPECT_TRUE(all.contains(u"unhandled: refresh failed: Bearer ***"_s)) << all.toStdString();
}

}  // namespace
}  // namespace zelmora
