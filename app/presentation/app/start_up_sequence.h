#pragma once

// The start-up steps in their fixed order, each awaited before the next. Configuration with
// the service registration, and the local store, are not guarded: when one fails, start-up
// stops there with that error (the caller's error routing logs it) and the root is not run.
// A failing window set-up, platform services or optional service is logged and start-up goes
// on. The last step (time zones, printer model) is started without waiting.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>

#include "app/common/utils/logger.h"

namespace zelmora {

struct StartUpSteps {
  std::function<QCoro::Task<>()> loadConfiguration;  // configuration and service locator
  std::function<QCoro::Task<>()> bootstrapWindow;
  std::function<QCoro::Task<>()> openLocalStore;
  std::function<QCoro::Task<>()> startPlatformServices;
  std::function<QCoro::Task<>()> soundInit;  // optional: "NotificationSoundService"
  std::function<QCoro::Task<>()> voiceInit;  // optional: "NotificationVoiceService"
  std::function<void()> runRoot;
  std::function<QCoro::Task<>()> background;  // not awaited; its failure is logged
};

QCoro::Task<> runStartUp(StartUpSteps steps,
                         std::function<void(LogLevel, const QString&)> log = {});

}  // namespace zelmora
