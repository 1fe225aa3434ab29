#pragma once

// The phone form of "/setting": a navigator of its own (scope "setting") that starts at the
// menu page, or at the page the arguments name with the menu below it, and pushes one page per
// setting. The hardware names open only for a user with the hardware right, checked each time
// one is opened; without it they show the menu page.

#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <any>
#include <functional>
#include <memory>

#include "app/presentation/features/settings/screens/setting_screen.h"
#include "app/presentation/kit/screen_base.h"

class QVBoxLayout;

namespace zelmora {

class InkwellWidget;
class MainAppBar;
class MenuContentItemMobileWidget;
class MenuContentSessionMobileWidget;
class Navigator;
class NestedNavigatorPage;
struct RouteSettings;

class MobileSettingNestedScreen : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kMenu = QStringLiteral("/");
  static inline const QString kGeneralSetting = QStringLiteral("/generalSetting");
  static inline const QString kGeneralLanguageSetting = QStringLiteral("/generalLanguageSetting");
  static inline const QString kGeneralNotificationVoiceSetting =
      QStringLiteral("/generalNotificationVoiceSetting");
  static inline const QString kGeneralSoundSetting = QStringLiteral("/generalSoundSetting");
  static inline const QString kGeneralOrientationSetting =
      QStringLiteral("/generalOrientationSetting");
  static inline const QString kGeneralPhoneCountrySetting =
      QStringLiteral("/generalPhoneCountrySetting");
  static inline const QString kHardwareSetting = QStringLiteral("/hardwareSetting");
  static inline const QString kHardwareDeviceName = QStringLiteral("/hardwareDeviceName");
  static inline const QString kHardwarePrinterSetting = QStringLiteral("/hardwarePrinterSetting");
  static inline const QString kHardwareTerminalOnlineSetting =
      QStringLiteral("/hardwareTerminalOnlineSetting");
  static inline const QString kCreatePrinterStation = QStringLiteral("/createPrinterStation");
  static inline const QString kSyncPrinterProfile = QStringLiteral("/syncPrinterProfile");

  MobileSettingNestedScreen(SettingScreenDeps deps, SettingScreenArgs args,
                            QWidget* parent = nullptr);

  // The page the arguments open; "/" when they name none or one the user may not open.
  static QString getInitRoute(const SettingScreenArgs& args, bool hardwareAllowed);
  // Whether `name` is one of the hardware pages.
  static bool isHardwareRoute(const QString& name);
  // The settings screen around `inside`; none outside one.
  static MobileSettingNestedScreen* of(const QWidget* inside);
  // The settings navigator around `inside` (what a page pops to leave the settings flow).
  static Navigator* settingNavigatorOf(const QWidget* inside);

  Navigator* navigator() const;
  NestedNavigatorPage* nestedPage() const { return nested_; }
  bool hardwareAllowed() const;
  // Pushes the page of `name` on the settings navigator.
  void open(const QString& name, std::any arguments = {});
  // Pushes the page of `name` and ends when it closes.
  QCoro::Task<> push(QString name);
  // Closes the whole settings screen.
  void leave();

 private:
  QWidget* page(const RouteSettings& settings);

  std::shared_ptr<const SettingScreenDeps> deps_;
  NestedNavigatorPage* nested_;
};

// "/": General and, for a user with the hardware right, Hardware. Rebuilt on a language change.
class MobileSettingScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit MobileSettingScreen(std::function<bool()> hardwareAllowed, QWidget* parent = nullptr);

  MainAppBar* appBar() const { return appBar_; }
  QWidget* container() const { return container_; }
  // A new number for every container built.
  int containerKey() const { return key_; }

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  void buildContainer();

  std::function<bool()> hardwareAllowed_;
  MainAppBar* appBar_;
  QVBoxLayout* column_;
  QWidget* container_ = nullptr;
  int key_ = 0;
};

// "/generalSetting": the General sections with the phone rows, each pushing its page.
class GeneralSettingScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit GeneralSettingScreen(GeneralSettingsContext context, QWidget* parent = nullptr);

  MainAppBar* appBar() const { return appBar_; }
  MenuContentItemMobileWidget* row(GeneralMenu menu) const;

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  QCoro::Task<> openCountry();
  void refreshSummaries();

  GeneralSettingsContext context_;
  MainAppBar* appBar_;
  MenuContentSessionMobileWidget* languageSection_;
  MenuContentSessionMobileWidget* countrySection_;
  MenuContentSessionMobileWidget* soundSection_;
  MenuContentSessionMobileWidget* orientationSection_ = nullptr;
  MenuContentItemMobileWidget* languageRow_;
  MenuContentItemMobileWidget* countryRow_;
  MenuContentItemMobileWidget* voiceRow_;
  MenuContentItemMobileWidget* soundRow_;
  MenuContentItemMobileWidget* orientationRow_ = nullptr;
};

// A phone setting screen: a title bar with a close icon over one General page.
class GeneralConfigMobileScreen : public ScreenBase {
  Q_OBJECT

 public:
  MainAppBar* appBar() const { return appBar_; }
  QWidget* page() const { return page_; }

 protected:
  GeneralConfigMobileScreen(const char* titleKey, QWidget* parent);
  void setPage(QWidget* page);
  void close();
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  const char* titleKey_;
  MainAppBar* appBar_;
  QWidget* page_ = nullptr;
};

// "Save change" switches the language and closes; a failure shows a toast and stays.
class GeneralConfigLanguageScreen : public GeneralConfigMobileScreen {
  Q_OBJECT

 public:
  explicit GeneralConfigLanguageScreen(std::shared_ptr<LanguageCubit> language,
                                       QWidget* parent = nullptr);
};

class GeneralConfigSoundScreen : public GeneralConfigMobileScreen {
  Q_OBJECT

 public:
  explicit GeneralConfigSoundScreen(std::shared_ptr<NotificationSoundCubit> sound,
                                    QWidget* parent = nullptr);
};

class GeneralConfigVoiceScreen : public GeneralConfigMobileScreen {
  Q_OBJECT

 public:
  explicit GeneralConfigVoiceScreen(std::shared_ptr<NotificationSoundCubit> sound,
                                    QWidget* parent = nullptr);
};

class GeneralConfigOrientationScreen : public GeneralConfigMobileScreen {
  Q_OBJECT

 public:
  explicit GeneralConfigOrientationScreen(const GeneralSettingsContext& context,
                                          QWidget* parent = nullptr);
};

// The country is saved as soon as it is picked.
class GeneralConfigDefaultPhoneCountryScreen : public GeneralConfigMobileScreen {
  Q_OBJECT

 public:
  explicit GeneralConfigDefaultPhoneCountryScreen(std::shared_ptr<GeneralSettingsStore> store,
                                                  QWidget* parent = nullptr);
};

}  // namespace zelmora
