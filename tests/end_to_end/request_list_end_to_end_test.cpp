// The request list and detail against the sample shop: the manager of the dong shop opens
// "Request inbound" from the section's sidebar, pages to the end, narrows by code, status and
// warehouse, finds an approved request's delete inert, deletes a requested one and downloads a
// report; then opens requests from their rows to approve, confirm and reject them; and writes a
// new request from the list's add button and edits it from its detail.

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QDesktopServices>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTextBrowser>

#include "app/common/utils/money_utils.h"
#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/common/widgets/select_warehouse_vendor_widget.h"
#include "app/presentation/features/inventory/common/widgets/transaction_quantity_widget.h"
#include "app/presentation/features/inventory/common/widgets/vendor_warehouse_dropdown.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_bloc.h"
#include "app/presentation/features/inventory/inbound/screens/inventory_inbound_screen.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_detail_screen.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_modify_screen.h"
#include "app/presentation/features/inventory/inbound/widgets/request_inbound_item_widget.h"
#include "app/presentation/features/inventory/inbound/widgets/request_material_list_widget.h"
#include "app/presentation/features/inventory/inbound/widgets/transaction_ingredient_item_widget.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/request_walk_steps.h"

namespace zelmora_e2e {
namespace {

using namespace zelmora;
using request_list::RowAction;

// The fixture holds no state. Each walk is a pair of tests: a parent, skipped when
// processEnvironment.isStep is set, and a step, skipped when it is not. runWalk hands this class's
// name to runStep as text, so a rename here has to be made there too.
class RequestListEndToEndTest : public ::testing::Test {};

// Signs the manager of the dong shop in and opens "Request inbound" from the section's sidebar;
// `screen` is the list once its first page has shown.
void openRequestList(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                     InventoryInboundScreen*& screen) {
  // Failures travel through gtest's own state: an ASSERT leaves just the function it stands in, so
  // each call that can fail is followed by a HasFatalFailure check. Callers of this function must
  // do the same before they use `screen`, which may still be null or short of rows.
  signInManager(program, throttle, kDongShop);
  if (::testing::Test::HasFatalFailure()) return;
  // An ASSERT in a lambda returns from the lambda alone. Without the checks after each call, the
  // walk would go on tapping through a menu that did not open.
  const auto tapShownNamed = [&](const char* name) {
    QWidget* w = nullptr;
    // The predicate stores the widget it finds in `w`, so the tap goes to the same widget that
    // ended the wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (w = shownWidget(QString::fromLatin1(name))) != nullptr; }, 10000))
        << name;
    tap(throttle, w);
  };
  tapShownNamed("drawerMenuButton");
  if (::testing::Test::HasFatalFailure()) return;
  tapShownNamed("entryInventory");
  if (::testing::Test::HasFatalFailure()) return;
  // The sidebar belongs to the inventory section, so the route has to be up before its toggle
  // button is looked for.
  ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000));
  tapShownNamed("sidebarToggleButton");
  if (::testing::Test::HasFatalFailure()) return;
  tapShownNamed("inventoryMenu_requestInbound");
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The navigator or its top page may not be there yet while the section opens. Both are
        // checked on each try, and the cast gives null while another page is on top.
        auto* navigator = inventoryNavigator();
        if (!navigator || !navigator->top()) return false;
        screen = qobject_cast<InventoryInboundScreen*>(navigator->top()->widget());
        // Ten rows are one full page. Waiting for them, and not just for the screen, means the
        // first load has ended when a walk starts to scroll or filter.
        return screen && screen->list()->model()->rowCount() == 10;
      },
      15000))
      << (inventoryNavigator() && inventoryNavigator()->top()
              ? inventoryNavigator()->top()->settings().name.toStdString()
              : std::string("no page"))
      << " rows " << (screen ? screen->list()->model()->rowCount() : -1);
}

// Runs `step` as a program of its own against a fresh sample shop; every one of `calls` must
// show in the shop's log and nothing may have been refused.
void runWalk(const char* step, std::initializer_list<const char*> calls) {
  // Each walk gets its own shop, since the walks delete requests, change their status and move
  // stock. What one walk leaves behind cannot change the row counts another one expects.
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // An EXPECT and not an ASSERT: when the step fails, the checks of the shop's log below still run
  // and add to the report.
  EXPECT_TRUE(runStep(home.path(), "RequestListEndToEndTest", step)) << "sample shop:\n"
                                                                     << shop.output().toStdString();
  // The shop's log arrives on its own time.
  for (const char* call : calls)
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return inventoryCalls(shop.output()).contains(QString::fromLatin1(call)); }, 5000))
        << call << ": " << inventoryCalls(shop.output()).join(QStringLiteral(", ")).toStdString();
  // This comes after the waits for the expected calls, so that the log has had time to arrive up
  // to them. An earlier look could pass on a log that is still short.
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(RequestListEndToEndTest, TheManagerPagesFiltersAndDeletesRequests) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the request list walk";
  // The step is named by text and has to match the name of the TEST_F below. Each expected call is
  // the call's name, a space and the status it was answered with.
  runWalk("RequestListWalkStep", {"DeleteRequestTransaction 200", "GetReport 200"});
}

TEST_F(RequestListEndToEndTest, RequestListWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the request list walk";
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  InventoryInboundScreen* screen = nullptr;
  openRequestList(program, throttle, screen);
  if (HasFatalFailure()) return;
  auto* list = screen->list();
  // The row must exist when this is called, so a wait that uses it tests rowCount() first and
  // relies on && to stop there. A row without a code gives the empty text.
  const auto rowCode = [&](int row) {
    return list->rows()->rows()->at(static_cast<std::size_t>(row)).code.value_or(QString());
  };
  EXPECT_EQ(rowCode(0), QStringLiteral("NHAP-1001"));  // newest first

  // Scrolling to the end loads pages 2 and 3, then there is no more.
  for (const int rows : {20, 30}) {
    // Reaching the end of the scroll bar is what asks for the next page. The maximum is read anew
    // in each round because it grows with the rows: 10 become 20, then 30.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == rows; }, 10000))
        << list->model()->rowCount();
    // Lets the event loop run for a moment, so that the next round does not read the scroll bar's
    // maximum in the same instant the rows came in.
    QTest::qWait(50);
  }
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->noMoreData(); }, 5000));

  // A part of a code narrows the list.
  auto* input = screen->header()->search()->field()->input();
  input->setFocus();
  // Lower case with a space on each side, while the codes are written like NHAP-1001: the search
  // has to ignore both case and outer spaces to find the 9 rows.
  QTest::keyClicks(input, QStringLiteral(" nhap-100 "));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 9; }, 10000))
      << list->model()->rowCount();
  // One Backspace for each typed character: the 8 of "nhap-100" and the 2 spaces around it. A
  // change to the typed text needs a change to this count.
  for (int i = 0; i < 10; ++i) QTest::keyClick(input, Qt::Key_Backspace);
  // The whole list again, from its first page (the next follows while the end is in view).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list->model()->rowCount() >= 10 && rowCode(0) == QStringLiteral("NHAP-1001"); },
      10000));

  // Status "Approved", then cleared.
  tap(throttle, screen->header()->statusSelect()->field());
  SelectOptionBottomContent* sheet = nullptr;
  // The sheet is looked for by type among all widgets of the application, and has to be visible,
  // so one that exists but is not shown does not count.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::allWidgets())
          if (auto* content = qobject_cast<SelectOptionBottomContent*>(w);
              content && content->isVisible())
            sheet = content;
        return sheet != nullptr;
      },
      5000));
  // The options count from 0, so 1 picks "approved". A new order of the options would make the
  // status check below time out.
  sheet->choose(1);  // requested, approved, confirmed, rejected
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Both tests are needed. std::all_of is true for an empty list, so a list caught between
        // two loads would pass on statuses alone, and the size alone would not show which rows
        // came.
        const auto& rows = *list->rows()->rows();
        return rows.size() == 7 &&
               std::all_of(rows.begin(), rows.end(), [](const RequestTransactionModel& r) {
                 return r.status == inventory::RequestTransactionStatusEnum::approved;
               });
      },
      10000))
      << list->model()->rowCount();
  // An approved row's delete is inert.
  list->openPane(0);
  // This click goes straight to the viewport and not through tap(), so the throttle's clock is
  // moved by hand. A click dropped by the throttle would look just like an inert delete, and the
  // test would pass for the wrong reason.
  throttle.clock->advance(std::chrono::seconds(1));
  // The list itself gives the rectangle of a row's action, and the click is sent to the viewport
  // at its middle. The pane has to be open first.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->controlRect(0, RowAction::remove).center());
  // There is no event to wait for when nothing should happen, so a fixed pause gives a dialog the
  // time to appear before its absence is checked.
  QTest::qWait(300);
  EXPECT_EQ(shownWidget(QStringLiteral("confirmDialog")), nullptr);
  // -1 means no row's pane is open: the click on the inert delete still closes the pane.
  EXPECT_EQ(list->openRow(), -1);
  // clearButton() can be null just after a choice, so the wait is for the button to exist before
  // it is tapped.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return screen->header()->statusSelect()->clearButton(); }, 5000));
  tap(throttle, screen->header()->statusSelect()->clearButton());
  // The 7 approved rows cannot satisfy this count, so it passes only once the unfiltered list is
  // back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() >= 10; }, 10000));

  // A warehouse narrows the list to what leaves or enters it, then cleared.
  tap(throttle, screen->header()->partySelect()->field());
  SelectVendorAndWarehouseBottomContent* parties = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // A visible sheet is not enough here: its entries load on their own time, and the search
        // for the warehouse below needs them in the model.
        for (QWidget* w : QApplication::allWidgets())
          if (auto* content = qobject_cast<SelectVendorAndWarehouseBottomContent*>(w);
              content && content->isVisible() && content->model()->rowCount() > 0)
            parties = content;
        return parties != nullptr;
      },
      10000));
  const QString warehouse = QStringLiteral("hcm-warehouse-1");
  // The rows mix group titles with entries, and choose() takes a position in that mixed list. The
  // index is therefore counted with the titles included, while titles themselves are passed over.
  // It stays -1 when the warehouse is not offered.
  int warehouseRow = -1;
  for (std::size_t r = 0; r < parties->model()->rows()->size(); ++r)
    if (const auto& row = parties->model()->rows()->at(r);
        !row.isTitle && row.entry.id == warehouse)
      warehouseRow = static_cast<int>(r);
  ASSERT_GE(warehouseRow, 0);
  parties->choose(warehouseRow);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Ten rows are also what an unfiltered first page holds, so here the count proves nothing
        // by itself. The wait ends when each row has the warehouse as its source or its
        // destination.
        const auto& rows = *list->rows()->rows();
        return rows.size() == 10 &&
               std::all_of(rows.begin(), rows.end(), [&](const RequestTransactionModel& r) {
                 return r.sourceId == warehouse || r.destinationId == warehouse;
               });
      },
      10000))
      << list->model()->rowCount();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return screen->header()->partySelect()->clearButton(); }, 5000));
  tap(throttle, screen->header()->partySelect()->clearButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The narrowed list already had 10 rows, so the count cannot show that the filter is gone.
        // One row that neither leaves nor enters the warehouse does.
        const auto& rows = *list->rows()->rows();
        return rows.size() >= 10 &&
               std::any_of(rows.begin(), rows.end(), [&](const RequestTransactionModel& r) {
                 return r.sourceId != warehouse && r.destinationId != warehouse;
               });
      },
      10000));

  // A requested request deleted: asked, confirmed, gone.
  int requested = -1;
  // The row is picked with canDelete, the list's own rule, and not by a fixed position, so it does
  // not depend on which requests stand first. The loop stops at the first match.
  for (int row = 0; row < list->model()->rowCount() && requested < 0; ++row)
    if (request_list::canDelete(list->rows()->rows()->at(static_cast<std::size_t>(row))))
      requested = row;
  ASSERT_GE(requested, 0);
  // The id is copied before the delete, because the row it is read from goes away with the reload.
  // The request must have an id, as the optional is read without a check.
  const QString goneId = *list->rows()->rows()->at(static_cast<std::size_t>(requested)).id;
  // This delete takes the keyboard's way: the Delete key acts on the current row, so focus and
  // current index are set first.
  list->setFocus();
  list->setCurrentIndex(list->model()->index(requested, 0));
  QTest::keyClick(list, Qt::Key_Delete);
  QWidget* confirm = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (confirm = shownWidget(QStringLiteral("confirmButton"))) != nullptr; }, 5000));
  tap(throttle, confirm);
  QStringList shown;
  // The dong shop speaks Vietnamese: the table in force.
  EXPECT_TRUE(waitForToast(screen, t().inventory().deleteSuccessfully(), shown))
      << shown.join(QStringLiteral(", ")).toStdString();
  // The row has to be gone and the list filled again. Without the count, a list that is empty for
  // a moment during the reload would pass.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (const auto& row : *list->rows()->rows())
          if (row.id == goneId) return false;
        return list->model()->rowCount() >= 10;
      },
      10000));

  // A report downloaded from a row's pane: the file in the download folder holds the request's
  // lines, and "Open File" hands it to the system's handler for files.
  // A text browser stands in for the system's viewer: it keeps the address it was handed.
  QTextBrowser opened;
  // From here on QDesktopServices calls setSource on `opened` for each "file" address, in the
  // whole program. The handler is taken back before `opened` goes out of scope, since it points to
  // that local object.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
  // A copy and not a reference: its code and id are compared with the file much later, when the
  // list may have loaded again.
  const RequestTransactionModel reported = list->rows()->rows()->at(0);
  list->openPane(0);
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->controlRect(0, RowAction::download).center());
  QWidget* alert = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (alert = shownWidget(QStringLiteral("downloadAlert"))) != nullptr; }, 10000));
  auto* alertButtons = alert->findChild<ConfirmationButtonGroupWidget*>();
  ASSERT_NE(alertButtons, nullptr);
  EXPECT_EQ(alertButtons->confirmButton()->label()->text(), t().inventory().openFile());
  tap(throttle, alertButtons->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.source().isEmpty(); }, 5000));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  const QString path = opened.source().toLocalFile();
  // Both sides go through absolutePath(), so the folders are compared in the same cleaned form and
  // not as they happen to be written.
  EXPECT_EQ(
      QFileInfo(path).absolutePath(),
      QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  // Lines end in CR LF, so a file that ends with a line break gives one empty part at the end: a
  // head and one line split into three parts. That last part is dropped so that the count below is
  // exact.
  QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
  if (!rows.isEmpty() && rows.back().isEmpty()) rows.removeLast();
  // The expected figures are read from the shop and not from the list, so the file is compared
  // with what is stored.
  const RequestTransactionDetailModel stored = storedRequest(reported.id.value_or(QString()));
  ASSERT_TRUE(stored.ingredients.has_value());
  // One head line and one line for each ingredient: a request with 2 ingredients gives 3 rows. It
  // is an ASSERT because the loop below reads rows[i + 1] without a check.
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(stored.ingredients->size()) + 1)
      << rows.join(u'\n').toStdString();
  EXPECT_TRUE(rows.front().startsWith(QStringLiteral("code,sku,ingredientName")))
      << rows.front().toStdString();
  for (std::size_t i = 0; i < stored.ingredients->size(); ++i) {
    const TransactionItemModel& line = (*stored.ingredients)[i];
    // A plain split knows no quoting, so a comma inside a field would shift the columns. The count
    // of 10 is tested before fields are read by position.
    const QStringList fields = rows[static_cast<qsizetype>(i) + 1].split(u',');
    ASSERT_EQ(fields.size(), 10) << rows[static_cast<qsizetype>(i) + 1].toStdString();
    EXPECT_EQ(fields[0], reported.code.value_or(QString()));
    EXPECT_EQ(fields[3], line.measureUnitCode.value_or(QString()));
    EXPECT_EQ(fields[4], QString::number(line.requestQuantity.value_or(0)));
    // The 'f' format with no decimals keeps large costs in plain digits: 25000000 stays
    // "25000000", where the default format would write "2.5e+07".
    EXPECT_EQ(fields[6], QString::number(line.unitCost.value_or(0), 'f', 0)) << "cents";
  }
}

TEST_F(RequestListEndToEndTest, TheManagerApprovesConfirmsAndRejectsFromTheDetail) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the request detail walk";
  runWalk("RequestDetailWalkStep",
          {"UpdateRequestTransactionStatus 200", "ConfirmQuantityRequestTransaction 200"});
}

// Back from the detail: the list reloads and shows the request of `code` as `status`.
void backToTheRow(zelmora_test::ScopedThrottleClock& throttle, InventoryInboundScreen* screen,
                  RequestInboundDetailScreen* detail, const QString& code,
                  inventory::RequestTransactionStatusEnum status) {
  // Goes back through the app bar's back control. The list must still be narrowed to this one
  // code, because the wait below accepts exactly one row.
  tap(throttle, backFocusOf(detail->appBar()));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The page on top and the row's status are tested together: the list comes into view
        // before its reload has ended, and until then the row can carry the old status.
        const auto& rows = *screen->list()->rows()->rows();
        return inventoryNavigator()->top()->widget() == screen && rows.size() == 1 &&
               rows.front().code == code && rows.front().status == status;
      },
      10000))
      << code.toStdString();
}

// What the sample shop holds of `material` in `warehouse`.
double inStock(const QString& warehouse, const QString& material) {
  auto repository = ServiceLocator::instance().get<RequestInboundRepository>();
  // waitFor runs an event loop until the task has ended, so the test can use the result as if the
  // call were a plain one.
  const auto rows = QCoro::waitFor(repository->getIngredientQuantityByWarehouseId(warehouse));
  for (const auto& row : rows)
    if (row.ingredientId == material) return row.inStockQty.value_or(0);
  // A material without a row counts as 0, the same as a row without a quantity. The differences
  // computed from this work for a warehouse that did not hold the material before.
  return 0;
}

TEST_F(RequestListEndToEndTest, RequestDetailWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the request detail walk";
  using inventory::RequestTransactionStatusEnum;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  InventoryInboundScreen* screen = nullptr;
  openRequestList(program, throttle, screen);
  if (HasFatalFailure()) return;
  QStringList shown;

  // A requested import: approved, then confirmed with one actual quantity changed.
  RequestInboundDetailScreen* detail = nullptr;
  // openRequest sets `detail` to the page it opens. The same variable serves all three requests of
  // this walk, so it is not to be used between going back and the next openRequest.
  openRequest(screen, QStringLiteral("NHAP-1002"), detail);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(detail->pen()->isVisible());
  EXPECT_EQ(detail->table()->columnCount(), 4) << "no actual quantities before approval";
  tap(throttle, detail->approveButton());
  EXPECT_TRUE(waitForToast(detail, t().inventory().invInboundApproveSuccess(), shown))
      << shown.join(QStringLiteral(", ")).toStdString();
  // The buttons change when the new status has come, so the wait is for both the new button and
  // the loss of the old one. The checks after it can then look at once.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return detail->confirmButton()->isVisible() && !detail->approveButton()->isVisible(); },
      10000));
  EXPECT_FALSE(detail->rejectButton()->isVisible());
  EXPECT_FALSE(detail->pen()->isVisible());
  tap(throttle, detail->confirmButton());
  confirm_quantity::ConfirmQuantityBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = shownConfirmSheet()) != nullptr; }, 10000));
  ASSERT_EQ(sheet->fields().size(), 1u);
  EXPECT_EQ(sheet->fields()[0]->text(), QStringLiteral("12"));
  retype(sheet->fields()[0], QStringLiteral("11.5"));
  EXPECT_FALSE(sheet->isOutlined(0)) << "an import takes what comes";
  EXPECT_FALSE(sheet->figures()[0]->isVisible()) << "no source stock for an import";
  tap(throttle, sheet->buttons()->confirmButton());
  EXPECT_TRUE(waitForToast(detail, t().inventory().invMessagesConfirmQuantitySuccess(), shown))
      << shown.join(QStringLiteral(", ")).toStdString();
  // The sheet closing and the badge changing are separate events, and both must have happened
  // before the table's columns and the buttons are checked.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !shownConfirmSheet() && detail->statusBadge()->text() == t().inventory().confirmed();
      },
      10000))
      << detail->statusBadge()->text().toStdString();
  EXPECT_EQ(detail->table()->columnCount(), 5);
  EXPECT_FALSE(detail->confirmButton()->isVisible());
  backToTheRow(throttle, screen, detail, QStringLiteral("NHAP-1002"),
               RequestTransactionStatusEnum::confirmed);
  if (HasFatalFailure()) return;

  // A transfer between warehouses takes no more than the source holds (42.5 kg).
  const QString source = QStringLiteral("hcm-warehouse-1");
  const QString destination = QStringLiteral("hcm-warehouse-3");
  const QString material = QStringLiteral("hcm-material-1");
  // Both stocks are read before the transfer so that it can be checked as a difference: the source
  // goes from 42.5 to 2.5, and the destination gains the same 40.
  const double sourceBefore = inStock(source, material);
  const double destinationBefore = inStock(destination, material);
  EXPECT_EQ(sourceBefore, 42.5);
  openRequest(screen, QStringLiteral("LC-3002"), detail);
  if (HasFatalFailure()) return;
  tap(throttle, detail->approveButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return detail->confirmButton()->isVisible(); }, 10000));
  tap(throttle, detail->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = shownConfirmSheet()) != nullptr; }, 10000));
  ASSERT_EQ(sheet->fields().size(), 1u);
  // Within the stock once the source's rows have come; above it outlined and not confirmable.
  retype(sheet->fields()[0], QStringLiteral("40"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isOutlined(0); }, 10000));
  EXPECT_TRUE(sheet->figures()[0]->isVisible());
  EXPECT_EQ(sheet->figures()[0]->texts().front(),
            t().inventory().invStockInStock() + QStringLiteral(": 42.5"));
  // 43 is just above the 42.5 in stock and 40 is below it. The stock has arrived by now, so the
  // outline is checked right after typing, without a wait.
  retype(sheet->fields()[0], QStringLiteral("43"));
  EXPECT_TRUE(sheet->isOutlined(0));
  EXPECT_TRUE(sheet->buttons()->confirmButton()->options().disabled);
  retype(sheet->fields()[0], QStringLiteral("40"));
  EXPECT_FALSE(sheet->isOutlined(0));
  // An ASSERT, because a tap on a disabled button would do nothing and the walk would fail later,
  // at a wait that says less about the cause.
  ASSERT_FALSE(sheet->buttons()->confirmButton()->options().disabled);
  tap(throttle, sheet->buttons()->confirmButton());
  EXPECT_TRUE(waitForToast(detail, t().inventory().invMessagesConfirmQuantitySuccess(), shown));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return detail->statusBadge()->text() == t().inventory().confirmed(); }, 10000));
  EXPECT_DOUBLE_EQ(inStock(source, material), sourceBefore - 40);
  EXPECT_DOUBLE_EQ(inStock(destination, material), destinationBefore + 40);
  backToTheRow(throttle, screen, detail, QStringLiteral("LC-3002"),
               RequestTransactionStatusEnum::confirmed);
  if (HasFatalFailure()) return;

  // A requested one rejected: its status, and no actions left.
  openRequest(screen, QStringLiteral("XUAT-2001"), detail);
  if (HasFatalFailure()) return;
  tap(throttle, detail->rejectButton());
  EXPECT_TRUE(waitForToast(detail, t().inventory().invInboundRejectSuccess(), shown))
      << shown.join(QStringLiteral(", ")).toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return detail->statusBadge()->text() == t().inventory().rejected(); }, 10000));
  EXPECT_FALSE(detail->approveButton()->isVisible());
  EXPECT_FALSE(detail->rejectButton()->isVisible());
  EXPECT_FALSE(detail->confirmButton()->isVisible());
  backToTheRow(throttle, screen, detail, QStringLiteral("XUAT-2001"),
               RequestTransactionStatusEnum::rejected);
}

TEST_F(RequestListEndToEndTest, TheManagerWritesARequestAndEditsIt) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the request editor walk";
  runWalk("RequestEditorWalkStep", {"CreateTransaction 200", "UpdateRequestTransaction 200"});
}

TEST_F(RequestListEndToEndTest, RequestEditorWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the request editor walk";
  using inventory::TransactionTypeEnum;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  InventoryInboundScreen* screen = nullptr;
  openRequestList(program, throttle, screen);
  if (HasFatalFailure()) return;
  QStringList shown;

  // A new import: a vendor, a warehouse, a scanned material and its quantity.
  tap(throttle, screen->addButton());
  RequestInboundModifyScreen* editor = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = shownEditor()) != nullptr; }, 10000));
  EXPECT_EQ(editor->appBar()->titleLabel()->fullText(), t().inventory().createRequest());
  // A new request starts as an import from a vendor, which is why the source picked below is a
  // vendor and the destination a warehouse.
  EXPECT_EQ(editor->typeField()->dropdown()->state().value(),
            TransactionTypeEnum::importFromVendorsToWarehouses);
  const QString vendor = QStringLiteral("hcm-vendor-4");
  const QString warehouse = QStringLiteral("hcm-warehouse-1");
  const QString material = QStringLiteral("hcm-material-1");
  pickParty(throttle, editor->sourceField(), vendor);
  if (HasFatalFailure()) return;
  pickParty(throttle, editor->destinationField(), warehouse);
  if (HasFatalFailure()) return;
  // The material area may not exist right after the second pick, and materials() is null until it
  // does.
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->materials() != nullptr; }, 5000));
  // Nothing was typed here: the form fills in the code itself. It is kept because the walk later
  // finds the saved request by it.
  const QString code = editor->codeField()->state().value().value_or(QString());
  EXPECT_TRUE(code.startsWith(QStringLiteral("NHAP-"))) << code.toStdString();
  // The material area is made again when the form's width crosses the narrow layout's: each
  // look-up starts from the editor.
  ASSERT_NE(editor->materials()->scanPanel(), nullptr);
  auto* scan = editor->materials()->scanPanel()->field()->input();
  scan->setFocus();
  QTest::keyClicks(scan, QStringLiteral("NL-0001"));
  QTest::keyClick(scan, Qt::Key_Return);  // a scanner's Enter: the line comes, nothing is saved
  // Looks the cards up on each call and holds `editor` by reference. After the pen has opened a
  // second editor and `editor` points to it, the same lambda gives that editor's cards.
  const auto cards = [&] { return editor->materials()->lines()->cards(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return cards().size() == 1u; }, 5000));
  retype(cards()[0]->form()->quantityField()->input(), QStringLiteral("3"));
  // Waits for the typed 3 to reach the line's data and not just the field, since the line is what
  // gets saved. The size is tested first, so cards()[0] is not read from an empty list.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return cards().size() == 1u && cards()[0]->inputs().line.requestQuantity == 3.0; },
      5000));
  // With the editor still on top, the Enter sent after the scan has added a line without saving
  // the form.
  EXPECT_EQ(inventoryNavigator()->top()->widget(), editor);
  ASSERT_FALSE(editor->buttons()->confirmButton()->options().disabled);
  tap(throttle, editor->buttons()->confirmButton());
  EXPECT_TRUE(waitForToast(screen, t().inventory().invInboundCreateSuccess(), shown))
      << shown.join(QStringLiteral(", ")).toStdString();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return inventoryNavigator()->top()->widget() == screen; }, 10000));

  // The list finds it; its detail shows the line and its value to the cent.
  RequestInboundDetailScreen* detail = nullptr;
  openRequest(screen, code, detail);
  if (HasFatalFailure()) return;
  // front() is the new request because the list is still narrowed to its code after openRequest.
  const QString id = screen->list()->rows()->rows()->front().id.value_or(QString());
  RequestTransactionDetailModel stored = storedRequest(id);
  EXPECT_EQ(stored.sourceId, vendor);
  EXPECT_EQ(stored.destinationId, warehouse);
  ASSERT_TRUE(stored.ingredients && stored.ingredients->size() == 1u);
  EXPECT_EQ(stored.ingredients->front().ingredientId, material);
  EXPECT_EQ(stored.ingredients->front().requestQuantity, 3.0);
  EXPECT_EQ(stored.ingredients->front().unitCost, 25000000.0) << "250,000.00 a kilogram";
  EXPECT_EQ(detail->table()->rowCount(), 1);
  // Money is counted in cents: 3 kilograms at 25000000 make 75000000, which is 750,000.00.
  EXPECT_EQ(detail->totalValue()->text(), formatCurrency(3 * 25000000.0));

  // Its pen opens the editor filled; a new quantity saved shows on the detail.
  tap(throttle, detail->pen()->findChild<InkwellWidget*>());
  // `editor` still points to the first editor, which has been closed, so it is set anew here
  // before use. The wait goes on until the material area is there too.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (editor = shownEditor()) != nullptr && editor->materials(); }, 10000));
  EXPECT_EQ(editor->appBar()->titleLabel()->fullText(), code);
  EXPECT_EQ(editor->sourceField()->currentValue(), vendor);
  EXPECT_EQ(editor->destinationField()->currentValue(), warehouse);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cards().size() == 1u; }, 5000));
  retype(cards()[0]->form()->quantityField()->input(), QStringLiteral("4.5"));
  tap(throttle, editor->buttons()->confirmButton());
  EXPECT_TRUE(waitForToast(detail, t().inventory().invInboundUpdateSuccess(), shown))
      << shown.join(QStringLiteral(", ")).toStdString();
  // The detail can be on top before it has loaded again, still showing the total for 3 kilograms.
  // The new total, 4.5 times 25000000 or 112500000 cents, shows that the saved quantity has come
  // back from the shop.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return inventoryNavigator()->top()->widget() == detail &&
               detail->totalValue()->text() == formatCurrency(4.5 * 25000000.0);
      },
      10000))
      << detail->totalValue()->text().toStdString();
  // Read again under the same id: still one line, with the new quantity and the old cost and code,
  // shows that the save changed the request and did not add a second line to it.
  stored = storedRequest(id);
  ASSERT_TRUE(stored.ingredients && stored.ingredients->size() == 1u);
  EXPECT_EQ(stored.ingredients->front().requestQuantity, 4.5);
  EXPECT_EQ(stored.ingredients->front().unitCost, 25000000.0);
  EXPECT_EQ(stored.code, code);
}

}  // namespace
}  // namespace zelmora_e2e
