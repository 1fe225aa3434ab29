/*
 * Checks small kit widgets one at a time, then the signals RecordListModel sends as its rows are
 * replaced. The widget tests find inner parts by object name and compare their visibility, text,
 * size or rendered pixels. The splash test runs on a hand-driven scheduler, so only its first
 * paint is awaited in real time. The model test is one long sequence: each setRows starts from the
 * rows and signal totals left by the step before, so its steps cannot be reordered or dropped
 * singly.
 */
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/splash_screen.h"
#include "tests/app/presentation/kit/demo_screen.h"
#include "tests/app/presentation/kit/kit_test_support.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using zelmora_test::ProductRow;

TEST(SeparatorTest, DashCountIsTheWidthOverTwiceTheDashWidth) {
  // Each pair is a width and its dash count for 2 px dashes, where one dash and its gap need 4 px.
  // The count rounds down: 19.9 / 4 = 4.975 gives 4, and 3.9 gives none.
  const std::pair<double, int> cases[] = {{21, 5}, {20, 5}, {19.9, 4}, {4, 1}, {3.9, 0}, {0, 0}};
  for (const auto& [width, dashes] : cases) {
    EXPECT_EQ(SeparatorWidget::dashCount(width, 2), dashes) << width;
  }
}

TEST(SeparatorTest, DashedRuleSpreadsItsDashesFromEdgeToEdge) {
  zelmora_test::ScopedDesignScale scale;
  SeparatorWidget rule(1, Qt::black);
  rule.resize(21, 1);
  QImage image(rule.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  rule.render(&image);
  int runs = 0;
  for (int x = 0; x < image.width(); ++x) {
    const bool dark = qRed(image.pixel(x, 0)) < 128;
    // A run is counted at its left edge only, where a dark pixel follows a light one. Testing x ==
    // 0 first keeps pixel(-1, 0) from being read.
    if (dark && (x == 0 || qRed(image.pixel(x - 1, 0)) >= 128)) ++runs;
  }
  EXPECT_EQ(runs, 5);
  EXPECT_LT(qRed(image.pixel(0, 0)), 128);
  // Five 2 px dashes at a fixed pitch of 4 would end at pixel 17, so a dark pixel 20 shows that
  // the gaps were stretched to fill the width.
  EXPECT_LT(qRed(image.pixel(20, 0)), 128);
}

TEST(LoadMoreFooterTest, WhatEachStatusShows) {
  struct Case {
    LoadStatus status;
    bool spinner;
    const char* text;  // none: nothing shown
  };
  const Case cases[] = {{LoadStatus::idle, true, "loading..."},
                        {LoadStatus::loading, true, "loading..."},
                        {LoadStatus::failed, false, "An error has occurred"},
                        {LoadStatus::canLoading, false, nullptr},
                        {LoadStatus::noMore, false, nullptr}};
  // One footer goes through all the statuses in turn, so the spinner or text of an earlier status
  // must also be hidden again.
  LoadMoreFooter footer;
  // Children of a window that is not shown report isVisible() as false, whatever the status.
  footer.show();
  for (const auto& c : cases) {
    footer.setStatus(c.status);
    auto* spinner = footer.findChild<QWidget*>("loadMoreSpinner");
    auto* text = footer.findChild<QLabel*>("loadMoreText");
    EXPECT_EQ(spinner->isVisible(), c.spinner);
    EXPECT_EQ(text->isVisible(), c.text != nullptr);
    if (c.text) {
      EXPECT_EQ(text->text(), c.text);
    }
    // The height stays the same for the two statuses that show nothing.
    EXPECT_EQ(footer.height(), 60);
  }
}

TEST(EmptyWidgetTest, BackWithoutAnActionClosesTheTopRoute) {
  zelmora_test::ScopedThrottleClock throttle;
  Navigator navigator;
  // Set by the route's builder below, so it stays null until the navigator has built that page.
  EmptyWidget* empty = nullptr;
  navigator.open(std::make_unique<Route>(RouteSettings{"home"}, [] { return new QWidget; }));
  navigator.open(std::make_unique<Route>(RouteSettings{"payment"}, [&] {
    return empty = new EmptyWidget("assets/images/normal_empty.png", "An error has occurred");
  }));
  navigator.show();
  EXPECT_EQ(empty->findChild<QLabel*>("emptyMessage")->text(), "An error has occurred");
  EXPECT_FALSE(empty->findChild<QLabel*>("emptyImage")->pixmap().isNull());
  // No action was given to the widget, so the click falls back to the navigator: two routes become
  // one, and home stays.
  QTest::mouseClick(empty->findChild<ButtonGoBack*>(), Qt::LeftButton);
  EXPECT_EQ(navigator.depth(), 1);
}

TEST(SplashTest, FinishesOnce500msAfterTheFirstFrame) {
  auto clock = std::make_shared<zelmora_test::ManualTimerScheduler>();
  int finished = 0;
  StaticSplashScreen splash(
      "assets/images/app_logo.png", [&] { ++finished; }, 500, clock);
  splash.resize(400, 300);
  // Longer than the 500 ms wait, so a wait counted from construction would already have run out
  // here.
  clock->advance(1s);
  EXPECT_FALSE(splash.finishScheduled()) << "no frame yet, no wait";
  splash.show();
  // The first paint comes from the real event loop, hence the real timeout. From here on only the
  // manual clock moves the wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return splash.finishScheduled(); }, 2000));
  clock->advance(499ms);
  EXPECT_EQ(finished, 0);
  clock->advance(1ms);
  EXPECT_EQ(finished, 1);
  // A second frame must not start a second wait; the 2 s that follow would let one run out.
  splash.repaint();
  clock->advance(2s);
  EXPECT_EQ(finished, 1);
  // The frame shows the 240 x 240 logo in the middle of a white page (its orange face below
  // the white mark).
  const QImage frame = splash.grab().toImage();
  EXPECT_EQ(QColor(frame.pixel(5, 5)).rgb(), QColor(Qt::white).rgb());
  // The centre of the 400 x 300 page is (200, 150), so the logo covers y from 30 to 270 and this
  // point at 230 lies in its lower part.
  EXPECT_EQ(QColor(frame.pixel(200, 150 + 80)).rgb(), QColor(0xFFFB7331).rgb());
}

TEST(SkeletonTest, BandAndShimmer) {
  EXPECT_DOUBLE_EQ(Skeleton::bandPosition(0), -3.0);
  EXPECT_DOUBLE_EQ(Skeleton::bandPosition(1), 10.0);
  // Without a width the basekit skeleton takes what its parent gives.
  QWidget parent;
  auto* layout = new QHBoxLayout(&parent);
  // With the style's default margins the skeleton would get less than the full 300 px.
  layout->setContentsMargins(0, 0, 0, 0);
  auto* shimmer = new basekit::Skeleton(20, std::nullopt, 4);
  layout->addWidget(shimmer);
  parent.resize(300, 20);
  parent.show();
  EXPECT_EQ(shimmer->width(), 300);
}

using RowModel = RecordListModel<ProductRow>;

// Each call makes a separate vector, so equal contents still arrive under a different pointer.
std::shared_ptr<const std::vector<ProductRow>> rows(std::vector<ProductRow> v) {
  return std::make_shared<const std::vector<ProductRow>>(std::move(v));
}

TEST(RecordListModelTest, UpdatesByStableId) {
  // The first function answers TitleRole only; the id that IdRole returns further down comes from
  // the second.
  RowModel model(
      [](const ProductRow& r, int role) -> QVariant {
        return role == TitleRole ? QVariant(r.name) : QVariant();
      },
      [](const ProductRow& r) { return r.id; });
  // Attached before the first rows, so a breach of the item model rules in any later step aborts
  // the test where it happens.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The spies are never cleared, so every expected count below is a running total.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

  auto first = rows({{"a", "Tea", 1}, {"b", "Cake", 2}, {"c", "Pie", 3}, {"d", "Jam", 4}});
  model.setRows(first);
  EXPECT_EQ(resets.count(), 1);
  model.setRows(first);  // the same vector: nothing
  EXPECT_EQ(resets.count() + changes.count(), 1);

  // Same ids, one row changed: only that row.
  model.setRows(rows({{"a", "Tea", 1}, {"b", "Cake", 9}, {"c", "Pie", 3}, {"d", "Jam", 4}}));
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 1);
  EXPECT_EQ(changes.at(0).at(1).toModelIndex().row(), 1);
  // Past half changed: one signal over the whole range.
  model.setRows(rows({{"a", "T", 1}, {"b", "C", 9}, {"c", "P", 3}, {"d", "Jam", 4}}));
  // Three of the four rows differ, so the range runs from 0 to 3 and takes in the unchanged last
  // row.
  ASSERT_EQ(changes.count(), 2);
  EXPECT_EQ(changes.at(1).at(0).toModelIndex().row(), 0);
  EXPECT_EQ(changes.at(1).at(1).toModelIndex().row(), 3);
  // The same rows and more after them (a page appended): those are inserted, no reset; a row
  // held that changed on the way resets instead.
  QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
  const std::vector<ProductRow> held = *model.rows();
  auto appended = held;
  appended.push_back({"e", "Bun", 5});
  appended.push_back({"f", "Tart", 6});
  model.setRows(rows(appended));
  ASSERT_EQ(inserts.count(), 1);
  // Arguments 1 and 2 are the first and last new row, inclusive: two rows after the four held are
  // 4 and 5.
  EXPECT_EQ(inserts.at(0).at(1).toInt(), 4);
  EXPECT_EQ(inserts.at(0).at(2).toInt(), 5);
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(model.index(5).data(TitleRole).toString(), "Tart");
  appended[0].name = "Green tea";
  appended.push_back({"g", "Scone", 7});
  model.setRows(rows(appended));
  EXPECT_EQ(inserts.count(), 1);
  EXPECT_EQ(resets.count(), 2);
  EXPECT_EQ(model.index(0).data(TitleRole).toString(), "Green tea");
  // Other ids: a reset.
  model.setRows(rows({{"d", "Jam", 4}, {"a", "T", 1}}));
  // Both ids were held before, but in another order and among more rows, so neither an update nor
  // an append fits.
  EXPECT_EQ(resets.count(), 3);
  EXPECT_EQ(model.index(0).data(IdRole).toString(), "d");
  EXPECT_EQ(model.index(1).data(TitleRole).toString(), "T");
}

}  // namespace
}  // namespace zelmora
