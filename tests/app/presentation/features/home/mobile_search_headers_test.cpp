// The phone sale and gift-card search headers: debounced trimmed filters, the classic header's
// category box giving way to the focused search, keyboard and contrast.

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QLineEdit>

#include "app/common/utils/keyed_timers.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_search_header.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/widgets/mobile_search_headers.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "tests/app/presentation/features/home/home_rig.h"

namespace zelmora::home_test {
namespace {

using namespace std::chrono_literals;

class MobileSearchHeadersTest : public HomeRig {
 protected:
  // Types `text` one key every 100 ms of virtual time.
  void typeSlowly(QLineEdit* input, const QString& text) {
    input->setFocus();
    for (const QChar c : text) {
      typeText(input, QString(c));
      timers->advance(100ms);
    }
  }
  std::shared_ptr<KeyedDebouncer> debouncer = std::make_shared<KeyedDebouncer>(timers);
};

TEST_F(MobileSearchHeadersTest, FastKeysSendOneTrimmedFilter300MsAfterTheLast) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  auto* header = mount(new MenuAppBarHeaderWidget(products(), debouncer));
  QStringList filters;  // every filter the catalogue took, the first as it was
  bindSlice(
      header, *products(), [](const ProductState& s) { return s.filter; },
      [&filters](const QString& f) { filters << f; });
  typeSlowly(header->search()->input(), qs(" tea "));
  // The last key came 100 ms ago.
  timers->advance(199ms);
  EXPECT_EQ(filters, QStringList{QString()}) << "nothing before 300 ms after the last key";
  timers->advance(1ms);
  EXPECT_EQ(filters, (QStringList{QString(), qs("tea")}));
  EXPECT_EQ(header->search()->input()->text(), qs(" tea ")) << "the field keeps what was typed";
  // Emptied by the category choice: nothing is sent of it.
  header->search()->clear();
  timers->advance(300ms);
  EXPECT_EQ(header->search()->input()->text(), QString());
  EXPECT_EQ(filters.size(), 2);
}

TEST_F(MobileSearchHeadersTest, TheGiftCardSearchSendsTheTrimmedTextAfterThePause) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  auto* header = mount(new GiftCardSearchHeader(giftCards, debouncer));
  typeSlowly(header->input(), qs("  vip"));
  timers->advance(199ms);
  EXPECT_EQ(giftCards->state().filter, QString());
  timers->advance(1ms);
  EXPECT_EQ(giftCards->state().filter, qs("vip"));
}

TEST_F(MobileSearchHeadersTest, FocusCollapsesTheCategoryBoxAndBlurRestoresIt) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  int opened = 0;
  auto* header = mount(new HomeAppBarHeaderWidget(
      products(), debouncer, [&opened](SharedList<Category>, std::optional<Category> current) {
        ++opened;
        EXPECT_FALSE(current.has_value());
      }));
  header->setFixedWidth(358);
  QApplication::processEvents();
  CategoryInfoHeaderWidget* box = header->categoryBox();
  EXPECT_EQ(box->shownName(), qs("All"));
  EXPECT_FALSE(box->closeIcon()->isVisible());
  EXPECT_TRUE(box->isVisible());
  // At rest the box takes two thirds of the row.
  EXPECT_NEAR(box->width(), 2 * header->search()->width(), 12);

  // The search takes the focus: the tween runs 100 -> 0 over 300 ms; the box leaves below 20.
  header->search()->input()->setFocus(Qt::TabFocusReason);
  QVariantAnimation* run = header->animation();
  ASSERT_EQ(run->state(), QAbstractAnimation::Running);
  run->pause();
  run->setCurrentTime(150);
  EXPECT_EQ(header->tween(), 50);
  EXPECT_TRUE(box->isVisible());
  run->setCurrentTime(300);
  EXPECT_EQ(header->tween(), 0);
  EXPECT_FALSE(box->isVisible());
  QApplication::processEvents();
  EXPECT_GE(header->search()->width(), header->width() - 2) << "the search takes the row";

  // The focus leaves: it runs back from where it is.
  run->stop();
  box->box()->setFocus(Qt::TabFocusReason);  // hidden: the focus goes elsewhere
  QWidget* elsewhere = new ButtonContainer(qs("Elsewhere"), [] {});
  mount(elsewhere);
  elsewhere->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(run->direction(), QAbstractAnimation::Backward);
  run->pause();
  run->setCurrentTime(0);
  EXPECT_EQ(header->tween(), 100);
  EXPECT_TRUE(box->isVisible());

  // Keyboard: the box is a Tab stop that opens the categories by Return; contrast holds.
  run->stop();
  box->box()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box->box(), Qt::Key_Return);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(lowContrastTexts(root), QStringList());
}

TEST_F(MobileSearchHeadersTest, TheCategoryBoxShowsTheListedCategoryAndItsCloseClearsBoth) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  productsFake()->serverCategories = {catalogue_test::category("c1", "Coffee")};
  products()->add(InitProductEvent{qs("shop-1")});
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return products()->state().status == ProductStatus::success; }, 5000));
  auto* header = mount(new HomeAppBarHeaderWidget(
      products(), debouncer, [](SharedList<Category>, std::optional<Category>) {}));
  CategoryInfoHeaderWidget* box = header->categoryBox();
  products()->add(SetProductCategoryEvent{catalogue_test::category("c1", "Coffee")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->shownName() == qs("Coffee"); }, 2000));
  EXPECT_TRUE(box->closeIcon()->isVisible());
  // Typed, and the close tapped before the search went: neither reaches the catalogue.
  typeText(header->search()->input(), qs("lat"));
  click(box->closeIcon());
  timers->advance(300ms);
  EXPECT_EQ(products()->state().filter, QString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->shownName() == qs("All"); }, 2000));
  EXPECT_FALSE(products()->state().category.has_value());
  EXPECT_EQ(header->search()->input()->text(), QString());
  EXPECT_FALSE(box->closeIcon()->isVisible());
  // A selected category no longer listed reads "All".
  products()->add(SetProductCategoryEvent{catalogue_test::category("gone", "Gone")});
  QApplication::processEvents();
  EXPECT_EQ(box->shownName(), qs("All"));
}

}  // namespace
}  // namespace zelmora::home_test
