#pragma once

// The kitchen display's settings screen of "/kdsSetting": the "Setting" bar with its way back,
// the side menu of pages (a tab bar on a phone; Printers only for a user with the hardware
// right) and the pages, created together and keeping their pending choices while another is shown.
// After its first layout it starts the network printer search and reads the shop's kitchen
// settings; it stops the search when it goes.

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

#include "app/presentation/features/kds/bloc/kds_config_state.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;

namespace zelmora {

template <typename S>
class Cubit;
struct ProductState;
class KdsConfigCubit;
class KdsSettingAppearanceWidget;
class KdsSettingFilteringWidget;
class KdsSettingPrinterWidget;
class KdsSettingSummaryWidget;
class KdsSettingTransitionTimeWidget;
class RouteTable;
class TabletAppBar;
class TabletMenuController;
class TabPrimaryMobileWidget;

struct KdsSettingScreenDeps {
  std::shared_ptr<KdsConfigCubit> config;
  std::shared_ptr<Cubit<ProductState>> catalogue;  // none: empty filter lists
  // Read when the menu is built; none: no Printers page.
  std::function<bool()> canUseHardwareSetting;
  PrinterStationDeps printers;
  // The network printer search while the screen is open; results are not used.
  std::function<QCoro::Task<bool>()> startDiscovery;
  std::function<QCoro::Task<bool>()> stopDiscovery;
};

// The pages in menu order; Printers only with the right.
std::vector<KDSSettingMenu> kdsSettingMenus(bool canUseHardwareSetting);

class KdsSettingContainer final : public QWidget {
  Q_OBJECT

 public:
  KdsSettingContainer(const KdsSettingScreenDeps& deps, QWidget* parent = nullptr);

  TabletMenuController* controller() const { return controller_; }
  // On a phone the pages' tab bar, in place of the side menu; none on the desktop.
  TabPrimaryMobileWidget* tabs() const { return tabs_; }
  QStackedWidget* pages() const { return pages_; }
  KdsSettingAppearanceWidget* appearance() const { return appearance_; }
  KdsSettingSummaryWidget* summary() const { return summary_; }
  KdsSettingFilteringWidget* filtering() const { return filtering_; }
  KdsSettingTransitionTimeWidget* transitions() const { return transitions_; }
  KdsSettingPrinterWidget* printers() const { return printers_; }
  // The page shown now.
  QWidget* shownPage() const;

 private:
  TabletMenuController* controller_;
  TabPrimaryMobileWidget* tabs_ = nullptr;
  QStackedWidget* pages_;
  KdsSettingAppearanceWidget* appearance_;
  KdsSettingSummaryWidget* summary_;
  KdsSettingFilteringWidget* filtering_;
  KdsSettingTransitionTimeWidget* transitions_;
  KdsSettingPrinterWidget* printers_ = nullptr;
};

class KDSSettingScreen final : public ScreenBase {
  Q_OBJECT

 public:
  explicit KDSSettingScreen(KdsSettingScreenDeps deps, QWidget* parent = nullptr);
  ~KDSSettingScreen() override;

  TabletAppBar* appBar() const { return appBar_; }
  KdsSettingContainer* container() const { return container_; }

 protected:
  void retranslate() override;

 private:
  void afterFirstLayout();

  KdsSettingScreenDeps deps_;
  TabletAppBar* appBar_;
  KdsSettingContainer* container_;
};

// "/kdsSetting" over the process's holders.
void registerKdsSettingRoute(RouteTable& table);

}  // namespace zelmora
