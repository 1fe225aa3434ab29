/*
 * Fixes the wording and meaning of print errors, and the labels a print is reported under. It
 * covers connection failures with their time-out verdict, printer states in two languages, the
 * hook through which printer_bridge obtains a status exception, and the mapping of actions and
 * connection types to analytics values. Texts follow the current language, so tests that compare
 * translated ones set it for a scope. The hook is shared state too, and its test clears it before
 * and after use.
 */
#include "app/data/printing/printer_exceptions.h"

#include <gtest/gtest.h>

#include "app/data/printing/print_analytics_context.h"
#include "printer_bridge/src/utils/status_error_hook.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using printer_bridge::PrinterStatus;
using test::qs;
using test::ScopedLanguage;

// The starting point for the connection cases. Each case changes a fresh copy, so what one sets
// cannot leak into the next.
PrinterConnectionException::Details kitchen() {
  PrinterConnectionException::Details d;
  d.printerName = qs("Kitchen");
  d.ip = qs("127.0.0.5");
  d.port = 9100;
  d.connectionType = ConnectionType::tcp;
  d.attempts = 3;
  return d;
}

TEST(PrinterConnectionExceptionTest, TextsAndTimeOuts) {
  const ScopedLanguage english("en");
  struct Case {
    const char* name;
    std::function<void(PrinterConnectionException::Details&)> change;
    bool timeout;
    // Null where only the time-out verdict is checked.
    const char* text;
  };
  // The cause follows a colon and is left out when there is none, and a single attempt is written
  // without the plural. A time-out has its own sentence, which keeps the attempts but drops the
  // cause.
  const Case cases[] = {
      {"refused after three attempts",
       [](auto& d) { d.cause = std::make_exception_ptr(std::runtime_error("Connection refused")); },
       false,
       R"(Failed to connect to printer "Kitchen" (tcp / 127.0.0.5:9100) after 3 attempts: )"
       R"(Connection refused)"},
      {"one attempt, no cause", [](auto& d) { d.attempts = 1; }, false,
       R"(Failed to connect to printer "Kitchen" (tcp / 127.0.0.5:9100) after 1 attempt)"},
      {"two attempts", [](auto& d) { d.attempts = 2; }, false,
       R"(Failed to connect to printer "Kitchen" (tcp / 127.0.0.5:9100) after 2 attempts)"},
      {"no ip but a port, a text cause",
       [](auto& d) {
         // Without an ip the port is left out as well, although it is still 9100, so only "(usb)"
         // remains. An empty printer name still prints its quotes.
         d.ip.reset();
         d.connectionType = ConnectionType::usb;
         d.printerName.clear();
         d.attempts = 1;
         d.causeText = qs("no spooler printer name");
       },
       false, R"(Failed to connect to printer "" (usb) after 1 attempt: no spooler printer name)"},
      {"os code 10060 without a message",
       [](auto& d) {
         // The code alone must decide here, as neither the error kind nor the message mentions a
         // time-out. 10060 is the Windows code for it, and 110 in the next case the Linux one.
         d.cause = std::make_exception_ptr(
             PrinterSocketError(QAbstractSocket::UnknownSocketError, qs("socket error"), 10060));
       },
       true, R"(TCP connection timed out for "Kitchen" (tcp / 127.0.0.5:9100) after 3 attempts)"},
      {"os code 110",
       [](auto& d) {
         d.cause = std::make_exception_ptr(
             PrinterSocketError(QAbstractSocket::UnknownSocketError, qs("x"), 110));
       },
       true, nullptr},
      {"Qt's socket time-out",
       [](auto& d) {
         // Here the error kind decides: the text says nothing of time and no system code is given.
         d.cause = std::make_exception_ptr(
             PrinterSocketError(QAbstractSocket::SocketTimeoutError, qs("Socket operation")));
       },
       true, nullptr},
      {"os message says timed out",
       [](auto& d) {
         // Only the system message gives this one away, and in mixed case, so the search must
         // ignore case.
         d.cause = std::make_exception_ptr(PrinterSocketError(
             QAbstractSocket::NetworkError, qs("network"), 5, qs("Connection Timed Out")));
       },
       true, nullptr},
      {"a refused socket",
       [](auto& d) {
         // The counter-example: a socket error with a code and a message that is still no
         // time-out.
         d.cause = std::make_exception_ptr(PrinterSocketError(
             QAbstractSocket::ConnectionRefusedError, qs("Connection refused"), 111));
       },
       false, nullptr},
      {"a plain cause saying TimeOut",
       [](auto& d) {
         // The message of an ordinary exception is searched too, again ignoring case, and so is a
         // cause given as text. The last case, "waited too long", contains no such word and is
         // recognised by its type.
         d.cause = std::make_exception_ptr(std::runtime_error("Read TimeOut on port"));
       },
       true, nullptr},
      {"a text cause saying timeout", [](auto& d) { d.causeText = qs("TIMEOUT"); }, true, nullptr},
      {"the dispatcher's time-out",
       [](auto& d) { d.cause = std::make_exception_ptr(PrintTimeoutError("waited too long")); },
       true, nullptr},
  };
  for (const Case& c : cases) {
    PrinterConnectionException::Details details = kitchen();
    c.change(details);
    const PrinterConnectionException error(details);
    EXPECT_EQ(error.isTimeout(), c.timeout) << c.name;
    if (c.text) {
      EXPECT_EQ(error.toString(), qs(c.text)) << c.name;
    }
    // Code that catches only std::exception must see the same text, in UTF-8.
    EXPECT_EQ(QString::fromUtf8(error.what()), error.toString()) << c.name;
    // The free function gets the error as an exception_ptr and must reach the same verdict as the
    // method.
    EXPECT_EQ(isTimeoutError(std::make_exception_ptr(error)), c.timeout) << c.name;
  }
}

// Five states have a sentence of their own. The other two, paperNearEnd and ready, fall back to a
// general one that shows the state's name untranslated.
TEST(PrinterStatusExceptionTest, TextsInBothLanguages) {
  const struct {
    PrinterStatus status;
    const char* english;
    const char* vietnamese;
  } cases[] = {
      {PrinterStatus::offline, "Printer is offline", "Máy in đang offline"},
      {PrinterStatus::coverOpen, "Printer cover is open", "Nắp máy in đang mở"},
      {PrinterStatus::paperOut, "Printer is out of paper", "Máy in hết giấy"},
      {PrinterStatus::error, "Printer error (paper jam or mechanism failure)",
       "Máy in gặp lỗi (kẹt giấy hoặc lỗi cơ)"},
      {PrinterStatus::notResponding, "Printer is not responding — check paper, cover and power",
       "Máy in không phản hồi — kiểm tra giấy, nắp và nguồn điện"},
      {PrinterStatus::paperNearEnd, "Printer is not ready (paperNearEnd)",
       "Máy in chưa sẵn sàng (paperNearEnd)"},
      {PrinterStatus::ready, "Printer is not ready (ready)", "Máy in chưa sẵn sàng (ready)"},
  };
  for (const auto& c : cases) {
    {
      // The inner block ends the English setting before the Vietnamese one starts.
      const ScopedLanguage english("en");
      EXPECT_EQ(PrinterStatusException(c.status).toString(), qs(c.english));
    }
    const ScopedLanguage vietnamese("vi");
    EXPECT_EQ(PrinterStatusException(c.status).toString(), qs(c.vietnamese));
  }
  // This message is passed through unchanged, quotes included.
  EXPECT_EQ(PrintFailed(qs("printOrder failed for \"Bar\"")).toString(),
            qs("printOrder failed for \"Bar\""));
}

TEST(PrinterStatusHookTest, UnsetUntilInstalledThenBuildsTheStatusException) {
  // The hook outlives a single test, so it is cleared first to get a known start; without one, the
  // lookup gives a null pointer.
  printer_bridge::setStatusErrorHook({});
  EXPECT_EQ(printer_bridge::statusErrorFor(PrinterStatus::paperOut), nullptr);
  installPrinterStatusErrors();
  const std::exception_ptr raised = printer_bridge::statusErrorFor(PrinterStatus::paperOut);
  ASSERT_NE(raised, nullptr);
  try {
    std::rethrow_exception(raised);
  } catch (const PrinterStatusException& e) {
    // The exception must carry the state that was asked about, not just have the right type.
    EXPECT_EQ(e.status(), PrinterStatus::paperOut);
  } catch (...) {
    // Reports a wrong type as a plain failure, so that the clean-up below still runs.
    ADD_FAILURE() << "not a status exception";
  }
  // Leaves no hook behind for tests that run later in the same process.
  printer_bridge::setStatusErrorHook({});
}

// The action sets the intent, and paying and splitting a payment share one. The autoPrint flag
// sets only whether the print counts as automatic or manual.
TEST(PrintAnalyticsContextTest, ActionsAndTransports) {
  using A = PrintActionTypeEnum;
  const struct {
    A action;
    bool autoPrint;
    PrintAnalyticsContext expected;
  } cases[] = {
      {A::pay, true, {PrintInvocation::automatic, PrintIntent::payment}},
      {A::split_payment, false, {PrintInvocation::manual, PrintIntent::payment}},
      {A::place_order, false, {PrintInvocation::manual, PrintIntent::place_order}},
      {A::confirm, true, {PrintInvocation::automatic, PrintIntent::confirm}},
      {A::other, false, {PrintInvocation::manual, PrintIntent::other}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PrintAnalyticsContext::fromAction(c.action, c.autoPrint), c.expected);
  // Without the flag a print counts as manual.
  EXPECT_EQ(PrintAnalyticsContext::fromAction(A::pay).invocation, PrintInvocation::manual);

  EXPECT_EQ(analyticsTransport(ConnectionType::blt), PrintTransport::bluetooth);
  EXPECT_EQ(analyticsTransport(ConnectionType::pos_proxy), PrintTransport::pos_proxy);
  EXPECT_EQ(analyticsTransport(ConnectionType::usb), PrintTransport::usb);
  // A missing connection type is reported as unknown instead of failing.
  EXPECT_EQ(analyticsTransport(std::nullopt), PrintTransport::unknown);
}

}  // namespace
}  // namespace zelmora
