// The phone station editor end to end: the program started with "--compact" (a process of its
// own) signs the manager in to a shop without printers; the sale screen's printer notice opens
// the phone printers page, "Create printer station" opens the editor in the settings navigator.
// The station "Bar" is named, its printer found by the scan on a loopback test printer, the
// kitchen ticket turned on and its options page limits it to the coffee category (chosen in
// the phone's scope popup by its search), and saved: the list shows it and the home stores it.
// A to-go order of a coffee and a sandwich placed on the phone prints only the coffee at "Bar".
// Opened again from its row, the station is deleted and the list is empty.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/features/settings/screens/mobile_hardware_screens.h"
#include "app/presentation/features/settings/screens/mobile_setting_screen.h"
#include "app/presentation/features/settings/screens/printer_station_nested_screen.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/create_printer_station.h"
#include "app/presentation/features/settings/widgets/hardware/printers/discover_printer_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_printer_device_model_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_scope_widgets.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_widgets.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "printer_bridge/src/utils/network_analyzer.h"
#include "tests/end_to_end/phone_payment_steps.h"
#include "tests/end_to_end/printer_walk_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace phone_station_editor_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhoneStationEditorEndToEndTest : public ::testing::Test {};

TEST_F(PhoneStationEditorEndToEndTest, TheManagerAddsAndDeletesTheBarStationOnThePhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone station walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(runCompactStep(shop, "PhoneStationEditorEndToEndTest", "PhoneStationEditorStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
}

// The settings navigator's top page once it is `name` and settled; none otherwise.
QWidget* settingsPage(const QString& name) {
  auto* flow = widgetOfType<zelmora::MobileSettingNestedScreen>();
  if (!flow) return nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        const zelmora::Route* top = flow->navigator()->top();
        return top && top->settings().name == name &&
               zelmora_test::routesSettledNow(flow->navigator());
      },
      10000);
  return shown ? flow->navigator()->top()->widget() : nullptr;
}

// The editor's top page once it is `name` and settled; none otherwise.
QWidget* editorPage(zelmora::PrinterStationNestedScreen* editor, const QString& name) {
  const bool shown = QTest::qWaitFor(
      [&] {
        const zelmora::Route* top = editor->navigator()->top();
        return top && top->settings().name == name &&
               zelmora_test::routesSettledNow(editor->navigator());
      },
      10000);
  return shown ? editor->navigator()->top()->widget() : nullptr;
}

std::vector<zelmora::POSPrinterDevice> storedStations() {
  auto data = zelmora::ServiceLocator::instance().get<zelmora::DataManager>();
  return zelmora_test::runTask(data->getPrinters());
}

TEST_F(PhoneStationEditorEndToEndTest, PhoneStationEditorStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone station walk";
  using namespace zelmora;
  using Nested = MobileSettingNestedScreen;
  using Editor = PrinterStationNestedScreen;
  std::unique_ptr<zelmora_test::FakePrinter> printer = zelmora_test::fakePrinterOnPrintingPort();
  ASSERT_TRUE(printer) << "no 127.0.0.x has port 9100 free";
  printer->answerStatus(1, QByteArray::fromHex("16"));
  printer->answerStatus(4, QByteArray::fromHex("12"));
  const QString ip = printer->address().toString();
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  // The scan looks at the test printer's address only.
  const QHostAddress address = printer->address();
  printer_bridge::NetworkAnalyzer::setAddressSource(
      [address] { return std::vector<QHostAddress>{address}; });
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;

  // No station yet: the sale screen's notice leads to the printers page.
  QWidget* notice = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (notice = shownWidget(u"noPrinterSetting"_s)) != nullptr; }, 20000))
      << "the printer notice on the phone sale screen";
  tap(throttle, notice);
  ASSERT_TRUE(program.waitForRoute(RouteName::setting, 10000)) << program.topRoute().toStdString();
  auto* printersPage =
      qobject_cast<HardwarePrintersScreen*>(settingsPage(Nested::kHardwarePrinterSetting));
  ASSERT_NE(printersPage, nullptr);
  HardwarePrintersControlView* list = printersPage->view();
  EXPECT_TRUE(list->rows().empty());

  // "Create printer station": the editor at "/create" in the settings navigator.
  tap(throttle, list->createButton());
  auto* editor = qobject_cast<Editor*>(settingsPage(Nested::kCreatePrinterStation));
  ASSERT_NE(editor, nullptr);
  auto* create = qobject_cast<CreatePrinterStation*>(editorPage(editor, Editor::kCreate));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->billTile(BillType::after_serving_the_dish_receipt), nullptr)
      << "no food runner ticket on the phone";
  auto* name = create->findChild<QLineEdit*>(u"stationName"_s);
  ASSERT_NE(name, nullptr);
  name->setFocus();
  QTest::keyClicks(name, u"Bar"_s);

  // The scan finds the test printer; its row picks it and the editor page comes back.
  tap(throttle, create->findChild<QWidget*>(u"selectPrinter"_s));
  auto* discover = qobject_cast<DiscoverPrinterView*>(editorPage(editor, Editor::kDiscovers));
  ASSERT_NE(discover, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !discover->rows().empty(); }, 30000))
      << "the scan found nothing";
  DiscoverPrinterItemWidget* ours = nullptr;
  for (auto* row : discover->rows())
    if (row->shownLines().value(1) == u"TCP:"_s + ip) ours = row;
  ASSERT_NE(ours, nullptr);
  tap(throttle, ours);
  ASSERT_EQ(editorPage(editor, Editor::kCreate), create);

  // The test printer names no model, so its card opens "/editModel": a dot-matrix printer,
  // whose tickets come out as text the walk can read (a thermal one prints a picture).
  auto* model = create->findChild<PrinterModelItem*>();
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(model->editable()) << "an unknown model is editable";
  tap(throttle, model);
  auto* modelPage =
      qobject_cast<EditPrinterDeviceModelView*>(editorPage(editor, Editor::kEditModel));
  ASSERT_NE(modelPage, nullptr);
  auto* dotMatrix = modelPage->findChild<QWidget*>(u"deviceType_dot_matrix"_s);
  ASSERT_NE(dotMatrix, nullptr);
  tap(throttle, dotMatrix);
  ASSERT_EQ(modelPage->workingCopy().deviceType, POSDeviceType::dot_matrix);
  tap(throttle, modelPage->findChild<QWidget*>(u"deviceModelComplete"_s));
  ASSERT_EQ(editorPage(editor, Editor::kCreate), create);
  ASSERT_EQ(editor->cubit()->device().deviceType, POSDeviceType::dot_matrix);

  // The kitchen ticket turned on from its tile; the tile opens its options page.
  ItemBillTypeSessionWidget* tile = create->billTile(BillType::food_service_counter_receipt);
  ASSERT_NE(tile, nullptr);
  tap(throttle, tile->statusWidget()->button());
  QMenu* menu = tile->statusWidget()->menu();
  ASSERT_NE(menu, nullptr);
  auto* on = menu->findChild<QAction*>(u"billTypeOn"_s);
  ASSERT_NE(on, nullptr);
  on->trigger();
  menu->close();
  ASSERT_TRUE(editor->cubit()->device().hasBillType(BillType::food_service_counter_receipt));
  tap(throttle, tile);
  auto* options =
      qobject_cast<EditPrinterDeviceOptionView*>(editorPage(editor, Editor::kEditOption));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->billType(), BillType::food_service_counter_receipt);

  // Only the coffee category: all categories unticked, "Cà phê" found by its search and chosen.
  auto* scope = qobject_cast<SelectCategoryOptionsMobileWidget*>(
      options->options()->row(u"scopeCategories"_s));
  ASSERT_NE(scope, nullptr) << "the phone's category selector";
  tap(throttle, scope->allCategoriesRow());
  ASSERT_TRUE(QTest::qWaitFor([&] { return scope->box()->isVisible(); }, 5000));
  QTest::mouseClick(scope->box(), Qt::LeftButton, {}, QPoint(4, 4));
  auto* popup = shownNamed<SelectScopePopup>(u"selectCategoryPopup"_s);
  ASSERT_NE(popup, nullptr);
  QTest::keyClicks(popup->search()->input(), u"ca phe"_s);
  ASSERT_EQ(popup->shownNames(), QStringList{u"Cà phê"_s});
  QListView* rows = popup->list();
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                    rows->visualRect(popup->model()->index(0, 0)).center());
  ASSERT_EQ(popup->workingIds(), std::vector<QString>{u"sf-cat-coffee"_s});
  tap(throttle, popup->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return scope->box()->chips().size() == 1; }, 5000));
  EXPECT_EQ(scope->box()->chips().front()->name(), u"Cà phê"_s);
  // Not the other lines as relevant items either.
  auto* relevant =
      qobject_cast<CheckboxOption*>(options->options()->row(u"opt_allowPrintOrderStation"_s));
  ASSERT_NE(relevant, nullptr);
  tap(throttle, relevant->row());
  ASSERT_FALSE(options->workingCopy().setting.allowPrintOrderStation);
  tap(throttle, options->completeButton());
  ASSERT_EQ(editorPage(editor, Editor::kCreate), create);

  // Saved: the settings navigator is back on the list, which shows "Bar"; the home stores it.
  completeStation(throttle, [](std::size_t count) { return count == 1; });
  if (HasFatalFailure()) return;
  ASSERT_EQ(settingsPage(Nested::kHardwarePrinterSetting), printersPage);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 1; }, 10000));
  EXPECT_EQ(list->rows()[0]->shownLines().value(0), u"Bar"_s);
  const auto stored = storedStations();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, u"Bar"_s);
  EXPECT_EQ(stored[0].ip, ip);
  EXPECT_EQ(stored[0].deviceType, POSDeviceType::dot_matrix);
  EXPECT_TRUE(stored[0].hasBillType(BillType::food_service_counter_receipt));
  EXPECT_FALSE(stored[0].setting.applyAllCategories);
  EXPECT_EQ(stored[0].setting.categoryIds, std::vector<QString>{u"sf-cat-coffee"_s});

  // Out to the sale: a canned coffee and a grilled-pork sandwich, to go.
  tap(throttle, printersPage->findChild<QWidget*>(u"appBarBack"_s));
  QWidget* settingsMenu = settingsPage(Nested::kMenu);
  ASSERT_NE(settingsMenu, nullptr);
  tap(throttle, settingsMenu->findChild<QWidget*>(u"appBarBack"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_NE(sale, nullptr);
  // The sandwich through its detail, the canned coffee a quick add.
  tapPhoneRow(throttle, sale->productList(), u"sf-p047"_s);
  QWidget* add = shownNamed(u"productAddButton"_s);
  ASSERT_NE(add, nullptr) << "the sandwich's detail";
  tap(throttle, add);
  auto cart = ServiceLocator::instance().get<CartBloc>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 10000));
  ASSERT_TRUE(
      QTest::qWaitFor([] { return shownWidget(u"productDetailScreen"_s) == nullptr; }, 10000));
  const QString orderId = placeToGoOnThePhone(program, throttle, {u"sf-p070"_s}, u"31"_s);
  ASSERT_FALSE(orderId.isEmpty());
  // "Bar" prints the coffee, and only the coffee: the sandwich is outside its scope.
  const auto barText = [&] {
    return zelmora_test::readEscPos(printer->received()).textLines().join(u'\n');
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto out = zelmora_test::readEscPos(printer->received());
        return out.cuts > 0 && barText().contains(u"Ca phe lon"_s);
      },
      60000))
      << barText().toStdString();
  EXPECT_FALSE(barText().contains(u"Banh mi"_s)) << barText().toStdString();

  // Back to the printers page for the delete.
  AppNavigate::openNamed(RouteName::setting, SettingScreenArgs{1, 1});
  ASSERT_TRUE(program.waitForRoute(RouteName::setting, 10000)) << program.topRoute().toStdString();
  printersPage =
      qobject_cast<HardwarePrintersScreen*>(settingsPage(Nested::kHardwarePrinterSetting));
  ASSERT_NE(printersPage, nullptr);
  list = printersPage->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 1; }, 10000));

  // Opened from its row and deleted: back on the empty list, nothing stored.
  tap(throttle, list->rows()[0]);
  editor = qobject_cast<Editor*>(settingsPage(Nested::kCreatePrinterStation));
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->editing());
  create = qobject_cast<CreatePrinterStation*>(editorPage(editor, Editor::kCreate));
  ASSERT_NE(create, nullptr);
  tap(throttle, create->findChild<QWidget*>(u"stationDelete"_s));
  ASSERT_EQ(settingsPage(Nested::kHardwarePrinterSetting), printersPage);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().empty(); }, 10000));
  EXPECT_TRUE(storedStations().empty());
  printer_bridge::NetworkAnalyzer::setAddressSource({});
}

}  // namespace
}  // namespace phone_station_editor_walk
