#pragma once

// The two panes of the tablet settings screen: the list of a menu on the left, the chosen
// item's page on the right. Every page stays alive while another is shown, so a choice that
// is not saved yet survives switching rows.

#include <QtWidgets/QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/bloc/general_settings_store.h"
#include "app/presentation/features/settings/setting_menus.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"

class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class MenuContentItem;
class MenuContentSession;
class ThemedLabel;

class GeneralContentControlWidget : public QWidget {
  Q_OBJECT

 public:
  // Opens on the item whose index is `subMenuIndex`, or on none.
  GeneralContentControlWidget(GeneralSettingsContext context, std::optional<int> subMenuIndex,
                              QWidget* parent = nullptr);

  std::optional<GeneralMenu> shown() const { return shown_; }
  QWidget* shownPage() const;
  QWidget* pageOf(GeneralMenu menu) const;
  void showItem(std::optional<GeneralMenu> menu);

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void retranslate();
  void refreshSummaries();

  GeneralSettingsContext context_;
  std::optional<GeneralMenu> shown_;
  ThemedLabel* heading_;
  MenuContentSession* languageSection_;
  MenuContentSession* countrySection_;
  MenuContentSession* soundSection_;
  MenuContentSession* orientationSection_ = nullptr;
  MenuContentItem* languageRow_;
  MenuContentItem* countryRow_;
  MenuContentItem* voiceRow_;
  MenuContentItem* soundRow_;
  MenuContentItem* orientationRow_ = nullptr;
  QWidget* right_;
  QStackedWidget* pages_;
};

class AnalyticsService;
class PaymentTerminalCubit;
class PrinterDeviceBloc;
class PrinterScopeCatalogue;
class SettingCubit;
class SyncPrinterProfileCubit;

struct HardwarePaneDeps {
  std::shared_ptr<SettingCubit> settings;  // its payment methods choose the tiles
  std::shared_ptr<PrinterDeviceBloc> printers;
  // None: the terminal page says it is not available.
  std::shared_ptr<PaymentTerminalCubit> terminals;
  // The station editor's screen analytics and printer search; none: neither.
  std::shared_ptr<AnalyticsService> analytics;
  PrinterDiscovery discovery;
  // None: the Printers page offers no profile sync.
  std::shared_ptr<SyncPrinterProfileCubit> profiles;
  // What the station options choose their scope from; none: an empty catalogue.
  std::shared_ptr<PrinterScopeCatalogue> catalogue;
  // This station's print relay and what it shares; none: no sharing controls.
  PrinterSharingDeps sharing;
};

// What the Printers page is built over; one relay port for this station and those it reaches.
PrinterStationDeps printerStationDepsOf(const HardwarePaneDeps& deps);

// Device name under "General", the entries of hardwareMenus under "Connect and manage", and the
// page of the chosen one.
class HardwareContentControlWidget : public QWidget {
  Q_OBJECT

 public:
  HardwareContentControlWidget(HardwarePaneDeps deps, std::optional<int> subMenuIndex,
                               QWidget* parent = nullptr);

  std::optional<HardwareMenu> shown() const { return shown_; }
  QWidget* shownPage() const;
  QWidget* pageOf(HardwareMenu menu) const;
  QStackedWidget* pages() const { return pages_; }
  void showItem(std::optional<HardwareMenu> menu);

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void retranslate();
  void showConnectTiles(const std::vector<HardwareMenu>& menus);

  HardwarePaneDeps deps_;
  std::optional<HardwareMenu> shown_;
  ThemedLabel* heading_;
  MenuContentSession* generalSection_;
  MenuContentItem* deviceRow_;
  QVBoxLayout* connectSlot_;
  MenuContentSession* connectSection_ = nullptr;
  std::vector<std::pair<HardwareMenu, MenuContentItem*>> connectRows_;
  std::vector<std::pair<HardwareMenu, ThemedLabel*>> notices_;
  QWidget* right_;
  QStackedWidget* pages_;
};

}  // namespace zelmora
