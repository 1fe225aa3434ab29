/*
 * Shows the editor of one printer station as a stack of pages inside a navigator of its own. The
 * pages it builds for known route names share one cubit, so a change made on one page is there for
 * the next. A page finds its container by walking up its parent widgets, then names the page it
 * wants; openPage() turns that into a route name, push() adds the argument, and route() picks the
 * builder the navigator opens. Closing is different: it pops the root navigator, which holds the
 * sheet, and not the editor's own.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"

#include <QtWidgets/QBoxLayout>

#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/small_ticket_printer.h"
#include "app/presentation/features/settings/bloc/bill_types.h"
#include "app/presentation/features/settings/widgets/hardware/printers/add_proxy_printer_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/advanced_printer_setup_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/create_printer_station.h"
#include "app/presentation/features/settings/widgets/hardware/printers/discover_printer_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_printer_device_model_view.h"
#include "app/presentation/kit/analytics_navigator_observers.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// A page still to come, or a name the editor does not know.
QWidget* blankStationPage(const QString& name) {
  auto* page = new RoundedFace(color(AppColors::surface), 0);
  page->setObjectName(u"blankPage"_s);
  page->setProperty("routeName", name);
  return page;
}

}  // namespace

namespace {

// Both parameters are taken by value because the coroutine may suspend and resume after the
// caller's objects are gone. Without a ticket printer the answer is false.
QCoro::Task<bool> askAccess(std::shared_ptr<SmallTicketPrinter> tickets, POSPrinterDevice station) {
  if (!tickets) co_return false;
  co_return co_await tickets->requestPermission(std::move(station));
}

}  // namespace

PrinterAccessRequest printerAccessOf(const std::shared_ptr<PrinterDeviceBloc>& printers) {
  std::shared_ptr<SmallTicketPrinter> tickets = printers ? printers->deps().tickets : nullptr;
  // A plain lambda that calls a coroutine: a lambda that was itself one would lose its captures if
  // destroyed while suspended. With null `printers` the request is still callable and answers
  // false.
  return [tickets](POSPrinterDevice station) { return askAccess(tickets, std::move(station)); };
}

BillType editOptionBillType(const std::any& arguments) {
  // The pointer form of any_cast gives null on another type and does not throw, so an empty
  // argument falls through to customer_receipt.
  if (const auto* args = std::any_cast<EditPrinterOptionArgs>(&arguments)) return args->billType;
  if (const auto* args = std::any_cast<EditPrinterDeviceOptionArgs>(&arguments))
    return args->billType;
  return BillType::customer_receipt;
}

PrinterStationView::PrinterStationView(PrinterStationDeps deps,
                                       std::optional<POSPrinterDevice> posDevice, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), editing_(posDevice.has_value()) {
  setObjectName(u"printerStationView"_s);
  // The cubit must exist before open() below, since the page builders hand cubit_ to the pages.
  cubit_ = std::make_shared<CreatePrinterDeviceCubit>(
      std::move(posDevice),
      CreatePrinterDeviceDeps{.discovery = deps_.discovery,
                              .builtInPrinterModel = deps_.builtInPrinterModel});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  navigator_ = new Navigator(this);
  navigator_->setObjectName(u"printerNavigator"_s);
  column->addWidget(navigator_);
  observers_ = analyticsNavigatorObservers(deps_.analytics, QString::fromLatin1(kScope));
  // The navigator gets raw pointers, while observers_ keeps the objects alive. They are added
  // before the first open() so they are in place for the editor page too.
  for (const auto& observer : observers_) navigator_->addObserver(observer.get());
  navigator_->open(route(RouteSettings{u"/printers"_s, editing_}));
}

PrinterStationView::~PrinterStationView() {
  // navigator_ is a child widget and is deleted in the QWidget base destructor, after observers_
  // is gone. Without this step it would be left with dangling pointers.
  for (const auto& observer : observers_) navigator_->removeObserver(observer.get());
  cubit_->close();
}

PrinterStationView* PrinterStationView::of(const QWidget* widget) {
  for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget())
    if (auto* view = qobject_cast<PrinterStationView*>(w)) return view;
  return nullptr;
}

std::unique_ptr<Route> PrinterStationView::route(RouteSettings settings) {
  const QString name = settings.name;
  std::function<QWidget*()> build;
  if (name == u"/printers"_s) {
    // A missing or non-bool argument counts as a new station.
    const auto* flag = std::any_cast<bool>(&settings.arguments);
    const bool editing = flag && *flag;
    build = [this, editing] {
      return new CreatePrinterStation(cubit_, deps_.printers, editing, nullptr, deps_.catalogue);
    };
  } else if (name == u"/discovers"_s) {
    build = [this] { return new DiscoverPrinterView(cubit_, deps_.requestAccess, deps_.timers); };
  } else if (name == u"/proxy-setup"_s) {
    build = [this] {
      return new AddProxyPrinterView(cubit_, ProxyPrinterDiscoverDeps{.port = deps_.relayPort},
                                     deps_.sharing);
    };
  } else if (name == u"/advanced-setup"_s) {
    build = [this] { return new AdvancedPrinterSetupView(cubit_); };
  } else if (name == u"/edit-model"_s) {
    build = [this] { return new EditPrinterDeviceModelView(cubit_); };
  } else if (name == u"/edit-option"_s) {
    // Read now and captured by value, because `settings` is moved into the route below before the
    // builder runs.
    const BillType type = editOptionBillType(settings.arguments);
    build = [this, type] { return new EditPrinterDeviceOptionView(cubit_, type, deps_.catalogue); };
  } else {
    build = [name] { return blankStationPage(name); };
  }
  return std::make_unique<FadedTransitionRoute>(std::move(settings), std::move(build));
}

void PrinterStationView::push(const QString& name, std::any arguments) {
  navigator_->open(route(RouteSettings{name, std::move(arguments)}));
}

void PrinterStationView::openPage(Page page, BillType billType) {
  switch (page) {
    case Page::discovers:
      push(u"/discovers"_s);
      return;
    case Page::proxySetup:
      push(u"/proxy-setup"_s);
      return;
    case Page::advancedSetup:
      push(u"/advanced-setup"_s);
      return;
    case Page::editModel:
      push(u"/edit-model"_s);
      return;
    case Page::editOption:
      push(u"/edit-option"_s, EditPrinterOptionArgs{billType});
      return;
  }
}

void PrinterStationView::popToEditor() {
  navigator_->popUntil(u"/printers"_s);
}

PrinterStationHost* PrinterStationHost::of(const QWidget* widget) {
  // PrinterStationHost is not a QObject, so qobject_cast cannot find it; dynamic_cast crosses from
  // the widget to its other base. The search starts at `widget` itself, and null gives none.
  for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget())
    if (auto* host = dynamic_cast<PrinterStationHost*>(w)) return host;
  return nullptr;
}

void PrinterStationView::closeEditor() {
  // If the root navigator is the editor's own, there is no sheet around it to pop, and a pop would
  // hit the editor's pages instead.
  if (Navigator* root = rootNavigatorOf(this); root && root != navigator_) root->pop();
}

void closeEditorOf(const QWidget* widget) {
  if (auto* host = PrinterStationHost::of(widget)) host->closeEditor();
}

QCoro::Task<> SettingModals::openCreatePrinterStation(QWidget* context, PrinterStationDeps deps,
                                                      std::optional<POSPrinterDevice> posDevice) {
  auto* view = new PrinterStationView(std::move(deps), std::move(posDevice));
  const SheetOptions options{};
  // The sheet's bool result is dropped: the caller learns that the sheet closed, not whether
  // anything was saved.
  auto shown = BaseBottomSheet::show<bool>(context, view, options);
  co_await std::move(shown);
}

}  // namespace zelmora
