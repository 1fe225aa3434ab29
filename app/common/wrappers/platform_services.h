#pragma once

#include <QtCore/QString>
#include <functional>

#include <QCoro/QCoroTask>

#include "app/common/utils/logger.h"

namespace zelmora {

class NotificationSoundService;
class NotificationVoiceService;

// Starts the optional platform services, the sound and then the voice. A failure is logged as
// "<ServiceName> init failed: <error>" and start-up goes on.
QCoro::Task<> startOptionalServices(NotificationSoundService& sound,
                                    NotificationVoiceService& voice,
                                    std::function<void(LogLevel, const QString&)> log = {});

}  // namespace zelmora
