// The dashboard's stock-movement card: the chart's geometry, a sample of its painted pixels,
// the series per local day and the card's texts, contrast and pictures.

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdlib>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/dashboard/bloc/inventory_dashboard_cubit.h"
#include "app/presentation/features/inventory/dashboard/widgets/dashboard_chart_card.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;

// The expected points follow y = h - v / max * 0.9h - 0.05h. At a height of 200 with values 100
// and 50, the second lies at 200 - 90 - 10 = 100.
TEST(StockMovementChart, GeometryOfASeries) {
  const QSizeF size(400, 200);
  EXPECT_TRUE(chartGeometry({}, size).points.empty()) << "no values, nothing";
  EXPECT_TRUE(chartGeometry({}, size).gridY.empty());
  const struct {
    const char* what;
    std::vector<double> values;
    std::vector<QPointF> points;
  } cases[] = {
      {"largest 5 % below the top, half at half height", {100, 50}, {{0, 10}, {400, 100}}},
      {"all zero: 5 % above the bottom", {0, 0, 0}, {{0, 190}, {200, 190}, {400, 190}}},
      {"one value at the centre", {30}, {{200, 10}}},
  };
  // With only zeros there is no maximum to divide by, and the share counts as 0: y = 200 - 10 =
  // 190. A single value has no span to spread over and goes to x = 400 / 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const StockChartGeometry g = chartGeometry(c.values, size);
    // Asserted, since the loop below indexes both lists.
    ASSERT_EQ(g.points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_NEAR(g.points[i].x(), c.points[i].x(), 1e-9);
      EXPECT_NEAR(g.points[i].y(), c.points[i].y(), 1e-9);
    }
    // The grid lies at the quarters of the height, including both edges, whatever the values are.
    EXPECT_EQ(g.gridY, (std::vector<double>{0, 50, 100, 150, 200}));
    // One path element per point means straight segments; a curve would add three elements for
    // each further point.
    ASSERT_EQ(g.line.elementCount(), static_cast<int>(c.points.size()));
  }
  // One point: the area is the triangle to the bottom-left corner.
  const QPainterPath area = chartGeometry({30}, size).area;
  std::vector<QPointF> corners;
  // Closing the path adds an element that returns to the start, so the single point appears twice
  // among four corners.
  for (int i = 0; i < area.elementCount(); ++i) corners.emplace_back(area.elementAt(i));
  EXPECT_EQ(corners, (std::vector<QPointF>{{200, 10}, {200, 200}, {0, 200}, {200, 10}}));
  // Two points: closed along the bottom under the last one.
  const QPainterPath two = chartGeometry({100, 50}, size).area;
  // Two points of the line, two corners at the bottom and the closing step back to the start.
  ASSERT_EQ(two.elementCount(), 5);
  EXPECT_EQ(QPointF(two.elementAt(2)), QPointF(400, 200));
  EXPECT_EQ(QPointF(two.elementAt(3)), QPointF(0, 200));
}

TEST(StockMovementChart, PaintsRingedDotsGridAndFadingArea) {
  zelmora_test::ScopedDesignScale scale;
  StockMovementChart chart;
  chart.resize(400, 200);
  chart.setValues({100, 40, 70});
  QImage picture(chart.size(), QImage::Format_ARGB32);
  picture.fill(Qt::white);
  // With `DrawChildren` alone the widget's own background is left out, so the white filled in
  // before stays wherever the chart paints nothing. The last check of this test depends on that.
  chart.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  // The tolerance of 6 per channel takes up blending at smoothed edges.
  const auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6 &&
           std::abs(qBlue(a) - qBlue(b)) <= 6;
  };
  // The middle point sits at (200, 200 - 0.4 * 180 - 10) = (200, 118).
  EXPECT_TRUE(near(picture.pixel(200, 118), stock_chart_colors::line)) << "the dot's centre";
  // Two px right and three down is about 3.6 px from the centre, outside the coloured dot and
  // still on its ring.
  EXPECT_TRUE(near(picture.pixel(202, 121), qRgb(255, 255, 255))) << "its white ring";
  // Above the line, right of the middle point, the quarter line shows alone.
  EXPECT_EQ(picture.pixel(300, 50) & 0xFFFFFF, stock_chart_colors::grid & 0xFFFFFF);
  // Under the line the shade fades towards the bottom.
  const auto blueness = [&](int y) { return 255 - qRed(picture.pixel(100, y)); };
  EXPECT_GT(blueness(90), blueness(130));
  EXPECT_GT(blueness(130), blueness(190));
  EXPECT_GT(blueness(90), 30);
  // A new series repaints.
  chart.setValues({});
  // `render()` paints over what is there, so the old drawing has to be wiped before looking for
  // leftovers.
  picture.fill(Qt::white);
  chart.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(picture.pixel(200, 118) & 0xFFFFFF, 0xFFFFFFu) << "nothing drawn for no values";
}

// A null date leaves `execDate` unset, which is the undated case below.
RequestTransactionModel dashRequest(const char* execDate, std::optional<double> amount) {
  RequestTransactionModel r;
  if (execDate) r.execDate = DateTime::parse(execDate);
  r.totalAmount = amount;
  return r;
}

// The zone is fixed because requests are grouped by the local calendar day, which would otherwise
// depend on the machine running the test.
TEST(StockMovementChart, SeriesPerLocalDay) {
  zelmora_test::ScopedTimeZone zone("Asia/Ho_Chi_Minh");
  const struct {
    const char* what;
    std::vector<RequestTransactionModel> requests;
    std::vector<double> series;
  } cases[] = {
      {"three the same day",
       {dashRequest("2025-03-02T03:00:00Z", 100), dashRequest("2025-03-02T05:00:00Z", 50),
        dashRequest("2025-03-02T08:00:00Z", std::nullopt)},
       {150}},
      {"2 and 30 March are adjacent",
       {dashRequest("2025-03-30T03:00:00Z", 30), dashRequest("2025-03-02T03:00:00Z", 20)},
       {20, 30}},
      {"two years, by year",
       {dashRequest("2025-01-05T03:00:00Z", 2), dashRequest("2024-12-20T03:00:00Z", 1)},
       {1, 2}},
      {"undated left out", {dashRequest(nullptr, 99), dashRequest("2025-03-02T03:00:00Z", 5)}, {5}},
      // 18:30 UTC is 01:30 the next day in Vietnam.
      {"a late evening keys its local day",
       {dashRequest("2025-03-02T18:30:00Z", 7), dashRequest("2025-03-03T02:00:00Z", 3)},
       {10}},
  };
  // The series comes out in date order whatever the input order, and a missing amount adds 0: 100
  // + 50 + none = 150. Days without requests get no zero between others, which makes 2 and 30
  // March neighbours.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dashboardChartSeries(c.requests), c.series);
  }
}

TEST(DashboardChartCard, TextsStatesContrastAndPictures) {
  zelmora_test::ScopedTimeZone zone("Asia/Ho_Chi_Minh");
  payment_test::WidgetRig rig;
  auto* card = rig.mount(new DashboardChartCard);
  InventoryDashboardState state;
  card->setState(state);
  rig.settle();
  // A fresh state has no transactions, and the card then shows its text in place of the chart;
  // exactly one of the two is visible.
  EXPECT_TRUE(card->emptyText()->isVisible());
  EXPECT_FALSE(card->chart()->isVisible());
  EXPECT_EQ(card->emptyText()->height(), Scale::px(Scale::w(120)));
  rig.screenshot(u"dashboard_chart_empty_1280x800.png"_s);
  // 03:00 UTC is 10:00 in Vietnam, so day n stays day n. The bytes behind `constData()` live until
  // the end of this statement, long enough for the date to be parsed.
  for (int day = 1; day <= 5; ++day)
    state.recentTransactions.push_back(dashRequest(
        QStringLiteral("2025-12-0%1T03:00:00Z").arg(day).toUtf8().constData(), day * 40000.0));
  // A second request on 3 December joins that day's 120000 to make 210000, so six requests give
  // five points.
  state.recentTransactions.push_back(dashRequest("2025-12-03T04:00:00Z", 90000));
  card->setState(state);
  rig.settle();
  EXPECT_FALSE(card->emptyText()->isVisible());
  ASSERT_TRUE(card->chart()->isVisible());
  EXPECT_EQ(card->chart()->height(), Scale::px(Scale::w(200)));
  EXPECT_EQ(card->chart()->values(), (std::vector<double>{40000, 80000, 210000, 160000, 200000}));
  rig.screenshot(u"dashboard_chart_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"dashboard_chart_960x640.png"_s);
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  EXPECT_GE(contrastRatio(AppColors::secondaryText, AppColors::surface), 4.5);

  // The title speaks of 30 days for each of these periods; only the caption below it changes with
  // the chosen one.
  const struct {
    const char* language;
    DashboardPeriod period;
    QString title, periodLine, legend;
  } texts[] = {
      {"en", DashboardPeriod::thisMonth, u"STOCK MOVEMENT - LAST 30 DAYS"_s,
       u"Current period: This month  \u2022  vs. previous period"_s, u"Inbound"_s},
      {"en", DashboardPeriod::last7Days, u"STOCK MOVEMENT - LAST 30 DAYS"_s,
       u"Current period: 7 days  \u2022  vs. previous period"_s, u"Inbound"_s},
      {"vi", DashboardPeriod::lastMonth, u"BIẾN ĐỘNG TỒN KHO - 30 NGÀY QUA"_s,
       u"Kỳ hiện tại: Tháng trước  \u2022  so với kỳ trước"_s, u"Nhập kho"_s},
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.language);
    // The language is switched before the card is built, so `fresh` takes its texts from the new
    // locale.
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(QString::fromUtf8(c.language)));
    DashboardChartCard fresh;
    state.selectedPeriod = c.period;
    fresh.setState(state);
    EXPECT_EQ(fresh.title()->text(), c.title);
    EXPECT_EQ(fresh.periodLine()->text(), c.periodLine);
    EXPECT_EQ(fresh.legend()->text(), c.legend);
    card->setState(state);
    EXPECT_EQ(card->chart()->values().size(), 5u) << "a period changes the caption, not the chart";
  }
  // The locale belongs to the whole process, so it is set back for the tests that run after this
  // one.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
}

}  // namespace
}  // namespace zelmora
