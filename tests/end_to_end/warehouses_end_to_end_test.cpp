// The warehouses page against the sample shop: the manager of the dong shop opens the section
// from the side menu and "Warehouses" from its sidebar, reads the first page of the sorted
// warehouses and the summary, turns to the second page, searches, creates "Kho Quận 7", makes
// it inactive, synchronises, is told a synced warehouse cannot be deleted and deletes the new
// one. What the shop holds is read back through the program's own repository.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/common/di/service_locator.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/warehouse/screens/inventory_warehouse_screen.h"
#include "app/presentation/features/inventory/warehouse/widgets/warehouse_form_widget.h"
#include "app/presentation/features/inventory/warehouse/widgets/warehouse_item_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/option_row.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/snack_bar.h"
#include "tests/end_to_end/inventory_walk_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace zelmora_e2e {
namespace {

class WarehousesEndToEndTest : public ::testing::Test {};

// The shop's warehouse named `name`, none when it holds none.
std::optional<zelmora::WarehouseModel> shopWarehouse(const QString& name) {
  using namespace zelmora;
  auto repository = ServiceLocator::instance().get<InventoryRepository>();
  for (const WarehouseModel& w : zelmora_test::runTask(repository->getAllWarehouses()))
    if (w.name == name) return w;
  return std::nullopt;
}

QStringList shownWarehouseNames(zelmora::InventoryWarehouseScreen* screen) {
  QStringList names;
  for (const zelmora::WarehouseModel& w : screen->warehouses()) names << w.name.value_or(QString());
  return names;
}

// The row of `name` on the page; an empty record when it is not there.
zelmora::WarehouseModel shownWarehouse(zelmora::InventoryWarehouseScreen* screen,
                                       const QString& name) {
  for (const zelmora::WarehouseModel& w : screen->warehouses())
    if (w.name == name) return w;
  return {};
}

QString snackText(QWidget* within) {
  zelmora::SnackBar* bar = zelmora::SnackBar::current(within);
  return bar ? bar->textLabel()->fullText() : QString();
}

TEST_F(WarehousesEndToEndTest, TheManagerWalksTheWarehousesPage) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the warehouses walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "WarehousesEndToEndTest", "WarehousesWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
  const auto writes = [&] { return inventoryWrites(shop.output()); };
  const QStringList expected = {QStringLiteral("CreateWarehouse"),
                                QStringLiteral("UpdateWarehouse"), QStringLiteral("SyncWarehouse"),
                                QStringLiteral("DeleteWarehouse")};
  EXPECT_TRUE(QTest::qWaitFor([&] { return writes() == expected; }, 5000))
      << writes().join(u", ").toStdString();
}

TEST_F(WarehousesEndToEndTest, WarehousesWalkStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the warehouses walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, QStringLiteral("Zel Café Nguyễn Huệ"));
  if (HasFatalFailure()) return;
  openInventoryPage(program, throttle, "inventoryMenu_warehouses");
  if (HasFatalFailure()) return;
  InventoryWarehouseScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = qobject_cast<InventoryWarehouseScreen*>(
            shownWidget(QStringLiteral("inventoryWarehouseScreen")));
        return screen && !screen->isLoading() && !screen->warehouses().empty();
      },
      10000));
  // Ten of the eleven warehouses not deleted, by name without regard to case or accents.
  EXPECT_EQ(shownWarehouseNames(screen),
            (QStringList{QStringLiteral("Kho bánh"), QStringLiteral("Kho bao bì"),
                         QStringLiteral("Kho Bình Thạnh"), QStringLiteral("Kho ERP"),
                         QStringLiteral("Kho Gò Vấp"), QStringLiteral("Kho lạnh"),
                         QStringLiteral("Kho Quận 3"), QStringLiteral("Kho Thủ Đức"),
                         QStringLiteral("Kho Trung Tâm"), QStringLiteral("Quầy pha chế")}));
  EXPECT_EQ(screen->total(), 11);
  EXPECT_EQ(screen->summaryValue(0)->text(), QStringLiteral("11"));
  EXPECT_NE(screen->stockValues(), nullptr) << "the stock values were read";

  // The second page holds the last one.
  const auto onSecondPage = [&] {
    return !screen->isLoading() &&
           shownWarehouseNames(screen) == QStringList{QStringLiteral("Tủ mát quầy")};
  };
  // The bar is inert while a read is out and is made anew when the figures change: on a busy
  // machine a tap can land in either moment and do nothing, as it would for a person, who taps
  // again.
  for (int attempt = 0; attempt < 3 && !onSecondPage(); ++attempt) {
    QWidget* second = screen->pagination()->findChild<QWidget*>(QStringLiteral("page_2"));
    ASSERT_NE(second, nullptr);
    tap(throttle, second);
    (void)QTest::qWaitFor(onSecondPage, 5000);
  }
  ASSERT_TRUE(onSecondPage()) << shownWarehouseNames(screen).join(u", ").toStdString();

  // A search for "kho": names and codes that hold it, from the first page.
  QLineEdit* search = screen->search()->field()->input();
  typeKeys(search, QStringLiteral("kho"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !screen->isLoading() && screen->currentPage() == 1 && screen->total() == 9; },
      5000))
      << screen->total();
  EXPECT_FALSE(shownWarehouseNames(screen).contains(QStringLiteral("Quầy pha chế")));
  search->selectAll();
  QTest::keyClick(search, Qt::Key_Backspace);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading() && screen->total() == 11; }, 5000));

  // A new warehouse with a code and a phone.
  const QString q7 = QStringLiteral("Kho Quận 7");
  tap(throttle, screen->addButton());
  WarehouseFormWidget* form = slidInWidget<WarehouseFormWidget>();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->isEditing());
  typeKeys(form->nameField()->input(), q7);
  typeKeys(form->codeField()->input(), QStringLiteral("KHO-Q7"));
  typeKeys(form->phoneField()->input(), QStringLiteral("02838000077"));
  tap(throttle, form->saveButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("warehouseForm")); }, 10000))
      << "the form stayed open";
  std::optional<WarehouseModel> created = shopWarehouse(q7);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->code, QStringLiteral("KHO-Q7"));
  EXPECT_EQ(created->phoneNumber, QStringLiteral("02838000077"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !screen->isLoading() && shownWarehouseNames(screen).contains(q7); }, 5000));
  EXPECT_EQ(shownWarehouse(screen, q7).status, QStringLiteral("active"));

  // Made inactive through its edit button.
  WarehouseListView* list = screen->list();
  const QRect edit =
      list->controlRect(int(shownWarehouseNames(screen).indexOf(q7)), WarehouseRowControl::edit);
  ASSERT_TRUE(edit.isValid());
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, edit.center());
  form = slidInWidget<WarehouseFormWidget>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isEditing());
  ASSERT_NE(form->inactiveOption(), nullptr);
  tap(throttle, form->inactiveOption());
  EXPECT_EQ(form->status(), QStringLiteral("inactive"));
  tap(throttle, form->saveButton());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("warehouseForm")); }, 10000));
  const std::optional<WarehouseModel> inactive = shopWarehouse(q7);
  ASSERT_TRUE(inactive);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !screen->isLoading() &&
               shownWarehouse(screen, q7).status == QStringLiteral("inactive");
      },
      5000));
  EXPECT_EQ(inactive->code, QStringLiteral("KHO-Q7"));

  // "Sync" and its message.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
  tap(throttle, screen->syncButton());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return snackText(screen) == t().inventory().invWarehousesSyncSuccess(); }, 5000))
      << snackText(screen).toStdString();

  // The synced one cannot be deleted: the Delete key on its row says so, and nothing is asked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
  const int synced = int(shownWarehouseNames(screen).indexOf(QStringLiteral("Kho ERP")));
  ASSERT_GE(synced, 0);
  list->setFocus();
  list->setCurrentIndex(list->rowsModel()->index(synced));
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return snackText(screen) == t().inventory().invWarehousesCannotDeleteSync(); }, 5000))
      << snackText(screen).toStdString();
  EXPECT_FALSE(shopWarehouse(QStringLiteral("Kho ERP"))->deletedAt);

  // The new one deleted after the confirmation, and gone from the page.
  const QRect bin =
      list->controlRect(int(shownWarehouseNames(screen).indexOf(q7)), WarehouseRowControl::remove);
  ASSERT_TRUE(bin.isValid());
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, bin.center());
  ConfirmationButtonGroupWidget* buttons = slidInWidget<ConfirmationButtonGroupWidget>();
  ASSERT_NE(buttons, nullptr);
  tap(throttle, buttons->confirmButton());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const std::optional<WarehouseModel> gone = shopWarehouse(q7);
        return gone && gone->deletedAt;
      },
      10000))
      << "the shop marks the warehouse deleted";
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !screen->isLoading() && !shownWarehouseNames(screen).contains(q7); }, 5000));
}

}  // namespace
}  // namespace zelmora_e2e
