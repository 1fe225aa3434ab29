// The order history screen over the real list and detail holders with a recording interactor:
// the flat model's rebuild rules (under the model tester), the row texts and the status colours,
// the line summary and its height, the first load, new online orders, pull and paging with the
// footer states, every painted control hit by its rectangle, the detail's close rule, keyboard
// and contrast, and screenshots at 1280 x 800.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

#include "app/common/utils/background_release.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/screens/pos_order_screen.h"
#include "app/presentation/features/pos_order/widgets/pos_order_filter_widgets.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/pos_order/pos_order_list_fakes.h"
#include "tests/app/presentation/features/pos_order/pos_order_print_fakes.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/png_file.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace pos_order_list_test {
namespace {

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

// 2 March 2026, 12:00 in UTC+7.
constexpr qint64 kListToday = 1772427600LL * 1000000;

// Decodes a UTF-8 literal. Qt compares a null string and an empty one as equal, so qs("") in the
// case tables below also matches a default QString().
QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// The text has no zone, so it is read as local time and then turned to UTC. Under the tests' UTC+7
// zone "2026-03-02T09:00:00" is stored as 02:00 UTC and the rows show 09:00 again. A caller needs
// its ScopedTimeZone in force first, or both the times and the day groups move.
PosOrder listOrder(const char* id, std::int64_t number, const char* createdLocal,
                   OrderStatusEnum status = OrderStatusEnum::completed) {
  PosOrder o;
  // toGo, the table, the customer and the lines stay unset, so a case starts from an order that
  // has none of them and sets just what it is about.
  o.id = qs(id);
  o.incrementId = number;
  o.createdAt = DateTime::parse(createdLocal).toUtc();
  o.status = status;
  // Money is in cents: 1250 is shown as "$12.50", and the expected texts below are worked out from
  // it.
  o.grandTotal = 1250;
  o.itemQuantity = 2;
  return o;
}

// The name also serves as the id, so two lines of one order need different names to be told apart.
// What is left of a line is qty minus refunded: line("Milk tea", 3, 1) leaves 2, line("Refunded",
// 1, 1) leaves none.
OrderItem line(const char* name, std::int64_t qty, std::int64_t refunded = 0) {
  OrderItem item;
  item.id = qs(name);
  item.productName = qs(name);
  item.qty = qty;
  item.qtyRefunded = refunded;
  return item;
}

// The amount is the whole refund in cents. A refund that gives back a tip sets its tip field as
// well, as a part of this amount and not on top of it.
OrderTransaction refundOf(double cents) {
  OrderTransaction t;
  t.status = OrderTransactionStatus::refunded;
  t.amount = cents;
  return t;
}

// Each call makes a new shared list, even for equal orders. A test that wants the model to see an
// unchanged day has to build the day once and pass that same value again, since copies of a
// PosOrderDay share the list.
PosOrderDay day(const char* key, std::vector<PosOrder> orders) {
  return PosOrderDay{qs(key), makeSharedItems(std::move(orders))};
}

// "D:03-02 a b | D:03-01 c | F" of the model's rows.
QString rowsOf(const PosOrderListModel& model) {
  QStringList out;
  for (int r = 0; r < model.rowCount(); ++r) {
    const PosOrderListRow& row = model.rowAt(r);
    switch (row.kind) {
      case PosOrderListRow::Kind::day:
        // The key is a local midnight such as "2026-03-02T00:00:00.000"; five characters from
        // position 5 give "03-02".
        out << u"D:"_s + row.dayKey.mid(5, 5);
        break;
      case PosOrderListRow::Kind::order:
        out << row.order->id.value_or(QString());
        break;
      case PosOrderListRow::Kind::footer:
        out << u"F"_s;
        break;
    }
  }
  // The parts are joined by single spaces, so a model without rows gives "", which the steps with
  // no orders expect.
  return out.join(u' ');
}

// Feeds one model a chain of states and counts its signals. A reset would throw away the view's
// scroll position and selection, so a further page has to arrive as inserts and a changed order as
// dataChanged.
TEST(PosOrderListModelTest, RebuildsOnlyTheDaysThatChanged) {
  ScopedTimeZone zone{"ICT-7"};
  PosOrderListModel model([] { return Currency::usd; });
  // The tester follows the model's signals and aborts on the first one that does not fit the rows,
  // such as an insert announced with a wrong range. It has to be attached before the first setDays
  // to see them from the start.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

  const auto a = listOrder("a", 5, "2026-03-02T09:00:00");
  const auto b = listOrder("b", 4, "2026-03-02T08:00:00");
  const auto c = listOrder("c", 3, "2026-03-01T10:00:00");
  const auto d = listOrder("d", 2, "2026-03-01T09:00:00");
  const auto e = listOrder("e", 1, "2026-02-28T09:00:00");
  // Both days are built once here, so that several steps can hand the model the very same item
  // lists.
  const auto d1 = day("2026-03-02T00:00:00.000", {a, b});
  const auto d2 = day("2026-03-01T00:00:00.000", {c});
  // Same id, other total: the model has to take it as the listed order changed and not as one
  // order gone and another added.
  auto aPaid = a;
  aPaid.grandTotal = 999;

  // One state and the signals expected on the way to it. The steps are not independent: each
  // starts from the rows the step before it left, so moving or removing one changes the counts of
  // the next.
  struct Step {
    const char* name;
    PosOrderDays days;
    int resets, inserts, changes;
    const char* rows;
  };
  // Kept in a variable so that the second step passes the same outer list, while the third wraps
  // the same two days in a new one. Neither may cause a signal.
  const PosOrderDays first = makeSharedList<PosOrderDay>({d1, d2});
  // In the next page step two inserts cover three rows: d goes in under 03-01, then the title
  // 02-28 and its order e come in together. Going to or from an empty list is a reset. A day
  // without orders gives no title, and with no rows there is no footer either.
  const Step steps[] = {
      {"first page", first, 1, 0, 0, "D:03-02 a b D:03-01 c F"},
      {"the same days again", first, 0, 0, 0, "D:03-02 a b D:03-01 c F"},
      {"a new state holding the same day lists", makeSharedList<PosOrderDay>({d1, d2}), 0, 0, 0,
       "D:03-02 a b D:03-01 c F"},
      {"the next page: an order into the last day and a new day",
       makeSharedList<PosOrderDay>(
           {d1, day("2026-03-01T00:00:00.000", {c, d}), day("2026-02-28T00:00:00.000", {e})}),
       0, 2, 0, "D:03-02 a b D:03-01 c d D:02-28 e F"},
      {"a listed order changed in place",
       makeSharedList<PosOrderDay>({day("2026-03-02T00:00:00.000", {aPaid, b}),
                                    day("2026-03-01T00:00:00.000", {c, d}),
                                    day("2026-02-28T00:00:00.000", {e})}),
       0, 0, 1, "D:03-02 a b D:03-01 c d D:02-28 e F"},
      {"a new first page", makeSharedList<PosOrderDay>(), 1, 0, 0, ""},
      {"a page after nothing", makeSharedList<PosOrderDay>({d2}), 1, 0, 0, "D:03-01 c F"},
      {"an order gone", makeSharedList<PosOrderDay>({day("2026-03-01T00:00:00.000", {})}), 1, 0, 0,
       ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // The spies add up over their life, so they are emptied before each step to count that step
    // alone.
    resets.clear();
    inserts.clear();
    changes.clear();
    model.setDays(s.days);
    EXPECT_EQ(resets.size(), s.resets);
    EXPECT_EQ(inserts.size(), s.inserts);
    EXPECT_EQ(changes.size(), s.changes);
    EXPECT_EQ(rowsOf(model), qs(s.rows));
  }

  // The footer's states change its row only.
  model.setDays(first);
  // setDays has just sent signals of its own; without this they could be counted as the footer's.
  changes.clear();
  model.setFooter(LoadStatus::noMore);
  // An assert, because the next line reads the first recorded signal and has nothing to read when
  // none came.
  ASSERT_EQ(changes.size(), 1);
  // The footer is the last row, hence rowCount() - 1; the signal has to name that row and no order
  // above it.
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), model.rowCount() - 1);
  EXPECT_EQ(model.data(model.index(model.rowCount() - 1), Qt::DisplayRole).toString(),
            qs("No more data"));
  model.setFooter(LoadStatus::failed);
  EXPECT_EQ(model.footerText(), qs("An error has occurred"));
  model.setFooter(LoadStatus::loading);
  EXPECT_EQ(model.footerText(), qs("loading..."));
  // Day titles follow the shop currency's pattern.
  EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), qs("03/02/2026"));
  // The same day key reads month first for dollars and day first for dong: 2 March is 03/02/2026
  // in the one and 02/03/2026 in the other.
  PosOrderListModel dong([] { return Currency::vnd; });
  EXPECT_EQ(dong.dayTitle(qs("2026-03-02T00:00:00.000")), qs("02/03/2026"));
}

// The delegate keeps the geometry it worked out for a row. These checks pin when it may be reused:
// while the order is the same and the width has not changed.
TEST(PosOrderListModelTest, RowsKeepTheirLayoutUntilTheirOrderChanges) {
  ScopedTimeZone zone{"ICT-7"};
  PosOrderListModel model([] { return Currency::usd; });
  PosOrderListDelegate delegate(&model, {});
  const auto a = listOrder("a", 5, "2026-03-02T09:00:00");
  const auto c = listOrder("c", 3, "2026-03-01T10:00:00");
  auto cPaid = c;
  cPaid.grandTotal = 990;
  const auto d1 = day("2026-03-02T00:00:00.000", {a});
  model.setDays(makeSharedList<PosOrderDay>({d1, day("2026-03-01T00:00:00.000", {c})}));
  // Only the address is kept, to compare it after the model has changed. The same address means
  // the row was not laid out a second time; the pointer itself is not read through.
  const PosOrderRowGeometry* kept = &delegate.geometry(*model.rowOf(qs("a")));
  EXPECT_EQ(delegate.geometry(*model.rowOf(qs("c"))).texts.amount, qs("$12.50"));
  // The second day's list is replaced with the order changed; the first day is untouched.
  model.setDays(makeSharedList<PosOrderDay>({d1, day("2026-03-01T00:00:00.000", {cPaid})}));
  EXPECT_EQ(&delegate.geometry(*model.rowOf(qs("a"))), kept) << "laid out once";
  // 990 cents. The row under the same id has to show the new total, so a layout may not be looked
  // up by id alone.
  EXPECT_EQ(delegate.geometry(*model.rowOf(qs("c"))).texts.amount, qs("$9.90"));
  // A new width makes the kept layouts useless: the card has to follow to 500 less a margin on
  // both sides.
  delegate.setWidth(500);
  EXPECT_DOUBLE_EQ(delegate.geometry(*model.rowOf(qs("a"))).card.width(),
                   500 - 2 * PosOrderRowGeometry::kMargin);
}

// Guards the memory of a long history: after a reset neither the model nor the delegate's layouts
// may hold on to the replaced days.
TEST(PosOrderListModelTest, AResetLetsGoOfTheReplacedDaysAndTheirLayouts) {
  ScopedTimeZone zone{"ICT-7"};
  PosOrderListModel model([] { return Currency::usd; });
  PosOrderListDelegate delegate(&model, {});
  PosOrderDays shown = makeSharedList<PosOrderDay>(
      {day("2026-03-02T00:00:00.000", {listOrder("a", 5, "2026-03-02T09:00:00")})});
  // A weak pointer watches the list without keeping it alive, so it expires once the last owner
  // has let go.
  const std::weak_ptr<const std::vector<PosOrderDay>> replaced = shown;
  model.setDays(shown);
  EXPECT_EQ(delegate.geometry(*model.rowOf(qs("a"))).texts.number, qs("#5"));
  // The test's own reference has to go first, or the list would stay alive whatever the model
  // does.
  shown.reset();
  // Another day: a reset, whose replaced lists are freed on the worker.
  model.setDays(makeSharedList<PosOrderDay>(
      {day("2026-03-01T00:00:00.000", {listOrder("c", 3, "2026-03-01T10:00:00")})}));
  // The release happens on a background worker. Waiting for it here makes the next check certain
  // instead of a matter of timing.
  background_release::flush();
  EXPECT_TRUE(replaced.expired());
  EXPECT_EQ(delegate.geometry(*model.rowOf(qs("c"))).texts.number, qs("#3")) << "laid out anew";
}

// Runs each rule on a fresh order of 1250 cents, number 1024, two items, made at 08:05 local time.
// Apart from its position and money texts an order has to look the same in every case.
TEST(PosOrderRowTest, TextsOfTheRowRules) {
  ScopedTimeZone zone{"ICT-7"};
  ZelmoraExternalOrderData cafe;
  cafe.pcName = qs("PC-07");
  struct Case {
    // The set function changes the default order; the other fields are the expected texts. An
    // empty struck means no crossed-out total, which value_or(QString()) below turns into a
    // matching empty string.
    const char* name;
    std::function<void(PosOrder&)> set;
    const char* position;
    const char* struck;  // "" none
    const char* amount;
  };
  // The first two cases fix which position wins. A dine-in order shows T5 although it has a PC
  // name, while a to-go order with the same table name shows PC-07. The ticket number appears when
  // there is neither. A 450 refund strikes $12.50 and leaves 1250 - 450 = 800, so $8.00.
  const Case cases[] = {
      {"table name over PC name",
       [&](PosOrder& o) {
         o.toGo = false;
         o.tableName = qs("T5");
         o.externalData = cafe;
       },
       "T5", "", "$12.50"},
      {"PC name over ticket",
       [&](PosOrder& o) {
         o.toGo = true;
         o.ticketNumber = 12;
         o.tableName = qs("T5");
         o.externalData = cafe;
       },
       "PC-07", "", "$12.50"},
      {"ticket of a to-go order",
       [](PosOrder& o) {
         o.toGo = true;
         o.ticketNumber = 12;
       },
       "(Ticket: 12)", "", "$12.50"},
      {"number alone", [](PosOrder& o) { o.toGo = true; }, "", "", "$12.50"},
      {"dine-in without a table", [](PosOrder&) {}, "", "", "$12.50"},
      {"part refunded: struck total, the rest",
       [](PosOrder& o) { o.orderTransactions = {refundOf(450)}; }, "", "$12.50", "$8.00"},
      {"a tip counts in the total", [](PosOrder& o) { o.tipAmount = 200; }, "", "", "$14.50"},
      {"a refund with its tip comes off the total with the tip",
       [](PosOrder& o) {
         o.tipAmount = 200;
         // The 650 given back holds the 200 tip. The total with the tip is 1250 + 200 = 1450, and
         // 1450 - 650 = 800. Counting the tip once more would give $6.00.
         OrderTransaction back = refundOf(650);
         back.tip = 200;
         o.orderTransactions = {back};
       },
       "", "$14.50", "$8.00"},
      {"a tip refunded alone strikes the total",
       [](PosOrder& o) {
         o.tipAmount = 200;
         // Here the refund is the tip itself: 1450 - 200 = 1250, so the amount equals the order's
         // total before the tip and the $14.50 is still struck.
         OrderTransaction back = refundOf(200);
         back.tip = 200;
         o.orderTransactions = {back};
       },
       "", "$14.50", "$12.50"},
      {"a refunded order of 0 shows only 0",
       [](PosOrder& o) {
         // Nothing is left to cross out when the total is 0: a struck "$0.00" beside "$0.00" would
         // say the same thing twice.
         o.status = OrderStatusEnum::refunded;
         o.grandTotal = 0;
       },
       "", "", "$0.00"},
      {"no total counts as 0", [](PosOrder& o) { o.grandTotal.reset(); }, "", "", "$0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new order for each case, so that what one case sets does not leak into the next.
    PosOrder o = listOrder("o", 1024, "2026-03-02T08:05:00");
    c.set(o);
    const PosOrderRowTexts texts = posOrderRowTexts(o, Currency::usd);
    EXPECT_EQ(texts.number, qs("#1024"));
    EXPECT_EQ(texts.position, qs(c.position));
    EXPECT_EQ(texts.struckTotal.value_or(QString()), qs(c.struck));
    EXPECT_EQ(texts.amount, qs(c.amount));
    EXPECT_EQ(texts.time, qs("08:05"));
    EXPECT_EQ(texts.itemCount, qs("2 items"));
  }
  PosOrder toGo = listOrder("o", 1, "2026-03-02T08:05:00");
  // The checks from here on change one order step by step and depend on their order: to-go, then
  // unset, then the item counts.
  toGo.toGo = true;
  EXPECT_EQ(typeDotColor(toGo), kToGoDot);
  toGo.toGo.reset();
  EXPECT_EQ(typeDotColor(toGo), kDineInDot) << "absent counts as dine-in";
  toGo.itemQuantity = 1;
  EXPECT_EQ(posOrderRowTexts(toGo, Currency::usd).itemCount, qs("1 item"));
  // A missing quantity counts as 0, and 0 takes the singular "item" just as 1 does; the plural is
  // seen above with 2.
  toGo.itemQuantity.reset();
  EXPECT_EQ(posOrderRowTexts(toGo, Currency::usd).itemCount, qs("0 item"));
}

// A status has a fixed text colour and background, but several of the text colours are too light
// on their background. ink() gives the colour to paint with, and these checks hold it to 4.5 to 1,
// the WCAG AA ratio for normal text.
TEST(PosOrderRowTest, StatusColoursAndTheirReadableInk) {
  // The text colour is optional because an order without a status has none. Its ink still has to
  // be readable on the grey background.
  struct Case {
    std::optional<OrderStatusEnum> status;
    const char* label;
    std::optional<QRgb> text;
    QRgb background;
  };
  const Case cases[] = {
      {OrderStatusEnum::draft, "", 0xFF22313F, 0xFFF4F5F5},
      {OrderStatusEnum::confirm, "Confirm", 0xFF48C70C, 0xFFEDF9E7},
      {OrderStatusEnum::reject, "Reject", 0xFFEE6227, 0xFFFDEFE9},
      {OrderStatusEnum::processing, "Processing", 0xFF48C70C, 0xFFEDF9E7},
      {OrderStatusEnum::completed, "Completed", 0xFF2DAFF9, 0xFFEAF7FE},
      {OrderStatusEnum::canceled, "Canceled", 0xFFEE6227, 0xFFFDEFE9},
      {OrderStatusEnum::failed, "Failed", 0xFFEE6227, 0xFFFDEFE9},
      {OrderStatusEnum::waiting, "Waiting", 0xFFFFC226, 0xFFFFF9E9},
      {OrderStatusEnum::refunded, "Refunded", 0xFFFB7331, 0xFFFFF2EB},
      {OrderStatusEnum::recalled, "Recalled", 0xFF22313F, 0xFFF4F5F5},
      {std::nullopt, "", std::nullopt, 0xFFF4F5F5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // text is the status's own colour, ink() the one made readable from it. They may differ only
    // where the own colour falls below 4.5, which the last check in the loop pins.
    const PosOrderStatusLook look = posOrderStatusLook(c.status);
    EXPECT_EQ(look.label, qs(c.label));
    EXPECT_EQ(look.text, c.text);
    EXPECT_EQ(look.background, c.background);
    EXPECT_GE(contrastRatio(look.ink(), look.background), 4.5);
    // The ink keeps the hue: only a colour that reads too light is deepened.
    if (c.text && contrastRatio(*c.text, c.background) >= 4.5) EXPECT_EQ(look.ink(), *c.text);
  }
}

// Builds one line with everything it can carry and compares the parts in the order they are shown:
// name, size, options, note.
TEST(PosOrderLineSummaryTest, PartsOfALine) {
  ScopedTimeZone zone{"ICT-7"};
  // Three ordered and one refunded, so the summary counts 2. The linked product's count below is
  // worked out from this 2 as well.
  OrderItem tea = line("Milk tea", 3, 1);
  OrderLinkedProductGroup group;
  OrderLinkProduct pearl;
  pearl.name = qs("Pearl");
  pearl.qty = 1;
  group.linkedProducts = {pearl};
  tea.linkedProductGroups = std::vector<OrderLinkedProductGroup>{group};
  tea.productSizeName = qs("L");
  OrderOptionType sugar{.name = qs("Sugar"), .options = {{.name = qs("50%")}}};
  OrderOptionType toppings{.name = qs("Toppings"),
                           .options = {{.name = qs("Pearl")}, {.name = qs("Jelly")}}};
  // One part is made for each option type. Several chosen options share it, each in its own
  // brackets, as "Toppings (Pearl), (Jelly)" shows.
  tea.optionTypes = std::vector<OrderOptionType>{sugar, toppings};
  // The blanks around the note are there on purpose: the part has to come out trimmed.
  tea.note = qs("  less ice ");

  const SummaryLine summary = summaryLine(tea, Currency::usd);
  QStringList parts;
  for (const SummaryPart& p : summary.parts) parts << p.text();
  EXPECT_EQ(parts, (QStringList{qs("Milk tea (x2)"), qs("Size (L)"), qs("Sugar (50%)"),
                                qs("Toppings (Pearl), (Jelly)"), qs("less ice")}));
  // The part is also checked run by run, because the quantity is marked apart from the name; the
  // joined text alone would not show where the one ends and the other begins.
  EXPECT_EQ(summary.parts[0].runs,
            (std::vector<SummaryRun>{{qs("Milk tea"), false}, {qs(" (x2)"), true}}));
  // The asserts come before the indexing below, which would read past the end of an empty list.
  ASSERT_EQ(summary.linkedGroups.size(), 1u);
  ASSERT_EQ(summary.linkedGroups[0].size(), 1u);
  EXPECT_EQ(summary.linkedGroups[0][0].text(), qs("+ Pearl (x2)")) << "1 times the 2 left";

  // Everything refunded still counts the linked product once.
  OrderItem gone = tea;
  // 3 - 3 leaves 0 items, but the linked product's count does not fall to 0 with them: it is 1
  // times at least 1, so "(x1)".
  gone.qtyRefunded = 3;
  EXPECT_EQ(summaryLine(gone, Currency::usd).linkedGroups[0][0].text(), qs("+ Pearl (x1)"));

  OrderItem timed = line("Pool table", 1);
  timed.productType = ProductType::billable;
  // 03:05 UTC is 10:05 in the test's UTC+7 zone. No end time is set, so the span ends in "--:--".
  // The currency decides the order of date and time: date first for dollars, time first for dong.
  timed.metaData = BillableProductMetadata{.startTime = DateTime::parse("2026-03-02T03:05:00Z")};
  timed.note = qs("   ");
  const SummaryLine running = summaryLine(timed, Currency::usd);
  ASSERT_EQ(running.parts.size(), 2u) << "a blank note shows nothing";
  EXPECT_EQ(running.parts[1].text(), qs("(From 03/02/2026, 10:05 to --:--)"));
  EXPECT_EQ(summaryLine(timed, Currency::vnd).parts[1].text(),
            qs("(From 10:05, 02/03/2026 to --:--)"));
  timed.metaData.reset();
  EXPECT_EQ(summaryLine(timed, Currency::usd).parts.size(), 1u) << "no metadata, no span";
  // A label with a blank value yields no part at all, so a line without a size does not show "Size
  // ()".
  EXPECT_FALSE(summaryInfoText(qs("Size"), QString(), false, SummaryPart::Kind::size));
}

// The painted row gets its height from these numbers. The heights are built up from the layout's
// own constants and the font, so the test holds on a machine with other fonts.
TEST(PosOrderLineSummaryTest, MeasuredHeightFeedsTheRow) {
  const QFont font = lineSummaryFont();
  // A row of text is at least 16 high, even when the font itself is lower.
  const double text = std::max(QFontMetricsF(font).height(), 16.0);
  const double pad = LineSummaryLayout::kPadding;
  // One line of one part; a linked product adds a row; two lines add a card and the gap.
  OrderItem plain = line("Tea", 1);
  OrderItem linked = plain;
  OrderLinkedProductGroup group;
  group.linkedProducts = {OrderLinkProduct{}};
  group.linkedProducts[0].name = qs("Jelly");
  linked.linkedProductGroups = std::vector<OrderLinkedProductGroup>{group};
  const auto one = LineSummaryLayout::of({summaryLine(plain, Currency::usd)}, 600, font);
  EXPECT_DOUBLE_EQ(one.height, 2 * pad + text);
  const auto withLinked = LineSummaryLayout::of({summaryLine(linked, Currency::usd)}, 600, font);
  // The linked product takes a second row in the same card: the padding counts once, the text
  // height twice, with one run gap between them.
  EXPECT_DOUBLE_EQ(withLinked.height, 2 * pad + 2 * text + LineSummaryLayout::kRunGap);
  const auto two = LineSummaryLayout::of(
      {summaryLine(plain, Currency::usd), summaryLine(plain, Currency::usd)}, 600, font);
  // Two lines are two whole cards, each with its own padding, and one card gap between them.
  EXPECT_DOUBLE_EQ(two.height, 2 * one.height + LineSummaryLayout::kCardGap);
  // Without lines there is no padding either, so an order without items adds nothing to its row.
  EXPECT_DOUBLE_EQ(LineSummaryLayout::of({}, 600, font).height, 0);
  // A narrow block wraps the parts onto a second run.
  OrderItem sized = plain;
  sized.productSizeName = qs("Large");
  // Just wide enough for "Tea (x1)" with its padding and 4 to spare. The size part cannot fit
  // beside it and has to move to a second run.
  const double narrow = QFontMetricsF(font).horizontalAdvance(qs("Tea (x1)")) + 2 * pad + 4;
  EXPECT_DOUBLE_EQ(LineSummaryLayout::of({summaryLine(sized, Currency::usd)}, narrow, font).height,
                   2 * pad + 2 * text + LineSummaryLayout::kRunGap);

  // The row: the first line alone, then the lines below it.
  PosOrder o = listOrder("o", 1, "2026-03-02T08:05:00");
  // Measured before the order gets its items, as the height to compare with.
  const auto bare = PosOrderRowGeometry::of(o, {}, 900);
  // The second line has 1 - 1 = 0 left and must drop out, so one card is expected for two items.
  o.orderItems = {plain, line("Refunded", 1, 1)};
  const auto rowWithLines = PosOrderRowGeometry::of(o, {}, 900);
  EXPECT_EQ(rowWithLines.lines.cards.size(), 1u) << "a fully refunded line is not shown";
  // Strictly greater: besides the cards' own height the row needs some room around them.
  EXPECT_GT(rowWithLines.height, bare.height + rowWithLines.lines.height);
  EXPECT_DOUBLE_EQ(bare.height, PosOrderRowGeometry::kFirstLine + PosOrderRowGeometry::kMargin);
}

// The route takes its argument as std::any, so a wrong type shows up only at run time. It has to
// end in the error screen and not in an exception or in a history with default settings.
TEST(PosOrderRouteTest, TheRouteRefusesAnythingButItsArgument) {
  RouteTable table;
  registerPosOrderRoutes(table);
  EXPECT_FALSE(table.isPlaceholder(RouteName::posOrder));
  // An empty value, the argument type of another screen, and a plain string: none of them may be
  // accepted as the history's argument.
  for (std::any args : {std::any(), std::any(PaymentArgs{}), std::any(qs("online"))}) {
    Navigator navigator;
    navigator.open(table.generateRoute({RouteName::posOrder, args}));
    EXPECT_TRUE(qobject_cast<ErrorScreen*>(navigator.top()->widget()));
  }
}

TEST(PosOrderRowTest, PaintedTextReadsAtFourAndAHalfToOne) {
  // The pairs come from the row's own code, so a pair added there is checked here without touching
  // this test.
  for (const ContrastPair& pair : posOrderRowContrastPairs()) {
    SCOPED_TRACE(pair.name);
    EXPECT_GE(contrastRatio(pair.foreground, pair.background), 4.5);
  }
}

// ---- the screen -------------------------------------------------------------------------------

// The list loads of the fake, plus the confirm and reject the row buttons send.
class HistoryInteractor final : public UnexpectedPosOrderInteractor {
 public:
  // A call's place in this list is also its number for the gates below. Clearing the list between
  // two parts of a test therefore starts the numbering again at 0.
  std::vector<ListCall> calls;
  // The gates belong to the test, which has to keep one alive until the call waiting on it has
  // gone on. A missing or null entry means the call is answered at once.
  std::map<std::size_t, CoroGate*> gates;
  // Called after the gate, so a test may still replace it while a call is held. What it throws
  // leaves getPosOrders as a failed load.
  std::function<PosOrderPage(const ListCall&)> answer = [](const ListCall&) {
    return pageOf({}, 0);
  };
  // What the server would return for one order. An id not listed here gets a successful answer
  // without data.
  std::map<QString, PosOrder> orders;
  int detailReads = 0;
  std::vector<QString> confirmed, rejected;

  QCoro::Task<PosOrderPage> getPosOrders(
      std::optional<DateTime> date, std::optional<QString> createdBy, std::optional<QString> filter,
      std::optional<bool> isGetOrderItem, std::optional<QString> orderStatus,
      std::optional<std::int64_t> pageIndex, std::optional<std::int64_t> pageSize,
      std::optional<QString> shiftEmployeeId, std::optional<QString> shopId,
      std::optional<std::vector<QString>> tableIds, std::optional<QString> type) override {
    // Taken before the push, so the first call has number 0.
    const std::size_t n = calls.size();
    ListCall call{date,     createdBy,       filter, isGetOrderItem, orderStatus, pageIndex,
                  pageSize, shiftEmployeeId, shopId, tableIds,       type};
    // Recorded before waiting, so a test can see that a load was sent while its answer is still
    // held back.
    calls.push_back(call);
    if (const auto gate = gates.find(n); gate != gates.end() && gate->second)
      co_await gate->second->wait();
    // Uses the coroutine's own copy of the arguments: calls may have grown or been cleared while
    // this call was waiting at its gate.
    co_return answer(call);
  }
  QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString orderId) override {
    // Counted when the read starts, so a test that waits for a count still has to let the loop
    // turn for the answer.
    ++detailReads;
    QTimer network;  // answers on a later turn of the loop, as the server does
    network.setSingleShot(true);
    network.start(0);
    // The timer lives in the coroutine's frame and so outlasts the wait. Answering on a later turn
    // shows code that counts on the order being there at once.
    co_await network;
    BaseResponse<PosOrder> response;
    response.isSuccess = true;
    if (const auto found = orders.find(orderId); found != orders.end())
      response.data = found->second;
    co_return response;
  }
  QCoro::Task<BaseResponse<ConfirmOrderRes>> confirmOrder(std::optional<QString>,
                                                          QString orderId) override {
    // Answers without waiting: the id is on record by the time the call returns to the caller.
    confirmed.push_back(orderId);
    BaseResponse<ConfirmOrderRes> response;
    response.isSuccess = true;
    response.data = ConfirmOrderRes{};
    co_return response;
  }
  QCoro::Task<BaseResponse<bool>> rejectOrder(std::optional<QString>, QString orderId) override {
    rejected.push_back(orderId);
    BaseResponse<bool> response;
    response.isSuccess = true;
    response.data = true;
    co_return response;
  }
  QCoro::Task<BaseListResponse<ShiftEmployee>> getShiftEmployees() override {
    co_return BaseListResponse<ShiftEmployee>{.isSuccess = true};
  }
};

// Puts the real list and detail holders under the real screen and replaces what lies around them:
// the server, the sign-in, the PIN prompt, the printer and the sheets. A test sets up the answers,
// signs in if it needs rights, calls open() and then works through clicks, keys and the recorded
// calls.
class PosOrderScreenTest : public ::testing::Test {
 protected:
  PosOrderScreenTest() {
    // The remembered filters do not belong to one holder, so a filter left from another test would
    // change the first load. They are forgotten again in the destructor for the tests that follow.
    PosOrderCubit::forgetRememberedFilters();
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    // A plain page at the bottom, so that the history is a second page that can be popped; after
    // closing it the depth is 1.
    root->open(std::make_unique<Route>(RouteSettings{qs("/home")}, [] { return new QWidget; }));
  }
  ~PosOrderScreenTest() override {
    // The screen's widgets use the holders and the callbacks of this fixture, so they go first and
    // the holders are closed after them. The navigator has no parent that would delete it.
    delete root;
    user->close();
    notification->close();
    PosOrderCubit::forgetRememberedFilters();
  }

  // Signs in a manager-free cashier with these rights, owner of the orders made "mine".
  void signIn(std::vector<UserPermissionEnum> rights) {
    UserInfo info;
    info.id = qs("user-1");
    info.firstname = qs("Lan");
    info.rights = std::move(rights);
    // A role without a manager's powers, so what the buttons allow depends on the rights passed
    // in.
    info.role = UserRole::food_runner;
    auth->profile.user = info;
    // The user is placed in the fake sign-in first and then loaded by the real user holder, which
    // is run to its end here. The rights are in force when this returns.
    runTask(user->getUserInfo());
  }

  // The callbacks capture the fixture and read its members when they are called. A test can
  // therefore change shopId, detailResult or the gate after this, without building the screen
  // again.
  PosOrderScreenDeps deps() {
    PosOrderScreenDeps d;
    d.cubit = cubit;
    d.detail = detail;
    d.notification = notification;
    d.views.interactor = fake;
    d.views.shopId = [this] { return shopId; };
    d.views.currency = [] { return Currency::usd; };
    d.list.actionContext = [this] {
      // Built anew on each request from the user signed in at that moment.
      PosOrderActionContext context;
      context.session.user = user->state().user;
      return context;
    };
    d.list.actions.user = user;
    d.list.actions.pinPrompt = prompt;
    d.list.actions.printer = printer;
    d.list.actions.interactor = fake;
    d.list.openDetail = [this](QWidget*, QString number,
                               QString id) -> QCoro::Task<std::optional<bool>> {
      // A sheet is not really opened: the call is written down as text, for example "detail 30 w",
      // and the test compares that.
      opened.push_back(u"detail "_s + number + u' ' + id);
      // With a gate set the sheet counts as open until the test opens the gate, which leaves time
      // to change the held order in between.
      if (detailGate) co_await detailGate->wait();
      // Read after the wait: this is what the sheet hands back on closing.
      co_return detailResult;
    };
    d.list.openOwner = [this](QWidget*, PosOrder order) -> QCoro::Task<std::optional<bool>> {
      opened.push_back(u"owner "_s + order.id.value_or(QString()));
      co_return ownerResult;
    };
    d.list.openTransactions = [this](QWidget*, QString id, bool tip) -> QCoro::Task<> {
      opened.push_back(u"transactions "_s + id + (tip ? u" tip"_s : QString()));
      co_return;
    };
    return d;
  }
  void open(bool online = false) {
    root->open(std::make_unique<Route>(RouteSettings{qs("/posOrder")}, [this, online] {
      // The page belongs to the navigator; screen just points to it and is no longer valid once
      // the page has been popped and deleted.
      screen = new PosOrderScreen(online, deps());
      return screen;
    }));
    root->show();
    root->activateWindow();
    // Keys and focus reach a window only while it is active, so the keyboard tests depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(root));
    // Waits for the first list load to be sent. Without a shop no load comes, so the wait ends at
    // once instead of running into its 2 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake->calls.empty() || shopId.isEmpty(); }, 2000));
    settle();
  }
  // Laying out one widget can post a layout request to its parent. Several rounds let the change
  // travel up and down before a test reads positions.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
  }
  PosOrderManagementWidget* list() const { return screen->list(); }
  // The rectangle is in the coordinates of the list's viewport, as clickAt expects. It is empty
  // when the row does not have that control.
  QRect rectOf(const char* id, const QString& control) const {
    return list()->controlRect(qs(id), control);
  }
  void clickAt(QPoint at) {
    QTest::mouseClick(list()->view()->viewport(), Qt::LeftButton, {}, at);
    // Test clicks come faster than a person's. Moving the fake clock on by 300 ms keeps the
    // throttle from taking the next click for a repeat of this one.
    throttle.clock->advance(std::chrono::milliseconds(300));
    settle();
  }
  // Scrolls to the end of the list and pulls up once more.
  void pullUp() {
    list()->view()->scrollToBottom();
    settle();
    QWidget* viewport = list()->view()->viewport();
    const QPoint at = viewport->rect().center();
    // One wheel notch is 120; the minus turns it downwards. The list already stands at its end, so
    // the turn cannot scroll and counts as pulling up.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    settle();
  }
  void wheelAtTop(int notches) {
    QWidget* viewport = list()->view()->viewport();
    const QPoint at = viewport->rect().center();
    for (int i = 0; i < notches; ++i) {
      // The same notch turned the other way; the callers have the list at its top, where it counts
      // towards a refresh.
      QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {},
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(viewport, &wheel);
    }
    settle();
  }
  // Twelve orders over two days; pages of ten.
  void serveTwelve(int pages = 2) {
    // Orders o0 to o5 are of 2 March and o6 to o11 of 1 March, numbered downwards from 100. Page 1
    // holds o0 to o9, so the second day is cut in two by the page border.
    std::vector<PosOrder> all;
    for (int i = 0; i < 12; ++i) {
      const std::string id = "o" + std::to_string(i);
      auto o =
          listOrder(id.c_str(), 100 - i, i < 6 ? "2026-03-02T09:00:00" : "2026-03-01T09:00:00");
      all.push_back(o);
    }
    // The orders are captured by value, because the answer is called long after this function has
    // returned.
    fake->answer = [all, pages](const ListCall& call) {
      const auto page = static_cast<std::size_t>(call.pageIndex.value_or(1));
      // A page past the last one is empty but still reports the total of 12.
      if (page > static_cast<std::size_t>(pages)) return pageOf({}, 12);
      std::vector<PosOrder> slice;
      // For page 2 this runs from 10 up to min(12, 20) = 12, which gives o10 and o11.
      for (std::size_t i = (page - 1) * 10; i < std::min<std::size_t>(all.size(), page * 10); ++i)
        slice.push_back(all[i]);
      return pageOf(slice, 12);
    };
  }

  // Declared first, so the zone and the fixed time hold while the members below are built, and are
  // given back after those are gone.
  ScopedTimeZone zone{"ICT-7"};
  ScopedFixedClock clock{kListToday};
  ScopedThrottleClock throttle;
  QString shopId = qs("shop-1");
  // One fake serves the list holder, the detail holder and the row actions, so its records show
  // what any of them asked for.
  std::shared_ptr<HistoryInteractor> fake = std::make_shared<HistoryInteractor>();
  std::shared_ptr<PosOrderCubit> cubit = std::make_shared<PosOrderCubit>(fake);
  std::shared_ptr<PosOrderDetailBloc> detail =
      std::make_shared<PosOrderDetailBloc>(PosOrderDetailDeps{.interactor = fake});
  std::shared_ptr<NotificationCubit> notification =
      std::make_shared<NotificationCubit>(nullptr, nullptr);
  std::shared_ptr<cart_view_test::ProfileAuth> auth =
      std::make_shared<cart_view_test::ProfileAuth>();
  std::shared_ptr<UserCubit> user = std::make_shared<UserCubit>(nullptr, auth, nullptr);
  std::shared_ptr<cart_view_test::ScriptedPinPrompt> prompt =
      std::make_shared<cart_view_test::ScriptedPinPrompt>();
  std::shared_ptr<print_test::RecordingPrinter> printer =
      std::make_shared<print_test::RecordingPrinter>();
  Navigator* root = nullptr;
  PosOrderScreen* screen = nullptr;
  std::vector<QString> opened;
  std::optional<bool> detailResult;
  std::optional<bool> ownerResult;
  // Belongs to the test that sets it, which has to set it back to null before its gate goes out of
  // scope.
  CoroGate* detailGate = nullptr;
};

TEST_F(PosOrderScreenTest, FirstLoadAsksForTheTabItWasOpenedFor) {
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "online orders" : "POS orders");
    // Counts the loads of this round alone, so exactly one shows that opening does not ask twice.
    fake->calls.clear();
    open(online);
    ASSERT_EQ(fake->calls.size(), 1u);
    // The online entry starts on the waiting orders, the other one on all of them; the filter is
    // already part of the first request.
    EXPECT_EQ(fake->calls[0].orderStatus, online ? qs("waiting") : qs("all"));
    EXPECT_EQ(fake->calls[0].pageIndex, 1);
    EXPECT_EQ(fake->calls[0].shopId, qs("shop-1"));
    EXPECT_EQ(screen->appBar()->titleLabel()->fullText(), qs("POS Orders"));
    EXPECT_EQ(list()->shown(), qs("empty")) << "no orders: the picture";
    // Back to the home page, so the next round opens a new screen instead of laying it over this
    // one.
    root->pop();
    settle();
  }
  // Without a shop nothing is asked for.
  shopId.clear();
  fake->calls.clear();
  open();
  EXPECT_TRUE(fake->calls.empty());
  EXPECT_EQ(list()->shown(), qs("empty"));
}

TEST_F(PosOrderScreenTest, ShimmerWhileTheFirstPageLoadsThenDaysAndRows) {
  CoroGate gate;
  // Set before the screen opens, since the first load is sent while it opens; with the answer held
  // the placeholder stays up for the picture.
  fake->gates[0] = &gate;
  serveTwelve();
  open();
  ASSERT_EQ(list()->shown(), qs("shimmer"));
  auto* shimmer = list()->findChild<PosOrderManagementShimmer*>();
  ASSERT_NE(shimmer, nullptr);
  std::vector<int> rows;
  for (QWidget* section : shimmer->findChildren<QWidget*>(qs("shimmerSection")))
    rows.push_back(static_cast<int>(section->findChildren<QWidget*>(qs("shimmerRow")).size()));
  // Two sections with two and four rows, in the order in which they were added.
  EXPECT_EQ(rows, (std::vector<int>{2, 4}));
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + u"/pos_order_shimmer.png"_s));
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list()->shown() == qs("list"); }, 2000));
  // Ten of the twelve orders: six of the first day and four of the second, then the footer for the
  // rest.
  EXPECT_EQ(rowsOf(*list()->model()), qs("D:03-02 o0 o1 o2 o3 o4 o5 D:03-01 o6 o7 o8 o9 F"));
}

// The list itself answers with empty pages here, so a row can come only from an announced order
// that was read by its id.
TEST_F(PosOrderScreenTest, NewOnlineOrdersReachTheListOnce) {
  auto waiting = listOrder("w1", 200, "2026-03-02T11:00:00", OrderStatusEnum::waiting);
  fake->orders[qs("w1")] = waiting;
  fake->orders[qs("w2")] = listOrder("w2", 201, "2026-03-02T11:30:00", OrderStatusEnum::waiting);
  notification->addNewOrder(qs("w1"));  // unseen while the home screen was shown
  open(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list()->model()->rowOf(qs("w1")).has_value(); }, 2000));
  EXPECT_FALSE(notification->state().hasNewOrder) << "the notification is reset";
  // One announcement, one read: the order is not fetched a second time when the screen opens.
  EXPECT_EQ(fake->detailReads, 1);

  // Announced while the history is open, twice with the same id: one row.
  notification->addNewOrder(qs("w2"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list()->model()->rowOf(qs("w2")).has_value(); }, 2000));
  notification->addNewOrder(qs("w2"));
  // Reads so far: w1, w2 and w2 again. A row that must not appear can be checked only after the
  // read that might add it, so the third one is awaited first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake->detailReads == 3; }, 2000));
  settle();
  EXPECT_FALSE(notification->state().hasNewOrder);
  // w2, the later order, stands above w1, and its second announcement has not added a row.
  EXPECT_EQ(rowsOf(*list()->model()), qs("D:03-02 w2 w1 F"));
}

TEST_F(PosOrderScreenTest, PagingFooterStatesAndNothingAfterTheLastPage) {
  serveTwelve();
  open();
  ASSERT_EQ(list()->shown(), qs("list"));
  EXPECT_EQ(list()->model()->footer(), LoadStatus::idle);

  // The next page: loading while it runs, then the end.
  CoroGate gate;
  // Holds the second call, page 2, so the loading footer can be seen and a further pull tried
  // meanwhile.
  fake->gates[1] = &gate;
  pullUp();
  ASSERT_EQ(fake->calls.size(), 2u);
  EXPECT_FALSE(fake->calls[1].pageIndex.has_value() && fake->calls[1].pageIndex != 2);
  EXPECT_EQ(fake->calls[1].pageIndex, 2);
  EXPECT_EQ(list()->model()->footer(), LoadStatus::loading);
  pullUp();
  EXPECT_EQ(fake->calls.size(), 2u) << "one load at a time";
  gate.open();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list()->model()->footer() == LoadStatus::noMore; }, 2000));
  // Page 2 brought o10 and o11. The last order stands right above the footer, hence rowCount() -
  // 2.
  EXPECT_EQ(list()->model()->rowOf(qs("o11")).value_or(-1), list()->model()->rowCount() - 2);
  pullUp();
  pullUp();
  EXPECT_EQ(fake->calls.size(), 2u) << "nothing after the last page";

  // A failed next page shows the failed footer; a tap on it asks again.
  serveTwelve();
  // A copy of the working answer, to fall back on for page 1 now and for all pages once the
  // failure has been shown.
  auto served = fake->answer;
  fake->answer = [served](const ListCall& call) -> PosOrderPage {
    if (call.pageIndex == 2) throw std::runtime_error("offline");
    return served(call);
  };
  // This also starts the call numbers again, so page 2 meets the gate of number 1 once more. That
  // gate is open by now and does not hold it.
  fake->calls.clear();
  list()->reload();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list()->shown() == qs("list"); }, 2000));
  pullUp();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list()->model()->footer() == LoadStatus::failed; }, 2000));
  EXPECT_EQ(fake->calls.back().pageIndex, 2);
  // Put back before the tap, so the repeated request succeeds and shows that it asks for page 2
  // again and not for page 3.
  fake->answer = served;
  const QModelIndex footer = list()->model()->index(list()->model()->rowCount() - 1);
  list()->view()->scrollTo(footer);
  settle();
  // A click outside the viewport would reach nothing, so the footer has to be in sight before it
  // is tapped.
  ASSERT_TRUE(
      list()->view()->viewport()->rect().contains(list()->view()->visualRect(footer).center()));
  clickAt(list()->view()->visualRect(footer).center());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list()->model()->footer() != LoadStatus::loading; }, 2000));
  EXPECT_EQ(fake->calls.back().pageIndex, 2);
  EXPECT_TRUE(list()->model()->rowOf(qs("o11")).has_value()) << fake->calls.size() << " calls";
}

TEST_F(PosOrderScreenTest, PullAndWheelAtTheTopRefreshTheFirstPage) {
  serveTwelve();
  open();
  const std::size_t before = fake->calls.size();
  // A single notch at the top is an ordinary overscroll and must not load; two in a row are
  // enough, as the failing refresh below shows.
  wheelAtTop(1);
  EXPECT_EQ(fake->calls.size(), before) << "one notch is not enough";
  wheelAtTop(2);
  // Equal to before + 1, and not merely greater: one pull, one load.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake->calls.size() == before + 1; }, 2000));
  EXPECT_EQ(fake->calls.back().pageIndex, 1);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return list()->refresher()->controller()->status() == RefreshController::Status::completed;
      },
      2000));
  // A failed refresh shows as failed; the first page stays empty.
  fake->answer = [](const ListCall&) -> PosOrderPage { throw std::runtime_error("offline"); };
  // Clears the completed state, so the wait below sees the outcome of the new pull and not of the
  // last one.
  list()->refresher()->controller()->reset();
  wheelAtTop(2);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return list()->refresher()->controller()->status() == RefreshController::Status::failed;
      },
      2000));
  EXPECT_EQ(list()->shown(), qs("empty")) << "no message, the picture";
}

// The row's controls are painted and not widgets, so a click is matched to them by rectangle. The
// test checks that where a control is drawn and where it reacts are the same.
TEST_F(PosOrderScreenTest, EveryControlIsHitByItsRectangle) {
  signIn({UserPermissionEnum::kiosk_approval_reject_order, UserPermissionEnum::kiosk_create_order,
          UserPermissionEnum::kiosk_payment});
  auto waiting = listOrder("w", 30, "2026-03-02T10:00:00", OrderStatusEnum::waiting);
  // The underscore keeps the name apart from open(), which is called further down and would be
  // hidden by a local of that name.
  auto open_ = listOrder("s", 29, "2026-03-02T09:00:00", OrderStatusEnum::confirm);
  // The signed-in user's own id: this makes s an order whose owner he may change. The completed
  // order has no creator, and its chip stays grey.
  open_.createdBy = qs("user-1");
  open_.employeeFirstName = qs("Lan");
  open_.employeeLastName = qs("Tran");
  auto done = listOrder("c", 28, "2026-03-02T08:00:00", OrderStatusEnum::completed);
  done.employeeFirstName = qs("Minh");
  OrderTransaction paid;
  paid.status = OrderTransactionStatus::succeeded;
  paid.amount = 1250;
  // The tip is what makes the transactions sheet open with its tip flag, recorded as "transactions
  // c tip".
  paid.tip = 100;
  done.orderTransactions = {paid};
  fake->answer = [=](const ListCall& call) {
    return call.pageIndex == 1 ? pageOf({waiting, open_, done}, 3) : pageOf({}, 3);
  };
  fake->orders = {{qs("w"), waiting}, {qs("s"), open_}, {qs("c"), done}};
  open();
  ASSERT_EQ(list()->shown(), qs("list"));

  struct Case {
    const char* order;
    QString control;
    const char* opens;  // what a sheet opener recorded, "" none
  };
  const Case cases[] = {
      {"w", row_control::card, "detail 30 w"},
      {"s", row_control::owner, "owner s"},
      {"c", row_control::transactions, "transactions c tip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control.toStdString() + " of " + c.order);
    opened.clear();
    const QRect box = rectOf(c.order, c.control);
    // The centre of an empty rectangle would be a point near the corner and could hit something
    // else.
    ASSERT_FALSE(box.isEmpty());
    // Checks the way back as well: controlRect gives the place of a control, and controlAt has to
    // find that control at the place.
    EXPECT_EQ(list()->controlAt(box.center()), qs(c.order) + u'/' + c.control);
    clickAt(box.center());
    EXPECT_EQ(opened, std::vector<QString>{qs(c.opens)});
  }
  // The grey chip of an order the user may not take over opens the detail instead.
  EXPECT_TRUE(rectOf("c", row_control::owner).isEmpty() ||
              list()->controlAt(rectOf("c", row_control::owner).center()) == qs("c/card"));
  opened.clear();
  // The grey chip is not a control, so it has no rectangle to ask for. Its place comes from the
  // row's geometry, which starts at the row's own corner, and is moved by where the row stands in
  // the viewport.
  const QRect grey =
      list()
          ->delegate()
          ->geometry(*list()->model()->rowOf(qs("c")))
          .server.toRect()
          .translated(list()
                          ->view()
                          ->visualRect(list()->model()->index(*list()->model()->rowOf(qs("c"))))
                          .topLeft());
  ASSERT_FALSE(grey.isEmpty());
  clickAt(grey.center());
  EXPECT_EQ(opened, std::vector<QString>{qs("detail 28 c")});

  // The shortcut actions hand their row's order to the holder, then run.
  const auto held = [&] {
    return detail->state().order ? detail->state().order->id : std::nullopt;
  };
  clickAt(rectOf("w", u"reject"_s).center());
  // The fake's list answer stays as it is, so a reload still serves w as a waiting order and the
  // confirm button can be tried right after the reject.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fake->rejected.empty(); }, 2000));
  EXPECT_EQ(fake->rejected, std::vector<QString>{qs("w")});
  clickAt(rectOf("w", u"confirm"_s).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fake->confirmed.empty(); }, 2000));
  EXPECT_EQ(fake->confirmed, std::vector<QString>{qs("w")});
  clickAt(rectOf("c", u"print"_s).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !printer->receipts.empty(); }, 2000));
  EXPECT_EQ(printer->receipts.back().orderId, qs("c"));
  EXPECT_EQ(held(), qs("c"));
  prompt->answer.clear();  // the refund's manager check, dismissed
  clickAt(rectOf("c", u"refund"_s).center());
  // Exactly one question so far: the reject, the confirm and the print above have not asked for a
  // PIN.
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompt->asked == 1; }, 2000));
  for (const char* name : {"edit", "pay"}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(rectOf("s", qs(name)).isEmpty());
    // Puts the other order into the holder first. Otherwise the second round would find s still
    // held from the first and pass even if the click did nothing.
    detail->add(AddOrderDetailEvent{done, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return held() == qs("c"); }, 2000));
    clickAt(rectOf("s", qs(name)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return held() == qs("s"); }, 2000));
  }
  EXPECT_TRUE(rectOf("w", u"refund"_s).isEmpty()) << "a waiting order has no refund";
}

TEST_F(PosOrderScreenTest, ClosingTheDetailReloadsOnlyWhenSomethingChanged) {
  auto done = listOrder("c", 28, "2026-03-02T08:00:00");
  // Captured by reference: the order lives until the end of the test and is served unchanged, so
  // its total stays 1250.
  fake->answer = [&](const ListCall&) { return pageOf({done}, 1); };
  open();
  struct Case {
    const char* name;
    std::optional<bool> result;
    std::optional<double> heldTotal;  // the holder's order total when the sheet closes
    bool reloads;
  };
  // The list shows 1250. Closing with 1250 held and no result changes nothing, while 900 differs
  // and reloads even though the result is false. A success reloads even with the same total.
  const Case cases[] = {
      {"nothing held", std::nullopt, std::nullopt, false},
      {"unchanged", std::nullopt, 1250, false},
      {"a success", true, 1250, true},
      {"the total changed", false, 900, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    detailResult = c.result;
    CoroGate gate;
    // Set before the click, because the opener looks at the gate as soon as it is called.
    detailGate = &gate;
    clickAt(rectOf("c", row_control::card).center());
    ASSERT_EQ(opened.size(), 1u);
    opened.clear();
    if (c.heldTotal) {
      auto held = done;
      held.grandTotal = *c.heldTotal;
      // Stands for what the detail would have done to the held order while it was open.
      detail->add(AddOrderDetailEvent{held, {}});
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return detail->state().order.has_value() == c.heldTotal.has_value(); }, 2000));
    // Counted right before the sheet closes, so the loads of opening it do not mix with those of
    // closing it.
    const std::size_t before = fake->calls.size();
    gate.open();
    settle();
    if (c.reloads)
      ASSERT_TRUE(QTest::qWaitFor([&] { return fake->calls.size() > before; }, 2000));
    else
      QTest::qWait(50);  // room for a reload that must not come
    EXPECT_EQ(fake->calls.size(), before + (c.reloads ? 1 : 0));
    if (c.reloads) EXPECT_EQ(fake->calls.back().pageIndex, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->shown() == qs("list"); }, 2000));
    // The gate ends with this round of the loop, so the fixture may not keep pointing to it.
    detailGate = nullptr;
  }
}

TEST_F(PosOrderScreenTest, TabReturnEscapeAndTheFocusFrame) {
  signIn({UserPermissionEnum::kiosk_create_order, UserPermissionEnum::kiosk_payment});
  std::vector<PosOrder> orders;
  // The empty name belongs to the third order, the to-go one, which shows its ticket number
  // instead.
  const char* tables[] = {"T1", "T2", "", "T4"};
  for (int i = 0; i < 4; ++i) {
    auto o = listOrder(("k" + std::to_string(i)).c_str(), 50 - i, "2026-03-02T09:00:00",
                       i == 0 ? OrderStatusEnum::confirm : OrderStatusEnum::completed);
    // The four rows differ on purpose: k0 is open and has a note, k1 has a customer, k2 is to-go,
    // k3 is partly refunded.
    o.tableName = qs(tables[i]);
    o.toGo = i == 2;
    o.ticketNumber = 7;
    o.customerName = i == 1 ? qs("Anna Lee") : QString();
    o.customerPhone = i == 1 ? qs("+14155550123") : QString();
    o.employeeFirstName = qs("Lan");
    o.createdBy = qs("user-1");
    o.orderItems = {line("Milk tea", 2), line("Pho", 1)};
    o.orderItems[0].productSizeName = qs("L");
    o.note = i == 0 ? qs("No onion") : QString();
    if (i == 3) o.orderTransactions = {refundOf(500)};
    orders.push_back(o);
  }
  fake->answer = [&](const ListCall&) { return pageOf(orders, 4); };
  open();
  ASSERT_EQ(list()->shown(), qs("list"));

  // Tab reaches the list; its current row shows the focus frame; Return opens it.
  PosOrderListView* view = list()->view();
  view->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_TRUE(view->hasFocus());
  const auto current = [&] {
    const QModelIndex at = view->currentIndex();
    return at.isValid() ? at.data(PosOrderListModel::OrderIdRole).toString() : QString();
  };
  // Row 0 is the day's title, which cannot be opened, so the focus has to settle on row 1.
  EXPECT_EQ(current(), qs("k0")) << "the first order, not the day title";
  // Above the first order there is just the title. Up therefore has to leave the current row where
  // it is.
  QTest::keyClick(view, Qt::Key_Up);
  EXPECT_EQ(current(), qs("k0"));
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(current(), qs("k1"));
  QTest::keyClick(view, Qt::Key_Return);
  settle();
  // The numbers run down from 50, so the second order is 50 - 1 = 49.
  EXPECT_EQ(opened, std::vector<QString>{qs("detail 49 k1")});
  // Tab walks from the back button through the header and the filter bar to the list.
  QWidget* back = screen->appBar()->backButton();
  ASSERT_NE(back, nullptr);
  QWidget* first = back->findChild<InkwellWidget*>();
  (first ? first : back)->setFocus(Qt::TabFocusReason);
  int tabs = 0;
  // The limit of 30 ends the walk when the focus goes round without reaching the list; the check
  // after it then fails instead of the test hanging.
  while (QApplication::focusWidget() != view && tabs < 30) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ++tabs;
  }
  EXPECT_EQ(QApplication::focusWidget(), view) << "after " << tabs << " tabs";
  EXPECT_GT(tabs, 3) << "the header and the filter bar come first";

  // The frame is drawn: the focused row's picture differs from an unfocused one.
  const QRect cell = view->visualRect(view->currentIndex());
  // Both pictures are of the same row at the same place, so the focus is what sets them apart.
  const QImage focused = view->viewport()->grab(cell).toImage();
  view->clearFocus();
  settle();
  const QImage plain = view->viewport()->grab(cell).toImage();
  EXPECT_NE(focused, plain);

  // Escape leaves the screen.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Escape);
  settle();
  EXPECT_EQ(root->depth(), 1) << "the history closed";
}

// The one form of the list in a phone window: each row on two lines, its parts inside its card
// and clear of each other, the card inside the list.
TEST_F(PosOrderScreenTest, AtPhoneSizesRowsTakeTwoLinesAndKeepTheirPartsApart) {
  signIn({UserPermissionEnum::kiosk_create_order, UserPermissionEnum::kiosk_payment});
  // Puts the kit into its compact form for this test; it has to be in force before the screen is
  // built.
  zelmora_test::ScopedCompactLayout compact;
  std::vector<PosOrder> orders;
  for (int i = 0; i < 4; ++i) {
    auto o = listOrder(("m" + std::to_string(i)).c_str(), 1040 - i,
                       i < 2 ? "2026-03-02T09:15:00" : "2026-03-01T18:40:00",
                       i % 2 ? OrderStatusEnum::completed : OrderStatusEnum::confirm);
    o.tableName = i % 2 ? qs("Table 4") : QString();
    o.toGo = i % 2 == 0;
    o.employeeFirstName = qs("Lan");
    o.customerName = i == 1 ? qs("Anna Lee") : QString();
    o.orderItems = {line("Milk tea", 2)};
    orders.push_back(o);
  }
  fake->answer = [&](const ListCall&) { return pageOf(orders, 4); };
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    SCOPED_TRACE(size.width());
    zelmora_test::useWindowSize(root, size);
    open();
    ASSERT_EQ(list()->shown(), qs("list"));
    EXPECT_TRUE(list()->isVisibleTo(root));
    const double viewport = list()->view()->viewport()->width();
    // Makes sure the narrow form is the one being measured. On a wider list the checks below would
    // look at the one-line row.
    ASSERT_LT(viewport, PosOrderRowGeometry::kNarrowWidth);
    for (const PosOrder& o : orders) {
      const auto& g = list()->delegate()->geometry(*list()->model()->rowOf(*o.id));
      SCOPED_TRACE(g.texts.number.toStdString());
      EXPECT_LE(g.card.right(), viewport);
      // These four are on every row here. A position, a customer or a server is added only when
      // the row has one, as an empty box has no place to check.
      std::vector<std::pair<const char*, QRectF>> parts = {
          {"number", g.number}, {"tag", g.tag}, {"time", g.time}, {"count", g.itemCount}};
      if (!g.position.isEmpty()) parts.emplace_back("position", g.position);
      if (!g.customer.isEmpty()) parts.emplace_back("customer", g.customer);
      if (!g.server.isEmpty()) parts.emplace_back("server", g.server);
      for (const auto& [action, box] : g.actions) parts.emplace_back("action", box);
      // Needed before front() is read on the next line.
      ASSERT_FALSE(g.actions.empty());
      EXPECT_GT(g.actions.front().second.top(), g.number.center().y())
          << "the actions sit under the number";
      // Takes each pair once, because b starts after a. Boxes that merely touch at an edge do not
      // count as intersecting.
      for (std::size_t a = 0; a < parts.size(); ++a) {
        EXPECT_TRUE(g.card.contains(parts[a].second)) << parts[a].first;
        for (std::size_t b = a + 1; b < parts.size(); ++b)
          EXPECT_FALSE(parts[a].second.intersects(parts[b].second))
              << parts[a].first << " and " << parts[b].first;
      }
    }
    // The whole page, header and filter bar too, inside the window.
    zelmora_test::edgeShot(root, qs("pos_order_history_phone"));
    // The status strip scrolls sideways: a tab reached by keyboard comes into view.
    auto* strip = root->findChild<PosOrderStatusListWidget*>();
    ASSERT_NE(strip, nullptr);
    auto* view = strip->findChild<QScrollArea*>(qs("statusTabsScroll"))->viewport();
    const auto inView = [&](PosOrderStatusEnum status) {
      QWidget* tab = strip->tab(status);
      // The tab's place is worked out inside the scroll area's viewport, and the whole tab has to
      // lie in it; one cut off at the side counts as not in view.
      return view->rect().contains(QRect(tab->mapTo(view, QPoint(0, 0)), tab->size()));
    };
    EXPECT_TRUE(inView(PosOrderStatusEnum::all));
    EXPECT_FALSE(inView(PosOrderStatusEnum::failed)) << "six tabs are wider than a phone";
    strip->tab(PosOrderStatusEnum::failed)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(inView(PosOrderStatusEnum::failed));
    // Back the other way, as Shift+Tab would go: the strip has to scroll to the left as well.
    strip->tab(PosOrderStatusEnum::all)->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(inView(PosOrderStatusEnum::all));
    root->pop();
    // The next size's page alone in the window.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return root->findChildren<PosOrderScreen*>().isEmpty(); }, 2000));
    settle();
  }
}

TEST_F(PosOrderScreenTest, ScreenshotWithRowsOfEveryKind) {
  signIn({UserPermissionEnum::kiosk_create_order, UserPermissionEnum::kiosk_payment,
          UserPermissionEnum::kiosk_approval_reject_order});
  std::vector<PosOrder> orders;
  const OrderStatusEnum statuses[] = {OrderStatusEnum::waiting, OrderStatusEnum::confirm,
                                      OrderStatusEnum::completed, OrderStatusEnum::refunded,
                                      OrderStatusEnum::canceled};
  // Even rows are to-go and odd ones have a table. Row 1 is the user's own and has a note, row 2
  // has a customer and a part refund: $12.50 struck and (1250 - 300) = $9.50 beside it.
  for (int i = 0; i < 5; ++i) {
    auto o = listOrder(("p" + std::to_string(i)).c_str(), 1040 - i,
                       i < 3 ? "2026-03-02T09:15:00" : "2026-03-01T18:40:00", statuses[i]);
    o.tableName = i % 2 ? qs("Table 4") : QString();
    o.toGo = i % 2 == 0;
    o.ticketNumber = 10 + i;
    o.employeeFirstName = qs("Lan");
    o.employeeLastName = qs("Nguyen");
    o.createdBy = i == 1 ? qs("user-1") : qs("user-2");
    o.customerName = i == 2 ? qs("Anna Lee") : QString();
    o.customerPhone = i == 2 ? qs("4155550123") : QString();
    OrderItem tea = line("Milk tea", 2);
    tea.productSizeName = qs("L");
    tea.optionTypes =
        std::vector<OrderOptionType>{{.name = qs("Sugar"), .options = {{.name = qs("50%")}}}};
    o.orderItems = {tea, line("Spring rolls", 1)};
    o.note = i == 1 ? qs("Birthday, bring the cake last") : QString();
    if (i == 2) {
      OrderTransaction paid;
      paid.status = OrderTransactionStatus::succeeded;
      paid.amount = 1250;
      o.orderTransactions = {paid, refundOf(300)};
    }
    orders.push_back(o);
  }
  fake->answer = [&](const ListCall&) { return pageOf(orders, 5); };
  open();
  ASSERT_EQ(list()->shown(), qs("list"));
  // Every row's number, position, customer, server and money whole in the fonts of the scale
  // in force, and the money tag inside the card, the card inside the list.
  const auto expectRowsWhole = [&] {
    // The fonts are read anew on each call, because the check is repeated after the scale has
    // changed and has to measure with the sizes then in force.
    const QFont body = Theme::font(TextRole::bodyMedium);
    const QFont small = Theme::font(TextRole::bodySmall);
    QFont title = Theme::font(TextRole::titleMedium);
    title.setBold(true);
    QFont smallBold = small;
    smallBold.setBold(true);
    const auto advance = [](const QString& text, const QFont& f) {
      return QFontMetricsF(f).horizontalAdvance(text);
    };
    const auto w = [](double n) { return Scale::w(n); };
    for (const PosOrder& o : orders) {
      const auto& g = list()->delegate()->geometry(*list()->model()->rowOf(*o.id));
      SCOPED_TRACE(g.texts.number.toStdString());
      // The 0.01 allows for rounding in the floating-point widths; a text that is really cut off
      // misses by far more.
      EXPECT_LE(advance(g.texts.number, title), g.number.width() + 0.01);
      if (!g.texts.position.isEmpty())
        EXPECT_LE(advance(g.texts.position, body), g.position.width() + 0.01);
      if (!g.texts.customerName.isEmpty())
        EXPECT_LE(advance(g.texts.customerName, body), g.customer.width() + 0.01);
      // An order whose owner may be changed has an icon of 16 and a gap of 4 in its chip, which
      // leaves that much less room for the name.
      const double ownerIcon = g.inputs.canChangeOwner ? w(16) + w(4) : 0;
      EXPECT_LE(advance(g.texts.server, small), g.server.width() - 2 * w(12) - ownerIcon + 0.01);
      // Adds up the tag's content from left to right: the status label with its gaps, the struck
      // total if there is one, then the amount, which is bold when it stands beside a struck
      // total. A change of these gaps in the row has to be followed here.
      double money = w(8) + advance(g.texts.statusLabel, small) + 2 * w(4);
      if (g.texts.struckTotal) money += advance(*g.texts.struckTotal, small) + w(4);
      money += advance(g.texts.amount, g.texts.struckTotal ? smallBold : small);
      EXPECT_LE(money, g.tag.width() + 0.01) << g.texts.amount.toStdString();
      EXPECT_TRUE(g.card.contains(g.tag));
      EXPECT_LE(g.card.right(), list()->view()->viewport()->width());
    }
  };
  expectRowsWhole();
  {
    // A new scale at the same list width lays the rows out again in the larger fonts.
    SCOPED_TRACE("scale alone");
    // The window keeps its size and only the scale changes. Layouts kept by width alone would go
    // on using the old fonts and fail the check.
    Scale::instance().setWindowSize(QSize(1920, 1080));
    QCoreApplication::sendPostedEvents();
    expectRowsWhole();
    // The scale is shared by the whole program, so it goes back to the design size before the
    // pictures are taken.
    Scale::instance().setWindowSize(Scale::kDesignSize);
    QCoreApplication::sendPostedEvents();
  }
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + u"/pos_order_history.png"_s));
  for (const QSize size : {QSize(960, 640), QSize(1366, 768), QSize(1920, 1080)}) {
    SCOPED_TRACE(qPrintable(u"%1x%2"_s.arg(size.width()).arg(size.height())));
    root->resize(size);
    // Resizing the window does not stand in for this: the test sets the scale itself so that both
    // match.
    Scale::instance().setWindowSize(size);
    // A new scale lays the bar out again, from its tabs up to the window.
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(zelmora_test::writePng(
        root->grab(),
        folder + u"/pos_order_history_%1x%2.png"_s.arg(size.width()).arg(size.height())));
    // Every status tab shows whole inside its strip, its label whole inside the tab.
    auto* scroll = root->findChild<QScrollArea*>(qs("statusTabsScroll"));
    ASSERT_NE(scroll, nullptr);
    const QRect shown = scroll->viewport()->rect();
    for (auto* tab : scroll->findChildren<PosOrderChip*>()) {
      // The tab's rectangle inside the viewport, so the check fails for a tab that could be seen
      // only after scrolling.
      const QRect at(tab->mapTo(scroll->viewport(), QPoint(0, 0)), tab->size());
      EXPECT_TRUE(shown.contains(at))
          << tab->objectName().toStdString() << " at " << at.x() << "+" << at.width() << " of "
          << shown.width() << ", " << at.y() << "+" << at.height() << " of " << shown.height();
      // A label that is too narrow would cut its text, so the text is measured in the label's own
      // font and compared with the label's width.
      const QFontMetrics metrics(tab->label()->font());
      EXPECT_LE(metrics.horizontalAdvance(tab->label()->text()), tab->label()->width())
          << tab->label()->text().toStdString();
    }
    expectRowsWhole();
  }
  // Gives the shared scale back for the tests that follow, and the window its first size for the
  // checks below.
  Scale::instance().setWindowSize(Scale::kDesignSize);
  root->resize(1280, 800);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // Row texts stay within their cells and the first line keeps its height.
  for (const PosOrder& o : orders) {
    const int row = *list()->model()->rowOf(*o.id);
    const auto& g = list()->delegate()->geometry(row);
    // A long table name may not widen its cell: the width stops at the scaled limit.
    EXPECT_LE(g.position.width(), Scale::w(PosOrderRowGeometry::kPositionWidth));
    EXPECT_LE(g.card.right(), list()->view()->viewport()->width());
    EXPECT_GE(g.dot.left(), g.card.left());
  }
}

}  // namespace
}  // namespace pos_order_list_test
