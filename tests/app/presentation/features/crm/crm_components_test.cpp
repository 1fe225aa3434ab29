// The customer relationship view's components: the birthday mark, the totals strip, the
// avatar, the error views and the primary button, with screenshots of the strip and badges.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/catalogue/customer/widgets/tier_badge.h"
#include "app/presentation/features/crm/widgets/crm_components.h"
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/crm_colors.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

// birthdayLook() takes no time as an argument, so every case pins the clock first. The stored UTC
// date keeps its own day and month, while "today" is the local day. A birthday of 29/02 is
// therefore marked on 29 February 2028, but in 2027 neither 28 February nor 1 March stands in for
// it.
TEST(CrmBirthdayMark, MarksTheDayAsStoredAndColoursTheRow) {
  // A 29 February birthday, stored at midnight UTC, in a leap year and around it.
  const DateTime leapDay = DateTime::utc(1992, 2, 29);
  struct Case {
    DateTime now;
    bool today;
  };
  for (const Case& c :
       {Case{DateTime::local(2028, 2, 29, 14), true}, Case{DateTime::local(2027, 2, 28, 14), false},
        Case{DateTime::local(2027, 3, 1, 14), false}}) {
    ScopedFixedClock clock(c.now.microsecondsSinceEpoch());
    const BirthdayLook look = birthdayLook(leapDay, false);
    EXPECT_EQ(look.isToday, c.today) << c.now.toIso8601String();
    EXPECT_EQ(look.text, c.today ? u"29/02/1992 · Birthdays"_s : u"29/02/1992"_s);
    EXPECT_EQ(look.color, c.today ? CrmColors::birthdayText : CrmColors::mutedText);
  }
  // On 10 March a birthday of 07/09 is not today, so the text is the bare date. Passing true
  // changes the colour even then, to one that must still read at 4.5:1 on the selected row.
  ScopedFixedClock clock(DateTime::local(2026, 3, 10, 14).microsecondsSinceEpoch());
  EXPECT_EQ(birthdayLook(DateTime::utc(1990, 9, 7), false).text, u"07/09/1990"_s);
  EXPECT_EQ(birthdayLook(DateTime::utc(1990, 9, 7), true).color, CrmColors::birthdaySelectedText);
  EXPECT_GE(contrastRatio(CrmColors::birthdaySelectedText, CrmColors::selectedRow), 4.5);
}

class CrmWidgetsTest : public ::testing::Test {
 protected:
  // Both helpers last as long as the test object, so every widget a test builds lives under the
  // same scale and throttle clock.
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
};

TEST_F(CrmWidgetsTest, TheStripShowsZerosInGreyAndWrapsByWidth) {
  // With no totals given, the strip still builds its four cards and shows 0, not blanks or a
  // loading state.
  CrmKpiStrip strip(std::nullopt, false);
  ASSERT_EQ(strip.cards().size(), 4u);
  QStringList labels;
  for (CrmKpiCard* card : strip.cards()) {
    EXPECT_EQ(card->valueLabel()->text(), u"0"_s);
    EXPECT_EQ(card->valueLabel()->palette().color(QPalette::WindowText).rgba(),
              CrmColors::mutedText);
    labels << card->findChild<ThemedLabel*>(u"crmKpiLabel"_s)->text();
  }
  EXPECT_EQ(labels,
            (QStringList{u"Total customers"_s, u"VIP customers"_s, u"Today"_s, u"Birthdays"_s}));
  strip.show();
  strip.resize(700, 300);
  QApplication::processEvents();
  EXPECT_EQ(strip.columns(), 4);
  // At 600 wide the strip falls to two columns, so the third card (index 2) opens the second row.
  // Its y is then the first card's height plus the 12 gap. The strip is visible, so the resize
  // takes effect at once.
  strip.resize(600, 300);
  EXPECT_EQ(strip.columns(), 2);
  EXPECT_EQ(strip.cards()[2]->y(), strip.cards()[0]->height() + 12) << "12 apart";
  // A figure above zero also changes the colour: 5400 is drawn in the normal text colour where 0
  // was muted.
  strip.setKpi(CrmKpi{.totalCustomers = 5400, .vipCount = 12});
  EXPECT_EQ(strip.cards()[0]->valueLabel()->text(), u"5400"_s);
  EXPECT_EQ(strip.cards()[0]->valueLabel()->palette().color(QPalette::WindowText).rgba(),
            AppColors::text);

  CrmKpiStrip row(std::nullopt, true);
  row.resize(600, 100);
  EXPECT_EQ(row.columns(), 4) << "the one-row form keeps four";
}

TEST_F(CrmWidgetsTest, AvatarErrorViewsAndThePrimaryButton) {
  // The doubled spaces must not yield empty words. The initials come from the first and last word,
  // so "Thi" is left out: T and M.
  CrmAvatar avatar(CrmCustomer{.id = u"c1"_s, .name = u"Tran  Thi   Mai"_s}, 40);
  EXPECT_EQ(avatar.initials(), u"TM"_s);
  EXPECT_EQ(avatar.size(), QSize(40, 40));

  // Both error views count into the same variable, so a final 1 shows that Return fired the
  // focused Retry exactly once.
  int retried = 0;
  CrmErrorView list([&] { ++retried; });
  EXPECT_EQ(list.message()->text(), u"Couldn't load the list"_s);
  CrmErrorView initial([&] { ++retried; }, CrmErrorView::Kind::initial);
  EXPECT_EQ(initial.message()->text(), u"Couldn't load"_s);
  initial.show();
  initial.retry()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(initial.retry(), Qt::Key_Return);
  EXPECT_EQ(retried, 1);

  int added = 0;
  // The button is made without a parent, so the unique_ptr owns it.
  std::unique_ptr<ButtonContainer> button(
      newCrmPrimaryButton(u"Add customer"_s, u"assets/icons/ic_add.svg"_s, [&] { ++added; }));
  EXPECT_EQ(button->accessibleName(), u"Add customer"_s);
  button->show();
  // The throttle's time is moved by hand, which lets 400 ms pass without waiting before the click
  // that has to count.
  throttle.clock->advance(std::chrono::milliseconds(400));
  QTest::mouseClick(button.get(), Qt::LeftButton);
  EXPECT_EQ(added, 1);
}

TEST_F(CrmWidgetsTest, StripAndBadgesForReview) {
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  // The checks here cover just the writing of the files; the look itself is left to the eye. The
  // size goes into the name, as in crm_strip_and_badges_960x640.png, so the second picture does
  // not overwrite the first.
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    QWidget page;
    page.setStyleSheet(u"background: white;"_s);
    page.resize(size);
    // The layout hands its widgets to the page, so the bare new calls need no delete: they go with
    // the page at the end of each round.
    auto* column = new QVBoxLayout(&page);
    column->addWidget(new CrmKpiStrip(CrmKpi{.totalCustomers = 28, .vipCount = 4}, false));
    column->addWidget(new CrmKpiStrip(std::nullopt, true));
    auto* badges = new QHBoxLayout;
    for (const char* tier : {"silver", "gold", "platinum", "vip", "new_sign", "Kim cương"})
      badges->addWidget(new TierBadgeWrapper(nullptr, std::nullopt, QString::fromUtf8(tier)));
    badges->addStretch(1);
    column->addLayout(badges);
    auto* marks = new QHBoxLayout;
    marks->addWidget(new BirthdayRow(DateTime::utc(1990, 9, 7), false));
    marks->addWidget(new CrmAvatar(CrmCustomer{.id = u"abc"_s, .name = u"Minh Anh"_s}, 64, 24));
    marks->addStretch(1);
    column->addLayout(marks);
    column->addStretch(1);
    page.show();
    QApplication::processEvents();
    EXPECT_TRUE(zelmora_test::writePng(
        page.grab(),
        folder + u"/crm_strip_and_badges_%1x%2.png"_s.arg(size.width()).arg(size.height())));
  }
}

}  // namespace
}  // namespace zelmora
