#pragma once

// What the General settings pages read and write besides the language and sound holders.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <memory>

#include "app/data/models/cart_type.h"
#include "app/env/env.h"

namespace zelmora {

class DataManager;
class LanguageCubit;
class NotificationSoundCubit;

class GeneralSettingsStore {
 public:
  virtual ~GeneralSettingsStore() = default;
  virtual AppOrientation getAppOrientation() const = 0;
  virtual void saveAppOrientation(AppOrientation orientation) = 0;
  // True when the code was written; a failure gives false, never an exception.
  virtual QCoro::Task<bool> saveDefaultPhoneCountryIsoCode(QString code) = 0;
};

class DataManagerSettingsStore final : public GeneralSettingsStore {
 public:
  explicit DataManagerSettingsStore(std::shared_ptr<DataManager> data) : data_(std::move(data)) {}
  AppOrientation getAppOrientation() const override;
  void saveAppOrientation(AppOrientation orientation) override;
  QCoro::Task<bool> saveDefaultPhoneCountryIsoCode(QString code) override;

 private:
  std::shared_ptr<DataManager> data_;
};

// Starts the program again with its own arguments and ends this one.
void restartApplication();

// The collaborators of the General pages, handed down from the settings screen.
struct GeneralSettingsContext {
  std::shared_ptr<LanguageCubit> language;
  std::shared_ptr<NotificationSoundCubit> sound;
  std::shared_ptr<GeneralSettingsStore> store;
  std::function<void()> restartApp = restartApplication;
  // The desktop build cannot turn the screen; it only stores the choice.
  bool orientationSupported = !isWindow;
};

// "Auto", "Portrait", "Landscape" in the table in force.
QString orientationLabel(AppOrientation orientation);
// "English" or "Vietnamese" in the table in force; empty for any other code.
QString languageName(const QString& code);
// The default phone country in force and its dial code: "VN (+84)".
QString defaultPhoneCountrySummary();

}  // namespace zelmora
