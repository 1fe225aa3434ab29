// A label station end to end: the sample shop, and the program in a process of its own over a
// fresh home. A manager creates a station from the Printers page, types the printer's address,
// sets it to print labels of 60 x 40 mm at 300 dpi for one sample product, two copies each, and
// saves it; the next program over the same home opens it with those values.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "app/common/di/service_locator.h"
#include "app/common/json/json_codec.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/settings/screens/setting_screen.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/printers/create_printer_station.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_printer_device_model_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_option_fields.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_scope_widgets.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace printer_label_walk {
namespace {

using namespace zelmora_e2e;
using zelmora::POSPrinterDevice;

// The visible widget of type W (of that name, when given), once it shows and has come to rest.
template <typename W>
W* waitFor(const QString& name = {}, int ms = 10000) {
  W* found = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Cleared on every poll so that a widget destroyed between two polls is never returned.
        // When several widgets match, the last one visited wins.
        found = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
          for (W* w : top->findChildren<W*>())
            if (w->isVisible() && (name.isEmpty() || w->objectName() == name)) found = w;
        return found != nullptr;
      },
      ms))
      << name.toStdString();
  EXPECT_TRUE(routesSettle());
  // A timeout is only a non-fatal failure here and leaves null, so the result has to be checked
  // before it is dereferenced.
  return found;
}

// Moves the throttle's clock on by a second before each click, so quick successive taps count as
// spaced apart without a real wait. A null point stands for the centre, which means the corner (0,
// 0) cannot be asked for.
void tapAt(zelmora_test::ScopedThrottleClock& throttle, QWidget* w, QPoint at = {}) {
  ASSERT_TRUE(w && w->isVisible());
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
  QApplication::processEvents();
}

// Replaces the field's content: the old text is selected and deleted, then the new text arrives
// whole in one input-method commit instead of key by key.
void typeInto(QLineEdit* input, const QString& text) {
  input->setFocus();
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
  QInputMethodEvent typed;
  typed.setCommitString(text);
  QApplication::sendEvent(input, &typed);
}

// Reads the stations through the data layer, not from a widget, so the checks see what was stored
// and not what a page happens to show.
std::vector<POSPrinterDevice> storedStations() {
  auto data = zelmora::ServiceLocator::instance().get<zelmora::DataManager>();
  return zelmora_test::runTask(data->getPrinters());
}

void openPrinters(ProgramWindow& program) {
  using namespace zelmora;
  AppNavigate::openNamed(RouteName::setting,
                         SettingScreenArgs{1, static_cast<int>(HardwareMenu::printers)});
  EXPECT_TRUE(program.waitForRoute(RouteName::setting, 10000)) << program.topRoute().toStdString();
}

class PrinterLabelEndToEndTest : public ::testing::Test {};

TEST_F(PrinterLabelEndToEndTest, AManagerCreatesALabelStationAndFindsItAfterARestart) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the label walk";
  // The order matters: "read" expects the one station that "create" left behind. The suite and
  // test names are passed as strings, so renaming the step test means changing them here too.
  walkInSteps("PrinterLabelEndToEndTest", "PrinterLabelWalkStep", {"create", "read"});
}

// The walk above, one step in the program of its own process.
TEST_F(PrinterLabelEndToEndTest, PrinterLabelWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the label walk as a program of its own";
  using namespace zelmora;
  const QString step = qEnvironmentVariable("ZELMORA_E2E_STEP");
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, QStringLiteral("Zel Café Nguyễn Huệ"));
  // A fatal assertion inside a helper ends only that helper, so the test has to stop itself when
  // the sign-in failed.
  if (HasFatalFailure()) return;
  auto products = ServiceLocator::instance().get<ProductBloc>();
  // The product search further down needs a filled catalogue, and loading goes on after the
  // sign-in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return products->state().products->size() > 10; }, 20000))
      << "the catalogue loaded";
  openPrinters(program);

  // Any other step name falls through to the checks after the restart.
  if (step == QStringLiteral("create")) {
    tapAt(throttle, waitFor<QWidget>(QStringLiteral("createPrinterStation")));
    auto* editor = waitFor<CreatePrinterStation>();
    ASSERT_TRUE(editor);
    typeInto(editor->findChild<QLineEdit*>(QStringLiteral("stationName")), QStringLiteral("Tem"));
    // The address is typed on the advanced page. It is opened straight from the editor: the
    // discovery page in between scans the network, which a test never does.
    PrinterStationView::of(editor)->push(QStringLiteral("/advanced-setup"));
    auto* ip = waitFor<QLineEdit>(QStringLiteral("printerIp"));
    ASSERT_TRUE(ip);
    typeInto(ip, QStringLiteral("127.0.0.1"));
    tapAt(throttle, waitFor<QWidget>(QStringLiteral("printerIpDone")));
    // Looked up again because the address page covered the editor; waitFor returns once the editor
    // is visible and no longer sliding, so the next tap lands where it is aimed.
    editor = waitFor<CreatePrinterStation>();
    ASSERT_TRUE(editor);
    tapAt(throttle, editor->findChild<QWidget*>(QStringLiteral("mode_label")));

    auto* label = waitFor<EditDeviceOptionByLabelWidget>();
    ASSERT_TRUE(label);
    PrinterOptionLabelWidget* options = label->options();
    typeInto(options->sizes()->widthField()->field()->input(), QStringLiteral("60"));
    typeInto(options->sizes()->heightField()->field()->input(), QStringLiteral("40"));
    // Options count from 0; this one is stored as "dpi300", which the second step reads back.
    tapAt(throttle, options->sizes()->dpi()->option(1));
    // Option 1 scopes the station to products, and that choice brings up the product box.
    tapAt(throttle, options->applyFor()->group()->option(1));
    ASSERT_TRUE(options->products()->isVisible());

    CustomSelectProductsWidget* box = options->products()->box();
    // Taps 8 pixels in from the bottom right corner instead of the centre: in a box of 300 x 48
    // that is the point (292, 40).
    tapAt(throttle, box, QPoint(box->width() - 8, box->height() - 8));
    auto* popup = waitFor<SelectScopePopup>();
    ASSERT_TRUE(popup);
    typeInto(popup->search()->input(), QStringLiteral("tra dao"));
    ASSERT_GE(popup->model()->rowCount(), 1);
    // The id is read before the tap, so the stored record can be compared with whichever product
    // the search put first. The row count asserted above keeps entry 0 valid.
    const QString picked = popup->model()->entryAt(0).id.value_or(QString());
    // A list view takes mouse events on its viewport, and visualRect gives the row's place in the
    // viewport's coordinates.
    tapAt(throttle, popup->list()->viewport(),
          popup->list()->visualRect(popup->model()->index(0)).center());
    tapAt(throttle, popup->confirmButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->chips().size() == 1; }, 5000));
    typeInto(options->copies()->field()->input(), QStringLiteral("2"));

    auto* complete = editor->findChild<QWidget*>(QStringLiteral("stationComplete"));
    tapAt(throttle, complete);
    // Saving finishes some time after the tap, so the store is polled. The step must not end
    // earlier, because the next process has only the stored record to go on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedStations().size() == 1; }, 10000));
    const POSPrinterDevice stored = storedStations()[0];
    EXPECT_EQ(stored.setting.productIds, std::vector<QString>{picked});
    return;
  }

  // After the restart.
  const std::vector<POSPrinterDevice> stations = storedStations();
  ASSERT_EQ(stations.size(), 1u);
  // Compared as JSON so that the key names and value forms are checked too: sizes as numbers, the
  // mode and resolution as strings.
  const Json json = stations[0].toJson();
  EXPECT_EQ(json["mode"], "label");
  EXPECT_EQ(json["setting"]["paperWidth"], 60) << json.dump();
  EXPECT_EQ(json["setting"]["paperHeight"], 40);
  EXPECT_EQ(json["setting"]["dpi"], "dpi300");
  // A product scope is held as this flag switched off together with the list of ids.
  EXPECT_EQ(json["setting"]["applyAllCategories"], false);
  EXPECT_EQ(json["setting"]["productIds"].size(), 1u);
  // The copies typed as the text "2" come back as a number, filed under the counter receipt's key.
  EXPECT_EQ(json["setting"]["numberConsecutive"]["foodServiceCounterReceipt"], 2);

  tapAt(throttle, waitFor<QWidget>(QStringLiteral("stationRow_0")));
  // No mode is tapped this time: the label options have to appear from the stored mode alone.
  auto* label = waitFor<EditDeviceOptionByLabelWidget>();
  ASSERT_TRUE(label);
  PrinterOptionLabelWidget* options = label->options();
  EXPECT_EQ(label->applyForType(), ApplyPrinterForType::product);
  EXPECT_EQ(options->sizes()->widthField()->field()->input()->text(), QStringLiteral("60"));
  EXPECT_EQ(options->sizes()->heightField()->field()->input()->text(), QStringLiteral("40"));
  EXPECT_TRUE(options->sizes()->dpi()->option(1)->isChecked());
  ASSERT_EQ(options->products()->box()->chips().size(), 1u);
  EXPECT_EQ(options->copies()->field()->input()->text(), QStringLiteral("2"));
}

}  // namespace
}  // namespace printer_label_walk
