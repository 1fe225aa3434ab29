#pragma once

// The settings screen ("/setting"), desktop and tablet layout: a top bar, the side menu
// (General, and Hardware for users with the right) and the chosen menu's pane. Opens at the
// entry its arguments name. In the phone layout it is the phone flow alone
// (MobileSettingNestedScreen).

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

#include "app/presentation/features/settings/bloc/general_settings_store.h"
#include "app/presentation/features/settings/setting_menus.h"
#include "app/presentation/features/settings/widgets/setting_panes.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class MobileSettingNestedScreen;
class TabletAppBar;
class TabletMenuController;
class UserCubit;

struct SettingScreenDeps {
  GeneralSettingsContext general;
  HardwarePaneDeps hardware;
  // Read when the side menu is built (not watched).
  std::function<bool()> canUseHardwareSetting;
  // The network printer discovery runs while the screen is open; results are not used.
  std::function<QCoro::Task<bool>()> startDiscovery;
  std::function<QCoro::Task<bool>()> stopDiscovery;
};

// Awaits `call` and drops its answer and any failure (the printer search's start and stop).
QCoro::Task<> callIgnoringResult(std::function<QCoro::Task<bool>()> call);

// Whether the signed-in user may open the Hardware menu; false without a user.
std::function<bool()> hardwareRightOf(std::shared_ptr<UserCubit> user);

// The holders and store of the running program, for the route table.
SettingScreenDeps settingScreenDepsFromLocator();

// The side menu and the two panes. Lives until the language changes.
class SettingContainer : public QWidget {
  Q_OBJECT

 public:
  SettingContainer(const GeneralSettingsContext& general, const HardwarePaneDeps& hardware,
                   bool hardwareAllowed, const SettingScreenArgs& args, QWidget* parent = nullptr);

  TabletMenuController* controller() const { return controller_; }
  int contentIndex() const;
  GeneralContentControlWidget* generalPane() const { return general_; }
  HardwareContentControlWidget* hardwarePane() const { return hardware_; }

 private:
  TabletMenuController* controller_;
  QStackedWidget* content_;
  GeneralContentControlWidget* general_;
  HardwareContentControlWidget* hardware_;
};

class SettingScreen : public ScreenBase {
  Q_OBJECT

 public:
  SettingScreen(SettingScreenDeps deps, SettingScreenArgs args = {}, QWidget* parent = nullptr);
  ~SettingScreen() override;

  const SettingScreenArgs& args() const { return args_; }
  // None in the phone layout.
  SettingContainer* container() const { return container_; }
  TabletAppBar* appBar() const { return appBar_; }
  // The phone flow; none on the desktop.
  MobileSettingNestedScreen* mobile() const { return mobile_; }
  // "setting_" and the General title in force: a new one means a new container.
  QString containerKey() const { return key_; }

 protected:
  void retranslate() override;

 private:
  void buildContainer();

  SettingScreenDeps deps_;
  SettingScreenArgs args_;
  TabletAppBar* appBar_ = nullptr;
  MobileSettingNestedScreen* mobile_ = nullptr;
  QVBoxLayout* column_;
  QWidget* body_ = nullptr;
  SettingContainer* container_ = nullptr;
  QString key_;
};

}  // namespace zelmora
