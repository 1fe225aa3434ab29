/*
 * Turns order events into a sound and spoken texts, subject to two switches held in the cubit's
 * state. The event methods build the text and go through playSound() and playVoice(), which check
 * their own switch and log failures of the service. The interactor behind them fetches orders,
 * reads the currency, stores the switches and reaches the two services. Changing a switch hands
 * both to the preferences and then publishes the new state.
 */
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"

#include <exception>

#include "app/common/utils/error_text.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/common/wrappers/notification_sound_services/notification_sound_service.h"
#include "app/common/wrappers/notification_voice_services/notification_voice_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/models/general_setting.h"
#include "app/data/repositories/order_repository.h"
#include "app/env/env.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

NotificationSoundInteractorImpl::NotificationSoundInteractorImpl(
    std::shared_ptr<OrderRepository> orders, std::shared_ptr<DataManager> data,
    std::shared_ptr<NotificationSoundService> sound,
    std::shared_ptr<NotificationVoiceService> voice)
    : orders_(std::move(orders)),
      data_(std::move(data)),
      sound_(std::move(sound)),
      voice_(std::move(voice)) {}

QCoro::Task<BaseResponse<Order>> NotificationSoundInteractorImpl::getOrderById(QString orderId) {
  co_return co_await orders_->getOrderById(orderId);
}

NotificationConfig NotificationSoundInteractorImpl::getNotificationConfig() const {
  return data_->preferences().getNotificationConfig();
}

QCoro::Task<> NotificationSoundInteractorImpl::saveNotificationConfig(NotificationConfig config) {
  co_await data_->preferences().saveNotificationConfig(config);
}

Currency NotificationSoundInteractorImpl::getCurrency() const {
  return data_->preferences().getCurrency();
}

QCoro::Task<> NotificationSoundInteractorImpl::playNotiSound() {
  // Without a sound service this completes at once, with no error.
  if (sound_) co_await sound_->playNotiSound();
}

QCoro::Task<> NotificationSoundInteractorImpl::playVoice(QString text) {
  if (voice_) co_await voice_->play(text);
}

bool NotificationSoundInteractorImpl::isVoiceSupportedLocale() const {
  // The desktop voice service speaks nothing, whatever the language.
  return !isWindow;
}

namespace {
NotificationSoundState fromConfig(const NotificationConfig& config) {
  // Both switches are bool, so naming the fields keeps them from being swapped unnoticed.
  return NotificationSoundState{.enableVoice = config.enableVoice,
                                .enableSound = config.enableSound};
}

}  // namespace

// The base reads the switches through `interactor` before the member takes it by move, so the
// pointer must not be null.
NotificationSoundCubit::NotificationSoundCubit(
    std::shared_ptr<NotificationSoundInteractor> interactor)
    : Cubit(fromConfig(interactor->getNotificationConfig())), interactor_(std::move(interactor)) {}

bool NotificationSoundCubit::isSupportedLocale() const {
  return interactor_->isVoiceSupportedLocale();
}

// A failure is logged here and goes no further, so notiNewOrder() still speaks when the sound
// could not be played.
QCoro::Task<> NotificationSoundCubit::playSound() {
  auto self = keepAlive();
  if (!state().enableSound) co_return;
  std::exception_ptr failure;
  try {
    co_await interactor_->playNotiSound();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logger().e(u"PlaySound: "_s + errorText(failure), errorText(failure));
}

QCoro::Task<> NotificationSoundCubit::playVoice(QString text) {
  auto self = keepAlive();
  if (!state().enableVoice) co_return;
  std::exception_ptr failure;
  try {
    co_await interactor_->playVoice(text);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logger().e(u"PlayVoice: "_s + errorText(failure), errorText(failure));
}

// With both switches off the order is not even fetched. Otherwise the sound comes first and the
// items follow in order, each awaited before the next is started.
QCoro::Task<> NotificationSoundCubit::notiNewOrder(QString orderId) {
  auto self = keepAlive();
  if (disable()) co_return;
  std::exception_ptr failure;
  try {
    const auto response = co_await interactor_->getOrderById(orderId);
    if (!response.data) co_return;
    const Order order = *response.data;
    co_await playSound();
    for (const auto& item : order.orderItems) {
      QString text = item.productName.value_or(QString());
      const QString size = item.productSizeName.value_or(QString());
      // "Pho" with size "Large" is spoken as "Pho Large".
      if (!size.isEmpty()) text += u' ' + size;
      // An item with neither name nor size has nothing to announce.
      if (text.isEmpty()) continue;
      // Texts are built before the await: temporaries inside an awaited expression are
      // destroyed twice by this compiler.
      const QString spoken = t().common().speakOrderItems(
          {.itemName = text, .quantity = QString::number(item.qty.value_or(0))});
      co_await playVoice(spoken);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logger().e(u"NotiNewOrder: "_s + errorText(failure), errorText(failure));
}

QCoro::Task<> NotificationSoundCubit::notiWaitingOrder(std::optional<QString> orderNumber) {
  auto self = keepAlive();
  if (!state().enableVoice && !state().enableSound) co_return;
  co_await playSound();
  // The text needs the number, so without one only the sound is played.
  if (!orderNumber) co_return;
  const QString spoken = t().common().speakNewOrder({.incrementId = *orderNumber});
  co_await playVoice(spoken);
}

void NotificationSoundCubit::notiOrderPaid(double amount) {
  const Currency currency = interactor_->getCurrency();
  // The symbol is left out because the currency is passed to the text as a name of its own.
  const QString formatted =
      formatCurrency(amount, {.currency = currency, .hasSymbol = false}).trimmed();
  // Not awaited, so the caller does not wait for the speech to end. playVoice() checks the switch
  // and logs its own failures, so dropping the task hides no error.
  playVoice(t().common().speakOrderPaid({.amount = formatted, .currency = displayName(currency)}));
}

void NotificationSoundCubit::updateSound(bool enabled) {
  // Both switches are stored as one record, so the unchanged one is taken from the state. The
  // write is not awaited; the new state is published without waiting for it.
  interactor_->saveNotificationConfig(
      NotificationConfig{.enableSound = enabled, .enableVoice = state().enableVoice});
  auto next = state();
  next.enableSound = enabled;
  emitState(next);
}

void NotificationSoundCubit::updateVoice(bool enabled) {
  interactor_->saveNotificationConfig(
      NotificationConfig{.enableSound = state().enableSound, .enableVoice = enabled});
  auto next = state();
  next.enableVoice = enabled;
  emitState(next);
}

}  // namespace zelmora
