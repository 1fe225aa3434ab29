/*
 * Tests a whole order-edit row together with the sheet that voids a line, from the tap to the
 * changed order. A row asks for approval where needed, opens a modal or sends an event; the sheet
 * checks quantity and reason and then changes the order in the bloc. The tests therefore load an
 * order first, act on widgets built from its lines, and read the line again from the bloc. Widgets
 * hold the line they were given, so some tests use an outdated one on purpose. Approval, modals
 * and server answers come from the rig's test doubles.
 */
#include "app/presentation/features/cart/widgets/order_edit_item_widget.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>

#include <stdexcept>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/widgets/confirm_remove_item_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/order_edit_item_parts.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/widgets/order/refund_ingredient_linked_group_widget.h"
#include "app/presentation/widgets/order/refund_quantity_input.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::cart_view_test {
namespace {

using order_test::orderLine;
using order_test::placedOrder;

// Stock tracking is what makes the sheet offer to return units to stock.
OrderItem trackedLine(const char* id, std::int64_t qty) {
  OrderItem line = orderLine(id, "tea", qty, 30000);
  line.isInventoryTracking = true;
  return line;
}

// A tracked combo: two syrups (tracked) and a cup (not) per unit.
OrderItem comboLine() {
  OrderItem line = orderLine("l1", "tea", 3, 50000);
  line.productType = ProductType::bundle;
  line.isInventoryTracking = true;
  OrderLinkProduct syrup, cup;
  syrup.id = qs("syrup");
  // Linked quantities count per combo. Voiding three combos can return up to 3 x 2 = 6 syrups,
  // voiding one only 2.
  syrup.qty = 2;
  syrup.isInventoryTracking = true;
  cup.id = qs("cup");
  cup.qty = 1;
  OrderLinkedProductGroup group;
  group.id = qs("g1");
  group.linkedProducts = {syrup, cup};
  line.linkedProductGroups = std::vector{group};
  return line;
}

OrderItem billableLine() {
  OrderItem line = orderLine("l2", "cake", 1, 6000);
  line.productType = ProductType::billable;
  return line;
}

// Three large teas, one of them voided in this edit for `reason`, beside one cake.
Order partlyVoidedTea(const char* reason) {
  // Leaves 3 - 1 = 2 units active, so the same line can be shown both as an active row and as a
  // voided one.
  Order o = placedOrder();
  o.orderItems[0] = order_test::teaLine();
  o.orderItems[0].qty = 3;
  o.orderItems[0].deleteQty = 1;
  o.orderItems[0].reason = qs(reason);
  return o;
}

class OrderEditItemTest : public CartViewRig {
 protected:
  // Runs before the rig is torn down, while the root still exists. Open sheets are closed and
  // their pending events handled first, then the language goes back to English, because the locale
  // settings are one shared instance that later tests would inherit.
  ~OrderEditItemTest() override {
    while (root->depth() > 1) root->pop();
    QApplication::processEvents();
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
  }

  // Hands over the rig's own cart, user and bloc, so what the sheet changes is what the test
  // reads.
  SaleHolders holders() const {
    SaleHolders h;
    h.cart = cart;
    h.user = user;
    h.order = bloc;
    return h;
  }
  OrderEditItemWidget* row(const OrderItem& line, bool voided = false) {
    return mount(new OrderEditItemWidget(deps(), line, voided));
  }
  // Looks the line up again on each call, so a check after an event sees the updated line. Copy
  // the result to keep an earlier state.
  const OrderItem& stored(int index = 0) const { return order().orderItems[index]; }

  // Opens the void sheet over the page as the hub does; its outcome tells how it closed.
  ConfirmRemoveItemBottomSheet* openSheet(const OrderItem& line) {
    // The window has to be shown and active first, since focus and key handling depend on it.
    // Returns null when the top level is not a modal frame, so callers assert the result before
    // using it.
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(root));
    // The task is only started here. It finishes when the sheet closes, which leaves the test free
    // to work with the sheet in between.
    sheetOutcome = zelmora_test::start(MainModal::showVoidItemModal(page, holders(), line));
    auto* frame = dynamic_cast<ModalFrame*>(root->top()->widget());
    if (!frame) return nullptr;
    // The frame carries a graphics effect while it is opening; waiting for it to go means that
    // clicks and pictures meet the finished sheet.
    EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->graphicsEffect() == nullptr; }, 2000));
    QApplication::processEvents();
    return frame->findChild<ConfirmRemoveItemBottomSheet*>();
  }
  static void step(QuantityGroupWidget* group, bool plus) {
    auto* button = (plus ? group->input()->plus() : group->input()->minus());
    QTest::mouseClick(button->findChild<InkwellWidget*>(), Qt::LeftButton);
  }
  // The newest toast's message and whether it has a title.
  std::pair<QString, bool> lastToast() const {
    // The front toast is the newest. With no toast the result is "(none)", which shows up as a
    // readable mismatch instead of a crash.
    ToastHost* host = ToastHost::of(page);
    if (!host || host->toasts().empty()) return {qs("(none)"), false};
    ToastWidget* toast = host->toasts().front();
    return {toast->messageLabel()->fullText(), toast->titleLabel() != nullptr};
  }

  // Two optionals are nested here: the outer one is filled once the task has returned, and the
  // inner one is true after a void and empty when the sheet was closed without one.
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> sheetOutcome;
};

// Three units with one already voided leave two. The sheet starts at 1, a minus keeps it there,
// and two pluses only reach 2. Confirming adds those 2 to the earlier 1, so the stored count is 3
// and nothing remains.
TEST_F(OrderEditItemTest, TheSheetStepsWithinWhatIsLeftAndAFullVoidLeavesTheActiveSection) {
  Order o = placedOrder();
  o.orderItems[0].qty = 3;
  o.orderItems[0].deleteQty = 1;
  ASSERT_EQ(load(o), qs("none"));
  auto* sheet = openSheet(stored());
  ASSERT_NE(sheet, nullptr);
  auto* frame = dynamic_cast<BaseBottomSheet*>(root->top()->widget());
  ASSERT_NE(frame, nullptr);
  QStringList titles;
  for (auto* l : frame->titleRow()->findChildren<QLabel*>()) titles << l->text();
  EXPECT_TRUE(titles.contains(qs("Confirm void item"))) << titles.join(qs("|")).toStdString();
  EXPECT_EQ(sheet->returnGroup(), nullptr) << "an untracked line returns no stock";
  EXPECT_EQ(sheet->ingredients(), nullptr);
  step(sheet->quantityGroup(), false);
  EXPECT_EQ(sheet->quantity(), 1) << "never below 1";
  step(sheet->quantityGroup(), true);
  step(sheet->quantityGroup(), true);
  EXPECT_EQ(sheet->quantity(), 2) << "never past the units not yet voided";
  EXPECT_EQ(sheet->quantityGroup()->input()->text(), qs("2"));
  // Return on the sheet itself confirms, without a focused button.
  QTest::keyClick(sheet, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([this] { return sheetOutcome->done; }, 2000));
  ASSERT_TRUE(sheetOutcome->value);
  EXPECT_EQ(*sheetOutcome->value, std::optional<bool>(true));
  EXPECT_EQ(stored().deleteQty, 3);
  // No reason was picked in this test, so this is the one the sheet starts with.
  EXPECT_EQ(stored().reason, qs("No response from customer"));
  EXPECT_EQ(BottomOrderItemWidget::remaining(stored()), 0);
}

// The stock return can never exceed the voided units. With three voided, two taps bring the return
// to 2; lowering the void to 1 pulls it down to 1 along with its shown text.
TEST_F(OrderEditItemTest, LoweringTheQuantityLowersTheStockReturns) {
  ASSERT_EQ(load(), qs("none"));
  auto* sheet = mount(new ConfirmRemoveItemBottomSheet(trackedLine("l1", 3), bloc));
  ASSERT_NE(sheet->returnGroup(), nullptr);
  sheet->onChangeQty(3);
  // A value out of range is ignored, not cut to the limit: asking for 4 of three leaves 0 and not
  // 3.
  sheet->onChangeQtyIngredient(4);
  EXPECT_EQ(sheet->returnQuantity(), 0) << "not more than the voided units";
  step(sheet->returnGroup(), true);
  step(sheet->returnGroup(), true);
  EXPECT_EQ(sheet->returnQuantity(), 2);
  sheet->onChangeQty(1);
  EXPECT_EQ(sheet->returnQuantity(), 1);
  EXPECT_EQ(sheet->returnGroup()->input()->text(), qs("1"));
  EXPECT_EQ(lowContrastTexts(sheet), QStringList());

  auto* combo = mount(new ConfirmRemoveItemBottomSheet(comboLine(), bloc));
  EXPECT_EQ(combo->returnGroup(), nullptr) << "a bundle returns per product";
  ASSERT_NE(combo->ingredients(), nullptr);
  EXPECT_EQ(combo->ingredients()->inputFor(qs("g1"), qs("cup")), nullptr) << "untracked";
  combo->onChangeQty(3);
  auto* syrup = combo->ingredients()->inputFor(qs("g1"), qs("syrup"));
  ASSERT_NE(syrup, nullptr);
  // Five taps stay under the limit of 3 x 2 = 6, so all of them count. Lowering the void to one
  // combo then cuts the 5 to 1 x 2 = 2.
  for (int i = 0; i < 5; ++i)
    QTest::mouseClick(syrup->plus()->findChild<InkwellWidget*>(), Qt::LeftButton);
  EXPECT_EQ(combo->linkedGroups()[0].linkedProducts[0].qtyRefundIngredient, 5);
  combo->onChangeQty(1);
  EXPECT_EQ(combo->linkedGroups()[0].linkedProducts[0].qtyRefundIngredient, 2)
      << "capped at the product's 2 per unit";
}

// Runs through three refusals, a blank reason, too many units and an unknown line, and then
// confirms on the same sheet to show that it stayed usable.
TEST_F(OrderEditItemTest, RefusedConfirmsKeepTheSheetOpenWithTheirMessage) {
  Order o = placedOrder();
  o.orderItems[0].qty = 3;
  ASSERT_EQ(load(o), qs("none"));
  // A copy and not a reference, as the order changes below while the sheet goes on with the old
  // quantities.
  const OrderItem before = stored();

  auto* sheet = openSheet(before);
  ASSERT_NE(sheet, nullptr);
  click(sheet->findChild<CheckboxFieldWidget*>(qs("reason_other")));
  EXPECT_EQ(sheet->reason(), VoidItemReasonEnum::other);
  ASSERT_TRUE(sheet->otherField()->isVisible());
  // Spaces alone are no reason, because the text is trimmed before it is checked.
  QTest::keyClicks(sheet->otherField(), qs("   "));
  click(sheet->confirmButton());
  EXPECT_EQ(lastToast(), std::make_pair(qs("Please input the reason cancel!"), true));
  EXPECT_EQ(stored().deleteQty, before.deleteQty) << "nothing sent";

  // A stale row: this edit already voided 2 of the 3 units elsewhere.
  bloc->add(OrderRemoveOrderItemEvent{qs("l1"), qs("x"), 2, 0, {}, {}});
  sheet->otherField()->setPlainText(qs("  wrong table  "));
  // The sheet still believes that all three units are left and accepts 2. The refusal has to come
  // from the current order, where only one is left: 2 + 2 would pass 3.
  sheet->onChangeQty(2);
  click(sheet->confirmButton());
  EXPECT_EQ(lastToast(), std::make_pair(qs("Quantity remove invalid!"), false));
  EXPECT_FALSE(sheetOutcome->done);

  OrderItem gone = before;
  gone.id = qs("missing");
  // Mounted on the page and confirmed directly, so the first sheet stays open behind this check.
  auto* other = mount(new ConfirmRemoveItemBottomSheet(gone, bloc));
  other->onRemove();
  EXPECT_EQ(lastToast(), std::make_pair(qs("Item remove not found!"), false));

  // One unit really is left, so 2 + 1 = 3 is accepted and the sheet closes.
  sheet->onChangeQty(1);
  click(sheet->confirmButton());
  EXPECT_EQ(stored().deleteQty, 3);
  EXPECT_EQ(stored().reason, qs("wrong table")) << "typed reasons go trimmed";
  EXPECT_TRUE(QTest::qWaitFor([this] { return sheetOutcome->done; }, 2000));
}

// Choosing the free-text reason shows its field and moves the focus there, so typing can start at
// once. Text set in one go is cut as well: 250 characters become 200.
TEST_F(OrderEditItemTest, TheOtherFieldTakes200CharactersAndEscapeClosesTheSheet) {
  ASSERT_EQ(load(), qs("none"));
  auto* sheet = openSheet(stored());
  ASSERT_NE(sheet, nullptr);
  click(sheet->findChild<CheckboxFieldWidget*>(qs("reason_other")));
  EXPECT_EQ(QApplication::focusWidget(), sheet->otherField());
  sheet->otherField()->setPlainText(QString(250, QChar(u'a')));
  EXPECT_EQ(sheet->otherField()->toPlainText().size(), 200);
  auto* outOfStock = sheet->findChild<CheckboxFieldWidget*>(qs("reason_item_out_of_stock"));
  ASSERT_NE(outOfStock, nullptr);
  outOfStock->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(outOfStock->ringShown());
  QTest::keyClick(outOfStock, Qt::Key_Space);
  // The boxes act as a single choice: picking this one clears the earlier pick and hides the text
  // field again.
  EXPECT_EQ(sheet->reason(), VoidItemReasonEnum::item_out_of_stock);
  EXPECT_FALSE(sheet->otherField()->isVisible());
  int checked = 0;
  for (auto* box : sheet->findChildren<CheckboxFieldWidget*>()) checked += box->isChecked();
  EXPECT_EQ(checked, 1);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  // The key goes to whichever widget has the focus, so Escape has to work from inside the sheet
  // and not only on its frame.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([this] { return sheetOutcome->done; }, 2000));
  ASSERT_TRUE(sheetOutcome->value);
  EXPECT_EQ(*sheetOutcome->value, std::nullopt) << "closed without a void";
  EXPECT_EQ(stored().deleteQty.value_or(0), 0);
}

// The order stores the English text whatever language is on screen, and the row translates it for
// display. A typed reason matches no fixed one and is shown as it is.
TEST_F(OrderEditItemTest, AFixedReasonGoesInEnglishAndShowsInTheLanguageOnScreen) {
  ASSERT_EQ(load(), qs("none"));
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("vi")));
  auto* sheet = mount(new ConfirmRemoveItemBottomSheet(stored(), bloc));
  click(sheet->findChild<CheckboxFieldWidget*>(qs("reason_customer_require_to_cancel")));
  sheet->onRemove();
  EXPECT_EQ(stored().reason, qs("Customer require to cancel"));
  auto* voided = row(stored(), true);
  EXPECT_EQ(voided->voidedBottom()->reasonText(),
            t().common().reason() + qs("  ") + t().common().reasonCustomerRequireToCancel());
  // Guards the check above: if both languages had the same text, it would pass without any
  // translation.
  EXPECT_NE(t().common().reasonCustomerRequireToCancel(), qs("Customer require to cancel"));
  EXPECT_EQ(voidReasonShown(qs("wrong table")), qs("wrong table"));
  // Taken before the switch back to English, since the same call would return the English text
  // afterwards. A reason stored in Vietnamese must still be recognized and shown in the current
  // language.
  const QString vietnamese = t().common().reasonItemIsOutOfStock();
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
  EXPECT_EQ(voidReasonShown(vietnamese), qs("Item is out of stock"));
}

// The manager's PIN is asked for only when the user lacks the bypass right and the edit has no
// approver yet. An empty answer stands for a dismissed prompt, and then the void sheet must not
// open.
TEST_F(OrderEditItemTest, AManagerApprovesOncePerEdit) {
  struct Case {
    const char* what;
    std::vector<UserPermissionEnum> rights;
    std::optional<QString> recorded;
    QString pin;
    int asked;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"bypass", {UserPermissionEnum::kiosk_by_pass_verify_pin}, std::nullopt, qs(""), 0, true},
      {"approver recorded", {}, qs("mgr-0"), qs(""), 0, true},
      {"pin given", {}, std::nullopt, qs("mgr-1"), 1, true},
      {"pin dismissed", {}, std::nullopt, qs(""), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(load(), qs("none"));
    bloc->add(UpdateApprovedEvent{c.recorded});
    signIn(c.rights);
    // The prompt and the modal recorder live for the whole test, so their counts are cleared for
    // each case.
    prompt->asked = 0;
    prompt->answer = c.pin;
    modals->calls.clear();
    auto* line = row(stored());
    click(line->header()->voidButton());
    EXPECT_EQ(prompt->asked, c.asked);
    EXPECT_EQ(modals->ops().contains(qs("void")), c.opened);
    if (c.asked && c.opened) {
      // The approver is kept in the bloc, not in the row, which is why the second tap opens the
      // sheet without asking again.
      EXPECT_EQ(bloc->approvedById(), c.pin);
      click(line->header()->voidButton());
      EXPECT_EQ(prompt->asked, 1) << "the second void of the edit asks no one";
      EXPECT_EQ(modals->ops().count(qs("void")), 2);
    }
    delete line;
    bloc->add(ResetOrderEvent{});
  }
}

// Shows one partly voided line as two rows: the active one has 3 - 1 = 2 units and the voided one
// has 1. The bypass right keeps PIN prompts out of the taps below.
TEST_F(OrderEditItemTest, ActiveAndVoidedRowsShowTheirPartsAndActions) {
  signIn({UserPermissionEnum::kiosk_by_pass_verify_pin});
  Order o = partlyVoidedTea("No response from customer");
  OrderItemDiscount manual;
  manual.discountType = DiscountType::kiosk;
  manual.description = qs("regular");
  o.orderItems[0].discounts = {manual};
  ASSERT_EQ(load(o), qs("none"));

  auto* active = row(stored());
  EXPECT_EQ(active->seat()->fullText(), qs("Seat #3"));
  EXPECT_EQ(active->discountReason()->fullText(), qs("Reason: regular"));
  EXPECT_TRUE(active->discountReason()->font().italic());
  EXPECT_EQ(active->bottom()->quantityText(), qs("x2  "));
  EXPECT_EQ(active->bottom()->totalText(),
            formatCurrency(editOrderItemDisplayTotal(stored(), 2, bloc->pricing())));
  // The row itself is the first stop, before its own buttons.
  EXPECT_EQ(tabWalk(active, 3), QStringList({qs("activeOrderItem"), qs("editOrderItemPrice"),
                                             qs("voidOrderItem"), qs("duplicateOrderItem")}));
  EXPECT_EQ(lowContrastTexts(active), QStringList());

  // Return on the row reconfigures the line, with what is left of it.
  active->setFocus(Qt::TabFocusReason);
  QTest::keyClick(active, Qt::Key_Return);
  ASSERT_EQ(modals->ops(), QStringList({qs("product")}));
  EXPECT_TRUE(modals->calls[0].isEdit);
  // The product sheet gets the 2 units that are left, not the 3 ordered.
  EXPECT_EQ(modals->calls[0].line->quantity, 2);
  EXPECT_EQ(modals->calls[0].line->orderItemId, qs("l1"));

  auto* voided = row(stored(), true);
  EXPECT_EQ(voided->bottom(), nullptr);
  EXPECT_EQ(voided->voidedBottom()->quantityText(), qs("x1"));
  EXPECT_EQ(voided->header()->pencil(), nullptr);
  EXPECT_TRUE(voided->header()->nameLabel()->font().strikeOut());
  click(voided);
  EXPECT_EQ(modals->ops().size(), 1) << "voided lines ignore taps";
  // On a voided row this button takes the void back, so the stored count drops from 1 to 0 without
  // opening a modal.
  click(voided->header()->voidButton());
  EXPECT_EQ(stored().deleteQty, 0) << "undone";
  EXPECT_EQ(lowContrastTexts(voided), QStringList());

  // A line whose product is not in the catalogue ignores the tap; duplicating one adds a line.
  OrderItem stray = stored(1);
  stray.productId = qs("gone");
  click(row(stray));
  EXPECT_EQ(modals->ops().size(), 1);
  // Duplicating fetches the product first, so the test supplies an answer before the tap.
  interactor->productByIdAnswer = [] {
    return BaseResponse<Product>{.data = order_test::record("cake", 20000), .isSuccess = true};
  };
  auto* cake = row(stored(1));
  const auto before = bloc->state().addOrderItems->size();
  click(cake->bottom()->duplicateButton());
  EXPECT_EQ(bloc->state().addOrderItems->size(), before + 1);
  EXPECT_FALSE(LoadingOverlay::instance().visible());
  // A thrown error must end in a toast, with no line added and the loading overlay gone; an
  // overlay left visible would cover the page.
  interactor->productByIdAnswer = []() -> BaseResponse<Product> {
    throw std::runtime_error("boom");
  };
  click(cake->bottom()->duplicateButton());
  EXPECT_EQ(lastToast(), std::make_pair(qs("Something went wrong, please try again!"), false));
  EXPECT_FALSE(LoadingOverlay::instance().visible());
  EXPECT_EQ(bloc->state().addOrderItems->size(), before + 1);
}

// The fully voided billable line is used for three checks: editing without the right, editing with
// it, and undoing the void after the order became takeaway.
TEST_F(OrderEditItemTest, TimeBilledLinesHaveNoDuplicateAndCannotComeBackToATakeawayOrder) {
  signIn({});
  Order o = placedOrder();
  o.orderItems[1] = billableLine();
  o.orderItems[1].deleteQty = 1;
  ASSERT_EQ(load(o), qs("none"));
  auto* active = row(o.orderItems[1]);
  EXPECT_EQ(active->bottom()->duplicateButton(), nullptr);
  ASSERT_NE(active->bottom()->editor(), nullptr);
  EXPECT_FALSE(active->bottom()->editor()->canEdit()) << "a cashier without the right";

  signIn({UserPermissionEnum::kiosk_change_time_service});
  BillableTimePickers pickers;
  // Replaces the time dialog with one that answers 23:00 at once, so a single tap on the end field
  // completes the edit.
  pickers.time = [](QWidget*, QTime, std::function<void()>,
                    QString) -> QCoro::Task<std::optional<QTime>> { co_return QTime(23, 0); };
  auto* allowed = mount(new OrderEditItemWidget(deps(), stored(1), false, pickers));
  ASSERT_TRUE(allowed->bottom()->editor()->canEdit());
  click(allowed->bottom()->editor()->endField());
  // The line came without time data, so the edit has to create it. The end time is stored in UTC
  // although the picker returns a bare time of day.
  ASSERT_TRUE(stored(1).metaData && stored(1).metaData->endTime);
  EXPECT_TRUE(stored(1).metaData->endTime->isUtc());

  // Starts from a copy of the current metadata, so the event changes the order type and nothing
  // else.
  EditOrderMetadata toGo = bloc->metadata();
  toGo.toGo = true;
  bloc->add(UpdateOrderMetadataEvent{toGo});
  auto* voided = row(stored(1), true);
  click(voided->header()->voidButton());
  EXPECT_EQ(lastToast(),
            std::make_pair(qs("The service does not support adding to takeaway orders!"), false));
  // The refused undo leaves the line voided.
  EXPECT_EQ(stored(1).deleteQty, 1);
}

// Applying a line discount reloads the order, which would drop pending changes. The question
// therefore comes only when there are some, and declining it stops before the discount modal.
TEST_F(OrderEditItemTest, ALineDiscountAsksBeforeDroppingUnsavedChanges) {
  signIn({UserPermissionEnum::kiosk_discount, UserPermissionEnum::kiosk_by_pass_verify_pin});
  // Answers the reload with a fresh order that has no voids, which is how the test can tell that
  // the pending one is gone.
  interactor->orderAnswer = [](const QString&) {
    return BaseResponse<Order>{.data = placedOrder(), .isSuccess = true};
  };
  ASSERT_EQ(load(), qs("none"));

  click(row(stored())->header()->pencil());
  EXPECT_EQ(modals->ops(), QStringList({qs("itemDiscount")})) << "nothing to lose: no question";
  EXPECT_EQ(modals->calls[0].orderId, qs("o1"));
  EXPECT_EQ(modals->calls[0].approvedById, std::nullopt);
  EXPECT_TRUE(interactor->orderCalls.empty()) << "not applied: no reload";

  bloc->add(OrderRemoveOrderItemEvent{qs("l1"), qs("x"), 1, 0, {}, {}});
  // Cleared so that the next check sees only the modals of its own tap.
  modals->calls.clear();
  click(row(stored())->header()->pencil());
  EXPECT_EQ(modals->ops(), QStringList({qs("discardEdit")})) << "declined: stops";

  modals->calls.clear();
  // Now both questions are answered yes: the changes may go and the discount was applied. Only
  // this combination leads to the reload checked below.
  modals->discardAnswer = true;
  modals->itemDiscountAnswer = true;
  click(row(stored())->header()->pencil());
  EXPECT_EQ(modals->ops(), QStringList({qs("discardEdit"), qs("itemDiscount")}));
  EXPECT_EQ(interactor->orderCalls, std::vector<QString>{qs("o1")});
  EXPECT_EQ(stored().deleteQty.value_or(0), 0) << "the reload dropped the pending void";
  EXPECT_FALSE(bloc->hasUnsavedChanges());
}

TEST_F(OrderEditItemTest, DemoOrderEditRowsAndVoidSheetScreenshots) {
  signIn({UserPermissionEnum::kiosk_by_pass_verify_pin});
  ASSERT_EQ(load(partlyVoidedTea("Item is out of stock")), qs("none"));
  auto* panel = new QWidget;
  panel->setFixedWidth(440);
  auto* list = new QVBoxLayout(panel);
  // The same tea line is passed here and again as the voided row, and only the flag decides which
  // of its quantities is drawn.
  list->addWidget(new OrderEditItemWidget(deps(), stored(), false));
  list->addWidget(new OrderEditItemWidget(deps(), stored(1), false));
  list->addWidget(new OrderEditItemWidget(deps(), stored(), true));
  list->addStretch(1);
  mount(panel);
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + qs("/order_edit_rows.png")));
  EXPECT_EQ(lowContrastTexts(panel), QStringList());

  // The two lines cover both forms of stock return, one stepper for the whole line and steppers
  // for each linked product.
  const std::pair<OrderItem, const char*> sheets[] = {{trackedLine("l1", 3), "tracked"},
                                                      {comboLine(), "combo"}};
  for (const auto& [line, name] : sheets) {
    auto* sheet = openSheet(line);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(root->size(), QSize(1280, 800));
    EXPECT_TRUE(zelmora_test::writePng(
        root->grab(), folder + qs("/void_item_sheet_%1.png").arg(QString::fromLatin1(name))));
    EXPECT_EQ(lowContrastTexts(sheet), QStringList());
    // Closing has to finish before the next round, because `openSheet` takes whatever is on top as
    // its new sheet.
    QTest::keyClick(sheet->confirmButton(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([this] { return sheetOutcome->done; }, 2000));
  }
}

}  // namespace
}  // namespace zelmora::cart_view_test
