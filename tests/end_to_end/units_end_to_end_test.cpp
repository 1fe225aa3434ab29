// The units page against the sample shop: the manager of the dong shop opens the section from
// the side menu and "Units" from its sidebar, reads the default and the manual units, creates
// "Bình", is told that "KG" is taken, renames "Bình" and deletes it. The unit in use shows a grey
// delete. What the shop holds is read back through the program's own repository.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/common/di/service_locator.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/features/inventory/unit/screens/inventory_unit_screen.h"
#include "app/presentation/features/inventory/unit/widgets/unit_form_widget.h"
#include "app/presentation/features/inventory/unit/widgets/unit_item_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/end_to_end/inventory_walk_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace zelmora_e2e {
namespace {

// Two tests make up one walk, split by processEnvironment.isStep: the parent starts the sample
// shop, runs the step against it and afterwards checks the calls the shop printed, while the step
// drives the window and checks what it shows. In each role the other test skips itself. The stages
// of the step must keep their order, because the unit created as "binh" is the one later renamed
// and then deleted. Changes are checked on the page through shownCodes and in the shop through
// shopUnit, since the list may catch up later than the shop.
class UnitsEndToEndTest : public ::testing::Test {};

// The shop's unit with `code`, none when it holds none.
std::optional<zelmora::UnitModel> shopUnit(const QString& code) {
  using namespace zelmora;
  // The lookup asks the repository, not the page's list, so a stale or early list cannot hide what
  // was stored. The codes are compared exactly, case included: "KG" would not find "kg".
  auto repository = ServiceLocator::instance().get<InventoryRepository>();
  for (const UnitModel& u : zelmora_test::runTask(repository->getAllUnits()))
    if (u.code == code) return u;
  return std::nullopt;
}

// Adds one entry per unit in model order, an empty string for a unit without a code, so that a
// position in the result is also the row number to hand to controlRect. Without rows the result is
// empty.
QStringList shownCodes(zelmora::InventoryUnitScreen* screen) {
  QStringList codes;
  const auto& rows = screen->list()->rowsModel()->rows();
  if (rows)
    for (const zelmora::UnitModel& u : *rows) codes << u.code.value_or(QString());
  return codes;
}

TEST_F(UnitsEndToEndTest, TheManagerWalksTheUnitsPage) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the units walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  // The directory is deleted when this object goes out of scope, so it has to outlive the step
  // that runs in it.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "UnitsEndToEndTest", "UnitsWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The attempt with the taken code "KG" must also pass here, so the duplicate has to come back as
  // an ordinary answer and not as a refused call.
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
  const auto writes = [&] {
    return inventoryWrites(shop.output(), {QStringLiteral("GetDuplicateCode")});
  };
  // In walk order: "binh" is checked and created, "KG" is checked and goes no further, the rename
  // sends no check because the code is locked, then comes the delete. The lists are compared
  // whole, so an extra call, for instance from the grey delete, fails too.
  const QStringList expected = {QStringLiteral("GetDuplicateCode"), QStringLiteral("CreateUnit"),
                                QStringLiteral("GetDuplicateCode"), QStringLiteral("UpdateUnit"),
                                QStringLiteral("DeleteUnit")};
  EXPECT_TRUE(QTest::qWaitFor([&] { return writes() == expected; }, 5000))
      << writes().join(u", ").toStdString();
}

TEST_F(UnitsEndToEndTest, UnitsWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the units walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, QStringLiteral("Zel Café Nguyễn Huệ"));
  // A fatal assertion inside a helper ends only that helper, so the test has to stop itself here.
  if (HasFatalFailure()) return;
  openInventoryPage(program, throttle, "inventoryMenu_units");
  if (HasFatalFailure()) return;
  InventoryUnitScreen* screen = nullptr;
  // The screen is looked up again on every poll, and a visible page is not enough: its rows must
  // have arrived before they are compared.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen =
            qobject_cast<InventoryUnitScreen*>(shownWidget(QStringLiteral("inventoryUnitScreen")));
        return screen && screen->list()->rowsModel()->rowCount() > 0;
      },
      10000));
  UnitListView* list = screen->list();
  // The default units, read only.
  const QStringList defaults = {
      QStringLiteral("kg"),   QStringLiteral("g"),   QStringLiteral("l"),
      QStringLiteral("ml"),   QStringLiteral("cái"), QStringLiteral("hộp"),
      QStringLiteral("chai"), QStringLiteral("lon"), QStringLiteral("gói")};
  EXPECT_EQ(shownCodes(screen), defaults);
  for (int row = 0; row < list->rowsModel()->rowCount(); ++row)
    EXPECT_FALSE(list->controlRect(row, UnitRowControl::edit).isValid()) << row;

  // Clicks the middle of one half of the switch: at a width of 200 that is x = 50 for the default
  // units and x = 150 for the manual ones. The throttle clock is moved on first, since this click
  // does not go through tap.
  const auto showTab = [&](UnitTab tab) {
    UnitTypeSwitch* s = screen->typeSwitch();
    throttle.clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(s, Qt::LeftButton, {},
                      QPoint(tab == UnitTab::defaultUnits ? s->width() / 4 : 3 * s->width() / 4,
                             s->height() / 2));
    // The knob at its end.
    const double end = tab == UnitTab::manualUnits ? 1.0 : 0.0;
    // The exact comparison holds only once the knob has come to rest. A failure here leaves just
    // the lambda; the check of the codes after the call then stops the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->selected() == tab && s->knob() == end; }, 3000));
  };
  showTab(UnitTab::manualUnits);
  // The order matters as well: the next step takes row 0 to be "thùng".
  ASSERT_EQ(shownCodes(screen), (QStringList{QStringLiteral("thùng"), QStringLiteral("bó")}));
  // The crate is in use: its delete is grey and does nothing.
  const QRect inUse = list->controlRect(0, UnitRowControl::remove);
  ASSERT_TRUE(inUse.isValid());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, inUse.center());
  // That nothing opens cannot be polled for, so a popup gets a fixed time in which it could
  // appear.
  QTest::qWait(400);
  EXPECT_EQ(slidInWidget<ConfirmationButtonGroupWidget>(), nullptr);

  // "Bình" with the code "binh".
  tap(throttle, screen->addButton());
  UnitFormWidget* form = slidInWidget<UnitFormWidget>();
  ASSERT_NE(form, nullptr);
  typeKeys(form->nameField()->input(), QStringLiteral("Bình"));
  typeKeys(form->codeField()->input(), QStringLiteral("binh"));
  tap(throttle, form->saveButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("unitForm")); }, 10000))
      << "the form stayed open";
  std::optional<UnitModel> created = shopUnit(QStringLiteral("binh"));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->name, QStringLiteral("Bình"));
  EXPECT_EQ(created->type, TypeUnitEnum::createManual);
  // The form closing and the shop holding the unit do not prove that the list has reloaded, so its
  // row is awaited separately.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownCodes(screen).contains(u"binh"); }, 5000));

  // "KG" is the kilogram's code in another case; the shop's language is in force.
  tap(throttle, screen->addButton());
  form = slidInWidget<UnitFormWidget>();
  ASSERT_NE(form, nullptr);
  typeKeys(form->nameField()->input(), QStringLiteral("Kilo"));
  typeKeys(form->codeField()->input(), QStringLiteral("KG"));
  tap(throttle, form->saveButton());
  ThemedLabel* codeError = form->codeField()->frame()->errorLine();
  // The line must be both shown and carry the duplicate message, so another error on the field
  // does not pass.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return codeError->isVisibleTo(form) &&
               codeError->text() == t().inventory().invUnitCodeDuplicate();
      },
      10000))
      << "error line: " << codeError->text().toStdString() << " shown "
      << codeError->isVisibleTo(form) << " code "
      << form->codeField()->input()->text().toStdString() << " name "
      << form->nameField()->input()->text().toStdString() << " form shown " << form->isVisible();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("unitForm")); }, 5000));

  // Renamed from its row; the code stays.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownCodes(screen).contains(u"binh"); }, 5000));
  // The wait above guarantees a match; without one indexOf would give -1.
  const int row = int(shownCodes(screen).indexOf(QStringLiteral("binh")));
  const QRect edit = list->controlRect(row, UnitRowControl::edit);
  ASSERT_TRUE(edit.isValid());
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, edit.center());
  form = slidInWidget<UnitFormWidget>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isEditing());
  EXPECT_FALSE(form->codeField()->input()->isEnabled());
  // Puts the cursor at the end without selecting, so the typed text is appended: "Bình" becomes
  // "Bình nhựa". Typing over a selection would replace the name.
  form->nameField()->input()->end(false);
  typeKeys(form->nameField()->input(), QStringLiteral(" nhựa"));
  tap(throttle, form->saveButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("unitForm")); }, 10000));
  created = shopUnit(QStringLiteral("binh"));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->name, QStringLiteral("Bình nhựa"));

  // Deleted after the confirmation; gone from the shop.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The code is the same before and after the rename, so only the new name shows that the
        // list has reloaded. The check of r keeps a missing row from being used as an index.
        const int r = int(shownCodes(screen).indexOf(QStringLiteral("binh")));
        return r >= 0 &&
               (*list->rowsModel()->rows())[std::size_t(r)].name == QStringLiteral("Bình nhựa");
      },
      5000));
  // The row is looked up afresh, as the reload may have moved it.
  const QRect bin = list->controlRect(int(shownCodes(screen).indexOf(QStringLiteral("binh"))),
                                      UnitRowControl::remove);
  ASSERT_TRUE(bin.isValid());
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, bin.center());
  ConfirmationButtonGroupWidget* buttons = slidInWidget<ConfirmationButtonGroupWidget>();
  ASSERT_NE(buttons, nullptr);
  tap(throttle, buttons->confirmButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shownCodes(screen).contains(u"binh"); }, 10000));
  EXPECT_FALSE(shopUnit(QStringLiteral("binh")));
  // Guards against a delete that removes more than the chosen unit.
  EXPECT_TRUE(shopUnit(QStringLiteral("thùng"))) << "the sample's own stay";
}

}  // namespace
}  // namespace zelmora_e2e
