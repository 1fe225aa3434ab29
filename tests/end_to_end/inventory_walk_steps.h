#pragma once

// What the walks of the inventory section's pages do alike: the section's top page and a sheet
// waited for, keys typed with their text, the writes the shop answered, a page opened from the
// section's sidebar, and the sample profile's printer stations on test printers.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "app/common/di/service_locator.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_label_sheets.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace zelmora_e2e {

// The page on top of the section's navigator once it is `T`, settled.
template <typename T>
T* topInventoryPage() {
  T* page = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        zelmora::Navigator* nav = inventoryNavigator();
        return nav && nav->top() && (page = qobject_cast<T*>(nav->top()->widget())) &&
               page->isVisible();
      },
      10000));
  EXPECT_TRUE(routesSettle());
  return page;
}

// Typed as keys carrying their text, accents too.
inline void typeKeys(QWidget* input, const QString& text) {
  input->setFocus();
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(input, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(input, &release);
  }
}

// The first shown widget of type T, waited for up to five seconds and given 400 ms to slide
// in; null when none shows. A sheet that closes stays a shown child until it is deleted: one
// found while it went is looked for again rather than handed on to be read after it is gone.
template <typename T>
T* slidInWidget() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    T* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets())
            for (T* w : top->findChildren<T*>())
              if (w->isVisible()) return (found = w) != nullptr;
          return false;
        },
        5000);
    if (!found) return nullptr;
    const QPointer<T> held = found;
    EXPECT_TRUE(routesSettle());
    if (held && held->isVisible()) return held.data();
  }
  return nullptr;
}

// The inventory operations the shop answered, in order: the writes (every name but "Get…")
// and the reads named in `reads`.
inline QStringList inventoryWrites(const QString& shopOutput, const QStringList& reads = {}) {
  static const QRegularExpression call(
      QStringLiteral("HTTP POST /inventory/graphql -> 200 (\\w+)"));
  QStringList names;
  for (const QString& line : shopOutput.split(u'\n')) {
    const QString name = call.match(line).captured(1);
    if (reads.contains(name) || (!name.isEmpty() && !name.startsWith(u"Get"))) names << name;
  }
  return names;
}

// Opens the inventory section from the side menu and the page `menu` (its entry's name, as
// "inventoryMenu_units") from the section's sidebar.
inline void openInventoryPage(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                              const char* menu) {
  const auto tapShown = [&](const char* name) {
    QWidget* w = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (w = shownWidget(QString::fromLatin1(name))) != nullptr; }, 10000))
        << name;
    if (w) tap(throttle, w);
  };
  ASSERT_TRUE(openFromSideMenu(throttle, QStringLiteral("entryInventory")));
  ASSERT_TRUE(program.waitForRoute(zelmora::RouteName::inventory, 20000))
      << program.topRoute().toStdString();
  tapShown("sidebarToggleButton");
  tapShown(menu);
}

// The sample profile's stations of the signed-in shop, the counter's on `receipt` and the label
// station on `labels`, stored as the device's.
inline void saveProfileStations(zelmora_test::FakePrinter& receipt,
                                zelmora_test::FakePrinter& kitchen,
                                zelmora_test::FakePrinter& labels) {
  using namespace zelmora;
  answerReady({&receipt, &kitchen, &labels});
  labels.answerLabelStatus(0x00);
  const auto profiles =
      zelmora_test::runTask(ServiceLocator::instance().get<AppInteractor>()->getPrinterProfiles());
  ASSERT_TRUE(profiles.data && !profiles.data->empty());
  std::vector<POSPrinterDevice> stations = profiles.data->front().printers;
  for (POSPrinterDevice& station : stations) {
    station.ip = QStringLiteral("127.0.0.1");
    station.port = station.mode == DevicePrinterMode::label ? labels.port()
                   : station.hasCustomerReceipt()           ? receipt.port()
                                                            : kitchen.port();
  }
  loadStations(stations);
}

// On the label sheet that opens: the station named `station` (through "Change" when it is not
// the one shown), then the label kind; ends when the toast says the label went out.
inline void printFromLabelSheet(zelmora_test::ScopedThrottleClock& throttle, const QString& station,
                                bool qr) {
  using namespace zelmora;
  IngredientLabelSheet* sheet = slidInWidget<IngredientLabelSheet>();
  ASSERT_NE(sheet, nullptr);
  if (sheet->stationName()->text() != station) {
    ASSERT_NE(sheet->changeButton(), nullptr);
    tap(throttle, sheet->changeButton());
    IngredientLabelPrinterSheet* printers = slidInWidget<IngredientLabelPrinterSheet>();
    ASSERT_NE(printers, nullptr);
    bool found = false;
    for (int i = 0; printers->row(i); ++i)
      if (printers->row(i)->findChild<ThemedLabel*>(QStringLiteral("stationName"))->text() ==
          station) {
        tap(throttle, printers->row(i));
        found = true;
        break;
      }
    ASSERT_TRUE(found) << station.toStdString();
    ASSERT_TRUE(routesSettle());
    ASSERT_EQ(sheet->stationName()->text(), station);
  }
  const QPointer<QWidget> earlier = shownWidget(QStringLiteral("toastMessage"));
  tap(throttle, qr ? sheet->qrOption() : sheet->barcodeOption());
  // The wait ends with a new toast that says the label went out.
  const QString printed = t().inventory().invIngredientLabelPrintedSuccessfully();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* message = qobject_cast<QLabel*>(shownWidget(QStringLiteral("toastMessage")));
        return message && (earlier.isNull() || message != earlier.data()) &&
               message->text() == printed && !LoadingOverlay::instance().visible();
      },
      20000))
      << station.toStdString();
  ASSERT_TRUE(routesSettle());
}

// The name the label sheet shows for the signed-in device's first station of `mode` (a receipt
// printer: the one with the customer's receipt).
inline QString stationShown(zelmora::DevicePrinterMode mode) {
  using namespace zelmora;
  for (const POSPrinterDevice& s :
       zelmora_test::runTask(ServiceLocator::instance().get<DataManager>()->getPrinters()))
    if (s.mode == mode && (mode == DevicePrinterMode::label || s.hasCustomerReceipt()))
      return labelPrinterDisplayName(s);
  return QString();
}

}  // namespace zelmora_e2e
