#pragma once

// The pages of the General settings: each keeps a choice of its own, starting from the value
// in force, and applies it through the language or sound holder or the settings store.

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/cart_type.h"
#include "app/presentation/features/settings/bloc/general_settings_store.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/option_row.h"
#include "app/presentation/kit/screen_base.h"

class QVBoxLayout;

namespace zelmora {

class ThemedLabel;

// A settings page's column (no margins, 12 apart) and its heading ("heading").
QVBoxLayout* pageColumn(QWidget* page);
ThemedLabel* pageHeading(QWidget* page);

// The full-width "Save change" button of the pages that need an explicit save.
ButtonContainer* makeSaveChangeButton(std::function<void()> onTap, QWidget* parent);

// With `onSaved` (the phone screen) the page has no heading of its own and the save reports its
// outcome there: none on success, else the error's text.
class GeneralConfigLanguage : public ScreenBase {
  Q_OBJECT

 public:
  using Outcome = std::function<void(std::optional<QString>)>;
  explicit GeneralConfigLanguage(std::shared_ptr<LanguageCubit> language, Outcome onSaved = {},
                                 QWidget* parent = nullptr);
  QString choice() const { return choice_; }

 protected:
  void retranslate() override;

 private:
  void render();
  void save();

  std::shared_ptr<LanguageCubit> language_;
  Outcome onSaved_;
  QString choice_;
  ThemedLabel* heading_;
  std::vector<std::pair<QString, OptionRow*>> rows_;
  ButtonContainer* save_;
};

// On/Off for the notification sound or voice. With `onSaved` (the phone screen) the page has no
// heading of its own and calls it after a save.
class OnOffConfigPage : public ScreenBase {
  Q_OBJECT

 public:
  enum class Switch { sound, voice };
  OnOffConfigPage(Switch which, std::shared_ptr<NotificationSoundCubit> sound,
                  std::function<void()> onSaved = {}, QWidget* parent = nullptr);
  bool choice() const { return choice_; }

 protected:
  void retranslate() override;

 private:
  bool current() const;
  void render();
  void save();

  Switch which_;
  std::shared_ptr<NotificationSoundCubit> sound_;
  std::function<void()> onSaved_;
  bool supported_ = true;
  bool choice_ = false;
  ThemedLabel* heading_;
  ThemedLabel* notSupported_ = nullptr;
  OptionRow* on_ = nullptr;
  OptionRow* off_ = nullptr;
  ButtonContainer* save_ = nullptr;
};

class GeneralConfigNotificationSound : public OnOffConfigPage {
  Q_OBJECT

 public:
  explicit GeneralConfigNotificationSound(std::shared_ptr<NotificationSoundCubit> sound,
                                          std::function<void()> onSaved = {},
                                          QWidget* parent = nullptr)
      : OnOffConfigPage(Switch::sound, std::move(sound), std::move(onSaved), parent) {}
};

// Shows only a warning where the voice cannot speak the current language.
class GeneralConfigNotificationVoice : public OnOffConfigPage {
  Q_OBJECT

 public:
  explicit GeneralConfigNotificationVoice(std::shared_ptr<NotificationSoundCubit> sound,
                                          std::function<void()> onSaved = {},
                                          QWidget* parent = nullptr)
      : OnOffConfigPage(Switch::voice, std::move(sound), std::move(onSaved), parent) {}
};

// Auto, portrait, landscape; a save asks to restart, then stores the choice and restarts.
class OrientationOptionsView : public ScreenBase {
  Q_OBJECT

 public:
  OrientationOptionsView(std::shared_ptr<GeneralSettingsStore> store,
                         std::function<void()> restartApp, bool showTitle,
                         QWidget* parent = nullptr);
  AppOrientation selected() const { return selected_; }

 protected:
  void retranslate() override;

 private:
  void render();
  QCoro::Task<> save();

  std::shared_ptr<GeneralSettingsStore> store_;
  std::function<void()> restartApp_;
  AppOrientation current_;
  AppOrientation selected_;
  ThemedLabel* heading_;
  std::vector<std::pair<AppOrientation, OptionRow*>> rows_;
  ButtonContainer* save_;
};

// The default country of phone numbers: a picker whose choice is saved at once; a failed save
// puts the previous country back.
class DefaultPhoneCountryOptionsView : public ScreenBase {
  Q_OBJECT

 public:
  DefaultPhoneCountryOptionsView(std::shared_ptr<GeneralSettingsStore> store, bool showTitle,
                                 std::function<void(const QString&)> onCountrySaved = {},
                                 QWidget* parent = nullptr);
  QString selectedIsoCode() const { return selectedIsoCode_; }
  bool isSaving() const { return saving_; }
  QWidget* picker() const { return picker_; }
  // Opens the country dialog; its choice goes to onCountryChanged.
  QCoro::Task<> openPicker();
  QCoro::Task<> onCountryChanged(QString code);

 protected:
  void retranslate() override;

 private:
  void render();

  std::shared_ptr<GeneralSettingsStore> store_;
  std::function<void(const QString&)> onCountrySaved_;
  QString selectedIsoCode_;
  bool saving_ = false;
  ThemedLabel* heading_;
  InkwellWidget* picker_;
  ThemedLabel* country_;
};

}  // namespace zelmora
