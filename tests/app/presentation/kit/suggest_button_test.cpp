/*
 * Checks the quick-value buttons at two levels: the texts and height worked out from a value
 * alone, then a shown widget that is clicked, grabbed as an image and pressed by key. Both tests
 * set the fake context's currency to dollars before a value is formatted, because the expected
 * amounts carry the dollar sign.
 */
#include "app/presentation/kit/suggest_button.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <cmath>

#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

TEST(SuggestButtonTest, EachLookShowsItsValueItsWay) {
  FakeUtilsContext utils;
  utils.currency_ = Currency::usd;
  using V = SuggestValue;
  // Split and tip amounts are given in cents, so 500 reads $5.00 and 200 reads $2.00, while cash
  // and withdrawal take whole units, so 50 reads $50.00.
  struct Case {
    const char* what;
    SuggestValue value;
    SuggestTexts texts;
    int height;
  } cases[] = {
      {"guests", V::guestCount(4), {{}, u"4"_s, {}}, 44},
      {"split", V::splitAmount(u"Equally"_s, 500), {u"Equally: "_s, u"$5.00"_s, {}}, 48},
      {"cash with plus: whole units", V::cashReceived(50, true), {{}, u"+$50.00"_s, {}}, 48},
      {"cash without plus", V::cashReceived(20, false), {{}, u"$20.00"_s, {}}, 48},
      {"tip: no space, amount below", V::tip(10, 200), {{}, u"10%"_s, u"($2.00)"_s}, 48},
      {"withdrawal: whole units", V::withdrawal(100), {{}, u"$100.00"_s, {}}, 48},
      {"discount: a space", V::discountPercent(10), {{}, u"10 %"_s, {}}, 44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(suggestTexts(c.value), c.texts);
    EXPECT_EQ(SuggestButtonWidget::heightFor(c.value.look), c.height);
  }
}

TEST(SuggestButtonTest, EveryTapCountsByPointerAndByKeyAndTheTextsAreReadable) {
  FakeUtilsContext utils;
  utils.currency_ = Currency::usd;
  zelmora_test::ScopedDesignScale scale;
  QWidget host;
  host.setStyleSheet(Theme::styleSheet());
  int taps = 0;
  auto* tip = new SuggestButtonWidget(
      SuggestValue::tip(15, 300), [&] { ++taps; }, &host);
  tip->setGeometry(0, 0, 120, tip->height());
  host.resize(200, 60);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  EXPECT_EQ(tip->objectName(), u"suggest_15"_s);
  EXPECT_EQ(tip->height(), 48);
  QTest::mouseClick(tip, Qt::LeftButton);
  QTest::mouseClick(tip, Qt::LeftButton);
  EXPECT_EQ(taps, 2) << "no throttle between taps";
  const QImage face = tip->grab().toImage();
  // Samples the painted face near the left edge at half height, so the contrast is measured
  // against what is drawn, not against a palette entry.
  const QColor under = face.pixelColor(2, tip->height() / 2);
  for (ThemedLabel* label : {tip->mainLabel(), tip->secondLabel()}) {
    ASSERT_NE(label, nullptr);
    const QColor text = label->palette().color(QPalette::WindowText);
    // Relative luminance as WCAG defines it: channels are scaled to 0..1, made linear and
    // weighted, which gives 0 for black and 1 for white.
    const auto lum = [](QColor c) {
      const auto ch = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
      };
      return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
    };
    const double a = lum(text), b = lum(under);
    // The lighter value goes on top, so the ratio is at least 1 whichever side is darker: black on
    // white gives 1.05 / 0.05 = 21.
    EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 4.5)
        << label->text().toStdString();
  }
  EXPECT_EQ(tip->focusPolicy(), Qt::TabFocus);
  // A click does not focus a widget whose policy is TabFocus, so the test sets the focus itself.
  tip->setFocus();
  // A quick value is a key: Space presses it, Return is the screen's.
  QTest::keyClick(tip, Qt::Key_Return);
  EXPECT_EQ(taps, 2);
  QTest::keyClick(tip, Qt::Key_Space);
  EXPECT_EQ(taps, 3);
}

}  // namespace
}  // namespace zelmora
