// The one small-device flag and what reads it: each reader follows it, both ways, and a resize
// never changes it.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <cstdlib>

#include "app/common/di/app_handler.h"
#include "app/presentation/app/window_setup.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/table_content_item_widget.h"
#include "app/presentation/widgets/order/table_item_basic_widget.h"
#include "tests/app/presentation/kit/kit_test_support.h"

namespace zelmora {
namespace {

TEST(CompactLayoutTest, EveryReaderFollowsTheOneFlag) {
  struct Case {
    bool compact;
    QSize design;
    int buttonHeight;  // at the design size
    int sheetPadding;  // the popup's and sheet's default, at the design size
    QSize window;
    QSize minimum;
  };
  const Case cases[] = {
      {false, {1280, 900}, 54, 24, {1280, 900}, {960, 640}},
      {true, {375, 900}, 44, 16, {390, 844}, {360, 640}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compact);
    // Both scoped objects are made anew for each case, the flag first, so the scale is set up
    // under the right layout and is torn down before the flag is put back.
    const AppHandler::ScopedSmallDevice flag(c.compact);
    zelmora_test::ScopedDesignScale scale;
    EXPECT_EQ(kitIsSmallDevice(), c.compact);
    EXPECT_EQ(RouteTable().compactLayout(), c.compact);
    EXPECT_EQ(Scale::designSize(), c.design);

    // A window of exactly the design size gives a factor of 1, so w(10) is 10 and the heights and
    // paddings in the case table can be compared as they stand.
    Scale::instance().setWindowSize(c.design);
    EXPECT_DOUBLE_EQ(Scale::w(10), 10);
    ButtonContainer button(QStringLiteral("Pay"), [] {});
    EXPECT_EQ(button.sizeHint().height(), c.buttonHeight);
    EXPECT_EQ(BasePopup::defaultPadding().left(), c.sheetPadding);

    TableInfo table;
    table.id = QStringLiteral("t1");
    // The card is only built and its options read, so empty selections and a table holder over
    // null are enough.
    TableItemBasicWidget card(table, {},
                              std::make_shared<SelectTableCubit>(std::nullopt, std::nullopt),
                              std::make_shared<TableCubit>(nullptr));
    EXPECT_EQ(card.card()->options().isMobile, c.compact) << "the table card's phone form";

    // A 1920 x 1040 screen has room for both opening sizes, so neither is cut down.
    EXPECT_EQ(openingWindowSize({1920, 1040}), c.window);
    EXPECT_EQ(minimumWindowSize(), c.minimum);
    // Each side is limited on its own: 1280 x 900 becomes 1000 x 600, while 390 x 844 keeps its
    // width and becomes 390 x 600.
    EXPECT_EQ(openingWindowSize({1000, 600}), c.window.boundedTo({1000, 600}));

    // Toasts: centred at the top on the phone, at the top right on the desktop.
    QWidget window;
    window.resize(c.design);
    ToastWidget* toast = ToastHost::of(&window)->show(ToastKind::info, QStringLiteral("Saved"), {});
    ASSERT_NE(toast, nullptr);
    const QRect at = ToastHost::of(&window)->geometry();
    // The toast's geometry is relative to its host, so it is moved by the host's top left corner
    // before it is compared with the window's rectangle.
    EXPECT_TRUE(window.rect().contains(toast->geometry().translated(at.topLeft())))
        << "the toast stays inside the window";
    // Integer halving can be off by one, as with 375 / 2 = 187, hence the tolerance of a pixel. On
    // the desktop, QRect::right() is left + width - 1, so 1 is added to get the true edge: 1263 +
    // 1 + a margin of 16 = 1280.
    if (c.compact)
      EXPECT_LE(std::abs(at.center().x() - window.width() / 2), 1) << at.x();
    else
      EXPECT_EQ(at.right() + 1 + Scale::px(Scale::w(16)), window.width());
  }
  EXPECT_FALSE(AppHandler::instance().isSmallDevice()) << "the seam puts the flag back";
}

TEST(CompactLayoutTest, PhoneUnitsAtBothPhoneSizesAndAResizeKeepsTheLayout) {
  const AppHandler::ScopedSmallDevice flag(true);
  zelmora_test::ScopedDesignScale scale;
  const struct {
    QSize window;
    double width;   // 375.w
    double height;  // 900.h
  } cases[] = {{{390, 844}, 390, 844}, {{360, 640}, 360, 640}};
  for (const auto& c : cases) {
    Scale::instance().setWindowSize(c.window);
    // The design is 375 units wide and 900 high, so those amounts fill the window whatever its
    // size. Width and height have separate factors: at 390 x 844 they are 1.04 and about 0.94.
    EXPECT_DOUBLE_EQ(Scale::w(375), c.width);
    EXPECT_DOUBLE_EQ(Scale::h(900), c.height);
    // Text follows the width factor alone: 15 units become 15.6 in the window 390 wide and 14.4 in
    // the one 360 wide.
    EXPECT_DOUBLE_EQ(Scale::sp(15), 15 * c.width / 375);
    // The sheet spans the window's width from half its height.
    const BoxConstraints sheet = BaseBottomSheet::constraintsFor({});
    EXPECT_DOUBLE_EQ(sheet.minWidth, c.window.width());
    EXPECT_DOUBLE_EQ(sheet.maxWidth, c.window.width());
    // The least height is 422 for the window 844 high and 320 for the one 640 high.
    EXPECT_DOUBLE_EQ(sheet.minHeight, c.window.height() * 0.5);
  }
  // A desktop-sized window does not bring the desktop back.
  Scale::instance().setWindowSize({1280, 900});
  EXPECT_TRUE(kitIsSmallDevice());
  EXPECT_EQ(Scale::designSize(), Scale::kCompactDesignSize);
  // The phone's design width still divides the window's width, so 375 units stretch over all 1280
  // pixels.
  EXPECT_DOUBLE_EQ(Scale::w(375), 1280);
}

// The version is matched as exact text. "2.0", "02" and the forms with a space would equal 2 if
// they were trimmed or parsed as numbers, and they must still not open the menu screen.
TEST(CompactLayoutTest, ChooseProductOpensTheMenuScreenOnlyForTheTextTwo) {
  const struct {
    const char* version;
    bool menu;
  } cases[] = {{"2", true},  {"2.0", false}, {" 2", false}, {"2 ", false},
               {"1", false}, {"", false},    {"02", false}, {"v2", false}};
  for (const auto& c : cases)
    EXPECT_EQ(RouteTable::choosesMenuSaleScreen(QString::fromLatin1(c.version)), c.menu)
        << '"' << c.version << '"';
}

}  // namespace
}  // namespace zelmora
