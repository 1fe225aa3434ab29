#pragma once

// What the settings screens' tests build their holders over: the real preferences, with the
// voice support and the country write under the test's control.

#include <memory>

#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/common/language/language_cubit.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/settings/bloc/general_settings_store.h"
#include "tests/support/coro_gate.h"

namespace zelmora::setting_test {

// The sound switches kept in the real preferences; whether the voice speaks the language is
// the test's choice.
class StoredSoundInteractor final : public NotificationSoundInteractor {
 public:
  StoredSoundInteractor(std::shared_ptr<DataManager> data, bool voiceSupported)
      : data_(std::move(data)), voiceSupported_(voiceSupported) {}
  QCoro::Task<BaseResponse<Order>> getOrderById(QString) override { co_return {}; }
  NotificationConfig getNotificationConfig() const override {
    return data_->preferences().getNotificationConfig();
  }
  QCoro::Task<> saveNotificationConfig(NotificationConfig config) override {
    co_await data_->preferences().saveNotificationConfig(config);
  }
  Currency getCurrency() const override { return data_->preferences().getCurrency(); }
  QCoro::Task<> playNotiSound() override { co_return; }
  QCoro::Task<> playVoice(QString) override { co_return; }
  bool isVoiceSupportedLocale() const override { return voiceSupported_; }

 private:
  std::shared_ptr<DataManager> data_;
  bool voiceSupported_;
};

// Writes through to the real store unless told to fail; counts the country writes.
class ObservedStore final : public GeneralSettingsStore {
 public:
  explicit ObservedStore(std::shared_ptr<DataManager> data) : real_(std::move(data)) {}
  AppOrientation getAppOrientation() const override { return real_.getAppOrientation(); }
  void saveAppOrientation(AppOrientation o) override { real_.saveAppOrientation(o); }
  QCoro::Task<bool> saveDefaultPhoneCountryIsoCode(QString code) override {
    ++countryWrites;
    if (failCountry) co_return false;
    co_return co_await real_.saveDefaultPhoneCountryIsoCode(code);
  }
  int countryWrites = 0;
  bool failCountry = false;

 private:
  DataManagerSettingsStore real_;
};

// Stores through the real interactor unless told to fail.
class FailingLanguageInteractor final : public LanguageInteractor {
 public:
  explicit FailingLanguageInteractor(std::shared_ptr<DataManager> data)
      : real_(std::move(data), nullptr) {}
  QCoro::Task<> changeLanguage(QString language) override {
    if (fail) throw std::runtime_error("language not stored");
    co_await real_.changeLanguage(language);
  }
  QString getCurrentLanguage() const override { return real_.getCurrentLanguage(); }
  bool fail = false;

 private:
  LanguageInteractorImpl real_;
};

// Answers the payment setting the test sets; the other settings are empty.
class PaymentOnlyInteractor final : public AppInteractor {
 public:
  std::optional<PaymentSetting> payment;
  QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() override { co_return {}; }
  QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() override {
    co_return BaseResponse<PaymentSetting>{.data = payment, .isSuccess = true};
  }
  QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() override { co_return {}; }
  QCoro::Task<bool> isZuzu() override { co_return false; }
  // The shop's printer profiles, answered once the gate (when set) opens.
  std::vector<PrinterProfile> profiles;
  std::shared_ptr<zelmora_test::CoroGate> profileGate;
  QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() override {
    if (profileGate) co_await profileGate->wait();
    co_return BaseListResponse<PrinterProfile>{.data = profiles};
  }
  QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() override { co_return {}; }
};

inline PaymentMethodModel method(PaymentMethodTypeEnum type,
                                 std::optional<const char*> provider = {}) {
  PaymentMethodModel m;
  m.type = type;
  m.isActive = true;
  if (provider) m.provider = PaymentProvider{.method = QString::fromLatin1(*provider)};
  return m;
}

}  // namespace zelmora::setting_test
