#pragma once

// The printer station editor in its sheet: one working copy of the station for all its pages
// and a navigator of its own, starting at the editor page. Closing the sheet drops what was
// not saved.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/lan_addresses.h"
#include "app/data/models/pos_printer_device.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/kit/navigator.h"

namespace zelmora {

class AnalyticsService;
class DataManager;
class PrinterDeviceBloc;
class ProxyPrintServer;
class RelayShopKeys;
class SyncPrinterProfileCubit;
class PrinterScopeCatalogue;
class TimerScheduler;

// Asks for access to a spooler printer; the answer does not change the pick.
using PrinterAccessRequest = std::function<QCoro::Task<bool>(POSPrinterDevice station)>;

// This station's print relay and what it shares; all none: the page offers no sharing.
struct PrinterSharingDeps {
  std::shared_ptr<DataManager> prefs;       // none: neither switch nor marks
  std::shared_ptr<ProxyPrintServer> relay;  // none: no sharing switch
  std::shared_ptr<RelayShopKeys> keys;      // none: no sharing key
  std::function<QString()> shopId;          // the shop in use
  // The private networks the relay may bind; none: this machine's.
  std::function<std::vector<LanAddress>()> lanAddresses;
};

struct PrinterStationDeps {
  std::shared_ptr<PrinterDeviceBloc> printers;
  std::shared_ptr<AnalyticsService> analytics;  // none: no screen analytics
  PrinterDiscovery discovery;
  std::function<QString()> builtInPrinterModel;  // none: PrinterHelpers'
  PrinterAccessRequest requestAccess;            // none: access is not asked for
  std::shared_ptr<TimerScheduler> timers;        // the discovery's wait; none: Qt timers
  // None: the page offers no profile sync.
  std::shared_ptr<SyncPrinterProfileCubit> profiles;
  // What the station options choose their scope from; none: an empty catalogue.
  std::shared_ptr<PrinterScopeCatalogue> catalogue;
  // Another station's print relay: the port this station's own relay is set to.
  quint16 relayPort = 19100;
  PrinterSharingDeps sharing;
};

// Access through the print state holder's station printing.
PrinterAccessRequest printerAccessOf(const std::shared_ptr<PrinterDeviceBloc>& printers);

// The argument of the phone settings' "/createPrinterStation": the station to edit.
struct PrinterStationNestedArgs {
  POSPrinterDevice device;
};

// The argument of "/edit-option": the bill type whose options open.
struct EditPrinterOptionArgs {
  BillType billType = BillType::customer_receipt;
};

// The argument of the phone editor's "/editOption": the bill type whose options open.
struct EditPrinterDeviceOptionArgs {
  BillType billType = BillType::customer_receipt;
};

// The bill type an "/edit-option" or "/editOption" argument names; anything else opens the
// customer receipt.
BillType editOptionBillType(const std::any& arguments);

// What the editor's pages ask of the container around them: the tablet sheet or the phone page.
class PrinterStationHost {
 public:
  enum class Page { discovers, proxySetup, advancedSetup, editModel, editOption };

  virtual ~PrinterStationHost() = default;
  // The container above `widget`; none outside an editor.
  static PrinterStationHost* of(const QWidget* widget);

  // `billType` is read by the option page only.
  virtual void openPage(Page page, BillType billType = BillType::customer_receipt) = 0;
  // Back to the editor page, dropping the pages above it.
  virtual void popToEditor() = 0;
  // Leaves the editor (after a save or a delete, or on close).
  virtual void closeEditor() = 0;
};

class PrinterStationView : public QWidget, public PrinterStationHost {
  Q_OBJECT

 public:
  static constexpr const char* kScope = "printer_station";

  PrinterStationView(PrinterStationDeps deps, std::optional<POSPrinterDevice> posDevice,
                     QWidget* parent = nullptr);
  ~PrinterStationView() override;

  // The container above `widget`; none outside an editor.
  static PrinterStationView* of(const QWidget* widget);

  const std::shared_ptr<CreatePrinterDeviceCubit>& cubit() const { return cubit_; }
  Navigator* navigator() const { return navigator_; }
  bool editing() const { return editing_; }

  // The page of a route name of the editor; an unknown name gives a blank page.
  std::unique_ptr<Route> route(RouteSettings settings);
  void push(const QString& name, std::any arguments = {});
  void openPage(Page page, BillType billType = BillType::customer_receipt) override;
  void popToEditor() override;
  // Closes the sheet holding the editor.
  void closeEditor() override;

 private:
  PrinterStationDeps deps_;
  bool editing_;
  std::shared_ptr<CreatePrinterDeviceCubit> cubit_;
  std::vector<std::shared_ptr<RouteObserver>> observers_;
  Navigator* navigator_;
};

// Closes the editor holding `widget`, if any.
void closeEditorOf(const QWidget* widget);

struct SettingModals {
  // The station editor for `posDevice`, or for a new station, in the standard sheet; it
  // completes when the sheet closes.
  static QCoro::Task<> openCreatePrinterStation(QWidget* context, PrinterStationDeps deps,
                                                std::optional<POSPrinterDevice> posDevice = {});
  // The printer-profile sheet; it completes when the sheet closes.
  static QCoro::Task<> openSyncPrinterProfile(QWidget* context,
                                              std::shared_ptr<SyncPrinterProfileCubit> profiles,
                                              std::shared_ptr<PrinterDeviceBloc> printers);
};

}  // namespace zelmora
