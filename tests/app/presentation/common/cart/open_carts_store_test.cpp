// The open carts a sign-out keeps on the device, and the cart holder taking them back.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

#include "app/presentation/common/cart/open_carts_store.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"

namespace zelmora::cart_test {
namespace {

using namespace Qt::Literals::StringLiterals;

// A cart as a cashier leaves it: two lines (one with its note and a manual discount), a table
// for three, a ticket, a customer and a note.
Cart busyCart() {
  Product tea = line("tea", 30000, 2);
  tea.uuid = u"line-1"_s;
  tea.note = u"less sugar"_s;
  DiscountModel manual;
  manual.id = u"manual-5"_s;
  manual.price = 25000;
  tea.manualDiscount = manual;
  Product cake = line("cake", 45000);
  cake.uuid = u"line-2"_s;
  Cart cart = Cart::empty(CartType::dineIn);
  cart.items = makeSharedList<Product>({tea, cake});
  TableInfo table;
  table.id = u"t-4"_s;
  table.name = u"T4"_s;
  table.pax = 4;
  cart.selectedTable = table;
  cart.numOfPeople = 3;
  cart.ticketNumber = 12;
  Customer guest;
  guest.id = u"c-1"_s;
  guest.fullName = u"Lan"_s;
  cart.customer = guest;
  cart.note = u"birthday, bring the cake last"_s;
  cart.seat = 2;
  return cart;
}

CartState stateOf(std::vector<CartEntry> carts, QString active) {
  CartState state;
  state.carts = makeSharedList(std::move(carts));
  state.activeCartId = std::move(active);
  return state;
}

class OpenCartsStoreTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path() const { return dir.filePath(u"open_carts.json"_s); }
};

TEST_F(OpenCartsStoreTest, TheSameCashierInTheSameShopTakesBackWhatWasKeptOnce) {
  OpenCartsStore store(path());
  Cart edit = busyCart();
  edit.isEdit = true;  // an order being edited lives in the order, not here
  const CartState left = stateOf({{u"empty"_s, Cart::empty()},
                                  {u"busy"_s, busyCart()},
                                  {u"edit"_s, edit},
                                  {u"note-only"_s,
                                   [] {
                                     Cart c = Cart::empty(CartType::toGo);
                                     c.note = u"call when ready"_s;
                                     return c;
                                   }()}},
                                 u"busy"_s);
  ASSERT_TRUE(store.keep(u"user-cashier"_s, u"shop-hcm"_s, left));
  struct stat info {};
  ASSERT_EQ(::stat(qPrintable(path()), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "customers' names stay the owner's";

  EXPECT_FALSE(store.take(u"user-manager"_s, u"shop-hcm"_s)) << "another cashier";
  EXPECT_FALSE(store.take(u"user-cashier"_s, u"shop-sf"_s)) << "another shop";

  // A new store over the file: what a restart of the program finds.
  OpenCartsStore again(path());
  const auto kept = again.take(u"user-cashier"_s, u"shop-hcm"_s);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->carts.size(), 2u) << "nothing in it, or an edit: not kept";
  EXPECT_EQ(kept->carts[0].id, u"busy"_s);
  EXPECT_EQ(kept->carts[1].id, u"note-only"_s);
  EXPECT_EQ(kept->activeCartId, u"busy"_s);
  const Cart& back = kept->carts[0].cart;
  const Cart want = busyCart();
  ASSERT_EQ(back.items->size(), 2u);
  EXPECT_EQ((*back.items)[0], (*want.items)[0]) << "the line with its id, note and discount";
  EXPECT_EQ((*back.items)[1], (*want.items)[1]);
  EXPECT_EQ(back.selectedTable, want.selectedTable);
  EXPECT_EQ(back.numOfPeople, 3);
  EXPECT_EQ(back.ticketNumber, 12);
  EXPECT_EQ(back.customer, want.customer);
  EXPECT_EQ(back.note, want.note);
  EXPECT_EQ(back.seat, 2);
  EXPECT_EQ(back.type, CartType::dineIn);
  EXPECT_EQ(kept->carts[1].cart.type, CartType::toGo);

  EXPECT_FALSE(again.take(u"user-cashier"_s, u"shop-hcm"_s)) << "taken once";
}

TEST_F(OpenCartsStoreTest, NothingToKeepRemovesTheCopyAndABrokenFileGivesNothing) {
  OpenCartsStore store(path());
  ASSERT_TRUE(store.keep(u"u"_s, u"s"_s, stateOf({{u"a"_s, busyCart()}}, u"a"_s)));
  ASSERT_TRUE(store.keep(u"u"_s, u"s"_s, stateOf({{u"b"_s, Cart::empty()}}, u"b"_s)));
  EXPECT_FALSE(store.take(u"u"_s, u"s"_s));

  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("{\"u\\u001fs\": {\"carts\": [{\"id\": \"a\", \"cart\": {\"items\": [{}]}}]}}");
  file.close();
  EXPECT_FALSE(store.take(u"u"_s, u"s"_s)) << "a line without its product";
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("not json");
  file.close();
  EXPECT_FALSE(store.take(u"u"_s, u"s"_s));
  EXPECT_TRUE(store.keep(u"u"_s, u"s"_s, stateOf({{u"a"_s, busyCart()}}, u"a"_s)))
      << "an unreadable file is replaced";
  EXPECT_TRUE(store.take(u"u"_s, u"s"_s));
}

TEST_F(CartFixture, InitWithKeptCartsBringsThemBackInATypeTheShopOffers) {
  Cart toGo = busyCart();
  toGo.type = CartType::toGo;
  interactor->shop = shopAllowing(true, false, CartType::dineIn);  // no to-go any more
  InitCartEvent init;
  init.kept = {{u"first"_s, busyCart()}, {u"second"_s, toGo}};
  init.keptActiveId = u"second"_s;
  bloc->add(std::move(init));
  ASSERT_EQ(bloc->state().carts->size(), 2u);
  EXPECT_EQ(bloc->activeCartId(), u"second"_s);
  EXPECT_EQ(active().type, CartType::dineIn);
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_EQ(active().note, busyCart().note);

  InitCartEvent unknownActive;
  unknownActive.kept = {{u"only"_s, busyCart()}};
  unknownActive.keptActiveId = u"gone"_s;
  bloc->add(std::move(unknownActive));
  EXPECT_EQ(bloc->activeCartId(), u"only"_s);
}

}  // namespace
}  // namespace zelmora::cart_test
