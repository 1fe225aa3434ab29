/*
 * Runs the start-up of the sound and the voice one after the other, turning an exception from
 * either into one log line so that the caller carries on.
 */
#include "app/common/wrappers/platform_services.h"

#include <exception>

#include "app/common/wrappers/notification_sound_services/notification_sound_service.h"
#include "app/common/wrappers/notification_voice_services/notification_voice_service.h"

namespace zelmora {
namespace {

// An exception inside the init coroutine is kept in its task and rethrown at the co_await, within
// the try. The reference parameters stay valid because the caller awaits this task in the same
// expression that creates the name.
QCoro::Task<> guarded(const QString& serviceName, QCoro::Task<> init,
                      const std::function<void(LogLevel, const QString&)>& log) {
  QString failure;
  try {
    co_await std::move(init);
    co_return;
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  } catch (...) {
    failure = QStringLiteral("unknown error");
  }
  log(LogLevel::error, serviceName + QStringLiteral(" init failed: ") + failure);
}

}  // namespace

QCoro::Task<> startOptionalServices(NotificationSoundService& sound,
                                    NotificationVoiceService& voice,
                                    std::function<void(LogLevel, const QString&)> log) {
  if (!log) log = [](LogLevel level, const QString& message) { logger().log(level, message); };
  co_await guarded(QStringLiteral("NotificationSoundService"), sound.init(), log);
  co_await guarded(QStringLiteral("NotificationVoiceService"), voice.init(), log);
}

}  // namespace zelmora
