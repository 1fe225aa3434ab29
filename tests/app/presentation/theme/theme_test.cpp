/*
 * Checks the sizes, fonts, colours and texts that the widgets are drawn with. Scale turns design
 * units into pixels from the window size, and Theme::font() uses it to give a text role its pixel
 * size, never below a minimum. Scale is a single object shared by the whole process, so each test
 * that changes it holds a ScopedDesignScale. The colour tests work on plain values and need no
 * window.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include "app/presentation/kit/string_color.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"

namespace zelmora {
namespace {

// The fields are named after the design value they belong to: w54 is the expected result for a
// width of 54, and sw033 for 0.33 of the window's width, so 0.33 × 1280 = 422.4.
struct ScaleCase {
  QSize window;
  double w54, h10, sp16, r12, sw033;
};

TEST(ScaleTest, DesignUnitsFollowTheWindowSize) {
  zelmora_test::ScopedDesignScale reset;
  // N.w by width/1280, N.h by height/900, sp like w, r by the smaller ratio.
  const ScaleCase cases[] = {
      {{1280, 900}, 54, 10, 16, 12, 422.4},
      {{1920, 1080}, 81, 12, 24, 14.4, 633.6},
      {{1280, 720}, 54, 8, 16, 9.6, 422.4},
  };
  // At 1920x1080 the ratios are 1.5 and 1.2, so 54 wide becomes 81 and 10 high becomes 12, while
  // the radius takes the smaller ratio: 12 × 1.2 = 14.4. At 1280x720 the width ratio stays 1 and
  // only h and r shrink, by 0.8.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
    Scale::instance().setWindowSize(c.window);
    EXPECT_DOUBLE_EQ(Scale::w(54), c.w54);
    EXPECT_DOUBLE_EQ(Scale::h(10), c.h10);
    EXPECT_DOUBLE_EQ(Scale::sp(16), c.sp16);
    EXPECT_DOUBLE_EQ(Scale::r(12), c.r12);
    EXPECT_DOUBLE_EQ(Scale::sw(0.33), c.sw033);
    using namespace units;
    // The literals have to agree with the functions.
    EXPECT_DOUBLE_EQ(54_w, c.w54);
    EXPECT_DOUBLE_EQ(12_r, c.r12);
  }
}

TEST(ScaleTest, FollowsTheTrackedWindowAsItResizes) {
  zelmora_test::ScopedDesignScale reset;
  QWidget window;
  window.resize(1280, 900);
  window.show();
  Scale::instance().track(&window);
  int changes = 0;
  // Connected after track(), so only the resize below is counted.
  QObject::connect(&Scale::instance(), &Scale::changed, &window, [&] { ++changes; });
  window.resize(1920, 1080);
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 0; }, 2000));
  EXPECT_EQ(Scale::instance().windowSize(), QSize(1920, 1080));
  EXPECT_DOUBLE_EQ(Scale::w(10), 15);
  // One resize gives one signal, so listeners do not lay out twice.
  EXPECT_EQ(changes, 1);
  // The font of a text style scales with the width.
  EXPECT_EQ(Theme::font(TextRole::bodyLarge).pixelSize(), 24);
  // The window is local and Scale outlives it, so the tracking ends before the window goes.
  Scale::instance().track(nullptr);
}

TEST(ThemeTest, TextStylesAndFont) {
  zelmora_test::ScopedDesignScale reset;
  struct Row {
    TextRole role;
    double size;
    bool bold;
  };
  const Row rows[] = {{TextRole::displayLarge, 32, true},   {TextRole::displayMedium, 24, true},
                      {TextRole::headlineMedium, 16, true}, {TextRole::titleLarge, 22, false},
                      {TextRole::bodyMedium, 14, false},    {TextRole::labelSmall, 11, false}};
  for (const auto& row : rows) {
    // style() holds design units, which do not change with the window; only font() scales them.
    EXPECT_EQ(Theme::style(row.role).size, row.size);
    EXPECT_EQ(Theme::style(row.role).bold, row.bold);
    EXPECT_EQ(Theme::style(row.role).color, 0xFF22313Fu);
  }
  // The bundled family loads from the resources.
  EXPECT_EQ(Theme::fontFamily(), "Inter");
  EXPECT_EQ(Theme::palette().color(QPalette::Highlight).rgba(), 0xFFC0470Bu);
}

TEST(ThemeTest, WidgetsWithoutAFontOfTheirOwnFollowTheScale) {
  zelmora_test::ScopedDesignScale reset;
  Theme::apply(*qApp);
  const int design = QApplication::font().pixelSize();
  EXPECT_EQ(design, Theme::font(TextRole::bodyMedium).pixelSize());
  // A screen built in a larger window: its plain inputs read as large as the kit's texts.
  Scale::instance().setWindowSize({1920, 1080});
  EXPECT_EQ(QApplication::font().pixelSize(), Theme::font(TextRole::bodyMedium).pixelSize());
  // Guards against both sides of the comparison above having stayed at the old size.
  EXPECT_GT(QApplication::font().pixelSize(), design);
  QWidget window;
  auto* plain = new QLineEdit(&window);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(plain->font().pixelSize(), Theme::font(TextRole::bodyMedium).pixelSize());
  Scale::instance().setWindowSize(Scale::kDesignSize);
  // Going back to the design size restores the font exactly, so repeated changes do not add up.
  EXPECT_EQ(QApplication::font().pixelSize(), design);
}

// The order of the two colours does not matter: black and white give 21 either way, the highest
// ratio there is, and equal colours give 1, the lowest.
TEST(ThemeTest, ContrastRatioOfKnownColours) {
  const struct {
    QRgb a, b;
    double ratio;
  } cases[] = {{0xFF000000, 0xFFFFFFFF, 21.0},
               {0xFFFFFFFF, 0xFF000000, 21.0},
               {0xFF777777, 0xFF777777, 1.0},
               {0xFF767676, 0xFFFFFFFF, 4.54},   // the lightest grey for body text on white
               {0xFFFB7331, 0xFFFFFFFF, 2.76}};  // the design's orange: too light for text
  for (const auto& c : cases) EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01);
}

TEST(ThemeTest, EveryTextAndBackgroundPairOfTheThemeIsReadable) {
  ASSERT_FALSE(Theme::contrastPairs().empty());
  for (const ContrastPair& pair : Theme::contrastPairs()) {
    // Large text may do with 3:1, other text needs 4.5:1, as in the WCAG AA level.
    const double needed = pair.large ? 3.0 : 4.5;
    EXPECT_GE(contrastRatio(pair.foreground, pair.background), needed) << pair.name;
  }
  // The button title on the primary face is body text, not large text.
  EXPECT_GE(contrastRatio(AppColors::surface, AppColors::primary), 4.5);
}

TEST(ThemeTest, TextNeverGoesBelowTwelvePixels) {
  zelmora_test::ScopedDesignScale reset;
  const struct {
    QSize window;
    TextRole role;
    int pixels;
  } cases[] = {{{960, 640}, TextRole::labelSmall, 12},  // 11 design units would be 8 px
               {{960, 640}, TextRole::bodySmall, 12},
               {{960, 640}, TextRole::bodyLarge, 12},
               {{1920, 1080}, TextRole::labelSmall, 17},
               {{1920, 1080}, TextRole::bodyLarge, 24}};
  // At a width of 960 the ratio is 0.75: labelSmall falls from 11 to 8.25 and is raised to 12,
  // while bodyLarge lands on 12 by itself. At 1920 labelSmall comes to 16.5, which is rounded up
  // to 17.
  for (const auto& c : cases) {
    Scale::instance().setWindowSize(c.window);
    EXPECT_EQ(Theme::font(c.role).pixelSize(), c.pixels) << c.window.width();
  }
  // Half the design width turns a size of 2 into one pixel, so the minimum also holds for sizes
  // given directly.
  Scale::instance().setWindowSize({640, 480});
  EXPECT_GE(Theme::font(2, false).pixelSize(), Theme::kMinTextPixels);
}

// Six digits get full opacity; with eight the first two are the alpha, so 80FB7331 is half
// transparent. Spaces around the text and one leading # are accepted. A second #, a digit that is
// not hexadecimal, or any other length tried here gives no colour.
TEST(StringColorTest, ParsesCatalogueColourTexts) {
  const std::pair<const char*, std::optional<QRgb>> cases[] = {
      {"#fb7331", 0xFFFB7331}, {"  80FB7331 ", 0x80FB7331}, {"##FB7331", std::nullopt},
      {"FB733", std::nullopt}, {"#GG0000", std::nullopt},   {"", std::nullopt},
      {"#", std::nullopt},     {"FB7331AA00", std::nullopt}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const auto parsed = toColor(QString::fromLatin1(text));
    // Both must agree on whether there is a colour before parsed is dereferenced below.
    ASSERT_EQ(parsed.has_value(), expected.has_value());
    if (expected) {
      EXPECT_EQ(parsed->rgba(), *expected);
    }
  }
}

TEST(KitTextTest, EnglishTextsByFlatKey) {
  EXPECT_EQ(kitText("common.back"), "Back");
  EXPECT_EQ(kitText("common.loadMore"), "loading...");
  // An unknown key comes back as the text itself, so a missing entry shows up on the screen
  // instead of leaving a blank.
  EXPECT_EQ(kitText("common.nope"), "common.nope");
}

}  // namespace
}  // namespace zelmora
