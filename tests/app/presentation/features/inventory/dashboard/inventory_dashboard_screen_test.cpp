// The inventory dashboard page over a holder whose states the tests set: the metric cards by
// state, the warehouse bars, the lists, the period picker, the routes it opens, the keyboard,
// contrast and pictures.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "app/presentation/features/inventory/dashboard/screens/inventory_dashboard_screen.h"
#include "app/presentation/features/inventory/dashboard/widgets/dashboard_chart_card.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_modify_screen.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/inventory/dashboard_fakes.h"
#include "tests/app/presentation/features/inventory/ingredient_stock_fakes.h"
#include "tests/app/presentation/features/inventory/request_inbound_fake.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;

// A holder whose state a test sets; its reads answer empty.
class ShownDashboard final : public InventoryDashboardCubit {
 public:
  using InventoryDashboardCubit::InventoryDashboardCubit;
  // Sends the state out exactly as given, so a test can combine flags, counts and failures
  // directly instead of scripting the repositories to produce them.
  void show(InventoryDashboardState state) { emitState(std::move(state)); }
};

// Mounts the real page on the rig's navigator. The constructor body depends on its order: the
// window size first, then the editor's holder and route, then the page's holder, then the page
// itself. The members with initialisers (`zone`, `routes`, `reports`, `requests`) are already
// built when the body runs, so it may hand them on.
struct DashScreenRig : payment_test::WidgetRig {
  // `window`: a phone's, whose scale the page is built at.
  explicit DashScreenRig(Currency currency = Currency::usd, std::optional<QSize> window = {})
      : WidgetRig(currency) {
    // Has to come before the page is mounted, because the page takes its sizes from the scale in
    // force while it is built.
    if (window) zelmora_test::useWindowSize(root, *window);
    zelmora_test::registerRequestEditorHolder();  // "Import / Transfer" opens the editor
    registerInboundModifyPage(routes);
    // The holder shares `reports` and `requests` with the rig, so a test can see in
    // `requests->pageQueries` what the holder asked for.
    holder = std::make_shared<ShownDashboard>(std::make_shared<dash_test::DashMaterials>(), reports,
                                              requests);
    screen = mount(new InventoryDashboardScreen(holder, {root, &routes}));
    // Runs what mounting queued. The first load has answered by the time the constructor returns,
    // so a state shown afterwards is the one the page keeps.
    QCoreApplication::processEvents();
  }
  // A destructor's body runs before its members and base are destroyed, so the holder is closed
  // while the repositories and the navigator still exist.
  ~DashScreenRig() { holder->close(); }
  // Emits and then settles, so that expectations after the call read widgets that have been
  // rebuilt and laid out.
  void show(InventoryDashboardState state) {
    holder->show(std::move(state));
    settle();
  }
  QString topRoute() const { return root->top()->settings().name; }
  template <class W>
  std::vector<W*> named(QWidget* in, const QString& name) const {
    // Searches the whole subtree, not just direct children. The copy into a vector gives unsigned
    // sizes, which compare with literals such as `3u` without a sign mismatch. Tests index the
    // result by row, so they lean on children being found in row order.
    const QList<W*> found = in->findChildren<W*>(name);
    return {found.begin(), found.end()};
  }
  // Pins the local day whatever machine runs the tests. Vietnam is seven hours ahead of UTC, so
  // 18:30Z on 4 March is 01:30 on 5 March.
  zelmora_test::ScopedTimeZone zone{"Asia/Ho_Chi_Minh"};
  InventoryRoutes routes;  // the pages the controls open: the editor, the others stand-ins
  // Built before the constructor body, which passes it to the holder.
  std::shared_ptr<stock_test::ScriptedReportRepository> reports =
      std::make_shared<stock_test::ScriptedReportRepository>();
  std::shared_ptr<zelmora_test::FakeRequestRepository> requests =
      std::make_shared<zelmora_test::FakeRequestRepository>();
  std::shared_ptr<ShownDashboard> holder;
  InventoryDashboardScreen* screen = nullptr;
};

// The settled state that the tests start from and then change field by field. Amounts are in cents
// for the dollar shop, and the two warehouses add up to the total: 1000000 + 275005 = 1275005.
// Fields not set here, such as the loading flag, the error and the period, keep their defaults.
InventoryDashboardState dashLoaded() {
  InventoryDashboardState s;
  s.totalSkus = 35;
  s.totalStockValue = 1275005;
  s.warehouseStockTotals = {{u"wh-1"_s, u"Kho chính"_s, 12, 1000000},
                            {u"wh-2"_s, u"Quầy bar"_s, 3, 275005}};
  s.warningStockSummary = WarningStockSummaryModel{20, 3, 2};
  return s;
}

// Walks one page through a table of states. Card 3 shows the current count, or the number of
// recent transactions when that count is 0. Its change is (6 - 8) / 8 = -25.0%. Card 2 adds
// critical and warning alerts, 2 + 3 = 5.
TEST(InventoryDashboardScreen, MetricCardsFollowTheState) {
  namespace dc = dashboard_colors;
  const struct {
    const char* what;
    int current, previous, recent, critical, warning;
    // While this is set the badge is hidden, the spinner shows and the subtitle returns to its
    // general text. The subtitle keeps the colour of the counts, so 6 against 8 stays red.
    bool comparing;
    // Index for `metricCard`: 2 is the alerts card, 3 the transactions card.
    int card;
    QString value, subtitle;
    // Also the colour expected of the badge when one is shown, and of the number itself on the
    // alerts card.
    QRgb subtitleColour;
    QString badge;  // empty: none shown
  } cases[] = {
      {"no previous transactions: no badge",
       4,
       0,
       2,
       0,
       0,
       false,
       3,
       u"4"_s,
       u"Latest stock movements"_s,
       dc::greenText,
       {}},
      {"no current ones: the latest shown",
       0,
       0,
       5,
       0,
       0,
       false,
       3,
       u"5"_s,
       u"Latest stock movements"_s,
       dc::greenText,
       {}},
      {"6 against 8", 6, 8, 0, 0, 0, false, 3, u"6"_s, u"\u2193 25.0% vs 8 prev. period"_s,
       dc::redText, u"\u2193 25.0%"_s},
      {"while comparing",
       6,
       8,
       0,
       0,
       0,
       true,
       3,
       u"6"_s,
       u"Latest stock movements"_s,
       dc::redText,
       {}},
      {"no alerts", 0, 0, 0, 0, 0, false, 2, u"0"_s, u"0 critical, 0 warning"_s, dc::greenText, {}},
      {"2 critical and 3 warning",
       0,
       0,
       0,
       2,
       3,
       false,
       2,
       u"5"_s,
       u"2 critical, 3 warning"_s,
       dc::redText,
       {}},
  };
  // One page serves all the cases, so each also checks that the card drops what the case before it
  // showed, such as the badge after "6 against 8".
  DashScreenRig rig;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts again from the base state in each turn, so no field carries over from the previous
    // case.
    InventoryDashboardState s = dashLoaded();
    s.currentPeriodTxCount = c.current;
    s.previousPeriodTxCount = c.previous;
    // Only the length matters here, so the entries stay default-made. With 0 current and 5 recent
    // the card reads "5"; with 4 current and 2 recent it reads "4".
    s.recentTransactions.resize(static_cast<std::size_t>(c.recent));
    // The model takes the warning count before the critical one, the reverse of the order in the
    // table.
    s.warningStockSummary = WarningStockSummaryModel{0, c.warning, c.critical};
    s.isComparativeLoading = c.comparing;
    rig.show(s);
    const DashboardMetricCard& m = rig.screen->metricCard(c.card);
    EXPECT_EQ(m.value->text(), c.value);
    EXPECT_EQ(m.subtitle->text(), c.subtitle);
    EXPECT_EQ(m.subtitle->palette().color(QPalette::WindowText).rgba(), c.subtitleColour);
    // `isVisible` is true only if every parent is visible too, so this also needs the card itself
    // to be on show.
    EXPECT_EQ(m.badge->isVisible(), !c.badge.isEmpty());
    if (!c.badge.isEmpty()) {
      EXPECT_EQ(m.badge->text(), c.badge);
      EXPECT_EQ(m.badge->palette().color(QPalette::WindowText).rgba(), c.subtitleColour);
    }
    EXPECT_EQ(m.spinner->isVisible(), c.comparing);
    // On the alerts card the big number takes the status colour as well: green at 0, red once
    // there are alerts.
    if (c.card == 2)
      EXPECT_EQ(m.value->palette().color(QPalette::WindowText).rgba(), c.subtitleColour);
  }
  // The last case is still on the page. Cards 0 and 1 depend on fields the loop never changed, so
  // one check after it is enough.
  EXPECT_EQ(rig.screen->metricCard(0).value->text(), u"35"_s);
  EXPECT_EQ(rig.screen->metricCard(1).value->text(), u"$12,750.05"_s) << "cents, as the requests";
  // Negative zero equals zero, so neither an arrow nor a minus sign may appear.
  EXPECT_EQ(dashboard_view::changeText(-0.0), u"0.0%"_s);
}

// Reads that could not be made keep their zeros but say so: the materials' card reads "Error",
// the recent list and the ranking say they failed instead of "none yet", the comparison's card
// names the failure and shows no change.
TEST(InventoryDashboardScreen, ReadsThatFailedSaySoOverTheirZeros) {
  // The same page goes from "answered empty" to "failed", so the failure texts have to replace the
  // empty ones and not stand beside them.
  DashScreenRig rig;
  for (const bool failed : {false, true}) {
    SCOPED_TRACE(failed ? "failed" : "answered empty");
    InventoryDashboardState s = dashLoaded();
    s.recentTransactions.clear();
    s.recentFailed = failed;
    s.currentPeriodTxCount = 0;
    // 0 against 4 is (0 - 4) / 4 = -100%, a change the card must show when the read answered and
    // hold back when it failed.
    s.previousPeriodTxCount = 4;
    s.currentPeriodInbound = 0;
    // Gives card 1 a fall from 60000 to 0, so there is an inbound badge to hide in the failed
    // turn.
    s.previousPeriodInbound = 60000;
    s.comparisonFailed = failed;
    s.totalSkus = 0;
    s.skusFailed = failed;
    s.topIngredients.clear();
    s.topFailed = failed;
    rig.show(s);
    // Widgets waiting for a deferred delete can still be found by name. Delivering those events
    // here leaves only the new rows for the lookups below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last rows
    // A label that is absent and one that is hidden both give an empty string, so a single
    // comparison covers either way of not showing a text. `isVisibleTo` asks about visibility
    // within the page and does not depend on the window being shown.
    const auto shownIn = [&](QWidget* card, const QString& name) {
      auto* label = card->findChild<QLabel*>(name);
      return label && label->isVisibleTo(rig.screen) ? label->text() : QString();
    };
    const auto shown = [&](const QString& name) {
      return shownIn(rig.screen->transactionsCard(), name);
    };
    const auto ranking = [&](const QString& name) {
      return shownIn(rig.screen->topIngredientsCard(), name);
    };
    // New rows show once the queued calls of their layout ran.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !shown(failed ? u"transactionsFailed"_s : u"transactionsEmpty"_s).isEmpty(); },
        2000));
    EXPECT_EQ(shown(u"transactionsFailed"_s),
              failed ? u"Failed to load transactions"_s : QString());
    EXPECT_EQ(shown(u"transactionsEmpty"_s), failed ? QString() : u"No recent transactions"_s);
    EXPECT_EQ(ranking(u"topFailed"_s), failed ? u"Failed to load transactions"_s : QString());
    EXPECT_EQ(ranking(u"topEmpty"_s),
              failed ? QString() : u"\u2587 No transition data for this period"_s);
    const DashboardMetricCard& requests = rig.screen->metricCard(3);
    EXPECT_EQ(requests.subtitle->text(),
              failed ? u"Failed to load transactions"_s : u"\u2193 100.0% vs 4 prev. period"_s);
    EXPECT_EQ(requests.badge->isVisible(), !failed);
    EXPECT_EQ(rig.screen->metricCard(1).badge->isVisible(), !failed) << "the inbound change";
    const DashboardMetricCard& skus = rig.screen->metricCard(0);
    // The zero stays in both turns; only the subtitle and its colour tell a failed read from an
    // empty stock.
    EXPECT_EQ(skus.value->text(), u"0"_s);
    EXPECT_EQ(skus.subtitle->text(), failed ? u"Error"_s : u"Total unique ingredients"_s);
    EXPECT_EQ(skus.subtitle->palette().color(QPalette::WindowText).rgba(),
              failed ? dashboard_colors::redText : dashboard_colors::greenText);
    // Runs in both turns, so the red failure texts are measured as well as the green ones.
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  }
}

// First the arithmetic of a bar, its value over the greatest one with a floor of 0.02, then the
// section with two, twelve and no warehouses on the same page.
TEST(InventoryDashboardScreen, WarehouseBarsScaleScrollAndShare) {
  EXPECT_DOUBLE_EQ(dashboard_view::barShare(0, 100), 0.02);
  EXPECT_DOUBLE_EQ(dashboard_view::barShare(-5, 100), 0.02);
  EXPECT_DOUBLE_EQ(dashboard_view::barShare(50, 100), 0.5);
  EXPECT_DOUBLE_EQ(dashboard_view::barShare(0, 1), 0.02) << "all zero: every bar a sliver";
  DashScreenRig rig;
  InventoryDashboardState s = dashLoaded();
  rig.show(s);
  ASSERT_EQ(rig.screen->warehouseSlots().size(), 2u);
  // A slot is 100 units wide when space is short, as checked further down, so more than 200 shows
  // that the two have stretched.
  EXPECT_GT(rig.screen->warehouseSlots()[0]->width(), Scale::px(Scale::w(200)))
      << "two on a wide page share the width";
  // A scroll bar whose maximum is 0 has nothing to scroll.
  EXPECT_EQ(rig.screen->warehouseScroll()->horizontalScrollBar()->maximum(), 0);
  // Twelve slots of 100 units need 1200 units even before gaps, which overflows a page this
  // narrow.
  rig.root->resize(700, 640);
  s.warehouseStockTotals.clear();
  for (int i = 0; i < 12; ++i)
    s.warehouseStockTotals.push_back({u"wh-%1"_s.arg(i), u"Kho %1"_s.arg(i), 1, 0});
  // Long enough to need more than two lines, and it holds a tag that must appear as typed. Read as
  // rich text, the tag would vanish from the name.
  const QString longName = u"Kho nguyên liệu tầng hai phía sau nhà hàng chính <b>cũ</b>"_s;
  s.warehouseStockTotals[0].name = longName;
  rig.show(s);
  ASSERT_EQ(rig.screen->warehouseSlots().size(), 12u);
  const auto names = rig.named<ElidedLabel>(rig.screen->warehouseSection(), u"warehouseName"_s);
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names[0]->fullText(), longName);
  EXPECT_EQ(names[0]->textFormat(), Qt::PlainText);
  // One line break means two lines. The label breaks the text itself, while `fullText` still
  // returns the whole name.
  EXPECT_EQ(names[0]->text().count(u'\n'), 1) << names[0]->text().toStdString();
  EXPECT_TRUE(names[0]->text().endsWith(u"\u2026"_s)) << "cut after two lines";
  EXPECT_EQ(names[1]->text(), u"Kho 1"_s) << "a short name stays whole";
  // With too little room the slots stop shrinking at 100 units and the section scrolls instead.
  EXPECT_EQ(rig.screen->warehouseSlots()[0]->width(), Scale::px(Scale::w(100)));
  EXPECT_GT(rig.screen->warehouseScroll()->horizontalScrollBar()->maximum(), 0)
      << "twelve on a narrow page scroll sideways";
  s.warehouseStockTotals.clear();
  rig.show(s);
  EXPECT_FALSE(rig.screen->warehouseSection()->isVisible()) << "no warehouses, no section";
}

// Builds an approved request with both ends named, so a row can pick whichever side its direction
// calls for. The amount is in cents for the dollar shop, 150000 reading "$1,500.00". No amount, or
// 0 lines, leaves out the chip that would show it.
RequestTransactionModel dashScreenRequest(inventory::TransactionTypeEnum type,
                                          std::optional<double> amount, int lines) {
  RequestTransactionModel r;
  r.code = u"RQ-1"_s;
  r.transactionType = type;
  r.sourceName = u"Vendor An"_s;
  r.destinationName = u"Kho lạnh"_s;
  r.totalAmount = amount;
  r.execDate = DateTime::parse("2025-03-04T18:30:00Z");  // 5 March in Vietnam
  r.status = inventory::RequestTransactionStatusEnum::approved;
  // The lines stay default-made because the row shows only how many there are. With 0 the field is
  // left at its default.
  if (lines) r.ingredients = std::vector<RequestTransactionItemModel>(lines);
  return r;
}

// Fills the three lists in one state and checks texts by object name, and colours by drawing the
// widgets and reading pixels.
TEST(InventoryDashboardScreen, AlertsTopTenAndRequests) {
  namespace dc = dashboard_colors;
  using T = inventory::TransactionTypeEnum;
  DashScreenRig rig;
  InventoryDashboardState s = dashLoaded();
  // The stock map is keyed by unit code; the first unit of `measureUnits` is the one shown.
  s.alerts = {WarningStockModel{.ingredientName = u"Sữa"_s,
                                .status = WarningStockStatusEnum::outOfStock,
                                .inStock = Json{{"kg", 0}},
                                .measureUnits = Json{{"kg", "Kg"}}},
              WarningStockModel{.ingredientName = u"Đường"_s,
                                .status = WarningStockStatusEnum::warningStock,
                                .inStock = Json{{"g", 1500}, {"kg", 1.5}},
                                .measureUnits = Json{{"kg", "Kg"}, {"g", "Gram"}}},
              WarningStockModel{.ingredientName = u"Đá"_s,
                                .status = WarningStockStatusEnum::warningStock,
                                .inStock = Json{{"amountEnd", 7}}}};
  // The numbers after the name are the count of transitions, the sum and the mean. Bars follow the
  // count against the greatest count: 10 / 10 is full, 5 / 10 is half, 0 is empty. By the sum, the
  // second bar would be a quarter.
  s.topIngredients = {{u"m-1"_s, u"Cà phê hạt"_s, 10, 40, 2.5},
                      {u"m-2"_s, u""_s, 5, 10, 1},
                      {u"m-3"_s, u"Đá"_s, 0, 0, 0}};
  // The first request has an amount and no lines, the second lines and no amount, so each optional
  // chip is checked both present and absent.
  s.recentTransactions = {dashScreenRequest(T::transferFromWarehousesToVendors, 150000, 0),
                          dashScreenRequest(T::importFromVendorsToWarehouses, std::nullopt, 3)};
  rig.show(s);
  const auto texts = [&](QWidget* in, const QString& name) {
    QStringList out;
    for (auto* l : rig.named<QLabel>(in, name)) out << l->text();
    return out;
  };
  // The sugar is stocked as 1500 g and 1.5 kg, and the kilogram is listed first in its units,
  // hence "1.50 Kg left". The last alert has no units at all, so it reads "0 left" and not the 7
  // stored under its other key.
  EXPECT_EQ(texts(rig.screen->alertsCard(), u"alertLeft"_s),
            (QStringList{u"0 Kg left"_s, u"1.50 Kg left"_s, u"0 left"_s}));
  EXPECT_EQ(texts(rig.screen->alertsCard(), u"alertChip"_s),
            (QStringList{u"outOfStock"_s, u"warningStock"_s, u"warningStock"_s}));
  const auto dots = rig.named<QWidget>(rig.screen->alertsCard(), u"alertDot"_s);
  ASSERT_EQ(dots.size(), 3u);
  // Draws the widget and reads its middle pixel, away from blended edges. Widget coordinates match
  // picture pixels only at a device pixel ratio of 1.
  const auto centre = [](QWidget* w) {
    return w->grab().toImage().pixel(w->width() / 2, w->height() / 2);
  };
  EXPECT_EQ(centre(dots[0]), dc::red) << "out of stock";
  EXPECT_EQ(centre(dots[1]), dc::amber) << "at the warning level";

  QStringList ranks;
  std::vector<QRgb> rankFaces;
  for (auto* badge : rig.named<QLabel>(rig.screen->topIngredientsCard(), u"rank"_s)) {
    ranks << badge->text();
    // Samples a tenth of the way down, above the digit, so the face's colour is read and not the
    // ink's.
    rankFaces.push_back(badge->grab().toImage().pixel(badge->width() / 2, badge->height() / 10));
  }
  EXPECT_EQ(ranks, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
  EXPECT_EQ(rankFaces, (std::vector<QRgb>{dc::gold, dc::silver, dc::bronze}));
  EXPECT_EQ(texts(rig.screen->topIngredientsCard(), u"meta"_s)[0],
            u"\u2205 2.5 \u00B7 \u03A3 40.0"_s);
  EXPECT_EQ(texts(rig.screen->topIngredientsCard(), u"count"_s)[0], u"10 transitions"_s);
  std::vector<QWidget*> bars;
  for (auto* w : rig.screen->topIngredientsCard()->findChildren<QWidget*>(u"bar"_s))
    bars.push_back(w);
  ASSERT_EQ(bars.size(), 3u);
  // Gives the part of the bar's middle row that is exactly the accent colour. Blended pixels at
  // the ends do not count, which is why the full and half bars are compared with a tolerance.
  const auto filled = [](QWidget* bar) {
    const QImage picture = bar->grab().toImage();
    int n = 0;
    for (int x = 0; x < picture.width(); ++x)
      n += picture.pixel(x, picture.height() / 2) == dc::accent;
    return static_cast<double>(n) / picture.width();
  };
  EXPECT_NEAR(filled(bars[0]), 1.0, 0.05);
  EXPECT_NEAR(filled(bars[1]), 0.5, 0.08);
  // Unlike a warehouse bar, which keeps a sliver at zero, a material without transitions gets no
  // fill at all.
  EXPECT_EQ(filled(bars[2]), 0.0);

  QWidget* list = rig.screen->transactionsCard();
  const auto rows = list->findChildren<QWidget*>(u"transactionRow"_s);
  ASSERT_EQ(rows.size(), 2u);
  // Searches within one row, so a chip that is absent there is not mistaken for the other row's.
  const auto rowTexts = [&](int i, const QString& name) { return texts(rows[i], name); };
  // The row names the far end of the movement: a transfer out shows its destination after a right
  // arrow, an import its source after a left one.
  EXPECT_EQ(rowTexts(0, u"arrow"_s), QStringList{u"\u2197"_s}) << "a transfer goes north-east";
  EXPECT_EQ(rows[0]->findChild<ElidedLabel*>(u"counterparty"_s)->fullText(), u"\u2192 Kho lạnh"_s);
  EXPECT_EQ(rowTexts(0, u"amount"_s), QStringList{u"AMOUNT $1,500.00"_s});
  EXPECT_TRUE(rowTexts(0, u"items"_s).isEmpty()) << "no lines, no ITEMS";
  // Only the last three characters, day and month, are compared; whatever else the box shows is
  // left open.
  EXPECT_EQ(rowTexts(0, u"dateBox"_s)[0].right(3), u"5/3"_s) << "the local day";
  EXPECT_EQ(rig.named<ThemedLabel>(rows[0], u"typeChip"_s)[0]
                ->palette()
                .color(QPalette::WindowText)
                .rgba(),
            dc::redText);
  EXPECT_EQ(rowTexts(1, u"arrow"_s), QStringList{u"\u2199"_s}) << "an import comes south-west";
  EXPECT_EQ(rows[1]->findChild<ElidedLabel*>(u"counterparty"_s)->fullText(), u"\u2190 Vendor An"_s);
  EXPECT_TRUE(rowTexts(1, u"amount"_s).isEmpty()) << "no amount, no AMOUNT";
  EXPECT_EQ(rowTexts(1, u"items"_s), QStringList{u"ITEMS 3"_s});

  // STATUS and AMOUNT are dark chips with light text; ITEMS is a light one.
  const struct {
    int row;
    QString chip;
    QRgb face, ink;
  } chips[] = {
      {0, u"status"_s, AppColors::text, AppColors::surface},
      {0, u"amount"_s, AppColors::text, AppColors::surface},
      {1, u"status"_s, AppColors::text, AppColors::surface},
      {1, u"items"_s, AppColors::disabled, AppColors::text},
  };
  for (const auto& c : chips) {
    SCOPED_TRACE(c.chip.toStdString());
    auto* chip = rows[c.row]->findChild<ThemedLabel*>(c.chip);
    ASSERT_NE(chip, nullptr);
    // Three pixels in from the left at half height lies inside the chip, clear of its corners and
    // before its text begins.
    EXPECT_EQ(chip->grab().toImage().pixel(3, chip->height() / 2), c.face);
    EXPECT_EQ(chip->palette().color(QPalette::WindowText).rgba(), c.ink);
  }
  EXPECT_EQ(rowTexts(0, u"status"_s), QStringList{u"STATUS APPROVED"_s});
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
}

// Goes from loading to error to loaded on one page, then lets the holder's own code answer the
// period picker, and last drives the controls by keyboard.
TEST(InventoryDashboardScreen, PeriodsRoutesKeyboardAndViews) {
  DashScreenRig rig;
  EXPECT_EQ(rig.screen->shownContent(), u"sections"_s) << "the first load answered at once";
  InventoryDashboardState loading;
  loading.isLoading = true;
  rig.show(loading);
  EXPECT_EQ(rig.screen->shownContent(), u"loading"_s);
  EXPECT_EQ(rig.screen->findChild<FoldingCube*>()->cycleMs(), 2400);
  InventoryDashboardState failed;
  // The page puts "Error: " before the message and leaves the message itself untouched.
  failed.error = u"Exception: Failed to fetch warehouse stock values: timed out"_s;
  rig.show(failed);
  EXPECT_EQ(rig.screen->shownContent(), u"error"_s);
  EXPECT_EQ(rig.screen->errorText()->text(),
            u"Error: Exception: Failed to fetch warehouse stock values: timed out"_s);
  // Brings the sections back; the segments and buttons used from here on belong to them.
  rig.show(dashLoaded());

  // The chosen segment sends nothing; another one starts its comparison.
  const std::size_t asked = rig.requests->pageQueries.size();
  // `dashLoaded` leaves the period at its default, and the test relies on that being this month.
  rig.click(rig.screen->segment(DashboardPeriod::thisMonth));
  EXPECT_EQ(rig.requests->pageQueries.size(), asked);
  // Nothing is set by the test here: the click reaches the holder, which changes its period and
  // sends the comparison's queries to `requests`.
  rig.click(rig.screen->segment(DashboardPeriod::lastMonth));
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.holder->state().selectedPeriod, DashboardPeriod::lastMonth);
  EXPECT_GT(rig.requests->pageQueries.size(), asked);
  EXPECT_TRUE(rig.screen->segment(DashboardPeriod::lastMonth)->isChecked());
  EXPECT_EQ(rig.screen->chartCard()->periodLine()->text().contains(u"Last month"_s), true);

  // Each control opens its page on the navigator; nothing is awaited.
  const struct {
    const char* what;
    // A function and not a pointer, so each widget is looked up when its turn comes, even if the
    // page has rebuilt it since the table was made.
    std::function<QWidget*()> control;
    QString route;
  } routes[] = {
      {"restock report", [&] { return rig.screen->restockButton(); },
       InventoryRouteName::warningStock},
      {"new audit", [&] { return rig.screen->quickAction(0); }, InventoryRouteName::auditModify},
      {"import / transfer", [&] { return rig.screen->quickAction(1); },
       InventoryRouteName::inboundModify},
      {"report lost", [&] { return rig.screen->quickAction(2); }, InventoryRouteName::lostGoods},
      {"view all", [&] { return rig.screen->viewAllButton(); }, InventoryRouteName::warehouses},
      {"a warehouse", [&] { return rig.screen->warehouseSlots()[1]; },
       InventoryRouteName::warehouses},
  };
  for (const auto& r : routes) {
    SCOPED_TRACE(r.what);
    QWidget* control = r.control();
    control->setFocus(Qt::TabFocusReason);
    // Moves the throttle's clock on, so this press is not taken for a repeat of the one before it.
    rig.throttle.clock->advance(std::chrono::milliseconds(300));
    QTest::keyClick(control, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.topRoute(), r.route);
    // A new audit carries no id. The cast throws if the route was given arguments of another type,
    // which fails the test as well.
    if (r.route == InventoryRouteName::auditModify)
      EXPECT_FALSE(std::any_cast<InventoryAuditModifyArgs>(rig.root->top()->settings().arguments)
                       .id.has_value());
    if (r.route == InventoryRouteName::inboundModify) {
      const auto args =
          std::any_cast<RequestInboundModifyArgs>(rig.root->top()->settings().arguments);
      // The editor opens blank, with neither a request to edit nor a type chosen in advance.
      EXPECT_FALSE(args.transactionDetail);
      EXPECT_FALSE(args.transactionType);
    }
    // Takes the opened page off again, so the next turn focuses a control on the dashboard and
    // finds its own route on top.
    rig.root->pop();
    rig.settle();
    QTest::qWait(50);
  }

  // Tab order and Left/Right between the segments.
  const QStringList walk =
      payment_test::WidgetRig::tabWalk(rig.screen->segment(DashboardPeriod::last7Days), 8);
  // Eight steps give nine names, because the start is counted. The walk ends on the first
  // warehouse's slot.
  EXPECT_EQ(walk, (QStringList{u"period0"_s, u"period1"_s, u"period2"_s, u"restockReport"_s,
                               u"quickAction0"_s, u"quickAction1"_s, u"quickAction2"_s,
                               u"viewAll"_s, u"warehouseSlot"_s}));
  rig.screen->segment(DashboardPeriod::last7Days)->setFocus(Qt::TabFocusReason);
  // Sent to whatever holds the focus, so each arrow key continues from where the one before it
  // left off.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), rig.screen->segment(DashboardPeriod::thisMonth));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), rig.screen->segment(DashboardPeriod::last7Days));
  // A focused segment shows the focus frame.
  const QImage focused = rig.screen->segment(DashboardPeriod::last7Days)->grab().toImage();
  // One pixel below the top edge, halfway across, falls on the frame's line and not on the
  // segment's face or text.
  EXPECT_EQ(focused.pixel(focused.width() / 2, 1), AppColors::focusFrame);
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
}

// Takes the wide pictures for both currencies. The compact bar, the loading page and the error
// page are done once, in the dollar turn.
TEST(InventoryDashboardScreen, PicturesOfTheDashboard) {
  for (const Currency currency : {Currency::vnd, Currency::usd}) {
    DashScreenRig rig(currency);
    InventoryDashboardState s = dashLoaded();
    s.recentTransactions = {
        dashScreenRequest(inventory::TransactionTypeEnum::importFromVendorsToWarehouses, 90000, 2),
        dashScreenRequest(inventory::TransactionTypeEnum::transferFromWarehousesToLost, 30000, 1)};
    // Puts the second request on another local day: 03:00Z is 10:00 on 6 March in Vietnam.
    s.recentTransactions[1].execDate = DateTime::parse("2025-03-06T03:00:00Z");
    // 10 against 8 is (10 - 8) / 8, a rise of 25%, so the pictures show a change going up.
    s.currentPeriodTxCount = 10;
    s.previousPeriodTxCount = 8;
    s.topIngredients = {{u"m-1"_s, u"Cà phê hạt"_s, 10, 40, 2.5}};
    rig.show(s);
    const QString shop = currency == Currency::vnd ? u"dong"_s : u"dollar"_s;
    rig.screenshot(u"inventory_dashboard_%1_1280x800.png"_s.arg(shop));
    rig.root->resize(960, 640);
    rig.screenshot(u"inventory_dashboard_%1_960x640.png"_s.arg(shop));
    if (currency == Currency::usd) {
      rig.root->resize(560, 640);
      rig.settle();
      EXPECT_TRUE(rig.screen->compactTopBar()) << "below 620 units";
      rig.screenshot(u"inventory_dashboard_compact_top_bar.png"_s);
      // In a window of each size, with the scale following it, the page narrower than 620
      // units (beside a wide pane) takes the compact bar; at the window's width, one row.
      auto* live = rig.screen->findChild<QWidget*>(u"live"_s);
      // The widgets have different parents, so their heights on the page compare only after
      // mapping to the screen widget.
      const auto top = [&](QWidget* w) { return w->mapTo(rig.screen, QPoint()).y(); };
      for (const QSize window : {QSize(1280, 800), QSize(960, 640)}) {
        const QString size = u"%1x%2"_s.arg(window.width()).arg(window.height());
        SCOPED_TRACE(size.toStdString());
        // The scale changes before the resize, so the page is laid out at the new window's scale.
        Scale::instance().setWindowSize(window);
        rig.root->resize(window);
        // Narrows the page but not the window: 576 pixels of 1280, 432 of 960. The scale therefore
        // stays that of the full window, as it would beside a pane.
        rig.screen->setMaximumWidth(window.width() * 45 / 100);
        rig.settle();
        EXPECT_TRUE(rig.screen->compactTopBar());
        QWidget* first = rig.screen->segment(DashboardPeriod::last7Days);
        EXPECT_GE(top(first), top(live) + live->height()) << "the controls below the title";
        EXPECT_LT(first->mapTo(rig.screen, QPoint()).x(), rig.screen->width() / 4)
            << "aligned left";
        // The whole button is mapped, not just its corner, so an overhang on the right or at the
        // bottom is caught too.
        const QRect restock(rig.screen->restockButton()->mapTo(rig.screen, QPoint()),
                            rig.screen->restockButton()->size());
        EXPECT_TRUE(rig.screen->rect().contains(restock)) << "nothing cut off";
        // The sections below keep their widths and scroll sideways; the bar itself fits.
        EXPECT_EQ(payment_test::lowContrastTexts(live->parentWidget()->parentWidget()),
                  QStringList());
        // A scale change keeps the chip's face and the button's orange text.
        EXPECT_EQ(live->grab().toImage().pixel(3, live->height() / 2),
                  dashboard_colors::tint(dashboard_colors::green));
        EXPECT_EQ(
            rig.screen->restockButton()->label()->palette().color(QPalette::WindowText).rgba(),
            dashboard_colors::accentText);
        rig.screenshot(u"inventory_dashboard_compact_top_bar_%1.png"_s.arg(size));
        // Lifts the limit again, so the same page must go back from the compact bar to a single
        // row.
        rig.screen->setMaximumWidth(QWIDGETSIZE_MAX);
        rig.settle();
        // Delivers pending layout requests now, so the positions compared below are final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_FALSE(rig.screen->compactTopBar());
        // Compares the vertical centres of the first segment and the chip. In one row they differ
        // by less than the chip's height; stacked, they would be further apart.
        EXPECT_LT(std::abs(top(first) + first->height() / 2 - top(live) - live->height() / 2),
                  live->height())
            << "one row";
      }
      // The scale is one shared instance that outlives this rig, so it goes back to the design
      // size for the pictures and tests that follow.
      Scale::instance().setWindowSize(Scale::kDesignSize);
      InventoryDashboardState loading;
      loading.isLoading = true;
      rig.root->resize(1280, 800);
      rig.show(loading);
      rig.screenshot(u"inventory_dashboard_loading_1280x800.png"_s);
      InventoryDashboardState failed;
      failed.error = u"Exception: Failed to fetch warehouse stock values: timed out"_s;
      rig.show(failed);
      rig.screenshot(u"inventory_dashboard_error_1280x800.png"_s);
    }
  }
}

// Runs its test once for each phone size. The compact layout is a member of the fixture, so it is
// in force before the test body builds its rig and until after that rig is gone.
class DashboardPhoneTest : public ::testing::TestWithParam<QSize> {
 protected:
  zelmora_test::ScopedCompactLayout compact;
};

// The phone: every grid one column (quick actions at 4.5, metric cards at 2.8, the alerts and
// the most-moved materials one above the other at 1.2), the top bar always compact, the quick
// actions by Tab and Return, contrast and pictures.
TEST_P(DashboardPhoneTest, OneColumnACompactBarAndTheQuickActionsByKeys) {
  DashScreenRig rig(Currency::usd, GetParam());
  InventoryDashboardState s = dashLoaded();
  s.recentTransactions = {
      dashScreenRequest(inventory::TransactionTypeEnum::importFromVendorsToWarehouses, 90000, 2)};
  s.topIngredients = {{u"m-1"_s, u"Cà phê hạt"_s, 10, 40, 2.5}};
  rig.show(s);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the lists' old rows
  EXPECT_TRUE(rig.screen->compactTopBar());
  const auto at = [&](QWidget* w) { return w->mapTo(rig.screen, QPoint()); };
  // Width over height, so a larger number means a flatter card. The cast keeps the division from
  // dropping the fraction.
  const auto ratio = [](QWidget* w) { return double(w->width()) / w->height(); };
  struct Column {
    const char* what;
    std::vector<QWidget*> widgets;
    double ratio;
  };
  const Column columns[] = {
      {"quick actions",
       {rig.screen->quickAction(0), rig.screen->quickAction(1), rig.screen->quickAction(2)},
       4.5},
      {"metric cards",
       {rig.screen->metricCard(0).card, rig.screen->metricCard(1).card,
        rig.screen->metricCard(2).card, rig.screen->metricCard(3).card},
       2.8},
      {"alerts and most moved", {rig.screen->alertsCard(), rig.screen->topIngredientsCard()}, 1.2},
  };
  for (const Column& c : columns) {
    SCOPED_TRACE(c.what);
    for (std::size_t i = 0; i < c.widgets.size(); ++i) {
      QWidget* w = c.widgets[i];
      // The same left edge and width as the first, and each starting no higher than the bottom of
      // the one before, together make a single column without overlaps.
      EXPECT_EQ(at(w).x(), at(c.widgets[0]).x()) << i << " one column";
      EXPECT_EQ(w->width(), c.widgets[0]->width()) << i;
      if (i > 0) EXPECT_GE(at(w).y(), at(c.widgets[i - 1]).y() + c.widgets[i - 1]->height()) << i;
      // At the ratio, unless a card's least height holds it taller.
      EXPECT_LE(ratio(w), c.ratio + 0.05) << i;
    }
    // The first card must sit close to its ratio. The 1.2 pair may be much taller because its
    // content can hold it open, hence 0.6; on the wide side the check above still stops it at
    // 1.25.
    EXPECT_NEAR(ratio(c.widgets[0]), c.ratio, c.ratio == 1.2 ? 0.6 : 0.05);
  }
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_dashboard_phone"_s);
  auto* sections = rig.screen->findChild<QScrollArea*>(u"sections"_s);
  ASSERT_NE(sections, nullptr);
  EXPECT_FALSE(sections->horizontalScrollBar()->isVisible()) << "nothing scrolls sideways";
  // Scrolls to the end, so the second contrast check and picture cover the lower sections as well.
  sections->verticalScrollBar()->setValue(sections->verticalScrollBar()->maximum());
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_dashboard_phone_end"_s);

  // The quick actions by Tab, each opening its page with Return.
  const QStringList walk = payment_test::WidgetRig::tabWalk(rig.screen->restockButton(), 3);
  // Three steps give four names, the starting button included.
  EXPECT_EQ(walk, (QStringList{u"restockReport"_s, u"quickAction0"_s, u"quickAction1"_s,
                               u"quickAction2"_s}));
  const QString routes[] = {InventoryRouteName::auditModify, InventoryRouteName::inboundModify,
                            InventoryRouteName::lostGoods};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    rig.screen->quickAction(i)->setFocus(Qt::TabFocusReason);
    rig.throttle.clock->advance(std::chrono::milliseconds(300));
    QTest::keyClick(rig.screen->quickAction(i), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.topRoute(), routes[i]);
    rig.root->pop();
    // Stops the test if the page has not come to rest, since the next key press would land in the
    // middle of a transition.
    ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
  }
}

// Makes a separate test of each phone window size, named after that size, so a failure tells which
// one broke.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, DashboardPhoneTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora
