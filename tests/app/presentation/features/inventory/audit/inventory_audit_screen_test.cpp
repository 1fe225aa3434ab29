// The stock-take list on "/audit" over a real list holder and a recording repository: the
// search wait, the pickers, the list area by state, the card rules and chips, the summary, the
// pane by drag and by keyboard, delete and balance with their toasts, the reload after a pushed
// route, Tab order and the contrast of the status texts.
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/audit/bloc/audit_cubit.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_screen.h"
#include "app/presentation/features/inventory/audit/widgets/inv_audit_item_widget.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/inventory/audit_fakes.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace zelmora_test;
using namespace std::chrono_literals;

namespace zelmora {
namespace audit_screen_test {

using namespace audit_test;

// Builds an audit whose name ends in its id and whose creation time is fixed. The default "w1" is
// a live warehouse both in the rig's stock and in the card test's shared list, so a default audit
// never loses an action because of its warehouse. Status, lines and warehouse are the inputs the
// card rules read.
AuditModel auditOf(const QString& id, std::optional<StatusAuditEnum> status,
                   std::vector<AuditItemModel> lines = {}, QString warehouseId = u"w1"_s) {
  return {.id = id,
          .name = u"Kiểm kho "_s + id,
          .warehouseId = warehouseId,
          .status = status,
          .createdAt = DateTime::parse("2026-03-02T08:30:00Z"),
          .inventoryAuditItems = std::move(lines)};
}

// A line with just a difference and an active flag. Active is the default because one inactive
// line is enough to block balancing.
AuditItemModel lineOf(double difference, std::optional<bool> active = true) {
  return {.ingredientId = u"m"_s, .differenceQty = difference, .active = active};
}

// Builds the screen over fakes and drives it by mouse, keys and hand-moved time. Member order
// matters: the scoped clock and scale come first, so they are set before anything is built and
// undone last, and `audits` and `stock` must precede the cubits constructed from them. The
// open-route callback captures `this`, so a rig has to stay where it was created.
struct AuditScreenRig {
  ScopedThrottleClock throttle;
  ScopedDesignScale scale;
  // One scheduler serves both the screen's search wait and the toasts, so neither moves until a
  // test calls `advance`.
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<RecordingAudits> audits = std::make_shared<RecordingAudits>();
  std::shared_ptr<AuditCubit> holder = std::make_shared<AuditCubit>(audits);
  std::shared_ptr<FixedWarehouses> stock = std::make_shared<FixedWarehouses>();
  std::shared_ptr<InventoryCubit> inventory = std::make_shared<InventoryCubit>(stock, nullptr);
  // Each route the screen asks for, in order. The callback records it and pushes nothing, so the
  // navigator's top changes only for sheets and dialogs.
  std::vector<RouteSettings> opened;
  // Null lets a requested route finish at once. When set, the route counts as open until the gate
  // opens, which is how a test sees the time before the reload. The rig doesn't own it.
  CoroGate* routeGate = nullptr;
  Navigator* root = new Navigator;
  InventoryAuditScreen* screen = nullptr;

  // The warehouses are loaded before the screen is built, so the pickers and cards have their
  // names from the start. The audits are not loaded here: the first query goes out after `show()`,
  // so a test fills the repository in between.
  explicit AuditScreenRig(QSize size = QSize(1280, 800)) {
    stock->warehouses = {{.id = u"w1"_s, .name = u"Kho Trung Tâm"_s},
                         {.id = u"w2"_s, .name = u"Quầy bar"_s}};
    runTask(inventory->getAllWarehouses());
    // This setting is shared by the whole process, not held by the rig, so the destructor has to
    // put it back to null before the next test.
    ToastHost::setScheduler(timers);
    root->setStyleSheet(Theme::styleSheet());
    root->resize(size);
    // A phone's screen is built at its window's scale.
    if (AppHandler::instance().isSmallDevice()) zelmora_test::useWindowSize(root, size);
    // The builder stores the screen in `screen` as it runs, which makes the pointer usable as soon
    // as the constructor returns. The navigator owns the widget.
    root->open(std::make_unique<Route>(RouteSettings{InventoryRouteName::audit}, [this] {
      return screen = new InventoryAuditScreen(
                 {.audits = holder,
                  .inventory = inventory,
                  .openRoute = [this](QWidget*, RouteSettings settings) -> QCoro::Task<> {
                    opened.push_back(settings);
                    if (routeGate) co_await routeGate->wait();
                  },
                  .timers = timers});
    }));
  }
  // The widgets go first, while the cubits they listen to are still open; closing those first
  // would leave a live screen on closed holders. The toast scheduler is dropped last, when no
  // toast is left to use it.
  ~AuditScreenRig() {
    delete root;
    holder->close();
    inventory->close();
    ToastHost::setScheduler(nullptr);
  }
  // Waits for the window to be active as well as exposed, because `QApplication::focusWidget()` is
  // null without an active window and the key tests send their keys there. The events processed at
  // the end let the first layout start the first page's load.
  void show() {
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(root));
    QCoreApplication::processEvents();
  }
  // The clock moves before the click, so that an earlier tap or key press does not throttle this
  // one, and after it, so that the next press is free too. The null check ends this helper alone;
  // the calling test runs on.
  void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    throttle.clock->advance(300ms);  // past a key press's tap
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    throttle.clock->advance(300ms);
    QCoreApplication::processEvents();
  }
  // The message of the front toast, or an empty string when none is up. The cancelled case relies
  // on the empty string to show that nothing was reported.
  QString toastText() const {
    auto toasts = ToastHost::of(screen)->toasts();
    return toasts.empty() ? QString() : toasts.front()->messageLabel()->fullText();
  }
  // A toast may have no title label, which reads as an empty title just like having no toast.
  QString toastTitle() const {
    auto toasts = ToastHost::of(screen)->toasts();
    return toasts.empty() || !toasts.front()->titleLabel()
               ? QString()
               : toasts.front()->titleLabel()->fullText();
  }
  // Null when the top route is the screen itself, so a null result means that no dialog is open.
  BasePopup* popup() const {
    return root->top() ? dynamic_cast<BasePopup*>(root->top()->widget()) : nullptr;
  }
  // Reads the figure's label by its object name: "summaryTotal" looks up "summaryTotalCount". The
  // name must match an existing label, since the result is used directly.
  QString count(const char* name) const {
    return screen->findChild<ThemedLabel*>(QString::fromLatin1(name) + u"Count"_s)->text();
  }
  // The object name of the page the list area shows: "auditEmpty", "auditError" or "auditContent".
  QString area() const { return screen->stack()->currentWidget()->objectName(); }
  // After the cards' fade-in, under `name` in the screenshots folder.
  void shoot(const QString& name) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->cardsFading(); }, 5000));
    QDir().mkpath(binPath(u"screenshots"_s));
    // `grab()` renders the widget itself, so a picture can be taken even before the window is
    // shown.
    zelmora_test::writePng(screen->grab(), binPath(u"screenshots/"_s + name + u".png"_s));
  }
};

TEST(InventoryAuditScreenTest, TheSearchWaitsForTheLastKeyAndThePickersFilterPageOne) {
  AuditScreenRig rig;
  // The rows are in the repository before the window is shown, yet the empty page is up: nothing
  // has been asked for so far.
  rig.audits->fill(3);
  EXPECT_EQ(rig.area(), u"auditEmpty"_s) << "before the first load";
  EXPECT_EQ(rig.screen->findChild<ThemedLabel*>(u"auditEmptyText"_s)->text(), u"No data"_s);
  rig.shoot(u"inventory_audit_empty_1280x800"_s);
  // Both pictures of the empty page are taken before `show()`, as the first load would replace it.
  // The size then goes back to 1280x800 for the rest of the test.
  rig.root->resize(960, 640);
  QCoreApplication::processEvents();
  rig.shoot(u"inventory_audit_empty_960x640"_s);
  rig.root->resize(1280, 800);
  QCoreApplication::processEvents();
  rig.show();
  ASSERT_EQ(rig.audits->queries.size(), 1u) << "the first page after the first layout";
  EXPECT_EQ(rig.area(), u"auditContent"_s);

  QLineEdit* input = rig.screen->search()->field()->input();
  input->setFocus();
  QTest::keyClick(input, Qt::Key_K);
  // The second key comes 300 ms after the first and starts the wait again. At 499 ms more, 799 ms
  // have passed since the first key but the query is still held; one more millisecond makes 500
  // since the last key and sends "kk" once.
  rig.timers->advance(300ms);
  QTest::keyClick(input, Qt::Key_K);
  rig.timers->advance(499ms);
  EXPECT_EQ(rig.audits->queries.size(), 1u);
  rig.timers->advance(1ms);
  ASSERT_EQ(rig.audits->queries.size(), 2u);
  EXPECT_EQ(rig.audits->queries.back().filter, u"kk"_s);
  // Emptying the field is a change like any other: it waits its 500 ms and then sends an empty
  // text, which differs from the unset filter of a list never searched.
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
  rig.timers->advance(500ms);
  ASSERT_EQ(rig.audits->queries.size(), 3u);
  EXPECT_EQ(rig.audits->queries.back().filter, QString());
  EXPECT_TRUE(rig.audits->queries.back().filter.has_value()) << "the empty text, not none";

  // A status pick, then its clearing; the search text stays.
  rig.screen->statusPicker()->open();
  // The sheet may not exist yet right after `open()`, so the wait below looks again and stores
  // what it finds in the same variable.
  auto* sheet = rig.root->findChild<SelectOptionBottomContent*>();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return sheet = rig.root->findChild<SelectOptionBottomContent*>(); }, 3000));
  sheet->choose(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.audits->queries.size() == 4u; }, 3000));
  EXPECT_EQ(rig.audits->queries.back().status, StatusAuditEnum::balance);
  EXPECT_EQ(rig.audits->queries.back().start, 0);
  // The label is polled on its own, because the query can be recorded before the picker shows the
  // choice.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return rig.screen->statusPicker()->selectedLabel() == u"Balanced"_s; }, 3000));
  rig.tap(rig.screen->statusPicker()->clearButton());
  // Clearing asks again at once, with no search wait: the count is checked without moving the
  // timers. The status is unset while the empty search text is still sent.
  ASSERT_EQ(rig.audits->queries.size(), 5u);
  EXPECT_FALSE(rig.audits->queries.back().status);
  EXPECT_EQ(rig.audits->queries.back().filter, QString());
  EXPECT_FALSE(rig.holder->state().statusFilter);
}

TEST(InventoryAuditScreenTest, AFailureWithNoRowsOffersARetryOfPageOneWithTheFilters) {
  AuditScreenRig rig;
  // Set before `show()`, so the very first load is the one that fails and there are no rows to
  // keep on screen.
  rig.audits->failWith = "server down";
  rig.show();
  EXPECT_EQ(rig.area(), u"auditError"_s);
  EXPECT_EQ(rig.screen->findChild<ThemedLabel*>(u"auditErrorText"_s)->text(), u"server down"_s);
  rig.shoot(u"inventory_audit_error_1280x800"_s);
  rig.root->resize(960, 640);
  QCoreApplication::processEvents();
  rig.shoot(u"inventory_audit_error_960x640"_s);
  rig.root->resize(1280, 800);
  QCoreApplication::processEvents();
  runTask(rig.holder->fetchAudit(
      1, {.warehouseIdFn = [] { return std::optional(u"w2"_s); }}));  // fails too: not stored
  rig.audits->failWith = nullptr;
  // This load succeeds on a repository that is still empty. It stores the "w2" filter and leaves
  // no rows, so the failure after it brings the error page back instead of keeping old cards.
  runTask(rig.holder->fetchAudit(1, {.warehouseIdFn = [] { return std::optional(u"w2"_s); }}));
  rig.audits->failWith = "again";
  runTask(rig.holder->loadPage(1));
  EXPECT_EQ(rig.area(), u"auditError"_s);
  rig.audits->failWith = nullptr;
  // Rows are added just before the retry, so that its success shows up as the content page.
  rig.audits->fill(2);
  rig.tap(rig.screen->findChild<ButtonContainer*>(u"auditRetry"_s));
  EXPECT_EQ(rig.audits->queries.back().start, 0);
  // The retry passes no filter of its own; "w2" can only come from the state stored by the earlier
  // successful load.
  EXPECT_EQ(rig.audits->queries.back().warehouseId, u"w2"_s);
  EXPECT_EQ(rig.area(), u"auditContent"_s);
}

TEST(InventoryAuditScreenTest, CardRulesFollowStatusLinesAndTheSharedWarehouses) {
  // One live warehouse, one deleted and one with a name too long for its chip. "w9" is left out on
  // purpose for the embedded case.
  const std::vector<WarehouseModel> shared = {
      {.id = u"w1"_s, .name = u"Kho Trung Tâm"_s},
      {.id = u"w3"_s, .name = u"Kho cũ"_s, .deletedAt = DateTime::parse("2026-01-01T00:00:00Z")},
      {.id = u"w4"_s, .name = u"Kho có tên rất dài dành cho thử nghiệm"_s}};
  // Its warehouse id is not in the shared list, so the name has to come from the warehouse carried
  // inside the audit.
  AuditModel embedded = auditOf(u"e"_s, StatusAuditEnum::draft, {}, u"w9"_s);
  embedded.warehouse = WarehouseModel{.name = u"Kho nhúng"_s};
  // The three flags are the expected edit, balance and delete actions; `struck` expects the
  // warehouse to be marked as deleted.
  struct Case {
    const char* what;
    AuditModel audit;
    bool modify, balance, remove;
    std::optional<QString> warehouse;
    bool struck;
  };
  // A balanced audit allows nothing. A success audit can be edited and deleted, but balanced only
  // if it has lines and all are active: one inactive line or an empty list blocks it. A deleted
  // warehouse blocks editing and balancing and leaves delete. The draft here can be edited and
  // deleted, not balanced.
  const std::vector<Case> cases = {
      {"balanced: nothing", auditOf(u"b"_s, StatusAuditEnum::balance, {lineOf(1)}), false, false,
       false, u"Kho Trung Tâm"_s, false},
      {"success with an inactive line",
       auditOf(u"s"_s, StatusAuditEnum::success, {lineOf(1), lineOf(0, false)}), true, false, true,
       u"Kho Trung Tâm"_s, false},
      {"success with active lines", auditOf(u"s"_s, StatusAuditEnum::success, {lineOf(1)}), true,
       true, true, u"Kho Trung Tâm"_s, false},
      {"success without lines", auditOf(u"s"_s, StatusAuditEnum::success, {}), true, false, true,
       u"Kho Trung Tâm"_s, false},
      {"a warehouse deleted in the shared list",
       auditOf(u"d"_s, StatusAuditEnum::success, {lineOf(1)}, u"w3"_s), false, false, true,
       u"Kho cũ"_s, true},
      {"missing from the list but embedded", embedded, true, false, true, u"Kho nhúng"_s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AuditCardRow row = auditCardRow(c.audit, shared);
    EXPECT_EQ(row.canModify, c.modify);
    EXPECT_EQ(row.canBalance, c.balance);
    EXPECT_EQ(row.canDelete, c.remove);
    EXPECT_EQ(row.warehouse, c.warehouse);
    EXPECT_EQ(row.warehouseDeleted, c.struck);
  }
  const QString longName = *auditCardRow(auditOf(u"l"_s, {}, {}, u"w4"_s), shared).warehouse;
  EXPECT_EQ(longName.size(), 38);
  // The limit is 28 characters: the name of 38 keeps its first 28 and gains an ellipsis, while a
  // text of exactly 28 is returned unchanged.
  EXPECT_EQ(cutAuditChipText(longName), longName.left(28) + u"…"_s);
  EXPECT_EQ(cutAuditChipText(longName.left(28)), longName.left(28));
  // An audit without a name shows a dash, so the card's title is never blank.
  EXPECT_EQ(auditCardRow(AuditModel{}, shared).name, u"—"_s);

  // `amber` is the expected non-zero flag, which follows the sum and not the single lines.
  struct Difference {
    std::vector<double> lines;
    const char* text;
    bool amber;
  };
  // The card shows the sum of the lines with one or two decimals. 1.25 and 2 give "3.25", 3 gives
  // "3.0" and 1.234 gives "1.23". 0.125 gives "0.13", so an exact half rounds away from zero. 1
  // and -1 cancel out to "0.0" and count as no difference, the same as an audit without lines.
  for (const Difference& d : {Difference{{1.25, 2}, "3.25", true},
                              Difference{{1, -1}, "0.0", false}, Difference{{3}, "3.0", true},
                              Difference{{-2.5}, "-2.5", true}, Difference{{1.234}, "1.23", true},
                              Difference{{0.125}, "0.13", true}, Difference{{}, "0.0", false}}) {
    SCOPED_TRACE(d.text);
    std::vector<AuditItemModel> lines;
    for (double v : d.lines) lines.push_back(lineOf(v));
    const AuditCardRow row = auditCardRow(auditOf(u"x"_s, {}, lines), shared);
    EXPECT_EQ(row.difference, QString::fromLatin1(d.text));
    EXPECT_EQ(row.differenceNonZero, d.amber);
  }
  // Status texts are deepened to 4.5:1 on their tints.
  for (const auto status :
       {std::optional(StatusAuditEnum::draft), std::optional(StatusAuditEnum::success),
        std::optional(StatusAuditEnum::balance), std::optional<StatusAuditEnum>()}) {
    // The unset status is in the loop too, since a card without a status still gets a text and a
    // tint.
    const AuditStatusColors colours = auditStatusColors(status);
    EXPECT_GE(contrastRatio(colours.text, colours.tint), 4.5);
  }
  // The hue is a value apart from the text colour, so deepening the text for contrast must leave
  // it as it is.
  EXPECT_EQ(auditStatusColors(StatusAuditEnum::success).hue, 0xFFFB7331u);
}

TEST(InventoryAuditScreenTest, TheSummaryCountsThePageAndTheTotalAndTheModelHoldsUp) {
  AuditScreenRig rig;
  // The order of the three loops decides what each page holds. With five rows a page, page 1 is
  // the three drafts and two balanced audits, page 2 is five of the seven success ones, and the
  // total is 12.
  for (int i = 0; i < 3; ++i)
    rig.audits->audits.push_back(auditOf(u"d%1"_s.arg(i), StatusAuditEnum::draft));
  for (int i = 0; i < 2; ++i)
    rig.audits->audits.push_back(auditOf(u"b%1"_s.arg(i), StatusAuditEnum::balance));
  for (int i = 0; i < 7; ++i)
    rig.audits->audits.push_back(auditOf(u"x%1"_s.arg(i), StatusAuditEnum::success));
  rig.show();
  // Watches the model for as long as it lives and aborts on an inconsistent row change, so it is
  // attached before the page size and page changes that replace the rows.
  QAbstractItemModelTester live(rig.screen->model(),
                                QAbstractItemModelTester::FailureReportingMode::Fatal);
  runTask(rig.holder->changePageSize(5));
  EXPECT_EQ(rig.count("summaryTotal"), u"12"_s);
  EXPECT_EQ(rig.count("summaryDraft"), u"3"_s);
  // Only the total covers every page; the status figures count the loaded page. Success therefore
  // reads 0 here although the repository holds seven, and 5 once page 2 is loaded.
  EXPECT_EQ(rig.count("summarySuccess"), u"0"_s);
  EXPECT_EQ(rig.count("summaryBalanced"), u"2"_s);
  EXPECT_EQ(rig.screen->model()->rowCount(), 5);
  EXPECT_EQ(rig.screen->pagination()->params().totalItems, 12);
  runTask(rig.holder->loadPage(2));
  EXPECT_EQ(rig.count("summarySuccess"), u"5"_s);

  rig.shoot(u"inventory_audit_list_1280x800"_s);
}

TEST(InventoryAuditScreenTest, DeleteAndBalanceConfirmThenReloadPageOneWithTheirToasts) {
  // `server` is the repository's answer to the write: true accepts, false refuses and no value
  // makes the call throw. A refusal and a throw must look the same to the user.
  struct Case {
    const char* what;
    bool balance;
    std::optional<bool> server;
    const char* button;
    QString toast, title;
  };
  const std::vector<Case> cases = {
      {"delete confirmed", false, true, "confirmButton", u"Delete successfully"_s, u"Success"_s},
      {"delete refused", false, false, "confirmButton", u"Delete failed"_s, u"Error"_s},
      {"balance confirmed", true, true, "confirmButton", u"Balance successfully"_s, u"Success"_s},
      {"balance thrown", true, std::nullopt, "confirmButton", u"Balance failed"_s, u"Error"_s},
      {"cancelled", false, true, "cancelButton", QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AuditScreenRig rig;
    // A success audit with one active line allows both delete and balance, so one row serves every
    // case.
    rig.audits->audits = {auditOf(u"s1"_s, StatusAuditEnum::success, {lineOf(1)})};
    rig.audits->writeAnswer = c.server;
    rig.show();
    runTask(rig.holder->loadPage(1));
    // Taken after the loads so far, so that any later query can only come from the action under
    // test.
    const std::size_t before = rig.audits->queries.size();
    // Started, not run to its end: the task stops at the confirm dialog, which is why the popup
    // can be read right away. It finishes only once a button has been tapped.
    auto task =
        start(c.balance ? rig.screen->onBalanceItem(u"s1"_s) : rig.screen->onDeleteItem(u"s1"_s));
    BasePopup* popup = rig.popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->findChild<ThemedLabel*>(u"confirmTitle"_s)->text(),
              c.balance ? u"Balance Audit"_s : u"Delete audit"_s);
    EXPECT_EQ(popup->findChild<ButtonContainer*>(u"cancelButton"_s)->text(), u"Cancel"_s);
    rig.tap(popup->findChild<ButtonContainer*>(QString::fromLatin1(c.button)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->done; }, 3000));
    // Checked in every case, as the loader has to go away after a refusal, a throw and a cancel as
    // well as after success.
    EXPECT_FALSE(rig.screen->loaderVisible());
    const bool confirmed = QString::fromLatin1(c.button) == u"confirmButton"_s;
    // The repository keeps a separate list of ids for each kind of write. A cancel must leave it
    // empty, a confirm must add the id once, even if the server then refuses.
    const QStringList& sent = c.balance ? rig.audits->balanced : rig.audits->deleted;
    EXPECT_EQ(sent, confirmed ? QStringList{u"s1"_s} : QStringList());
    EXPECT_EQ(rig.toastText(), c.toast);
    EXPECT_EQ(rig.toastTitle(), c.title);
    // A missing answer does not compare equal to true, so the thrown case expects no reload, just
    // like the refused and cancelled ones.
    const bool reloaded = confirmed && c.server == true;
    EXPECT_EQ(rig.audits->queries.size(), before + (reloaded ? 1 : 0));
    if (reloaded) EXPECT_EQ(rig.audits->queries.back().start, 0);
  }
}

TEST(InventoryAuditScreenTest, ThePaneOpensByDragOrKeyAndADisabledActionDoesNothing) {
  AuditScreenRig rig;
  // Row 0 is balanced, so all its actions are disabled; row 1 is a success audit with an active
  // line, so all of its actions are enabled.
  rig.audits->audits = {auditOf(u"b1"_s, StatusAuditEnum::balance, {lineOf(1)}),
                        auditOf(u"s1"_s, StatusAuditEnum::success, {lineOf(1)})};
  rig.show();
  QListView* list = rig.screen->list();
  RowActionPane* pane = rig.screen->pane();

  // A drag to the left over the second card opens its pane; nothing is opened by the drag.
  const QRect second = list->visualRect(rig.screen->model()->index(1));
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, second.center());
  // Built by hand to state the held left button: a move has no button of its own, so the first
  // argument is `NoButton` and the pressed one goes in the buttons state. Without it the move
  // would not read as a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(second.center() - QPoint(120, 0)),
                   QPointF(list->viewport()->mapToGlobal(second.center() - QPoint(120, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &move);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, second.center() - QPoint(120, 0));
  ASSERT_TRUE(pane->isOpen());
  EXPECT_EQ(pane->row().row(), 1);
  // 38 % of the card, which is painted 16 units inside its row, and ending at its edge.
  EXPECT_NEAR(pane->width(), (second.width() - 32) * 0.38, 1);
  EXPECT_EQ(pane->geometry().right(), second.right() - 16);
  EXPECT_TRUE(rig.opened.empty());
  // The key goes to whatever has the focus, so this also proves that the open pane took it.
  // Closing must hand it back to the list, or the arrow keys would stop working.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(pane->isOpen());
  EXPECT_EQ(QApplication::focusWidget(), list);

  // The keyboard: the first card (balanced) current, Shift+F10: every action disabled, so the
  // pane holds the keys and Return runs nothing.
  list->setFocus();
  list->setCurrentIndex(rig.screen->model()->index(0));
  QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(pane->isOpen());
  ASSERT_EQ(pane->buttons().size(), 3u);
  for (ButtonContainer* b : pane->buttons()) EXPECT_TRUE(b->options().disabled);
  // With no enabled button to focus, the pane itself takes the focus. The list must not keep it,
  // or Return would open the card behind the pane.
  EXPECT_EQ(QApplication::focusWidget(), pane);
  QTest::keyClick(pane, Qt::Key_Right);
  QTest::keyClick(pane, Qt::Key_Return);
  // The same rule by mouse: a tap on the third button must open no dialog either.
  rig.tap(pane->buttons()[2]);
  EXPECT_EQ(rig.popup(), nullptr) << "a disabled action opens no dialog";
  EXPECT_TRUE(rig.audits->deleted.isEmpty());
  EXPECT_TRUE(rig.opened.empty());

  // Down to the success card, the menu key, Right, Return: the balance dialog.
  QTest::keyClick(pane, Qt::Key_Escape);
  EXPECT_FALSE(pane->isOpen());
  // Escape gave the focus back to the list with row 0 still current, so one Down reaches the
  // success card.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Menu);
  ASSERT_TRUE(pane->isOpen());
  EXPECT_EQ(pane->row().row(), 1);
  // Where actions are enabled, the focus goes straight to the first one, and Right moves on to the
  // next.
  EXPECT_EQ(QApplication::focusWidget()->objectName(), u"auditEdit"_s);
  rig.shoot(u"inventory_audit_pane_1280x800"_s);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), u"auditBalance"_s);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.popup() != nullptr; }, 2000));
  // Escape answers the dialog as a cancel, so no balance is sent.
  QTest::keyClick(rig.popup(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.popup() == nullptr; }, 2000));
  EXPECT_TRUE(rig.audits->balanced.isEmpty());

  // Return on a card opens its detail; when it closes the current page loads again.
  CoroGate detailOpen;
  // Holds the detail route open, so that the moment before the reload can be checked. The gate
  // stays set afterwards, but once opened it lets the add button's route pass at once.
  rig.routeGate = &detailOpen;
  list->setFocus();
  const std::size_t before = rig.audits->queries.size();
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(rig.opened.size(), 1u);
  EXPECT_EQ(rig.opened[0].name, InventoryRouteName::auditDetail);
  // `any_cast` throws on a different type, so this line checks the kind of arguments as well as
  // the id.
  EXPECT_EQ(std::any_cast<InventoryAuditDetailArgs>(rig.opened[0].arguments).id, u"s1"_s);
  EXPECT_EQ(rig.audits->queries.size(), before);
  detailOpen.open();
  // Opening the gate resumes the screen's waiting task directly, so the reload is already recorded
  // here without a wait.
  EXPECT_EQ(rig.audits->queries.size(), before + 1);
  rig.tap(rig.screen->addButton());
  EXPECT_EQ(rig.opened.back().name, InventoryRouteName::auditModify);
  // No id means a new audit; the same route with an id would edit an existing one.
  EXPECT_FALSE(std::any_cast<InventoryAuditModifyArgs>(rig.opened.back().arguments).id);

  rig.root->resize(960, 640);
  QCoreApplication::processEvents();
  // The index is fetched again from the model, as the reloads above may have replaced the rows. At
  // the narrower size the pane must still end at the card's edge, 16 units inside the row.
  pane->openAt(rig.screen->model()->index(1));
  ASSERT_TRUE(pane->isOpen());
  EXPECT_EQ(pane->geometry().right(), list->visualRect(rig.screen->model()->index(1)).right() - 16);
  rig.shoot(u"inventory_audit_pane_960x640"_s);
}

TEST(InventoryAuditScreenTest, TheLineCountChipInBothLanguages) {
  struct Case {
    int lines;
    const char* english;
    const char* vietnamese;
  };
  // In English 0 and 1 both take the singular and 5 the plural; Vietnamese has one form for all.
  const std::vector<Case> cases = {{0, "0 ingredient", "0 thành phần"},
                                   {1, "1 ingredient", "1 thành phần"},
                                   {5, "5 ingredients", "5 thành phần"}};
  for (const char* locale : {"en", "vi"}) {
    // The locale belongs to the whole process, so the last line of the test sets it back to
    // English for the tests that compare English texts.
    runTask(LocaleSettings::instance().setLocaleRaw(QString::fromLatin1(locale)));
    for (const Case& c : cases) {
      SCOPED_TRACE(locale);
      // Passed through the chip's cut as on a card; each of these texts is under 28 characters and
      // must come out whole.
      EXPECT_EQ(cutAuditChipText(t().inventory().numberIngredients({.n = c.lines})),
                QString::fromUtf8(QByteArrayView(locale) == "en" ? c.english : c.vietnamese));
    }
  }
  runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
}

TEST(InventoryAuditScreenTest, TabWalksSearchPickersAddListAndPagination) {
  AuditScreenRig rig(QSize(960, 640));
  rig.audits->fill(3);
  rig.show();
  rig.screen->search()->field()->input()->setFocus();
  QStringList walk;
  // Five tabs: the first four stops are checked by name. The fifth only has to land inside the
  // paging bar, whichever of its controls comes first.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* w = QApplication::focusWidget();
    walk << (w ? w->objectName() : u"(none)"_s);
  }
  EXPECT_EQ(walk.mid(0, 4), QStringList({u"auditStatusField"_s, u"auditWarehouseField"_s,
                                         u"auditAdd"_s, u"auditList"_s}));
  EXPECT_TRUE(rig.screen->pagination()->isAncestorOf(QApplication::focusWidget()))
      << walk.last().toStdString();
  rig.shoot(u"inventory_audit_list_960x640"_s);
}

// Runs each test below once per phone window size, in the compact layout.
class AuditPhoneTest : public ::testing::TestWithParam<QSize> {
 protected:
  // A fixture member, so the compact layout is on before the test body builds its rig, whose
  // constructor already asks whether the device is small, and stays on until the rig is gone.
  zelmora_test::ScopedCompactLayout compact;
};

TEST_P(AuditPhoneTest, ThePullReadsPageOneWithTheFiltersOnceUnderThePinnedBar) {
  AuditScreenRig rig(GetParam());
  // Enough audits for the column to be taller than any of the windows, since the checks below need
  // something to scroll.
  rig.audits->fill(25);
  rig.show();
  ASSERT_EQ(rig.audits->queries.size(), 1u);
  ASSERT_NE(rig.screen->refresher(), nullptr);
  ASSERT_NE(rig.screen->scroller(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.screen->cardsFading(); }, 5000));
  QScrollArea* column = rig.screen->scroller();
  QWidget* header = rig.screen->findChild<QWidget*>(u"auditHeader"_s);
  QWidget* summary = rig.screen->findChild<QWidget*>(u"auditSummary"_s);
  ASSERT_TRUE(header && summary);
  // Measured from the window and not from the parent, so that scrolling shows up as a change for
  // whatever moves with the column.
  const auto top = [&](QWidget* w) { return w->mapTo(rig.root, QPoint()).y(); };
  const int headerTop = top(header);
  const int summaryTop = top(summary);
  // The figures, the cards and the paging bar scroll as one column under the pinned bar.
  column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  EXPECT_EQ(top(header), headerTop) << "the bar stays";
  EXPECT_LT(top(summary), summaryTop) << "the figures move with the cards";
  PaginationWidget* paging = rig.screen->pagination();
  const QRect pagingBox(paging->mapTo(rig.root, QPoint()), paging->size());
  EXPECT_TRUE(rig.root->rect().contains(pagingBox)) << "every audit stays reachable";
  const QWidget* fab = rig.screen->findChild<QWidget*>(u"auditFab"_s);
  // At the end of the column the add button must not cover the paging bar, so the bar has to end
  // above the button's top edge.
  EXPECT_LE(pagingBox.bottom(), fab->mapTo(rig.root, QPoint()).y()) << "clear of the add button";
  EXPECT_LE(paging->width(), rig.root->width()) << "the narrow bar";

  // Pulled down from a card with the column at its top: page 1 with the filters, once.
  zelmora_test::CoroGate answer;
  // The next query waits on this gate, which keeps the pull in its refreshing state long enough to
  // be checked.
  rig.audits->gates.push_back(&answer);
  const std::size_t before = rig.audits->queries.size();
  RefreshController* pull = rig.screen->refresher()->controller();
  column->verticalScrollBar()->setValue(0);
  QCoreApplication::processEvents();
  QWidget* cards = rig.screen->list()->viewport();
  // A finger's positions stay where it is on the screen while the cards move under it.
  const QPoint from(column->viewport()->width() / 2,
                    cards->mapTo(column->viewport(), QPoint()).y() + 10);
  const auto on = [&](QPoint at) { return cards->mapFrom(column->viewport(), at); };
  QTest::mousePress(cards, Qt::LeftButton, {}, on(from));
  // Ten moves of 20 units each, as a finger would make them, 200 in all: far enough for the
  // release to trigger the refresh.
  for (int dy = 20; dy <= 200; dy += 20) QTest::mouseMove(cards, on(from + QPoint(0, dy)));
  QTest::mouseRelease(cards, Qt::LeftButton, {}, on(from + QPoint(0, 200)));
  QCoreApplication::processEvents();
  ASSERT_EQ(rig.audits->queries.size(), before + 1);
  EXPECT_EQ(rig.audits->queries.back().start, 0);
  EXPECT_EQ(pull->status(), RefreshController::Status::refreshing) << "until the answer";
  answer.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(pull->status(), RefreshController::Status::completed);
  // Checked again after the answer: completing the pull must not ask for the page a second time.
  EXPECT_EQ(rig.audits->queries.size(), before + 1);
  EXPECT_TRUE(rig.screen->model()->rowCount() > 0);

  // A drag up from a card scrolls the column, and asks nothing.
  const int scrolled = column->verticalScrollBar()->value();
  // The reverse of the pull, from 200 units down back to the start. The column must follow one to
  // one, hence exactly 200 more on the scroll bar.
  QTest::mousePress(cards, Qt::LeftButton, {}, on(from + QPoint(0, 200)));
  for (int dy = 180; dy >= 0; dy -= 20) QTest::mouseMove(cards, on(from + QPoint(0, dy)));
  QTest::mouseRelease(cards, Qt::LeftButton, {}, on(from));
  QCoreApplication::processEvents();
  EXPECT_EQ(column->verticalScrollBar()->value(), scrolled + 200);
  EXPECT_EQ(rig.audits->queries.size(), before + 1);
  EXPECT_TRUE(rig.opened.empty()) << "a drag opens no card";

  // The search and the add button over the pickers, the figures two by two.
  QWidget* search = rig.screen->findChild<QWidget*>(u"auditSearch"_s);
  QWidget* add = rig.screen->findChild<QWidget*>(u"auditAdd"_s);
  ASSERT_TRUE(search && add);
  EXPECT_EQ(search->mapTo(rig.root, QPoint()).y(), add->mapTo(rig.root, QPoint()).y());
  QWidget* total = rig.screen->findChild<QWidget*>(u"summaryTotal"_s);
  QWidget* draft = rig.screen->findChild<QWidget*>(u"summaryDraft"_s);
  QWidget* success = rig.screen->findChild<QWidget*>(u"summarySuccess"_s);
  ASSERT_TRUE(total && draft && success);
  EXPECT_EQ(total->y(), draft->y());
  EXPECT_GT(success->y(), total->y());
}

TEST_P(AuditPhoneTest, KeyboardContrastAndPictures) {
  AuditScreenRig rig(GetParam());
  rig.audits->fill(25);
  rig.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.screen->cardsFading(); }, 5000));
  QScrollArea* column = rig.screen->scroller();
  // Returns the texts whose contrast is too low, so an empty list is the pass. It runs again at
  // the end of the column, where other cards and the paging bar are in view.
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_audit_phone_list"_s);

  // The filter bar first, then the cards: a card reached by keys scrolls into sight.
  rig.screen->search()->field()->input()->setFocus();
  QStringList walk;
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(walk, QStringList({u"auditStatusField"_s, u"auditWarehouseField"_s, u"auditAdd"_s,
                               u"auditList"_s}));
  QListView* list = rig.screen->list();
  // True when the whole current card lies between the top and the bottom of the column's viewport.
  // The list's own viewport would not do, because in this layout the column does the scrolling. An
  // invalid index counts as not shown.
  const auto cardShown = [&] {
    const QRect card = list->visualRect(list->currentIndex());
    const int cardTop = list->viewport()->mapTo(column->viewport(), card.topLeft()).y();
    return list->currentIndex().isValid() && cardTop >= 0 &&
           cardTop + card.height() <= column->viewport()->height();
  };
  for (int i = 0; i < 8; ++i) QTest::keyClick(list, Qt::Key_Down);
  ASSERT_TRUE(QTest::qWaitFor(cardShown, 2000)) << list->currentIndex().row();
  // Eight steps ending on row 8 mean that the list started from row 0: tabbing into it already
  // makes the first card current.
  EXPECT_EQ(list->currentIndex().row(), 8);
  EXPECT_GT(column->verticalScrollBar()->value(), 0);
  // Return opens the card reached.
  QTest::keyClick(list, Qt::Key_Return);
  // No route gate is set in this test, so the detail closes at once and the page starts loading
  // again straight away.
  ASSERT_EQ(rig.opened.size(), 1u);
  EXPECT_EQ(rig.opened.back().name, InventoryRouteName::auditDetail);
  // Past the cards, the paging bar: its controls in sight.
  QTest::keyClick(list, Qt::Key_Tab);
  QWidget* focused = QApplication::focusWidget();
  ASSERT_TRUE(rig.screen->pagination()->isAncestorOf(focused))
      << focused->objectName().toStdString();
  QCoreApplication::processEvents();
  const QRect box(focused->mapTo(column->viewport(), QPoint()), focused->size());
  // Part of the focused control in view is enough here; the cards above have to be visible in
  // full.
  EXPECT_TRUE(column->viewport()->rect().intersects(box)) << "scrolled to the bar";
  // The page read again after the detail closed.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return rig.holder->state().status != AuditStatus::loading; }, 3000));
  // Done only after the reload has ended, so the contrast check and the picture see the finished
  // cards and not a loading state.
  column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_audit_phone_end"_s);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, AuditPhoneTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace audit_screen_test
}  // namespace zelmora
