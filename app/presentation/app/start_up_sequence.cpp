/*
 * Runs the start-up steps one at a time from a table that pairs each step with what its failure
 * does. A required step lets its error leave the coroutine, so neither the later steps nor the
 * root run; other failures become an error line and the loop goes on. After the table the root is
 * run under its own guard, and the background work is then started without waiting.
 */
#include "app/presentation/app/start_up_sequence.h"

#include "app/common/utils/error_routing.h"
#include "app/common/utils/error_text.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QCoro::Task<> runStartUp(StartUpSteps steps, std::function<void(LogLevel, const QString&)> log) {
  auto write = [log](const QString& line) {
    if (log) {
      log(LogLevel::error, line);
    } else {
      logger().e(line);
    }
  };
  enum class OnFailure { stop, log, optional };
  struct Step {
    QString name;
    std::function<QCoro::Task<>()> action;
    OnFailure onFailure;
  };
  const std::vector<Step> awaited = {
      {u"configuration"_s, steps.loadConfiguration, OnFailure::stop},
      {u"window"_s, steps.bootstrapWindow, OnFailure::log},
      {u"local store"_s, steps.openLocalStore, OnFailure::stop},
      {u"platform services"_s, steps.startPlatformServices, OnFailure::log},
      {u"NotificationSoundService"_s, steps.soundInit, OnFailure::optional},
      {u"NotificationVoiceService"_s, steps.voiceInit, OnFailure::optional},
  };
  for (const Step& step : awaited) {
    // An unset step is skipped without a log line, even a required one.
    if (!step.action) continue;
    // Without configuration, services or store nothing after them can work: the error ends
    // start-up here.
    if (step.onFailure == OnFailure::stop) {
      co_await step.action();
      continue;
    }
    std::exception_ptr failure;
    try {
      co_await step.action();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // For an error text "x", voiceInit logs "NotificationVoiceService init failed: x" and
      // bootstrapWindow logs "[APP] start-up step window failed: x".
      write(step.onFailure == OnFailure::optional
                ? step.name + u" init failed: "_s + errorText(failure)
                : u"[APP] start-up step "_s + step.name + u" failed: "_s + errorText(failure));
    }
  }
  if (steps.runRoot) {
    try {
      steps.runRoot();
    } catch (...) {
      write(u"[APP] start-up step root failed: "_s + errorText(std::current_exception()));
    }
  }
  if (steps.background) {
    // The step's function goes with its run: the steps are gone once start-up returns.
    unawaited([](std::function<QCoro::Task<>()> work) -> QCoro::Task<> {
      co_await work();
    }(steps.background));
  }
}

}  // namespace zelmora
