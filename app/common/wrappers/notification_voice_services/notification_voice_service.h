#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

namespace zelmora {

// Speaks notification texts, one after another.
class NotificationVoiceService {
 public:
  virtual ~NotificationVoiceService() = default;
  virtual QCoro::Task<> init() = 0;
  // Never throws.
  virtual QCoro::Task<> play(QString text) = 0;
  virtual QCoro::Task<> setLanguage(QString languageCode) = 0;
};

// The desktop build speaks nothing: every operation completes at once. The notification
// settings show the voice option as unavailable for this implementation.
class NotificationVoiceServiceWinImpl final : public NotificationVoiceService {
 public:
  QCoro::Task<> init() override { co_return; }
  QCoro::Task<> play(QString) override { co_return; }
  QCoro::Task<> setLanguage(QString) override { co_return; }
};

}  // namespace zelmora
