/*
 * Checks the page number and item range arithmetic on its own, then the pagination bar by clicking
 * its buttons. The bar reports a wanted page or size through callbacks, which the fixture collects
 * in vectors, and keeps showing its current parameters until setParams gives it new ones. Clicks
 * pass a throttle that runs on a test clock, so the fixture moves that clock instead of waiting.
 */
#include "app/presentation/kit/pagination_widget.h"

#include <gtest/gtest.h>

#include <map>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using namespace std::chrono_literals;
// Marks a gap between page numbers in the lists below.
constexpr int E = PaginationWindow::kEllipsis;

// Up to seven pages are all listed. With more, the first and last stay and gaps fill in: pages 1
// to 4 show the first five, the last four pages show the last five, and a page between shows one
// neighbour on each side, so page 5 of 20 gives 1, gap, 4, 5, 6, gap, 20. No items still make one
// page.
TEST(PaginationWindowTest, PageNumbersFollowTheWindowRules) {
  struct Case {
    int total, size, page;
    std::vector<int> numbers;
  } cases[] = {
      {0, 10, 1, {1}},
      {45, 20, 3, {1, 2, 3}},
      {70, 10, 7, {1, 2, 3, 4, 5, 6, 7}},
      {200, 10, 1, {1, 2, 3, 4, 5, E, 20}},
      {200, 10, 4, {1, 2, 3, 4, 5, E, 20}},
      {200, 10, 5, {1, E, 4, 5, 6, E, 20}},
      {200, 10, 16, {1, E, 15, 16, 17, E, 20}},
      {200, 10, 17, {1, E, 16, 17, 18, 19, 20}},
      {80, 10, 4, {1, 2, 3, 4, 5, E, 8}},
      {80, 10, 5, {1, E, 4, 5, 6, 7, 8}},
      {80, 10, 12, {1, E, 4, 5, 6, 7, 8}},  // beyond the last page: shown unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " items / " << c.size << ", page " << c.page);
    EXPECT_EQ(PaginationWindow::pageNumbers(c.page, PaginationWindow::pageCount(c.total, c.size)),
              c.numbers);
  }
}

// Ranges count from 1 and include both ends. Page 3 by 20 starts at 2 * 20 + 1 = 41 and is cut at
// the total, 45; no items give 0 to 0.
TEST(PaginationWindowTest, ItemsRange) {
  EXPECT_EQ(PaginationWindow::itemsRange(1, 10, 0), std::pair(0, 0));
  EXPECT_EQ(PaginationWindow::itemsRange(3, 20, 45), std::pair(41, 45));
  EXPECT_EQ(PaginationWindow::itemsRange(2, 20, 45), std::pair(21, 40));
}

class PaginationWidgetTest : public testing::Test {
 protected:
  // The bar stays owned by the fixture. At 900 wide it starts in the wide layout.
  PaginationWidget* make(PaginationParams params) {
    bar = std::make_unique<PaginationWidget>(
        params, [this](int p) { pages.push_back(p); }, [this](int s) { sizes.push_back(s); });
    bar->resize(900, 80);
    bar->show();
    return bar.get();
  }
  ButtonContainer* button(const QString& name) { return bar->findChild<ButtonContainer*>(name); }
  void tap(const QString& name) {
    auto* b = button(name);
    ASSERT_NE(b, nullptr) << name.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    // Lets the next tap through the throttle, which could otherwise swallow a click that follows
    // at once.
    throttle.clock->advance(300ms);
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  std::unique_ptr<PaginationWidget> bar;
  std::vector<int> pages, sizes;
};

TEST_F(PaginationWidgetTest, ReportsPagesAndSizesAndDisablesTheEnds) {
  // 45 items by 20 make three pages, so page 3 is the last.
  make({.currentPage = 3, .totalItems = 45, .pageSize = 20});
  EXPECT_EQ(bar->findChild<ThemedLabel*>(u"paginationInfo"_s)->text(), u"Showing 41-45 of 45"_s);
  EXPECT_FALSE(button(u"next"_s)->isEnabled());
  EXPECT_TRUE(button(u"page_3"_s)->property("current").toBool());
  // The callback only records the 2. The bar stays on page 3, so next is still disabled two taps
  // later.
  tap(u"previous"_s);
  tap(u"page_3"_s);  // the current page reports too
  tap(u"next"_s);    // disabled: nothing
  EXPECT_EQ(pages, (std::vector<int>{2, 3}));

  auto* sizeBox = bar->findChild<QComboBox*>(u"pageSize"_s);
  EXPECT_EQ(sizeBox->currentText(), u"20"_s);
  // Sends the signal a user's choice would send; changing the index from code does not emit
  // activated.
  sizeBox->activated(sizeBox->findData(50));
  EXPECT_EQ(sizes, std::vector<int>{50});
}

TEST_F(PaginationWidgetTest, LoadingDisablesEveryControl) {
  // Page 2 of 3 has neighbours on both sides, so only isLoading can be what disables previous and
  // next.
  make({.currentPage = 2, .totalItems = 45, .pageSize = 20, .isLoading = true});
  for (auto* b : bar->findChildren<ButtonContainer*>()) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_FALSE(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    // With the throttle moved on, a missing report is due to the disabled button alone.
    throttle.clock->advance(300ms);
  }
  EXPECT_FALSE(bar->findChild<QComboBox*>(u"pageSize"_s)->isEnabled());
  EXPECT_TRUE(pages.empty());
}

TEST_F(PaginationWidgetTest, ALoadEndedGivesThePagesBackTheirColoursAndTheNarrowRowKeepsItsWords) {
  make({.currentPage = 1, .totalItems = 45, .pageSize = 10});
  const auto colours = [&] {
    std::map<QString, QRgb> out;
    for (const QString& name : {u"page_1"_s, u"page_2"_s, u"page_3"_s})
      out[name] = button(name)->label()->palette().color(QPalette::WindowText).rgba();
    return out;
  };
  const auto before = colours();
  // Page 1 is current and has white text; the others use the theme's text colour.
  EXPECT_EQ(before.at(u"page_1"_s), QColor(Qt::white).rgba());
  EXPECT_EQ(before.at(u"page_2"_s), color(AppColors::text).rgba());
  // Only the busy flag changes: the numbers stay in place, inactive while it loads.
  bar->setParams({.currentPage = 1, .totalItems = 45, .pageSize = 10, .isLoading = true});
  EXPECT_FALSE(button(u"page_2"_s)->isEnabled());
  bar->setParams({.currentPage = 1, .totalItems = 45, .pageSize = 10});
  EXPECT_TRUE(button(u"page_2"_s)->isEnabled());
  EXPECT_EQ(colours(), before) << "not white on the bar";

  // A phone's width: the row scrolls sideways, its words whole.
  bar->resize(300, 120);
  // Delivers the pending layout requests by hand. Handling one can post another for a widget
  // further out, hence several passes.
  for (int pass = 0; pass < 3; ++pass)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  ASSERT_FALSE(bar->isWide());
  for (const QString& name : {u"previous"_s, u"next"_s}) {
    ThemedLabel* word = button(name)->label();
    // A label narrower than its text's advance would show the word cut.
    EXPECT_GE(word->width(), word->fontMetrics().horizontalAdvance(word->text()))
        << name.toStdString();
  }
}

TEST_F(PaginationWidgetTest, EmptyAndShrunkenTotals) {
  make({.currentPage = 1, .totalItems = 0, .pageSize = 10});
  EXPECT_EQ(bar->findChild<ThemedLabel*>(u"paginationInfo"_s)->text(), u"Showing 0-0 of 0"_s);
  EXPECT_FALSE(button(u"previous"_s)->isEnabled());
  EXPECT_FALSE(button(u"next"_s)->isEnabled());
  EXPECT_NE(button(u"page_1"_s), nullptr);

  // Three pages exist, so page 9 is past the end: no button is current and next is off, but
  // previous still counts from the given page and reports 8, not 3.
  bar->setParams({.currentPage = 9, .totalItems = 45, .pageSize = 20});
  for (auto* b : bar->findChildren<ButtonContainer*>())
    EXPECT_FALSE(b->property("current").toBool()) << b->objectName().toStdString();
  EXPECT_FALSE(button(u"next"_s)->isEnabled());
  tap(u"previous"_s);
  EXPECT_EQ(pages, std::vector<int>{8});
}

TEST_F(PaginationWidgetTest, LayoutSwitchesAt600) {
  make({.currentPage = 1, .totalItems = 200, .pageSize = 10});
  // Crosses the limit both ways, 900 to 599 and then to 600, which already counts as wide.
  bar->resize(599, 120);
  EXPECT_FALSE(bar->isWide());
  EXPECT_TRUE(bar->findChild<QWidget*>(u"paginationScroller"_s)->isVisible());
  bar->resize(600, 120);
  EXPECT_TRUE(bar->isWide());
  EXPECT_FALSE(bar->findChild<QWidget*>(u"paginationScroller"_s)->isVisible());
  tap(u"next"_s);  // the controls survive the moves
  EXPECT_EQ(pages, std::vector<int>{2});
}

}  // namespace
}  // namespace zelmora
