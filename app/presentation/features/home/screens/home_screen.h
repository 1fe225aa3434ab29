#pragma once

// The sale screen behind "/home". In the phone layout it is the phone sale screen alone (it
// brings its own app bar, side menu and keyboard hider; no right panel), with the same start-up
// checks. On the desktop: the catalogue panel beside the right panel the
// layout mode and the user's rights choose, inside the tap-outside keyboard hider, the barcode
// listener and the side menu. After its first frame it warns about a missing customer-receipt
// printer (only when opened with HomeArgs), greets the shop and checks the printer profile.
//
// HomeScreen takes its parts as HomeScreenDeps; home_routes.h builds them from the service locator
// and gives each route its own HomeConfigCubit, closed with the screen. The right panel follows the
// layout mode and the create right. The missing-printer check needs HomeArgs and the hardware right
// and runs 500 ms after the first frame on the screen's TimerScheduler. The profile check goes
// through PrinterProfileCheck, registered as the app-wide SyncPrinterProfileCubit of
// features/settings/bloc, which also backs the Printers page's profile sheet
// SyncPrinterProfileView. The catalogue header is widgets/home_product_header.h; the quick sale
// (create_quick_sale_widget.h) and the side menu (home_drawer_widget.h, logout_widget.h) are in
// widgets/ too.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/timer_scheduler.h"
#include "app/data/models/printer_profile.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/features/catalogue/bloc/home_config_cubit.h"
#include "app/presentation/kit/screen_base.h"

class QHBoxLayout;

namespace zelmora {

class BarcodeKeyboardListener;
class CustomerBloc;
class OrderBloc;
class PrinterDeviceBloc;
class PrinterProfileCheck;
class ProductActions;
class CataloguePanel;
class GiftCardBloc;
class SideMenuScaffold;
class UserCubit;

struct HomeScreenDeps {
  std::shared_ptr<HomeConfigCubit> homeConfig;
  // Made for the route and closed with it.
  std::shared_ptr<CustomerBloc> customers;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<PrinterDeviceBloc> printers;
  std::shared_ptr<ProductActions> actions;
  // None until the printer settings register their sync: the profile check is skipped.
  std::shared_ptr<PrinterProfileCheck> profileCheck;
  // Replaces the stations with a profile's; none: SyncPrinterDeviceEvent to `printers`.
  std::function<void(SyncPrinterDeviceEvent)> syncStations;
  // The voice (NotificationSoundCubit::playVoice); none: no greeting.
  std::function<QCoro::Task<>(QString)> speak;
  // The printer check's delay; none: Qt timers.
  std::shared_ptr<TimerScheduler> timers;
  // The catalogue panel with the screen's warning flag and its hide callback: the
  // category-based one, and the menu-based one taken when the layout holder says isV2 (none:
  // the category-based one always).
  using CatalogueFactory =
      std::function<CataloguePanel*(bool showPrinterWarning, std::function<void()> onHideNoti)>;
  CatalogueFactory catalogue;
  CatalogueFactory catalogueV2;
  // The phone layout's whole screen (with its own app bar and side menu) instead of the row:
  // the classic one, and the menu-based one for isV2 (none: the classic one always). None: the
  // phone layout shows the desktop row.
  CatalogueFactory mobile;
  CatalogueFactory mobileV2;
  std::function<QWidget*()> cartPanel;      // the right panel of cart mode
  std::function<QWidget*()> giftCardPanel;  // the right panel of gift-card mode
  // While it holds an order, the edit panel stands in for the right panel; none: no edits.
  std::shared_ptr<OrderBloc> order;
  std::function<QWidget*()> orderEditPanel;
  std::function<QWidget*()> drawer;  // the side menu; none: no menu
  // The route's gift-card list, loaded after the first layout in every mode; none: not loaded.
  std::shared_ptr<GiftCardBloc> giftCards;
};

class HomeScreen : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kPrinterCheckDelay{500};

  HomeScreen(HomeScreenDeps deps, bool isFirstOpen, QWidget* parent = nullptr);
  ~HomeScreen() override;

  bool isFirstOpen() const { return isFirstOpen_; }
  bool showPrinterWarning() const { return showPrinterWarning_; }
  bool isScreenVisible() const { return isScreenVisible_; }

  CataloguePanel* catalogue() const { return catalogue_; }
  // None when the mode and rights give no right panel.
  QWidget* rightPanel() const { return rightPanel_; }
  BarcodeKeyboardListener* barcodeListener() const { return listener_; }
  SideMenuScaffold* scaffold() const { return scaffold_; }

  // A code from the barcode listener.
  void onBarcodeScanned(const QString& code);

 protected:
  void retranslate() override;

 private:
  void onFirstFrame();
  void checkPrinterWarning();
  void setPrinterWarning(bool show);
  void onHideNoti();
  void greet();
  QCoro::Task<> checkPrinterProfileChanges();
  void syncPrinterProfile(PrinterProfile profile);
  void renderRightPanel();
  bool canUseHardwareSetting() const;
  bool updateScreenVisible();

  HomeScreenDeps deps_;
  bool isFirstOpen_;
  bool showPrinterWarning_ = false;
  bool isScreenVisible_ = true;
  bool warningClosed_ = false;
  TimerHandle printerCheck_;
  Subscription stations_;
  CataloguePanel* catalogue_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  QPointer<QWidget> rightPanel_;
  BarcodeKeyboardListener* listener_ = nullptr;
  SideMenuScaffold* scaffold_ = nullptr;
  // The mode, the create right and whether an order is being edited.
  std::optional<std::tuple<HomeScreenMode, bool, bool>> shownPanel_;
};

}  // namespace zelmora
