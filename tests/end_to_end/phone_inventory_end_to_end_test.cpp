// The inventory section on a phone against the sample shop: the program started with "--compact"
// (a process of its own), the manager opens "Inventory" from the phone sale screen's side menu,
// the section's menu page, then "In/Out transactions": the last 30 days grouped by code, a pull
// up for page 2, the code "OrderNo" narrowing the list, the filter sheet's "Clear" listing every
// date, and "+" with "Import from vendor to warehouse" opening the request editor. Then the
// master data: a material of a later page found by name and its label printed from its card's
// swipe, a new unit, a vendor deleted from its swipe, and the synced warehouse without one.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/in_out/screens/in_out_mobile_screen.h"
#include "app/presentation/features/inventory/in_out/widgets/in_out_filter_sheet.h"
#include "app/presentation/features/inventory/in_out/widgets/in_out_groups.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_modify_screen.h"
#include "app/presentation/features/inventory/ingredient/screens/inventory_ingredient_screen.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_item_widget.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_label_sheets.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_home_screen.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/features/inventory/unit/screens/inventory_unit_screen.h"
#include "app/presentation/features/inventory/unit/widgets/unit_form_widget.h"
#include "app/presentation/features/inventory/unit/widgets/unit_item_widget.h"
#include "app/presentation/features/inventory/vendor/screens/inventory_vendor_screen.h"
#include "app/presentation/features/inventory/vendor/widgets/vendor_item_widget.h"
#include "app/presentation/features/inventory/warehouse/screens/inventory_warehouse_screen.h"
#include "app/presentation/features/inventory/warehouse/widgets/warehouse_item_widget.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/pinned_header_list.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/inventory_walk_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/qr_reader.h"
#include "tests/support/tsc_job.h"

namespace phone_inventory_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// Walks the inventory section in two separate runs, one over the stock movements and one over the
// master data. Each run is a parent test that starts a shop of its own and a step test it runs by
// name, so what the second run stores or deletes never reaches the first. Both steps sign the
// manager in and enter through openPhoneInventory. The section has a navigator of its own, so
// pages are looked up at its top. The movements are checked in the screen's bloc, the master data
// mostly by asking the repositories again after each action.
class PhoneInventoryEndToEndTest : public ::testing::Test {};

TEST_F(PhoneInventoryEndToEndTest, TheManagerReadsTheMovementsOnAPhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone inventory walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  // The step is named by strings that must match the fixture and the test below. The shop's output
  // is attached to a failure.
  EXPECT_TRUE(runCompactStep(shop, "PhoneInventoryEndToEndTest", "PhoneInventoryStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

// "Inventory" from the phone sale screen's side menu: the section's menu page, settled; none
// (with the failure recorded) when it does not come.
zelmora::InventoryHomeScreen* openPhoneInventory(ProgramWindow& program,
                                                 zelmora_test::ScopedThrottleClock& throttle) {
  using namespace zelmora;
  MobileHomeScreen* sale = nullptr;
  // EXPECT with explicit returns, because gtest's ASSERT macros need a function returning void. A
  // null return covers a screen that never came; one found but still hidden records its failure
  // and the walk goes on.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return (sale = widgetOfType<MobileHomeScreen>()) && sale->isVisible(); }, 20000));
  if (!sale) return nullptr;
  tap(throttle, sale->appBar()->menuButton()->tapArea());
  EXPECT_TRUE(QTest::qWaitFor([&] { return sale->scaffold()->isDrawerOpen(); }, 5000));
  // The entry is searched for in the drawer alone, and only once the drawer is open. A missing
  // entry ends the helper here, before a null widget could be tapped.
  QWidget* entry = sale->scaffold()->drawer()->findChild<QWidget*>(u"entryInventory"_s);
  EXPECT_NE(entry, nullptr) << "the manager may open the inventory";
  if (!entry) return nullptr;
  tap(throttle, entry);
  EXPECT_TRUE(program.waitForRoute(RouteName::inventory, 20000))
      << program.topRoute().toStdString();
  InventoryHomeScreen* menu = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The navigator, its top route and the type of the page are tested in turn, as each can be
        // absent while the section is still opening. The pointer is set within the condition, so
        // it holds the page of the last try.
        Navigator* nav = inventoryNavigator();
        return nav && nav->top() &&
               (menu = qobject_cast<InventoryHomeScreen*>(nav->top()->widget())) &&
               menu->isVisible();
      },
      20000));
  EXPECT_TRUE(routesSettle());
  return menu;
}

// Back to the menu page with the page header's menu button, then the page of `entry`.
template <typename T>
T* openFromPhoneMenu(zelmora_test::ScopedThrottleClock& throttle, zelmora::InventoryMenu entry) {
  using namespace zelmora;
  // Straight after openPhoneInventory the menu page is already on top and this block is skipped;
  // from any other page the header's menu button leads back first. T has to be the page that
  // `entry` opens, as InventoryIngredientScreen is for materials, since the result is looked up by
  // that type.
  Navigator* nav = inventoryNavigator();
  if (nav && nav->top() && !qobject_cast<InventoryHomeScreen*>(nav->top()->widget())) {
    auto* bar = nav->top()->widget()->findChild<InventoryContentAppBar*>();
    EXPECT_NE(bar, nullptr);
    if (!bar) return nullptr;
    tap(throttle, bar->menuButton()->tapArea());
  }
  auto* menu = topInventoryPage<InventoryHomeScreen>();
  if (!menu) return nullptr;
  tap(throttle, menu->menu()->item(entry));
  return topInventoryPage<T>();
}

// Gives null while the navigator is missing, is empty or shows another page, so it can be polled
// during the change of page.
zelmora::InvInOutScreen* topMovements() {
  zelmora::Navigator* nav = inventoryNavigator();
  return nav && nav->top() ? qobject_cast<zelmora::InvInOutScreen*>(nav->top()->widget()) : nullptr;
}

TEST_F(PhoneInventoryEndToEndTest, PhoneInventoryStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone inventory walk";
  using namespace zelmora;
  ProgramWindow program(QSize(390, 844), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;

  InventoryHomeScreen* menu = openPhoneInventory(program, throttle);
  ASSERT_NE(menu, nullptr);
  tap(throttle, menu->menu()->item(InventoryMenu::inOutTransactions));

  // The last 30 days, grouped by code.
  InvInOutScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (screen = topMovements()) != nullptr; }, 10000));
  ASSERT_TRUE(routesSettle());
  const auto& bloc = screen->bloc();
  // Success alone is not enough: loading more and refreshing have flags of their own, and reading
  // while either is set could mix old and new rows.
  const auto loaded = [&] {
    return bloc->state().status == InvInOutMobileStatus::success && !bloc->state().isLoadingMore &&
           !bloc->state().isRefreshing;
  };
  ASSERT_TRUE(QTest::qWaitFor(loaded, 15000));
  // The total counts all movements the filter matches, while `transactions` holds just the pages
  // loaded so far, 10 after the first. It must exceed 10 or there would be no page 2 to pull, and
  // it is the measure for the narrower and the wider filter later.
  const int thirtyDays = bloc->state().total;
  EXPECT_GT(thirtyDays, 10) << "the sample movements span pages";
  ASSERT_EQ(bloc->state().transactions->size(), 10u);
  EXPECT_TRUE(screen->header()->filterButton()->filterSet()) << "the last 30 days";
  // The checks sit inside the lambda, so a call that ignores the result still tests the grouping:
  // no code heads two groups, and each item has its group's code. The items are indexes into the
  // loaded transactions. A code that is missing or blank after trimming belongs to "-".
  const auto groupedByCode = [&] {
    QStringList codes;
    const auto& all = *bloc->state().transactions;
    for (const auto& group : screen->model()->groups()) {
      EXPECT_FALSE(codes.contains(group.code)) << group.code.toStdString();
      codes << group.code;
      for (const int i : group.items) {
        const QString code = all[static_cast<std::size_t>(i)].code.value_or(QString()).trimmed();
        EXPECT_EQ(code.isEmpty() ? u"-"_s : code, group.code);
      }
    }
    return codes;
  };
  groupedByCode();

  // Scrolled to the end, the pull-up brings page 2 into the groups.
  QScrollBar* bar = screen->view()->verticalScrollBar();
  // Until the rows are laid out the maximum is 0, and setting the bar to it would scroll nowhere
  // and load nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
  bar->setValue(bar->maximum());
  // loaded() can still be true from page 1, so the page number is what shows that the pull has
  // been answered.
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded() && bloc->state().page == 2; }, 15000))
      << bloc->state().page;
  // A full second page gives 20 rows, a short one fewer: with a total of 14 the list holds 14.
  // Grouping is checked again because a code found on both pages must still have one group.
  EXPECT_EQ(static_cast<int>(bloc->state().transactions->size()), std::min(20, thirtyDays));
  groupedByCode();

  // The code "OrderNo" narrows the list to the sales' movements, from page 1.
  QLineEdit* search = screen->header()->search()->field()->field()->input();
  tap(throttle, search);
  QTest::keyClicks(search, u"OrderNo"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The text is typed key by key, so a list for an unfinished code could load first. Waiting
        // for the whole code in the filter, and for page 1, rules that out and shows that the
        // paging started over.
        return loaded() && bloc->state().filter.transactionCode == u"OrderNo"_s &&
               bloc->state().page == 1;
      },
      15000));
  ASSERT_FALSE(bloc->state().transactions->empty());
  EXPECT_LT(bloc->state().total, thirtyDays);
  for (const QString& code : groupedByCode())
    EXPECT_TRUE(code.startsWith(u"OrderNo"_s)) << code.toStdString();

  // The filter sheet's "Clear": every movement of every date.
  tap(throttle, screen->header()->filterButton());
  InvInOutFilterBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = widgetOfType<InvInOutFilterBottomSheet>();
        return sheet && sheet->isVisible();
      },
      5000));
  ASSERT_TRUE(routesSettle());
  // The sheet opens with the code typed in the header, so both edit one filter.
  EXPECT_EQ(sheet->codeController()->text(), u"OrderNo"_s);
  tap(throttle, sheet->clearButton());
  // A default filter has neither the code nor the 30 days. The total must therefore pass the first
  // one, and the header has to follow: its button no longer marked, its search field empty.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return loaded() && bloc->state().filter == InvInOutFilter{}; }, 15000));
  EXPECT_GT(bloc->state().total, thirtyDays) << "older movements too";
  EXPECT_FALSE(screen->header()->filterButton()->filterSet());
  EXPECT_TRUE(search->text().isEmpty());
  ASSERT_TRUE(routesSettle());

  // "+", "Import from vendor to warehouse": the request editor.
  tap(throttle, screen->addButton());
  QWidget* import = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        import = shownWidget(u"inOutCreate_import_from_vendors_to_warehouses"_s);
        return import != nullptr;
      },
      5000));
  ASSERT_TRUE(routesSettle());
  tap(throttle, import);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The editor opens inside the section, so its own navigator is asked. On a timeout the
        // message names the route on top, or "none" without one.
        Navigator* nav = inventoryNavigator();
        return nav && nav->top() &&
               qobject_cast<RequestInboundModifyScreen*>(nav->top()->widget()) != nullptr;
      },
      10000))
      << (inventoryNavigator() && inventoryNavigator()->top()
              ? inventoryNavigator()->top()->settings().name.toStdString()
              : std::string("none"));
}

TEST_F(PhoneInventoryEndToEndTest, TheManagerKeepsTheMasterDataOnAPhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone master data walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  // A second shop is started for this run, because the step adds a unit and deletes a vendor.
  EXPECT_TRUE(runCompactStep(shop, "PhoneInventoryEndToEndTest", "PhoneMasterDataStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(PhoneInventoryEndToEndTest, PhoneMasterDataStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone master data walk";
  using namespace zelmora;
  ProgramWindow program(QSize(390, 844), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  ASSERT_NE(openPhoneInventory(program, throttle), nullptr);
  zelmora_test::FakePrinter receipt;
  zelmora_test::FakePrinter kitchen;
  zelmora_test::FakePrinter labels;
  // The stations are stored before the first print so that the label job has a printer to go to.
  // The three fakes are locals of the step and so outlast every job, and separate ones let the
  // label be looked for at the label printer alone.
  saveProfileStations(receipt, kitchen, labels);
  if (HasFatalFailure()) return;

  // "Ingredients": page 1; a material of a later page found by its name.
  auto* materials =
      openFromPhoneMenu<InventoryIngredientScreen>(throttle, InventoryMenu::materials);
  ASSERT_NE(materials, nullptr);
  IngredientListView* list = materials->list();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowsModel()->rowCount() == 10; }, 10000));
  // Asks the repository directly and in one call, as the screen has loaded only its first 10 rows.
  const std::vector<IngredientModel> all =
      zelmora_test::runTask(ServiceLocator::instance().get<IngredientRepository>()->getIngredients(
                                100, 0, std::nullopt))
          .data;
  ASSERT_GT(all.size(), 10u) << "the sample materials span pages";
  std::optional<IngredientModel> later;
  // Indexes 0 to 9 are page 1, so the search starts at 10 and stops at the first match. The name
  // is needed for typing into the search field, the SKU for comparing with the printed code.
  for (std::size_t i = 10; i < all.size() && !later; ++i)
    if (all[i].sku && !all[i].sku->isEmpty() && all[i].name) later = all[i];
  ASSERT_TRUE(later) << "a material with a SKU past page 1";
  QLineEdit* search = materials->search()->field()->input();
  tap(throttle, search);
  typeKeys(search, *later->name);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The rows may be null between two loads. The id is compared, not the name, so another
        // material with a similar name on top does not pass.
        const auto& rows = list->rowsModel()->rows();
        return rows && !rows->empty() && rows->front().id == later->id;
      },
      10000));
  ASSERT_TRUE(routesSettle());

  // Its card swiped by a finger: print, the QR label to the label station, the SKU in its QR.
  const QRect card = list->visualRect(list->rowsModel()->index(0));
  // The drag starts a tenth of the width in from the right edge and goes left in two moves. On a
  // card 360 wide it starts 36 from the edge and moves by 72, then by 144, where the button is
  // released.
  const QPoint from(card.right() - card.width() / 10, card.center().y());
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(list->viewport(), from - QPoint(card.width() / 5, 0));
  QTest::mouseMove(list->viewport(), from - QPoint(card.width() * 2 / 5, 0));
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from - QPoint(card.width() * 2 / 5, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->swipePane()->isOpen(); }, 5000));
  QWidget* print = list->swipePane()->findChild<QWidget*>(u"ingredientSwipePrint"_s);
  ASSERT_NE(print, nullptr);
  tap(throttle, print);
  printFromLabelSheet(throttle, stationShown(DevicePrinterMode::label), true);
  if (HasFatalFailure()) return;
  // PRINT is the command that makes a TSC printer put out the label drawn before it, so once it
  // has arrived the picture is there to be read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return labels.received().contains("PRINT"); }, 15000))
      << labels.received().left(200).toStdString();
  QStringList read;
  for (const QImage& picture : zelmora_test::readTscPictures(labels.received()).pictures)
    for (const QByteArray& code : zelmora_test::readQrCodes(picture))
      read << QString::fromUtf8(code);
  // Comparing whole lists asks for exactly one code over all pictures: a second label, an
  // unreadable one or another SKU fails.
  EXPECT_EQ(read, QStringList{*later->sku});
  ASSERT_TRUE(routesSettle());

  // "Units": a new unit "Box" with the code "BOX", stored at the shop.
  auto* units = openFromPhoneMenu<InventoryUnitScreen>(throttle, InventoryMenu::units);
  ASSERT_NE(units, nullptr);
  ASSERT_NE(units->phoneAddButton(), nullptr);
  tap(throttle, units->phoneAddButton());
  UnitFormWidget* form = slidInWidget<UnitFormWidget>();
  ASSERT_NE(form, nullptr);
  typeKeys(form->nameField()->input(), u"Box"_s);
  typeKeys(form->codeField()->input(), u"BOX"_s);
  tap(throttle, form->saveButton());
  // Each call fetches the units from the repository anew, so the poll below sees what is stored
  // and not what the form or the page still holds.
  const auto shopUnits = [] {
    return zelmora_test::runTask(
        ServiceLocator::instance().get<InventoryRepository>()->getAllUnits());
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (const UnitModel& u : shopUnits())
          if (u.code == u"BOX"_s && u.name == u"Box"_s) return true;
        return false;
      },
      10000))
      << "the shop holds the new unit";
  ASSERT_TRUE(routesSettle());

  // "Vendors": a card swiped to its delete, confirmed, gone at the shop.
  auto* vendors = openFromPhoneMenu<InventoryVendorScreen>(throttle, InventoryMenu::vendors);
  ASSERT_NE(vendors, nullptr);
  VendorListView* vendorList = vendors->list();
  ASSERT_TRUE(QTest::qWaitFor([&] { return vendorList->rowsModel()->rowCount() > 0; }, 10000));
  // The market stall, which no request uses (one that a request uses is refused).
  int last = -1;
  // Found by name, as its place in the list is not fixed; with duplicates the last one is taken.
  // The ASSERT after the loop stops the step if it is not listed.
  for (int r = 0; r < vendorList->rowsModel()->rowCount(); ++r)
    if ((*vendorList->rowsModel()->rows())[std::size_t(r)].name == u"Chợ Bến Thành"_s) last = r;
  ASSERT_GE(last, 0);
  // A copy, because the list changes with the deletion while the id is still needed to look for
  // the vendor afterwards.
  const VendorModel doomed = (*vendorList->rowsModel()->rows())[std::size_t(last)];
  ASSERT_TRUE(doomed.id);
  vendorList->scrollTo(vendorList->rowsModel()->index(last));
  vendorList->setFocus();
  vendorList->setCurrentIndex(vendorList->rowsModel()->index(last));
  // The Menu key opens the swipe pane of the current row, so the row is scrolled to, focused and
  // made current first. No drag is needed here.
  QTest::keyClick(vendorList, Qt::Key_Menu);
  ASSERT_TRUE(QTest::qWaitFor([&] { return vendorList->swipePane()->isOpen(); }, 5000));
  QWidget* remove = vendorList->swipePane()->findChild<QWidget*>(u"vendorSwipeDelete"_s);
  ASSERT_NE(remove, nullptr);
  tap(throttle, remove);
  ConfirmationButtonGroupWidget* buttons = slidInWidget<ConfirmationButtonGroupWidget>();
  ASSERT_NE(buttons, nullptr);
  tap(throttle, buttons->confirmButton());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Both ways of being gone count: a vendor still returned must carry a deletion time, and
        // one no longer returned passes by the final true.
        for (const VendorModel& v : zelmora_test::runTask(
                 ServiceLocator::instance().get<InventoryRepository>()->getAllVendors()))
          if (v.id == doomed.id) return v.deletedAt.has_value();
        return true;
      },
      10000))
      << "the shop no longer lists the vendor";
  ASSERT_TRUE(routesSettle());

  // "Warehouses": the synced "Kho ERP" has no swipe action; another one has.
  auto* warehouses =
      openFromPhoneMenu<InventoryWarehouseScreen>(throttle, InventoryMenu::warehouses);
  ASSERT_NE(warehouses, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !warehouses->isLoading() && !warehouses->warehouses().empty(); }, 10000));
  int synced = -1;
  int other = -1;
  // Keeps the last synced warehouse and the first other one. The two indexes are used below as
  // rows of the list, so the list must show the warehouses in this order.
  for (std::size_t i = 0; i < warehouses->warehouses().size(); ++i) {
    if (warehouses->warehouses()[i].isSyncStatus())
      synced = int(i);
    else if (other < 0)
      other = int(i);
  }
  ASSERT_GE(synced, 0) << "the sample shop's ERP warehouse";
  ASSERT_GE(other, 0);
  WarehouseListView* warehouseList = warehouses->list();
  // The state is read right after the key, without a wait, and the pane is closed again before
  // returning. Left open, it would make the answer for the next row true whatever that row allows.
  const auto opensOn = [&](int row) {
    warehouseList->setFocus();
    warehouseList->setCurrentIndex(warehouseList->rowsModel()->index(row));
    QTest::keyClick(warehouseList, Qt::Key_Menu);
    const bool open = warehouseList->swipePane()->isOpen();
    warehouseList->swipePane()->close();
    return open;
  };
  EXPECT_FALSE(opensOn(synced));
  // The counterpart to the check above: it shows that the key does open a pane in this list, so
  // the synced row's refusal is not just a key press that had no effect.
  EXPECT_TRUE(opensOn(other));
  EXPECT_FALSE(warehouses->syncButton()->isVisible());
}

}  // namespace
}  // namespace phone_inventory_walk
