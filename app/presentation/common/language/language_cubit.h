#pragma once

// The user-interface language: the stored code at start, switched and stored on request. The
// root component rebuilds the application in the language of every state published.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"

namespace zelmora {

class DataManager;
class NotificationVoiceService;

class LanguageInteractor {
 public:
  virtual ~LanguageInteractor() = default;
  // Tells the voice service (not awaited) and stores the code under "language".
  virtual QCoro::Task<> changeLanguage(QString language) = 0;
  virtual QString getCurrentLanguage() const = 0;
};

class LanguageInteractorImpl final : public LanguageInteractor {
 public:
  LanguageInteractorImpl(std::shared_ptr<DataManager> data,
                         std::shared_ptr<NotificationVoiceService> voice);
  QCoro::Task<> changeLanguage(QString language) override;
  QString getCurrentLanguage() const override;

 private:
  std::shared_ptr<DataManager> data_;
  std::shared_ptr<NotificationVoiceService> voice_;
};

enum class LanguageKind { initial, loading, success, error };

// States of different kinds never compare equal, even with the same code.
struct LanguageState {
  LanguageKind kind = LanguageKind::initial;
  QString selectedLanguage;
  bool operator==(const LanguageState&) const = default;
};

class LanguageCubit final : public Cubit<LanguageState> {
 public:
  using Callback = std::function<void(std::optional<QString>)>;

  LanguageCubit(std::shared_ptr<LanguageInteractor> interactor, QString language);

  QCoro::Task<> updateLanguage(QString language, Callback callback = {});
  QString getCurrentLanguage() const;

 private:
  std::shared_ptr<LanguageInteractor> interactor_;
  QString initialLanguage_;
};

}  // namespace zelmora
