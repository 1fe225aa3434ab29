/*
 * Lets tests drive the realtime handlers with no server and no sound output. Each coroutine here
 * finishes without suspending, so no wait is added between an event and its effect. What is played
 * goes into a string list shared with the test, in the order of the calls.
 */
#pragma once

// Recording stand-ins for the holders the realtime handlers reach: the notification holder over
// a fixed online-order count, and a sound holder whose interactor records what it plays.

#include <QtCore/QStringList>

#include <memory>

#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"

namespace zelmora_test {

class FixedCountInteractor final : public zelmora::NotificationInteractor {
 public:
  QCoro::Task<zelmora::BaseResponse<zelmora::CountOnlineOrder>> getCountOnlineOrder() override {
    co_return zelmora::BaseResponse<zelmora::CountOnlineOrder>{};
  }
};

class RecordingSoundInteractor final : public zelmora::NotificationSoundInteractor {
 public:
  // The list is shared, so the test can still read it once a sound holder owns the interactor.
  explicit RecordingSoundInteractor(std::shared_ptr<QStringList> played)
      : played_(std::move(played)) {}
  QCoro::Task<zelmora::BaseResponse<zelmora::Order>> getOrderById(QString) override {
    co_return zelmora::BaseResponse<zelmora::Order>{};
  }
  zelmora::NotificationConfig getNotificationConfig() const override {
    // Sound and voice are both on, and saved changes are dropped below, so this answer stays the
    // same throughout a test.
    return {.enableSound = true, .enableVoice = true};
  }
  QCoro::Task<> saveNotificationConfig(zelmora::NotificationConfig) override { co_return; }
  zelmora::Currency getCurrency() const override { return zelmora::Currency::usd; }
  QCoro::Task<> playNotiSound() override {
    *played_ << QStringLiteral("sound");
    co_return;
  }
  // The prefix tells speech from the plain sound: the text "Table 4" is recorded as "voice Table
  // 4".
  QCoro::Task<> playVoice(QString text) override {
    *played_ << QStringLiteral("voice ") + text;
    co_return;
  }
  bool isVoiceSupportedLocale() const override { return true; }

 private:
  std::shared_ptr<QStringList> played_;
};

// Each call makes its own interactor, so holders made here share no state through it.
inline std::shared_ptr<zelmora::NotificationCubit> makeNotificationCubit() {
  return std::make_shared<zelmora::NotificationCubit>(std::make_shared<FixedCountInteractor>(),
                                                      nullptr);
}

}  // namespace zelmora_test
