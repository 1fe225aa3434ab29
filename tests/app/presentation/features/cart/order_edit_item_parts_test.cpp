/*
 * Checks the building blocks of an order-edit row one at a time: the name header with its buttons,
 * the active and voided bottoms, and the quantity stepper. Each part gets plain values and
 * callbacks, so the tests pass in a line or a number, tap or press keys, and read the shown text
 * or the counters the callbacks changed. The time editor also depends on the signed-in user's
 * rights, so sign-in comes before the row is built. A last test puts the parts together in one
 * panel and saves a picture of it.
 */
#include "app/presentation/features/cart/widgets/order_edit_item_parts.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/cart/widgets/cart_header_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/widgets/order/refund_quantity_input.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::cart_view_test {
namespace {

using order_test::orderLine;

// Both quantities can be left out, which lets a test tell a missing value from a zero. The unit
// price of 30000 is what the expected totals are multiples of.
OrderItem withQuantities(std::optional<std::int64_t> qty, std::optional<std::int64_t> deleteQty) {
  OrderItem line = orderLine("l1", "tea", 0, 30000);
  line.qty = qty;
  line.deleteQty = deleteQty;
  return line;
}

// Has an end time but no start time on purpose, so that the editor has to find a start elsewhere.
OrderItem poolLine() {
  OrderItem line = orderLine("l3", "pool", 1, 6000);
  line.productName = qs("Pool table");
  line.productType = ProductType::billable;
  BillableProductMetadata meta;
  meta.endTime = DateTime::utc(2025, 12, 15, 13, 30);
  line.metaData = meta;
  return line;
}

class OrderEditItemPartsTest : public CartViewRig {
 protected:
  BottomOrderItemWidget* bottom(const OrderItem& line) {
    return mount(new BottomOrderItemWidget(
        deps(), line, [this] { ++duplicates; },
        [this](BillableProductMetadata m) { reported.push_back(m); }, createdAt));
  }

  // Stands for the order's creation time and is handed to each bottom row, where it serves as the
  // start of a line that has none.
  const DateTime createdAt = DateTime::utc(2025, 12, 15, 10, 5);
  int duplicates = 0;
  std::vector<BillableProductMetadata> reported;
};

// What is left is the ordered quantity minus the voided one, with a missing value taken as 0 and
// the result never below 0. For example 2 - 1 leaves 1 and a total of 30000, 2 - 3 shows 0 and not
// -1, and 3 with nothing voided totals 90000.
TEST_F(OrderEditItemPartsTest, TheBottomRowsShowWhatIsLeftAndWhatWasVoided) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> qty, deleteQty;
    // The two trailing spaces belong to the shown text, so the comparison needs them.
    const char* activeQuantity;
    double activeTotal;
  };
  const std::vector<Case> cases = {
      {"all voided", 2, 2, "x0  ", 0},
      {"no quantities", std::nullopt, std::nullopt, "x0  ", 0},
      {"more voided than ordered", 2, 3, "x0  ", 0},
      {"one of two left", 2, 1, "x1  ", 30000},
      {"untouched", 3, std::nullopt, "x3  ", 90000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* row = bottom(withQuantities(c.qty, c.deleteQty));
    EXPECT_EQ(row->quantityText(), qs(c.activeQuantity));
    EXPECT_EQ(row->totalText(), formatCurrency(c.activeTotal));
    ASSERT_NE(row->duplicateButton(), nullptr);
    EXPECT_EQ(row->editor(), nullptr);
    delete row;
  }

  auto* voided = mount(new BottomDeleteItem(2, qs("Wrong table")));
  EXPECT_EQ(voided->quantityText(), qs("x2"));
  EXPECT_EQ(voided->reasonText(), qs("Reason  Wrong table"));
  EXPECT_EQ(lowContrastTexts(voided), QStringList());
  // A negative count is shown as 0, and a missing reason leaves the caption with its spacing and
  // nothing after it.
  auto* noReason = mount(new BottomDeleteItem(-1, QString()));
  EXPECT_EQ(noReason->quantityText(), qs("x0"));
  EXPECT_EQ(noReason->reasonText(), qs("Reason  "));
}

// The end time comes from the line itself, 13:30 UTC, while the start falls back on the order's
// 10:05. Both are compared through the picker's own formatter, so the test does not depend on a
// fixed text format.
TEST_F(OrderEditItemPartsTest, ATimeBilledLineGetsTheEditorWithTheOrdersTimeAndNoDuplicate) {
  signIn({UserPermissionEnum::kiosk_change_time_service});
  auto* row = bottom(poolLine());
  EXPECT_EQ(row->duplicateButton(), nullptr);
  ASSERT_NE(row->editor(), nullptr);
  EXPECT_TRUE(row->editor()->canEdit());
  EXPECT_EQ(row->editor()->startField()->text(),
            DateTimePickerWidget::display(createdAt, Currency::usd))
      << "a line without a start starts at the order's creation";
  EXPECT_EQ(row->editor()->endField()->text(),
            DateTimePickerWidget::display(DateTime::utc(2025, 12, 15, 13, 30), Currency::usd));
  EXPECT_EQ(row->quantityText(), qs("x1  "));
}

// One button serves both states: it voids an active line and undoes a voided one, under a
// different object name but through the same callback. That is why two voids are counted in both
// rounds, one from the click and one from Return.
TEST_F(OrderEditItemPartsTest, TheHeaderOffersThePriceEditAndVoidOnlyOnActiveLines) {
  for (bool voided : {false, true}) {
    SCOPED_TRACE(voided ? "voided" : "active");
    int voids = 0, edits = 0;
    auto* header = mount(new HeaderOrderItemWidget(
        qs("Peach tea"), voided, [&] { ++voids; }, [&] { ++edits; }));
    EXPECT_EQ(header->nameLabel()->fullText(), qs("Peach tea"));
    EXPECT_EQ(header->nameLabel()->font().strikeOut(), voided);
    EXPECT_EQ(header->pencil() == nullptr, voided);
    EXPECT_EQ(header->showsUndo(), voided);
    EXPECT_EQ(header->voidButton()->objectName(),
              voided ? qs("undoOrderItem") : qs("voidOrderItem"));
    click(header->voidButton());
    QTest::keyClick(header->voidButton(), Qt::Key_Return);
    EXPECT_EQ(voids, 2);
    // Only an active line has a pencil, so calling this part for a voided one would use a null
    // pointer.
    if (!voided) {
      EXPECT_EQ(tabWalk(header->pencil(), 1),
                QStringList({qs("editOrderItemPrice"), qs("voidOrderItem")}));
      click(header->pencil());
      QTest::keyClick(header->pencil(), Qt::Key_Space);
      EXPECT_EQ(edits, 2);
    }
    EXPECT_EQ(lowContrastTexts(header), QStringList());
    delete header;
  }
}

TEST_F(OrderEditItemPartsTest, DuplicateWorksByPointerAndKeyboardAndReadsClearly) {
  auto* row = bottom(withQuantities(2, std::nullopt));
  click(row->duplicateButton());
  // Focus is given with the tab reason to stand for arriving by keyboard, where the focus ring has
  // to show.
  row->duplicateButton()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(row->duplicateButton()->ringShown());
  QTest::keyClick(row->duplicateButton(), Qt::Key_Return);
  EXPECT_EQ(duplicates, 2);
  EXPECT_EQ(lowContrastTexts(row), QStringList());
}

// The group reports the wanted value and changes nothing itself. From 1, minus reports 0 and plus
// reports 2, yet the text stays at 1 until the owner calls `setValue`. After that call with 3,
// plus reports 4, so steps count from the set value and not from earlier reports.
TEST_F(OrderEditItemPartsTest, TheQuantityGroupReportsOneLessOrMoreAndLeavesJudgingToTheSheet) {
  std::vector<int> reports;
  auto* group =
      mount(new QuantityGroupWidget(qs("Quantity"), 1, [&](int v) { reports.push_back(v); }));
  EXPECT_EQ(group->titleLabel()->text(), qs("Quantity"));
  // The stepper's keys are the inkwells inside its buttons.
  auto* minus = group->input()->minus()->findChild<InkwellWidget*>();
  auto* plus = group->input()->plus()->findChild<InkwellWidget*>();
  click(minus);
  click(plus);
  EXPECT_EQ(reports, (std::vector<int>{0, 2}));
  EXPECT_EQ(group->input()->text(), qs("1")) << "the sheet sets what is shown";
  group->setValue(3);
  minus->setFocus(Qt::TabFocusReason);
  // One Tab goes from minus straight to plus, so the number between them is not a stop.
  QTest::keyClick(minus, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), plus);
  QTest::keyClick(plus, Qt::Key_Return);
  EXPECT_EQ(reports.back(), 4);
  EXPECT_EQ(lowContrastTexts(group), QStringList());
}

// The order-edit panel as Order edit screen I will compose it: the chip, the header, and an
// active, a voided and a time-billed line.
TEST_F(OrderEditItemPartsTest, DemoOrderEditPanelScreenshot) {
  // Holds the current time at noon, between the order's creation and the pool table's end, so the
  // picture does not change with the time of the run.
  ScopedFixedClock now(DateTime::utc(2025, 12, 15, 12, 0).microsecondsSinceEpoch());
  signIn({UserPermissionEnum::kiosk_change_time_service}, true);
  Order o = order_test::placedOrder();
  o.incrementId = 1042;
  o.pax = 4;
  o.createdAt = createdAt;
  OrderItem tea = o.orderItems[0];
  tea.productName = qs("Trà đào cam sả");
  OrderItem cake = o.orderItems[1];
  // The cake has two units with one voided, so it is drawn twice below: as an active card with one
  // left and as a voided card with one gone.
  cake.productName = qs("Bánh flan");
  cake.qty = 2;
  cake.deleteQty = 1;
  cake.reason = qs("Khách đổi món");
  o.orderItems = {tea, cake, poolLine()};
  // The order has to be in the bloc before the panel is built, because the header takes its texts
  // from there.
  ASSERT_EQ(load(o), qs("none"));

  auto* panel = new QWidget;
  panel->setFixedWidth(440);
  auto* list = new QVBoxLayout(panel);
  list->addWidget(new OrderEditTabHeaderWidget(QString::number(*o.incrementId)));
  list->addWidget(new OrderEditHeaderWidget(
      deps(), [] {}, [] {}));
  const auto card = [&](const OrderItem& line, bool voided) {
    auto* box = new QWidget;
    // A plain widget paints no background of its own by default; with this set, Qt fills it with
    // the palette's Window color chosen below.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, voided ? color(AppColors::disabled) : QColor(Qt::white));
    box->setPalette(palette);
    auto* column = new QVBoxLayout(box);
    column->addWidget(new HeaderOrderItemWidget(
        line.productName.value_or(QString()), voided, [] {}, [] {}));
    if (voided)
      column->addWidget(
          new BottomDeleteItem(line.deleteQty.value_or(0), line.reason.value_or(QString())));
    else
      column->addWidget(new BottomOrderItemWidget(
          deps(), line, [] {}, [](auto) {}, o.createdAt));
    list->addWidget(box);
  };
  card(tea, false);
  card(cake, false);
  card(poolLine(), false);
  card(cake, true);
  // Takes up the spare height, so the cards stay together at the top instead of being stretched.
  list->addStretch(1);
  mount(panel);
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  EXPECT_EQ(root->size(), QSize(1280, 800));
  EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + qs("/order_edit_panel.png")));
  EXPECT_EQ(lowContrastTexts(panel), QStringList());
}

}  // namespace
}  // namespace zelmora::cart_view_test
