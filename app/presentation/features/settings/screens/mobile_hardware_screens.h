#pragma once

// The hardware pages of the phone settings navigator, each a view over the holder its tablet
// pane uses: the Hardware list, device name, printers and payment terminal.

#include <memory>
#include <utility>
#include <vector>

#include "app/presentation/features/settings/setting_menus.h"
#include "app/presentation/features/settings/widgets/setting_panes.h"
#include "app/presentation/kit/screen_base.h"

class QVBoxLayout;

namespace zelmora {

class HardwareConfigDeviceNameView;
class HardwarePrintersControlView;
class MainAppBar;
class MenuContentItemMobileWidget;
class MenuContentSessionMobileWidget;
class PaymentTerminalSelectionControlView;

// The phone route of a hardware entry: "/hardwareDeviceName" and the others.
QString hardwareMenuRoute(HardwareMenu menu);

// "/hardwareSetting": Device name under General, then the entries the shop's payment methods
// allow under "Connect and manage", each pushing its page.
class HardwareSettingScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit HardwareSettingScreen(HardwarePaneDeps deps, QWidget* parent = nullptr);

  MainAppBar* appBar() const { return appBar_; }
  // The entries shown under "Connect and manage", in order.
  std::vector<HardwareMenu> connectMenus() const;
  MenuContentItemMobileWidget* row(HardwareMenu menu) const;

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  void showConnectRows(const std::vector<HardwareMenu>& menus);

  HardwarePaneDeps deps_;
  MainAppBar* appBar_;
  MenuContentSessionMobileWidget* generalSection_;
  MenuContentItemMobileWidget* deviceRow_;
  QVBoxLayout* connectSlot_;
  MenuContentSessionMobileWidget* connectSection_ = nullptr;
  std::vector<std::pair<HardwareMenu, MenuContentItemMobileWidget*>> connectRows_;
};

// A phone hardware page: an app bar with back over one tablet view.
class HardwareMobilePage : public ScreenBase {
  Q_OBJECT

 public:
  MainAppBar* appBar() const { return appBar_; }

 protected:
  HardwareMobilePage(const char* titleKey, QWidget* parent);
  QVBoxLayout* body() const { return body_; }
  void retranslate() override;

 private:
  const char* titleKey_;
  MainAppBar* appBar_;
  QVBoxLayout* body_;
};

// "/hardwareDeviceName": a save closes the page with the success toast.
class HardwareConfigDeviceNameScreen : public HardwareMobilePage {
  Q_OBJECT

 public:
  explicit HardwareConfigDeviceNameScreen(std::shared_ptr<PrinterDeviceBloc> printers,
                                          QWidget* parent = nullptr);
  HardwareConfigDeviceNameView* view() const { return view_; }

 private:
  HardwareConfigDeviceNameView* view_;
};

// "/hardwarePrinterSetting": the printers view in its phone form.
class HardwarePrintersScreen : public HardwareMobilePage {
  Q_OBJECT

 public:
  explicit HardwarePrintersScreen(PrinterStationDeps deps, QWidget* parent = nullptr);
  HardwarePrintersControlView* view() const { return view_; }

 private:
  HardwarePrintersControlView* view_;
};

// "/hardwareTerminalOnlineSetting"; without a terminal holder it says the page is not available.
class PaymentTerminalSelectionScreen : public HardwareMobilePage {
  Q_OBJECT

 public:
  explicit PaymentTerminalSelectionScreen(std::shared_ptr<PaymentTerminalCubit> terminals,
                                          QWidget* parent = nullptr);
  PaymentTerminalSelectionControlView* view() const { return view_; }

 private:
  PaymentTerminalSelectionControlView* view_ = nullptr;
};

}  // namespace zelmora
