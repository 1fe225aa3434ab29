/*
 * Puts a cubit holding two switches in front of an interactor that hides the repository, the
 * preferences and the sound and voice services. Calls enter at the cubit, are checked against its
 * state and go on to the interactor, so the cubit can run with another implementation of that
 * interface. Switches saved by one instance do not reach another that already exists, because the
 * stored ones are read only in the constructor.
 */
#pragma once

// Plays the notification sound and speaks short announcements, as far as the user's sound
// and voice switches allow, and stores those switches. Built anew for every lookup: each
// instance reads the stored switches when it is made.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/common/network/base_response.h"
#include "app/common/utils/currency.h"
#include "app/data/models/notification_config.h"
#include "app/data/models/order.h"

namespace zelmora {

class DataManager;
class NotificationSoundService;
class NotificationVoiceService;
class OrderRepository;

class NotificationSoundInteractor {
 public:
  virtual ~NotificationSoundInteractor() = default;
  virtual QCoro::Task<BaseResponse<Order>> getOrderById(QString orderId) = 0;
  virtual NotificationConfig getNotificationConfig() const = 0;
  virtual QCoro::Task<> saveNotificationConfig(NotificationConfig config) = 0;
  virtual Currency getCurrency() const = 0;
  virtual QCoro::Task<> playNotiSound() = 0;
  virtual QCoro::Task<> playVoice(QString text) = 0;
  // Whether the voice can speak the current language.
  virtual bool isVoiceSupportedLocale() const = 0;
};

class NotificationSoundInteractorImpl final : public NotificationSoundInteractor {
 public:
  NotificationSoundInteractorImpl(std::shared_ptr<OrderRepository> orders,
                                  std::shared_ptr<DataManager> data,
                                  std::shared_ptr<NotificationSoundService> sound,
                                  std::shared_ptr<NotificationVoiceService> voice);

  QCoro::Task<BaseResponse<Order>> getOrderById(QString orderId) override;
  NotificationConfig getNotificationConfig() const override;
  QCoro::Task<> saveNotificationConfig(NotificationConfig config) override;
  Currency getCurrency() const override;
  QCoro::Task<> playNotiSound() override;
  QCoro::Task<> playVoice(QString text) override;
  bool isVoiceSupportedLocale() const override;

 private:
  std::shared_ptr<OrderRepository> orders_;
  std::shared_ptr<DataManager> data_;
  // This and `voice_` may be null, and playback is then skipped; `orders_` and `data_` are used
  // unchecked.
  std::shared_ptr<NotificationSoundService> sound_;
  std::shared_ptr<NotificationVoiceService> voice_;
};

// In the cubit these defaults are replaced at once, as its constructor fills both fields from the
// stored config.
struct NotificationSoundState {
  bool enableVoice = false;
  bool enableSound = true;
  bool operator==(const NotificationSoundState&) const = default;
};

class NotificationSoundCubit final : public Cubit<NotificationSoundState> {
 public:
  explicit NotificationSoundCubit(std::shared_ptr<NotificationSoundInteractor> interactor);

  // Failures of the service are logged, not thrown; the same holds for playVoice().
  QCoro::Task<> playSound();
  QCoro::Task<> playVoice(QString text);
  // Speaks one text per named order item after the sound; a failed fetch is logged, not thrown.
  QCoro::Task<> notiNewOrder(QString orderId);
  QCoro::Task<> notiWaitingOrder(std::optional<QString> orderNumber);
  // `amount` in cents.
  void notiOrderPaid(double amount);
  void updateSound(bool enabled);
  void updateVoice(bool enabled);

  // A query despite its name: true when both switches are off, and it changes nothing.
  bool disable() const { return !state().enableVoice && !state().enableSound; }
  bool isSupportedLocale() const;

 private:
  std::shared_ptr<NotificationSoundInteractor> interactor_;
};

}  // namespace zelmora
