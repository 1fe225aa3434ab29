// Phone pages carrying every shared phone piece: a sale page (app-bar buttons, the classic search
// header pinned over a list, the floating cart bar, the chips and the footer) and a list page
// (the search header scrolling away over a list with the round add button), at both phone sizes
// in dollars and in dong: nothing is cut, every text reads, and the bar and the footer show the
// cart's one total.

#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/keyed_timers.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/features/catalogue/widgets/mobile_search_headers.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/pinned_header_list.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/bottom_order_info_records.h"
#include "app/presentation/widgets/order/cart_info_floating_action_widget.h"
#include "app/presentation/widgets/order/float_button_group_info_mobile_widget.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/catalogue/catalogue_fakes.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

class PhoneKitPageTest : public cart_test::CartFixture {
 protected:
  // The sale page at `size`: app bar, the classic header pinned over a list under the floating
  // cart bar, then the chips and the footer.
  void buildSalePage(QWidget* page, QSize size) {
    page->setStyleSheet(Theme::styleSheet());
    zelmora_test::useWindowSize(page, size);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* appBar = new QWidget;
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(12, 8, 12, 8);
    bar->addWidget(
        new AppBarIconButton({.icon = u"assets/icons/www.svg"_s, .onTap = [] {}, .filled = true}));
    bar->addStretch(1);
    bar->addWidget(
        new AppBarIconButton({.icon = u"assets/icons/www.svg"_s, .onTap = [] {}, .badge = 3}));
    bar->addWidget(new SkeletonWidget);
    bar->addWidget(new AppBarIconButton(
        {.icon = u"assets/icons/www.svg"_s, .onTap = [] {}, .highlighted = true}));
    column->addWidget(appBar);

    QStringList rows;
    for (int i = 1; i <= 40; ++i) rows << u"Product %1"_s.arg(i);
    model.setStringList(rows);
    auto* view = new QListView;
    view->setModel(&model);
    auto* header = new HomeAppBarHeaderWidget(shelf.bloc, debouncer,
                                              [](SharedList<Category>, std::optional<Category>) {});
    auto* list = new PinnedHeaderList(view, header, Scale::px(Scale::w(56)),
                                      PinnedHeaderList::Form::pinned, [] {});
    column->addWidget(list, 1);
    floating = new CartInfoFloatingActionWidget(bloc, [] {});
    frame = new FloatingBarFrame(floating, list, view);
    frame->setShown(true);

    auto* chips = new FloatButtonGroupInfoMobileWidget({.cart = bloc}, {});
    column->addWidget(chips);
    footer = new BottomOrderInfoMobileWidgetV2(
        {.orderInfo = cartOrderInfo(*bloc), .mainButton = {.title = u"Place order"_s}});
    column->addWidget(footer);
  }

  // The list page at `size`: the menu layout's search header scrolling away with the rows, the
  // round add button over them.
  void buildListPage(QWidget* page, QSize size) {
    page->setStyleSheet(Theme::styleSheet());
    zelmora_test::useWindowSize(page, size);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* view = new QListView;
    view->setModel(&model);
    auto* list =
        new PinnedHeaderList(view, new MenuAppBarHeaderWidget(shelf.bloc, debouncer),
                             Scale::px(Scale::w(56)), PinnedHeaderList::Form::scrollsAway, [] {});
    column->addWidget(list);
    addButton = new FloatingAddButton(list, view);
  }

  zelmora_test::ScopedCompactLayout compact;  // before any piece is built
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  FakeUtilsContext utils;
  catalogue_test::CatalogueFixture shelf;
  std::shared_ptr<KeyedDebouncer> debouncer = std::make_shared<KeyedDebouncer>(shelf.timers);
  QStringListModel model;
  CartInfoFloatingActionWidget* floating = nullptr;
  FloatingBarFrame* frame = nullptr;
  FloatingAddButton* addButton = nullptr;
  BottomOrderInfoMobileWidgetV2* footer = nullptr;
};

TEST_F(PhoneKitPageTest, EveryPieceFitsReadsAndShowsTheCartsOneTotalAtBothPhoneSizes) {
  struct Case {
    Currency currency;
    double unit;  // cents
    const char* stem;
  } cases[] = {
      {Currency::usd, 1275, "phone_kit_page_usd"},
      {Currency::vnd, 4550000, "phone_kit_page_vnd"},
  };
  for (const Case& c : cases) {
    utils.currency_ = c.currency;
    bloc->add(InitCartEvent{});
    addLine(cart_test::line("tea", c.unit, 2));
    addLine(cart_test::line("cake", c.unit * 3, 1));
    const QString total = formatCurrency(cartOrderInfo(*bloc).total);
    for (const QSize size : zelmora_test::kPhoneWindowSizes) {
      SCOPED_TRACE(testing::Message() << c.stem << " " << size.width());
      QWidget page;
      buildSalePage(&page, size);
      page.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
      // Let the bar's entrance end (Qt timers: the frame was given none).
      ASSERT_TRUE(QTest::qWaitFor([&] { return frame->progress() == 1.0; }, 2000));
      EXPECT_EQ(floating->button()->subtitleText(), u"3 items"_s);
      EXPECT_EQ(floating->button()->amountText(), total);
      EXPECT_EQ(footer->totalText(), total);
      EXPECT_GT(frame->listGap(), 0) << "the list's last row stays clear of the bar";
      zelmora_test::edgeShot(&page, QString::fromLatin1(c.stem));
      EXPECT_TRUE(cart_view_test::lowContrastTexts(&page).isEmpty())
          << cart_view_test::lowContrastTexts(&page).join(u"; "_s).toStdString();

      QWidget listPage;
      buildListPage(&listPage, size);
      listPage.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&listPage));
      EXPECT_TRUE(addButton->isVisible());
      EXPECT_GT(addButton->listGap(), 0) << "the list's last row stays clear of the button";
      zelmora_test::edgeShot(&listPage, u"%1_list"_s.arg(QString::fromLatin1(c.stem)));
      EXPECT_TRUE(cart_view_test::lowContrastTexts(&listPage).isEmpty())
          << cart_view_test::lowContrastTexts(&listPage).join(u"; "_s).toStdString();
    }
  }
}

}  // namespace
}  // namespace zelmora
