// The phone form of shift management's cash-count page over the holders and a fake
// interactor: the total's keys give the tablet page's box text and cents in a dollar and a dong
// shop, tile taps take and give back the keyboard's count, the focus leaving the tile drops it,
// and Confirm sends the count; pictures at both phone sizes.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/presentation/features/shift/bloc/cash_count_cubit.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/screens/shift_cash_count_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace shift_cash_count_mobile_test {

// One cash-count page, the phone's or the tablet's, in a window of `size`.
struct CountRig {
  // The order matters: the compact layout and window size are set before the page is built, and
  // the shift is loaded through the holder before the page opens. The event list is emptied last,
  // so a test sees only the calls it caused itself.
  CountRig(bool phone, Currency currency, QSize size = {390, 844}) : page(currency) {
    if (phone) compact.emplace();
    zelmora_test::useWindowSize(page.root, size);
    ShiftModel report;
    report.id = u"shift-1"_s;
    report.netCash = 0;
    fake->shiftV2 = [report] {
      return BaseResponse<ShiftModel>{.data = report, .isSuccess = true};
    };
    zelmora_test::runTask(holder->getShift(u"shop-sf"_s));
    count = std::make_shared<CashCountCubit>(currency);
    CashCountPageDeps deps{.holder = holder, .count = count, .shopId = [] { return u"shop-sf"_s; }};
    page.root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.root));
    // Qt reports a focus widget only while one of the application's windows is active, so type()
    // and the hasFocus checks depend on this.
    page.root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(page.root));
    page.root->open(std::make_unique<Route>(RouteSettings{u"/cash-count"_s}, [this, deps, phone] {
      screen = phone ? new ShiftCashCountMobileScreen(deps) : new ShiftCashCountScreen(deps);
      return screen.data();
    }));
    page.settle();
    fake->events.clear();
  }
  // Pops the count page first, then closes the holder that the page was built on.
  ~CountRig() {
    page.root->popUntil(u"payment"_s);
    holder->close();
  }
  // Gives null when the page has no tile of that type, for example a dollar tile in a dong shop.
  DenominationItemWidget* cell(DenominationType type) const {
    for (auto* c : screen->cells())
      if (c->type() == type) return c;
    return nullptr;
  }
  // Keys from the keyboard, into whatever has the focus on the page.
  void type(const QString& keys) {
    // The focus is looked up again for each key, because a key may move it. If nothing on the page
    // has the focus, the page itself gets the key. Only Latin-1 characters can be sent this way.
    for (const QChar key : keys) {
      QWidget* target = QApplication::focusWidget();
      if (!target || !screen->isAncestorOf(target)) target = screen;
      QTest::keyClick(target, key.toLatin1());
    }
  }

  // Filled for the phone only. Declared before the page, so the layout is still in force while the
  // page is being destroyed.
  std::optional<zelmora_test::ScopedCompactLayout> compact;
  payment_test::WidgetRig page;
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftManagementCubit> holder = std::make_shared<ShiftManagementCubit>(fake);
  std::shared_ptr<CashCountCubit> count;
  // Becomes null by itself when the page is deleted.
  QPointer<ShiftCashCountScreen> screen;
};

// Types the same keys into both forms and compares the box text and the total. The fixed figure in
// each row also catches the case where both forms agree on a wrong sum.
TEST(ShiftCashCountMobileTest, TheTotalsKeysGiveWhatTheTabletsKeypadGives) {
  struct Case {
    const char* name;
    Currency currency;
    const char* keys;
    // The total is kept in hundredths for both currencies. Dollar keys already end in cents, so
    // "2075" is 2075, while dong keys are whole dong, so "50000" becomes 5000000.
    double cents;
  };
  const Case cases[] = {{"dollars: the last key is the last cent", Currency::usd, "2075", 2075},
                        {"dollars, one key", Currency::usd, "5", 5},
                        {"dong: whole dong, never a hundredth", Currency::vnd, "50000", 5000000},
                        {"dong, one key", Currency::vnd, "7", 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString tabletText;
    double tabletCents = -1;
    {
      // The tablet's rig lives in its own block, so its window and layout are gone before the
      // phone's rig is built. The results are copied out first.
      CountRig tablet(false, c.currency);
      tablet.page.click(tablet.screen->totalBox());
      // Moves the focus from the box to the page itself, so on the tablet the page receives the
      // keys; on the phone the box does.
      tablet.screen->setFocus();
      tablet.type(QString::fromLatin1(c.keys));
      tabletText = tablet.screen->totalText();
      tabletCents = tablet.count->state().cashTotal();
    }
    CountRig phone(true, c.currency);
    ASSERT_TRUE(phone.screen->phone());
    EXPECT_FALSE(phone.screen->keypad()->isVisible()) << "no keypad on a phone";
    phone.page.click(phone.screen->totalBox());
    EXPECT_TRUE(phone.screen->totalBox()->hasFocus()) << "the box takes the keyboard";
    phone.type(QString::fromLatin1(c.keys));
    EXPECT_EQ(phone.screen->totalText(), tabletText);
    EXPECT_EQ(phone.count->state().cashTotal(), tabletCents);
    EXPECT_EQ(phone.count->state().cashTotal(), c.cents);
  }
}

TEST(ShiftCashCountMobileTest, TileTapsTakeAndGiveBackTheCountAndLeavingTheTileDropsIt) {
  CountRig rig(true, Currency::usd);
  DenominationItemWidget* ten = rig.cell(DenominationType::tenDollar);
  DenominationItemWidget* quarter = rig.cell(DenominationType::quarter);
  ASSERT_TRUE(ten && quarter);
  // The phone's tiles: 120 high, both columns alike, the count 48 and the label 32 unless that
  // is wider than the tile, then as large as fits.
  EXPECT_EQ(ten->height(), Scale::px(Scale::w(120)));
  // One pixel of difference is allowed, since a width may not divide evenly between the columns.
  EXPECT_NEAR(ten->width(), quarter->width(), 1);
  EXPECT_EQ(ten->findChild<ThemedLabel*>(u"denominationCount"_s)->font().pixelSize(),
            Theme::font(48, true).pixelSize());
  for (DenominationItemWidget* cell : rig.screen->cells()) {
    // A cell of type none stands for no denomination, so the label rules are not applied to it.
    if (cell->type() == DenominationType::none) continue;
    auto* label = cell->findChild<ThemedLabel*>(u"denominationLabel"_s);
    const QFont font = label->font();
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_LE(font.pixelSize(), Theme::font(32, false).pixelSize());
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(label->text()), label->width());
    QFont larger = font;
    // One pixel more must no longer fit. This proves that a label below size 32 was shrunk only as
    // far as needed.
    larger.setPixelSize(font.pixelSize() + 1);
    if (font.pixelSize() < Theme::font(32, false).pixelSize())
      EXPECT_GT(QFontMetrics(larger).horizontalAdvance(label->text()), label->width())
          << "as large as fits";
  }
  rig.page.click(ten);
  EXPECT_EQ(rig.count->state().focusedDenomination, DenominationType::tenDollar);
  EXPECT_TRUE(ten->hasFocus());
  rig.type(u"2"_s);
  rig.page.click(quarter);
  EXPECT_EQ(rig.count->state().focusedDenomination, DenominationType::quarter)
      << "another tile takes over";
  rig.type(u"3"_s);
  // Two tens and three quarters: 20.00 + 0.75 = 20.75, held as 2075 cents.
  EXPECT_EQ(rig.screen->totalText(), u"$20.75"_s);
  EXPECT_EQ(rig.count->state().cashTotal(), 2075);
  // A second tap gives the focus back.
  rig.page.click(quarter);
  EXPECT_FALSE(rig.count->state().focusedDenomination);
  EXPECT_FALSE(quarter->hasFocus());
  // The focus leaving the focused tile for anything else drops it; the counts stay.
  rig.page.click(ten);
  ASSERT_TRUE(ten->hasFocus());
  // Moves the focus without a click, so Confirm does not fire yet and the dropped tile can be
  // checked on its own.
  rig.screen->confirmButton()->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(rig.count->state().focusedDenomination);
  EXPECT_EQ(rig.count->state().cashTotal(), 2075);
  // Confirm sends the count in cents.
  rig.page.click(rig.screen->confirmButton());
  rig.page.settle();
  // Stops here if nothing was sent, because the next line reads the stored request.
  ASSERT_TRUE(rig.fake->lastCashCount);
  EXPECT_EQ(rig.fake->lastCashCount->cashCount, 2075);
}

// The parameter is the window size, so each size in kPhoneWindowSizes becomes a test of its own.
class ShiftCashCountMobilePictures : public ::testing::TestWithParam<QSize> {};

TEST_P(ShiftCashCountMobilePictures, ThePageReadsWellAndNothingIsCut) {
  CountRig rig(true, Currency::usd, GetParam());
  // Leaves one tile focused with a count of 4, so the picture and the contrast check cover a page
  // in use and not just an empty one.
  rig.page.click(rig.cell(DenominationType::oneDollar));
  rig.type(u"4"_s);
  rig.page.settle();
  // Compared with an empty list so that a failure prints the texts that are hard to read.
  EXPECT_EQ(cart_view_test::lowContrastTexts(rig.page.root), QStringList());
  zelmora_test::edgeShot(rig.page.root, u"phone_shift_cash_count"_s);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, ShiftCashCountMobilePictures,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace shift_cash_count_mobile_test
}  // namespace zelmora
