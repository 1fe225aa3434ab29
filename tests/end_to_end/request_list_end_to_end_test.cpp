// The request list against the sample shop: the manager of the dong shop opens "Request
// inbound" from the section's sidebar, pages to the end, narrows by code, status and warehouse,
// finds an approved request's delete inert and deletes a requested one.

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/blocs/request_inbound/request_inbound_bloc.h"
#include "app/presentation/features/inventory/routes/inventory_routes.h"
#include "app/presentation/features/inventory/screens/inbound/inventory_inbound_screen.h"
#include "app/presentation/features/inventory/screens/inbound/widgets/request_inbound_item_widget.h"
#include "app/presentation/features/inventory/screens/inventory_root_screen.h"
#include "app/presentation/features/inventory/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/widgets/select_warehouse_vendor_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

namespace zelmora_e2e {
namespace {

using namespace zelmora;
using request_list::RowAction;

const QString kDongShop = QStringLiteral("Zel Café Nguyễn Huệ");

class RequestListEndToEndTest : public ::testing::Test {};

QStringList inventoryCalls(const QString& shopOutput) {
  static const QRegularExpression call(
      QStringLiteral("HTTP POST /inventory/graphql -> (\\d+) (\\w+)"));
  QStringList calls;
  for (const QString& line : shopOutput.split(u'\n')) {
    const auto match = call.match(line);
    if (match.hasMatch()) calls << match.captured(2) + u' ' + match.captured(1);
  }
  return calls;
}

TEST_F(RequestListEndToEndTest, TheManagerPagesFiltersAndDeletesRequests) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the request list walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "RequestListEndToEndTest", "RequestListWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The shop's log arrives on its own time.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return inventoryCalls(shop.output())
            .contains(QStringLiteral("DeleteRequestTransaction 200"));
      },
      5000))
      << inventoryCalls(shop.output()).join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(RequestListEndToEndTest, RequestListWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the request list walk";
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;

  const auto tapShownNamed = [&](const char* name) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (w = shownWidget(QString::fromLatin1(name))) != nullptr; }, 10000))
        << name;
    tap(throttle, w);
  };
  tapShownNamed("drawerMenuButton");
  if (HasFatalFailure()) return;
  tapShownNamed("entryInventory");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000));
  tapShownNamed("sidebarToggleButton");
  if (HasFatalFailure()) return;
  tapShownNamed("inventoryMenu_requestInbound");
  if (HasFatalFailure()) return;

  InventoryInboundScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* navigator = InventoryRootScreen::navigator();
        if (!navigator || !navigator->top()) return false;
        screen = qobject_cast<InventoryInboundScreen*>(navigator->top()->widget());
        return screen && screen->list()->model()->rowCount() == 10;
      },
      15000))
      << (InventoryRootScreen::navigator() && InventoryRootScreen::navigator()->top()
              ? InventoryRootScreen::navigator()->top()->settings().name.toStdString()
              : std::string("no page"))
      << " rows " << (screen ? screen->list()->model()->rowCount() : -1);
  auto* list = screen->list();
  const auto rowCode = [&](int row) {
    return list->rows()->rows()->at(static_cast<std::size_t>(row)).code.value_or(QString());
  };
  EXPECT_EQ(rowCode(0), QStringLiteral("NHAP-1001"));  // newest first

  // Scrolling to the end loads pages 2 and 3, then there is no more.
  for (const int rows : {20, 30}) {
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == rows; }, 10000))
        << list->model()->rowCount();
    QTest::qWait(50);
  }
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->noMoreData(); }, 5000));

  // A part of a code narrows the list.
  auto* input = screen->header()->search()->field()->input();
  input->setFocus();
  QTest::keyClicks(input, QStringLiteral(" nhap-100 "));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 9; }, 10000))
      << list->model()->rowCount();
  for (int i = 0; i < 10; ++i) QTest::keyClick(input, Qt::Key_Backspace);
  // The whole list again, from its first page (the next follows while the end is in view).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list->model()->rowCount() >= 10 && rowCode(0) == QStringLiteral("NHAP-1001"); },
      10000));

  // Status "Approved", then cleared.
  tap(throttle, screen->header()->statusSelect()->field());
  SelectOptionBottomContent* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::allWidgets())
          if (auto* content = qobject_cast<SelectOptionBottomContent*>(w);
              content && content->isVisible())
            sheet = content;
        return sheet != nullptr;
      },
      5000));
  sheet->choose(1);  // requested, approved, confirmed, rejected
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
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
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->controlRect(0, RowAction::remove).center());
  QTest::qWait(300);
  EXPECT_EQ(shownWidget(QStringLiteral("confirmDialog")), nullptr);
  EXPECT_EQ(list->openRow(), -1);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return screen->header()->statusSelect()->clearButton(); }, 5000));
  tap(throttle, screen->header()->statusSelect()->clearButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() >= 10; }, 10000));

  // A requested request deleted: asked, confirmed, gone.
  int requested = -1;
  for (int row = 0; row < list->model()->rowCount() && requested < 0; ++row)
    if (request_list::canDelete(list->rows()->rows()->at(static_cast<std::size_t>(row))))
      requested = row;
  ASSERT_GE(requested, 0);
  const QString goneId = *list->rows()->rows()->at(static_cast<std::size_t>(requested)).id;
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
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (const auto& row : *list->rows()->rows())
          if (row.id == goneId) return false;
        return list->model()->rowCount() >= 10;
      },
      10000));
}

}  // namespace
}  // namespace zelmora_e2e
