// The materials page against the sample shop: the manager of the dong shop opens the section
// from the side menu and "Materials" from its sidebar, reads page 1, searches by name, creates
// a material with two measures, a SKU and a cost in dong through the form, renames it and deletes
// it.
// What the shop holds is read back through the program's own repository.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/common/di/service_locator.h"
#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/ingredient/screens/inventory_ingredient_screen.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_form_widget.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_item_widget.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_label_sheets.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/inventory_walk_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace zelmora_e2e {
namespace {

// Takes one material through its whole life on the materials page, from creation through renaming
// and label printing to deletion, against a sample shop. The parent test starts the shop and runs
// the step as a program of its own; the step drives the page and asks the shop, through the
// repository, what was really saved. The stages build on each other: the material is created with
// its own SKU, a search for that SKU leaves it alone in the list, and the later clicks all aim at
// row 0. Afterwards the parent compares the shop's log with the writes the walk should have
// caused.
class MaterialsEndToEndTest : public ::testing::Test {};

// Empties the field with a key press, as a user would; QLineEdit::clear() would change the text
// without emitting textEdited.
void clear(QLineEdit* input) {
  input->setFocus();
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
}

// The materials the shop holds whose name or SKU holds `filter`.
std::vector<zelmora::IngredientModel> shopMaterials(const QString& filter) {
  using namespace zelmora;
  auto repository = ServiceLocator::instance().get<IngredientRepository>();
  return zelmora_test::runTask(repository->getIngredients(100, 0, filter)).data;
}

// A row's print control, then the label sheet's station and kind.
void printLabel(zelmora_test::ScopedThrottleClock& throttle, zelmora::IngredientListView* list,
                const QString& station, bool qr) {
  using namespace zelmora;
  // Always takes row 0, so the caller has to narrow the list to the wanted material first. The
  // control is a rectangle within the row, so the click goes to the viewport at its centre.
  const QRect print = list->controlRect(0, IngredientRowControl::print);
  ASSERT_TRUE(print.isValid());
  // Moves the throttle's clock on, so that this click isn't taken for a repeat of the one before.
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, print.center());
  printFromLabelSheet(throttle, station, qr);
}

TEST_F(MaterialsEndToEndTest, TheManagerWalksTheMaterialsPage) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the materials walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "MaterialsEndToEndTest", "MaterialsWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
  // The writes the walk made, each answered; the shop's log lines arrive on the event loop.
  const auto writes = [&] {
    // GetDuplicateSku is passed by name so that this check is listed along with the writes.
    return inventoryWrites(shop.output(), {QStringLiteral("GetDuplicateSku")});
  };
  // Order and number both count. The SKU is checked once, before the creation; the rename leaves
  // the SKU alone, and a second check there would make the lists differ.
  const QStringList expected = {
      QStringLiteral("GetDuplicateSku"), QStringLiteral("CreateIngredient"),
      QStringLiteral("UpdateIngredient"), QStringLiteral("DeleteIngredient")};
  EXPECT_TRUE(QTest::qWaitFor([&] { return writes() == expected; }, 5000))
      << writes().join(u", ").toStdString();
}

TEST_F(MaterialsEndToEndTest, MaterialsWalkStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the materials walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;

  // Gives null after a timeout, with the failure already recorded under the widget's name;
  // tapShown then skips the tap and doesn't use a null pointer.
  const auto waitShown = [](const char* name) {
    QWidget* w = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (w = shownWidget(QString::fromLatin1(name))) != nullptr; }, 10000))
        << name;
    return w;
  };
  const auto tapShown = [&](const char* name) {
    if (QWidget* w = waitShown(name)) tap(throttle, w);
  };
  openInventoryPage(program, throttle, "inventoryMenu_materials");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        Navigator* n = inventoryNavigator();
        return n && n->top() && n->top()->settings().name == InventoryRouteName::materials;
      },
      10000));
  InventoryIngredientScreen* screen = nullptr;
  // The page can be on top before its first rows are in, so the count line is waited for: 10
  // loaded of 35. The space at the end of the text keeps a total such as 350 from matching.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = qobject_cast<InventoryIngredientScreen*>(
            shownWidget(QStringLiteral("inventoryIngredientScreen")));
        return screen && screen->countLine()->text().startsWith(QStringLiteral("10 / 35 "));
      },
      10000))
      << (screen ? screen->countLine()->text().toStdString() : "no page");

  // A search by name, accents left out.
  QLineEdit* search = screen->search()->field()->input();
  typeKeys(search, QStringLiteral("banh mi"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->list()->rowsModel()->rowCount() == 1; }, 5000));
  EXPECT_EQ((*screen->list()->rowsModel()->rows())[0].name, QStringLiteral("Bánh mì"));
  // The rest of the walk starts from the full list again, so its first page of 10 has to be back.
  clear(search);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->list()->rowsModel()->rowCount() == 10; }, 5000));

  // Create "Sữa đặc": kg with g at 1000, 45.000 đ a kilogram.
  tap(throttle, screen->addButton());
  IngredientFormWidget* form = slidInWidget<IngredientFormWidget>();
  ASSERT_NE(form, nullptr);
  typeKeys(form->nameField()->input(), QStringLiteral("Sữa đặc"));
  typeKeys(form->costField()->input(), QStringLiteral("45000"));
  // The sample shop has a "Sữa đặc" already: this one is told apart by its SKU.
  typeKeys(form->skuField()->input(), QStringLiteral("NL-9001"));
  // The field groups the digits while they are typed: 45000 reads 45.000, with a dot for thousands
  // and not for decimals.
  EXPECT_EQ(form->costField()->input()->text(), QStringLiteral("45.000"));
  // Opens a unit select and chooses by the label shown. After the choice the routes have to
  // settle, so that the next tap meets the form and not a sheet on its way out.
  const auto pick = [&](SelectBottomSheetWidget* select, const QString& label) {
    tap(throttle, select->field());
    SelectOptionBottomContent* sheet = slidInWidget<SelectOptionBottomContent>();
    ASSERT_NE(sheet, nullptr);
    for (int r = 0; r < sheet->model()->rowCount(); ++r)
      if (sheet->model()->index(r).data(Qt::DisplayRole).toString() == label) {
        sheet->choose(r);
        ASSERT_TRUE(routesSettle());
        return;
      }
    ADD_FAILURE() << "no unit " << label.toStdString();
  };
  pick(form->purchaseSelect(), QStringLiteral("Kilogram (kg)"));
  if (HasFatalFailure()) return;
  // The purchase unit already holds the first measure, which is why the row added here is
  // recipeRow1 and why the shop later lists kg before g.
  tapShown("addRecipeMeasure");
  QWidget* row = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (row = form->findChild<QWidget*>(QStringLiteral("recipeRow1"))); }, 5000));
  pick(row->findChild<SelectBottomSheetWidget*>(QStringLiteral("recipeUnit")),
       QStringLiteral("Gram (g)"));
  if (HasFatalFailure()) return;
  // Looked up again and not reused from before the pick, because the earlier pointer would be
  // stale if the form rebuilt its rows on a change of unit.
  row = form->findChild<QWidget*>(QStringLiteral("recipeRow1"));
  ASSERT_NE(row, nullptr);
  // The ratio says how many of this unit make one purchase unit: 1000 g to 1 kg.
  typeKeys(row->findChild<SingleTextField*>(QStringLiteral("recipeRatio"))->input(),
           QStringLiteral("1000"));
  tap(throttle, form->saveButton());
  // The form going away is the sign that the save went through.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("ingredientForm")); }, 10000))
      << "the form stayed open";
  std::vector<IngredientModel> created = shopMaterials(QStringLiteral("NL-9001"));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].name, QStringLiteral("Sữa đặc"));
  // The shop holds the cost at a hundred times the typed amount: 45000 becomes 4500000.
  EXPECT_EQ(created[0].costPerUnit, 4500000.0);
  EXPECT_EQ(created[0].purchaseMeasureCode, QStringLiteral("kg"));
  ASSERT_TRUE(created[0].recipeMeasures);
  ASSERT_EQ(created[0].recipeMeasures->size(), 2u);
  EXPECT_EQ((*created[0].recipeMeasures)[0].measureUnitCode, QStringLiteral("kg"));
  EXPECT_EQ((*created[0].recipeMeasures)[1].measureUnitCode, QStringLiteral("g"));
  EXPECT_EQ((*created[0].recipeMeasures)[1].ratio, 1000.0);

  // Found by the search, opened by a tap on its row, renamed.
  typeKeys(search, QStringLiteral("nl-9001"));
  // The SKU is found in lower case too. This search stays in place to the end of the walk, which
  // keeps the new material at row 0 for the rename, the labels and the deletion.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->list()->rowsModel()->rowCount() == 1; }, 5000));
  IngredientListView* list = screen->list();
  const QRect first = list->visualRect(list->rowsModel()->index(0));
  throttle.clock->advance(std::chrono::seconds(1));
  // The point has to lie on the row but outside its print and bin controls, which would start
  // something else than editing.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.topLeft() + QPoint(120, 20));
  form = slidInWidget<IngredientFormWidget>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isEditing());
  // The stored 4500000 has to come back as 45.000; showing the raw figure would multiply the cost
  // by a hundred with every save.
  EXPECT_EQ(form->costField()->input()->text(), QStringLiteral("45.000"));
  // Moves the cursor to the end without selecting, so that the typed words are added to "Sữa đặc"
  // and don't replace it.
  form->nameField()->input()->end(false);
  typeKeys(form->nameField()->input(), QStringLiteral(" Ông Thọ"));
  tap(throttle, form->saveButton());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("ingredientForm")); }, 10000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return list->rowsModel()->rowCount() == 1 &&
               (*list->rowsModel()->rows())[0].name == QStringLiteral("Sữa đặc Ông Thọ");
      },
      5000));
  created = shopMaterials(QStringLiteral("NL-9001"));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].name, QStringLiteral("Sữa đặc Ông Thọ"));
  // The cost field was not touched, so saving the form again must leave the figure as it was.
  EXPECT_EQ(created[0].costPerUnit, 4500000.0);

  // Labels on the sample profile's stations: a QR sticker on the label station, a barcode tag
  // as a raster image on the counter's receipt printer.
  zelmora_test::FakePrinter receipt;
  zelmora_test::FakePrinter kitchen;
  zelmora_test::FakePrinter labels;
  saveProfileStations(receipt, kitchen, labels);
  if (HasFatalFailure()) return;
  printLabel(throttle, list, stationShown(DevicePrinterMode::label), true);
  if (HasFatalFailure()) return;
  // PRINT is the command that sets the label going, after its size and bitmap, so once it has
  // arrived the checks below see the whole sticker.
  ASSERT_TRUE(QTest::qWaitFor([&] { return labels.received().contains("PRINT"); }, 15000))
      << labels.received().toStdString();
  // Kept as a copy, to show after the next job that the label station received nothing more.
  const QByteArray sticker = labels.received();
  EXPECT_TRUE(sticker.contains("SIZE ") && sticker.contains("BITMAP "))
      << sticker.left(200).toStdString();
  EXPECT_FALSE(sticker.contains("\x1B@")) << "no ESC/POS initialise";
  EXPECT_FALSE(sticker.contains("\x1B*")) << "no ESC/POS bit image";
  printLabel(throttle, list, stationShown(DevicePrinterMode::receipt), false);
  if (HasFatalFailure()) return;
  // ESC * in 24-dot double-density strips, 576 dots across.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return receipt.received().contains(QByteArray("\x1B*\x21\x40\x02", 5)); }, 15000))
      << receipt.received().left(64).toHex().toStdString();
  EXPECT_TRUE(labels.received() == sticker) << "the tag went to the receipt printer only";

  // Deleted from its bin after the confirmation.
  const QRect bin = list->controlRect(0, IngredientRowControl::remove);
  ASSERT_TRUE(bin.isValid());
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, bin.center());
  ConfirmationButtonGroupWidget* buttons = slidInWidget<ConfirmationButtonGroupWidget>();
  ASSERT_NE(buttons, nullptr);
  tap(throttle, buttons->confirmButton());
  // The search for the SKU is still in force and its one match is gone, so the page has to show
  // its empty state.
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->emptyState()->isVisible(); }, 10000));
  EXPECT_TRUE(shopMaterials(QStringLiteral("NL-9001")).empty());
  // The deleted material's name began with "Sữa đặc" as well, so exactly one match shows both that
  // it is gone and that its namesake was spared.
  EXPECT_EQ(shopMaterials(QStringLiteral("Sữa đặc")).size(), 1u) << "the sample's own stays";
}

}  // namespace
}  // namespace zelmora_e2e
