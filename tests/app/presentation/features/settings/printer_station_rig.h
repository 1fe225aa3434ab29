#pragma once

// The Printers page of the Hardware pane on a root navigator of an active 1280 x 800 window,
// over a real print state holder and store in a temporary folder; the editor opens in its sheet
// above it. Test prints go to real printer sockets on 127.0.0.1.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/small_ticket_printer.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/create_printer_station.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_widgets.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora::station_test {

// The route names each scope's observer heard, and the analytics events.
class ScreenAnalytics final : public AnalyticsService {
 public:
  struct Heard final : AnalyticsRouteObserver {
    std::vector<QString> names;
    void didShow(const QString& name) override { names.push_back(name); }
  };
  void logEvent(const AnalyticsEvent& event) override { events.push_back(event.name()); }
  std::shared_ptr<AnalyticsRouteObserver> observer(const QString& scope) override {
    scopes.push_back(scope);
    return heard;
  }
  int eventCount(const QString& name) const {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
  }
  std::shared_ptr<Heard> heard = std::make_shared<Heard>();
  std::vector<QString> scopes;
  std::vector<QString> events;
};

inline POSPrinterDevice stationOf(const char* id, const char* name, const char* ip,
                                  std::vector<BillType> bills = {}) {
  POSPrinterDevice s;
  s.id = QString::fromLatin1(id);
  s.name = QString::fromUtf8(name);
  if (ip) s.ip = QString::fromLatin1(ip);
  s.billTypes = std::move(bills);
  return s;
}

// Every shown label whose colour reads below 4.5:1 (3:1 from 18 px) on the tile face, the
// darkest face these pages draw text on; dimmed tiles are exempt.
inline QStringList lowContrastLabels(QWidget* root) {
  QStringList low;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(root) || label->text().trimmed().isEmpty()) continue;
    bool dimmed = false;
    for (QWidget* w = label; w && w != root; w = w->parentWidget())
      dimmed = dimmed || w->graphicsEffect() != nullptr;
    if (dimmed) continue;
    // A button's text reads against its face; a disabled one is exempt.
    QColor face = QColor::fromRgb(AppColors::fieldFill);
    for (QWidget* w = label; w && w != root; w = w->parentWidget()) {
      if (auto* button = qobject_cast<ButtonContainer*>(w)) {
        dimmed = button->options().disabled;
        face = button->faceColor();
        break;
      }
    }
    if (dimmed) continue;
    const double ratio =
        cart_view_test::contrastRatio(label->palette().color(QPalette::WindowText), face);
    if (ratio < (label->font().pixelSize() >= 18 ? 3.0 : 4.5))
      low << label->objectName() + QStringLiteral(" '") + label->text() + QStringLiteral("' ") +
                 QString::number(ratio);
  }
  return low;
}

// The objectNames of the next `count` stops Tab reaches from `from`, in order: shown, enabled
// widgets that take focus by Tab.
inline QStringList tabStops(QWidget* from, QWidget* root, int count) {
  QStringList walk;
  QWidget* at = from;
  for (int i = 0; i < count && at; ++i) {
    QWidget* next = at->nextInFocusChain();
    while (next && next != at &&
           !((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(root) && next->isEnabled()))
      next = next->nextInFocusChain();
    at = next;
    if (at) walk << at->objectName();
  }
  return walk;
}

class StationRig {
 public:
  StationRig() {
    makeHolder();
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    root->open(std::make_unique<Route>(RouteSettings{QStringLiteral("setting")}, [this] {
      page = new QWidget;
      page->setObjectName(QStringLiteral("page"));
      column = new QVBoxLayout(page);
      return page;
    }));
  }
  ~StationRig() {
    delete root;
    printers->close();
  }
  StationRig(const StationRig&) = delete;
  StationRig& operator=(const StationRig&) = delete;

  // A print state holder over the store as it is now, with the stored stations loaded.
  void makeHolder() {
    if (printers) printers->close();
    PrinterDeviceBlocDeps deps;
    deps.data = store.data;
    deps.analytics = analytics;
    StationSmallTicketsDeps tickets;
    tickets.printer.random = [] { return 0.0; };
    tickets.printer.log = [](LogLevel, const QString&) {};
    tickets.log = [](LogLevel, const QString&) {};
    deps.tickets = std::make_shared<AppSmallTicketPrinter>(std::move(tickets));
    printers = std::make_shared<PrinterDeviceBloc>(std::move(deps));
    bool loaded = false;
    printers->add(GetAllPrinterDeviceEvent{[&](std::optional<QString>) { loaded = true; }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));
  }

  PrinterStationDeps deps() {
    return {
        .printers = printers, .analytics = analytics, .discovery = {}, .builtInPrinterModel = [] {
          return QString();
        }};
  }

  HardwarePrintersControlView* mountList() {
    view = zelmora_test::mountOnActiveWindow(column, root, new HardwarePrintersControlView(deps()));
    settle();
    return view;
  }

  // Stores the stations through the holder, as the editor does.
  void store_(std::vector<POSPrinterDevice> stations) {
    for (auto& s : stations) {
      bool done = false;
      printers->add(AddNewPrinterDeviceEvent{s, [&](std::optional<QString>) { done = true; }});
      ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    }
    settle();
  }

  std::vector<POSPrinterDevice> stored() {
    return zelmora_test::runTask(store.data->getPrinters());
  }

  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    throttle.clock->advance(std::chrono::milliseconds(400));
    settle();
  }

  void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }

  // The editor's page once its sheet has opened; none when no editor is open.
  CreatePrinterStation* editor() {
    for (auto* page : root->findChildren<CreatePrinterStation*>())
      if (page->isVisible()) return page;
    return nullptr;
  }
  PrinterStationView* container() { return root->findChild<PrinterStationView*>(); }
  CreatePrinterStation* waitForEditor() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }, 3000));
    // The sheet slides up; let it finish before pointing at it.
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(root));
    settle();
    return editor();
  }
  bool waitEditorClosed() {
    return QTest::qWaitFor([&] { return root->findChild<PrinterStationView*>() == nullptr; }, 3000);
  }

  template <class W = QWidget>
  W* named(const QString& name) {
    return root->findChild<W*>(name);
  }
  bool shown(const QString& name) {
    auto* w = named(name);
    return w && w->isVisibleTo(root);
  }

  std::vector<QString> toasts() {
    std::vector<QString> texts;
    for (ToastWidget* t : ToastHost::of(root)->toasts())
      texts.push_back(t->messageLabel()->fullText());
    return texts;
  }

  void screenshot(const QString& name) {
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(root));
    settle();
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + u'/' + name));
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  zelmora_test::TempDataManager store;
  std::shared_ptr<ScreenAnalytics> analytics = std::make_shared<ScreenAnalytics>();
  std::shared_ptr<PrinterDeviceBloc> printers;
  Navigator* root = nullptr;
  QWidget* page = nullptr;
  QVBoxLayout* column = nullptr;
  HardwarePrintersControlView* view = nullptr;
};

}  // namespace zelmora::station_test
