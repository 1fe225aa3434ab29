// The executed stock movements against the sample shop: the manager opens "In/Out
// transactions" from the inventory sidebar, reads the last 30 days newest first and numbered,
// pages at 20, narrows by type and by a sale's code, widens the range to 60 days, opens the
// request editor from a quick action and saves a request there; once it is approved and
// confirmed on its detail page, its lines lead the movements.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/date_range_picker_widget.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/in_out/bloc/in_out_bloc.h"
#include "app/presentation/features/inventory/in_out/screens/in_out_screen.h"
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_widget.h"
#include "app/presentation/features/inventory/inbound/widgets/request_material_list_widget.h"
#include "app/presentation/features/inventory/inbound/widgets/transaction_ingredient_item_widget.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/request_walk_steps.h"

namespace zelmora_e2e {
namespace {

using namespace Qt::Literals::StringLiterals;

// The two tests are halves of one run: the first starts the shop, launches the second by name
// through runStep and then judges the shop's log, while the second drives the window and skips
// itself unless it is that step. In the walk, thirtyDays is read once from the unfiltered list and
// becomes the yardstick for the later filters and ranges. Actions are followed by waits on the
// state they should produce, because results arrive while the event loop runs. The request code
// read in the editor joins the last stages: it must be absent from the movements after saving and
// lead them once confirmed.
class InOutEndToEndTest : public ::testing::Test {};

TEST_F(InOutEndToEndTest, TheManagerReadsFiltersAndPagesTheMovements) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the movements walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  // The directory is deleted along with this object, so it has to live in the parent, where it
  // lasts until runStep has returned.
  ASSERT_TRUE(home.isValid());
  // The range goes out as local times without a zone, which the sample shop reads in its own
  // process's zone: the program runs in the same one.
  EXPECT_TRUE(runStep(home.path(), "InOutEndToEndTest", "MovementsWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The shop's log arrives on its own time.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return inventoryCalls(shop.output()).count(u"GetTransactions 200"_s) >= 8; }, 5000))
      << inventoryCalls(shop.output()).join(u", "_s).toStdString();
  // Each entry carries its status, so a call that was made but answered with something other than
  // 200 is not found either.
  for (const QString& call : {u"CreateTransaction 200"_s, u"UpdateRequestTransactionStatus 200"_s,
                              u"ConfirmQuantityRequestTransaction 200"_s})
    EXPECT_TRUE(inventoryCalls(shop.output()).contains(call)) << call.toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(InOutEndToEndTest, MovementsWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the movements walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  // A fatal assertion inside a helper only leaves the helper, so the walk has to ask for the
  // failure itself before it goes on.
  if (HasFatalFailure()) return;
  // Waits for the named widget to show, then taps it. The ASSERT returns from this lambda alone,
  // so callers check HasFatalFailure afterwards; otherwise the walk would carry on from a screen
  // it never reached.
  const auto tapShownNamed = [&](const QString& name) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    tap(throttle, w);
  };
  tapShownNamed(u"drawerMenuButton"_s);
  if (HasFatalFailure()) return;
  tapShownNamed(u"entryInventory"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000));
  tapShownNamed(u"sidebarToggleButton"_s);
  if (HasFatalFailure()) return;
  tapShownNamed(u"inventoryMenu_inOutTransactions"_s);
  if (HasFatalFailure()) return;

  // Assigned inside the wait, since the cast succeeds only when the movements screen is on top of
  // the inventory navigator. The lambdas below capture the variable by reference, so they follow
  // it when it is assigned again near the end.
  InvTransactionScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Navigator* nav = inventoryNavigator();
        return nav && nav->top() &&
               (screen = qobject_cast<InvTransactionScreen*>(nav->top()->widget()));
      },
      10000));
  // Asked of the model on every call, so that no check works on rows kept from before a reload.
  const auto rows = [&] { return screen->cards()->model()->rows(); };
  // Says only that nothing is loading at this moment, not that a new result has come. That is why
  // the waits below join it with a row count, a total or a first number that the old result would
  // not satisfy.
  const auto settled = [&] {
    return screen->shownContent() != u"placeholders" && !screen->pagination()->params().isLoading;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownContent() == u"rows"; }, 10000))
      << screen->shownContent().toStdString();

  // The last 30 days, newest first, numbered from 1.
  const int thirtyDays = screen->pagination()->params().totalItems;
  // The two bounds leave 21 to 55 movements, so a page 2 exists at 20 a page, and the 60-day range
  // further down, which shows 56, is sure to add some.
  EXPECT_GT(thirtyDays, 20) << "the sample movements span pages";
  EXPECT_LT(thirtyDays, 56) << "a third of them are older";
  // Ten rows is the page size the screen starts with, before the walk changes it.
  ASSERT_EQ(rows()->size(), 10u);
  EXPECT_EQ(screen->cards()->delegate()->firstNumber(), 1);
  // Tested as "not before" rather than "after", so two movements with the same time may stand side
  // by side.
  for (std::size_t i = 1; i < rows()->size(); ++i)
    EXPECT_FALSE((*rows())[i - 1].createdAt->isBefore(*(*rows())[i].createdAt))
        << "newest first at " << i;

  // 20 a page, then page 2 numbered on from 21.
  QComboBox* size = screen->pagination()->findChild<QComboBox*>(u"pageSize"_s);
  ASSERT_NE(size, nullptr);
  const int twenty = size->findText(u"20"_s);
  ASSERT_GE(twenty, 0);
  size->setCurrentIndex(twenty);
  // Qt sends activated only for a user's choice, not for setCurrentIndex, so the signal is emitted
  // by hand to stand for the click.
  emit size->activated(twenty);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled() && rows()->size() == 20u; }, 10000));
  tapShownNamed(u"page_2"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return settled() && screen->cards()->delegate()->firstNumber() == 21; }, 10000));
  // With 37 movements this expects 17. The sum holds while the total is at most 40, as a page
  // carries no more than 20.
  EXPECT_EQ(static_cast<int>(rows()->size()), thirtyDays - 20);

  // "Lost item" narrows them to losses, back to page 1 at 20.
  QComboBox* type = screen->filterBar()->typeFilter()->box();
  // Looked up by its translated label, so the walk does not depend on the entry's place in the
  // box. findText gives -1 when the label is missing, which the next check stops.
  const int lost = type->findText(t().inventory().transferFromWarehousesToLost());
  ASSERT_GE(lost, 0);
  emit type->activated(lost);
  // The total must drop below the unfiltered one to tell the new result from the old, and the
  // first number must return to 1 because the walk was on page 2.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return settled() && screen->pagination()->params().totalItems < thirtyDays &&
               screen->cards()->delegate()->firstNumber() == 1;
      },
      10000));
  for (const auto& row : *rows())
    EXPECT_EQ(row.transactionType, u"transfer_from_warehouses_to_lost"_s);
  EXPECT_EQ(screen->pagination()->params().pageSize, 20);
  // The box is fetched again instead of going through the earlier pointer, so this line does not
  // rely on the filter bar having kept the same widget.
  emit screen->filterBar()->typeFilter()->box()->activated(0);  // "All"
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return settled() && screen->pagination()->params().totalItems == thirtyDays; }, 10000));

  // The code "OrderNo" finds the sales; the sale's card reads "Order #1042" in the shop's
  // language.
  QWidget* code = screen->filterBar()->codeSearch()->field()->input();
  code->setFocus();
  QTest::keyClicks(code, u"OrderNo"_s);
  // The unfiltered rows may still be up while the word is typed, so each row has to carry the full
  // word. An empty list is turned away first, because the loop would accept it without checking
  // anything.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (!settled() || rows()->empty()) return false;
        for (const auto& row : *rows())
          if (!row.code || !row.code->contains(u"OrderNo"_s)) return false;
        return true;
      },
      10000));
  // The loop checks only a row with the code OrderNo-1042; without this flag the test would pass
  // when no such row is listed.
  bool sale = false;
  for (const auto& row : *rows()) {
    if (row.code != u"OrderNo-1042"_s) continue;
    const TransactionCardLook look = transactionCardLook(row, 1);
    // The card does not show the raw code: OrderNo-1042 becomes the translated word for an order
    // followed by " #1042".
    EXPECT_EQ(look.route.destination.text, t().inventory().invTransactionOrder() + u" #1042"_s)
        << "the shop's language";
    EXPECT_EQ(look.kind, TransactionKind::exportOut);
    sale = true;
  }
  EXPECT_TRUE(sale) << "the sale of order 1042 is within 30 days";
  // Seven backspaces, one for each letter of "OrderNo", empty the field and so lift the filter.
  // The total then has to climb back to exactly thirtyDays.
  for (int i = 0; i < 7; ++i) QTest::keyClick(code, Qt::Key_Backspace);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return settled() && screen->pagination()->params().totalItems == thirtyDays; }, 10000));

  // A range back 60 days shows the older movements too.
  DateRangePickerWidget* range = screen->filterBar()->dateRange();
  range->open();
  DateRangePanel* panel = nullptr;
  // The panel is searched for among all the application's widgets, so it need not be a child of
  // the screen, and the visibility test passes over any that is hidden.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::allWidgets())
          if (auto* p = qobject_cast<DateRangePanel*>(w); p && p->isVisible()) panel = p;
        return panel != nullptr;
      },
      5000));
  // The panel can count as visible while its route is still moving, so the picks wait until it has
  // come to rest.
  ASSERT_TRUE(routesSettle());
  // Read once, so both ends of the range are counted from the same day even if midnight passes
  // between the picks.
  const QDate today = QDate::currentDate();
  // The first pick sets one end of the range and the second the other; the list changes only after
  // the confirm button is tapped.
  panel->pick(today.addDays(-60));
  panel->pick(today);
  tap(throttle, panel->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return settled() && screen->pagination()->params().totalItems > thirtyDays; }, 10000))
      << screen->pagination()->params().totalItems;
  EXPECT_EQ(screen->pagination()->params().totalItems, 56) << "every sample movement";

  // "Import from vendor to warehouse" opens the request editor for that type; back reloads
  // nothing.
  tap(throttle, screen->importAction()->tapTarget());
  const Route* top = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        top = inventoryNavigator()->top();
        return top && top->settings().name == InventoryRouteName::inboundModify;
      },
      10000));
  // The pointer form of any_cast gives null for arguments of another type instead of throwing, so
  // a mismatch is reported by the check that follows.
  const auto* args = std::any_cast<RequestInboundModifyArgs>(&top->settings().arguments);
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->transactionType, u"import_from_vendors_to_warehouses"_s);
  inventoryNavigator()->pop();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return inventoryNavigator()->top()->widget() == screen; }, 10000));
  EXPECT_EQ(screen->pagination()->params().totalItems, 56) << "the range stays";

  // From page 2 the same action again: two materials scanned, 3 kg and 2 kg, saved. The list
  // reloads page 1 at 20; a request moves no goods until it is confirmed.
  tapShownNamed(u"page_2"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return settled() && screen->cards()->delegate()->firstNumber() == 21; }, 10000));
  tap(throttle, screen->importAction()->tapTarget());
  RequestInboundModifyScreen* editor = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = shownEditor()) != nullptr; }, 10000));
  // The type is already filled in from the quick action; the walk never chooses it.
  EXPECT_EQ(editor->typeField()->dropdown()->state().value(),
            inventory::TransactionTypeEnum::importFromVendorsToWarehouses);
  pickParty(throttle, editor->sourceField(), u"hcm-vendor-4"_s);
  if (HasFatalFailure()) return;
  pickParty(throttle, editor->destinationField(), u"hcm-warehouse-1"_s);
  if (HasFatalFailure()) return;
  // The material area can be null, so the walk waits for it once both parties are picked and only
  // then scans into it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->materials() != nullptr; }, 5000));
  // Read before the save, while the editor is still open, because the code is needed to find the
  // request and its movements later. A missing value becomes an empty string and fails the prefix
  // check.
  const QString requestCode = editor->codeField()->state().value().value_or(QString());
  EXPECT_TRUE(requestCode.startsWith(u"NHAP-"_s)) << requestCode.toStdString();
  // The expected totals come to 3 * 25,000,000 = 75,000,000 and 2 * 18,000,000 = 36,000,000. Whole
  // numbers of this size are exact in a double, so they can be compared with plain equality later.
  const struct {
    QString sku, id, quantity;
    double totalCents;  // the quantity at the material's cost a kilogram
  } lines[] = {{u"NL-0001"_s, u"hcm-material-1"_s, u"3"_s, 3 * 25'000'000.0},
               {u"NL-0002"_s, u"hcm-material-2"_s, u"2"_s, 2 * 18'000'000.0}};
  for (const auto& line : lines) {
    // The material area is made again when the form's width crosses the narrow layout's.
    ASSERT_NE(editor->materials()->scanPanel(), nullptr);
    auto* scan = editor->materials()->scanPanel()->field()->input();
    scan->setFocus();
    QTest::keyClicks(scan, line.sku);
    // Return ends the scan and hands the typed code over; the line is then awaited by its material
    // id.
    QTest::keyClick(scan, Qt::Key_Return);
    // Finds the line's card anew on each call, null while there is none, so no pointer is kept
    // across a rebuild of the material area.
    const auto card = [&]() -> request_form::TransactionIngredientItemWidget* {
      for (auto* c : editor->materials()->lines()->cards())
        if (c->inputs().line.ingredientId == line.id) return c;
      return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return card() != nullptr; }, 5000)) << line.sku.toStdString();
    retype(card()->form()->quantityField()->input(), line.quantity);
    // The card is looked up and tested for null again, as the edit may have replaced it. The wait
    // ends when the typed text has reached the line as a number, "3" as 3.0.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return card() && card()->inputs().line.requestQuantity == line.quantity.toDouble(); },
        5000));
  }
  // Checked before the tap, so that a form left incomplete fails here and not later as a toast
  // that never came.
  ASSERT_FALSE(editor->buttons()->confirmButton()->options().disabled);
  tap(throttle, editor->buttons()->confirmButton());
  QStringList shown;
  EXPECT_TRUE(waitForToast(screen, t().inventory().invInboundCreateSuccess(), shown))
      << shown.join(u", "_s).toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return inventoryNavigator()->top()->widget() == screen && settled() &&
               screen->cards()->delegate()->firstNumber() == 1;
      },
      10000))
      << "reloaded from page 1";
  EXPECT_EQ(screen->pagination()->params().currentPage, 1);
  EXPECT_EQ(screen->pagination()->params().pageSize, 20) << "the page size stays";
  // Unchanged at 56; had the save moved goods, its two lines would have made it 58. As the list is
  // newest first, they would also have shown among the rows of this page.
  EXPECT_EQ(screen->pagination()->params().totalItems, 56);
  for (const auto& row : *rows())
    EXPECT_NE(row.code, requestCode) << "moved before it was confirmed";

  // The request approved and confirmed as written on its detail page.
  const auto openFromSidebar = [&](const QString& entry) {
    if (!shownWidget(entry)) tapShownNamed(u"sidebarToggleButton"_s);
    if (!HasFatalFailure()) tapShownNamed(entry);
  };
  openFromSidebar(u"inventoryMenu_requestInbound"_s);
  if (HasFatalFailure()) return;
  InventoryInboundScreen* requests = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* top = inventoryNavigator()->top();
        requests = top ? qobject_cast<InventoryInboundScreen*>(top->widget()) : nullptr;
        return requests && requests->list()->model()->rowCount() > 0;
      },
      15000));
  RequestInboundDetailScreen* detail = nullptr;
  // The opened page comes back through the last argument, which is null until then, so the failure
  // check has to come before its first use.
  openRequest(requests, requestCode, detail);
  if (HasFatalFailure()) return;
  tap(throttle, detail->approveButton());
  EXPECT_TRUE(waitForToast(detail, t().inventory().invInboundApproveSuccess(), shown))
      << shown.join(u", "_s).toStdString();
  // Approval comes first: the walk waits for the confirm button to show before it can go on to the
  // quantities.
  ASSERT_TRUE(QTest::qWaitFor([&] { return detail->confirmButton()->isVisible(); }, 10000));
  tap(throttle, detail->confirmButton());
  confirm_quantity::ConfirmQuantityBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = shownConfirmSheet()) != nullptr; }, 10000));
  // One field for each scanned material. They are left as they are, so the goods move in the
  // requested amounts, 3 and 2.
  ASSERT_EQ(sheet->fields().size(), 2u);
  tap(throttle, sheet->buttons()->confirmButton());
  EXPECT_TRUE(waitForToast(detail, t().inventory().invMessagesConfirmQuantitySuccess(), shown))
      << shown.join(u", "_s).toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !shownConfirmSheet() && detail->statusBadge()->text() == t().inventory().confirmed();
      },
      10000))
      << detail->statusBadge()->text().toStdString();
  tap(throttle, backFocusOf(detail->appBar()));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return inventoryNavigator()->top()->widget() == requests; }, 10000));

  // "In/Out transactions" again: newest first, so the request's two lines lead, under its code
  // and with its figures to the cent.
  openFromSidebar(u"inventoryMenu_inOutTransactions"_s);
  if (HasFatalFailure()) return;
  // The screen is assigned anew here, and settled() reads it through its reference capture. The
  // null test must therefore stand before settled(), which uses the pointer unchecked.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* top = inventoryNavigator()->top();
        screen = top ? qobject_cast<InvTransactionScreen*>(top->widget()) : nullptr;
        return screen && screen->shownContent() == u"rows"_s && settled();
      },
      10000));
  // The reopened screen is back on the 30-day range, so the two new lines are added to thirtyDays
  // and not to the 56 of the wider range.
  EXPECT_EQ(screen->pagination()->params().totalItems, thirtyDays + 2);
  // Three rows are needed because the third is read below, to show that the request put no more
  // than two lines at the head.
  ASSERT_GE(rows()->size(), 3u);
  EXPECT_EQ(screen->cards()->delegate()->firstNumber(), 1);
  for (std::size_t i = 1; i < rows()->size(); ++i)
    EXPECT_FALSE((*rows())[i - 1].createdAt->isBefore(*(*rows())[i].createdAt))
        << "newest first at " << i;
  EXPECT_NE((*rows())[2].code, requestCode) << "only its two lines";
  for (const auto& line : lines) {
    // Searched within the first two rows only, in either order, since nothing here fixes which of
    // the two lines comes first.
    const auto led = std::find_if(rows()->begin(), rows()->begin() + 2,
                                  [&](const auto& row) { return row.ingredientId == line.id; });
    ASSERT_NE(led, rows()->begin() + 2) << line.sku.toStdString() << " among the first two";
    EXPECT_EQ(led->code, requestCode);
    EXPECT_EQ(led->transactionType, u"import_from_vendors_to_warehouses"_s);
    EXPECT_EQ(led->total, line.totalCents);
    const TransactionCardLook look = transactionCardLook(*led, 1);
    EXPECT_EQ(look.code, requestCode);
    // The card's text is compared with the same formatting of the expected figure, so the check
    // does not depend on how the currency is written.
    EXPECT_EQ(look.total, formatCurrency(line.totalCents));
  }
}

}  // namespace
}  // namespace zelmora_e2e
