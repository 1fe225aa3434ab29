// The open carts a sign-out keeps on the device, and the cart holder taking them back.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "app/common/json/json_codec.h"
#include "app/presentation/common/cart/open_carts_store.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"

namespace zelmora::cart_test {
namespace {

using namespace Qt::Literals::StringLiterals;

// A cart as a cashier leaves it: two lines (one with its note and a manual discount), a table
// for three, a ticket, a customer and a note.
Cart busyCart() {
  Product tea = line("tea", 30000, 2);
  // Fixed ids make two calls of busyCart() equal, which the tests use to compare a cart read back
  // with a freshly built one.
  tea.uuid = u"line-1"_s;
  tea.note = u"less sugar"_s;
  DiscountModel manual;
  manual.id = u"manual-5"_s;
  manual.price = 25000;
  tea.manualDiscount = manual;
  Product cake = line("cake", 45000);
  cake.uuid = u"line-2"_s;
  Cart cart = Cart::empty(CartType::dineIn);
  cart.items = makeSharedItems<Product>({tea, cake});
  TableInfo table;
  table.id = u"t-4"_s;
  table.name = u"T4"_s;
  // Differs from the party of three set below, so mixing up the table's size and the number of
  // guests would show.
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

// Sets only the carts and the active id; everything else in the state keeps its default.
CartState stateOf(std::vector<CartEntry> carts, QString active) {
  CartState state;
  state.carts = makeSharedList(std::move(carts));
  state.activeCartId = std::move(active);
  return state;
}

class OpenCartsStoreTest : public ::testing::Test {
 protected:
  // Created for each test and removed with it, so every test starts without a kept file.
  QTemporaryDir dir;
  QString path() const { return dir.filePath(u"open_carts.json"_s); }
};

// Keeps four carts, then takes them back with the wrong cashier, the wrong shop, and finally the
// right pair after a restart.
TEST_F(OpenCartsStoreTest, TheSameCashierInTheSameShopTakesBackWhatWasKeptOnce) {
  OpenCartsStore store(path());
  Cart edit = busyCart();
  edit.isEdit = true;  // an order being edited lives in the order, not here
  // Four carts, of which two qualify: the untouched one and the edit are left out, while a note
  // alone is enough to be kept.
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
  // The mask leaves only the permission bits: read and write for the owner, nothing for group or
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "customers' names stay the owner's";

  // A take that does not match must leave the copy where it is, as the matching take further down
  // still finds it.
  EXPECT_FALSE(store.take(u"user-manager"_s, u"shop-hcm"_s)) << "another cashier";
  EXPECT_FALSE(store.take(u"user-cashier"_s, u"shop-sf"_s)) << "another shop";

  // A new store over the file: what a restart of the program finds.
  OpenCartsStore again(path());
  const auto kept = again.take(u"user-cashier"_s, u"shop-hcm"_s);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->carts.size(), 2u) << "nothing in it, or an edit: not kept";
  // The two that remain keep their order, and the active id still names one of them.
  EXPECT_EQ(kept->carts[0].id, u"busy"_s);
  EXPECT_EQ(kept->carts[1].id, u"note-only"_s);
  EXPECT_EQ(kept->activeCartId, u"busy"_s);
  const Cart& back = kept->carts[0].cart;
  // Built anew, so the comparison does not share any lists with the cart that was kept.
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

  // Taking removes the copy from the file, so the same carts cannot be opened a second time.
  EXPECT_FALSE(again.take(u"user-cashier"_s, u"shop-hcm"_s)) << "taken once";
}

TEST_F(OpenCartsStoreTest, NothingToKeepRemovesTheCopyAndABrokenFileGivesNothing) {
  OpenCartsStore store(path());
  ASSERT_TRUE(store.keep(u"u"_s, u"s"_s, stateOf({{u"a"_s, busyCart()}}, u"a"_s)));
  // Keeping a state with nothing worth keeping still reports success, and it deletes the copy this
  // cashier had in this shop.
  ASSERT_TRUE(store.keep(u"u"_s, u"s"_s, stateOf({{u"b"_s, Cart::empty()}}, u"b"_s)));
  EXPECT_FALSE(store.take(u"u"_s, u"s"_s));

  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The key joins user and shop with the control character U+001F, written here as a JSON escape.
  // One empty line object is enough to refuse the whole copy, rather than give back a cart that
  // lacks a line.
  file.write("{\"u\\u001fs\": {\"carts\": [{\"id\": \"a\", \"cart\": {\"items\": [{}]}}]}}");
  file.close();
  EXPECT_FALSE(store.take(u"u"_s, u"s"_s)) << "a line without its product";
  // The form the release before wrote: one object of all copies.
  const Json earlier{
      {"u\x1fs",
       Json{{"activeCartId", "a"},
            {"carts",
             Json::array({Json{{"id", "a"}, {"cart", OpenCartsStore::encode(busyCart())}}})}}}};
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray::fromStdString(dumpJson(earlier)));
  // Closed before the store reads, because QFile buffers its writes.
  file.close();
  const auto fromEarlier = store.take(u"u"_s, u"s"_s);
  ASSERT_TRUE(fromEarlier);
  EXPECT_EQ(fromEarlier->carts.at(0).cart.note, busyCart().note);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("not json");
  file.close();
  EXPECT_FALSE(store.take(u"u"_s, u"s"_s));
  // Unreadable content does not stop the store from keeping and taking new copies next to it.
  EXPECT_TRUE(store.keep(u"u"_s, u"s"_s, stateOf({{u"a"_s, busyCart()}}, u"a"_s)));
  EXPECT_TRUE(store.take(u"u"_s, u"s"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // After the take only the unreadable text is left, now ended by a newline so that it stands on a
  // line of its own.
  EXPECT_EQ(file.readAll(), "not json\n") << "what could not be read is never dropped";
}

// Three cashiers' carts in one file: every damaged byte and every cut costs one copy at most,
// and only the copy whose bytes it hit; the copies read are whole, and a later write keeps the
// damaged bytes instead of replacing them.
TEST_F(OpenCartsStoreTest, DamageCostsTheCopyItHitsAlone) {
  // Five thousand safe writes: in memory where the machine has it, the table is about reading.
  QTemporaryDir memory(QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/zelmora-carts-XXXXXX"_s
                                                    : QDir::tempPath() + u"/carts-XXXXXX"_s);
  ASSERT_TRUE(memory.isValid());
  // Hides the fixture's path(), so everything in this test works in the directory chosen above.
  const auto path = [&] { return memory.filePath(u"open_carts.json"_s); };
  const QStringList users{u"user-a"_s, u"user-b"_s, u"user-c"_s};
  // The note carries the user's name, which serves both to find the copy's bytes in the file and
  // to check that the right cart came back.
  const auto stateFor = [](const QString& user) {
    Cart cart = busyCart();
    cart.note = u"note of "_s + user;
    return stateOf({{u"cart-"_s + user, cart}}, u"cart-"_s + user);
  };
  {
    // Scoped so that the writing store is gone before the file is read and altered.
    OpenCartsStore store(path());
    for (const QString& user : users) ASSERT_TRUE(store.keep(user, u"shop"_s, stateFor(user)));
  }
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray original = file.readAll();
  file.close();
  // Where each copy's line lies, found by its note.
  std::vector<std::pair<qsizetype, qsizetype>> lines;
  for (const QString& user : users) {
    const qsizetype at = original.indexOf(("note of " + user).toUtf8());
    ASSERT_GE(at, 0);
    // The start is just past the previous newline, or 0 for the first line, as lastIndexOf then
    // gives -1. The end is the position of the closing newline, which is not counted as part of
    // the copy.
    lines.emplace_back(original.lastIndexOf('\n', at) + 1, original.indexOf('\n', at));
  }
  // A failed ASSERT in here leaves only the lambda. The loops notice it through HasFailure.
  const auto write = [&](const QByteArray& bytes) {
    QFile out(path());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(bytes), bytes.size());
  };
  // Which copies come back, each checked whole.
  const auto takeAll = [&](OpenCartsStore& store) {
    // Taking removes copies, so the file is written anew before every round.
    std::vector<bool> back;
    for (const QString& user : users) {
      const auto kept = store.take(user, u"shop"_s);
      back.push_back(bool(kept));
      if (kept) {
        EXPECT_EQ(kept->carts.size(), 1u);
        EXPECT_EQ(kept->carts[0].cart.note, u"note of "_s + user);
        EXPECT_EQ(*kept->carts[0].cart.items, *busyCart().items);
      }
    }
    return back;
  };
  // The range is half open, so a hit on a newline belongs to no copy and must not cost one.
  const auto lostOnlyWhereHit = [&](const std::vector<bool>& back, qsizetype hit) {
    for (size_t k = 0; k < back.size(); ++k)
      if (!back[k])
        EXPECT_TRUE(hit >= lines[k].first && hit < lines[k].second) << "copy " << k << " lost";
  };

  const qsizetype bits = original.size() * 8;
  for (int flip = 0; flip < 1000; ++flip) {
    // Steps of 7919 bits spread the hits over the file and, as 7919 leaves 7 when divided by 8,
    // over every bit position. Flip 1 hits bit 7919, which is bit 7 of byte 989, as long as the
    // file is larger than that.
    const qsizetype bit = (flip * 7919LL) % bits;
    SCOPED_TRACE(testing::Message() << "bit " << bit);
    QByteArray damaged = original;
    damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
    write(damaged);
    OpenCartsStore store(path());
    // Another cashier signs out first: the write must not replace what it could not read.
    ASSERT_TRUE(store.keep(u"user-d"_s, u"shop"_s, stateFor(u"user-d"_s)));
    const std::vector<bool> back = takeAll(store);
    // One bit lies in one copy at most, so two of the three must always come back.
    EXPECT_GE(std::count(back.begin(), back.end(), true), 2);
    lostOnlyWhereHit(back, bit / 8);
    EXPECT_TRUE(store.take(u"user-d"_s, u"shop"_s));
    // Stops at the first failing position instead of repeating the failure for the rest.
    if (HasFailure()) break;
  }

  // Here the store reads the shortened file without writing first, so the result depends on
  // reading alone.
  for (qsizetype cut = 0; cut < original.size(); cut += 5) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    write(original.left(cut));
    OpenCartsStore store(path());
    const std::vector<bool> back = takeAll(store);
    // A copy counts as whole once its last byte is there, even without the newline. If its newline
    // is at 100, a cut at 100 returns the copy and a cut at 95 loses it.
    for (size_t k = 0; k < back.size(); ++k)
      EXPECT_EQ(back[k], lines[k].second <= cut) << "copy " << k;
    if (HasFailure()) break;
  }
}

// A writer killed at any moment of its writes leaves the old file or the new one, whole.
TEST_F(OpenCartsStoreTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  {
    OpenCartsStore store(path());
    // A second copy in the same file, which the writer has to carry through each of its rewrites.
    ASSERT_TRUE(store.keep(u"other"_s, u"shop"_s, stateOf({{u"o"_s, busyCart()}}, u"o"_s)));
  }
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    // The child reports each finished keep through this pipe, which tells the parent how far it
    // got.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    // The child never leaves this block: it loops until it is killed, or ends with _exit, which
    // skips destructors and so leaves the shared temporary directory alone.
    if (pid == 0) {
      ::close(fds[0]);
      OpenCartsStore store(path());
      for (int i = 0;; ++i) {
        Cart cart = busyCart();
        // The counter in the note identifies which write a file came from.
        cart.note = QString::number(i);
        if (!store.keep(u"writer"_s, u"shop"_s, stateOf({{u"w"_s, cart}}, u"w"_s))) _exit(3);
        // Sent only after keep has returned, so a number the parent reads stands for a write that
        // was complete.
        if (::write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
    }
    // Catches a failed fork, which returns -1. The parent then closes its copy of the write end;
    // with that still open, the reads after the kill would not see the end of the pipe and would
    // block.
    ASSERT_GT(pid, 0);
    ::close(fds[1]);
    int last = -1, value = 0;
    // The poll's limit of ten seconds keeps a stuck child from hanging the test. The runs wait for
    // reports 20, 27, 34, 41 and 48 before they kill.
    pollfd p{fds[0], POLLIN, 0};
    // Kill at a different point of a write in each run.
    while (last < 20 + run * 7 && poll(&p, 1, 10000) > 0 &&
           ::read(fds[0], &value, sizeof value) == sizeof value)
      last = value;
    // Reports sent before the kill may still be in the pipe, so the next loop drains them to make
    // `last` the final one.
    kill(pid, SIGKILL);
    while (::read(fds[0], &value, sizeof value) == sizeof value) last = value;
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child must have died by the signal. Exit code 3 would mean that a keep failed, 4 that a
    // report could not be written.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    ASSERT_GE(last, 20);

    OpenCartsStore store(path());
    const auto written = store.take(u"writer"_s, u"shop"_s);
    ASSERT_TRUE(written);
    const int note = written->carts.at(0).cart.note.toInt();
    // One past the last report is allowed, because the kill can fall between a finished keep and
    // its report. With 20 reported, the file may hold 20 or 21.
    EXPECT_TRUE(note == last || note == last + 1) << note << " read, " << last << " reported";
    ASSERT_TRUE(store.take(u"other"_s, u"shop"_s)) << "the copy the writer never touched";
    // The take above removed this copy, so it is put back for the next run.
    ASSERT_TRUE(store.keep(u"other"_s, u"shop"_s, stateOf({{u"o"_s, busyCart()}}, u"o"_s)));
  }
}

TEST_F(CartFixture, InitWithKeptCartsBringsThemBackInATypeTheShopOffers) {
  Cart toGo = busyCart();
  toGo.type = CartType::toGo;
  // The second kept cart is to-go, a type this shop does not offer.
  interactor->shop = shopAllowing(true, false, CartType::dineIn);  // no to-go any more
  InitCartEvent init;
  init.kept = {{u"first"_s, busyCart()}, {u"second"_s, toGo}};
  init.keptActiveId = u"second"_s;
  bloc->add(std::move(init));
  // Exactly the kept carts, with no empty one added beside them.
  ASSERT_EQ(bloc->state().carts->size(), 2u);
  EXPECT_EQ(bloc->activeCartId(), u"second"_s);
  // The active cart is the one kept as to-go. It is switched to dine-in, and its lines and note
  // stay.
  EXPECT_EQ(active().type, CartType::dineIn);
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_EQ(active().note, busyCart().note);

  InitCartEvent unknownActive;
  unknownActive.kept = {{u"only"_s, busyCart()}};
  // The id matches no kept cart, so the kept one becomes active instead of the holder pointing at
  // nothing.
  unknownActive.keptActiveId = u"gone"_s;
  bloc->add(std::move(unknownActive));
  EXPECT_EQ(bloc->activeCartId(), u"only"_s);
}

}  // namespace
}  // namespace zelmora::cart_test
