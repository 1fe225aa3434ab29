// One stock take on "/audit/detail" over a real take holder, a recording repository and the
// shared warehouses: the pen and "Balance" by status and warehouse, the header, the rows with
// their panels and unit titles, the totals, balancing, the form's closing, keys and contrast.
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QListView>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/features/inventory/audit/bloc/audit_detail_cubit.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_detail_screen.h"
#include "app/presentation/features/inventory/audit/widgets/inv_audit_item_widget.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/inventory/audit_fakes.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace zelmora_test;
using namespace std::chrono_literals;

namespace zelmora {
namespace audit_detail_screen_test {

using namespace audit_test;

// Opens the detail page of one stock take and checks its buttons, rows, totals and dialogs. The
// helpers build a take and the stock lines of its warehouse, which the page joins by ingredient id
// into rows. The rig fills the in-memory repositories before it opens the route and then waits for
// the page's load to end. The warehouse id decides whether the shared list knows the warehouse as
// live, as deleted or not at all. Tests act by click and key, then read the rows, the popup on top
// and the recorded calls.
IngredientQuantityModel stockOf(const QString& id, std::vector<std::pair<QString, QString>> units) {
  LostReportIngredientModel material{.id = id, .name = u"Cà phê "_s + id, .sku = u"CF-"_s + id};
  // The measures are optional, so the list has to be created before the loop can append through
  // it.
  material.recipeMeasures.emplace();
  for (const auto& [code, name] : units)
    material.recipeMeasures->push_back(
        {.measureUnitCode = code, .measureUnit = UnitModel{.name = name, .code = code}});
  // The figures are picked for the row's panel, where 2.456 is shown as 2.46 and 1 as 1.0. One
  // quantity is left unset and appears as "--".
  return {.inStockQty = 2.456,
          .defectiveQty = 0.5,
          .requestedQty = 1,
          .ingredient = std::move(material),
          .ingredientId = id,
          .measureUnitCode = u"kg"_s};
}

// Each item stands for one kind of row. A has stock and a unit among its measures, B is counted in
// "hop", which its measures lack, and Z has neither a stock line nor a count.
InventoryAuditModel takeOf(std::optional<QString> status, QString warehouseId = u"w1"_s) {
  // The take carries its warehouse's name itself, so the page can show it even when the shared
  // list does not have the id.
  return {.id = u"au1"_s,
          .name = u"Kiểm kho tháng 3"_s,
          .warehouseId = warehouseId,
          .inventoryAuditItems =
              std::vector<InventoryAuditItemModel>{
                  {.ingredientId = u"A"_s,
                   .inStockQty = 3,
                   .actualQty = 2,
                   .differenceQty = -1,
                   .measureUnitCode = u"kg"_s},
                  {.ingredientId = u"B"_s,
                   .inStockQty = 3,
                   .actualQty = 3.5,
                   .differenceQty = 0.5,
                   .measureUnitCode = u"hop"_s},
                  {.ingredientId = u"Z"_s, .inStockQty = 1, .measureUnitCode = u"g"_s}},
          .status = std::move(status),
          .balanceDate = DateTime::parse("2026-03-05T09:15:00Z"),
          .createdAt = DateTime::parse("2026-03-02T08:30:00Z"),
          .warehouse = WarehouseModel{.name = u"Kho Trung Tâm"_s}};
}

// The repositories are declared before the holders built on them, since members are initialised in
// the order written.
struct DetailRig {
  ScopedThrottleClock throttle;
  ScopedDesignScale scale;
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<RecordingAuditDetail> repository = std::make_shared<RecordingAuditDetail>();
  std::shared_ptr<AuditDetailCubit> holder = std::make_shared<AuditDetailCubit>(repository);
  std::shared_ptr<FixedWarehouses> stock = std::make_shared<FixedWarehouses>();
  std::shared_ptr<InventoryCubit> inventory = std::make_shared<InventoryCubit>(stock, nullptr);
  std::vector<RouteSettings> opened;
  // While null, an opened route ends at once. With a gate set, the route counts as open until the
  // test opens the gate.
  CoroGate* routeGate = nullptr;
  Navigator* root = new Navigator;
  InventoryAuditDetailScreen* screen = nullptr;

  explicit DetailRig(InventoryAuditModel take, QSize size = QSize(1280, 800)) {
    // w1 is live and w3 deleted; w9 is left out on purpose, as the warehouse the list does not
    // know.
    stock->warehouses = {
        {.id = u"w1"_s, .name = u"Kho Trung Tâm"_s},
        {.id = u"w3"_s, .name = u"Kho cũ"_s, .deletedAt = DateTime::parse("2026-01-01T00:00:00Z")}};
    // The shared list is loaded before the page opens, so the first build already knows which
    // warehouses are live.
    runTask(inventory->getAllWarehouses());
    repository->audit = std::move(take);
    repository->stock[u"w1"_s] = {stockOf(u"A"_s, {{u"kg"_s, u"Kilogram"_s}, {u"g"_s, u"Gram"_s}}),
                                  stockOf(u"B"_s, {{u"kg"_s, u"Kilogram"_s}, {u"g"_s, u"Gram"_s}})};
    // The same stock under each id, so the cases differ only in the state of the warehouse.
    repository->stock[u"w3"_s] = repository->stock[u"w1"_s];
    repository->stock[u"w9"_s] = repository->stock[u"w1"_s];
    ToastHost::setScheduler(timers);
    root->setStyleSheet(Theme::styleSheet());
    root->resize(size);
    // An empty page lies below the tested one, so closing the tested page can be seen as the depth
    // going from 2 to 1.
    root->open(std::make_unique<Route>(RouteSettings{u"/audit"_s}, [] { return new QWidget; }));
    root->open(std::make_unique<Route>(RouteSettings{InventoryRouteName::auditDetail}, [this] {
      return screen = new InventoryAuditDetailScreen(
                 {.auditId = u"au1"_s,
                  .audit = holder,
                  .inventory = inventory,
                  .openRoute = [this](QWidget*, RouteSettings settings) -> QCoro::Task<> {
                    // Recorded before the wait, so a test can read the route's arguments while the
                    // form is still open.
                    opened.push_back(settings);
                    if (routeGate) co_await routeGate->wait();
                  }});
    }));
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(root));
    // An error ends the wait too, so a failed load shows up in the test's own checks instead of as
    // a timeout here.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return holder->state().status == AuditDetailStatus::success ||
                 holder->state().status == AuditDetailStatus::error;
        },
        2000));
    QCoreApplication::processEvents();
  }
  ~DetailRig() {
    // The page goes first, while the holders it shows are still open; they are closed after it.
    delete root;
    holder->close();
    inventory->close();
    ToastHost::setScheduler(nullptr);
  }
  // The throttle clock moves on both sides of the click, so neither this tap nor the next counts
  // as a quick repeat. A null widget ends only this method; the test itself runs on.
  void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    throttle.clock->advance(300ms);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    throttle.clock->advance(300ms);
    QCoreApplication::processEvents();
  }
  // Null when the top route is an ordinary page as well as when there is no route, so it also
  // tells that a dialog has closed.
  BasePopup* popup() const {
    return root->top() ? dynamic_cast<BasePopup*>(root->top()->widget()) : nullptr;
  }
  // Reads the model's current rows on each call. The reference points into them, so ask again
  // after anything that changes the rows.
  const AuditDetailLineRow& row(int i) const {
    return (*screen->model()->rows())[static_cast<std::size_t>(i)];
  }
  // The label has to exist under this object name, because the result of the lookup is used at
  // once.
  QString text(const char* name) const {
    return screen->findChild<ThemedLabel*>(QString::fromLatin1(name))->text();
  }
  void shoot(const QString& name) {
    QDir().mkpath(binPath(u"screenshots"_s));
    zelmora_test::writePng(screen->grab(), binPath(u"screenshots/"_s + name + u".png"_s));
  }
  // The page at 1280x800 and at 960x640, then back at the first size.
  void shootBothSizes(const QString& name) {
    const QSize was = root->size();
    for (QSize size : {QSize(1280, 800), QSize(960, 640)}) {
      root->resize(size);
      // The waiting layout requests are delivered before the picture is taken; otherwise it could
      // show the new size with the old arrangement.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
      shoot(name + u"_%1x%2"_s.arg(size.width()).arg(size.height()));
    }
    root->resize(was);
    QCoreApplication::processEvents();
  }
};

TEST(InventoryAuditDetailScreenTest, ThePenAndBalanceFollowTheStatusAndTheSharedWarehouse) {
  struct Case {
    const char* what;
    std::optional<QString> status;
    QString warehouse;
    bool pen, balance;
    // No value means that the badge is hidden, as for a status the page does not know.
    std::optional<QString> badge;
    bool balanceDate;
    const char* picture;
  };
  // The pen needs a live warehouse and a take that is a draft or a success. "Balance" needs the
  // live warehouse and success. A warehouse that is deleted or not listed takes both away, and so
  // does a balanced or unknown status.
  const std::vector<Case> cases = {
      {"draft, live warehouse", u"draft"_s, u"w1"_s, true, false, u"Draft"_s, false, "draft"},
      {"success, warehouse not listed", u"success"_s, u"w9"_s, false, false, u"Success"_s, false,
       "success_unlisted_warehouse"},
      {"balanced with a date", u"balance"_s, u"w1"_s, false, false, u"Balanced"_s, true,
       "balanced"},
      {"success, warehouse deleted", u"success"_s, u"w3"_s, false, false, u"Success"_s, false,
       "success_deleted_warehouse"},
      {"success, live warehouse", u"success"_s, u"w1"_s, true, true, u"Success"_s, false,
       "success"},
      {"an unknown status", u"archived"_s, u"w1"_s, false, false, std::nullopt, false,
       "unknown_status"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DetailRig rig(takeOf(c.status, c.warehouse));
    EXPECT_EQ(rig.screen->pen()->isVisible(), c.pen);
    // The button stays in place when it cannot be used, so its disabled option is read instead of
    // its visibility.
    EXPECT_EQ(!rig.screen->balanceButton()->options().disabled, c.balance);
    auto* badge = rig.screen->findChild<ThemedLabel*>(u"auditDetailBadge"_s);
    EXPECT_EQ(badge->isVisible(), c.badge.has_value());
    if (c.badge) EXPECT_EQ(badge->text(), *c.badge);
    auto* date = rig.screen->findChild<ThemedLabel*>(u"auditDetailBalanceDate"_s);
    EXPECT_EQ(date->isVisible(), c.balanceDate);
    if (c.balanceDate) {
      EXPECT_EQ(date->text(), DateTimeUtils::getDate(DateTime::parse("2026-03-05T09:15:00Z"),
                                                     {.format = u"MM/dd/yyyy, HH:mm"_s}));
      // Both positions are mapped to the screen, since x values are comparable only in one
      // coordinate system. The date has to stand left of the warehouse.
      EXPECT_LT(date->mapTo(rig.screen, QPoint()).x(),
                rig.screen->findChild<ThemedLabel*>(u"auditDetailWarehouse"_s)
                    ->mapTo(rig.screen, QPoint())
                    .x());
    }
    EXPECT_EQ(rig.text("auditDetailName"), u"Kiểm kho tháng 3"_s);
    EXPECT_EQ(rig.text("auditDetailWarehouse"), u"Kho Trung Tâm"_s);
    rig.shootBothSizes(u"inventory_audit_detail_state_"_s + QString::fromLatin1(c.picture));
    // A disabled "Balance" sends nothing.
    if (!c.balance) {
      rig.tap(rig.screen->balanceButton());
      EXPECT_EQ(rig.popup(), nullptr);
    }
  }
}

TEST(InventoryAuditDetailScreenTest, RowsTotalsPanelsAndUnitTitles) {
  DetailRig rig(takeOf(u"draft"_s));
  // The tester follows the model's signals for the rest of the test and aborts at the first breach
  // of Qt's model rules, so the expanding and collapsing below is checked as well.
  QAbstractItemModelTester tester(rig.screen->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(rig.screen->model()->rowCount(), 3);
  EXPECT_EQ(rig.row(0).name, u"Cà phê A"_s);
  EXPECT_EQ(rig.row(0).subtitle, u"CF-A | Kilogram"_s);
  EXPECT_EQ(rig.row(0).actual, formatNumber(2));
  EXPECT_EQ(rig.row(0).difference, formatNumber(-1));
  // Two measures, neither "hop": no unit title, only the SKU part; the shop's units name it.
  EXPECT_EQ(rig.row(1).subtitle, u"CF-B | "_s);
  // The units arrive after the page was built, so the new subtitle also shows that the rows follow
  // the shared holder.
  rig.stock->units = {{.name = u"Hộp"_s, .code = u"hop"_s}};
  runTask(rig.inventory->getAllUnits());
  EXPECT_EQ(rig.row(1).subtitle, u"CF-B | Hộp"_s);
  // No stock line: the id in grey, no expansion, "--" for the missing count.
  EXPECT_TRUE(rig.row(2).nameIsId);
  EXPECT_EQ(rig.row(2).name, u"Z"_s);
  EXPECT_FALSE(rig.row(2).expandable);
  EXPECT_EQ(rig.row(2).actual, u"--"_s);
  // The uncounted Z adds nothing: 2 + 3.5 = 5.5, and -1 + 0.5 = -0.5.
  EXPECT_EQ(rig.text("auditDetailTotalActual"), formatNumber(5.5));
  EXPECT_EQ(rig.text("auditDetailTotalDifference"), formatNumber(-0.5));
  EXPECT_EQ(rig.row(0).panel, (std::array<QString, 4>{u"2.46 Kilogram"_s, u"-- Kilogram"_s,
                                                      u"1.0 Kilogram"_s, u"0.5 Kilogram"_s}));
  // One measure: the line's own unit, never the measure's under another code.
  IngredientQuantityModel single = stockOf(u"S"_s, {{u"g"_s, u"Gram"_s}});
  EXPECT_EQ(auditMeasureUnitTitle({.measureUnitCode = u"g"_s}, &single), u"Gram"_s);
  // With neither a matching measure nor the shop's units the title stays empty; "Gram" would put a
  // wrong unit beside the figure.
  EXPECT_EQ(auditMeasureUnitTitle({.measureUnitCode = u"kg"_s}, &single), QString());
  // A line without any unit code takes the name of its only measure.
  EXPECT_EQ(auditMeasureUnitTitle({}, &single), u"Gram"_s);
  EXPECT_EQ(auditMeasureUnitTitle({.measureUnitCode = u"kg"_s}, nullptr), QString());
  // A code none of the measures has is named by the shop's unit of that code.
  const std::vector<UnitModel> shop = {{.name = u"Kilogram"_s, .code = u"kg"_s},
                                       {.name = u"Thùng"_s, .code = u"thung"_s}};
  EXPECT_EQ(auditMeasureUnitTitle({.measureUnitCode = u"kg"_s}, &single, &shop), u"Kilogram"_s);
  EXPECT_EQ(auditMeasureUnitTitle({.measureUnitCode = u"g"_s}, &single, &shop), u"Gram"_s)
      << "the measure's own name first";
  EXPECT_EQ(auditMeasureUnitTitle({.measureUnitCode = u"lb"_s}, &single, &shop), QString());

  // Return and Space expand and collapse; a row without stock does not open.
  QListView* lines = rig.screen->lines();
  lines->setFocus();
  lines->setCurrentIndex(rig.screen->model()->index(0));
  // Measured while the row is closed, as the height the expanded row has to exceed.
  const int closedHeight = lines->visualRect(rig.screen->model()->index(0)).height();
  QTest::keyClick(lines, Qt::Key_Return);
  EXPECT_TRUE(rig.row(0).expanded);
  EXPECT_GT(lines->visualRect(rig.screen->model()->index(0)).height(), closedHeight);
  rig.shootBothSizes(u"inventory_audit_detail_expanded"_s);
  QTest::keyClick(lines, Qt::Key_Space);
  EXPECT_FALSE(rig.row(0).expanded);
  // Two steps down lead from row 0 to row 2, the one without stock.
  QTest::keyClick(lines, Qt::Key_Down);
  QTest::keyClick(lines, Qt::Key_Down);
  EXPECT_EQ(lines->currentIndex().row(), 2);
  QTest::keyClick(lines, Qt::Key_Return);
  EXPECT_FALSE(rig.row(2).expanded);
  // A click on a row toggles it too.
  const QPoint first = lines->visualRect(rig.screen->model()->index(0)).center();
  // An item view takes its clicks on the viewport, and visualRect() is in the viewport's
  // coordinates too. Row 0 was collapsed above, so this click opens it.
  QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, first);
  EXPECT_TRUE(rig.row(0).expanded);
}

TEST(InventoryAuditDetailScreenTest, BalancingConfirmsReloadsAndTheFormReloadsWhenItCloses) {
  struct Case {
    const char* what;
    // The repository's answer to the balance request; false stands for a refusal.
    std::optional<bool> server;
    const char* button;
    QString toast;
  };
  for (const Case& c : {Case{"confirmed", true, "confirmButton", u"Balance successfully"_s},
                        Case{"refused", false, "confirmButton", u"Balance failed"_s},
                        Case{"cancelled", true, "cancelButton", QString()}}) {
    SCOPED_TRACE(c.what);
    DetailRig rig(takeOf(u"success"_s));
    rig.repository->writeAnswer = c.server;
    // The cancelled case gets the balanced take as well, although it must not read it: the query
    // count below stays the same.
    if (c.server == true) {
      InventoryAuditModel balanced = takeOf(u"balance"_s);
      rig.repository->audit = balanced;  // what the reload reads
    }
    // Counted after the page's own first load, so only a reload caused by the dialog makes a
    // difference.
    const int queries = rig.repository->auditQueries;
    rig.tap(rig.screen->balanceButton());
    BasePopup* popup = rig.popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->findChild<ThemedLabel*>(u"confirmTitle"_s)->text(), u"Balance Audit"_s);
    rig.tap(popup->findChild<ButtonContainer*>(QString::fromLatin1(c.button)));
    const bool confirmed = QString::fromLatin1(c.button) == u"confirmButton"_s;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen->loaderVisible(); }, 2000));
    // A refused balance was still sent, so the id is recorded for both confirmed cases and is
    // absent only after "Cancel".
    EXPECT_EQ(rig.repository->balances, confirmed ? QStringList{u"au1"_s} : QStringList());
    auto toasts = ToastHost::of(rig.screen)->toasts();
    EXPECT_EQ(toasts.empty() ? QString() : toasts.front()->messageLabel()->fullText(), c.toast);
    // Only an accepted balance reads the take again: one more query, the new badge, and neither
    // the pen nor "Balance" left to use.
    const bool reloaded = confirmed && c.server == true;
    EXPECT_EQ(rig.repository->auditQueries, queries + (reloaded ? 1 : 0));
    if (reloaded) {
      QCoreApplication::processEvents();
      EXPECT_EQ(rig.text("auditDetailBadge"), u"Balanced"_s);
      EXPECT_FALSE(rig.screen->pen()->isVisible());
      EXPECT_TRUE(rig.screen->balanceButton()->options().disabled);
      rig.shootBothSizes(u"inventory_audit_detail_balanced_now"_s);
    }
  }

  DetailRig rig(takeOf(u"draft"_s), QSize(960, 640));
  rig.shoot(u"inventory_audit_detail_draft_960x640"_s);
  // The gate keeps the form's route open after the tap, which separates the opening of the form
  // from its closing.
  CoroGate formOpen;
  rig.routeGate = &formOpen;
  rig.tap(rig.screen->pen());
  ASSERT_EQ(rig.opened.size(), 1u);
  EXPECT_EQ(rig.opened[0].name, InventoryRouteName::auditModify);
  // The cast throws when the route's arguments are of another type, so the type is checked along
  // with the id.
  EXPECT_EQ(std::any_cast<InventoryAuditModifyArgs>(rig.opened[0].arguments).id, u"au1"_s);
  // Taken while the form is still open, so the extra query can come only from its closing.
  const int queries = rig.repository->auditQueries;
  formOpen.open();
  // Read without running the event loop in between: the page has to start its reload as soon as
  // the route's wait ends.
  EXPECT_EQ(rig.repository->auditQueries, queries + 1);
}

TEST(InventoryAuditDetailScreenTest, TabOrderEscapeAndContrast) {
  DetailRig rig(takeOf(u"success"_s));
  rig.screen->appBar()->backButton()->setFocus();
  QStringList walk;
  // Five steps cover the whole page, from the back control over the pen and the lines to the two
  // buttons.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(walk, QStringList({u"backTap"_s, u"auditDetailPen"_s, u"auditDetailLines"_s,
                               u"auditDetailCancel"_s, u"auditDetailBalance"_s}));
  // Escape closes the dialog first, then the page.
  rig.tap(rig.screen->balanceButton());
  ASSERT_NE(rig.popup(), nullptr);
  QTest::keyClick(rig.popup(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.popup() == nullptr; }, 2000));
  // Two routes remain, the empty page and the tested one, so Escape took the dialog alone. No
  // balance was sent, so it counts as "Cancel".
  EXPECT_EQ(rig.root->depth(), 2);
  EXPECT_TRUE(rig.repository->balances.isEmpty());
  QTest::keyClick(rig.screen->lines(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.root->depth() == 1; }, 2000));

  // Each status has its own text and tint, so each pair has to reach the WCAG AA minimum of 4.5 by
  // itself.
  for (const auto status :
       {StatusAuditEnum::draft, StatusAuditEnum::success, StatusAuditEnum::balance}) {
    const AuditStatusColors colours = auditStatusColors(status);
    EXPECT_GE(contrastRatio(colours.text, colours.tint), 4.5);
  }
  EXPECT_GE(contrastRatio(AppColors::primary, 0xFFFFF2EB), 4.5) << "the totals on their box";
}

}  // namespace audit_detail_screen_test
}  // namespace zelmora
