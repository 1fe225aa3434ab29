// The painted order line view: what a line's card says by its kind (voided, sized, linked,
// billed by time, seated, failed), where its one control is, its contrast, its model under the
// model tester, and the list's keyboard and pointer presses.

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/kit/kit_test_support.h"

namespace zelmora::line_view_test {

QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// The product id is the line id with "p-" in front, so the two ids of one line differ. The price
// is a whole number of cents under the dollar layouts here: the default 1000 stands for $10.00,
// and the 1250 of the sized case is expected as $12.50.
OrderItem lineOf(const char* id, const char* name, std::int64_t qty = 1, double price = 1000) {
  OrderItem item;
  item.id = qs(id);
  item.productId = qs("p-") + qs(id);
  item.productName = qs(name);
  item.qty = qty;
  item.price = price;
  return item;
}

// The quantity is per unit of the parent line, so what the card shows also depends on that line's
// own quantity. One group with one product keeps each linked part down to a single text, and the
// default price of 200 reads as $2.00.
OrderLinkedProductGroup groupOf(std::int64_t qty, double price = 200) {
  OrderLinkProduct product;
  product.id = qs("lp");
  product.name = qs("Pearl");
  product.qty = qty;
  product.price = price;
  OrderLinkedProductGroup group;
  group.id = qs("g");
  group.linkedProducts = {product};
  return group;
}

// Layout is worked out from the data and a width alone, with no widget or window, which lets most
// tests here read texts, colours and rectangles directly. The currency is fixed to dollars, so
// expected prices have two decimals and dates put the month first.
TableOrderProductLayout layoutOf(const TableOrderProductLine& line, int width = 480) {
  return TableOrderProductPainter::layout(line, {{}, Currency::usd}, width);
}

// Both print flags are on, so when a case expects no control the reason lies in the line itself
// and not in its host. Cases that need another host change the flags on the returned line.
TableOrderProductLine printable(OrderItem item) {
  TableOrderProductLine line;
  line.line = std::move(item);
  line.background = line_colors::card;
  line.padding = 12;
  line.hasPrint = line.hasRetry = true;
  return line;
}

DateTime localTime(int y, int mo, int d, int h, int mi) {
  return DateTime::local(y, mo, d, h, mi);
}

class LineViewTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the utils context is in place
  // before the scale and outlives it, around each test body.
  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
};

TEST_F(LineViewTest, WhatACardSaysByTheKindOfLine) {
  // Each listed part must match its texts in full and each absent part must have no block at all.
  // Parts in neither list are not checked, so a case names just what its kind of line changes.
  struct Case {
    const char* what;
    std::function<TableOrderProductLine()> line;
    std::vector<std::pair<QString, QStringList>> texts;  // part and its texts
    std::vector<QString> absent;
    bool control;
  };
  const std::vector<Case> cases = {
      {"a sized line",
       [] {
         // The price is that of one unit: two at 1250 still read $12.50 beside x2, not $25.00.
         OrderItem item = lineOf("a", "Pho", 2, 1250);
         item.productSizeName = qs("L");
         return printable(item);
       },
       {{qs("name"), {qs("Pho (L)")}}, {qs("qty"), {qs("x2")}}, {qs("price"), {qs("$12.50")}}},
       {qs("reason"), qs("failure")},
       true},
      {"a voided line with its reason",
       [] {
         OrderItem item = lineOf("a", "Tea");
         // The deletion time is what makes the line voided. It brings out the reason and takes
         // away the control, although both print flags are on.
         item.deletedAt = localTime(2026, 12, 1, 9, 0);
         item.reason = qs("Out of stock");
         return printable(item);
       },
       {{qs("name"), {qs("Tea")}}, {qs("reason"), {qs("Reason: Out of stock")}}},
       {},
       false},
      {"a reason on a line that is not voided",
       [] {
         OrderItem item = lineOf("a", "Tea");
         // Without a deletion time the reason stays in the data but is not drawn, and the line
         // keeps its control.
         item.reason = qs("kept");
         return printable(item);
       },
       {},
       {qs("reason")},
       true},
      {"linked products times the line's quantity left",
       [] {
         OrderItem item = lineOf("a", "Combo", 3);
         // Three ordered less one voided leaves two, and two pearls for each gives x4. The linked
         // price is not multiplied and stays at $2.00.
         item.deleteQty = 1;
         item.linkedProductGroups = std::vector{groupOf(2)};
         return printable(item);
       },
       {{qs("linkedName"), {qs("- Pearl")}},
        {qs("linkedQty"), {qs("x4")}},
        {qs("linkedPrice"), {qs("$2.00")}}},
       {},
       true},
      {"a fully voided quantity counts the linked product once",
       [] {
         OrderItem item = lineOf("a", "Combo", 1);
         // One less one leaves zero, which would print x0. The expected x2 means the multiplier
         // does not drop below one. No deletion time is set, so the control stays as well.
         item.deleteQty = 1;
         item.linkedProductGroups = std::vector{groupOf(2)};
         return printable(item);
       },
       {{qs("linkedQty"), {qs("x2")}}},
       {},
       true},
      {"a bundle shows no linked prices",
       [] {
         OrderItem item = lineOf("a", "Set", 1);
         item.productType = ProductType::bundle;
         item.linkedProductGroups = std::vector{groupOf(1)};
         return printable(item);
       },
       {{qs("linkedQty"), {qs("x1")}}},
       {qs("linkedPrice")},
       true},
      {"a running billed line",
       [] {
         OrderItem item = lineOf("a", "Table time");
         item.productType = ProductType::billable;
         BillableProductMetadata meta;
         // Only the start is filled in, so the end falls back to the dashes of a line still
         // running. Being billed by time is enough to remove the control, as the line is neither
         // voided nor without print flags.
         meta.startTime = localTime(2026, 12, 16, 9, 5);
         item.metaData = meta;
         return printable(item);
       },
       {{qs("billableStart"), {qs("12/16/26 09:05")}}, {qs("billableEnd"), {qs("--:--")}}},
       {},
       false},
      {"a seat, with a note and options",
       [] {
         OrderItem item = lineOf("a", "Pho");
         item.seat = qs("3");
         // The spaces around the note are there to be trimmed: the card says "Note: no onion" with
         // single spaces.
         item.note = qs(" no onion ");
         OrderOptionType sugar;
         sugar.name = qs("Sugar");
         sugar.options = {OrderOption{std::nullopt, qs("50%")}};
         item.optionTypes = std::vector{sugar};
         return printable(item);
       },
       {{qs("seat"), {qs("- Seat #3")}},
        {qs("note"), {qs("- Note: no onion")}},
        {qs("option"), {qs("- Sugar: (50%)")}}},
       {},
       true},
      {"a to-go order hides the seat",
       [] {
         OrderItem item = lineOf("a", "Pho");
         item.seat = qs("3");
         TableOrderProductLine line = printable(item);
         // The to-go flag sits on the view's line, not on the order item, and it wins over a seat
         // that is filled in.
         line.toGo = true;
         return line;
       },
       {},
       {qs("seat")},
       true},
      {"a seat of spaces",
       [] {
         OrderItem item = lineOf("a", "Pho");
         // A seat of nothing but spaces counts as no seat, so no "Seat #" with an empty number
         // appears.
         item.seat = qs("  ");
         return printable(item);
       },
       {},
       {qs("seat")},
       true},
      {"a host without print actions",
       [] {
         TableOrderProductLine line = printable(lineOf("a", "Pho"));
         // The item is an ordinary one that would otherwise have a control, so its absence here
         // comes from the host's flags alone.
         line.hasPrint = line.hasRetry = false;
         return line;
       },
       {},
       {},
       false},
  };
  for (const Case& c : cases) {
    const TableOrderProductLayout layout = layoutOf(c.line());
    for (const auto& [part, texts] : c.texts)
      EXPECT_EQ(layout.texts(part), texts) << c.what << ": " << part.toStdString();
    // A part that is not drawn has no block, and the lookup then gives null; an empty text in an
    // existing block would fail here.
    for (const QString& part : c.absent)
      EXPECT_EQ(layout.block(part), nullptr) << c.what << ": " << part.toStdString();
    EXPECT_EQ(layout.printControl.has_value(), c.control) << c.what;
    EXPECT_GT(layout.height, 0) << c.what;
  }
}

TEST_F(LineViewTest, VoidedTextsAreGreyAndStruckThrough) {
  OrderItem item = lineOf("a", "Tea");
  item.deletedAt = localTime(2026, 12, 1, 9, 0);
  item.reason = qs("Spilled");
  const TableOrderProductLayout voided = layoutOf(printable(item));
  // The flag, the colour and the markup are checked separately, since a block marked as struck
  // could still carry html without the line through it.
  for (const char* part : {"name", "qty", "price"}) {
    const auto* block = voided.block(qs(part));
    ASSERT_NE(block, nullptr) << part;
    EXPECT_TRUE(block->struck) << part;
    EXPECT_EQ(block->color, AppColors::secondaryLabel) << part;
    EXPECT_TRUE(block->html.contains(qs("line-through"))) << part;
  }
  // The same line without a deletion time is the counterpart: it shows that the grey and the
  // strike come from voiding and not from the card's normal style.
  const TableOrderProductLayout plain = layoutOf(printable(lineOf("a", "Tea")));
  EXPECT_FALSE(plain.block(qs("name"))->struck);
  EXPECT_EQ(plain.block(qs("name"))->color, AppColors::text);
}

TEST_F(LineViewTest, AFailureTurnsThePrintIconIntoReprintAndNamesItsStation) {
  struct Case {
    // The station is named by the first value present: its name, then its address, then nothing.
    // With neither set the brackets stay and are empty.
    std::optional<const char*> name;
    std::optional<const char*> ip;
    const char* shown;
  };
  for (const Case& c :
       std::vector<Case>{{"Bar", "10.0.0.9", "Kitchen print failed (Bar)"},
                         {std::nullopt, "10.0.0.9", "Kitchen print failed (10.0.0.9)"},
                         {std::nullopt, std::nullopt, "Kitchen print failed ()"}}) {
    TableOrderProductLine line = printable(lineOf("a", "Pho"));
    KitchenPrintFailure failure;
    failure.device.id = qs("k");
    if (c.name) failure.device.name = qs(*c.name);
    if (c.ip) failure.device.ip = qs(*c.ip);
    line.printFailure = failure;
    const TableOrderProductLayout layout = layoutOf(line);
    EXPECT_TRUE(layout.printFailed);
    EXPECT_EQ(layout.texts(qs("failure")), QStringList{qs(c.shown)});
    // Both optionals are dereferenced below, so the test stops here if either is missing.
    ASSERT_TRUE(layout.printControl && layout.printTarget);
    // The hit test works on layout coordinates: the middle of the icon gives the control's name,
    // while the middle of the product name gives an empty string.
    EXPECT_EQ(TableOrderProductPainter::controlAt(layout, layout.printControl->center()),
              kPrintItemControl);
    EXPECT_TRUE(TableOrderProductPainter::controlAt(layout, layout.block(qs("name"))->rect.center())
                    .isEmpty());
    // The tap area is at least the touch size.
    EXPECT_GE(layout.printTarget->width(), Theme::kMinTouchTarget);
    EXPECT_GE(layout.printTarget->height(), Theme::kMinTouchTarget);
  }
}

TEST_F(LineViewTest, EveryTextReadsAtFourAndAHalfToOneOnItsCard) {
  OrderItem voided = lineOf("v", "Tea");
  voided.deletedAt = localTime(2026, 12, 1, 9, 0);
  voided.reason = qs("Spilled");
  OrderItem full = lineOf("f", "Combo", 2);
  full.note = qs("hot");
  full.seat = qs("2");
  full.linkedProductGroups = std::vector{groupOf(1)};
  TableOrderProductLine failed = printable(full);
  // A failure with no device details is enough to put the line in its failed state, which adds the
  // failure text to the blocks measured below.
  failed.printFailure = KitchenPrintFailure{};
  for (const TableOrderProductLine& line : {printable(voided), printable(full), failed}) {
    const TableOrderProductLayout layout = layoutOf(line);
    // Each text block is measured against its own card's background, so a new part or colour on
    // these three lines is covered without a change here.
    for (const auto& block : layout.blocks)
      EXPECT_GE(contrastRatio(block.color, layout.background), 4.5) << block.name.toStdString();
  }
  // The reprint colour is measured against its own face rather than the card, a pair the loop over
  // text blocks does not compare.
  EXPECT_GE(contrastRatio(line_colors::reprint, line_colors::reprintFace), 4.5);
  EXPECT_GE(contrastRatio(line_colors::failure, line_colors::card), 4.5);
}

TEST_F(LineViewTest, BilledTimesFollowTheCurrency) {
  // Day 4 and month 3 differ, so a swapped order would show: dong gives the time first and then
  // 04/03/26, dollars give 03/04/26 and then the time. A missing time gives the same dashes
  // whatever was billed.
  const DateTime at = localTime(2026, 3, 4, 18, 7);
  EXPECT_EQ(TableOrderProductPainter::billableTime(at, Currency::vnd), qs("18:07 04/03/26"));
  EXPECT_EQ(TableOrderProductPainter::billableTime(at, Currency::usd), qs("03/04/26 18:07"));
  EXPECT_EQ(TableOrderProductPainter::billableTime(std::nullopt, Currency::usd), qs("--:--"));
}

TEST_F(LineViewTest, TheModelUpdatesALineInPlace) {
  TableOrderProductList list;
  // The tester is attached while the list is still empty, so the first fill is checked too. In
  // fatal mode a broken model rule aborts the run instead of only logging.
  QAbstractItemModelTester tester(list.lines(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<TableOrderProductLine> rows = {printable(lineOf("a", "Pho")),
                                             printable(lineOf("b", "Tea"))};
  // The list gets a shared copy of the rows, so editing the local vector afterwards cannot reach
  // the model until the next call hands over a new copy.
  list.setLines(std::make_shared<const std::vector<TableOrderProductLine>>(rows));
  // Counting starts after the first fill, so the signals of that fill are not among those counted.
  int resets = 0;
  std::vector<int> changed;
  QObject::connect(list.lines(), &QAbstractItemModel::modelReset, &list, [&] { ++resets; });
  QObject::connect(
      list.lines(), &QAbstractItemModel::dataChanged, &list,
      [&](const QModelIndex& from, const QModelIndex&) { changed.push_back(from.row()); });
  // Same ids in the same order with one changed row must give one data change for row 1 and no
  // reset, which would lose the view's current row.
  rows[1].printFailure = KitchenPrintFailure{};
  list.setLines(std::make_shared<const std::vector<TableOrderProductLine>>(rows));
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(changed, std::vector<int>{1});
  // The layout is asked for again after the update, so one remembered from before the failure
  // would fail here.
  EXPECT_TRUE(list.painter()->layoutOf(1, 400).printFailed);
  // A different number of rows is not patched in place; the model resets once and then reports the
  // single row left.
  rows.pop_back();
  list.setLines(std::make_shared<const std::vector<TableOrderProductLine>>(rows));
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(list.lines()->rowCount(), 1);
}

TEST_F(LineViewTest, TheListPressesAControlByPointerAndByKeyboard) {
  QWidget window;
  window.resize(600, 500);
  // The window is the parent and deletes the list, so the list is not freed by hand.
  auto* list = new TableOrderProductList(&window);
  list->setGeometry(0, 0, 600, 500);
  std::vector<TableOrderProductLine> rows = {printable(lineOf("a", "Pho")),
                                             printable(lineOf("b", "Tea"))};
  OrderItem billed = lineOf("c", "Table time");
  billed.productType = ProductType::billable;
  // The billed line comes last, so the keyboard walk ends on a row that has no control to press.
  rows.push_back(printable(billed));
  list->setLines(std::make_shared<const std::vector<TableOrderProductLine>>(rows));
  std::vector<std::pair<int, QString>> presses;
  list->painter()->setOnControl(
      [&](int row, const QString& control) { presses.emplace_back(row, control); });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // The point is in viewport coordinates, ready for the click. It is optional because a row may
  // have no such control, as the billed row shows just below.
  const auto centre = list->controlCentre(1, kPrintItemControl);
  ASSERT_TRUE(centre);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, *centre);
  EXPECT_FALSE(list->controlCentre(2, kPrintItemControl)) << "a billed line has no control";
  // A tap on the card away from its control does nothing.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->rowRect(0).topLeft() + QPoint(20, 10));

  // Keys act on the current row, so the test makes sure that row is 0 before the first Return.
  list->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(list->currentIndex().row(), 0);
  QTest::keyClick(list, Qt::Key_Return);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Space);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);  // the billed line: nothing
  // The first press is the mouse click on row 1. Return on row 0 and Space on row 1 give the other
  // two, while the click beside the control and Return on the billed row add nothing.
  const std::vector<std::pair<int, QString>> expected = {
      {1, kPrintItemControl}, {0, kPrintItemControl}, {1, kPrintItemControl}};
  EXPECT_EQ(presses, expected);
}

}  // namespace zelmora::line_view_test
