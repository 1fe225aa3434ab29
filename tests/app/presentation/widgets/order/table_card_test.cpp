// The table card and the table screen's floor plan: the status attributes, the painted parts of
// each card state over a fixed clock, the minute ticks, taps and the default route's result,
// contrast of every state, and the plan's geometry, canvas height, list updates and keyboard.
// Screenshots of every card state and of the sample group's plan go under the build folder.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <memory>
#include <utility>

#include "app/common/json/json_codec.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/choose_table_visualize_widget.h"
#include "app/presentation/widgets/order/flow_chart.h"
#include "app/presentation/widgets/order/table_card_host.h"
#include "app/presentation/widgets/order/table_card_painter.h"
#include "app/presentation/widgets/order/table_content_item_widget.h"
#include "app/presentation/widgets/order/table_visualize_widget.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

// The moment the whole file measures from, so that seat times and texts do not depend on when the
// tests run.
const DateTime kNow = DateTime::utc(2026, 3, 10, 12, 0, 0);

// Counts back from kNow; a negative number gives a time after it, which the seat time test uses
// for a seat time in the future.
DateTime ago(std::int64_t seconds) {
  return DateTime::fromMicrosecondsSinceEpoch(kNow.microsecondsSinceEpoch() - seconds * 1'000'000,
                                              true);
}

// A table without counts, amount or seat time; tests set what they need on top. The name is "T"
// before the id, so the default reads "Tt1".
TableInfo tableOf(TableStatusEnum status, const char* id = "t1") {
  TableInfo t;
  t.id = QString::fromLatin1(id);
  t.name = u"T"_s + QString::fromLatin1(id);
  t.pax = 4;
  t.status = status;
  return t;
}

// A table seated 1 hour and 5 minutes before kNow with 3 of 4 guests and 125050 cents, so its card
// reads 01:05, 3/4 and $1.3K. Only the item counts vary between callers.
TableInfo serving(std::int64_t total, std::int64_t pending) {
  TableInfo t = tableOf(TableStatusEnum::occupied);
  t.totalItems = total;
  t.pendingItems = pending;
  t.paxCount = 3;
  t.seatTime = ago(3600 + 5 * 60);
  t.totalAmount = 125'050;
  return t;
}

// Lays out without a widget, on a 220 px square at kNow in dollars, so tests can read a card's
// parts by name.
TableCardLayout cardOf(const TableInfo& t, TableCardOptions options = {}) {
  return TableCardPainter::layout(t, options, QSizeF(220, 220), kNow, Currency::usd);
}

// Two flags go before the status: help first, then printed, then the table's own status. An absent
// status reads as free, and absent pending items count as none waiting.
TEST(TableCardTest, DisplayAttributesFollowTheEffectiveStatus) {
  struct Case {
    const char* name;
    TableInfo table;
    const char* label;
    QRgb border, background, accent;
  };
  // The status here is empty, so the expected label can only come from the flags, and having both
  // set shows which one wins.
  TableInfo helpAndPrinted = tableOf(TableStatusEnum::empty);
  helpAndPrinted.isHelp = true;
  helpAndPrinted.isPrinted = true;
  TableInfo printedBooked = tableOf(TableStatusEnum::booked);
  printedBooked.isPrinted = true;
  TableInfo noStatus = tableOf(TableStatusEnum::empty);
  noStatus.status.reset();
  const Case cases[] = {
      {"help wins over print", helpAndPrinted, "New order", 0xFFEE6227, 0xFFFDEFE9, 0xFFEE6227},
      {"status need help", tableOf(TableStatusEnum::needHelp), "New order", 0xFFEE6227, 0xFFFDEFE9,
       0xFFEE6227},
      {"printed over its status", printedBooked, "Waiting payment", 0xFFFFC226, 0xFFFFF9E9,
       0xFFFFC226},
      {"status printed", tableOf(TableStatusEnum::printed), "Waiting payment", 0xFFFFC226,
       0xFFFFF9E9, 0xFFFFC226},
      {"free", tableOf(TableStatusEnum::empty), "Free", 0xFFBDC3C7, 0xFFF2F4F4, 0xFF7F8C8D},
      {"no status", noStatus, "Free", 0xFFBDC3C7, 0xFFF2F4F4, 0xFF7F8C8D},
      {"booked", tableOf(TableStatusEnum::booked), "Booked", 0xFFF1C40F, 0xFFFEF9E7, 0xFFD4AC0D},
      {"cleaning", tableOf(TableStatusEnum::done), "Cleaning", 0xFF48C70C, 0xFFEDF9E7, 0xFF48C70C},
      {"pending items", serving(5, 1), "Preparing", 0xFFFB7331, 0xFFFFF2EB, 0xFFFB7331},
      {"nothing pending", serving(5, 0), "Serving", 0xFFFB7331, 0xFFFFF2EB, 0xFFFB7331},
      {"pending absent", tableOf(TableStatusEnum::occupied), "Serving", 0xFFFB7331, 0xFFFFF2EB,
       0xFFFB7331},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same four values drive the label, frame, ground and accent of the card, so they are
    // checked together for each state.
    const auto a = TableInfoStyleEx::getDisplayAttributes(c.table);
    EXPECT_EQ(a.label, QString::fromLatin1(c.label));
    EXPECT_EQ(a.borderColor.rgba(), c.border);
    EXPECT_EQ(a.backgroundColor.rgba(), c.background);
    EXPECT_EQ(a.accentColor.rgba(), c.accent);
  }
}

// The served share is (total - pending) / total, kept from going below 0, and 0 when there are no
// items. With 2 of 5 pending that is 0.6; with 7 of 5 it is 0, though the waiting count still says
// 7.
TEST(TableCardTest, ATableInServiceShowsItsCountsAmountAndServedShare) {
  zelmora_test::ScopedDesignScale scale;
  struct Case {
    const char* name;
    TableInfo table;
    const char* items;
    const char* waiting;  // "" when absent
    double bar;
    const char* served;
  };
  const Case cases[] = {
      {"2 of 5 pending", serving(5, 2), "5 items", "2 waiting", 0.6, "60% served"},
      {"no items", serving(0, 0), "0 item", "", 0, "0% served"},
      {"more pending than items", serving(5, 7), "5 items", "7 waiting", 0, "0% served"},
      {"one item served", serving(1, 0), "1 item", "", 1, "100% served"},
      {"a third, rounded", serving(3, 2), "3 items", "2 waiting", 1.0 / 3, "33% served"},
      {"a half, away from zero", serving(8, 1), "8 items", "1 waiting", 7.0 / 8, "88% served"},
      {"negative counts read 0", serving(-2, -1), "0 item", "", 0, "0% served"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TableCardLayout l = cardOf(c.table);
    EXPECT_EQ(l.text(u"items"_s), QString::fromLatin1(c.items));
    // A part that is not drawn yields an empty text, so the "" in the table checks that the
    // waiting line is absent.
    EXPECT_EQ(l.text(u"waiting"_s), QString::fromLatin1(c.waiting));
    ASSERT_TRUE(l.bar);
    EXPECT_DOUBLE_EQ(l.barFraction, c.bar);
    // The caption rounds halves up: 7 of 8 served is 87.5%, shown as 88%, while the bar keeps the
    // exact fraction.
    EXPECT_EQ(l.text(u"served"_s), QString::fromLatin1(c.served));
    // 125050 cents are $1,250.50, shortened to one decimal of a thousand.
    EXPECT_EQ(l.text(u"amount"_s), u"$1.3K"_s);
    EXPECT_EQ(l.text(u"seatTime"_s), u"01:05"_s);
    EXPECT_EQ(l.text(u"guests"_s), u"3/4"_s);
  }
  EXPECT_EQ(cardOf(serving(5, 2)).text(u"status"_s), u"Preparing"_s);
  TableInfo negative = serving(5, 2);
  // An amount below zero is shown as zero and not with a minus sign.
  negative.totalAmount = -300;
  EXPECT_EQ(cardOf(negative).text(u"amount"_s), u"$0.00"_s);
}

// The card's parts are stacked as items, amount, bar. As the card gets smaller the amount is
// squeezed from both sides, so both of its edges are checked at three sizes.
TEST(TableCardTest, TheAmountStaysBetweenTheItemsAndTheServedBarOnSmallCards) {
  for (const double side : {220.0, 180.0, 160.0}) {
    SCOPED_TRACE(side);
    const TableCardLayout l =
        TableCardPainter::layout(serving(5, 2), {}, QSizeF(side, side), kNow, Currency::usd);
    const auto* amount = l.block(u"amount"_s);
    const auto* items = l.block(u"items"_s);
    // block() gives null for a part that is not drawn; stopping here keeps the comparisons below
    // from reading through null.
    ASSERT_TRUE(amount && items && l.bar);
    EXPECT_LE(amount->rect.bottom(), l.bar->top());
    EXPECT_GE(amount->rect.top(), items->rect.bottom());
  }
}

// Seconds are dropped, not rounded: 59 s read 00:00 and 60 s read 00:01. Hours run on past a day,
// so 25 h 3 min is 25:03, and a seat time in the future reads 00:00.
TEST(TableCardTest, SeatTimeCountsWholeHoursAndMinutes) {
  struct Case {
    std::int64_t secondsAgo;
    const char* shown;
  };
  for (const auto& c : {Case{25 * 3600 + 3 * 60, "25:03"}, Case{59, "00:00"}, Case{60, "00:01"},
                        Case{100 * 3600 + 59 * 60 + 59, "100:59"}, Case{-300, "00:00"}}) {
    SCOPED_TRACE(c.secondsAgo);
    EXPECT_EQ(TableCardPainter::seatTimeText(ago(c.secondsAgo), kNow),
              QString::fromLatin1(c.shown));
  }
  // Without a seat time the guest count turns into a dash although paxCount is 3, and the clock
  // icon goes together with its two texts.
  TableInfo seatless = serving(2, 0);
  seatless.seatTime.reset();
  const TableCardLayout l = cardOf(seatless);
  EXPECT_EQ(l.text(u"guests"_s), u"-/4"_s);
  EXPECT_FALSE(l.has(u"seatTime"_s));
  EXPECT_FALSE(l.has(u"started"_s));
  EXPECT_FALSE(l.hasIcon(u"assets/icons/ic_clock_outline.svg"_s));
  EXPECT_TRUE(cardOf(serving(2, 0)).text(u"started"_s).startsWith(u"Started "_s));
}

// Covers free, cleaning and booked tables and the picker form. Most checks are about what must not
// be drawn, since a part left over from the service card would show made-up figures.
TEST(TableCardTest, StatesWithoutServiceShowTheirTitlesOnly) {
  zelmora_test::ScopedDesignScale scale;
  const TableCardLayout free = cardOf(tableOf(TableStatusEnum::empty));
  EXPECT_EQ(free.text(u"title"_s), u"Empty Table"_s);
  EXPECT_EQ(free.text(u"subtitle"_s), u"Ready to serve"_s);
  EXPECT_FALSE(free.bar);
  // The same free table loses its subtitle on the plan and its title in the picker.
  EXPECT_FALSE(cardOf(tableOf(TableStatusEnum::empty), {.isVisualize = true}).has(u"subtitle"_s));
  EXPECT_FALSE(cardOf(tableOf(TableStatusEnum::empty), {.isPicker = true}).has(u"title"_s));
  const TableCardLayout cleaning = cardOf(tableOf(TableStatusEnum::done));
  EXPECT_EQ(cleaning.text(u"title"_s), u"Cleaning table"_s);
  EXPECT_TRUE(cleaning.hasIcon(u"assets/icons/ic_clean.svg"_s));

  // Booked: the label and the calendar, nothing made up about a guest.
  const TableCardLayout booked = cardOf(tableOf(TableStatusEnum::booked));
  EXPECT_EQ(booked.text(u"status"_s), u"Booked"_s);
  EXPECT_TRUE(booked.hasIcon(u"assets/icons/ic_calendar.svg"_s));
  for (const auto& b : booked.blocks)
    for (const char* mock : {"20:30", "John", "0912", "mins left"})
      EXPECT_FALSE(b.text.contains(QString::fromLatin1(mock))) << b.name.toStdString();

  // The picker form: a dot without label, no chip, and the amount only above 0.
  const TableCardLayout picked = cardOf(serving(5, 2), {.isPicker = true});
  EXPECT_FALSE(picked.has(u"status"_s));
  EXPECT_FALSE(picked.has(u"guests"_s));
  EXPECT_FALSE(picked.bar);
  EXPECT_EQ(picked.text(u"amount"_s), u"$1.3K"_s);
  TableInfo nothingYet = serving(5, 2);
  nothingYet.totalAmount = 0;
  // The tablet picker drops an amount of 0, whereas the full card shows one even for a negative
  // total.
  EXPECT_FALSE(cardOf(nothingYet, {.isPicker = true}).has(u"amount"_s));
}

// The phone picker's summary, part by part; "-" for a part not drawn.
TEST(TableCardTest, ThePhonePickerSummarisesATableInServiceInBareNumbers) {
  zelmora_test::ScopedDesignScale scale;
  TableInfo unseated = serving(4, 0);
  // Here the guests still read 3/4 although the seat time is gone; the full card shows a dash in
  // the same situation.
  unseated.seatTime.reset();
  const struct {
    const char* what;
    TableInfo table;
    const char* seatTime;
    const char* guests;
    const char* items;
    const char* waiting;
    const char* amount;
    bool bar;
  } cases[] = {
      {"in service, two waiting", serving(5, 2), "01:05", "3/4", "5", "2", "$1.3K", true},
      {"in service, all served", serving(5, 0), "01:05", "3/4", "5", "-", "$1.3K", true},
      {"in service, not seated", unseated, "-", "3/4", "4", "-", "$1.3K", true},
      {"free", tableOf(TableStatusEnum::empty), "-", "-", "-", "-", "-", false},
      {"booked", tableOf(TableStatusEnum::booked), "-", "-", "-", "-", "-", false},
  };
  // Tells a part that is missing from one that is drawn with an empty text: only the first gives
  // "-".
  const auto shown = [](const TableCardLayout& l, const char* name) {
    const QString part = QString::fromLatin1(name);
    return l.has(part) ? l.text(part) : u"-"_s;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both flags are needed for this form; isPicker alone gives the tablet picker checked at the
    // end.
    const TableCardLayout l = cardOf(c.table, {.isPicker = true, .isMobile = true});
    EXPECT_EQ(shown(l, "seatTime"), QString::fromLatin1(c.seatTime));
    EXPECT_EQ(shown(l, "guests"), QString::fromLatin1(c.guests));
    EXPECT_EQ(shown(l, "items"), QString::fromLatin1(c.items));
    EXPECT_EQ(shown(l, "waiting"), QString::fromLatin1(c.waiting));
    EXPECT_EQ(shown(l, "amount"), QString::fromLatin1(c.amount));
    EXPECT_EQ(l.bar.has_value(), c.bar);
    EXPECT_FALSE(l.has(u"started"_s)) << "no \"Started\" on the phone picker";
    EXPECT_FALSE(l.has(u"served"_s)) << "a thin bar without caption";
    EXPECT_FALSE(l.has(u"status"_s));
    if (l.bar) {
      // The bar is compared with the painter's own fraction, so the thin bar and the full card's
      // bar cannot drift apart.
      EXPECT_NEAR(l.barFraction, TableCardPainter::servedFraction(c.table), 1e-9);
      EXPECT_LE(l.bar->bottom(), l.card.bottom());
      const auto* amount = l.block(u"amount"_s);
      ASSERT_NE(amount, nullptr);
      EXPECT_LE(amount->rect.bottom(), l.bar->top()) << "the amount sits over the bar";
    }
  }
  // The tablet picker keeps the amount alone.
  EXPECT_FALSE(cardOf(serving(5, 2), {.isPicker = true}).has(u"items"_s));
}

TEST(TableCardTest, FrameFollowsShapeSelectionAndDisabling) {
  zelmora_test::ScopedDesignScale scale;
  TableInfo round = tableOf(TableStatusEnum::empty);
  // The circle counts only on the plan: the same table in the list keeps a rounded rectangle with
  // a radius of 16.
  round.shape = TableShapeEnum::circle;
  EXPECT_TRUE(cardOf(round, {.isVisualize = true}).round);
  EXPECT_FALSE(cardOf(round).round);
  EXPECT_DOUBLE_EQ(cardOf(round).radius, 16);
  const TableCardLayout selected = cardOf(round, {.isSelected = true, .isPicker = true});
  // Selection makes the picker's border 6 wide instead of 4, turns it orange and adds the badge.
  EXPECT_DOUBLE_EQ(selected.borderWidth, 6);
  EXPECT_EQ(selected.border, 0xFFFB7331u);
  EXPECT_TRUE(selected.badge);
  const TableCardLayout plain = cardOf(round, {.isPicker = true});
  EXPECT_DOUBLE_EQ(plain.borderWidth, 4);
  EXPECT_FALSE(plain.badge);
  EXPECT_DOUBLE_EQ(cardOf(round, {.isDisable = true}).opacity, 0.5);
}

// Every text of every state reads at 4.5:1 on its card, 3:1 only where it is large (bold from
// 18.7 px as drawn).
TEST(TableCardTest, EveryTextReadsOnItsCard) {
  zelmora_test::ScopedDesignScale scale;
  TableInfo help = serving(5, 2);
  help.isHelp = true;
  TableInfo printed = serving(5, 0);
  printed.isPrinted = true;
  // Seven states against four sets of options below, so 28 cards in all, each with its own ground
  // colour to be read against.
  const std::vector<TableInfo> states = {tableOf(TableStatusEnum::empty),
                                         tableOf(TableStatusEnum::booked),
                                         tableOf(TableStatusEnum::done),
                                         serving(5, 2),
                                         serving(5, 0),
                                         help,
                                         printed};
  for (const auto& table : states)
    for (TableCardOptions options : {TableCardOptions{}, TableCardOptions{.isVisualize = true},
                                     TableCardOptions{.isPicker = true},
                                     TableCardOptions{.isPicker = true, .isMobile = true}}) {
      const TableCardLayout l = cardOf(table, options);
      for (const auto& b : l.blocks) {
        SCOPED_TRACE(b.name.toStdString() + " " + b.text.toStdString());
        // The lower limit of 3:1 is given only to bold text from 19 whole pixels, the first
        // integer size above 18.7. The font's real pixel size is asked, because the theme may
        // scale the design size.
        const bool large = b.bold && Theme::font(b.fontSize, true).pixelSize() >= 19;
        EXPECT_GE(contrastRatio(b.color, l.background), large ? 3.0 : 4.5);
      }
      // Only the calendar and the clock are held to 3:1, the limit for graphics; other icons are
      // passed over.
      for (const auto& i : l.icons)
        if (i.asset == u"assets/icons/ic_calendar.svg"_s ||
            i.asset == u"assets/icons/ic_clock_outline.svg"_s)
          EXPECT_GE(contrastRatio(i.tint, l.background), 3.0) << i.asset.toStdString();
    }
  // The border, dot and bar keep the design's colours.
  const TableCardLayout l = cardOf(serving(5, 2));
  // These three are drawn as shapes, not text, and stay at the bright orange that the text checks
  // above would not accept in small type.
  EXPECT_EQ(l.dotColor, 0xFFFB7331u);
  EXPECT_EQ(l.barColor, 0xFFFB7331u);
  EXPECT_EQ(l.border, 0xFFFB7331u);
}

// A resize keeps the lines shaped at the old size where they show alike: the card must draw as
// one laid out and shaped at the new size, whether a line was kept or had to be shaped again.
TEST(TableCardTest, LinesKeptShapedAcrossASizeDrawAsFreshlyShapedOnes) {
  TableInfo table = serving(5, 2);
  // A long name, so that the narrow 110 px card has to cut it while the wide ones show it whole.
  table.name = u"Terrace by the window"_s;
  const TableCardOptions plan{.isVisualize = true};
  // Paints into the same rectangle at a fractional offset each time, so two images differ only if
  // the layouts or their shaped lines do.
  const auto drawn = [](const TableCardLayout& l) {
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    TableCardPainter::paint(p, QRectF(10.25, 10.5, 380, 380), l);
    return image;
  };
  struct Case {
    const char* what;
    QSizeF from, to;
    bool nameKept;
  };
  // The name's shaped line may be taken over only if it was whole before and fits whole now; a cut
  // on either side means it has to be shaped anew.
  for (const Case& c : {Case{"wider", {300, 260}, {340, 280}, true},
                        Case{"narrower, the name still whole", {340, 280}, {330, 270}, true},
                        Case{"narrower, the name cut", {340, 280}, {110, 180}, false},
                        Case{"wider, the cut name whole again", {110, 180}, {340, 280}, false}}) {
    SCOPED_TRACE(c.what);
    const TableCardLayout before = TableCardPainter::layout(table, plan, c.from, kNow);
    drawn(before);  // shapes its lines
    const TableCardLayout next = TableCardPainter::layout(table, plan, c.to, kNow);
    // Has to come after the old layout was painted: lines are shaped at the first paint, and until
    // then there is nothing to take over.
    TableCardPainter::keepShaped(next, before);
    ASSERT_TRUE(next.has(u"name"_s));
    const TableCardLayout::Block& was = *before.block(u"name"_s);
    // Compares the shaped lines themselves and not their look, so it tells whether the line was
    // reused or left to be made again.
    EXPECT_EQ(next.block(u"name"_s)->shaped == was.shaped, c.nameKept)
        << "shaped " << was.shapedSize.width() << (was.shapedWhole ? " whole" : " cut") << ", box "
        << next.block(u"name"_s)->rect.width();
    // The real requirement: whatever was kept, the image matches a layout that never saw the old
    // size, pixel for pixel.
    EXPECT_EQ(drawn(next), drawn(TableCardPainter::layout(table, plan, c.to, kNow)));
  }
}

// The painter's own way of cutting a line has to give exactly what QFontMetricsF::elidedText
// gives, in three fonts and in scripts where letters join, stack or run from right to left.
TEST(TableCardTest, ACutFromMeasuredAdvancesIsTheFontMetricsCut) {
  // Widths from nothing to past the whole line, in steps that fall on every 1/64 px phase.
  struct Case {
    const char* what;
    QString text;
  };
  const Case cases[] = {
      {"Latin", u"Terrace by the window"_s},
      {"ligatures", u"Office fifl waffle"_s},
      {"Vietnamese, precomposed", u"Bàn VIP số 12 đang phục vụ"_s},
      {"Vietnamese, combining marks", u"Ba\u0300n VIP so\u0302\u0301 12"_s},
      {"figures", u"$1,250.50 – 86% served"_s},
      {"two letters", u"Ab"_s},
      {"one letter", u"W"_s},
      {"trailing spaces", u"Free   "_s},
      {"Arabic (the engine's own cut)", u"طاولة الحديقة"_s},
      {"right to left past the basic plane (the engine's own cut)",
       u"\U0001E900\U0001E901\U0001E902 \U0001E903\U0001E904"_s},
      {"joined emoji (the engine's own cut)",
       u"Family \U0001F468\u200D\U0001F469\u200D\U0001F467 table"_s},
  };
  for (const auto& [size, bold] : {std::pair{9.6, true}, {12.0, false}, {17.6, true}}) {
    const QFont font = Theme::font(size, bold);
    const QFontMetricsF metrics(font);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Exact equality is meant: a cut is decided by comparing widths, so a tiny difference could
      // move it by one letter.
      EXPECT_EQ(TableCardPainter::advance(font, c.text), metrics.horizontalAdvance(c.text));
      const double whole = metrics.horizontalAdvance(c.text);
      // Steps of 5/64 px: 5 and 64 share no factor, so over 64 steps the fraction takes each of
      // the 64 phases. The loop ends 2 px past the whole line, where nothing may be cut any more.
      for (int step = 0; step <= std::ceil((whole + 2) * 64); step += 5) {
        const double width = step / 64.0;
        // ASSERT ends the test at the first mismatch; otherwise one wrong font could print
        // thousands of lines.
        ASSERT_EQ(TableCardPainter::elided(font, c.text, width),
                  metrics.elidedText(c.text, Qt::ElideRight, width))
            << size << (bold ? " bold" : "") << " at " << width << " px";
      }
    }
  }
  // Off the interface thread the font metrics cut it themselves.
  const QFont font = Theme::font(12, false);
  QString away;
  std::unique_ptr<QThread> thread(
      QThread::create([&] { away = TableCardPainter::elided(font, cases[0].text, 60.3); }));
  thread->start();
  // The result is read only after the thread has finished, since the lambda writes to a local
  // variable of this test.
  ASSERT_TRUE(thread->wait(10'000));
  EXPECT_EQ(away, QFontMetricsF(font).elidedText(cases[0].text, Qt::ElideRight, 60.3));
}

// Records which tables a card asks to open and how often it asks for a reload. With a gate set,
// the opened route stays open until the test lets it end; without one it ends at once.
class RecordingHost final : public TableCardHost {
 public:
  std::vector<QString> pushed;
  int reloads = 0;
  zelmora_test::CoroGate* gate = nullptr;
  bool result = false;

 protected:
  QCoro::Task<bool> pushTableOrder(TableInfo table) override {
    pushed.push_back(table.id.value_or(QString()));
    if (gate) co_await gate->wait();
    // The result is read after the wait, so a test may still change it while the route is open.
    co_return result;
  }
  void reloadTables() override { ++reloads; }
};

// Covers the path of a tap: the card asks the host to open the table, ignores more taps until that
// route ends, and asks for a reload only if the route answers true.
TEST(TableCardWidgetTest, TapsOpenTheTableOnceAndReloadOnlyOnAChange) {
  zelmora_test::ScopedDesignScale scale;
  auto host = std::make_shared<RecordingHost>();
  zelmora_test::CoroGate gate;
  host->gate = &gate;
  TableContentItemWidget card(serving(5, 2), {}, nullptr);
  card.setHost(host);
  card.resize(200, 200);
  card.show();
  QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 100));  // while the route opens
  // Both clicks have been made, but the gate is still shut, so the second finds the first route
  // open and is dropped.
  EXPECT_EQ(host->pushed, std::vector<QString>{u"t1"_s});
  gate.open();
  EXPECT_EQ(host->reloads, 0) << "a false result reloads nothing";

  host->gate = nullptr;
  host->result = true;
  QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 100));
  // The third click is the second one to open the table, which also shows that the card takes taps
  // again once the route has ended.
  EXPECT_EQ(host->pushed.size(), 2u);
  EXPECT_EQ(host->reloads, 1);

  // The disabled picker card ignores taps; a given tap replaces the route.
  int taps = 0;
  // The card gets no host; its taps go to the function given, and being disabled has to stop even
  // that.
  TableContentItemWidget picker(serving(5, 2), {.isDisable = true, .isPicker = true},
                                [&] { ++taps; });
  picker.resize(200, 200);
  picker.show();
  QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(taps, 0);
  // The options are replaced as a whole, so leaving out isDisable makes the card tappable again.
  picker.setOptions({.isPicker = true});
  QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(taps, 1);
}

// Two clocks take part: the fixed clock gives the time the text is worked out from, and the manual
// scheduler fires the tick that redraws the card. Both have to move on by the same minute.
TEST(TableCardWidgetTest, TheSeatTimeRedrawsEveryMinuteWhileShown) {
  zelmora_test::ScopedDesignScale scale;
  auto timers = std::make_shared<zelmora_test::ManualTimerScheduler>();
  // The scheduler is shared by all cards of the class, so it is set before the card is made and
  // put back at the end for the tests that follow.
  TableContentItemWidget::setTickScheduler(timers);
  ScopedFixedClock clock(kNow.microsecondsSinceEpoch());
  TableInfo seated = serving(2, 0);
  seated.seatTime = ago(59);
  {
    TableContentItemWidget card(seated, {}, nullptr);
    card.resize(200, 200);
    card.show();
    // Seated 59 s ago, so no whole minute yet. After 60 s more it is 119 s, which reads 00:01.
    EXPECT_EQ(card.cardLayout().text(u"seatTime"_s), u"00:00"_s);
    ASSERT_EQ(timers->pending(), 1u);
    // The clock moves first, in microseconds, so that the tick fired by the next line already
    // finds the new time.
    clock->advance(60'000'000);
    timers->advance(60s);
    EXPECT_EQ(card.cardLayout().text(u"seatTime"_s), u"00:01"_s);
    // One pending timer after the tick means that the card ordered the next one, and that it
    // ordered just one.
    EXPECT_EQ(timers->pending(), 1u) << "the next minute is due";
    card.hide();
    EXPECT_EQ(timers->pending(), 0u) << "off screen, no tick";
  }
  // The inner block has ended by now, so the card is gone before its scheduler is taken away.
  TableContentItemWidget::setTickScheduler(nullptr);
}

// ---- floor plan -------------------------------------------------------------------------------

TableInfo placed(const char* id, double x, double y, double w, double h, bool onPlan = true) {
  TableInfo t = tableOf(TableStatusEnum::empty, id);
  // Position and size are shares of the canvas, not pixels: 0.5 is the middle, and a width of 0.1
  // is a tenth of the canvas width.
  t.ratioX = x;
  t.ratioY = y;
  t.ratioWidth = w;
  t.ratioHeight = h;
  t.isVisualize = onPlan;
  return t;
}

// The canvas grows until the lowest table is 180 px high: 180 / 0.2 = 900 and 180 / 0.1 = 1800. A
// ratio of 0.05 would need 3600 and is held at 3500, and 0.5 would need only 360, so the view's
// 700 stays.
TEST(TableVisualizeTest, CanvasHeightLetsTheSmallestTableReadWithinTheCap) {
  zelmora_test::ScopedDesignScale scale;
  struct Case {
    const char* name;
    std::vector<TableInfo> tables;
    double expected;
  };
  const Case cases[] = {
      {"capped at 3500", {placed("a", 0, 0, 0.1, 0.05), placed("b", 0, 0, 0.1, 0.5)}, 3500},
      {"large tables keep the view", {placed("a", 0, 0, 0.1, 0.5)}, 700},
      {"tiny ratios ignored", {placed("a", 0, 0, 0.1, 0.01), placed("b", 0, 0, 0.1, 0.2)}, 900},
      {"off-plan tables ignored",
       {placed("a", 0, 0, 0.1, 0.05, false), placed("b", 0, 0, 0.1, 0.5)},
       700},
      {"no table", {}, 700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(TableVisualizeWidget::canvasHeight(c.tables, 700), c.expected);
  }
  // A second view height shows that the result comes from the smallest table and not from the
  // height passed in.
  EXPECT_DOUBLE_EQ(TableVisualizeWidget::canvasHeight({placed("a", 0, 0, 0.1, 0.1)}, 1000), 1800);
}

// A plan on show with a recording host. The host is declared before the plan because the plan's
// constructor is given it, and members are built in the order of their declaration.
struct PlanRig {
  explicit PlanRig(SharedList<TableInfo> tables, QSize size = {1000, 800})
      : plan(std::move(tables), host) {
    plan.resize(size);
    plan.show();
  }
  bool filled(size_t n) {
    // Tables are added after the first frame, not in the constructor, so tests have to wait here
    // before they ask for cards. The count must match exactly; one element too many fails as well.
    return QTest::qWaitFor([&] { return plan.dashboard().elements().size() == n; }, 2000);
  }
  // The ids in the dashboard's own order, which need not be that of the list passed in.
  std::vector<QString> order() const {
    std::vector<QString> ids;
    for (const auto& e : plan.dashboard().elements()) ids.push_back(e.id);
    return ids;
  }
  zelmora_test::ScopedDesignScale scale;
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  TableVisualizeWidget plan;
};

// Two tables share one place and size, one of them turned and round, so any difference between
// them comes from the rotation and the shape alone.
TEST(TableVisualizeTest, TablesArePlacedScaledAndTurnedAndFollowAResize) {
  TableInfo turned = placed("t2", 0.5, 0.25, 0.1, 0.2);
  turned.rotation = 90;
  turned.shape = TableShapeEnum::circle;
  PlanRig rig(makeSharedList<TableInfo>({placed("t1", 0.5, 0.25, 0.1, 0.2), turned}), {1000, 800});
  ASSERT_TRUE(rig.filled(2));
  FlowChart* chart = rig.plan.chart();
  // The height is taken from the chart because the canvas may be taller than the window; the width
  // has to equal the viewport's.
  const double h = chart->height();
  EXPECT_EQ(chart->width(), rig.plan.viewport()->width());
  EXPECT_EQ(chart->placeOf(u"t1"_s),
            QRectF(0.5 * chart->width(), 0.25 * h, 0.1 * chart->width(), 0.2 * h));
  // A quarter turn clockwise about the centre.
  const QRectF t2 = chart->placeOf(u"t2"_s);
  // The place stays the unturned box; the rotation is held apart from it and is applied about the
  // centre.
  EXPECT_EQ(chart->rotationOf(u"t2"_s), 90);
  // The box's top left corner lies w/2 left of and h/2 above the centre. A quarter turn clockwise
  // takes it to h/2 right and w/2 above, the point expected here.
  EXPECT_EQ(chart->mapFromElement(u"t2"_s, {0, 0}),
            QPointF(t2.center().x() + t2.height() / 2, t2.center().y() - t2.width() / 2).toPoint());
  EXPECT_TRUE(rig.plan.cardOf(u"t2"_s)->cardLayout().round);
  EXPECT_FALSE(rig.plan.cardOf(u"t1"_s)->cardLayout().round);
  // A tap inside the round card opens its table; one on the free plan does nothing.
  const QSizeF side = chart->placeOf(u"t2"_s).size();
  // Both tables cover this point, and the later one in the list receives the tap.
  QTest::mouseClick(chart->viewport(), Qt::LeftButton, {},
                    chart->mapFromElement(u"t2"_s, {side.width() / 2, side.height() / 2}));
  QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, QPoint(20, 700));
  EXPECT_EQ(rig.host->pushed, std::vector<QString>{u"t2"_s});

  // Places are worked out anew from these ratios at each size, so a resize must leave them
  // untouched; otherwise small errors would add up from one resize to the next.
  const std::vector<FlowElement> ratios = rig.plan.dashboard().ratioElements();
  rig.plan.resize(700, 800);
  QCoreApplication::processEvents();
  EXPECT_EQ(chart->placeOf(u"t1"_s).left(), 0.5 * chart->width());
  EXPECT_EQ(rig.plan.dashboard().ratioElements(), ratios);
}

TEST(TableVisualizeTest, TheExampleBoxOnAThousandByEightHundredPlan) {
  Dashboard plan;
  plan.setDashboardSize({1000, 800});
  plan.addFlowElement(tableElement([] {
    TableInfo t = placed("t1", 0.5, 0.25, 0.1, 0.2);
    t.rotation = 90;
    return t;
  }()));
  const FlowElement& e = plan.elements().at(0);
  EXPECT_EQ(e.position, QPointF(500, 200));
  EXPECT_EQ(e.size, QSizeF(100, 160));
  EXPECT_EQ(QRectF(e.position, e.size).center(), QPointF(550, 280));
  EXPECT_EQ(e.rotation, 90);
}

// A new list is compared with the plan table by table: some stay and change, some go, some are
// added. Table "d" starts off the plan, so three of the four tables are shown at first.
TEST(TableVisualizeTest, NewListsAreBroughtInTableByTable) {
  auto first = makeSharedList<TableInfo>(
      {placed("a", 0.1, 0.1, 0.2, 0.2), placed("b", 0.4, 0.1, 0.2, 0.2),
       placed("c", 0.7, 0.1, 0.2, 0.2), placed("d", 0.1, 0.5, 0.2, 0.2, false)});
  PlanRig rig(first);
  ASSERT_TRUE(rig.filled(3));
  // Kept only to compare addresses: the second list takes "b" off the plan, and the pointer must
  // not be used after that.
  auto* cardB = rig.plan.cardOf(u"b"_s);

  // The same list object changes nothing.
  rig.plan.setTables(first);
  EXPECT_EQ(rig.plan.cardOf(u"b"_s), cardB);

  // The changed tables are copies, so the first list, which the plan still shares, stays as it
  // was.
  TableInfo aBusy = (*first)[0];
  aBusy.status = TableStatusEnum::occupied;
  TableInfo bOff = (*first)[1];
  bOff.isVisualize = false;
  TableInfo dOn = (*first)[3];
  dOn.isVisualize = true;
  rig.plan.setTables(makeSharedList<TableInfo>(
      {placed("e", 0.4, 0.5, 0.2, 0.2), aBusy, bOff, dOn}));  // "c" left the group
  // The table that stayed keeps its place in front and the new ones follow in list order, although
  // "e" comes first in the new list.
  EXPECT_EQ(rig.order(), (std::vector<QString>{u"a"_s, u"e"_s, u"d"_s}));
  // The card was updated too; with no pending items set, an occupied table reads as serving.
  EXPECT_EQ(rig.plan.cardOf(u"a"_s)->cardLayout().text(u"status"_s), u"Serving"_s);
  EXPECT_EQ(rig.plan.cardOf(u"b"_s), nullptr);
}

// A plan card paints from a kept image: it must show what the painter would draw now, after
// the minute turns and after a resize, at a fractional offset and under a turn.
TEST(TableVisualizeTest, AKeptCardImageFollowsTheMinuteAndTheSize) {
  // Set before the plan is built, so that the card's first image already belongs to 59 s after
  // seating.
  ScopedFixedClock clock(kNow.microsecondsSinceEpoch());
  TableInfo seated = placed("a", 0.1, 0.1, 0.2, 0.3);
  seated.status = TableStatusEnum::occupied;
  seated.seatTime = ago(59);
  seated.totalItems = 4;
  PlanRig rig(makeSharedList<TableInfo>({seated}));
  ASSERT_TRUE(rig.filled(1));
  TablePlanCard* card = rig.plan.cardOf(u"a"_s);
  ASSERT_NE(card, nullptr);
  // Paints the way the scene would, through the card's own paint and its kept image. The offset
  // and the turn are the hard cases for an image, as its pixels do not fall on those of the
  // target.
  const auto painted = [&](double angle) {
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(100.5, 60.25);
    p.rotate(angle);
    card->paint(&p, nullptr, nullptr);
    return image;
  };
  // The same transform, but the painter draws the present layout directly; this is the picture the
  // kept image has to match.
  const auto direct = [&](double angle) {
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(100.5, 60.25);
    p.rotate(angle);
    TableCardPainter::paint(p, QRectF(QPointF(0, 0), card->size()), card->cardLayout());
    return image;
  };
  const QImage first = painted(15);
  EXPECT_EQ(first, direct(15));
  // The second call finds an image already made for this angle and must give the same pixels.
  EXPECT_EQ(painted(15), first) << "a repaint draws the same";

  clock->advance(60'000'000);
  // Only the clock has moved and no tick has fired: the layout is worked out from the current time
  // when it is asked for.
  ASSERT_EQ(card->cardLayout().text(u"seatTime"_s), u"00:01"_s);
  const QImage later = painted(15);
  // Guards the next check, which would say little if the minute had changed nothing in the
  // picture.
  EXPECT_NE(later, first) << "the seat time moved on";
  EXPECT_EQ(later, direct(15));

  rig.plan.resize(700, 800);
  QCoreApplication::processEvents();
  EXPECT_EQ(painted(15), direct(15)) << "the new size";
  // The kept image was made for 15 degrees; painting at 0 has to replace it and not turn it back.
  EXPECT_EQ(painted(0), direct(0)) << "the new angle";
}

// Before the plan paints, the cards it shows get their images in one pass: each must be the
// image that card's own paint would use, and the plan must draw as with every card painting
// its own.
TEST(TableVisualizeTest, CardImagesMadeBeforeAPaintAreTheOnesEachCardWouldPaint) {
  ScopedFixedClock clock(kNow.microsecondsSinceEpoch());
  std::vector<TableInfo> tables;
  // Six cards at angles from 0 to 85 degrees, alternately square and round, moving down as they go
  // right, so that each needs an image of its own.
  for (int i = 0; i < 6; ++i) {
    const QByteArray id = "t" + QByteArray::number(i);
    TableInfo t = placed(id.constData(), 0.05 + 0.15 * i, 0.1 + 0.05 * i, 0.13, 0.2);
    t.rotation = 17 * i;
    t.shape = i % 2 ? TableShapeEnum::circle : TableShapeEnum::rectangle;
    tables.push_back(t);
  }
  PlanRig rig(makeSharedList<TableInfo>(tables));
  ASSERT_TRUE(rig.filled(tables.size()));
  FlowChart* chart = rig.plan.chart();
  QWidget* viewport = chart->viewport();
  // Lists the cards whose kept image does not suit the way they would be drawn now; both the
  // transform in the viewport and the screen's pixel ratio count.
  const auto stale = [&] {
    std::vector<QString> out;
    for (const TableInfo& t : tables) {
      TablePlanCard* card = rig.plan.cardOf(*t.id);
      if (card->imageStale(card->deviceTransform(chart->viewportTransform()),
                           viewport->devicePixelRatioF()))
        out.push_back(*t.id);
    }
    return out;
  };
  // Not painted before the checks: the plan's items follow a resize at once.
  const auto resized = [&](int width) { rig.plan.resize(width, 800); };

  resized(930);
  // Guards the next step: the resize has to make all images out of date, or the pass before the
  // paint would have nothing to do.
  ASSERT_EQ(stale().size(), tables.size());
  QPaintEvent expose(viewport->rect());
  // Hands the plan a paint event by hand, so the pass runs without anything being painted. The
  // call goes through QObject, where eventFilter is public.
  static_cast<QObject&>(rig.plan).eventFilter(viewport, &expose);
  // Nothing has been painted yet, so images that suit now can only come from that pass.
  EXPECT_EQ(stale(), std::vector<QString>());
  const QImage batched = viewport->grab().toImage();

  // A detour back to 930, so that both pictures are of the same size and can be compared pixel by
  // pixel.
  resized(900);
  resized(930);
  // Without its event filter the plan gets no pass before the paint, so the cards have to see to
  // their images themselves.
  viewport->removeEventFilter(&rig.plan);
  const QImage own = viewport->grab().toImage();
  EXPECT_EQ(batched, own);
}

// A resize step is one paint of the plan, and that paint brings every card's image to the new
// size: no second update (the items' moves, the canvas, the scroll bar) paints it again. What
// the window shows after its own paints, of a resize or of a changed card, is the whole plan
// painted afresh.
TEST(TableVisualizeTest, OneResizeStepPaintsThePlanOnceAndTheWindowShowsThePlan) {
  std::vector<TableInfo> tables;
  for (int i = 0; i < 6; ++i) {
    const QByteArray id = "t" + QByteArray::number(i);
    TableInfo t = placed(id.constData(), 0.05 + 0.15 * i, 0.1 + 0.05 * i, 0.13, 0.2);
    t.rotation = 17 * i;
    tables.push_back(t);
  }
  PlanRig rig(makeSharedList<TableInfo>(tables));
  ASSERT_TRUE(rig.filled(tables.size()));
  FlowChart* chart = rig.plan.chart();
  // Counts the paint events that reach the viewport and lets them pass: returning false leaves the
  // painting to go on as usual.
  struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++count;
      return false;
    }
  } paints;
  chart->viewport()->installEventFilter(&paints);
  const auto settle = [] {
    // Many rounds, because one event can post another; an update that follows late still has to be
    // counted.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  };
  // Reads the pixels that the window's own paints have left on the screen, so a region that was
  // not redrawn shows up as old content.
  const auto shown = [&] {
    return rig.plan.screen()
        ->grabWindow(rig.plan.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  // Renders the whole plan anew. Both pictures are brought to the same format without alpha, since
  // images in different formats would not compare fairly.
  const auto whole = [&] {
    return rig.plan.grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  settle();
  for (int width : {930, 900, 931}) {
    // Cleared before each resize, so that the count covers this step alone.
    paints.count = 0;
    rig.plan.resize(width, 800);
    // Waits for the first paint, then settles: without the wait a slow window could be read before
    // it has painted, and without settling a second paint would be missed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 2000)) << width;
    settle();
    EXPECT_EQ(paints.count, 1) << width;
    for (const TableInfo& t : tables) {
      TablePlanCard* card = rig.plan.cardOf(*t.id);
      EXPECT_FALSE(card->imageStale(card->deviceTransform(chart->viewportTransform()),
                                    chart->viewport()->devicePixelRatioF()))
          << width << " " << t.id->toStdString();
    }
    EXPECT_EQ(shown(), whole()) << width;
  }
  std::vector<TableInfo> changed = tables;
  // One free table goes into service, so only its card has to be redrawn, and the rest of the
  // window must stay right around it.
  changed[4].status = TableStatusEnum::occupied;
  changed[4].totalItems = 3;
  rig.plan.setTables(makeSharedList<TableInfo>(changed));
  settle();
  EXPECT_EQ(shown(), whole()) << "a changed card";
}

// The second list arrives before the event loop has run, while the first is still waiting to be
// drawn. Table "a" is in both and must not end up on the plan twice.
TEST(TableVisualizeTest, AListBeforeTheStartPassDrawsEachTableOnce) {
  PlanRig rig(makeSharedList<TableInfo>({placed("a", 0.1, 0.1, 0.2, 0.2)}));
  rig.plan.setTables(makeSharedList<TableInfo>(
      {placed("a", 0.1, 0.1, 0.2, 0.2), placed("b", 0.5, 0.1, 0.2, 0.2)}));
  EXPECT_TRUE(rig.plan.dashboard().elements().empty()) << "the first frame is an empty plan";
  ASSERT_TRUE(rig.filled(2));
  // filled(2) returns as soon as two elements exist; the extra wait gives a late repeat the time
  // to show itself.
  QTest::qWait(100);
  EXPECT_EQ(rig.order(), (std::vector<QString>{u"a"_s, u"b"_s}));
}

TEST(TableVisualizeTest, ThePlanIsOneTabStopWalkedByArrowsAndOpenedByReturn) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* before = new QPushButton(u"Before"_s);
  layout->addWidget(before);
  auto host = std::make_shared<RecordingHost>();
  zelmora_test::ScopedDesignScale scale;
  // The tables are listed as right, left, below, so a walk in list order would start on the wrong
  // one.
  auto* plan =
      new TableVisualizeWidget(makeSharedList<TableInfo>({placed("right", 0.6, 0.1, 0.2, 0.2),
                                                          placed("left", 0.1, 0.1, 0.2, 0.2),
                                                          placed("below", 0.3, 0.6, 0.2, 0.2)}),
                               host);
  layout->addWidget(plan);
  auto* after = new QPushButton(u"After"_s);
  layout->addWidget(after);
  window.resize(1000, 800);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return plan->dashboard().elements().size() == 3; }, 2000));
  before->setFocus();
  // Focus comes in by a real Tab from the button before, which is what puts the frame on the first
  // table, the one at the top left.
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(plan->hasFocus());
  EXPECT_EQ(plan->focusedId(), u"left"_s);
  // Looks in the scene for the first path item, which is the focus frame.
  auto* frame = [&]() -> QGraphicsPathItem* {
    for (auto* item : plan->chart()->scene()->items())
      if (auto* path = dynamic_cast<QGraphicsPathItem*>(item)) return path;
    return nullptr;
  }();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->isVisible());
  // The frame is a graphic and not text, so 3:1 against the surface is enough.
  EXPECT_GE(contrastRatio(frame->pen().color().rgba(), AppColors::surface), 3.0);
  QTest::keyClick(plan, Qt::Key_Right);
  EXPECT_EQ(plan->focusedId(), u"right"_s);
  QTest::keyClick(plan, Qt::Key_Down);
  EXPECT_EQ(plan->focusedId(), u"below"_s);
  QTest::keyClick(plan, Qt::Key_Down);
  EXPECT_EQ(plan->focusedId(), u"below"_s) << "the last table keeps the frame";
  // Left from "below" goes back to "right", although that table lies above and to the right: the
  // arrows follow one reading order and do not look for a neighbour by direction.
  QTest::keyClick(plan, Qt::Key_Left);
  QTest::keyClick(plan, Qt::Key_Return);
  EXPECT_EQ(host->pushed, std::vector<QString>{u"right"_s});
  QTest::keyClick(plan, Qt::Key_Tab);
  // A single Tab leaves the plan from whichever table has the frame, and the frame goes with the
  // focus.
  EXPECT_TRUE(after->hasFocus()) << "one Tab stop";
  EXPECT_FALSE(frame->isVisible());
}

// ---- pictures ----------------------------------------------------------------------------------

QString shotFolder() {
  // The folder is made on demand; mkpath also succeeds if it already exists.
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  return folder;
}

// The painted texts of `l` that do not fit their boxes (a one-line text wider than its box).
QStringList cutBlocks(const TableCardLayout& l) {
  QStringList cut;
  for (const auto& b : l.blocks) {
    // Texts of several lines may wrap, so their full width says nothing about a cut.
    if (b.lines != 1 || b.text.isEmpty()) continue;
    const double need = QFontMetricsF(Theme::font(b.fontSize, b.bold)).horizontalAdvance(b.text);
    // Half a pixel of tolerance, so that rounding of the box does not count as a cut. An entry
    // names the part, its text, and the width it has and needs.
    if (need > b.rect.width() + 0.5)
      cut << u"%1 \"%2\" %3 of %4"_s.arg(b.name, b.text)
                 .arg(b.rect.width(), 0, 'f', 1)
                 .arg(need, 0, 'f', 1);
  }
  return cut;
}

// The dong shop's first room of the sample plan in Vietnamese, every table in service, in a
// common laptop's window and the smallest one: no text of a round or a square card is cut.
TEST(TableVisualizeTest, NoTextOfTheSamplePlansCardsIsCutInVietnamese) {
  // The locale is shared by the whole process, so it is set back to English at the end; the other
  // tests in this file expect English labels.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  QFile file(zelmora_test::sourcePath(u"sample_backend/data/tables.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const Json all = parseJson(file.readAll().toStdString());
  std::vector<TableInfo> group;
  for (const Json& t : all.at("shop-hcm").at("tables"))
    if (t.value("tableGroupId", std::string()) == "hcm-g1") {
      // Place, size and shape come from the sample file; the service figures are then set wide on
      // purpose, with two-digit counts and a long amount. With 10 of 12 pending the share is 2/12,
      // shown as 17%.
      TableInfo table = TableInfo::fromJson(t);
      table.status = TableStatusEnum::occupied;
      table.seatTime = ago(3600 + 12 * 60);
      table.paxCount = 2;
      table.totalItems = 12;
      table.pendingItems = 10;
      table.totalAmount = 123'450'000;
      group.push_back(table);
    }
  // Without this an unmatched group id would leave the loops below with nothing to check, and the
  // test would pass.
  ASSERT_FALSE(group.empty());
  ScopedFixedClock clock(kNow.microsecondsSinceEpoch());
  for (const QSize size : {QSize(1366, 768), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    PlanRig rig(makeSharedList<TableInfo>(group), size);
    ASSERT_TRUE(rig.filled(group.size()));
    QCoreApplication::processEvents();
    // Remembers whether a round card was met at all, because the check of round cards would
    // otherwise mean nothing.
    bool round = false;
    for (const TableInfo& table : group) {
      SCOPED_TRACE(table.name.value_or(QString()).toStdString());
      // The card's layout is the one it has on the plan at this window size, so the boxes measured
      // are those that are really drawn.
      const TableCardLayout l = rig.plan.cardOf(*table.id)->cardLayout();
      round = round || l.round;
      EXPECT_EQ(cutBlocks(l), QStringList());
    }
    EXPECT_TRUE(round) << "the room has round tables";
    EXPECT_TRUE(zelmora_test::writePng(
        rig.plan.grab(),
        shotFolder() + u"/table_plan_vi_%1x%2.png"_s.arg(size.width()).arg(size.height())));
  }
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
}

// Writes pictures for people to look at; the checks only make sure that there was something to
// draw and that the files were written.
TEST(TableCardPictures, EveryCardStateAndTheSampleGroupsPlan) {
  zelmora_test::ScopedDesignScale scale;
  ScopedFixedClock clock(kNow.microsecondsSinceEpoch());
  TableInfo help = serving(5, 2);
  help.isHelp = true;
  TableInfo printed = serving(5, 0);
  printed.isPrinted = true;
  TableInfo round = tableOf(TableStatusEnum::empty);
  round.shape = TableShapeEnum::circle;
  const std::vector<std::tuple<const char*, TableInfo, TableCardOptions>> states = {
      {"free", tableOf(TableStatusEnum::empty), {}},
      {"booked", tableOf(TableStatusEnum::booked), {}},
      {"cleaning", tableOf(TableStatusEnum::done), {}},
      {"preparing", serving(5, 2), {}},
      {"serving", serving(5, 0), {}},
      {"help", help, {}},
      {"printed", printed, {}},
      {"plan_round", round, {.isVisualize = true}},
      {"picker_selected", serving(5, 2), {.isSelected = true, .isPicker = true}},
      {"picker_disabled", serving(5, 2), {.isDisable = true, .isPicker = true}},
  };
  QWidget sheet;
  sheet.setStyleSheet(u"background: white;"_s);
  // Five columns by two rows of 230 px cells, each a 220 px card and a 10 px gap, which the ten
  // states fill exactly.
  sheet.resize(5 * 230 + 10, 2 * 230 + 10);
  int i = 0;
  for (const auto& [name, table, options] : states) {
    auto* card = new TableContentItemWidget(
        table, options, [] {}, &sheet);
    // The index gives column and row: the eighth card, i = 7, lands in column 2 of row 1, at (470,
    // 240).
    card->setGeometry(10 + (i % 5) * 230, 10 + (i / 5) * 230, 220, 220);
    ++i;
  }
  sheet.show();
  EXPECT_TRUE(zelmora_test::writePng(sheet.grab(), shotFolder() + u"/table_cards.png"_s));

  QFile file(zelmora_test::sourcePath(u"sample_backend/data/tables.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const Json all = parseJson(file.readAll().toStdString());
  std::vector<TableInfo> group;
  for (const Json& t : all.at("shop-sf").at("tables"))
    if (t.value("tableGroupId", std::string()) == "sf-g1") group.push_back(TableInfo::fromJson(t));
  ASSERT_FALSE(group.empty());
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    PlanRig rig(makeSharedList<TableInfo>(group), size);
    // Waits for the first tables and not for the group's full count, since a table off the plan
    // gets no element.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.plan.dashboard().elements().empty(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(zelmora_test::writePng(
        rig.plan.grab(),
        shotFolder() + u"/table_plan_%1x%2.png"_s.arg(size.width()).arg(size.height())));
  }
}

}  // namespace
}  // namespace zelmora
