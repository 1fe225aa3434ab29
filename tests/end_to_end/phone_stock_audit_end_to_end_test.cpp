// The stock pages on a phone against the sample shop (the program started with "--compact", a
// process of its own): the manager opens "Inventory audit" from the section's menu page, pulls
// the list down for page 1, writes a take of the main warehouse with two materials picked in the
// side panel (the shop stores both lines as counted); opens a transfer from "/inbound" and
// confirms its received quantity in the sheet (the shop's stock moves by it); then opens the
// dashboard, whose figures are the ones the desktop's page shows for the same period.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_modify_screen.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_screen.h"
#include "app/presentation/features/inventory/audit/widgets/audit_quick_add_widget.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_list.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_widget.h"
#include "app/presentation/features/inventory/audit/widgets/scan_panel.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/dashboard/bloc/inventory_dashboard_cubit.h"
#include "app/presentation/features/inventory/dashboard/screens/inventory_dashboard_screen.h"
#include "app/presentation/features/inventory/shell/screens/inventory_home_screen.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/inventory_walk_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/request_walk_steps.h"

namespace phone_stock_audit_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// Two tests make one walk, split by processEnvironment.isStep: the parent starts the shop and has
// the step test run in a compact process, and each test skips itself in the other's role. The step
// signs in once and goes through audit, inbound and dashboard in that order, reaching each page
// through openFromMenuPage. What was typed on the screen is then compared with what the
// repositories return, so a page that only looks right still fails. The window, the throttle clock
// and the stock changed along the way are shared by all three parts.
class PhoneStockAuditEndToEndTest : public ::testing::Test {};

// The step is found by the suite and test names passed as strings, so renaming either test means
// changing them here too. Without the skip, a step process that reached this test would start a
// shop and a step of its own.
TEST_F(PhoneStockAuditEndToEndTest, TheManagerCountsConfirmsAndReadsTheDashboardOnAPhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone stock walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  // EXPECT, not ASSERT: when the step fails, the check of refused calls below still runs and adds
  // what the shop answered.
  EXPECT_TRUE(runCompactStep(shop, "PhoneStockAuditEndToEndTest", "PhoneStockStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

// "Inventory" from the phone sale screen's side menu, then the menu page's `entry`.
template <typename T>
T* openFromMenuPage(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                    zelmora::InventoryMenu entry) {
  using namespace zelmora;
  // Handles three starting points. No navigator means the section is not open yet, so the way
  // leads through the sale screen's drawer; another inventory page on top goes back through its
  // header's menu button; the menu page itself needs no tap. Failures are reported with EXPECT and
  // a null return, since gtest's ASSERT macros need a function returning void, so the caller has
  // to check the pointer.
  Navigator* nav = inventoryNavigator();
  if (!nav) {
    MobileHomeScreen* sale = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (sale = widgetOfType<MobileHomeScreen>()) && sale->isVisible(); }, 20000));
    if (!sale) return nullptr;
    tap(throttle, sale->appBar()->menuButton()->tapArea());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sale->scaffold()->isDrawerOpen(); }, 5000));
    QWidget* item = sale->scaffold()->drawer()->findChild<QWidget*>(u"entryInventory"_s);
    EXPECT_NE(item, nullptr);
    if (!item) return nullptr;
    tap(throttle, item);
    EXPECT_TRUE(program.waitForRoute(RouteName::inventory, 20000));
  } else if (nav->top() && !qobject_cast<InventoryHomeScreen*>(nav->top()->widget())) {
    // Back to the menu page with the page header's menu button.
    auto* bar = nav->top()->widget()->findChild<InventoryContentAppBar*>();
    EXPECT_NE(bar, nullptr);
    if (!bar) return nullptr;
    tap(throttle, bar->menuButton()->tapArea());
  }
  // The top page is looked up afresh here: `nav` was read before the section opened and is still
  // null when the walk came from the sale screen.
  auto* menu = topInventoryPage<InventoryHomeScreen>();
  if (!menu) return nullptr;
  tap(throttle, menu->menu()->item(entry));
  return topInventoryPage<T>();
}

// A finger pulling `list` down by 200 pixels from near its top. Its positions are where the
// finger is on the screen: the list moves under it as the column scrolls.
void pullDown(zelmora::InventoryAuditScreen* list) {
  // Two viewports are involved: the events go to the cards, but the finger's path is measured in
  // the scrolling column, which stays put while the cards move. The start is taken once, at half
  // the column's width and 10 pixels below the cards' top edge.
  QWidget* column = list->scroller()->viewport();
  QWidget* cards = list->list()->viewport();
  const QPoint from(column->width() / 2, cards->mapTo(column, QPoint()).y() + 10);
  // Maps at the moment of each call, not once in advance. If the cards have moved down 30 pixels
  // since the press, the same finger position is 30 less in their coordinates; positions fixed at
  // the start would add the list's own movement to the pull.
  const auto on = [&](QPoint at) { return cards->mapFrom(column, at); };
  QTest::mousePress(cards, Qt::LeftButton, {}, on(from));
  for (int dy = 20; dy <= 200; dy += 20) QTest::mouseMove(cards, on(from + QPoint(0, dy)));
  QTest::mouseRelease(cards, Qt::LeftButton, {}, on(from + QPoint(0, 200)));
}

// What the sample shop holds of `material` in `warehouse`.
double inStock(const QString& warehouse, const QString& material) {
  // A material without a row and a row without a quantity both give 0, so callers compare a
  // reading before with one after instead of trusting a single value. The wait blocks the caller
  // until the repository has answered.
  auto repository = zelmora::ServiceLocator::instance().get<zelmora::RequestInboundRepository>();
  for (const auto& row : QCoro::waitFor(repository->getIngredientQuantityByWarehouseId(warehouse)))
    if (row.ingredientId == material) return row.inStockQty.value_or(0);
  return 0;
}

TEST_F(PhoneStockAuditEndToEndTest, PhoneStockStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone stock walk";
  using namespace zelmora;
  ProgramWindow program(QSize(390, 844), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  // An ASSERT inside a helper leaves only that helper, so the step has to look for a fatal failure
  // itself before going on. The same check follows openRequest further down.
  if (HasFatalFailure()) return;

  // ---- "Inventory audit": page 1 of the takes, pulled down for page 1 again ----
  QPointer<InventoryAuditScreen> list =
      openFromMenuPage<InventoryAuditScreen>(program, throttle, InventoryMenu::audit);
  ASSERT_FALSE(list.isNull());
  // Ten rows are the full first page. Both this and the end of the fade are awaited before the
  // pull, so the gesture starts on a list that has come to rest.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list && list->model()->rowCount() == 10; }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->cardsFading(); }, 5000));
  ASSERT_NE(list->refresher(), nullptr);
  RefreshController* pull = list->refresher()->controller();
  pullDown(list);
  // Read straight after the release, without a wait: the pull has to start the refresh at once. It
  // also gives the next wait its meaning, since "not refreshing" would already be true if no
  // refresh had begun.
  EXPECT_EQ(pull->status(), RefreshController::Status::refreshing);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return pull->status() != RefreshController::Status::refreshing; }, 15000));
  EXPECT_EQ(pull->status(), RefreshController::Status::completed);
  // The reload has to replace the rows: a page appended to the old one would give 20.
  EXPECT_EQ(list->model()->rowCount(), 10) << "page 1 again";
  ASSERT_TRUE(routesSettle());

  // ---- A new take of "Kho Trung Tâm" with two materials from the side panel ----
  tap(throttle, list->addButton());
  // A QPointer, because the form's destruction is itself a result: it turns null once the
  // completed take closes the form, and the step waits for that. The warehouses must have arrived
  // before the picker opens, as both the sheet's row and the warehouse's id are looked up by label
  // below.
  QPointer<InventoryAuditModifyScreen> form;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        form =
            qobject_cast<InventoryAuditModifyScreen*>(shownWidget(u"inventoryAuditModifyScreen"_s));
        return !form.isNull() && !form->offeredWarehouses().empty();
      },
      20000));
  ASSERT_TRUE(routesSettle());
  tap(throttle, form->warehouseSelect()->field());
  SelectOptionBottomContent* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (sheet = form->window()->findChild<SelectOptionBottomContent*>()) &&
               sheet->isVisible();
      },
      5000));
  // The raw pointer serves the search, this guarded one the rest: the sheet counts as closed when
  // the object is gone, which a raw pointer could not tell.
  const QPointer<SelectOptionBottomContent> open = sheet;
  ASSERT_TRUE(routesSettle());
  ASSERT_FALSE(open.isNull());
  int kho = -1;
  for (int r = 0; r < open->list()->model()->rowCount(); ++r)
    if (open->list()->model()->index(r, 0).data().toString() == u"Kho Trung Tâm"_s) kho = r;
  ASSERT_GE(kho, 0);
  // The sheet's rows are matched by label only, while the shop is asked by id, so the id is taken
  // from the form's options for the later queries.
  const QString warehouseId = [&] {
    for (const SelectOption& option : form->offeredWarehouses())
      if (option.label == u"Kho Trung Tâm"_s) return option.value.toString();
    return QString();
  }();
  ASSERT_FALSE(warehouseId.isEmpty());
  QTest::mouseClick(open->list()->viewport(), Qt::LeftButton, {},
                    open->list()->visualRect(open->list()->model()->index(kho, 0)).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 5000));
  // The phone's form: the scan row and the list button, the tiles in the side panel only.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->quickAdd() != nullptr; }, 20000));
  ASSERT_TRUE(form->isNarrow());
  EXPECT_EQ(form->quickAdd()->tileModel(), nullptr);
  const QString takeName = u"Kiểm kho điện thoại"_s;
  typeKeys(form->nameField()->input(), takeName);

  // Each pick from the side panel: the panel at 88 % of the window, closed by the pick.
  QStringList picked;
  // The panel goes away with each pick, so every round opens it again and fetches its widgets
  // anew. Tile 0 needs at least one row in the model and tile 1 at least two. The tile's name is
  // noted before the click, while its index is still valid, and the form must then hold one line
  // after the first round and two after the second.
  for (const int tile : {0, 1}) {
    SCOPED_TRACE(tile);
    tap(throttle, form->quickAdd()->scanPanel()->listButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->sideQuickAdd() != nullptr; }, 5000));
    // With the window 390 wide, 88 % is 343.2, which rounds to 343.
    EXPECT_EQ(form->sidePanel()->width(), qRound(program.window().width() * 0.88));
    AuditQuickAddWidget* side = form->sideQuickAdd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return side->tileModel()->rowCount() > tile; }, 10000));
    const QModelIndex index = side->tileModel()->index(tile);
    picked << index.data().toString();
    // This click goes to a position in the viewport and not through tap(), so the step advances
    // the throttle clock itself to set it apart from the tap before.
    throttle.clock->advance(std::chrono::milliseconds(400));
    QTest::mouseClick(side->tiles()->viewport(), Qt::LeftButton, {},
                      side->tiles()->visualRect(index).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->sidePanel() == nullptr; }, 5000))
        << "a pick closes the panel on the phone";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->lines()->model()->rowCount() == static_cast<int>(picked.size()); },
        5000));
  }
  // The names have to differ, as they find the lines in the form and are the keys to the
  // ingredient ids later.
  ASSERT_NE(picked[0], picked[1]);

  // Both counted through their line's editor, then completed.
  const QStringList counts{u"7"_s, u"2.5"_s};
  // The lines are searched by name because their order need not be the order of the picks;
  // counts[i] belongs to picked[i]. Scrolling comes before visualRect, since a row outside the
  // viewport would give a point the click cannot reach.
  for (qsizetype i = 0; i < picked.size(); ++i) {
    IngredientItemModifierList* lines = form->lines();
    int row = -1;
    for (int r = 0; r < lines->model()->rowCount(); ++r)
      if (lines->model()->index(r).data().toString() == picked[i]) row = r;
    ASSERT_GE(row, 0) << picked[i].toStdString();
    lines->view()->scrollTo(lines->model()->index(row));
    throttle.clock->advance(std::chrono::milliseconds(400));
    QTest::mouseClick(lines->view()->viewport(), Qt::LeftButton, {},
                      lines->view()->visualRect(lines->model()->index(row)).center());
    ASSERT_NE(lines->liveEditor(), nullptr);
    QLineEdit* input = lines->liveEditor()->actualField()->input();
    // Typing has to replace what the field holds: with 3 in it, the 7 would otherwise end up as 37
    // or 73.
    input->selectAll();
    QTest::keyClicks(input, counts[i]);
  }
  tap(throttle, form->completedButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 10000)) << "the take was stored";

  // The shop holds the take of that warehouse with the two lines as counted.
  const std::map<QString, QString> idOf = [&] {
    std::map<QString, QString> ids;
    auto stock = ServiceLocator::instance().get<AuditDetailRepository>();
    for (const IngredientQuantityModel& line :
         QCoro::waitFor(stock->getIngredientQuantityByWarehouseId(warehouseId)))
      if (line.ingredient && line.ingredient->name && line.ingredientId)
        ids[*line.ingredient->name] = *line.ingredientId;
    return ids;
  }();
  std::optional<QString> takeId;
  // Asks again until the take turns up, newest first and narrowed to its name and warehouse. The
  // name is still compared in full, so a search that also returns similar names cannot supply the
  // wrong id.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const AuditListResult page =
            QCoro::waitFor(ServiceLocator::instance().get<AuditRepository>()->getAudits(
                0, 10, u"createdAt:desc"_s, takeName, std::nullopt, warehouseId));
        for (const AuditModel& audit : page.audits)
          if (audit.name == takeName) takeId = audit.id;
        return takeId.has_value();
      },
      10000));
  const std::optional<InventoryAuditModel> stored = QCoro::waitFor(
      ServiceLocator::instance().get<AuditDetailRepository>()->getInventoryAudit(*takeId));
  ASSERT_TRUE(stored && stored->inventoryAuditItems);
  std::map<QString, double> counted;
  // A missing quantity becomes -1, which neither count can equal. Two items with the same
  // ingredient would fall into one entry and fail the size check below. An id absent from the map
  // reads as 0 in the comparison, which matches neither 7 nor 2.5.
  for (const InventoryAuditItemModel& item : *stored->inventoryAuditItems)
    counted[item.ingredientId.value_or(QString())] = item.actualQty.value_or(-1);
  ASSERT_EQ(counted.size(), 2u);
  for (qsizetype i = 0; i < picked.size(); ++i) {
    ASSERT_TRUE(idOf.count(picked[i])) << picked[i].toStdString();
    EXPECT_EQ(counted[idOf.at(picked[i])], counts[i].toDouble()) << picked[i].toStdString();
  }

  // ---- "/inbound": a transfer approved, its received quantity confirmed in the sheet ----
  auto* requests =
      openFromMenuPage<InventoryInboundScreen>(program, throttle, InventoryMenu::requestInbound);
  ASSERT_NE(requests, nullptr);
  const QString source = u"hcm-warehouse-1"_s;
  const QString destination = u"hcm-warehouse-3"_s;
  const QString material = u"hcm-material-1"_s;
  // Both stocks are read before the request is approved, so only the change matters and not the
  // sample's figures: a source holding 100 has to end at 87.5, and the destination has to gain the
  // same 12.5.
  const double sourceBefore = inStock(source, material);
  const double destinationBefore = inStock(destination, material);
  RequestInboundDetailScreen* detail = nullptr;
  openRequest(requests, u"LC-3002"_s, detail);
  if (HasFatalFailure()) return;
  QStringList shown;
  tap(throttle, detail->approveButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return detail->confirmButton()->isVisible(); }, 10000));
  tap(throttle, detail->confirmButton());
  confirm_quantity::ConfirmQuantityBottomSheet* confirm = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (confirm = shownConfirmSheet()) != nullptr; }, 10000));
  ASSERT_TRUE(routesSettle());
  // One field means one line in the request, so field 0 and the stock of this one material cover
  // the whole transfer.
  ASSERT_EQ(confirm->fields().size(), 1u);
  retype(confirm->fields()[0], u"12.5"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->isOutlined(0); }, 10000));
  QTest::keyClick(confirm->fields()[0], Qt::Key_Return);
  EXPECT_TRUE(waitForToast(detail, t().inventory().invMessagesConfirmQuantitySuccess(), shown))
      << shown.join(u", "_s).toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return detail->statusBadge()->text() == t().inventory().confirmed(); }, 10000));
  EXPECT_DOUBLE_EQ(inStock(source, material), sourceBefore - 12.5);
  EXPECT_DOUBLE_EQ(inStock(destination, material), destinationBefore + 12.5);
  // Back to the very list page opened before, compared by pointer. openFromMenuPage needs a page
  // with the inventory header on top to find its menu button.
  tap(throttle, zelmora::backFocusOf(detail->appBar()));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return inventoryNavigator()->top()->widget() == requests; }, 10000));
  ASSERT_TRUE(routesSettle());

  // ---- The dashboard: the desktop page's figures for the same period ----
  auto* phone =
      openFromMenuPage<InventoryDashboardScreen>(program, throttle, InventoryMenu::dashboard);
  ASSERT_NE(phone, nullptr);
  const auto loaded = [](InventoryDashboardScreen* page) {
    return page->shownContent() == u"sections" && !page->metricCard(3).spinner->isVisible();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(phone); }, 15000));
  EXPECT_TRUE(phone->compactTopBar());
  // The desktop's page over a holder of its own, in a window of the desktop's size.
  std::shared_ptr<InventoryDashboardCubit> deskHolder;
  // Declared after the holder, so it is destroyed first and takes the desktop page, its child,
  // with it while the holder's pointer is still held here.
  QWidget desk;
  InventoryDashboardScreen* desktop = nullptr;
  {
    // The override lasts only while the desktop's holder and page are built; the block ends before
    // the window is sized and shown, and the phone's setting is back for everything after.
    AppHandler::ScopedSmallDevice desktopLayout(false);
    deskHolder = ServiceLocator::instance().get<InventoryDashboardCubit>();
    desktop = new InventoryDashboardScreen(deskHolder, {}, &desk);
  }
  desk.resize(1280, 800);
  desktop->resize(desk.size());
  desk.show();
  // Visibility is judged relative to `in`, so labels scrolled out of view or in a hidden window
  // still count and only those hidden below `in` are dropped. The texts keep the order of the
  // object tree, so equal lists mean equal order too.
  const auto texts = [](QWidget* in) {
    QStringList out;
    for (QLabel* label : in->findChildren<QLabel*>())
      if (label->isVisibleTo(in)) out << label->text();
    return out;
  };
  // The lists are filled once the holder is idle, and their new rows show a turn later.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const InventoryDashboardState& s = deskHolder->state();
        return loaded(desktop) && !s.isLoading && !s.isComparativeLoading &&
               !s.isTopIngredientsLoading && !texts(desktop->alertsCard()).isEmpty() &&
               !texts(desktop->topIngredientsCard()).isEmpty() &&
               !texts(desktop->transactionsCard()).isEmpty();
      },
      15000));
  EXPECT_FALSE(desktop->compactTopBar());
  // The phone's holder loaded beside it: its lists may still be filling.
  const auto sameLists = [&] {
    return texts(phone->alertsCard()) == texts(desktop->alertsCard()) &&
           texts(phone->topIngredientsCard()) == texts(desktop->topIngredientsCard()) &&
           texts(phone->transactionsCard()) == texts(desktop->transactionsCard());
  };
  EXPECT_TRUE(QTest::qWaitFor(sameLists, 10000));
  for (int card = 0; card < 4; ++card) {
    SCOPED_TRACE(card);
    EXPECT_EQ(phone->metricCard(card).value->text(), desktop->metricCard(card).value->text());
    EXPECT_EQ(phone->metricCard(card).subtitle->text(), desktop->metricCard(card).subtitle->text());
  }
  // An ASSERT, because the loop below indexes both pages by the phone's count.
  ASSERT_EQ(phone->warehouseSlots().size(), desktop->warehouseSlots().size());
  for (std::size_t i = 0; i < phone->warehouseSlots().size(); ++i)
    EXPECT_EQ(texts(phone->warehouseSlots()[i]), texts(desktop->warehouseSlots()[i])) << i;
  // The lists were already compared in the wait above; repeated one by one, a failure names the
  // card and prints both texts.
  EXPECT_EQ(texts(phone->alertsCard()), texts(desktop->alertsCard()));
  EXPECT_EQ(texts(phone->topIngredientsCard()), texts(desktop->topIngredientsCard()));
  EXPECT_EQ(texts(phone->transactionsCard()), texts(desktop->transactionsCard()));
  desk.hide();
  deskHolder->close();
}

}  // namespace
}  // namespace phone_stock_audit_walk
