/*
 * Checks the pieces of an order line at three levels: the text runs built for sizes, options,
 * linked products and notes, the small widgets that show those runs, and the swipeable row that
 * wraps a line. The text cases compare flattened strings and run tones, and the widget cases then
 * look at struck and grey states and at pieces that collapse when empty. The swipe cases drive
 * real Qt mouse and key events through a fixture whose counters record which callbacks ran.
 * Opening and closing carry over from step to step within a swipe test, so the order of its steps
 * matters.
 */
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"
#include "app/presentation/widgets/order/item_linked_product_group_widget.h"
#include "app/presentation/widgets/order/item_note_ic_widget.h"
#include "app/presentation/widgets/order/item_note_widget.h"
#include "app/presentation/widgets/order/item_option_type_vertical_widget.h"
#include "app/presentation/widgets/order/item_option_type_widget.h"
#include "app/presentation/widgets/order/item_size_widget.h"
#include "app/presentation/widgets/order/linked_group_summary_widget.h"
#include "app/presentation/widgets/order/order_edit_note_widget.h"
#include "app/presentation/widgets/order/order_line_texts.h"
#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using Tone = TextRun::Tone;
namespace texts = order_line_texts;

// Builds an option type from plain literals. An absent name stays std::nullopt, which is a
// separate case from a type that has a name but no options.
OrderOptionType optionType(std::optional<QString> name, std::vector<const char*> options) {
  OrderOptionType type;
  type.name = std::move(name);
  for (const char* o : options) type.options.push_back({.name = QString::fromUtf8(o)});
  return type;
}

// Passing {} as the size leaves productSizeName unset, so "Pearl" prints without a size while
// "Jelly" with "Large" prints as "Jelly Large".
OrderLinkProduct linked(const char* name, std::optional<const char*> size, std::int64_t qty) {
  OrderLinkProduct p;
  p.name = QString::fromUtf8(name);
  if (size) p.productSizeName = QString::fromUtf8(*size);
  p.qty = qty;
  return p;
}

// Each case flattens its runs to one string, so spacing, commas and brackets are pinned exactly.
// The phone summary multiplies each linked quantity by the units left: with 2 left, Pearl 2 x 2
// gives x4 and Jelly 1 x 2 gives x2. With 0 left it falls back to the quantities of the group
// itself, x2 and x1, instead of printing x0. An unset quantity counts as 0, and an absent group
// name still leaves its separating space, hence " Pearl (x0)".
TEST(OrderLineTextsTest, PiecesReadAsTheLineShowsThem) {
  OrderLinkedProductGroup toppings{
      .name = u"Toppings"_s,
      .linkedProducts = {linked("Pearl", {}, 2), linked("Jelly", "Large", 1)}};
  struct Case {
    const char* what;
    TextRuns runs;
    QString plain;
  } cases[] = {
      {"size", texts::size(u"M"_s), u"Size (M)"_s},
      {"empty size", texts::size(QString()), QString()},
      {"options", texts::optionType(optionType(u"Sugar"_s, {"50%", "Less ice"})),
       u"Sugar (50%), (Less ice)"_s},
      {"one option, no comma", texts::optionType(optionType(u"Ice"_s, {"Less"})), u"Ice (Less)"_s},
      {"no options", texts::optionType(optionType(u"Sugar"_s, {})), u"Sugar"_s},
      {"absent names", texts::optionType(optionType(std::nullopt, {"x"})), u" (x)"_s},
      {"row form", texts::optionTypeRow(optionType(u"Sugar"_s, {"50%", "Less ice"})),
       u"- Sugar: (50%), (Less ice)"_s},
      {"row form, no options", texts::optionTypeRow(optionType(u"Sugar"_s, {})), u"- Sugar:"_s},
      {"linked", texts::linkedGroup(toppings), u"Toppings Pearl (x2), Jelly Large (x1)"_s},
      {"empty group", texts::linkedGroup({.name = u"Toppings"_s}), QString()},
      {"phone line, two units left", texts::linkedGroupSummary(toppings, 2),
       u"Toppings Pearl (x4), Jelly Large (x2)"_s},
      {"phone line, wholly voided", texts::linkedGroupSummary(toppings, 0),
       u"Toppings Pearl (x2), Jelly Large (x1)"_s},
      {"phone line, no quantity",
       texts::linkedGroupSummary({.linkedProducts = {OrderLinkProduct{.name = u"Pearl"_s}}}, 3),
       u" Pearl (x0)"_s},
      {"note", texts::labelledNote(std::nullopt, u"  no ice "_s), u"- Note: no ice"_s},
      {"seat", texts::labelledNote(u"Seat"_s, u"#3"_s), u"- Seat #3"_s},
      {"blank note", texts::labelledNote(std::nullopt, u"   "_s), QString()},
  };
  for (const auto& c : cases) {
    // The trace names the failing case, since the expectation below is shared by the whole table.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(texts::plain(c.runs), c.plain);
  }
  // Labels are grey, chosen values in the default colour; the row form has a strong head.
  EXPECT_EQ(texts::size(u"M"_s)[0].tone, Tone::label);
  // Run 0 is the type's name and run 1 the first chosen value, so the index picks out which part
  // carries the tone.
  EXPECT_EQ(texts::optionType(optionType(u"Sugar"_s, {"a"}))[1].tone, Tone::normal);
  EXPECT_EQ(texts::optionTypeRow(optionType(u"Sugar"_s, {"a"}))[0].tone, Tone::strong);
  EXPECT_EQ(texts::optionTypeRow(optionType(u"Sugar"_s, {"a"}))[1].tone, Tone::muted);
  EXPECT_EQ(texts::note(u" extra hot  "_s), u"extra hot"_s);
  // A blank note becomes std::nullopt, not an empty string, so a caller can test for a note
  // without trimming it again.
  EXPECT_EQ(texts::note(u"   "_s), std::nullopt);
}

// User text ends up inside rich text, so its markup characters must be escaped. Without that,
// "<b>Cake</b>" would turn bold instead of showing as typed.
TEST(OrderLineTextsTest, RichTextEscapesUserTextAndMarksVoidedLines) {
  const TextRuns runs{{u"<b>Cake</b> & tea"_s, Tone::normal}};
  const QString shown = texts::html(runs, false, false);
  EXPECT_TRUE(shown.contains(u"&lt;b&gt;Cake&lt;/b&gt; &amp; tea"_s)) << shown.toStdString();
  EXPECT_FALSE(shown.contains(u"line-through"_s));
  const QString voided = texts::html(runs, true, true);
  EXPECT_TRUE(voided.contains(u"line-through"_s));
  EXPECT_TRUE(voided.contains(color(AppColors::secondaryLabel).name()));
}

TEST(OrderItemWidgetsTest, EmptyPiecesTakeNoRoomAndVoidedOnesAreStruck) {
  // Declared ahead of the widgets, so it is destroyed after them and stays in force for their
  // whole life.
  zelmora_test::ScopedDesignScale scale;
  ItemSizeWidget noSize(QString(), false);
  ItemOptionTypeWidget noOptions({}, false);
  ItemLinkedProductGroupWidget emptyGroups({{.name = u"Toppings"_s}}, false);
  ItemNoteICWidget blank(u"   "_s, false, Qt::black);
  // The list type is spelled out because the pointers have four different types, from which the
  // loop could not deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{&noSize, &noOptions, &emptyGroups, &blank}) {
    SCOPED_TRACE(w->objectName().toStdString());
    // A maximum size of 0 x 0 keeps a layout from giving the piece any room. The group widget
    // collapses as well although its group has a name, because that group has no linked products.
    EXPECT_EQ(w->maximumSize(), QSize(0, 0));
  }

  // "Ice" has no options but still counts as an item: a type without options shows its bare name,
  // so two types give two items.
  ItemOptionTypeWidget compact({optionType(u"Sugar"_s, {"50%"}), optionType(u"Ice"_s, {})}, true);
  ASSERT_EQ(compact.items().size(), 2u);
  EXPECT_TRUE(compact.items()[0]->look().struck);
  EXPECT_FALSE(compact.items()[0]->look().grey) << "the compact form keeps its colours";
  ItemOptionTypeVerticalWidget rows({optionType(u"Sugar"_s, {"50%"})}, true, 12);
  ASSERT_EQ(rows.rows().size(), 1u);
  EXPECT_TRUE(rows.rows()[0]->look().struck);
  // The row form turns grey when voided, unlike the compact form above, which is only struck.
  EXPECT_TRUE(rows.rows()[0]->look().grey);
  ItemNoteWidget note(std::nullopt, u"no ice"_s, true);
  EXPECT_EQ(note.plainText(), u"- Note: no ice"_s);
  EXPECT_TRUE(note.look().grey);
  ItemNoteICWidget icNote(u" hot "_s, true, color(AppColors::secondaryLabel));
  // Stops the test here if there is no label, since the next lines dereference it.
  ASSERT_NE(icNote.text(), nullptr);
  EXPECT_EQ(icNote.text()->plainText(), u"hot"_s);
  EXPECT_TRUE(icNote.text()->look().struck);

  // The phone order-edit line's note is label grey, struck when voided; its linked groups are
  // struck as a whole.
  for (const bool voided : {false, true}) {
    SCOPED_TRACE(voided);
    OrderEditNoteWidget editNote(u" less sugar "_s, voided);
    ASSERT_NE(editNote.text(), nullptr);
    EXPECT_EQ(editNote.text()->plainText(), u"less sugar"_s);
    EXPECT_EQ(editNote.text()->look().color, color(AppColors::secondaryLabel));
    EXPECT_EQ(editNote.text()->look().struck, voided);
    // One Pearl per unit with 2 units gives x2. The text is the same on both passes of the loop,
    // so voiding changes the look and not the quantity.
    LinkedGroupSummaryWidget group(
        {.name = u"Toppings"_s, .linkedProducts = {linked("Pearl", {}, 1)}}, voided, 2);
    EXPECT_EQ(group.plainText(), u"Toppings Pearl (x2)"_s);
    EXPECT_EQ(group.look().struck, voided);
    EXPECT_EQ(group.runs()[0].tone, Tone::label);
  }
  OrderEditNoteWidget blankEditNote(u"   "_s, false);
  EXPECT_EQ(blankEditNote.maximumSize(), QSize(0, 0));
}

// Sends a left-button drag from `from` to `to` (points of `w` where the drag starts) in steps;
// the finger's screen position is what counts, however `w` moves meanwhile.
void drag(QWidget* w, QPoint from, QPoint to) {
  // Taken once, before the press. If the row has slid 30 px left, a finger at 275 from the old
  // origin is at 305 in the widget's own coordinates, and mapFromGlobal works that out afresh for
  // each event.
  const QPoint origin = w->mapToGlobal(QPoint(0, 0));
  const auto send = [w, origin](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(w->mapFromGlobal(origin + at)), QPointF(origin + at),
                      Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so the caller can check the row as soon as drag returns.
    QApplication::sendEvent(w, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  // Four equal steps, the last one exactly at `to`. The moves keep the left button in the held
  // set, while the release passes none because the button is up by then.
  for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Counts callbacks in members that the lambdas reach through `this`. The rows belong to widgets
// local to each test body, so they are gone before the fixture and its counters.
class SlidableTest : public testing::Test {
 protected:
  CartItemSlidableWidget* row(SlidableOptions options, QWidget* parent) {
    auto* line = new ButtonContainer(u"Line"_s, [this] { ++lineTaps; });
    auto* r = new CartItemSlidableWidget(
        line, [this] { ++deletes; }, std::move(options), parent);
    // The fixed width of 400 is what the expected pane widths below are computed from.
    r->setFixedSize(400, 64);
    return r;
  }
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  int deletes = 0, edits = 0, lineTaps = 0;
};

TEST_F(SlidableTest, DraggingLeftRevealsTheActionsWhichRunOnceAndClose) {
  QWidget page;
  auto* deleteOnly = row({}, &page);
  auto* withEdit = row({.onEdit = [this] { ++edits; }}, &page);
  withEdit->move(0, 80);
  page.resize(400, 160);
  page.show();

  EXPECT_EQ(deleteOnly->editAction(), nullptr);
  EXPECT_EQ(deleteOnly->paneWidth(), 120);  // 30 %
  EXPECT_EQ(withEdit->paneWidth(), 240);    // 60 % with Edit

  // The drag covers 150 px but the offset stops at the pane's width of 120, so a row cannot be
  // pulled further than its actions.
  drag(deleteOnly->child(), {350, 30}, {200, 30});
  EXPECT_TRUE(deleteOnly->isOpen());
  EXPECT_EQ(deleteOnly->offset(), 120);
  EXPECT_EQ(lineTaps, 0) << "a drag is not a tap on the line";
  EXPECT_TRUE(deleteOnly->deleteAction()->isVisible());

  // Opening another row of the group closes the first.
  drag(withEdit->child(), {380, 30}, {100, 30});
  EXPECT_TRUE(withEdit->isOpen());
  EXPECT_FALSE(deleteOnly->isOpen());

  QTest::mouseClick(withEdit->editAction(), Qt::LeftButton);
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(deletes, 0);
  // Running an action also closes the row, so the delete step has to open it again first.
  EXPECT_FALSE(withEdit->isOpen());

  withEdit->open();
  QTest::mouseClick(withEdit->deleteAction(), Qt::LeftButton);
  EXPECT_EQ(deletes, 1);
  EXPECT_FALSE(withEdit->isOpen());

  // A short drag springs back; a tap still reaches the line.
  drag(deleteOnly->child(), {350, 30}, {320, 30});
  // The drag was 30 px, a quarter of the 120 px pane, too little to leave the row open.
  EXPECT_FALSE(deleteOnly->isOpen());
  QTest::mouseClick(deleteOnly->child(), Qt::LeftButton);
  EXPECT_EQ(lineTaps, 1);
}

TEST_F(SlidableTest, ADisabledRowDoesNotMove) {
  QWidget page;
  auto* locked = row({.isDisabled = true}, &page);
  page.resize(400, 64);
  page.show();
  drag(locked->child(), {350, 30}, {100, 30});
  EXPECT_FALSE(locked->isOpen());
  // Being disabled blocks the programmatic call as well as the drag.
  locked->open();
  EXPECT_EQ(locked->offset(), 0);
}

TEST_F(SlidableTest, KeysAPressElsewhereAndAScrollCloseAndOpen) {
  QScrollArea area;
  auto* page = new QWidget;
  auto* first = row({}, page);
  auto* second = row({.onEdit = [this] { ++edits; }}, page);
  second->move(0, 80);
  auto* outside = new ButtonContainer(
      u"Elsewhere"_s, [] {}, {}, page);
  outside->setGeometry(0, 160, 200, 40);
  page->setFixedSize(400, 900);
  area.setWidget(page);
  area.resize(420, 300);
  area.show();
  // Focus checks need an active window, because QApplication::focusWidget() reports nothing while
  // the application has none. Both waits therefore come before the first key.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area));

  // The menu key or Shift+F10 on the line opens it with the focus on its first action; Return
  // runs it; Escape closes and gives the focus back to the line.
  second->child()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(second->child(), Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(second->isOpen());
  // The first action is Edit where the row has one. The row without Edit, further down, puts the
  // focus on Delete.
  EXPECT_EQ(QApplication::focusWidget(), second->editAction());
  QTest::keyClick(second->editAction(), Qt::Key_Escape);
  EXPECT_FALSE(second->isOpen());
  EXPECT_EQ(QApplication::focusWidget(), second->child());
  first->child()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(first->child(), Qt::Key_Menu);
  ASSERT_TRUE(first->isOpen());
  EXPECT_EQ(QApplication::focusWidget(), first->deleteAction());
  QTest::keyClick(first->deleteAction(), Qt::Key_Return);
  EXPECT_EQ(deletes, 1);
  EXPECT_FALSE(first->isOpen());

  // A press elsewhere closes the open row, and so does a scroll of its list.
  first->open();
  QTest::mousePress(outside, Qt::LeftButton);
  QTest::mouseRelease(outside, Qt::LeftButton);
  EXPECT_FALSE(first->isOpen());
  first->open();
  // The page is 900 high in a 300 high area, so the bar has room to move to 40 and a real scroll
  // takes place.
  area.verticalScrollBar()->setValue(40);
  EXPECT_FALSE(first->isOpen());
  // Keys, presses and scrolling drove both rows without once triggering a line's own tap.
  EXPECT_EQ(lineTaps, 0);
}

// The swipe pane's width as a fraction of the row, at the phone widths.
TEST_F(SlidableTest, ThePaneIsItsFractionOfTheRow) {
  struct Case {
    double fraction;
    int width;
    int pane;
  };
  // The width is rounded to the nearest pixel: 0.18 of 390 is 70.2 and gives 70, while 0.18 of 360
  // is 64.8 and gives 65, where truncation would give 64.
  for (const Case c :
       {Case{0.18, 390, 70}, Case{0.18, 360, 65}, Case{0.2, 390, 78}, Case{0.2, 360, 72}}) {
    QWidget page;
    auto* r = row({.paneFraction = c.fraction}, &page);
    // Replaces the 400 px width set by row() before the pane is measured.
    r->setFixedSize(c.width, 64);
    page.show();
    r->open();
    EXPECT_EQ(r->paneWidth(), c.pane) << c.fraction << " of " << c.width;
    EXPECT_EQ(r->offset(), c.pane);
    EXPECT_EQ(r->deleteAction()->parentWidget()->width(), c.pane);
  }
}

}  // namespace
}  // namespace zelmora
