/*
 * Builds the phone editor for one printer station as a small navigator of its own inside the
 * settings navigator. One cubit, made from the station passed in, is handed to every page, so what
 * one page changes the next one sees. Pages ask for a move through openPage, popToEditor and
 * closeEditor; openPage turns the request into a route name, open pushes that route, and page()
 * builds the widget for it. closeEditor acts on the outer settings navigator instead.
 */
#include "app/presentation/features/settings/screens/printer_station_nested_screen.h"

#include <QtWidgets/QBoxLayout>

#include "app/presentation/features/settings/screens/mobile_setting_screen.h"
#include "app/presentation/features/settings/widgets/hardware/printers/add_proxy_printer_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/advanced_printer_setup_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/create_printer_station.h"
#include "app/presentation/features/settings/widgets/hardware/printers/discover_printer_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_printer_device_model_view.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/nested_navigator_page.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

PrinterStationNestedScreen::PrinterStationNestedScreen(PrinterStationDeps deps,
                                                       std::optional<POSPrinterDevice> station,
                                                       QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), editing_(station.has_value()) {
  setObjectName(u"printerStationNestedScreen"_s);
  // Made before the navigator, because the route builders below hand it to the pages they create.
  cubit_ = std::make_shared<CreatePrinterDeviceCubit>(
      std::move(station),
      CreatePrinterDeviceDeps{.discovery = deps_.discovery,
                              .builtInPrinterModel = deps_.builtInPrinterModel});
  NestedNavigatorPage::Options options;
  // Every name page() can build must be listed here, and the other way round: the table leads all
  // of them to the same function.
  for (const QString& name :
       {kCreate, kDiscovers, kAdvancedSetup, kProxySetup, kEditModel, kEditOption}) {
    options.routes.insert(name, [this](const RouteSettings& settings) { return page(settings); });
  }
  options.initialName = kCreate;
  // Back from the editor page leaves the editor: nothing lies below it.
  options.menuBelowInitial = false;
  options.analyticsScope = QString::fromLatin1(PrinterStationView::kScope);
  options.analytics = deps_.analytics;
  nested_ = new NestedNavigatorPage(std::move(options));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(nested_);
  setFocusProxy(nested_);
}

// The pages hold their own shares of the cubit and, as child widgets, are destroyed only after
// this body, so releasing cubit_ alone would not end it. It is closed explicitly.
PrinterStationNestedScreen::~PrinterStationNestedScreen() {
  cubit_->close();
}

Navigator* PrinterStationNestedScreen::navigator() const {
  return nested_->navigator();
}

QWidget* PrinterStationNestedScreen::page(const RouteSettings& settings) {
  const QString& name = settings.name;
  if (name == kCreate)
    return new CreatePrinterStation(cubit_, deps_.printers, editing_, nullptr, deps_.catalogue);
  // A fresh widget is built for each push; what must outlive a page belongs in the cubit, not in
  // the page.
  if (name == kDiscovers) return new DiscoverPrinterView(cubit_, deps_.requestAccess, deps_.timers);
  if (name == kProxySetup)
    return new AddProxyPrinterView(cubit_, ProxyPrinterDiscoverDeps{.port = deps_.relayPort},
                                   deps_.sharing);
  if (name == kAdvancedSetup) return new AdvancedPrinterSetupView(cubit_);
  if (name == kEditModel) return new EditPrinterDeviceModelView(cubit_);
  if (name == kEditOption)
    return new EditPrinterDeviceOptionView(cubit_, editOptionBillType(settings.arguments),
                                           deps_.catalogue);
  return nullptr;
}

void PrinterStationNestedScreen::open(const QString& name, std::any arguments) {
  navigator()->open(nested_->routeFor({name, std::move(arguments)}));
}

// billType matters only for editOption, where it travels as the route argument that page() reads
// back; the other pages ignore it.
void PrinterStationNestedScreen::openPage(Page page, BillType billType) {
  switch (page) {
    case Page::discovers:
      open(kDiscovers);
      return;
    case Page::proxySetup:
      open(kProxySetup);
      return;
    case Page::advancedSetup:
      open(kAdvancedSetup);
      return;
    case Page::editModel:
      open(kEditModel);
      return;
    case Page::editOption:
      open(kEditOption, EditPrinterDeviceOptionArgs{billType});
      return;
  }
}

// Drops whatever lies above "/create" and keeps that page, so the editor itself stays open.
void PrinterStationNestedScreen::popToEditor() {
  navigator()->popUntil(kCreate);
}

void PrinterStationNestedScreen::closeEditor() {
  // The outer navigator is looked up from this widget's place in the tree at the time of the call;
  // outside a settings screen there is none and nothing happens.
  if (Navigator* setting = MobileSettingNestedScreen::settingNavigatorOf(this)) setting->pop();
}

}  // namespace zelmora
