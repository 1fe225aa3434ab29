// The phone's floating cart bar over the sale cart: the item count and the open-cart badge, and
// the amount the cart footer shows.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/widgets/order/bottom_order_info_records.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/order/cart_info_floating_action_widget.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using cart_test::line;

// Adds a fixed design scale and a manual throttle clock to the cart fixture, which provides the
// bloc and its fake interactor.
class CartInfoFloatingActionTest : public cart_test::CartFixture {
 protected:
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
};

TEST_F(CartInfoFloatingActionTest, CountsTheActiveCartsUnitsAndBadgesOnlyAboveOneCart) {
  struct Case {
    const char* name;
    // Includes the active cart, so 1 means that no other cart is open.
    int carts;
    std::vector<std::int64_t> quantities;  // the active cart's lines
    // Sums quantities, not lines: 2 and 3 give 5 items. Zero takes the singular form, as one does.
    QString count;
    // Zero stands for no badge. Otherwise it is the number of open carts, even when the active one
    // is empty.
    int badge;
  };
  const Case cases[] = {
      {"an empty cart", 1, {}, u"0 item"_s, 0},
      {"one unit", 1, {1}, u"1 item"_s, 0},
      {"quantities 2 and 3", 1, {2, 3}, u"5 items"_s, 0},
      {"two open carts", 2, {2, 3}, u"5 items"_s, 2},
      {"three open carts, the active one empty", 3, {}, u"0 item"_s, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each row again from a single cart, which is why the loop below begins at 1. The size
    // check further down would catch carts left over from an earlier row.
    bloc->add(InitCartEvent{});
    for (int i = 1; i < c.carts; ++i) bloc->add(CreateNewCartEvent{});
    int n = 0;
    // Each line gets its own id, such as item-1 and item-2. Lines are added after the carts are
    // created, so they go to the cart that is active by then.
    for (std::int64_t quantity : c.quantities)
      addLine(line(QByteArray("item-" + QByteArray::number(++n)).constData(), 1000, quantity));
    ASSERT_EQ(int(bloc->state().carts->size()), c.carts);

    CartInfoFloatingActionWidget bar(bloc, [] {});
    EXPECT_EQ(bar.button()->titleText(), u"Ordered"_s);
    EXPECT_EQ(bar.button()->subtitleText(), c.count);
    EXPECT_EQ(bar.badgeCount(), c.badge);
    if (c.badge > 0) EXPECT_EQ(bar.button()->badge()->text(), QString::number(c.badge));
  }
}

TEST_F(CartInfoFloatingActionTest, ShowsTheCartFootersTotalAndFollowsTheCart) {
  // Fees apply (required 1.00, default 2.00) and a cart discount the server prices at 10.00.
  interactor->extraFeesAnswer = [] {
    ExtraFee required, byDefault;
    required.id = cart_test::qs("req");
    required.cents = 100;
    required.dineInApplyType = required.takeAwayApplyType = cart_test::qs("REQUIRED");
    byDefault.id = cart_test::qs("def");
    byDefault.cents = 200;
    byDefault.dineInApplyType = byDefault.takeAwayApplyType = cart_test::qs("DEFAULT_APPLIED");
    return BaseListResponse<ExtraFee>{.data = std::vector<ExtraFee>{required, byDefault},
                                      .isSuccess = true};
  };
  // The fee answer is set before the cart starts, so it is already in place when the fees are
  // asked for.
  bloc->add(InitCartEvent{});
  addLine(line("tea", 10000));
  addLine(line("cake", 5000, 2));
  Discount d;
  d.id = cart_test::qs("d1");
  d.discountType = DiscountType::cart;
  bloc->add(UpdateDiscountEvent{d});

  int taps = 0, holds = 0;
  QWidget page;
  page.resize(390, 844);
  auto* column = new QVBoxLayout(&page);
  // The first callback counts taps and the second counts holds. Adding the bar to the layout makes
  // the page its owner, so it needs no delete.
  auto* bar = new CartInfoFloatingActionWidget(
      bloc, [&] { ++taps; }, [&] { ++holds; });
  column->addWidget(bar);
  auto* footer = new BottomOrderInfoWidgetV2({.orderInfo = cartOrderInfo(*bloc)});
  column->addWidget(footer);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

  // 100.00 + 2 x 50.00 + fees 3.00 - discount 10.00.
  EXPECT_EQ(footer->totalText(), u"$193.00"_s);
  EXPECT_EQ(bar->button()->amountText(), footer->totalText());
  EXPECT_EQ(bar->button()->subtitleText(), u"3 items"_s);
  const QString shots = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(shots);
  // The image is only saved, not compared with a reference, so this fails only when writing does.
  EXPECT_TRUE(zelmora_test::writePng(page.grab().toImage(), shots + u"/cart_floating_bar.png"_s));

  addLine(line("juice", 2550));
  // The first footer was built from the order info of that moment. A new one gives the total to
  // expect after the change, while the bar must have updated itself.
  EXPECT_EQ(bar->button()->amountText(),
            BottomOrderInfoWidgetV2({.orderInfo = cartOrderInfo(*bloc)}).totalText());
  EXPECT_EQ(bar->button()->subtitleText(), u"4 items"_s);

  QTest::mouseClick(bar->button()->tapArea(), Qt::LeftButton);
  // The Menu key stands in for a long press: it must raise the hold count and leave the tap count
  // at 1.
  QTest::keyClick(bar->button()->tapArea(), Qt::Key_Menu);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(holds, 1);
}

}  // namespace
}  // namespace zelmora
