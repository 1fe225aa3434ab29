#include "app/presentation/app/start_up_sequence.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QString errorText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return u"unknown error"_s;
  }
}

}  // namespace

QCoro::Task<> runStartUp(StartUpSteps steps, std::function<void(LogLevel, const QString&)> log) {
  auto write = [log](const QString& line) {
    if (log) {
      log(LogLevel::error, line);
    } else {
      logger().e(line);
    }
  };
  struct Step {
    QString name;
    std::function<QCoro::Task<>()> action;
    bool optional;
  };
  const std::vector<Step> awaited = {
      {u"configuration"_s, steps.loadConfiguration, false},
      {u"window"_s, steps.bootstrapWindow, false},
      {u"local store"_s, steps.openLocalStore, false},
      {u"platform services"_s, steps.startPlatformServices, false},
      {u"NotificationSoundService"_s, steps.soundInit, true},
      {u"NotificationVoiceService"_s, steps.voiceInit, true},
  };
  for (const Step& step : awaited) {
    if (!step.action) continue;
    std::exception_ptr failure;
    try {
      co_await step.action();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      write(step.optional
                ? step.name + u" init failed: "_s + errorText(failure)
                : u"[APP] start-up step "_s + step.name + u" failed: "_s + errorText(failure));
    }
  }
  for (const auto& [name, action] :
       {std::pair{u"root"_s, steps.runRoot}, std::pair{u"background"_s, steps.background}}) {
    if (!action) continue;
    try {
      action();
    } catch (...) {
      write(u"[APP] start-up step "_s + name + u" failed: "_s +
            errorText(std::current_exception()));
    }
  }
}

}  // namespace zelmora
