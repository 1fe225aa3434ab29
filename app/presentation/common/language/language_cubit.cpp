/*
 * Switches the language by handing the code to the voice service and the stored preferences, and
 * publishes each step as a state. The cubit goes from loading to success or error and then runs
 * the caller's callback; the interactor alone touches voice and storage.
 */
#include "app/presentation/common/language/language_cubit.h"

#include <exception>

#include "app/common/utils/logger.h"
#include "app/common/wrappers/notification_voice_services/notification_voice_service.h"
#include "app/data/datasources/local/data_manager.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

LanguageInteractorImpl::LanguageInteractorImpl(std::shared_ptr<DataManager> data,
                                               std::shared_ptr<NotificationVoiceService> voice)
    : data_(std::move(data)), voice_(std::move(voice)) {}

QCoro::Task<> LanguageInteractorImpl::changeLanguage(QString language) {
  // The voice follows without holding up the switch; it never throws.
  if (voice_) voice_->setLanguage(language);
  data_->preferences().saveLanguage(language);
  co_return;
}

QString LanguageInteractorImpl::getCurrentLanguage() const {
  return data_->preferences().getLanguage();
}

// The base is initialised first, so the state copies `language` before the member takes it by
// move.
LanguageCubit::LanguageCubit(std::shared_ptr<LanguageInteractor> interactor, QString language)
    : Cubit(LanguageState{LanguageKind::initial, language}),
      interactor_(std::move(interactor)),
      initialLanguage_(std::move(language)) {}

QString LanguageCubit::getCurrentLanguage() const {
  return interactor_->getCurrentLanguage();
}

QCoro::Task<> LanguageCubit::updateLanguage(QString language, Callback callback) {
  auto self = keepAlive();
  std::optional<QString> failure;
  try {
    // Loading still carries the stored code, as the new one is not saved yet.
    emitState(LanguageState{LanguageKind::loading, getCurrentLanguage()});
    co_await interactor_->changeLanguage(language);
    emitState(LanguageState{LanguageKind::success, language});
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    failure = u"error"_s;
  }
  if (failure) {
    emitState(LanguageState{LanguageKind::error, initialLanguage_});
    logger().e(u"UpdateLanguage: "_s + *failure, *failure);
  }
  // Called outside the try, so an exception from the callback is not taken for a failed switch; an
  // empty argument means success.
  if (callback) callback(failure);
}

}  // namespace zelmora
