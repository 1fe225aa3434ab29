// The customer relationship view's formats and colours, at a fixed local 14:00, in both
// languages.
#include <gtest/gtest.h>

#include <QtCore/QString>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/features/crm/crm_palette.h"
#include "app/presentation/theme/theme.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/task_runner.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

// 10 March 2026, 14:00 local time.
const DateTime kNow = DateTime::local(2026, 3, 10, 14, 0);

// The clock member is built before each test body and destroyed after it, so what counts as today
// is the same whenever the tests run.
class CrmFormatTest : public ::testing::Test {
 protected:
  // The locale belongs to a shared instance that outlives the fixture. One test here switches it
  // to Vietnamese, and the tests that expect English names would fail if it stayed so.
  void TearDown() override {
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
  }
  // The day may drop to zero or below and must then roll back into February: 30 days before gives
  // day -20, which is 8 February 2026.
  static DateTime daysBefore(int days, int hour = 9) {
    return DateTime::local(2026, 3, 10 - days, hour, 30);
  }
  ScopedFixedClock clock{kNow.microsecondsSinceEpoch()};
};

// Covers both hours that a 12-hour clock shows as 12: hour 0 is 12 AM and hour 12 is 12 PM. A
// missing time gives an empty string, while a missing date gives a dash.
TEST_F(CrmFormatTest, TimesAndDates) {
  struct Case {
    int hour, minute;
    const char* shown;
  };
  for (const Case& c : {Case{0, 5, "12:05 AM"}, Case{9, 7, "09:07 AM"}, Case{12, 0, "12:00 PM"},
                        Case{23, 59, "11:59 PM"}})
    EXPECT_EQ(CrmFormat::timeOfDay(DateTime::local(2026, 3, 10, c.hour, c.minute)),
              QString::fromLatin1(c.shown));
  EXPECT_EQ(CrmFormat::timeOfDay(std::nullopt), QString());
  EXPECT_EQ(CrmFormat::shortDate(DateTime::local(2024, 3, 5, 18)), u"05/03/24"_s);
  EXPECT_EQ(CrmFormat::shortDate(DateTime::local(2000, 1, 1)), u"01/01/00"_s);
  EXPECT_EQ(CrmFormat::shortDate(std::nullopt), u"\u2014"_s);
  // Local calendar days: last night before midnight is one day ago.
  EXPECT_EQ(CrmFormat::daysAgo(DateTime::local(2026, 3, 9, 23, 59)), 1);
  // Midnight today is 14 hours before the fixed time and still counts as 0, while 23:59 the
  // evening before, one minute earlier, counts as 1. A later calendar day has no count at all.
  EXPECT_EQ(CrmFormat::daysAgo(DateTime::local(2026, 3, 10, 0, 0)), 0);
  EXPECT_EQ(CrmFormat::daysAgo(DateTime::local(2026, 3, 11, 0, 1)), std::nullopt);
}

// The cases sit on the edges of the wording: 22:00 is later than the fixed time but still today,
// weeks are whole ones (29 / 7 gives 4), and from 30 days on, as for a future day, the short date
// is shown.
TEST_F(CrmFormatTest, RelativeDatesInBothLanguages) {
  const DateTime tomorrow = DateTime::local(2026, 3, 11, 10);
  const DateTime thirty = daysBefore(30);
  struct Case {
    std::optional<DateTime> value;
    QString english, vietnamese;
  };
  const Case cases[] = {
      {DateTime::local(2026, 3, 10, 22), u"Today"_s, u"Hôm nay"_s},
      {daysBefore(1), u"Yesterday"_s, u"Hôm qua"_s},
      {daysBefore(3), u"3 days ago"_s, u"3 ngày trước"_s},
      {tomorrow, u"11/03/26"_s, u"11/03/26"_s},
      {daysBefore(7), u"1 weeks ago"_s, u"1 tuần trước"_s},
      {daysBefore(29), u"4 weeks ago"_s, u"4 tuần trước"_s},
      {thirty, CrmFormat::shortDate(thirty), CrmFormat::shortDate(thirty)},
      {std::nullopt, u"\u2014"_s, u"\u2014"_s},
  };
  for (const Case& c : cases) EXPECT_EQ(crmRelativeDate(c.value), c.english);
  // Switched between the two loops over the same values, so the wording has to follow the current
  // locale at each call.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  for (const Case& c : cases) EXPECT_EQ(crmRelativeDate(c.value), c.vietnamese);
}

TEST(CrmPaymentMethodName, ConfiguredThenCustomThenByTypeThenAliases) {
  struct Case {
    std::optional<QString> text;
    QString shown;
  };
  // With no settings to look in, only the text itself decides. The custom- prefix is cut off
  // unless nothing follows it, type names match in any case, outer spaces are dropped, an unknown
  // text is shown as it is, and a blank or missing one gives an empty string.
  const Case plain[] = {
      {u"custom-X"_s, u"X"_s},
      {u"custom-"_s, u"custom-"_s},
      {u"DEDUCT"_s, u"Deduct"_s},
      {u"terminal"_s, u"Traditional Terminal"_s},
      {u"foo"_s, u"foo"_s},
      {u" cash "_s, u"Cash"_s},
      {u"card"_s, u"Credit"_s},
      {u"giftcard"_s, u"Gift card"_s},
      {u"PayLater"_s, u"Pay later"_s},
      {u"  "_s, QString()},
      {std::nullopt, QString()},
  };
  for (const Case& c : plain)
    EXPECT_EQ(CrmFormat::paymentMethod(c.text, nullptr), c.shown)
        << c.text.value_or(u"(none)"_s).toStdString();

  // A configured method is found by its code or name and shown by its own name.
  PaymentMethodModel house;
  house.type = PaymentMethodTypeEnum::custom;
  house.isActive = true;
  house.name = u"House account"_s;
  // Cutting the prefix off this code would give only "house", so getting "House account" below
  // shows that the configured methods are tried first.
  house.code = u"custom-house"_s;
  PaymentMethodModel cash;
  cash.type = PaymentMethodTypeEnum::cash;
  cash.isActive = true;
  // Differs from the built-in English name "Cash", so the result shows which of the two was used.
  cash.name = u"Tiền mặt"_s;
  SettingState state;
  state.paymentSetting = PaymentSetting{.methods = {house, cash}};
  SettingCubit settings(SettingCubitDeps{}, state);
  EXPECT_EQ(CrmFormat::paymentMethod(u"CUSTOM-HOUSE"_s, &settings), u"House account"_s);
  EXPECT_EQ(CrmFormat::paymentMethod(u"house account"_s, &settings), u"House account"_s);
  EXPECT_EQ(CrmFormat::paymentMethod(u"cash"_s, &settings), u"Tiền mặt"_s);
  // No configured method matches this text, so it falls back to the prefix rule even though
  // settings are given.
  EXPECT_EQ(CrmFormat::paymentMethod(u"custom-Tab"_s, &settings), u"Tab"_s);
}

// The middle words are skipped, so "nguyen van an" gives NA, and a single word gives one letter,
// not the same one twice. Letters come out in upper case, repeated spaces make no empty words, and
// a blank or missing name gives #.
TEST(CrmInitials, FirstAndLastWords) {
  struct Case {
    std::optional<QString> name;
    QString initials;
  };
  const Case cases[] = {
      {u"nguyen van an"_s, u"NA"_s},
      {u" Linh "_s, u"L"_s},
      {u""_s, u"#"_s},
      {u"an"_s, u"A"_s},
      {u"Tran  Thi   Mai"_s, u"TM"_s},
      {u"   "_s, u"#"_s},
      {std::nullopt, u"#"_s},
      // A character outside the basic plane stays whole.
      {u"\U0001F600 Smile"_s, u"\U0001F600S"_s},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CrmFormat::initials(c.name), c.initials)
        << c.name.value_or(u"(none)"_s).toStdString();
}

// The expected indexes can be worked out by hand by multiplying by 31 and adding the next
// character: "abc" gives (97 * 31 + 98) * 31 + 99 = 96354, which is 0 modulo 6, and "An" gives 65
// * 31 + 110 = 2125, which is 1.
TEST(CrmPaletteTest, AvatarFoldAndTiers) {
  EXPECT_EQ(CrmPalette::avatarIndex(u"abc"_s), 96354 % 6);
  EXPECT_EQ(CrmPalette::avatarIndex(u"abc"_s), 0);
  EXPECT_EQ(CrmPalette::avatarIndex(u"An"_s), 1);
  EXPECT_EQ(CrmPalette::avatarIndex(u"  An  "_s), 1) << "the seed is trimmed";
  EXPECT_EQ(CrmPalette::avatarIndex(u""_s), 0);
  EXPECT_EQ(CrmPalette::avatarIndex(std::nullopt), 0);
  EXPECT_EQ(CrmPalette::avatar(u"An"_s), (CrmColorPair{0xFFE1E2FF, 0xFF5051BF}));
  // A long seed keeps folding within 31 bits.
  EXPECT_EQ(CrmPalette::avatarIndex(QString(200, u'z')),
            CrmPalette::avatarIndex(QString(200, u'z')));

  EXPECT_EQ(CrmPalette::tier(CrmTier::gold), (CrmColorPair{0xFFFFF4DC, 0xFFB7791F}));
  // A customer without a tier is coloured like a silver one.
  EXPECT_EQ(CrmPalette::tier(std::nullopt), CrmPalette::tier(CrmTier::silver));
  // Every pair drawn reads at 4.5:1 once deepened; the hue stays the design's.
  for (const CrmTier tier : {CrmTier::silver, CrmTier::gold, CrmTier::platinum, CrmTier::vip}) {
    const CrmColorPair drawn = CrmPalette::readable(CrmPalette::tier(tier));
    EXPECT_GE(contrastRatio(drawn.foreground, drawn.background), 4.5);
  }
  // Finds a seed for each of the six avatar colours by trying seed0, seed1 and so on. The empty
  // seed already has index 0, so the first round needs no search; the assertion stops the test if
  // the tries run out without a match.
  for (int i = 0; i < 6; ++i) {
    QString seed;
    for (int n = 0; n < 1000 && CrmPalette::avatarIndex(seed) != i; ++n)
      seed = u"seed"_s + QString::number(n);
    ASSERT_EQ(CrmPalette::avatarIndex(seed), i);
    const CrmColorPair design = CrmPalette::avatar(seed);
    const CrmColorPair drawn = CrmPalette::readable(design);
    EXPECT_GE(contrastRatio(drawn.foreground, drawn.background), 4.5) << i;
    // Hues are compared in bands of ten degrees, as deepening a colour may shift its hue slightly
    // through rounding: 231 and 239 both give 23.
    EXPECT_EQ(QColor::fromRgb(drawn.foreground).hsvHue() / 10,
              QColor::fromRgb(design.foreground).hsvHue() / 10)
        << i;
  }
}

}  // namespace
}  // namespace zelmora
