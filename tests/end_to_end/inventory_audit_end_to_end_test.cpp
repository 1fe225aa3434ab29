// The stock takes against the sample shop: the manager opens "Inventory audit" from the
// section's sidebar, sees page 1 of the twelve takes with the summary, filters the drafts and
// deletes one, then filters the completed ones and balances one from its card's pane; opens a
// take and balances it from its page; and sets up, counts, edits and balances a new take.

#include <gtest/gtest.h>

#include <algorithm>

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_detail_screen.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_modify_screen.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_screen.h"
#include "app/presentation/features/inventory/audit/widgets/audit_quick_add_widget.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_list.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_widget.h"
#include "app/presentation/features/inventory/audit/widgets/scan_panel.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_e2e {
namespace {

// Each walk is a pair of tests: a parent that starts a sample shop and runs the step by name as a
// process of its own, and the step, which skips itself unless it is that process. A step signs in,
// goes through the side menu and sidebar to the audit list, then drives the widgets with clicks
// and keys and waits for the screen to show the outcome. The parent then reads the shop's log to
// see that the expected calls were answered and that none was refused. A shop lasts for one walk,
// so a take deleted or balanced in one is untouched in the others.
class InventoryAuditEndToEndTest : public ::testing::Test {};

// Reduces the shop's log to entries like "UpdateBalanceAudit 200". The log line "HTTP POST
// /inventory/graphql -> 200 UpdateBalanceAudit" captures the status first and the operation
// second, and the two are joined the other way round. Operations without "Audit" in their name are
// dropped; log order and repeats are kept.
QStringList auditCalls(const QString& shopOutput) {
  // Static because runAuditWalk polls this function, and the pattern then compiles once.
  static const QRegularExpression call(
      QStringLiteral("HTTP POST /inventory/graphql -> (\\d+) (\\w+)"));
  QStringList calls;
  for (const QString& line : shopOutput.split(u'\n')) {
    const auto match = call.match(line);
    if (match.hasMatch() && match.captured(2).contains(QStringLiteral("Audit")))
      calls << match.captured(2) + u' ' + match.captured(1);
  }
  return calls;
}

// Runs `step` as a program of its own against a fresh sample shop and checks that the shop
// answered every one of `expected` and refused nothing.
void runAuditWalk(const char* step, const QStringList& expected) {
  ShopProgram shop;
  // An ASSERT in this helper returns from the helper alone, but the failure is still recorded
  // against the calling test.
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // An EXPECT, so that after a failed step the log checks below still run and show which call did
  // not arrive.
  EXPECT_TRUE(runStep(home.path(), "InventoryAuditEndToEndTest", step))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The shop's log arrives through its pipe.
  const auto answered = [&] {
    // The output is read again on each poll because the log is still growing. The comparison looks
    // for membership, so `expected` says nothing about order or about how often a call was made.
    const QStringList calls = auditCalls(shop.output());
    return std::all_of(expected.begin(), expected.end(),
                       [&](const QString& call) { return calls.contains(call); });
  };
  EXPECT_TRUE(QTest::qWaitFor(answered, 5000))
      << auditCalls(shop.output()).join(u", "_s).toStdString();
  // Compared with an empty list, not tested for emptiness, so that a failure prints the refused
  // calls themselves.
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(InventoryAuditEndToEndTest, TheManagerFiltersDeletesAndBalancesTakes) {
  // Parent and step live in the same binary. Without this skip, a step process that reached this
  // test would start a shop and a step of its own.
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the audit list walk";
  runAuditWalk("AuditListWalkStep", {u"DeleteInventoryAudit 200"_s, u"UpdateBalanceAudit 200"_s});
}

TEST_F(InventoryAuditEndToEndTest, AuditListWalkStep) {
  // The step needs the shop and home directory that runAuditWalk sets up, so a plain run of the
  // binary passes over it.
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the audit list walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  // Puts the throttle on a clock that the test moves by hand, so the gaps between clicks cost no
  // real waiting. Where a click does not go through tap(), the walk advances this clock itself.
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  // A fatal assertion inside a helper or lambda leaves just that function. The walk has to ask
  // here, and after later helper calls, or it would go on with widgets that were not found.
  if (HasFatalFailure()) return;

  const auto tapShownNamed = [&](const QString& name) {
    QWidget* w = nullptr;
    // The predicate assigns `w` as it polls, so after a successful wait it holds the widget that
    // the last poll found.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    tap(throttle, w);
  };
  ASSERT_TRUE(openFromSideMenu(throttle, QStringLiteral("entryInventory")));
  ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000))
      << program.topRoute().toStdString();
  // The audit entry is reached through the sidebar, so the sidebar is opened first and the entry
  // is then waited for.
  tapShownNamed(QStringLiteral("sidebarToggleButton"));
  if (HasFatalFailure()) return;
  tapShownNamed(QStringLiteral("inventoryMenu_audit"));
  if (HasFatalFailure()) return;

  InventoryAuditScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = qobject_cast<InventoryAuditScreen*>(
            shownWidget(QStringLiteral("inventoryAuditScreen")));
        // The cast gives null until the screen is shown, and the row count is then tested as well:
        // ten rows mean that page 1 has arrived, not just that the screen has opened.
        return screen && screen->model()->rowCount() == 10;
      },
      20000));
  // Builds the label's object name from the short one: "summaryDraft" reads the label
  // "summaryDraftCount".
  const auto count = [&](const char* name) {
    return screen->findChild<ThemedLabel*>(QString::fromLatin1(name) + u"Count"_s)->text();
  };
  EXPECT_EQ(count("summaryTotal"), u"12"_s);
  // The total covers the twelve takes on the shop, while the three status figures add up to the
  // ten cards loaded so far. The two checks together pin down that difference.
  const int shown = count("summaryDraft").toInt() + count("summarySuccess").toInt() +
                    count("summaryBalanced").toInt();
  EXPECT_EQ(shown, 10);
  // Finds a loaded card by id, or gives null. The pointer comes out of the model's data, so the
  // walk looks the card up again after each reload instead of keeping it.
  const auto rowOf = [&](const QString& id) -> const AuditCardRow* {
    for (int r = 0; r < screen->model()->rowCount(); ++r)
      if (const auto* row =
              screen->model()->index(r).data(AuditCardRowRole).value<const AuditCardRow*>();
          row && row->id == id)
        return row;
    return nullptr;
  };
  // Polls, since the toast follows the shop's answer. It compares the full text because the label
  // may show a shortened one when space is tight.
  const auto toastSays = [&](const QString& text) {
    return QTest::qWaitFor(
        [&] {
          for (ToastWidget* toast : ToastHost::of(screen)->toasts())
            if (toast->messageLabel()->fullText() == text) return true;
          return false;
        },
        10000);
  };
  // Picks `label` in a picker's sheet by clicking its row.
  const auto pick = [&](SelectBottomSheetWidget* picker, const QString& label) {
    tap(throttle, picker->field());
    SelectOptionBottomContent* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // Searched from the window, not from the screen, as the sheet opens above the page. It
          // must also be visible, as existing is not enough to be clicked.
          return (sheet = screen->window()->findChild<SelectOptionBottomContent*>()) &&
                 sheet->isVisible();
        },
        5000));
    // This pointer turns null when the sheet is deleted. It is used twice: to see that the sheet
    // outlived its opening, and later to see that it has really gone.
    const QPointer<SelectOptionBottomContent> open = sheet;
    EXPECT_TRUE(routesSettle());
    ASSERT_FALSE(open.isNull()) << "the sheet closed while it slid in";
    QListView* options = open->list();
    for (int r = 0; r < options->model()->rowCount(); ++r)
      if (options->model()->index(r, 0).data(Qt::DisplayRole).toString() == label) {
        // Item views take their mouse events on the viewport, and visualRect is in viewport
        // coordinates, so the click is sent there and not to the list itself.
        QTest::mouseClick(options->viewport(), Qt::LeftButton, {},
                          options->visualRect(options->model()->index(r, 0)).center());
        // The closing sheet stays a child until it is deleted: the next pick must not find it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 5000));
        return;
      }
    // Reached just when no row carried the label, because the matching branch returns.
    FAIL() << "no option " << label.toStdString();
  };
  // Opens the pane of the take `id` by keyboard and runs the action `name` with Return.
  const auto runAction = [&](const QString& id, const QString& name) {
    QListView* list = screen->list();
    int at = -1;
    for (int r = 0; r < screen->model()->rowCount(); ++r)
      if (screen->model()->index(r).data(IdRole).toString() == id) at = r;
    ASSERT_GE(at, 0) << id.toStdString();
    // The keyboard shortcut acts on the current row of the focused list, so both focus and current
    // index have to be set before the key is sent.
    list->setFocus();
    list->setCurrentIndex(screen->model()->index(at));
    // Shift+F10 is the usual keyboard way to a context menu; here it opens the current card's
    // action pane.
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(screen->pane()->isOpen());
    // Steps right from action to action until the wanted one has focus. It also stops when focus
    // moves to a widget whose name does not start with "audit", or when Right moves nothing
    // because the last action is reached. In those cases the check below fails, where the loop
    // could otherwise run forever.
    while (QApplication::focusWidget() && QApplication::focusWidget()->objectName() != name &&
           QApplication::focusWidget()->objectName().startsWith(u"audit"_s)) {
      QWidget* before = QApplication::focusWidget();
      QTest::keyClick(before, Qt::Key_Right);
      if (QApplication::focusWidget() == before) break;
    }
    ASSERT_EQ(QApplication::focusWidget()->objectName(), name);
    // The Return below does not go through tap(), so the clock is moved on by hand to keep the
    // throttle from taking it for a repeat of the previous action.
    throttle.clock->advance(std::chrono::milliseconds(400));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Deleting and balancing both ask first; the action takes effect after this second tap.
    tapShownNamed(QStringLiteral("confirmButton"));
  };

  // The drafts: four of them; delete the first take of the month.
  pick(screen->statusPicker(), title(StatusAuditEnum::draft));
  if (HasFatalFailure()) return;
  // The filter reloads the list, going from the ten cards of page 1 to the four drafts. Acting
  // before that could pick a row that is about to move.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 4; }, 10000));
  EXPECT_EQ(count("summaryDraft"), u"4"_s);
  runAction(u"hcm-audit-1"_s, u"auditDelete"_s);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(toastSays(t().inventory().deleteSuccessfully()));
  // Four drafts less the deleted one. The id is then looked up too, since the count alone would
  // not tell which take went.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 3; }, 10000));
  EXPECT_EQ(rowOf(u"hcm-audit-1"_s), nullptr);

  // The completed ones: balance the afternoon bar count.
  pick(screen->statusPicker(), title(StatusAuditEnum::success));
  if (HasFatalFailure()) return;
  // Waits for the card as well as the count: the three remaining drafts are still listed when the
  // new filter is picked.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return rowOf(u"hcm-audit-7"_s) && screen->model()->rowCount() == 4; }, 10000));
  // This take is completed like its neighbours and still may not be balanced, so the permission
  // depends on more than the status.
  EXPECT_FALSE(rowOf(u"hcm-audit-6"_s)->canBalance) << "a line is not active";
  runAction(u"hcm-audit-7"_s, u"auditBalance"_s);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(toastSays(t().inventory().balanceSuccessfully()));
  // The balanced take no longer matches the completed filter and drops out of the list, leaving
  // three of the four.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 3; }, 10000));

  // Every status again: the take is balanced, dated, and its card allows nothing.
  pick(screen->statusPicker(), title(StatusAuditEnum::balance));
  if (HasFatalFailure()) return;
  // The list showing until now had lost this take when it was balanced, so finding it again proves
  // that the new filter's answer has arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(u"hcm-audit-7"_s) != nullptr; }, 10000));
  const AuditCardRow* balanced = rowOf(u"hcm-audit-7"_s);
  EXPECT_EQ(balanced->status, StatusAuditEnum::balance);
  EXPECT_TRUE(balanced->balanced.has_value());
  // The three permissions are joined with "or", so a single one still granted fails the check.
  EXPECT_FALSE(balanced->canModify || balanced->canBalance || balanced->canDelete);
}

TEST_F(InventoryAuditEndToEndTest, TheManagerOpensATakeAndBalancesItFromItsPage) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the audit detail walk";
  runAuditWalk("AuditDetailWalkStep", {u"GetInventoryAudit 200"_s, u"UpdateBalanceAudit 200"_s});
}

TEST_F(InventoryAuditEndToEndTest, AuditDetailWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the audit detail walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromSideMenu(throttle, QStringLiteral("entryInventory")));
  ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000));
  // The order matters: the first tap opens the sidebar, and the second finds the audit entry in
  // it.
  for (const QString& name : {u"sidebarToggleButton"_s, u"inventoryMenu_audit"_s}) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    tap(throttle, w);
  }
  InventoryAuditScreen* list = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        list = qobject_cast<InventoryAuditScreen*>(shownWidget(u"inventoryAuditScreen"_s));
        return list && list->model()->rowCount() == 10;
      },
      20000));
  // Gives -1 for a take that is not loaded. It is called afresh for each use, because a reload can
  // move or remove the row.
  const auto rowAt = [&](const QString& id) {
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (list->model()->index(r).data(IdRole).toString() == id) return r;
    return -1;
  };
  ASSERT_GE(rowAt(u"hcm-audit-5"_s), 0) << "not on page 1";
  // Cards fade in after a load; the click waits until they have settled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->cardsFading(); }, 5000));
  // A row outside the visible area has its rectangle outside the viewport, and a click at its
  // centre would miss. Scrolling brings it in first.
  list->list()->scrollTo(list->model()->index(rowAt(u"hcm-audit-5"_s)));
  throttle.clock->advance(std::chrono::milliseconds(400));
  QTest::mouseClick(
      list->list()->viewport(), Qt::LeftButton, {},
      list->list()->visualRect(list->model()->index(rowAt(u"hcm-audit-5"_s))).center());

  InventoryAuditDetailScreen* detail = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        detail =
            qobject_cast<InventoryAuditDetailScreen*>(shownWidget(u"inventoryAuditDetailScreen"_s));
        // The page can be shown before its take has loaded, so the wait also asks for at least one
        // line.
        return detail && detail->model()->rowCount() > 0;
      },
      20000));
  EXPECT_EQ(detail->findChild<ThemedLabel*>(u"auditDetailName"_s)->text(), u"Kiểm kho trung tâm"_s);
  EXPECT_EQ(detail->model()->rowCount(), 3);
  EXPECT_TRUE(detail->pen()->isVisible());
  // Expand the first line that has a stock line: the warehouse's figures.
  int open = -1;
  // The condition on `open` ends the loop at the first expandable line; -1 is left when there is
  // none.
  for (int r = 0; r < detail->model()->rowCount() && open < 0; ++r)
    if ((*detail->model()->rows())[static_cast<std::size_t>(r)].expandable) open = r;
  ASSERT_GE(open, 0);
  detail->lines()->setFocus();
  detail->lines()->setCurrentIndex(detail->model()->index(open));
  // Return on the current line does what a click would: it unfolds the panel.
  QTest::keyClick(detail->lines(), Qt::Key_Return);
  // Refers straight into the model's rows, so it is read here, before balancing makes the page
  // load them again.
  const AuditDetailLineRow& expanded = (*detail->model()->rows())[static_cast<std::size_t>(open)];
  EXPECT_TRUE(expanded.expanded);
  // A text that starts with "--" holds no figure, so this asks for a real quantity in the panel's
  // first cell.
  EXPECT_NE(expanded.panel[0].left(2), u"--"_s) << "the warehouse's in-stock";

  throttle.clock->advance(std::chrono::milliseconds(400));
  tap(throttle, detail->balanceButton());
  QWidget* confirm = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (confirm = shownWidget(u"confirmButton"_s)) != nullptr; }, 5000));
  tap(throttle, confirm);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (ToastWidget* toast : ToastHost::of(detail)->toasts())
          if (toast->messageLabel()->fullText() == t().inventory().balanceSuccessfully())
            return true;
        return false;
      },
      10000));
  // The badge is waited for separately from the toast, since the success message does not prove
  // that the page has its new state.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return detail->findChild<ThemedLabel*>(u"auditDetailBadge"_s)->text() ==
               title(StatusAuditEnum::balance);
      },
      10000));
  // The pen was visible before balancing; a balanced take can no longer be edited, so it has to be
  // gone.
  EXPECT_FALSE(detail->pen()->isVisible());
  EXPECT_TRUE(detail->findChild<ThemedLabel*>(u"auditDetailBalanceDate"_s)->isVisible());

  // Back on the list, which loaded its page again: the card is balanced.
  throttle.clock->advance(std::chrono::milliseconds(400));
  tap(throttle, detail->cancelButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The row is looked up on every poll and may be absent for a while during the reload; that
        // counts as "not yet" and not as a failure.
        const int r = rowAt(u"hcm-audit-5"_s);
        if (r < 0) return false;
        const auto* row =
            list->model()->index(r).data(AuditCardRowRole).value<const AuditCardRow*>();
        return row && row->status == StatusAuditEnum::balance && row->balanced.has_value();
      },
      10000));
}

TEST_F(InventoryAuditEndToEndTest, TheManagerSetsUpCountsEditsAndBalancesANewTake) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the audit form walk";
  // The walk loads and updates the take more than once, yet one entry per operation is enough, as
  // the log is searched for presence and not counted.
  runAuditWalk("AuditFormWalkStep", {u"CreateInventoryAudit 200"_s, u"UpdateInventoryAudit 200"_s,
                                     u"GetInventoryAudit 200"_s, u"UpdateBalanceAudit 200"_s});
}

TEST_F(InventoryAuditEndToEndTest, AuditFormWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the audit form walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromSideMenu(throttle, QStringLiteral("entryInventory")));
  ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000));
  for (const QString& name : {u"sidebarToggleButton"_s, u"inventoryMenu_audit"_s}) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    tap(throttle, w);
  }
  InventoryAuditScreen* list = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        list = qobject_cast<InventoryAuditScreen*>(shownWidget(u"inventoryAuditScreen"_s));
        return list && list->model()->rowCount() == 10;
      },
      20000));
  // Goes through the list screen because it stays alive beneath the form, while the form is
  // deleted once it has saved.
  const auto toastSays = [&](const QString& text) {
    return QTest::qWaitFor(
        [&] {
          for (ToastWidget* toast : ToastHost::of(list)->toasts())
            if (toast->messageLabel()->fullText() == text) return true;
          return false;
        },
        10000);
  };
  // Fills a guarded pointer owned by the caller, which later tells from its turning null that the
  // form has closed.
  const auto waitForForm = [&](QPointer<InventoryAuditModifyScreen>& form) {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          form = qobject_cast<InventoryAuditModifyScreen*>(
              shownWidget(u"inventoryAuditModifyScreen"_s));
          return !form.isNull();
        },
        20000));
  };
  // Counts the line of `name` with `typed`, through its editor.
  const auto countLine = [&](InventoryAuditModifyScreen* form, const QString& name,
                             const QString& typed) {
    // The line is found by its displayed name, so this works whatever order the ingredients were
    // added in.
    IngredientItemModifierList* lines = form->lines();
    int row = -1;
    for (int r = 0; r < lines->model()->rowCount(); ++r)
      if (lines->model()->index(r).data().toString() == name) row = r;
    ASSERT_GE(row, 0) << name.toStdString();
    throttle.clock->advance(std::chrono::milliseconds(400));
    QTest::mouseClick(lines->view()->viewport(), Qt::LeftButton, {},
                      lines->view()->visualRect(lines->model()->index(row)).center());
    // The click on the line is what creates its editor; until then there is no field to type into.
    ASSERT_NE(lines->liveEditor(), nullptr);
    QLineEdit* input = lines->liveEditor()->actualField()->input();
    // Typing replaces the selection. Without it, changing a count of 3 to 5 would add a digit to
    // the old one instead of giving 5.
    input->selectAll();
    QTest::keyClicks(input, typed);
  };

  // A new take: the add button, the warehouse, the name.
  tap(throttle, list->addButton());
  QPointer<InventoryAuditModifyScreen> form;
  waitForForm(form);
  if (HasFatalFailure()) return;
  // The warehouses load after the form appears, and a picker opened before that would have nothing
  // to choose from.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->offeredWarehouses().empty(); }, 20000));
  tap(throttle, form->warehouseSelect()->field());
  SelectOptionBottomContent* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (sheet = form->window()->findChild<SelectOptionBottomContent*>()) &&
               sheet->isVisible();
      },
      5000));
  const QPointer<SelectOptionBottomContent> open = sheet;
  ASSERT_TRUE(routesSettle());
  ASSERT_FALSE(open.isNull());
  // Stays -1 when the warehouse is not offered, and the check below then prints how many options
  // there were.
  int kho = -1;
  for (int r = 0; r < open->list()->model()->rowCount(); ++r)
    if (open->list()->model()->index(r, 0).data().toString() == u"Kho Trung Tâm"_s) kho = r;
  ASSERT_GE(kho, 0) << open->list()->model()->rowCount();
  QTest::mouseClick(open->list()->viewport(), Qt::LeftButton, {},
                    open->list()->visualRect(open->list()->model()->index(kho, 0)).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 5000));
  AuditQuickAddWidget* quick = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        quick = form->quickAdd();
        // The quick-add part depends on the chosen warehouse, so it and its model are tested for
        // null on each poll before the tiles are counted.
        return quick && quick->tileModel() && quick->tileModel()->rowCount() == 14;
      },
      20000))
      << "every stock line of the warehouse, beyond the first ten";
  QLineEdit* name = form->nameField()->input();
  name->setFocus();
  // Sends one key event per character with the character as its text, which is what the input
  // inserts; the key code plays no part.
  for (QChar c : u"Kiểm kho tháng 3"_s)  // QTest's key table has no key for "ể"
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(c), Qt::NoModifier);
  QTest::keyClick(name, Qt::Key_Return);
  // Return in the name field folds the take's details away, leaving the lines and the quick-add
  // part.
  EXPECT_FALSE(form->metadataExpanded());

  // A SKU typed into the scan field, then "ca phe" found and tapped.
  QLineEdit* scan = quick->scanPanel()->field()->input();
  scan->setFocus();
  QTest::keyClicks(scan, u"NL-0007"_s);
  QTest::keyClick(scan, Qt::Key_Return);
  // A full SKU needs no tile: Return adds its ingredient as the first line directly.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->lines()->model()->rowCount() == 1; }, 5000));
  QLineEdit* find = quick->searchField()->input();
  find->setFocus();
  QTest::keyClicks(find, u"ca phe"_s);
  // The search ignores accents: "ca phe" narrows the fourteen tiles to two, with "Cà phê hạt"
  // first, so index 0 below is the intended one.
  ASSERT_EQ(quick->tileModel()->rowCount(), 2);
  ASSERT_EQ(quick->tileModel()->index(0).data().toString(), u"Cà phê hạt"_s);
  throttle.clock->advance(std::chrono::milliseconds(400));
  QTest::mouseClick(quick->tiles()->viewport(), Qt::LeftButton, {},
                    quick->tiles()->visualRect(quick->tileModel()->index(0)).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->lines()->model()->rowCount() == 2; }, 5000));
  countLine(form, u"Trà đen"_s, u"3"_s);
  if (HasFatalFailure()) return;
  countLine(form, u"Cà phê hạt"_s, u"40"_s);
  if (HasFatalFailure()) return;
  // Saves the take as completed; the draft button would store the same counts with the other
  // status.
  tap(throttle, form->completedButton());
  ASSERT_TRUE(toastSays(t().inventory().createSuccessfully()));
  // The form closes after saving. Waiting for its deletion keeps the next waitForForm from finding
  // this one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 10000));

  // The list shows it; its page, then the pen: the stored name is there; one count changes.
  int row = -1;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Reset on each poll, so that a row found earlier is not kept after the list has changed.
        // The line count is matched as well as the name.
        row = -1;
        for (int r = 0; r < list->model()->rowCount(); ++r)
          if (const auto* card =
                  list->model()->index(r).data(AuditCardRowRole).value<const AuditCardRow*>();
              card && card->name == u"Kiểm kho tháng 3"_s && card->lineCount == 2)
            row = r;
        return row >= 0;
      },
      10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->cardsFading(); }, 5000));
  list->list()->scrollTo(list->model()->index(row));
  throttle.clock->advance(std::chrono::milliseconds(400));
  QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                    list->list()->visualRect(list->model()->index(row)).center());
  InventoryAuditDetailScreen* detail = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        detail =
            qobject_cast<InventoryAuditDetailScreen*>(shownWidget(u"inventoryAuditDetailScreen"_s));
        // Two lines and a visible pen show that the take is loaded and still open for editing.
        return detail && detail->model()->rowCount() == 2 && detail->pen()->isVisible();
      },
      20000));
  // Opens the form from the page's pen, checks that the stored take filled it, and saves. `draft`
  // picks the button and so the status; an empty `changeTo` leaves the counts as they are. The
  // first call turns the take into a draft with 5 in place of 3, the second completes it
  // unchanged.
  const auto editTake = [&](bool draft, const QString& changeTo) {
    tap(throttle, detail->pen());
    QPointer<InventoryAuditModifyScreen> edit;
    waitForForm(edit);
    if (HasFatalFailure()) return;
    // The form first opens without its lines, hence the null test before counting them.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return edit->lines() && edit->lines()->model()->rowCount() == 2; }, 20000));
    EXPECT_EQ(edit->nameField()->input()->text(), u"Kiểm kho tháng 3"_s);
    if (!changeTo.isEmpty()) countLine(edit, u"Trà đen"_s, changeTo);
    if (HasFatalFailure()) return;
    tap(throttle, draft ? edit->draftButton() : edit->completedButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.isNull(); }, 10000));
  };
  editTake(true, u"5"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(toastSays(t().inventory().updateSuccessfully()));
  // The page reloads the take: the changed count is stored, the other kept.
  const auto actualOf = [&](const QString& name) {
    // An unknown name gives an empty string, which fails the prefix test, so the wait below simply
    // polls on until the line is there.
    for (const AuditDetailLineRow& line : *detail->model()->rows())
      if (line.name == name) return line.actual;
    return QString();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return actualOf(u"Trà đen"_s).startsWith(u"5"_s); }, 10000))
      << actualOf(u"Trà đen"_s).toStdString();
  // No second wait is needed: both counts come with the same reload, which the line above has
  // seen.
  EXPECT_TRUE(actualOf(u"Cà phê hạt"_s).startsWith(u"40"_s))
      << actualOf(u"Cà phê hạt"_s).toStdString();
  // A draft cannot be balanced: completed first, then balanced from its page.
  editTake(false, QString());
  if (HasFatalFailure()) return;
  // The button is enabled once the reloaded page knows that the take is completed; tapping earlier
  // would do nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !detail->balanceButton()->options().disabled; }, 10000));
  tap(throttle, detail->balanceButton());
  QWidget* confirm = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (confirm = shownWidget(u"confirmButton"_s)) != nullptr; }, 5000));
  tap(throttle, confirm);
  ASSERT_TRUE(toastSays(t().inventory().balanceSuccessfully()));
  // The warehouse's stock now holds the counted quantities (the reloaded page's panel).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The badge changes when the page has reloaded, so the panels read below hold the stock
        // after balancing.
        return detail->findChild<ThemedLabel*>(u"auditDetailBadge"_s)->text() ==
               title(StatusAuditEnum::balance);
      },
      10000));
  for (int r = 0; r < detail->model()->rowCount(); ++r) {
    const AuditDetailLineRow& line = (*detail->model()->rows())[static_cast<std::size_t>(r)];
    SCOPED_TRACE(line.name.toStdString());
    // Expects the edited 5 for "Trà đen", not the 3 first entered, and 40 for the other line. The
    // text is compared by its start because more may follow the number.
    EXPECT_TRUE(line.panel[0].startsWith(line.name == u"Trà đen"_s ? u"5"_s : u"40"_s))
        << line.panel[0].toStdString();
  }
}

}  // namespace
}  // namespace zelmora_e2e
