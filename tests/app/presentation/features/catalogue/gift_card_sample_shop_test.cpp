// The gift-card grid over its holder, the real repository and the dollar sample shop's 23 cards:
// the two pages as the grid scrolls to its end, a search and a sort, and "+" filling the
// gift-card cart for a manager.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "app/data/datasources/remote/gift_card_api.h"
#include "app/data/repositories/auth_repository_impl.h"
#include "app/data/repositories/gift_card_repository_impl.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_interactor.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_list_widget.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/sample_shop_process.h"
#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Each test gets its own shop process and temporary store. SetUp wires the user, the card holder
// and the cart to one client, so a sign-in made through the user serves the other two as well.
class GiftCardSampleShopTest : public testing::Test {
 protected:
  // A fatal assertion here skips the test body, but GoogleTest still runs TearDown, which
  // therefore has to cope with holders that were not made yet.
  void SetUp() override {
    const QString baseUrl = shop.waitReady();
    ASSERT_FALSE(baseUrl.isEmpty()) << "the sample shop did not start";
    std::shared_ptr<DataManagerTokenStorage> tokens;
    auto client = zelmora_test::clientOfSampleShop(baseUrl, store.data, &tokens);
    user = zelmora_test::userOfSampleShop(client, store.data, tokens);
    ASSERT_TRUE(zelmora_test::signInToSampleShop(*user));
    cards = std::make_shared<GiftCardBloc>(std::make_shared<GiftCardInteractorImpl>(
        std::make_shared<GiftCardRepositoryImpl>(std::make_shared<GiftCardApiImpl>(client))));
    cart =
        std::make_shared<GCCartBloc>(std::make_shared<AuthRepositoryImpl>(
                                         std::make_shared<AuthApiImpl>(client), store.data, tokens),
                                     nullptr);
  }
  // The window goes first because its grid shares the holders; they are closed once no view is
  // left. Deleting a null window does nothing, so a test that never mounted the grid passes
  // through here too.
  void TearDown() override {
    delete window;
    if (cards) cards->close();
    if (cart) cart->close();
  }

  // Adding the grid to the layout hands it to the window, which deletes it in TearDown. The fixed
  // size matters: the first page has to overflow the viewport, or there would be nothing to
  // scroll.
  GiftCardListWidget* mountGrid() {
    window = new QWidget;
    window->resize(1280, 800);
    auto* column = new QVBoxLayout(window);
    grid =
        new GiftCardListWidget(CatalogueViewDeps{.user = user, .giftCards = cards, .gcCart = cart});
    column->addWidget(grid);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return grid;
  }
  // Waits for the holder to settle on a page after the debounce.
  bool settled(int page) {
    // Gives up with false after 10 seconds. A state that already matches passes at once, so after
    // an event that keeps the page number the caller must also check what the event changes, such
    // as the filter or the sort.
    return QTest::qWaitFor(
        [&] {
          return cards->state().status == GiftCardStatus::success && cards->state().page == page;
        },
        10000);
  }
  // Reads the names from the model, so rows scrolled out of sight are included.
  QStringList shownNames() const {
    QStringList names;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
      names << grid->model()->index(row).data(Qt::DisplayRole).toString();
    return names;
  }
  // Compares neighbours in upper case; equal names are in order either way, and a list of none or
  // one passes. Digits compare as text: "Birthday card 10" comes before "Birthday card 2".
  static bool sortedUpper(const QStringList& names, bool ascending) {
    for (qsizetype i = 1; i < names.size(); ++i) {
      const int order = names[i - 1].toUpper().compare(names[i].toUpper());
      if (ascending ? order > 0 : order < 0) return false;
    }
    return true;
  }

  zelmora_test::SampleShopProcess shop;
  zelmora_test::TempDataManager store;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<GiftCardBloc> cards;
  std::shared_ptr<GCCartBloc> cart;
  QWidget* window = nullptr;
  GiftCardListWidget* grid = nullptr;
};

// The steps build on each other: the second page needs the first, and the search starts from a
// list that has already reached its end.
TEST_F(GiftCardSampleShopTest, BothPagesASearchAndASortOfTheDollarShopsCards) {
  mountGrid();
  cards->add(GetGiftCardsEvent{1, std::nullopt, nullptr});
  ASSERT_TRUE(settled(1));
  QApplication::processEvents();
  EXPECT_EQ(grid->model()->rowCount(), 20);
  EXPECT_EQ(shownNames().front(), u"Birthday card 1"_s);
  EXPECT_TRUE(sortedUpper(shownNames(), true)) << shownNames().join(u", "_s).toStdString();

  // Scrolled to the end, the grid asks for the second page of three.
  QScrollBar* bar = grid->grid()->verticalScrollBar();
  // With no scroll range the next line would set the value the bar already has, and no second page
  // would be asked for.
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  ASSERT_TRUE(settled(2));
  QApplication::processEvents();
  EXPECT_EQ(grid->model()->rowCount(), 23);
  EXPECT_TRUE(sortedUpper(shownNames(), true));
  // 23 held of 23: one more page is asked, it is empty and ends the list.
  grid->loadMore();
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid->noMoreData(); }, 10000));
  EXPECT_EQ(grid->model()->rowCount(), 23);

  // "+" on "Gift card $100" as listed: $80.00 for a $100.00 card.
  int hundred = -1;
  for (int row = 0; row < grid->model()->rowCount(); ++row)
    if (shownNames()[row] == u"Gift card $100"_s) hundred = row;
  ASSERT_GE(hundred, 0);
  // The click goes to viewport coordinates, so the row is brought into view before its "add"
  // rectangle is read.
  grid->grid()->scrollTo(grid->model()->index(hundred));
  QApplication::processEvents();
  QTest::mouseClick(grid->grid()->viewport(), Qt::LeftButton, {},
                    grid->controlRect(hundred, u"add"_s).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->state().items->size() == 1; }, 2000));
  EXPECT_EQ(cart->state().items->front().price, 8000);
  EXPECT_EQ(cart->state().items->front().balance, 10000);

  // A search: case and accents aside, the birthday cards only, on one page.
  cards->add(SetGiftCardFilterEvent{u"BIRTHDAY"_s});
  // The filter is compared first, so the inner wait starts only when the search has reached the
  // state. The row count comes last because the view may follow the state a moment later.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return cards->state().filter == u"BIRTHDAY"_s && settled(1) &&
               grid->model()->rowCount() == 5;
      },
      10000))
      << shownNames().join(u", "_s).toStdString();
  for (const QString& name : shownNames()) EXPECT_TRUE(name.startsWith(u"Birthday card"_s));
  EXPECT_FALSE(grid->noMoreData()) << "a first page opens the list again";

  // The other direction, within the search.
  cards->add(GetGiftCardsEvent{1, Sort::desc, nullptr});
  // The search left a successful page 1 behind, so settled(1) alone could pass on the old state;
  // the sort tells the new answer apart.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return cards->state().sort == Sort::desc && settled(1); }, 10000))
      << static_cast<int>(cards->state().status) << " page " << cards->state().page << " sort "
      << static_cast<int>(cards->state().sort);
  QApplication::processEvents();
  // Still five rows: the sort event names no filter, and the search stays in force.
  EXPECT_EQ(grid->model()->rowCount(), 5);
  EXPECT_TRUE(sortedUpper(shownNames(), false)) << shownNames().join(u", "_s).toStdString();
}

}  // namespace
}  // namespace zelmora
