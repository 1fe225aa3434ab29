// The kitchen tickets over the real order holder with a fake repository, a fixed clock and a
// virtual one-second clock: card texts, colours and hit-testing, the item rows' texts, the
// priority count-up, the hold check, the serve, complete and recall actions with their toasts
// and the served-items print, the model, the keyboard, contrast and screenshots.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "app/common/network/http_error.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"
#include "app/presentation/features/kds/widgets/kds_time_display_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/toast.h"
#include "kds_fake_printer.h"
#include "kds_fake_repository.h"
#include "tests/app/presentation/features/kds/kds_test_time.h"
#include "tests/app/presentation/features/kds/kds_toast_texts.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora_test {
namespace {

using namespace zelmora;

// Builds one item row. Passing false for shown makes it a row of another section, which the card
// leaves out of its active rows and mentions only through its other-items label.
KdsOrderItem line(const QString& id, std::int64_t qty, std::int64_t served = 0,
                  const QString& name = u"Latte"_s, bool shown = true) {
  KdsOrderItem item;
  item.id = id;
  item.productName = name;
  item.qty = qty;
  item.deliveryQty = served;
  item.isShow = shown;
  return item;
}

// The ticket is 60 s old at the fixed now, so its age reads "a minute ago" and stays under the 300
// s yellow limit used below. Tests that need another age overwrite createdAt.
KdsOrder ticket(const QString& id, std::int64_t number, std::vector<KdsOrderItem> items) {
  KdsOrder order;
  order.id = id;
  order.incrementId = number;
  order.createdAt = kdsAt(-60'000);
  order.orderItems = std::move(items);
  return order;
}

// The server's answer to a serve or a completion. The id is fixed at o1 whatever ticket is tapped;
// tests vary just the number, which ends up in the toast.
ServedOrderPrint served(std::optional<std::int64_t> number) {
  ServedOrderPrint print;
  print.id = u"o1"_s;
  print.incrementId = number;
  return print;
}

using RecordingPrinter = RecordingTicketPrinter;

POSPrinterDevice station(DevicePrinterMode mode) {
  return kitchenStation(mode);
}

class KdsTicketListViewTest : public ::testing::Test {
 protected:
  // Toasts get the manual scheduler, so real time spent in qWaitFor does not run their timers. The
  // clock service starts before a view exists, so the first tick falls one full virtual second
  // after this point.
  void SetUp() override {
    ToastHost::setScheduler(timers);
    clockService.startTimer();
    printer->stations = {station(DevicePrinterMode::receipt)};
  }
  // The window goes first and deletes its child view, so nothing is still bound when the bloc
  // closes. The toast scheduler is set through a static call and would outlive the fixture if it
  // were not reset. Tests that never call show have no bloc, hence the check.
  void TearDown() override {
    view.clear();
    window.reset();
    if (bloc) bloc->close();
    ToastHost::setScheduler(nullptr);
  }

  // Delivers the limits the way a synced shop setting arrives, through the config cubit. The
  // values are seconds: with turnYellowAfter 300, a ticket made 600'000 ms ago is already yellow.
  void transitions(const char* json) {
    config->syncSetting({.shopId = u"shop"_s,
                         .settingKey = KdsShopSettingKeyEnum::transition_times,
                         .settingValue = parseJson(json)});
  }

  // The holder loaded with `orders`, the view bound to its open orders in a 1280 x 800 window.
  // `held`: the view shows the held orders instead.
  void show(std::vector<KdsOrder> orders, bool readOnly = false, QSize size = {1280, 800},
            bool held = false) {
    // Each call builds a new bloc on whatever repo currently points to, so a test can swap in a
    // fresh fake before calling show again. The config cubit and the printer are not rebuilt and
    // carry over from one call to the next.
    repo->orders.answer(orders);
    bloc = std::make_shared<KdsOrderBloc>(repo, timers);
    bloc->add(KdsOrderGetOrders{});
    // One selector serves both the wait below and the view's binding, so the wait watches the same
    // list that the view will show.
    const auto list = [held](const KdsOrderState& s) { return held ? s.holdOrders : s.orders; };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return list(bloc->state())->size() == orders.size() &&
                 bloc->state().status == KdsOrderStatus::success;
        },
        5000));
    window = std::make_unique<QWidget>();
    window->resize(size);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(8, 8, 8, 8);
    // The callbacks capture the fixture, which outlives the view because TearDown destroys the
    // window. animationMs is passed as a function, so a test can change the animation time after
    // the view has been built.
    KdsTicketListView::Deps deps{.orders = bloc,
                                 .config = config,
                                 .printer = printer,
                                 .clock = &clockService,
                                 .readOnly = readOnly,
                                 .onTap = [this](const KdsOrder& o) { taps.push_back(o); },
                                 .animationMs = [this] { return animationMs; }};
    // The window owns the view through Qt parenting. The QPointer only observes it and turns null
    // when the window is destroyed.
    view = new KdsTicketListView(std::move(deps), window.get());
    layout->addWidget(view);
    // Feeds the chosen list into the view as the bloc's state changes. The lambda holds its own
    // QPointer copy and checks it, so an update that arrives after the view is gone does nothing.
    bindSlice(view.data(), *bloc, list, [v = view](const SharedList<KdsOrder>& orders) {
      if (v) v->setOrders(orders);
    });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // Moves the clock before the timers, so the tick handlers read the new time; in the other order
  // they would see the old one. The clock counts microseconds, hence the factor 1000. With 5000,
  // the ticks that fall due all read the same final moment, as after a stall.
  void tick(qint64 byMs = 1000) {
    clock->advance(byMs * 1000);
    timers->advance(std::chrono::milliseconds(byMs));
  }

  // Takes the position from the card delegate's own layout, so tests name a control instead of
  // hard-coding pixels. A control the card doesn't have gives an empty rectangle and fails here
  // rather than sending a click to a meaningless point.
  void click(int row, const QString& control) {
    const QRect r = view->cardDelegate()->controlRect(row, control);
    ASSERT_FALSE(r.isEmpty()) << control.toStdString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }

  // Members are built in this order and destroyed in reverse, so the fixed clock is in place
  // before the time service exists and is removed after it. The value is in microseconds.
  ScopedFixedClock clock{kKdsNowMs * 1000};
  // Must stay above the time service, whose initialiser takes it. The bloc and the toasts share
  // it, so one advance drives them together.
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  TimeService clockService{nullptr, timers};
  std::shared_ptr<FakeKdsRepository> repo = std::make_shared<FakeKdsRepository>();
  // Built on the first fake repository and kept, even when a test later replaces repo.
  std::shared_ptr<KdsConfigCubit> config = std::make_shared<KdsConfigCubit>(repo, nullptr);
  std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
  // Null until show creates it.
  std::shared_ptr<KdsOrderBloc> bloc;
  std::unique_ptr<QWidget> window;
  QPointer<KdsTicketListView> view;
  std::vector<KdsOrder> taps;
  // Milliseconds reported to the view as its animation time. It stays at 0 unless a test changes
  // it.
  qint64 animationMs = 0;
};

// ---- clock ---------------------------------------------------------------------------------

TEST(KdsTimeServiceTest, TicksTheUtcMomentWhileStarted) {
  ScopedFixedClock clock{kKdsNowMs * 1000};
  auto timers = std::make_shared<ManualTimerScheduler>();
  TimeService service(nullptr, timers);
  std::vector<DateTime> ticks;
  int stops = 0;
  QObject::connect(&service, &TimeService::currentTime,
                   [&](const DateTime& t) { ticks.push_back(t); });
  QObject::connect(&service, &TimeService::stopped, [&] { ++stops; });
  timers->advance(5s);
  EXPECT_TRUE(ticks.empty());  // nothing before a start

  service.startTimer();
  // The clock takes microseconds and the timers take durations, so 700'000 here matches the 700ms
  // below.
  clock->advance(700'000);
  timers->advance(700ms);
  service.startTimer();  // restarts: the next tick is a full second from here
  // This is 1600 ms after the first start but only 900 ms after the restart. A first timer left
  // running would have fired at 1000 ms and filled the list.
  timers->advance(900ms);
  EXPECT_TRUE(ticks.empty());
  // The clock moves before the last 100 ms of timer time, so the tick reads 700 + 1000 = 1700 ms
  // past the start, which is the moment checked below.
  clock->advance(1'000'000);
  timers->advance(100ms);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_TRUE(ticks[0].isUtc());
  EXPECT_EQ(ticks[0].microsecondsSinceEpoch(), (kKdsNowMs + 1700) * 1000);

  // Disposing announces the stop once and leaves no timer pending, yet the service can be started
  // again: the two seconds after the restart add two ticks to the one before, giving three.
  service.dispose();
  EXPECT_EQ(stops, 1);
  timers->advance(5s);
  EXPECT_EQ(ticks.size(), 1u);
  EXPECT_EQ(timers->pending(), 0u);
  service.startTimer();  // afresh
  timers->advance(2s);
  EXPECT_EQ(ticks.size(), 3u);
}

TEST(KdsTimeServiceTest, WallClockShowsLocalTimeAcrossADaylightSavingChange) {
  ScopedTimeZone zone("Europe/Berlin");
  // Two seconds before Berlin changes to summer time at 01:00 UTC. 00:59:58Z is 01:59:58 local at
  // +1 h, and two seconds later 01:00:00Z is 03:00:00 at +2 h, so the hour from 02:00 is skipped.
  ScopedFixedClock clock{
      QDateTime::fromString(u"2026-03-29T00:59:58Z"_s, Qt::ISODate).toMSecsSinceEpoch() * 1000};
  auto timers = std::make_shared<ManualTimerScheduler>();
  TimeService service(nullptr, timers);
  KdsTimeDisplayWidget stopped(&service);
  EXPECT_EQ(stopped.shownText(), u"01:59:58"_s);  // its creation moment
  timers->advance(5s);
  EXPECT_EQ(stopped.shownText(), u"01:59:58"_s);  // the service is stopped

  service.startTimer();
  clock->advance(1'000'000);
  timers->advance(1s);
  EXPECT_EQ(stopped.shownText(), u"01:59:59"_s);
  clock->advance(1'000'000);
  timers->advance(1s);
  EXPECT_EQ(stopped.shownText(), u"03:00:00"_s);
  // The minimum width follows the display scale; the one pixel subtracted leaves room for
  // rounding.
  EXPECT_GE(stopped.minimumWidth(), 68 * Scale::instance().factors().width - 1);
}

// ---- card ------------------------------------------------------------------------------------

QRgb pixelAt(const KdsCardLayout& layout, QPointF point) {
  // Paints the card alone into an image of its own size, so layout coordinates can be used
  // directly as pixel positions. A new QImage holds undefined pixels, hence the fill, and the
  // painter is ended before the image is read.
  QImage image(layout.card.size().toSize(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintKdsCard(painter, layout, {}, {});
  painter.end();
  return image.pixel(point.toPoint());
}

TEST_F(KdsTicketListViewTest, CardsShowTheirHeaderColoursAndSections) {
  // Dine-in tickets turn yellow at 300 s and red at 900 s, while to-go has no limits. That is why
  // the to-go case below stays normal at 1000 s, an age past the dine-in red limit.
  const KdsTransitionTimeSetting times{.toGo = {}, .dineIn = {300, 900}};
  struct Case {
    const char* name;
    // Applied to a base ticket with number 12, table T5 and one unserved item of quantity 2, so
    // each case states only its difference.
    std::function<void(KdsOrder&)> change;
    KdsOrderTypeStyle style;
    QString serviceType;
    QString number;
    bool done = false;
    int activeRows = 1;
  };
  const std::vector<Case> cases{
      {"ten minutes old is yellow", [](KdsOrder& o) { o.createdAt = kdsAt(-600'000); },
       KdsOrderTypeStyle::yellow, u"Dine in"_s, u"#12  - T5"_s},
      {"to go shows no table",
       [](KdsOrder& o) {
         o.toGo = true;
         o.createdAt = kdsAt(-1000'000);
       },
       KdsOrderTypeStyle::normal, u"To go"_s, u"#12 "_s},
      {"empty table name", [](KdsOrder& o) { o.tableName = QString(); }, KdsOrderTypeStyle::normal,
       u"Dine in"_s, u"#12 "_s},
      {"prioritised whatever its age", [](KdsOrder& o) { o.priorityTime = kdsAt(-5000); },
       KdsOrderTypeStyle::priority, u"Dine in"_s, u"#12  - T5"_s},
      {"all items of other sections",
       [](KdsOrder& o) { o.orderItems = std::vector{line(u"i1"_s, 1, 0, u"Pho"_s, false)}; },
       KdsOrderTypeStyle::normal, u"Dine in"_s, u"#12  - T5"_s, false, 0},
      {"missing item list is done", [](KdsOrder& o) { o.orderItems.reset(); },
       KdsOrderTypeStyle::normal, u"Dine in"_s, u"#12  - T5"_s, true, 0},
      {"missing number", [](KdsOrder& o) { o.incrementId.reset(); }, KdsOrderTypeStyle::normal,
       u"Dine in"_s, u"#  - T5"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KdsOrder order = ticket(u"o1"_s, 12, {line(u"i1"_s, 2)});
    order.tableName = u"T5"_s;
    c.change(order);
    KdsCardInputs in{.transitionTimes = times, .now = kdsAt(0)};
    in.doneElapsedMs = 1000;
    const KdsCardLayout layout = KdsCardLayout::of(order, in, {300, 700});
    EXPECT_EQ(layout.style, c.style);
    EXPECT_EQ(layout.serviceType, c.serviceType);
    EXPECT_EQ(layout.numberText, c.number);
    EXPECT_EQ(layout.done, c.done);
    // The control list also holds close and more, so two are subtracted to leave the item rows. A
    // ticket whose items are hidden or missing still has those two.
    EXPECT_EQ(static_cast<int>(layout.controls().size()) - 2, c.activeRows);
    EXPECT_EQ(layout.banner.isEmpty(), !order.priorityTime);
    // The header face is painted in the style's colour (the done tint lies over it).
    if (!c.done)
      EXPECT_EQ(pixelAt(layout, {layout.card.width() * 0.55, layout.header.bottom() - 2}),
                kdsTicketLook(c.style, false).header);
    // The expectation is tied to the case's name, so renaming that case in the table means
    // changing this string too.
    const bool others = !layout.otherLabel.isEmpty();
    EXPECT_EQ(others, std::string(c.name) == "all items of other sections");
  }
}

TEST_F(KdsTicketListViewTest, HeaderTimesAndControlsAreFoundWhereDrawn) {
  KdsOrder order = ticket(u"o1"_s, 12, {line(u"i1"_s, 2), line(u"i2"_s, 1)});
  const KdsCardLayout layout = KdsCardLayout::of(order, {.now = kdsAt(0)}, {300, 700});
  EXPECT_EQ(layout.timeSinceText, u"a minute ago"_s);
  EXPECT_FALSE(layout.placedText.isEmpty());
  // Round trip: the centre of each control's rectangle must hit that same control. Then a point
  // inside the card but on no control gives the card itself, and one outside gives an empty name.
  for (const QString& name : layout.controls())
    EXPECT_EQ(layout.controlAt(layout.controlRect(name).center()), name) << name.toStdString();
  EXPECT_EQ(layout.controlAt({5, layout.card.height() - 5}), kds_card_control::card);
  EXPECT_EQ(layout.controlAt({-1, 5}), QString());

  // Without a creation time the age falls back to "...", and the placed text must equal what the
  // formatter gives for a default order.
  order.createdAt.reset();
  const KdsCardLayout unknown = KdsCardLayout::of(order, {.now = kdsAt(0)}, {300, 700});
  EXPECT_EQ(unknown.timeSinceText, u"..."_s);
  EXPECT_EQ(unknown.placedText, kdsPlacedTimeText(KdsOrder{}, kdsAt(0)));
}

TEST_F(KdsTicketListViewTest, RowTextsFollowTheItem) {
  KdsOrderItem full = line(u"i1"_s, 3, 1, u"Milk tea"_s);
  full.productSizeName = u"L"_s;
  // Covers the ways an option group can be incomplete. Two choices each get their own brackets, a
  // group without a name is dropped although it has a choice, and a named group without choices
  // keeps its name, giving "Ice " with a trailing space.
  full.optionTypes =
      std::vector<KdsOrderItemOptionType>{{u"Sugar"_s, std::vector{u"50%"_s}},
                                          {u"Topping"_s, std::vector{u"Pearl"_s, u"Jelly"_s}},
                                          {QString(), std::vector{u"x"_s}},
                                          {u"Ice"_s, std::nullopt}};
  // Linked products follow other rules than the item's own options: a group without choices is
  // dropped here. A missing quantity leaves out the "(x2)" part, and a product without a name
  // gives no line at all.
  full.linkedProducts = std::vector<KdsOrderLinkedProduct>{
      {u"Extra shot"_s, 2, {{u"Milk"_s, std::vector{u"Oat"_s}}, {u"Empty"_s, {}}}},
      {u"Syrup"_s, std::nullopt, {{u"Kind"_s, std::vector<QString>{}}}},
      {QString(), 1, {}}};
  full.note = u"  no ice  "_s;
  const KdsItemRowTexts t = kdsItemRowTexts(full);
  EXPECT_EQ(t.main, u"1/3  Milk tea"_s);
  EXPECT_EQ(t.size, u"Size  (L)"_s);
  EXPECT_EQ(t.options, (std::vector{u"Sugar (50%)"_s, u"Topping (Pearl), (Jelly)"_s, u"Ice "_s}));
  ASSERT_EQ(t.linked.size(), 2u);
  EXPECT_EQ(t.linked[0].line, u"- Extra shot (x2)"_s);
  EXPECT_EQ(t.linked[0].options, std::vector{u"Milk (Oat)"_s});
  EXPECT_EQ(t.linked[1].line, u"- Syrup "_s);
  EXPECT_TRUE(t.linked[1].options.empty());
  EXPECT_EQ(t.note, u"no ice"_s);
  EXPECT_FALSE(t.served);

  // A blank note and an empty size must produce no text, so this row keeps just its main line.
  // With 2 of 2 delivered it counts as served.
  KdsOrderItem bare = line(u"i2"_s, 2, 2);
  bare.productSizeName = QString();
  bare.note = u"   "_s;
  const KdsItemRowTexts b = kdsItemRowTexts(bare);
  EXPECT_EQ(b.main, u"2/2  Latte"_s);
  EXPECT_TRUE(b.size.isEmpty());
  EXPECT_TRUE(b.note.isEmpty());
  EXPECT_TRUE(b.served);
  // Nothing below the main line: the row is the minimum height.
  KdsOrder order = ticket(u"o1"_s, 1, {bare, full});
  const KdsCardLayout layout = KdsCardLayout::of(order, {.now = kdsAt(0)}, {400, 1400});
  EXPECT_LT(layout.rows[0].box.height(), layout.rows[1].box.height());
}

TEST_F(KdsTicketListViewTest, PriorityCountUpReadsTheClock) {
  // The first argument is the start and the second is the current time. While the current time is
  // unknown the text is a placeholder.
  EXPECT_EQ(kdsPriorityCountUpText(kdsAt(0), std::nullopt), u"..."_s);
  EXPECT_EQ(kdsPriorityCountUpText(kdsAt(0), kdsAt(45'000)), u"45s"_s);
  // Larger units appear only when needed: 312 s is 5 min 12 s, so "05:12s". In the next check 49 h
  // 5 min 12 s is 2 days and 1 hour, which adds both parts in front.
  EXPECT_EQ(kdsPriorityCountUpText(kdsAt(0), kdsAt(312'000)), u"05:12s"_s);
  EXPECT_EQ(kdsPriorityCountUpText(kdsAt(0), kdsAt(((2 * 24 + 1) * 3600 + 5 * 60 + 12) * 1000LL)),
            u"02:01:05:12s"_s);

  KdsOrder now = ticket(u"o1"_s, 1, {line(u"i1"_s, 1)});
  now.priorityTime = kdsAt(0);
  KdsOrder earlier = ticket(u"o2"_s, 2, {line(u"i2"_s, 1)});
  // 3723 s before now, or 01:02:03, so the first tick one second later shows 01:02:04.
  earlier.priorityTime = kdsAt(-(3600 + 2 * 60 + 3) * 1000LL);
  show({now, earlier});
  const auto text = [&](int row) { return view->cardDelegate()->layoutFor(row).countUpText; };
  // Until the first tick the view has no current time, so even the ticket prioritised an hour ago
  // shows the placeholder.
  EXPECT_EQ(text(0), u"..."_s);
  EXPECT_EQ(text(1), u"..."_s);
  tick();
  EXPECT_EQ(text(0), u"01s"_s);
  EXPECT_EQ(text(1), u"01:02:04s"_s);
  // A late tick (the process was busy) shows the time that passed, not one more second.
  tick(5000);
  EXPECT_EQ(text(0), u"06s"_s);
}

TEST_F(KdsTicketListViewTest, ColourTurnsOnTheTickAndTextSizeRelaysOut) {
  transitions(R"({"dineIn":{"turnYellowAfter":300,"turnRedAfter":900},"toGo":{}})");
  KdsOrder order = ticket(u"o1"_s, 12, {line(u"i1"_s, 2)});
  order.createdAt = kdsAt(-600'000);
  show({order});
  EXPECT_EQ(view->cardDelegate()->layoutFor(0).style, KdsOrderTypeStyle::yellow);
  // Only the clock jumps by 300 s, bringing the ticket from 600 s to exactly 900 s old; the single
  // tick that follows must turn it red. The limit is therefore inclusive.
  clock->advance(300'000'000LL);
  timers->advance(1000ms);
  EXPECT_EQ(view->cardDelegate()->layoutFor(0).style, KdsOrderTypeStyle::red);
  EXPECT_EQ(repo->orders.count, 1);  // no reload

  const int medium = view->cardDelegate()->layoutFor(0).itemFont.pixelSize();
  // No tick or reload follows this setting: the next layout read must already use the larger font.
  config->syncSetting({.shopId = u"shop"_s,
                       .settingKey = KdsShopSettingKeyEnum::appearance,
                       .settingValue = parseJson(R"({"fontSize":"extra_large"})")});
  EXPECT_GT(view->cardDelegate()->layoutFor(0).itemFont.pixelSize(), medium);
}

TEST_F(KdsTicketListViewTest, AReachedHoldReloadsOnce) {
  struct Case {
    const char* name;
    qint64 holdMs;              // after the load
    std::vector<qint64> ticks;  // gaps between ticks
    int reloads;
  };
  // Tick gaps add up from the load. The first case ends at 2000 ms with the hold due at 2400, so a
  // hold 400 ms ahead already counts as reached. In the third the last advance goes from 1000 to
  // 4000 ms, past 2500, and must still reload just once.
  const std::vector<Case> cases{
      {"a tick just before", 2400, {1000, 1000}, 1},
      {"a tick just after", 600, {1000}, 1},
      {"a late tick jumps past it", 2500, {1000, 3000}, 1},
      {"not yet", 5000, {1000, 1000}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    repo = std::make_shared<FakeKdsRepository>();
    // The previous case left the clock advanced, so it goes back to the base moment. Restarting
    // the service puts the first tick a full second from here.
    clock->set(kKdsNowMs * 1000);
    clockService.startTimer();
    KdsOrder held = ticket(u"o1"_s, 1, {line(u"i1"_s, 1)});
    held.holdOrderTime = kdsAt(c.holdMs);
    show({held}, true, {1280, 800}, true);
    // From here a reload finds no orders. The count is taken after show, so its initial load is
    // not mistaken for a reload.
    repo->orders.answer({});
    const int before = repo->orders.count;
    for (qint64 gap : c.ticks) tick(gap);
    QCoreApplication::processEvents();
    EXPECT_EQ(repo->orders.count, before + c.reloads);
    // Later cases call show again, so this one is taken down in the same order as in TearDown:
    // window first, then bloc.
    view.clear();
    window.reset();
    bloc->close();
  }
}

// ---- actions ---------------------------------------------------------------------------------

TEST_F(KdsTicketListViewTest, ClosingAServedOrderSendsNothing) {
  show({ticket(u"o1"_s, 12, {line(u"i1"_s, 2, 2), line(u"i2"_s, 1, 0, u"Tea"_s, false)})});
  // Still serving a line of another section, so not done, but the close still acts.
  click(0, kds_card_control::close);
  EXPECT_TRUE(QTest::qWaitFor([&] { return repo->completed.size() == 1; }, 2000));

  repo = std::make_shared<FakeKdsRepository>();
  view.clear();
  window.reset();
  bloc->close();
  // With its one row at 2 of 2, nothing is left to serve, so the close must send no request and
  // show no toast.
  show({ticket(u"o2"_s, 13, {line(u"i1"_s, 2, 2)})});
  click(0, kds_card_control::close);
  QCoreApplication::processEvents();
  EXPECT_TRUE(repo->completed.empty());
  EXPECT_TRUE(kdsToastTexts(view).isEmpty());
}

TEST_F(KdsTicketListViewTest, ServingShowsTheToastOnlyWhenTheOrderIsDone) {
  show({ticket(u"o1"_s, 12, {line(u"i1"_s, 2)})});
  repo->serveItem.answer(served(12));
  // A tap serves one unit, not the whole row: the quantity goes from 0 to 1 of 2, so the order
  // isn't done and no toast appears. The second tap completes it.
  click(0, kds_card_control::item(u"i1"_s));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return bloc->state().orders->front().orderItems->front().deliveryQty == 1; }, 2000));
  // The new quantity alone doesn't show that the row accepts input again, so the test waits for
  // the busy mark to clear before tapping a second time.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !view->ticketState(0)->busyItems.size(); }, 2000));
  EXPECT_TRUE(kdsToastTexts(view).isEmpty());
  EXPECT_EQ(printer->printed.size(), 1u);  // each serve's ticket
  EXPECT_EQ(view->cardDelegate()->layoutFor(0).rows[0].texts.main, u"1/2  Latte"_s);

  click(0, kds_card_control::item(u"i1"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !kdsToastTexts(view).isEmpty(); }, 2000));
  EXPECT_EQ(kdsToastTexts(view), QStringList{u"Order #12 - Completed"_s});
  EXPECT_EQ(printer->printed.size(), 2u);
  EXPECT_EQ(repo->servedItems, (std::vector{u"i1"_s, u"i1"_s}));
}

TEST_F(KdsTicketListViewTest, CompletionPrintsOnlyOnATicketStation) {
  struct Case {
    const char* name;
    std::vector<POSPrinterDevice> stations;
    std::optional<std::int64_t> number;
    std::size_t prints;
    QString toast;
  };
  // The last case shows where the toast gets its number: the ticket has 12 but the answer has
  // none, so the text is "Order # - Completed". The print still happens.
  const std::vector<Case> cases{
      {"ticket station", {station(DevicePrinterMode::receipt)}, 12, 1, u"Order #12 - Completed"_s},
      {"label only", {station(DevicePrinterMode::label)}, 12, 0, u"Order #12 - Completed"_s},
      {"no number",
       {station(DevicePrinterMode::receipt)},
       std::nullopt,
       1,
       u"Order # - Completed"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    repo = std::make_shared<FakeKdsRepository>();
    // The printer is shared between cases, so earlier prints would be added to this case's count.
    printer->printed.clear();
    printer->stations = c.stations;
    show({ticket(u"o1"_s, 12, {line(u"i1"_s, 2)})});
    repo->serveOrder.answer(served(c.number));
    click(0, kds_card_control::close);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !kdsToastTexts(view).isEmpty(); }, 2000));
    EXPECT_EQ(kdsToastTexts(view), QStringList{c.toast});
    EXPECT_EQ(printer->printed.size(), c.prints);
    view.clear();
    window.reset();
    bloc->close();
  }
}

TEST_F(KdsTicketListViewTest, BusyTicketIgnoresTapsUntilTheAnswer) {
  show({ticket(u"o1"_s, 12, {line(u"i1"_s, 2), line(u"i2"_s, 2)})});
  // Holds the request at a gate, so the test can act while the answer is outstanding. Waiting for
  // hasWaiters below makes sure the request is really in flight before the extra taps.
  auto gate = repo->serveOrder.hold();
  repo->serveOrder.answer(served(12));
  click(0, kds_card_control::close);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate->hasWaiters(); }, 2000));
  EXPECT_TRUE(view->ticketState(0)->busy);
  click(0, kds_card_control::close);
  click(0, kds_card_control::item(u"i2"_s));
  QCoreApplication::processEvents();
  EXPECT_EQ(repo->completed.size(), 1u);
  EXPECT_TRUE(repo->servedItems.empty());

  // A failure clears busy and says why.
  repo->serveOrder.reply = []() -> BaseResponse<ServedOrderPrint> {
    HttpResponse response;
    response.statusCode = 400;
    response.body = R"({"error":"order_item_is_served"})";
    throw HttpError(HttpErrorKind::badResponse, u"Status 400"_s, {}, response);
  };
  gate->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !kdsToastTexts(view).isEmpty(); }, 2000));
  EXPECT_EQ(kdsToastTexts(view), QStringList{u"Order item is served"_s});
  EXPECT_FALSE(view->ticketState(0)->busy);
  EXPECT_TRUE(printer->printed.empty());
}

TEST_F(KdsTicketListViewTest, AViewClosedBeforeTheAnswerStillPrints) {
  show({ticket(u"o1"_s, 12, {line(u"i1"_s, 1)})});
  auto gate = repo->serveItem.hold();
  repo->serveItem.answer(served(12));
  click(0, kds_card_control::item(u"i1"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate->hasWaiters(); }, 2000));
  // Destroys the view while its serve request is still waiting. The ticket must print all the
  // same, so printing can't depend on the view being alive.
  window.reset();  // the view goes with its window
  EXPECT_TRUE(view.isNull());
  gate->open();
  EXPECT_TRUE(QTest::qWaitFor([&] { return printer->printed.size() == 1; }, 2000));
}

TEST_F(KdsTicketListViewTest, AServedRowRecallsItsWholeQuantity) {
  // The second, unserved row keeps the order open. Tapping the served row takes back both units
  // with one request, unlike serving, which goes one unit at a time.
  KdsOrder order = ticket(u"o1"_s, 12, {line(u"i1"_s, 2, 2), line(u"i2"_s, 1)});
  show({order});
  repo->recall.answer(true);
  click(0, kds_card_control::item(u"i1"_s));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return bloc->state().orders->front().orderItems->front().deliveryQty == 0; }, 2000));
  ASSERT_EQ(repo->recalls.size(), 1u);
  EXPECT_EQ(repo->recalls[0].orderId, u"o1"_s);
  EXPECT_TRUE(kdsToastTexts(view).isEmpty());
}

TEST_F(KdsTicketListViewTest, ReadOnlyListsRunTheirTapOnTheWholeCard) {
  // In read-only mode the item, close and more controls lose their own actions, and each click
  // runs onTap with the order instead. More must not select the order either, which is checked
  // through selectedOrder.
  show({ticket(u"o1"_s, 12, {line(u"i1"_s, 2)})}, true);
  click(0, kds_card_control::item(u"i1"_s));
  click(0, kds_card_control::close);
  click(0, kds_card_control::more);
  QCoreApplication::processEvents();
  EXPECT_TRUE(repo->servedItems.empty());
  EXPECT_TRUE(repo->completed.empty());
  EXPECT_FALSE(bloc->state().selectedOrder);
  ASSERT_EQ(taps.size(), 3u);
  EXPECT_EQ(taps[0].id, u"o1"_s);
}

TEST_F(KdsTicketListViewTest, MoreOptionsSelectsTheOrderAndTogglesThePageDrawer) {
  // A page offers its drawer by implementing this interface. The fixture's plain window doesn't,
  // so the first tap only selects the order.
  struct Page : QWidget, KdsActionDrawerHost {
    int toggles = 0;
    void toggleActionDrawer() override { ++toggles; }
  };
  show({ticket(u"o1"_s, 12, {line(u"i1"_s, 2)})});
  click(0, kds_card_control::more);  // a page without a drawer: nothing else happens
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().selectedOrder.has_value(); }, 2000));

  Page page;
  // Moves the view, and its ownership, from the fixture's window to this page. Qt hides a widget
  // when its parent changes; showing the page brings it back.
  view->setParent(&page);
  page.resize(1280, 800);
  view->resize(1200, 700);
  page.show();
  click(0, kds_card_control::more);
  EXPECT_EQ(page.toggles, 1);
  // The page lives on the stack and the window no longer owns the view, so the view is detached
  // and deleted by hand. The QPointer then reads null in TearDown.
  view->setParent(nullptr);
  delete view.data();
}

// ---- model, keyboard, contrast, screenshots --------------------------------------------------

TEST_F(KdsTicketListViewTest, ModelKeepsTicketStateByKey) {
  KdsTicketModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The key falls back in steps: the id when present, else the number, else the row position,
  // giving "id:a", "n:7" and "at:2".
  KdsOrder noId = ticket(u"x"_s, 7, {});
  noId.id.reset();
  KdsOrder nothing;
  model.setOrders(std::make_shared<const std::vector<KdsOrder>>(
      std::vector{ticket(u"a"_s, 1, {line(u"i"_s, 1)}), noId, nothing}));
  EXPECT_EQ(model.key(0), u"id:a"_s);
  EXPECT_EQ(model.key(1), u"n:7"_s);
  EXPECT_EQ(model.key(2), u"at:2"_s);
  int resets = 0, changes = 0;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
  // The keys and their order are unchanged, so the model updates in place and reports only row 0,
  // whose served quantity differs. Removing tickets, as below, resets it.
  model.setOrders(std::make_shared<const std::vector<KdsOrder>>(
      std::vector{ticket(u"a"_s, 1, {line(u"i"_s, 1, 1)}), noId, nothing}));
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(changes, 1);
  model.setOrders(std::make_shared<const std::vector<KdsOrder>>(std::vector{noId}));
  EXPECT_EQ(resets, 1);

  // In the view, the ticket that stays keeps its inner scroll and busy flag.
  std::vector<KdsOrderItem> many;
  // Fourteen rows are more than the card can show at once, so its inner list can scroll.
  for (int i = 0; i < 14; ++i) many.push_back(line(u"i"_s + QString::number(i), 1));
  show({ticket(u"a"_s, 1, many), ticket(u"b"_s, 2, {line(u"j"_s, 1)})});
  // An angle delta of -120 is one wheel notch downwards, sent at the centre of the first card so
  // that this card's own rows scroll.
  QWheelEvent wheel(QPointF(view->visualRect(view->ticketModel()->index(0)).center()), {}, {},
                    QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view->viewport(), &wheel);
  const double scrolled = view->ticketState(0)->scroll;
  EXPECT_GT(scrolled, 0);
  // Ticket a moves from row 0 to row 1 and must bring its scroll position along, because state
  // follows the key. The new ticket c takes row 0 and must start at 0 instead of inheriting the
  // old value.
  view->setOrders(std::make_shared<const std::vector<KdsOrder>>(
      std::vector{ticket(u"c"_s, 3, {}), ticket(u"a"_s, 1, many)}));
  EXPECT_EQ(view->ticketState(1)->scroll, scrolled);
  EXPECT_EQ(view->ticketState(0)->scroll, 0);
}

TEST_F(KdsTicketListViewTest, KeyboardWalksTicketsAndControls) {
  show({ticket(u"o1"_s, 12, {line(u"i1"_s, 2)}), ticket(u"o2"_s, 13, {line(u"j1"_s, 2)})});
  repo->serveItem.answer(served(13));
  EXPECT_EQ(view->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  // Taking focus makes the first ticket current. Left and Right then move between tickets, while
  // Down steps through the current card's controls: close, more, then its items.
  view->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 2000));
  EXPECT_EQ(view->currentIndex().row(), 0);
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(view->currentIndex().row(), 1);
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(view->focusedControl(), kds_card_control::close);
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(view->focusedControl(), kds_card_control::more);
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(view->focusedControl(), kds_card_control::item(u"j1"_s));
  // The focus frame is drawn around the current ticket.
  const QImage shot = view->viewport()->grab().toImage();
  const QRect cell = view->visualRect(view->ticketModel()->index(1));
  // Samples one pixel in from the cell's left edge at mid-height, where the frame passes clear of
  // the card's corners.
  EXPECT_EQ(shot.pixel(cell.left() + 1, cell.center().y()), AppColors::focusFrame);
  // Return acts on the focused control as a click would, so it serves j1 on the second ticket.
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return repo->servedItems.size() == 1; }, 2000));
  EXPECT_EQ(repo->servedItems.front(), u"j1"_s);
  QTest::keyClick(view, Qt::Key_Left);
  EXPECT_EQ(view->currentIndex().row(), 0);
}

TEST_F(KdsTicketListViewTest, EveryTextPairReadsAndScreenshots) {
  // 4.5 and 3.0 are the WCAG AA minimum contrast ratios for normal and large text.
  for (const ContrastPair& pair : kdsTicketContrastPairs())
    EXPECT_GE(contrastRatio(pair.foreground, pair.background), pair.large ? 3.0 : 4.5) << pair.name;

  transitions(R"({"dineIn":{"turnYellowAfter":300,"turnRedAfter":900},"toGo":{}})");
  KdsOrderItem rich = line(u"a2"_s, 2, 1, u"Milk tea"_s);
  rich.productSizeName = u"L"_s;
  rich.optionTypes = std::vector<KdsOrderItemOptionType>{{u"Sugar"_s, std::vector{u"50%"_s}}};
  rich.linkedProducts = std::vector<KdsOrderLinkedProduct>{{u"Extra shot"_s, 2, {}}};
  rich.note = u"less ice"_s;
  KdsOrder normal =
      ticket(u"n"_s, 11,
             {line(u"a1"_s, 1, 1, u"Pho"_s), rich, line(u"a3"_s, 1, 0, u"Spring rolls"_s, false)});
  normal.tableName = u"T5"_s;
  normal.note = u"Birthday"_s;
  KdsOrder yellow = ticket(u"y"_s, 12, {line(u"b1"_s, 2)});
  // 400 s lies between the 300 s and 900 s dine-in limits.
  yellow.createdAt = kdsAt(-400'000);
  KdsOrder red = ticket(u"r"_s, 13, {line(u"c1"_s, 3)});
  red.createdAt = kdsAt(-1000'000);
  red.toGo = true;
  KdsOrder priority = ticket(u"p"_s, 14, {line(u"d1"_s, 1)});
  priority.priorityTime = kdsAt(-75'000);
  KdsOrder done = ticket(u"d"_s, 15, {line(u"e1"_s, 1, 1)});
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  for (QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    animationMs = 0;
    show({normal, yellow, red, priority, done}, false, size);
    // Set after show, so the view first appears at animation time 0 and the picture is then taken
    // at 1000 ms.
    animationMs = 1000;  // the badge has settled
    // Without a tick the priority card would show only the placeholder. In the first round it now
    // reads 76 s, "01:16s".
    tick();
    view->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(zelmora_test::writePng(
        window->grab(), folder + u"/kds_tickets_%1x%2.png"_s.arg(size.width()).arg(size.height())));
    // The second picture is taken scrolled fully to the right, to catch cards that don't fit in
    // the first.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(zelmora_test::writePng(
        window->grab(),
        folder + u"/kds_tickets_end_%1x%2.png"_s.arg(size.width()).arg(size.height())));
    view.clear();
    window.reset();
    bloc->close();
  }
}

}  // namespace
}  // namespace zelmora_test
