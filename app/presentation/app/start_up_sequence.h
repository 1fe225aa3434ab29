#pragma once

// The start-up steps in their fixed order. Each step is awaited before the next; a failing
// step is logged and start-up goes on, so the window always shows and the root always runs.
// The last step (time zones, printer model) is started without waiting.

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
  std::function<void()> background;
};

QCoro::Task<> runStartUp(StartUpSteps steps,
                         std::function<void(LogLevel, const QString&)> log = {});

}  // namespace zelmora
