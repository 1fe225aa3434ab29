// A station's kitchen-ticket options end to end: the sample shop, and the program in a process
// of its own over a fresh home. A manager opens the kitchen station from the Printers page,
// scopes it to two sample products picked in the popup, turns "Print when pay" on and sets two
// copies, completes the options and the editor; the next program over the same home opens the
// options with those values and holds them under the record's keys.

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
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/settings/screens/setting_screen.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/printers/create_printer_station.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_printer_device_model_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_option_fields.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_scope_widgets.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_widgets.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace printer_options_walk {
namespace {

using namespace zelmora_e2e;
using zelmora::POSPrinterDevice;

const QString kShop = QStringLiteral("Zel Café Nguyễn Huệ");
const QStringList kPicked = {QStringLiteral("hcm-p003"), QStringLiteral("hcm-p004")};

// The visible widget of type W named `name`, once it shows.
template <typename W = QWidget>
W* waitShown(const QString& name, int ms = 10000) {
  W* found = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        found = qobject_cast<W*>(shownWidget(name));
        return found != nullptr;
      },
      ms))
      << name.toStdString();
  return found;
}

template <typename W>
W* waitShownOfType(int ms = 10000) {
  W* found = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        found = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
          for (W* w : top->findChildren<W*>())
            if (w->isVisible()) found = w;
        return found != nullptr;
      },
      ms));
  // Let a sliding page come to rest before pointing at it.
  EXPECT_TRUE(routesSettle());
  return found;
}

void tapAt(zelmora_test::ScopedThrottleClock& throttle, QWidget* w, QPoint at = {}) {
  ASSERT_TRUE(w && w->isVisible());
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
  QApplication::processEvents();
}

void typeInto(QLineEdit* input, const QString& text) {
  input->setFocus();
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
  QInputMethodEvent typed;
  typed.setCommitString(text);
  QApplication::sendEvent(input, &typed);
}

std::vector<POSPrinterDevice> storedStations() {
  auto data = zelmora::ServiceLocator::instance().get<zelmora::DataManager>();
  return zelmora_test::runTask(data->getPrinters());
}

// The Printers page of the Hardware settings, then the editor of the one station, then the
// kitchen ticket's options.
zelmora::EditPrinterDeviceOptionView* openKitchenOptions(
    ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle) {
  using namespace zelmora;
  AppNavigate::openNamed(RouteName::setting,
                         SettingScreenArgs{1, static_cast<int>(HardwareMenu::printers)});
  EXPECT_TRUE(program.waitForRoute(RouteName::setting, 10000)) << program.topRoute().toStdString();
  QWidget* row = waitShown(QStringLiteral("stationRow_0"));
  if (!row) return nullptr;
  tapAt(throttle, row);
  auto* editor = waitShownOfType<CreatePrinterStation>();
  if (!editor) return nullptr;
  tapAt(throttle, editor->billTile(BillType::food_service_counter_receipt));
  return waitShownOfType<EditPrinterDeviceOptionView>();
}

class PrinterOptionsEndToEndTest : public ::testing::Test {};

TEST_F(PrinterOptionsEndToEndTest, AManagerScopesTheKitchenStationAndFindsItAfterARestart) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the options walk";
  walkInSteps("PrinterOptionsEndToEndTest", "PrinterOptionsWalkStep", {"edit", "read"});
}

// The walk above, one step in the program of its own process.
TEST_F(PrinterOptionsEndToEndTest, PrinterOptionsWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the options walk as a program of its own";
  using namespace zelmora;
  const QString step = qEnvironmentVariable("ZELMORA_E2E_STEP");
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kShop);
  if (HasFatalFailure()) return;
  auto products = ServiceLocator::instance().get<ProductBloc>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return products->state().products->size() > 10; }, 20000))
      << "the catalogue loaded";

  if (step == QStringLiteral("edit")) {
    // The kitchen station as the editor saved it before: a network printer for kitchen tickets.
    POSPrinterDevice kitchen;
    kitchen.id = QStringLiteral("kitchen-1");
    kitchen.name = QStringLiteral("Bếp");
    kitchen.ip = QStringLiteral("127.0.0.1");
    kitchen.port = 9100;
    kitchen.billTypes = {BillType::food_service_counter_receipt};
    auto printers = ServiceLocator::instance().get<PrinterDeviceBloc>();
    bool stored = false;
    printers->add(
        AddNewPrinterDeviceEvent{kitchen, [&](std::optional<QString>) { stored = true; }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored; }, 10000));

    auto* options = openKitchenOptions(program, throttle);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->applyForType(), ApplyPrinterForType::category);
    auto* choice = options->findChild<PrinterChoiceGroup*>(QStringLiteral("applyForChoice"));
    tapAt(throttle, choice->option(1));
    ASSERT_EQ(options->applyForType(), ApplyPrinterForType::product);

    // Two products picked in the popup, each found by a search typed without its accents.
    auto* box = options->findChild<CustomSelectProductsWidget*>();
    ASSERT_TRUE(box && box->isVisible());
    tapAt(throttle, box, QPoint(box->width() - 8, box->height() - 8));
    auto* popup = waitShownOfType<SelectScopePopup>();
    ASSERT_TRUE(popup);
    for (const char* query : {"bac xiu", "CA PHE MUOI"}) {
      typeInto(popup->search()->input(), QString::fromUtf8(query));
      ASSERT_EQ(popup->model()->rowCount(), 1) << query;
      tapAt(throttle, popup->list()->viewport(),
            popup->list()->visualRect(popup->model()->index(0)).center());
    }
    tapAt(throttle, popup->confirmButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->chips().size() == 2; }, 5000));

    auto* pay =
        qobject_cast<CheckboxOption*>(options->options()->row(QStringLiteral("opt_printWhenPay")));
    ASSERT_TRUE(pay);
    tapAt(throttle, pay->row());
    auto* copies = qobject_cast<ConsecutiveWidget*>(
        options->options()->row(QStringLiteral("copies_food_service_counter_receipt")));
    ASSERT_TRUE(copies);
    copies->field()->input()->setFocus();
    copies->field()->input()->selectAll();
    QTest::keyClicks(copies->field()->input(), QStringLiteral("2"));

    tapAt(throttle, options->completeButton());
    auto* editor = waitShownOfType<CreatePrinterStation>();
    ASSERT_TRUE(editor);
    tapAt(throttle, editor->findChild<QWidget*>(QStringLiteral("stationComplete")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto stations = storedStations();
          return stations.size() == 1 && stations[0].setting.printWhenPay;
        },
        10000));
    return;
  }

  // After the restart: the options open as they were left, and the record carries them.
  const std::vector<POSPrinterDevice> stations = storedStations();
  ASSERT_EQ(stations.size(), 1u);
  const Json json = stations[0].toJson()["setting"];
  EXPECT_EQ(json["productIds"], Json::array({"hcm-p003", "hcm-p004"})) << json.dump();
  EXPECT_EQ(json["applyAllCategories"], false);
  EXPECT_EQ(json["categoryIds"], Json::array());
  EXPECT_EQ(json["printWhenPay"], true);
  EXPECT_EQ(json["numberConsecutive"]["foodServiceCounterReceipt"], 2);
  EXPECT_EQ(stations[0].billTypes, std::vector<BillType>{BillType::food_service_counter_receipt});

  auto* options = openKitchenOptions(program, throttle);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->applyForType(), ApplyPrinterForType::product);
  auto* box = options->findChild<CustomSelectProductsWidget*>();
  ASSERT_TRUE(box);
  QStringList chips;
  for (ScopeChip* chip : box->chips()) chips << chip->id();
  EXPECT_EQ(chips, kPicked);
  auto* pay =
      qobject_cast<CheckboxOption*>(options->options()->row(QStringLiteral("opt_printWhenPay")));
  EXPECT_TRUE(pay && pay->check()->value());
  auto* copies = qobject_cast<ConsecutiveWidget*>(
      options->options()->row(QStringLiteral("copies_food_service_counter_receipt")));
  EXPECT_TRUE(copies && copies->field()->input()->text() == QStringLiteral("2"));
}

}  // namespace
}  // namespace printer_options_walk
