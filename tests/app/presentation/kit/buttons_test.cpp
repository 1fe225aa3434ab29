/*
 * Clicks the kit's buttons and toggles and checks which callbacks run and which colours, sizes and
 * labels result; two further tests render SVG icons to images and read their pixels. The fixture
 * shows two buttons on one page under a clock that the tests advance by hand. Since one throttle
 * covers both buttons, a click that ran blocks the next until enough time has passed, and a test
 * that clicks buttons repeatedly must advance the clock in between.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "tests/app/presentation/kit/kit_test_support.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

class ButtonsTest : public testing::Test {
 protected:
  // The layout hands both buttons to page, which deletes them. throttle and scale are declared
  // before page and so outlive the widgets.
  ButtonsTest() {
    auto* column = new QVBoxLayout(&page);
    column->addWidget(first = new ButtonContainer("First", [this] { ++firstTaps; }));
    column->addWidget(second = new ButtonContainer("Second", [this] { ++secondTaps; }));
    page.show();
  }
  zelmora_test::ScopedThrottleClock throttle;
  zelmora_test::ScopedDesignScale scale;
  QWidget page;
  ButtonContainer* first;
  ButtonContainer* second;
  int firstTaps = 0;
  int secondTaps = 0;
};

TEST_F(ButtonsTest, OneThrottleAcrossAllButtons) {
  struct Case {
    std::chrono::milliseconds gap;
    int secondRuns;
  };
  // The block lasts 300 ms and its end is exclusive: a tap on the second button 299 ms after the
  // first is dropped, one at exactly 300 ms runs.
  for (const Case c : {Case{100ms, 0}, Case{299ms, 0}, Case{300ms, 1}, Case{400ms, 1}}) {
    SCOPED_TRACE(c.gap.count());
    firstTaps = secondTaps = 0;
    // Without this the block from the previous round's last tap could swallow the first click of
    // this one.
    throttle.clock->advance(1s);  // any earlier block has ended
    QTest::mouseClick(first, Qt::LeftButton);
    throttle.clock->advance(c.gap);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(firstTaps, 1);
    EXPECT_EQ(secondTaps, c.secondRuns);
  }
  // A double tap on one button runs once.
  throttle.clock->advance(1s);
  // The double click and the click after it happen at one clock time and count as a single tap.
  // The last round left firstTaps at 1, so it ends at 2.
  QTest::mouseDClick(first, Qt::LeftButton);
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(firstTaps, 2);
}

TEST_F(ButtonsTest, LoadingShowsOnlyTheSpinnerIgnoresTapsAndLeavesTheThrottle) {
  first->setLoading(true);
  EXPECT_FALSE(first->label()->isVisible());
  EXPECT_FALSE(first->isEnabled());
  // A disabled widget drops the click before the tap can reach the throttle, so no block starts.
  // That is why the second button runs right after it with the clock unmoved.
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(firstTaps, 0);
  EXPECT_FALSE(TapThrottle::instance().isBlocked(TapThrottle::kButtonTag));
  QTest::mouseClick(second, Qt::LeftButton);
  EXPECT_EQ(secondTaps, 1);
  first->setLoading(false);
  EXPECT_TRUE(first->label()->isVisible());
}

TEST_F(ButtonsTest, DisabledFaceUnlessDecorated) {
  EXPECT_EQ(first->faceColor().rgba(), AppColors::primary);
  // Inactive changes the face and the label colour as well as stopping taps.
  first->setInactive(true);
  EXPECT_EQ(first->faceColor().rgba(), 0xFFE9EAECu);
  EXPECT_EQ(first->label()->palette().color(QPalette::WindowText).rgba(), AppColors::secondaryText);
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(firstTaps, 0);

  ButtonContainer::Options options;
  options.decoration = BoxDecoration{QColor(0xFF112233), std::nullopt, 0, 4};
  // A decoration given by the caller wins over the disabled look: the button is disabled and still
  // keeps its own colour.
  options.disabled = true;
  ButtonContainer decorated("Decorated", {}, options);
  EXPECT_EQ(decorated.faceColor().rgba(), 0xFF112233u);
  // Default height 54.w; a given one wins.
  EXPECT_EQ(second->sizeHint().height(), 54);
  // The options still carry the decoration and the disabled flag; only the height differs, and 40
  // replaces the default of 54.
  options.height = 40;
  EXPECT_EQ(ButtonContainer("x", {}, options).sizeHint().height(), 40);
}

TEST_F(ButtonsTest, InkwellDisabledAbsorbsEverythingInside) {
  int inkTaps = 0;
  int innerTaps = 0;
  auto* inner = new QPushButton("inner");
  QObject::connect(inner, &QPushButton::clicked, [&] { ++innerTaps; });
  InkwellWidget inkwell(inner, [&] { ++inkTaps; });
  inkwell.resize(120, 40);
  inkwell.show();
  // The click is sent straight to inner rather than to whatever lies on top, so in the second half
  // inner itself has to stay silent.
  QTest::mouseClick(inner, Qt::LeftButton);
  // Near the lower right corner of the 120 by 40 inkwell, in the inkwell's own coordinates.
  QTest::mouseClick(&inkwell, Qt::LeftButton, {}, QPoint(115, 35));
  EXPECT_EQ(innerTaps, 1);
  inkwell.setInactive(true);
  QTest::mouseClick(inner, Qt::LeftButton);
  QTest::mouseClick(&inkwell, Qt::LeftButton, {}, QPoint(115, 35));
  EXPECT_EQ(innerTaps, 1);
  EXPECT_EQ(inkTaps, 1);  // the tap before it was disabled
}

// These widgets do not change themselves: a click only reports the opposite of the current value,
// and the look follows setValue() or setExpanded(). The clock is not advanced between the three
// clicks and each one still counts, so they do not block one another as the buttons do.
TEST_F(ButtonsTest, TogglesReportAndShowWhatTheCallerSets) {
  std::vector<bool> reported;
  CheckBoxWidget box(false, [&](bool v) { reported.push_back(v); });
  box.show();
  EXPECT_EQ(box.fillColor(), QColor(Qt::white));
  EXPECT_EQ(box.sizeHint(), QSize(24, 24));
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_EQ(reported, std::vector<bool>{true});
  EXPECT_FALSE(box.value());  // until the caller sets it
  box.setValue(true);
  EXPECT_EQ(box.fillColor().rgba(), AppColors::primary);

  SwitchWidget toggle(true, [&](bool v) { reported.push_back(v); });
  toggle.show();
  EXPECT_EQ(toggle.trackColor().rgba(), AppColors::primary);
  QTest::mouseClick(&toggle, Qt::LeftButton);
  // reported is shared with the check box, so only the newest entry belongs to the switch.
  EXPECT_EQ(reported.back(), false);
  toggle.setValue(false);
  EXPECT_EQ(toggle.trackColor().rgba(), 0xFFD3D6D9u);

  int moreTaps = 0;
  ShowMoreWidget more([&] { ++moreTaps; }, false);
  more.show();
  EXPECT_EQ(more.labelText(), "More");
  QTest::mouseClick(&more, Qt::LeftButton);
  EXPECT_EQ(moreTaps, 1);
  EXPECT_EQ(more.labelText(), "More");
  more.setExpanded(true);
  EXPECT_EQ(more.labelText(), "Less");
}

TEST_F(ButtonsTest, GoBackClosesTheTopRouteOfTheNearestNavigator) {
  Navigator navigator;
  ButtonGoBack* back = nullptr;
  navigator.open(std::make_unique<Route>(RouteSettings{"home"}, [] { return new QWidget; }));
  navigator.open(std::make_unique<Route>(RouteSettings{"empty"}, [&] {
    auto* page = new QWidget;
    // An empty function makes the button close a route itself. Its parent is the page, which
    // places it inside the navigator whose depth goes from 2 to 1.
    back = new ButtonGoBack(std::function<void()>(), page);
    return page;
  }));
  navigator.show();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->text(), "Back");
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(navigator.depth(), 1);

  int backs = 0;
  ButtonGoBack own([&] { ++backs; });
  own.show();
  // The click on the other back button may still be blocking, so its time has to pass first.
  throttle.clock->advance(1s);
  QTest::mouseClick(&own, Qt::LeftButton);
  EXPECT_EQ(backs, 1);
  // A third of the design width: 1280 * 0.33 = 422.4, rounded to 422.
  EXPECT_EQ(own.sizeHint().width(), qRound(1280 * 0.33));
}

TEST(SvgIconTest, TintReplacesTheImageColours) {
  const QSize size(24, 24);
  // Without a colour the image keeps the ones from the file.
  const QImage own = SvgIcon::render("assets/icons/ic_add.svg", size, std::nullopt);
  const QImage tinted = SvgIcon::render("assets/icons/ic_add.svg", size, QColor(0xFFFB7331));
  // The centre of the plus is painted in both; only the tinted one is orange.
  EXPECT_EQ(QColor(own.pixel(12, 12)).rgb(), QColor(0xFF22313F).rgb());
  // QColor built from a pixel drops the alpha, so only the colour is compared here; transparency
  // is checked separately below.
  EXPECT_EQ(QColor(tinted.pixel(12, 12)).rgb(), QColor(0xFFFB7331).rgb());
  // The tint colours painted pixels only: a corner that was transparent stays so and the icon does
  // not become a filled square.
  EXPECT_EQ(qAlpha(tinted.pixel(1, 1)), 0);
  EXPECT_TRUE(SvgIcon("assets/icons/img_default.svg").isValid());
  EXPECT_FALSE(SvgIcon("assets/icons/missing.svg").isValid());
}

// Every built-in icon parses and paints something at the kit's usual size.
TEST(SvgIconTest, EveryBuiltInIconRenders) {
  const QStringList names = QDir(u":/assets/icons"_s).entryList({u"*.svg"_s}, QDir::Files);
  // With an empty list the loop below would check nothing and the test would pass.
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    // QDir needs the resource path with its ":/" prefix, while the icon takes the asset name
    // without it.
    const QString asset = u"assets/icons/"_s + name;
    const QImage image = SvgIcon::render(asset, QSize(24, 24), std::nullopt);
    // Both loops stop at the first pixel that is not fully transparent; one is enough to show that
    // the icon paints.
    bool painted = false;
    for (int y = 0; y < image.height() && !painted; ++y)
      for (int x = 0; x < image.width() && !painted; ++x) painted = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(painted) << asset.toStdString();
  }
}

}  // namespace
}  // namespace zelmora
