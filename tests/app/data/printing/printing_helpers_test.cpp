/*
 * Checks that cancelling a print runs its registered aborts once, and that the built-in printer
 * check leaves a model only when it succeeds.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/data/printing/print_cancellation.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/printer_helpers.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

TEST(PrintCancellationTest, AbortsRunOnceAndLateRegistrationsRunAtOnce) {
  PrintCancellation cancel;
  // The copy shares its state with the original, so cancelling through either one shows in both.
  PrintCancellation sameOperation = cancel;
  int socketAborts = 0;
  int closedAborts = 0;
  cancel.onCancel([&] { ++socketAborts; });
  const int closed = cancel.onCancel([&] { ++closedAborts; });
  cancel.removeAbort(closed);  // that transport was already closed
  EXPECT_NO_THROW(sameOperation.throwIfCancelled());

  sameOperation.cancel();
  // A second cancel, through the other copy, must leave socketAborts at 1.
  cancel.cancel();
  EXPECT_EQ(socketAborts, 1);
  EXPECT_EQ(closedAborts, 0);
  EXPECT_TRUE(cancel.isCancelled());
  EXPECT_THROW(cancel.throwIfCancelled(), PrintTimeoutError);
  int late = 0;
  cancel.onCancel([&] { ++late; });
  EXPECT_EQ(late, 1);
}

TEST(PrinterHelpersTest, RemembersABuiltInPrinterAndSwallowsAFailedCheck) {
  PrinterHelpers& helpers = PrinterHelpers::instance();
  zelmora_test::runTask(helpers.getModel());
  EXPECT_EQ(helpers.model(), QString());
  zelmora_test::runTask(helpers.getModel([]() -> QCoro::Task<bool> {
    throw std::runtime_error("no device service");
    // Never reached, but it makes the lambda a coroutine, so the exception travels through the
    // awaited task instead of leaving the call itself.
    co_return true;
  }));
  EXPECT_EQ(helpers.model(), QString());
  // Comes last because the shared instance keeps the model.
  zelmora_test::runTask(helpers.getModel([]() -> QCoro::Task<bool> { co_return true; }));
  EXPECT_EQ(helpers.model(), QStringLiteral("sunmi"));
}

}  // namespace
}  // namespace zelmora
