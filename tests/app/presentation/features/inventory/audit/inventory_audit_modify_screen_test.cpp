// The check sheet on "/audit/modify" over a real take holder, a recording repository and the
// shared warehouses: refused saves, what a save sends, editing, the warehouse change, the two
// layouts with the side panel, the counted-lines search, keys, contrast and pictures.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/presentation/features/inventory/audit/bloc/audit_detail_cubit.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_modify_screen.h"
#include "app/presentation/features/inventory/audit/widgets/audit_quick_add_widget.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_list.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_widget.h"
#include "app/presentation/features/inventory/audit/widgets/scan_panel.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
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
namespace audit_modify_screen_test {

using namespace audit_test;

// Runs the check sheet from an empty form to the write it sends, by keys, clicks and a few direct
// calls. Choosing a warehouse loads its stock, a scanned SKU adds a line, and a count is typed
// into the line's live editor. A save turns the lines into items with their differences. The rig
// opens the screen over real holders and recording repositories. One manual scheduler drives the
// typing pause, the folding and the toasts, while routes and popups are awaited in real time.
IngredientQuantityModel countedStock(const QString& id, const QString& name, double inStock) {
  return {.inStockQty = inStock,
          .ingredient = LostReportIngredientModel{.id = id, .name = name, .sku = u"SKU-"_s + id},
          .ingredientId = id,
          .measureUnitCode = u"kg"_s};
}

// Typed key by key with the character's text: QTest's key table has no key for "ể".
void typeUnicode(QWidget* into, const QString& text) {
  // One event for each UTF-16 unit, with the text carried by the event and the key left unknown. A
  // character outside the basic plane would arrive as two halves.
  for (QChar c : text)
    QTest::sendKeyEvent(QTest::Click, into, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Holders, repositories and scheduler are shared with the screen, so a test can read the state
// behind the form and decide when time passes.
struct FormRig {
  ScopedThrottleClock throttle;
  ScopedDesignScale scale;
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<RecordingAuditDetail> repository = std::make_shared<RecordingAuditDetail>();
  std::shared_ptr<AuditDetailCubit> holder = std::make_shared<AuditDetailCubit>(repository);
  std::shared_ptr<FixedWarehouses> stock = std::make_shared<FixedWarehouses>();
  std::shared_ptr<InventoryCubit> inventory = std::make_shared<InventoryCubit>(stock, nullptr);
  Navigator* root = new Navigator;
  // Turns null when the screen is deleted, which is how the tests see that the form has closed.
  QPointer<InventoryAuditModifyScreen> screen;

  // Without an id the form creates a take; with one it updates that take.
  explicit FormRig(std::optional<QString> id = std::nullopt, QSize size = QSize(1280, 800)) {
    stock->warehouses = {
        {.id = u"w1"_s, .name = u"Kho Trung Tâm"_s},
        {.id = u"w2"_s, .name = u"Kho Quận 1"_s},
        {.id = u"w3"_s, .name = u"Kho cũ"_s, .deletedAt = DateTime::parse("2026-01-01T00:00:00Z")}};
    runTask(inventory->getAllWarehouses());
    // Three lines here and one in w2: the different counts let a test tell by size which
    // warehouse's stock has been loaded.
    repository->stock[u"w1"_s] = {countedStock(u"A"_s, u"Cà phê hạt"_s, 5),
                                  countedStock(u"B"_s, u"Sữa tươi"_s, 2.5),
                                  countedStock(u"C"_s, u"Đường"_s, 1)};
    repository->stock[u"w2"_s] = {countedStock(u"D"_s, u"Trà xanh"_s, 4)};
    repository->stock[u"w3"_s] = repository->stock[u"w1"_s];
    ToastHost::setScheduler(timers);
    root->setStyleSheet(Theme::styleSheet());
    root->resize(size);
    // A phone's screen is built at its window's scale.
    if (AppHandler::instance().isSmallDevice()) zelmora_test::useWindowSize(root, size);
    // The page under the form, so there is something to return to when the form closes.
    root->open(std::make_unique<Route>(RouteSettings{u"/audit"_s}, [] { return new QWidget; }));
    root->open(std::make_unique<Route>(RouteSettings{InventoryRouteName::auditModify}, [this, id] {
      auto* page = new InventoryAuditModifyScreen(
          {.auditId = id, .audit = holder, .inventory = inventory, .timers = timers});
      screen = page;
      return page;
    }));
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(root));
    QCoreApplication::processEvents();
  }
  ~FormRig() {
    // The screen goes before the holders are closed and before the toast scheduler, which is set
    // for the whole class, is taken back.
    delete root;
    holder->close();
    inventory->close();
    ToastHost::setScheduler(nullptr);
  }
  // Meant for a form without counted lines: with some, the change first asks in a popup, which is
  // not answered here. The wait ends when the loaded lines are as many as the repository holds for
  // this id, so the id has to be one the rig has filled.
  void chooseWarehouse(const QString& id) {
    runTask(screen->onWarehouseChanged(id));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return holder->state().ingredientQuantities->size() == repository->stock[id].size();
        },
        2000));
    QCoreApplication::processEvents();
  }
  // The name field is shown only once a warehouse is chosen, so call chooseWarehouse() first. The
  // old text is replaced, not added to.
  void typeName(const QString& text) {
    QLineEdit* input = screen->nameField()->input();
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    typeUnicode(input, text);
  }
  // Takes the same way as a scan. The rig's SKUs are "SKU-" and the ingredient's id.
  void add(const QString& sku) { screen->quickAdd()->onSkuScanned(sku); }
  // The editor is fetched after editRow(), which makes this row the live one. The typed count is
  // still waiting for its pause on return; advance the timers or flush before reading it from the
  // holder.
  void count(int row, const QString& typed) {
    screen->lines()->editRow(row);
    QLineEdit* input = screen->lines()->liveEditor()->actualField()->input();
    input->selectAll();
    QTest::keyClicks(input, typed);
  }
  void press(QWidget* button) {
    // Moves the throttle clock on before each click, so two presses in a row both get past the
    // throttle.
    throttle.clock->advance(600ms);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QCoreApplication::processEvents();
  }
  // Gives all toasts as "title: message", so comparing the whole list also shows that there is no
  // second one.
  QStringList toasts() const {
    QStringList out;
    for (ToastWidget* toast : ToastHost::of(root)->toasts())
      out << toast->titleLabel()->fullText() + u": "_s + toast->messageLabel()->fullText();
    return out;
  }
  BasePopup* popup() const {
    return root->top() ? dynamic_cast<BasePopup*>(root->top()->widget()) : nullptr;
  }
  // Grabs the whole navigator and not just the screen, so popups and toasts are in the picture
  // too.
  void shoot(const QString& name) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    QDir().mkpath(binPath(u"screenshots"_s));
    zelmora_test::writePng(root->grab(), binPath(u"screenshots/"_s + name + u".png"_s));
  }
};

// In the "title: message" form that toasts() builds.
const QString kRefused = u"Error: Please fill in all required fields"_s;

TEST(InventoryAuditModifyScreenTest, SavesAreRefusedUntilEveryLineIsCounted) {
  FormRig rig;
  rig.shoot(u"audit_form_empty_1280x800"_s);
  rig.root->resize(960, 640);
  rig.shoot(u"audit_form_empty_960x640"_s);
  rig.root->resize(1280, 800);
  QCoreApplication::processEvents();
  EXPECT_TRUE(rig.screen->warehouseHint()->isVisible());
  EXPECT_FALSE(rig.screen->nameField()->isVisible()) << "only once a warehouse is chosen";
  for (ButtonContainer* button : {rig.screen->draftButton(), rig.screen->completedButton()}) {
    // Five seconds let the toast of the previous press go, so exactly one refusal is expected
    // after each press.
    rig.timers->advance(5s);
    rig.press(button);
    EXPECT_EQ(rig.toasts(), QStringList{kRefused}) << "an untouched form";
  }
  rig.chooseWarehouse(u"w1"_s);
  rig.typeName(u"Kiểm kho"_s);
  rig.timers->advance(5s);
  rig.press(rig.screen->completedButton());
  // A warehouse and a name are not enough: a save also needs at least one line.
  EXPECT_EQ(rig.toasts(), QStringList{kRefused}) << "no counted line";

  // Two lines, the second uncounted and hidden by the search: refused, the search emptied and
  // the uncounted line's field focused with its message.
  rig.add(u"SKU-A"_s);
  rig.add(u"SKU-B"_s);
  rig.count(0, u"3"_s);
  // Matches "Cà phê hạt" without regard to case and hides "Sữa tươi", the line that has no count
  // yet.
  typeUnicode(rig.screen->linesSearch()->input(), u"cà phê"_s);
  ASSERT_EQ(rig.screen->lines()->model()->rowCount(), 1);
  rig.timers->advance(5s);
  rig.press(rig.screen->draftButton());
  EXPECT_EQ(rig.toasts(), QStringList{kRefused});
  // Refused before anything is sent: the repository has seen no write.
  EXPECT_TRUE(rig.repository->creates.empty());
  EXPECT_TRUE(rig.screen->linesSearch()->input()->text().isEmpty());
  EXPECT_EQ(rig.screen->lines()->model()->rowCount(), 2);
  EXPECT_EQ(rig.screen->lines()->liveRow(), 1);
  // Fetched only after the refusal, because the refusal makes the editor of row 1 the live one.
  IngredientItemModifierWidget* live = rig.screen->lines()->liveEditor();
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), live->actualField()->input());
  EXPECT_EQ(live->actualField()->errorText(), u"Please enter value"_s);
  rig.shoot(u"audit_form_refused_1280x800"_s);
  rig.root->resize(960, 640);
  rig.shoot(u"audit_form_refused_960x640"_s);
}

TEST(InventoryAuditModifyScreenTest, ASaveSendsEveryLineWithItsDifferenceAndClosesTheForm) {
  struct Case {
    const char* what;
    std::optional<QString> id;
    bool draft;
    StatusAuditEnum status;
    QString toast;
  };
  const std::vector<Case> cases = {
      {"create a draft", std::nullopt, true, StatusAuditEnum::draft,
       u"Success: Create successfully"_s},
      {"create completed", std::nullopt, false, StatusAuditEnum::success,
       u"Success: Create successfully"_s},
      {"update completed", u"au1"_s, false, StatusAuditEnum::success,
       u"Success: Update successfully"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormRig rig(c.id);
    rig.chooseWarehouse(u"w1"_s);
    // The blanks around the name are kept on purpose: the summary trims them for display, while
    // the write carries the text as typed.
    rig.typeName(u" Kiểm kho "_s);
    EXPECT_EQ(rig.screen->summaryTitle()->text(), u"Kiểm kho"_s) << "shown trimmed";
    rig.add(u"SKU-A"_s);
    rig.add(u"SKU-B"_s);
    rig.count(0, u"3"_s);
    // Lets the first count's pause run out, so only the second count is still waiting when the
    // button is pressed.
    rig.timers->advance(300ms);
    // The last count typed 100 ms before the press: still waiting for its pause.
    rig.count(1, u"2.5"_s);
    // 100 of the 300 ms have passed, so the 2.5 reaches the write only if the save applies the
    // waiting value first.
    rig.timers->advance(100ms);
    CoroGate gate;
    // The gate holds the write open, so the second press comes while the first request is still
    // running.
    rig.repository->writeGate = &gate;
    ButtonContainer* button = c.draft ? rig.screen->draftButton() : rig.screen->completedButton();
    rig.press(button);
    rig.press(button);  // the overlay takes the second press
    // Taken out before the gate opens, so no later write waits on a gate that lives only for this
    // case.
    rig.repository->writeGate = nullptr;
    gate.open();
    QCoreApplication::processEvents();
    // The id decides which list is filled; the other one has to stay empty.
    const auto& writes = c.id ? rig.repository->updates : rig.repository->creates;
    ASSERT_EQ(writes.size(), 1u) << "one request for two presses";
    EXPECT_TRUE((c.id ? rig.repository->creates : rig.repository->updates).empty());
    const RecordedWrite& sent = writes[0];
    EXPECT_EQ(sent.id, c.id.value_or(QString()));
    EXPECT_EQ(sent.name, u" Kiểm kho "_s) << "as typed";
    EXPECT_EQ(sent.status, c.status);
    EXPECT_EQ(sent.warehouseId, u"w1"_s);
    ASSERT_EQ(sent.items.size(), 2u);
    // The difference is the count less the stock: 3 - 5 = -2. For the second line it is 2.5 - 2.5
    // = 0, which is sent as 0 and not left out.
    EXPECT_EQ(sent.items[0], (InventoryAuditItemModel{.ingredientId = u"A"_s,
                                                      .inStockQty = 5,
                                                      .actualQty = 3,
                                                      .differenceQty = -2,
                                                      .measureUnitCode = u"kg"_s}));
    EXPECT_EQ(sent.items[1].actualQty, 2.5);
    EXPECT_EQ(sent.items[1].differenceQty, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.screen.isNull(); }, 2000)) << "closed";
    // The toasts are read from the navigator, so the message is still there after the form has
    // gone.
    EXPECT_EQ(rig.toasts(), QStringList{c.toast});
  }
  // A refused write keeps the form and says so.
  FormRig rig;
  // The repository now answers the write with a refusal.
  rig.repository->writeAnswer = false;
  rig.chooseWarehouse(u"w1"_s);
  rig.typeName(u"Kiểm kho"_s);
  rig.add(u"SKU-C"_s);
  rig.count(0, u"1"_s);
  rig.press(rig.screen->completedButton());
  EXPECT_EQ(rig.toasts(), QStringList{u"Error: Create failed"_s});
  EXPECT_FALSE(rig.screen.isNull());
  // The loader has to go after a failure as well, or it would cover the form that was kept for
  // another try.
  EXPECT_FALSE(rig.screen->loaderVisible());
  EXPECT_EQ(auditItemsOf({{.inStockQty = 4, .measureUnitCode = u"g"_s, .ingredientId = u"X"_s}}),
            (std::vector<InventoryAuditItemModel>{{.ingredientId = u"X"_s,
                                                   .inStockQty = 4,
                                                   .actualQty = 0,
                                                   .differenceQty = -4,
                                                   .measureUnitCode = u"g"_s}}))
      << "an uncounted line is sent as 0 (never reached through the form)";
}

TEST(InventoryAuditModifyScreenTest, EditingShowsTheStoredNameAndADeletedWarehouseKeepsItsId) {
  // w1 is live and w3 deleted, with the same stock and the same stored take otherwise.
  for (const QString& warehouse : {u"w1"_s, u"w3"_s}) {
    SCOPED_TRACE(warehouse.toStdString());
    FormRig rig(u"au1"_s);
    rig.repository->audit = InventoryAuditModel{
        .id = u"au1"_s,
        .name = u"Kiểm kho tháng 3"_s,
        .warehouseId = warehouse,
        .inventoryAuditItems = std::vector<InventoryAuditItemModel>{{.ingredientId = u"A"_s,
                                                                     .inStockQty = 5,
                                                                     .actualQty = 4,
                                                                     .measureUnitCode = u"kg"_s}},
        .status = u"draft"_s};
    // The form is already open when the take is read, so it has to fill its fields from the
    // holder's new state and not only while it is built.
    runTask(rig.holder->getInventoryAudit(u"au1"_s));
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.screen->nameField()->input()->text(), u"Kiểm kho tháng 3"_s);
    const bool deleted = warehouse == u"w3"_s;
    // A deleted warehouse cannot be selected by name, so the select falls back to its hint and the
    // subtitle to "Select warehouse".
    EXPECT_EQ(rig.screen->warehouseSelect()->showsHint(), deleted);
    EXPECT_EQ(rig.screen->summarySubtitle()->text(),
              (deleted ? u"Select warehouse"_s : u"Kho Trung Tâm"_s) + u" • 1 items"_s);
    rig.press(rig.screen->draftButton());
    ASSERT_EQ(rig.repository->updates.size(), 1u);
    // The id is sent back unchanged even where the form shows no name for it, so saving does not
    // detach the take from its warehouse.
    EXPECT_EQ(rig.repository->updates[0].warehouseId, warehouse);
    EXPECT_EQ(rig.repository->updates[0].name, u"Kiểm kho tháng 3"_s);
  }
}

// Another warehouse, or none, drops the counted lines: asked first, and "Cancel" keeps both.
TEST(InventoryAuditModifyScreenTest, AnotherWarehouseOrNoneWithCountedLinesAsksFirst) {
  FormRig rig;
  // Without a value the target stands for clearing the warehouse.
  for (const std::optional<QString>& target :
       {std::optional<QString>(u"w2"_s), std::optional<QString>()}) {
    // "Cancel" runs first and leaves w1 and its line, so "Confirm" starts from the same state.
    // After "Confirm" the next target sets both up again.
    for (const char* button : {"cancelButton", "confirmButton"}) {
      SCOPED_TRACE(target.value_or(u"none"_s).toStdString() + " " + button);
      // Reached on the first round and after a confirmed change, when no lines are left, so this
      // choice does not ask.
      if (rig.holder->warehouseId() != u"w1"_s) rig.chooseWarehouse(u"w1"_s);
      if (rig.holder->state().selectedIngredientQuantities->empty()) {
        rig.add(u"SKU-A"_s);
        rig.count(0, u"3"_s);
        // Applies the typed 3 at once, so that it can be found unchanged in the holder after
        // "Cancel".
        rig.screen->lines()->flush();
      }
      ASSERT_EQ(rig.holder->state().selectedIngredientQuantities->size(), 1u);
      bool ended = false;
      // The lambda captures nothing and takes what it needs as parameters: those live in the
      // coroutine's frame, while captures would live in the lambda object. The rig and the flag
      // are references and have to outlast the task.
      auto change = [](FormRig& r, std::optional<QString> id, bool& done) -> QCoro::Task<> {
        co_await r.screen->onWarehouseChanged(std::move(id));
        done = true;
      };
      // Runs up to the question and stays suspended there, so the test can answer the popup while
      // the change is waiting.
      QCoro::Task<> task = change(rig, target, ended);
      ASSERT_TRUE(QTest::qWaitFor([&] { return rig.popup() != nullptr; }, 2000));
      EXPECT_EQ(rig.popup()->findChild<ThemedLabel*>(u"confirmMessage"_s)->text(),
                u"Change the warehouse? The counted lines will be removed, since their stock "
                u"figures belong to the current warehouse."_s);
      // Watches the popup's deletion, since the popup is gone some time after its button was
      // pressed.
      QPointer<BasePopup> popup = rig.popup();
      rig.press(popup->findChild<ButtonContainer*>(QString::fromLatin1(button)));
      // Two separate ends are awaited, the change itself and the popup's removal, so that nothing
      // of this round is left for the next one.
      ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 3000));
      ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 3000));
      QCoreApplication::processEvents();
      if (QString::fromLatin1(button) == u"cancelButton"_s) {
        EXPECT_EQ(rig.holder->warehouseId(), u"w1"_s);
        EXPECT_EQ(rig.holder->state().selectedIngredientQuantities->size(), 1u);
        EXPECT_EQ(rig.holder->state().selectedIngredientQuantities->front().actualQty, 3);
        EXPECT_EQ(rig.screen->warehouseSelect()->selectedLabel(), u"Kho Trung Tâm"_s);
      } else {
        // Both sides are optional, so the same line covers w2 and the cleared warehouse.
        EXPECT_EQ(rig.holder->warehouseId(), target);
        EXPECT_TRUE(rig.holder->state().selectedIngredientQuantities->empty());
        // w2 has one stock line, and without a warehouse the stock has to be empty as well.
        const std::size_t stockLines = target ? 1 : 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rig.holder->state().ingredientQuantities->size() == stockLines; }, 2000));
      }
    }
  }
}

// Escape with lines not saved asks before leaving; without any it leaves at once.
TEST(InventoryAuditModifyScreenTest, EscapeWithUnsavedLinesAsksBeforeItLeaves) {
  {
    // Its own block, so this rig is gone before the next one sets the shared toast scheduler. A
    // chosen warehouse alone does not count as something to lose.
    FormRig rig;
    rig.chooseWarehouse(u"w1"_s);
    QTest::keyClick(rig.screen, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.screen.isNull(); }, 3000)) << "nothing to lose";
  }
  FormRig rig;
  rig.chooseWarehouse(u"w1"_s);
  rig.add(u"SKU-A"_s);
  rig.count(0, u"3"_s);
  // The count is applied now, so no typing pause is left over when Escape arrives.
  rig.screen->lines()->flush();
  // "Cancel" first, because it keeps the form that the second round then leaves.
  for (const char* button : {"cancelButton", "confirmButton"}) {
    SCOPED_TRACE(button);
    QTest::keyClick(rig.screen, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.popup() != nullptr; }, 2000));
    EXPECT_EQ(rig.popup()->findChild<ThemedLabel*>(u"confirmMessage"_s)->text(),
              u"Leave the stock take? The counted lines that are not saved will be lost."_s);
    QPointer<BasePopup> popup = rig.popup();
    rig.press(popup->findChild<ButtonContainer*>(QString::fromLatin1(button)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 3000));
    if (QString::fromLatin1(button) == u"cancelButton"_s) {
      // Stops the test if the form has gone, because the next round would send its key to a null
      // screen.
      ASSERT_FALSE(rig.screen.isNull());
      EXPECT_EQ(rig.holder->state().selectedIngredientQuantities->size(), 1u);
    } else {
      EXPECT_TRUE(QTest::qWaitFor([&] { return rig.screen.isNull(); }, 3000));
    }
  }
}

TEST(InventoryAuditModifyScreenTest, TheLayoutFollowsTheWidthAndTheSidePanelOpensFromTheList) {
  {
    // 600 is the first width with the panels side by side; 599 below is the last one that stacks
    // them.
    FormRig rig(std::nullopt, QSize(600, 800));
    rig.chooseWarehouse(u"w1"_s);
    EXPECT_FALSE(rig.screen->isNarrow()) << "600 is side by side";
    EXPECT_NE(rig.screen->quickAdd()->searchPanel(), nullptr);
  }
  FormRig rig(std::nullopt, QSize(599, 800));
  rig.chooseWarehouse(u"w1"_s);
  ASSERT_TRUE(rig.screen->isNarrow());
  EXPECT_EQ(rig.screen->quickAdd()->searchPanel(), nullptr) << "the scan row only";
  // In the stacked layout the search panel is missing, and this button is the way to the stock
  // list.
  ButtonContainer* list = rig.screen->quickAdd()->scanPanel()->listButton();
  ASSERT_NE(list, nullptr);
  rig.press(list);
  ASSERT_NE(rig.screen->sidePanel(), nullptr);
  EXPECT_NEAR(rig.screen->sidePanel()->width(), 360, 1);
  // A pick in the side panel adds the line; Escape closes the panel.
  rig.screen->sideQuickAdd()->toggleTile(1);
  EXPECT_EQ(rig.holder->state().selectedIngredientQuantities->size(), 1u);
  rig.shoot(u"audit_form_stacked_side_panel_599x800"_s);
  rig.screen->sideQuickAdd()->searchField()->input()->setFocus();
  // Sent from inside the search field, so the key has to reach the panel. If it went on to the
  // form, the unsaved line would bring up the question about leaving.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(rig.screen->sidePanel(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), rig.screen->quickAdd()->scanPanel()->field()->input());
  // Wider again: side by side, no side panel.
  rig.root->resize(960, 640);
  QCoreApplication::processEvents();
  EXPECT_FALSE(rig.screen->isNarrow());
}

// Typing in the lines' search rebuilds the list under an open editor: the letters stay in the
// search.
TEST(InventoryAuditModifyScreenTest, TheLinesSearchKeepsTheFocusWhileTyping) {
  FormRig rig;
  rig.chooseWarehouse(u"w1"_s);
  rig.add(u"SKU-A"_s);
  rig.add(u"SKU-B"_s);
  // Opens an editor on the first row, the one the search is about to take away.
  rig.count(0, u"3"_s);
  QLineEdit* input = rig.screen->linesSearch()->input();
  input->setFocus();
  // Case is ignored but accents are not, so "s" leaves only "Sữa tươi" and "su" leaves nothing.
  // The row under the open editor disappears with the first letter, and the other two still have
  // to reach the search.
  QTest::keyClicks(input, u"sua"_s);
  EXPECT_EQ(QApplication::focusWidget(), input);
  EXPECT_EQ(input->text(), u"sua"_s);
}

TEST(InventoryAuditModifyScreenTest, TheLinesSearchComparesNamesOnlyAndTheBadgeCountsAll) {
  FormRig rig;
  rig.chooseWarehouse(u"w1"_s);
  rig.add(u"SKU-A"_s);
  rig.add(u"SKU-B"_s);
  struct Case {
    const char* typed;
    int listed;
  };
  // "CÀ" finds "Cà phê hạt" although the case differs, "ca" finds nothing because the accent
  // counts, and a SKU is not searched. An empty text lists both lines again.
  for (const Case& c : {Case{"CÀ", 1}, Case{"ca", 0}, Case{"SKU-A", 0}, Case{"", 2}}) {
    SCOPED_TRACE(c.typed);
    QLineEdit* input = rig.screen->linesSearch()->input();
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    // The accented case is stored as UTF-8, so reading it as Latin-1 would give two wrong
    // characters.
    typeUnicode(input, QString::fromUtf8(c.typed));
    EXPECT_EQ(rig.screen->lines()->model()->rowCount(), c.listed);
    EXPECT_EQ(rig.screen->emptyLines()->isVisible(), c.listed == 0);
    // The badge counts the lines of the take and not those listed, so it stays at 2 even when the
    // search finds none.
    EXPECT_EQ(rig.screen->linesBadge()->text(), u"2"_s);
  }
}

TEST(InventoryAuditModifyScreenTest, TheSetUpFieldsCrossFadeOnTheFormsTimer) {
  FormRig rig;
  rig.chooseWarehouse(u"w1"_s);
  rig.typeName(u"Kiểm kho"_s);
  QWidget* fields = rig.screen->fields();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fields->height() > 0; }, 2000));
  // The open height, measured before any folding, for comparison while the fields shrink and after
  // they have opened again.
  const int full = fields->height();
  // No value when the widget carries no effect. The callers then compare -1, which no opacity can
  // be, so a missing effect fails the check.
  const auto opacity = [&]() -> std::optional<double> {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(fields->graphicsEffect());
    return effect ? std::optional(effect->opacity()) : std::nullopt;
  };
  // Folding fades the fields out and shrinks them, hidden only once the 180 ms are over.
  QTest::keyClick(rig.screen->nameField()->input(), Qt::Key_Return);
  rig.timers->advance(96ms);
  QCoreApplication::processEvents();
  EXPECT_TRUE(fields->isVisible());
  // The opacity falls in a straight line: after 96 of 180 ms it is 1 - 96 / 180, about 0.467.
  EXPECT_NEAR(opacity().value_or(-1), 1 - 96.0 / 180, 1e-6);
  EXPECT_LT(fields->height(), full);
  // 96 + 83 = 179 ms, still visible; the next millisecond completes the 180.
  rig.timers->advance(83ms);
  EXPECT_TRUE(fields->isVisible());
  rig.timers->advance(1ms);
  EXPECT_FALSE(fields->isVisible());
  EXPECT_EQ(opacity(), std::nullopt);
  // Opening shows them at once from nothing; opening and folding again half way runs back
  // from where it stands.
  rig.screen->summaryRow()->setFocus();
  QTest::keyClick(rig.screen->summaryRow(), Qt::Key_Return);
  EXPECT_TRUE(fields->isVisible());
  EXPECT_NEAR(opacity().value_or(-1), 0, 1e-6);
  // Opened for 64 ms only, so folding needs the same 64 ms back: visible after 63, hidden after
  // one more. A full 180 ms would mean that it started again from the top.
  rig.timers->advance(64ms);
  QTest::keyClick(rig.screen->summaryRow(), Qt::Key_Return);
  rig.timers->advance(63ms);
  EXPECT_TRUE(fields->isVisible());
  rig.timers->advance(1ms);
  EXPECT_FALSE(fields->isVisible());
  QTest::keyClick(rig.screen->summaryRow(), Qt::Key_Return);
  rig.timers->advance(InventoryAuditModifyScreen::kFieldsFade);
  QCoreApplication::processEvents();
  EXPECT_EQ(opacity(), std::nullopt) << "a settled view carries no effect";
  // This is Qt's default maximum, so the height limit of the animation has been lifted and the
  // fields can grow with the layout again.
  EXPECT_EQ(fields->maximumHeight(), QWIDGETSIZE_MAX);
  EXPECT_EQ(fields->height(), full);
}

TEST(InventoryAuditModifyScreenTest, KeyboardHeaderFoldContrastAndPictures) {
  FormRig rig;
  rig.chooseWarehouse(u"w1"_s);
  EXPECT_TRUE(rig.screen->metadataExpanded()) << "a warehouse alone does not fold";
  // Typing alone does not fold; Return on a complete name does.
  rig.typeName(u"Kiểm kho"_s);
  EXPECT_TRUE(rig.screen->fields()->isVisible());
  // Return folds because both a warehouse and a name are set by now.
  QTest::keyClick(rig.screen->nameField()->input(), Qt::Key_Return);
  EXPECT_FALSE(rig.screen->metadataExpanded());
  rig.timers->advance(InventoryAuditModifyScreen::kFieldsFade);
  EXPECT_FALSE(rig.screen->fields()->isVisible());
  EXPECT_EQ(rig.screen->summarySubtitle()->text(), u"Kho Trung Tâm • 0 items"_s);
  rig.screen->summaryRow()->setFocus();
  QTest::keyClick(rig.screen->summaryRow(), Qt::Key_Return);
  EXPECT_TRUE(rig.screen->fields()->isVisible()) << "the summary row opens it again";
  // The fields are open again at this point, which the Tab walk below needs: hidden widgets do not
  // take the focus.
  rig.add(u"SKU-A"_s);
  rig.count(0, u"4"_s);
  rig.screen->lines()->flush();

  // Tab: warehouse, name, scan field, (QR button, search, tiles), lines search, lines, buttons.
  std::vector<QWidget*> order = {rig.screen->warehouseSelect()->field(),
                                 rig.screen->nameField()->input(),
                                 rig.screen->quickAdd()->scanPanel()->field()->input(),
                                 rig.screen->quickAdd()->scanPanel()->cameraButton(),
                                 rig.screen->quickAdd()->searchField()->input(),
                                 rig.screen->quickAdd()->tiles(),
                                 rig.screen->linesSearch()->input(),
                                 rig.screen->lines()->view()};
  order.front()->setFocus(Qt::TabFocusReason);
  for (std::size_t i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
  }
  rig.screen->completedButton()->setFocus(Qt::TabFocusReason);
  // The two buttons are checked from the end: one step back from "completed" has to reach "draft".
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), rig.screen->draftButton());

  EXPECT_GE(contrastRatio(AppColors::text, AppColors::disabled), 4.5);
  EXPECT_GE(contrastRatio(AppColors::surface, AppColors::primary), 4.5);
  EXPECT_GE(contrastRatio(AppColors::text, AppColors::primaryLight), 4.5);
  EXPECT_GE(contrastRatio(AppColors::secondaryText, AppColors::primaryLight), 4.5);
  EXPECT_GE(contrastRatio(AppColors::secondaryText, AppColors::background), 4.5);
  rig.shoot(u"audit_form_counted_1280x800"_s);
  rig.root->resize(960, 640);
  QCoreApplication::processEvents();
  rig.shoot(u"audit_form_counted_960x640"_s);
  rig.root->resize(599, 640);
  // The stacked layout has to be in place before its list button is asked for and pressed.
  QCoreApplication::processEvents();
  rig.press(rig.screen->quickAdd()->scanPanel()->listButton());
  rig.shoot(u"audit_form_side_panel_599x640"_s);
}

// The compact layout is a member of the fixture, so it is set before the test body builds its rig
// and stays until the rig is gone. The rig needs this order, since it asks for a small device
// while it is built.
class AuditFormPhoneTest : public ::testing::TestWithParam<QSize> {
 protected:
  zelmora_test::ScopedCompactLayout compact;
};

// The side panel takes 88 % of the phone's width; it opens from the list button by key or tap,
// Escape and a pick close it, and the focus comes back to the button.
TEST_P(AuditFormPhoneTest, TheSidePanelTakesMostOfTheWidthAndGivesTheFocusBack) {
  FormRig rig(std::nullopt, GetParam());
  rig.chooseWarehouse(u"w1"_s);
  ASSERT_TRUE(rig.screen->isNarrow());
  ButtonContainer* list = rig.screen->quickAdd()->scanPanel()->listButton();
  ASSERT_NE(list, nullptr);
  const int window = rig.root->width();
  // 88 % of the window, but leaving at least 16 scaled units free beside the panel. At a scale of
  // 1 a window 360 wide gives min(317, 344) = 317.
  const int expected = std::min(qRound(window * 0.88), window - Scale::px(Scale::w(16)));

  // By key: the button focused, Return.
  list->setFocus(Qt::TabFocusReason);
  QTest::keyClick(list, Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_NE(rig.screen->sidePanel(), nullptr);
  EXPECT_EQ(rig.screen->sidePanel()->width(), expected);
  // QRect::right() is the last column inside the rectangle, hence the 1 taken off the width.
  EXPECT_EQ(rig.screen->sidePanel()->geometry().right(), rig.screen->width() - 1) << "at the right";
  // The focus moves into the panel first, so its return to the button after Escape is a real move.
  rig.screen->sideQuickAdd()->searchField()->input()->setFocus();
  // Every tile within the panel: nothing scrolls sideways.
  QListView* tiles = rig.screen->sideQuickAdd()->tiles();
  ASSERT_GT(tiles->model()->rowCount(), 0);
  EXPECT_LE(tiles->visualRect(tiles->model()->index(0, 0)).right(), tiles->viewport()->width());
  EXPECT_FALSE(tiles->horizontalScrollBar()->isVisible());
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_audit_form_phone_panel"_s);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(rig.screen->sidePanel(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), list) << "back on the button";
  // Closing with Escape picks nothing, so the second half starts from an empty list.
  EXPECT_TRUE(rig.holder->state().selectedIngredientQuantities->empty());

  // A pick closes it on the phone, with the line added and the focus on the button.
  list->setFocus(Qt::TabFocusReason);
  rig.press(list);
  ASSERT_NE(rig.screen->sidePanel(), nullptr);
  // Again the focus is put inside the panel, this time on the tiles, before the pick takes the
  // panel away.
  rig.screen->sideQuickAdd()->tiles()->setFocus();
  rig.screen->sideQuickAdd()->toggleTile(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.screen->sidePanel(), nullptr) << "a pick closes it";
  ASSERT_EQ(rig.holder->state().selectedIngredientQuantities->size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), list);
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_audit_form_phone_picked"_s);
}

// Runs the test once for each phone window size, with the size in the name of the run.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, AuditFormPhoneTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace audit_modify_screen_test
}  // namespace zelmora
