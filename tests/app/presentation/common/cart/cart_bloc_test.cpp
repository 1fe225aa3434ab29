/*
 * Drives the cart bloc through its events and checks the carts that result: merging and replacing
 * lines, quantity limits, order types, switching and clearing carts, ticket checks and catalogue
 * changes. Tests send events with addLine or bloc->add and read the outcome from active(), lines()
 * and the bloc's state, while the fake interactor answers server calls and the fake catalogue
 * pushes product lists. Effects are read as soon as add returns, except where a gate holds an
 * answer back. Within a test the carts and the active id carry over from one event to the next, so
 * the order of events matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/app/presentation/common/cart/cart_fakes.h"

namespace zelmora::cart_test {
namespace {

// The id doubles as the label in upper case, so "l" gives a size labelled "L".
ProductSize size(const char* id, double price, bool selected) {
  ProductSize s;
  s.id = qs(id);
  s.size = qs(id).toUpper();
  s.price = price;
  s.isSelected = selected;
  return s;
}

// Exactly one of the two options is selected; flipping the argument moves the choice and leaves
// everything else equal.
ProductOptionType options(bool firstSelected) {
  ProductOption a, b;
  a.id = qs("o1");
  a.optionId = qs("o1");
  a.name = qs("Less sugar");
  a.isSelected = firstSelected;
  b.id = qs("o2");
  b.optionId = qs("o2");
  b.name = qs("No ice");
  b.isSelected = !firstSelected;
  ProductOptionType type;
  type.id = qs("ot1");
  type.optionTypeId = qs("ot1");
  type.name = qs("Sugar");
  type.productOptions = std::vector<ProductOption>{a, b};
  return type;
}

// A configured drink: a size, an option and a note.
Product drink() {
  // Each call builds an equal line, so a test can take two drinks, change one field and know that
  // nothing else differs.
  Product p = line("tea", 30000);
  p.productSizes = {size("s", 30000, false), size("l", 35000, true)};
  p.productOptionTypes = {options(true)};
  p.note = qs("hot");
  return p;
}

// Compares an unchanged drink with one that has a single change, to pin down which fields decide
// whether two lines are the same item.
TEST(CartMerge, LinesMergeExactlyWhenTheyDifferOnlyInLineStateAndAmounts) {
  struct Case {
    const char* name;
    std::function<void(Product&)> change;
    bool merges;
  };
  const std::vector<Case> cases = {
      {"identical", [](Product&) {}, true},
      {"quantity, line id and amounts",
       [](Product& p) {
         // None of these fields takes part in the comparison, the description included, although
         // it is neither line state nor an amount.
         p.quantity = 3;
         p.uuid = qs("another-line");
         p.totalPrice = 1;
         p.priceWithoutDiscount = 2;
         p.taxAmount = 3;
         p.description = qs("other text");
       },
       true},
      {"billing log only",
       [](Product& p) {
         // Metadata that is default apart from its log does not keep the lines apart.
         p.metaData = BillableProductMetadata{};
         p.metaData->log = BillableMetadataLog{};
       },
       true},
      {"note", [](Product& p) { p.note = qs("cold"); }, false},
      {"chosen size",
       [](Product& p) {
         // Only the selection moves from "l" to "s"; the line's price is left alone, so the chosen
         // size by itself must prevent the merge.
         p.productSizes[0].isSelected = true;
         p.productSizes[1].isSelected = false;
       },
       false},
      {"chosen option", [](Product& p) { p.productOptionTypes = {options(false)}; }, false},
      {"manual discount",
       [](Product& p) { p.manualDiscount = DiscountModel{.id = qs("m1"), .price = 100}; }, false},
      {"catalogue id", [](Product& p) { p.id = qs("coffee"); }, false},
      {"seat", [](Product& p) { p.seat = 2; }, false},
  };
  for (const Case& c : cases) {
    // A fresh drink for each case, so changes do not pile up.
    Product other = drink();
    c.change(other);
    EXPECT_EQ(CartBloc::compareProducts(drink(), other), c.merges) << c.name;
  }
}

TEST_F(CartFixture, AddingAnEqualLineRaisesTheQuantityOfTheFirstInPlace) {
  ASSERT_EQ(addLine(drink()), qs("none"));
  ASSERT_EQ(addLine(line("cake", 20000)), qs("none"));
  const QString firstId = *lines()[0].uuid;
  // A UUID written as text without braces: 32 hex digits and 4 hyphens.
  EXPECT_EQ(firstId.size(), 36);

  Product again = drink();
  again.quantity = 2;
  again.uuid = qs("carried-over");  // a new line always gets its own id
  ASSERT_EQ(addLine(again), qs("none"));
  ASSERT_EQ(lines().size(), 2u);
  // 1 from the first add plus 2 from this one; the merged line keeps its first id and its place
  // before the cake.
  EXPECT_EQ(lines()[0].quantity, 3);
  EXPECT_EQ(lines()[0].uuid, firstId);

  Product cold = drink();
  cold.note = qs("cold");
  // The same id as on the merged add, now on a line that does not merge: it must be replaced here,
  // or two lines could end up sharing an id.
  cold.uuid = qs("carried-over");
  ASSERT_EQ(addLine(cold), qs("none"));
  ASSERT_EQ(lines().size(), 3u);
  EXPECT_NE(lines()[2].uuid, qs("carried-over"));
  EXPECT_NE(lines()[2].uuid, firstId);
}

TEST_F(CartFixture, ReconfiguringALineIntoAnotherMergesThemAndDropsTheEditedOne) {
  addLine(drink());
  Product cold = drink();
  cold.note = qs("cold");
  cold.quantity = 2;
  addLine(cold);
  addLine(line("cake", 20000));
  ASSERT_EQ(lines().size(), 3u);
  const QString keptId = *lines()[0].uuid;

  // The copy keeps its line id, and that id tells the cart which line is being edited when addLine
  // is called with true.
  Product edited = lines()[1];
  edited.note = qs("hot");
  ASSERT_EQ(addLine(edited, true), qs("none"));
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0].uuid, keptId);
  // The kept line had 1 and the edited one 2. The cake moving up to index 1 shows that the edited
  // line is gone.
  EXPECT_EQ(lines()[0].quantity, 3);
  EXPECT_EQ(lines()[1].id, qs("cake"));

  // Re-configured without an equal line: it replaces itself where it stands.
  Product renamed = lines()[0];
  // No other line has this note, so there is nothing to merge with, and the line keeps its id and
  // position.
  renamed.note = qs("extra hot");
  addLine(renamed, true);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0].note, qs("extra hot"));
  EXPECT_EQ(lines()[0].uuid, keptId);
}

TEST_F(CartFixture, QuantitiesOutsideOneToTheBoundAreRefusedNotWrapped) {
  // One below the bound, so adding 1 more would still fit, while the 2 added next would give the
  // bound plus 1.
  addLine(line("cake", 20000, kMaxLineQuantity - 1));
  const Cart before = active();

  EXPECT_EQ(addLine(line("cake", 20000, 2)), qs("error")) << "the merge would pass the bound";
  EXPECT_EQ(addLine(line("tea", 30000, 0)), qs("error"));
  EXPECT_EQ(addLine(line("tea", 30000, -4)), qs("error"));
  // No tea line is in the cart to merge with, so this quantity has to be refused on its own,
  // before any sum could overflow.
  Product overflow = line("tea", 30000, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(addLine(overflow), qs("error"));
  Product zero = lines()[0];
  // Reducing to 0 is refused and does not count as removing the line; RemoveItemCartEvent is there
  // for that.
  zero.quantity = 0;
  bloc->add(ReduceItemCartEvent{zero, std::nullopt});
  EXPECT_EQ(active(), before);

  Product one = lines()[0];
  // The event carries the new quantity, not a difference: the line goes from just below the bound
  // straight to 1, the lowest value allowed.
  one.quantity = 1;
  bloc->add(ReduceItemCartEvent{one, std::nullopt});
  EXPECT_EQ(lines()[0].quantity, 1);
}

TEST_F(CartFixture, TimeBilledServicesNeedDineIn) {
  // Starts from to-go, so the switch to dine-in made by adding the service can be seen.
  bloc->add(UpdateCartTypeEvent{CartType::toGo});
  Product service = line("karaoke", 0);
  service.type = ProductType::billable;
  ASSERT_EQ(addLine(service), qs("none"));
  EXPECT_EQ(active().type, CartType::dineIn);
  ASSERT_TRUE(lines()[0].metaData);
  // Started now, whole minutes, in UTC.
  const DateTime start = *lines()[0].metaData->startTime;
  EXPECT_TRUE(start.isUtc());
  // 60,000,000 microseconds are one minute. A service started at 10:15:42 is stored as 10:15:00,
  // which is 42 seconds back and within the limit checked next.
  EXPECT_EQ(start.microsecondsSinceEpoch() % 60'000'000, 0);
  EXPECT_LE(settings->clock.nowMicroseconds() - start.microsecondsSinceEpoch(), 60'000'000);
  EXPECT_TRUE(bloc->checkBillableProcessing(qs("karaoke")));

  // This shop allows to-go only, so the cart cannot switch to dine-in and the service is refused
  // instead.
  interactor->shop = shopAllowing(false, true, CartType::toGo);
  bloc->add(InitCartEvent{});
  EXPECT_EQ(addLine(service), qs("service_not_support_togo"));
  EXPECT_TRUE(lines().empty());
}

TEST_F(CartFixture, InitTakesTheShopsOrderTypes) {
  struct Case {
    const char* name;
    bool dineIn, toGo;
    std::optional<CartType> byDefault;
    std::vector<CartType> types;
  };
  // The default comes first when the shop allows it. Otherwise the allowed type is used, as with
  // to-go only and a dine-in default; with neither allowed, dine-in remains, and with no default
  // dine-in leads.
  const std::vector<Case> cases = {
      {"both, to-go default", true, true, CartType::toGo, {CartType::toGo, CartType::dineIn}},
      {"only to-go", false, true, CartType::dineIn, {CartType::toGo}},
      {"neither", false, false, CartType::toGo, {CartType::dineIn}},
      {"no default", true, true, std::nullopt, {CartType::dineIn, CartType::toGo}},
  };
  for (const Case& c : cases) {
    // Adds a further cart first, so the single cart after the init shows that the earlier ones
    // were dropped.
    bloc->add(CreateNewCartEvent{});
    interactor->shop = shopAllowing(c.dineIn, c.toGo, c.byDefault);
    bloc->add(InitCartEvent{});
    EXPECT_EQ(bloc->state().types, c.types) << c.name;
    EXPECT_EQ(bloc->state().typeDefault, c.types.front()) << c.name;
    ASSERT_EQ(bloc->state().carts->size(), 1u) << c.name << ": earlier carts are dropped";
    EXPECT_EQ(active().type, c.types.front()) << c.name;
    EXPECT_EQ(bloc->activeCartId(), bloc->state().carts->front().id);
  }
}

TEST_F(CartFixture, ClearingAndRemovingCartsLeaveTheLastCartActive) {
  addLine(line("a", 100));
  const QString first = bloc->activeCartId();
  bloc->add(CreateNewCartEvent{});
  const QString second = bloc->activeCartId();
  bloc->add(CreateNewCartEvent{});
  const QString third = bloc->activeCartId();
  bloc->add(UpdateActiveCardIdEvent{second});
  EXPECT_TRUE(lines().empty());

  // Removes the second cart, the active one. The first and third remain, and the third becomes
  // active as the last in the list.
  bloc->add(ClearCartEvent{});
  ASSERT_EQ(bloc->state().carts->size(), 2u);
  EXPECT_EQ(bloc->activeCartId(), third);

  // Removing a parked cart moves the active one to the last cart too.
  bloc->add(UpdateActiveCardIdEvent{first});
  bloc->add(RemoveCardEvent{third});
  // Only the first cart is left, so it is also the last one, and its line is still there.
  EXPECT_EQ(bloc->activeCartId(), first);
  EXPECT_EQ(lines().size(), 1u);

  // Clearing the only cart puts an empty one with a new id in its place, so the list still holds a
  // cart.
  bloc->add(ClearCartEvent{});
  ASSERT_EQ(bloc->state().carts->size(), 1u);
  EXPECT_NE(bloc->activeCartId(), first);
  EXPECT_TRUE(lines().empty());

  // An id that names no cart shows the empty cart.
  bloc->add(UpdateActiveCardIdEvent{qs("nowhere")});
  EXPECT_EQ(active(), Cart::empty());
}

TEST_F(CartFixture, ToGoDropsTableAndTicketAndDineInDoesNotRestoreThem) {
  bloc->add(UpdateTableEvent{table("t1")});
  // The callback may be null; the number is stored all the same.
  bloc->add(CheckUniqueTicketEvent{42, nullptr});
  ASSERT_EQ(active().ticketNumber, 42);
  ASSERT_EQ(bloc->crrTable(), table("t1"));

  bloc->add(UpdateCartTypeEvent{CartType::toGo});
  EXPECT_EQ(active().selectedTable, std::nullopt);
  EXPECT_EQ(active().ticketNumber, std::nullopt);
  EXPECT_TRUE(bloc->invalidTogo());

  // A number asked for while the cart is to-go does not follow it back to dine-in either.
  bloc->add(CheckUniqueTicketEvent{43, nullptr});
  bloc->add(UpdateCartTypeEvent{CartType::dineIn});
  EXPECT_EQ(active().ticketNumber, std::nullopt);
  EXPECT_EQ(active().selectedTable, std::nullopt);
  EXPECT_TRUE(bloc->invalidDineIn());
}

TEST_F(CartFixture, TicketChecksReportTakenNumbersAndStoreOnTheirOwnCart) {
  // Success is reported as nullopt, so the variable starts with a text to tell success from a
  // callback that never ran.
  std::optional<QString> outcome = qs("not called");
  const auto record = [&](std::optional<QString> e) { outcome = e; };
  // The request succeeds but its data is false, meaning the number is taken: the caller gets an
  // error and the cart stores nothing.
  interactor->ticketAnswer = [] { return BaseResponse<bool>{.data = false, .isSuccess = true}; };
  bloc->add(CheckUniqueTicketEvent{7, record});
  EXPECT_EQ(outcome, qs("error"));
  EXPECT_EQ(active().ticketNumber, std::nullopt);
  ASSERT_EQ(interactor->ticketChecks.size(), 1u);
  EXPECT_EQ(interactor->ticketChecks[0].shopId, qs("shop-1"));

  interactor->ticketAnswer = [] { return BaseResponse<bool>{.data = true, .isSuccess = true}; };
  CoroGate gate;
  // Gates are matched by call number: the first call, already made for ticket 7, had none, and the
  // second waits here until the gate opens.
  interactor->ticketGates.byCall = {nullptr, &gate};
  const QString asked = bloc->activeCartId();
  bloc->add(CheckUniqueTicketEvent{8, record});
  // Changes the active cart while the check for ticket 8 is still waiting, so the answer must go
  // to the cart that asked, not to the one active when it arrives.
  bloc->add(CreateNewCartEvent{});
  gate.open();
  EXPECT_EQ(outcome, std::nullopt);
  EXPECT_EQ(active().ticketNumber, std::nullopt) << "the cart active now did not ask";
  EXPECT_EQ(bloc->state().cartById(asked)->ticketNumber, 8);

  interactor->ticketAnswer = []() -> BaseResponse<bool> {
    // A refusal arrives as an exception, and the message in its body is what the caller gets.
    throw serverRefusal(R"({"message":"ticket_number_is_duplicated"})");
  };
  bloc->add(CheckUniqueTicketEvent{9, record});
  EXPECT_EQ(outcome, qs("ticket_number_is_duplicated"));
}

TEST_F(CartFixture, CatalogueChangesRemoveLinesOfHiddenProductsFromEveryCart) {
  addLine(line("tea", 100));
  addLine(line("cake", 200));
  bloc->add(CreateNewCartEvent{});
  addLine(line("cake", 200));
  const auto parkedId = bloc->state().carts->front().id;

  Product tea = line("tea", 999);  // kept lines are not refreshed
  Product cake = line("cake", 200);
  cake.visibility = ItemVisibilityEnum::hidden;
  // The cake is still listed but hidden, which removes its lines from the active cart and from the
  // parked one.
  catalogue->push({tea, cake});
  EXPECT_TRUE(lines().empty());
  const Cart* parked = bloc->state().cartById(parkedId);
  ASSERT_EQ(parked->items->size(), 1u);
  EXPECT_EQ((*parked->items)[0].id, qs("tea"));
  EXPECT_EQ((*parked->items)[0].totalPrice, 100);

  // A list that removes nothing publishes nothing.
  const size_t published = states.size();
  catalogue->push({tea});
  EXPECT_EQ(states.size(), published);

  // Products missing from the list are treated like hidden ones, so an empty list empties the
  // carts.
  catalogue->push({});
  EXPECT_TRUE(bloc->state().cartById(parkedId)->items->empty());
}

// Lists share their line objects, so a change should build new objects only for the lines it
// touches. The test compares pointers for that, and values to see that lists handed out earlier
// did not change.
TEST_F(CartFixture, AChangedLineIsReplacedAndTheOtherLinesStayTheSameObjects) {
  const char* ids[] = {"p0", "p1", "p2", "p3", "p4"};
  struct Case {
    const char* name;
    std::function<void(const SharedItems<Product>&)> change;  // given the lines before it
    std::size_t size;                                         // lines after it
    std::size_t fresh;  // lines after it that the earlier list does not hold
  };
  const std::vector<Case> cases = {
      {"a merging add", [&](const SharedItems<Product>&) { addLine(line("p2", 300)); }, 5, 1},
      {"a new line", [&](const SharedItems<Product>&) { addLine(line("p5", 900)); }, 6, 1},
      {"a quantity change",
       [&](const SharedItems<Product>& before) {
         Product changed = before[1];
         changed.quantity = 7;
         bloc->add(ReduceItemCartEvent{changed, std::nullopt});
       },
       5, 1},
      {"a remove",
       [&](const SharedItems<Product>& before) { bloc->add(RemoveItemCartEvent{before[3]}); }, 4,
       0},
      {"a line reconfigured into another",
       [&](const SharedItems<Product>& before) {
         // The content of p0 under the id of p4 is p4 reconfigured into p0: the two merge into one
         // new object and p4 goes, leaving 4 lines.
         Product edited = before[0];
         edited.uuid = before[4].uuid;
         edited.quantity = 2;
         addLine(edited, true);
       },
       4, 1},
      {"a catalogue change hiding one product",
       [&](const SharedItems<Product>&) {
         // p2 is missing from the list and so removed. The prices of 0 do not matter, as kept
         // lines are not refreshed.
         catalogue->push({line("p0", 0), line("p1", 0), line("p3", 0), line("p4", 0)});
       },
       4, 0},
  };
  for (const Case& c : cases) {
    bloc->add(ClearCartEvent{});
    // Prices run from 100 for p0 to 500 for p4, so the merging add above offers p2 at the 300 it
    // already has.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(addLine(line(ids[i], 100.0 * (i + 1))), qs("none"));
    const CartState earlier = bloc->state();
    // Holding the old list keeps its objects alive, so a new line cannot take the place in memory
    // of a freed one and pass for it in the pointer checks.
    const SharedItemList<Product> before = active().items;
    // A copy by value, needed because the shared list would change along with any line edited in
    // place.
    const std::vector<Product> snapshot = before->toVector();

    c.change(*before);
    const SharedItemList<Product> after = active().items;
    ASSERT_EQ(after->size(), c.size) << c.name;
    const auto& held = before->items();
    std::size_t fresh = 0;
    for (const auto& item : after->items())
      if (std::find(held.begin(), held.end(), item) == held.end()) ++fresh;
    EXPECT_EQ(fresh, c.fresh) << c.name;
    // A line the change left as it was is the very object the earlier list holds.
    for (const auto& item : held)
      for (const auto& now : after->items())
        if (now->uuid == item->uuid && *now == *item) EXPECT_EQ(now.get(), item.get()) << c.name;
    // What was handed out before still reads as it did.
    EXPECT_EQ(earlier.activeCart().items.get(), before.get()) << c.name;
    EXPECT_TRUE(before->toVector() == snapshot) << c.name;
    EXPECT_FALSE(bloc->state() == earlier) << c.name;
  }
}

TEST_F(CartFixture, EqualStatesAreNotPublished) {
  bloc->add(UpdateNoteEvent{qs("by the window")});
  // A published state adds an entry to states, so an equal count means that listeners heard
  // nothing.
  const size_t published = states.size();
  bloc->add(UpdateNoteEvent{qs("by the window")});
  bloc->add(UpdateSeatEvent{3});
  bloc->add(UpdateActiveCardIdEvent{bloc->activeCartId()});
  EXPECT_EQ(states.size(), published);
}

TEST_F(CartFixture, EditCartsAreKeptApartFromSaleCarts) {
  addLine(line("tea", 100));
  const QString sale = bloc->activeCartId();
  bloc->add(CreateNewCartVoidEvent{.id = qs("edit-1"),
                                   .type = CartType::toGo,
                                   .numOfPeople = 3,
                                   .ticketNumber = 5,
                                   .note = qs("rush")});
  EXPECT_EQ(bloc->activeCartId(), qs("edit-1"));
  EXPECT_TRUE(active().isEdit);
  EXPECT_EQ(active().ticketNumber, 5);
  EXPECT_EQ(active().note, qs("rush"));
  bloc->add(CreateNewCartVoidEvent{.id = qs("edit-2")});

  // Takes away only the edit cart named. The sale cart and edit-2 remain, which gives the 2 carts
  // below.
  bloc->add(ClearAllCartVoidEvent{qs("edit-1")});
  EXPECT_EQ(bloc->activeCartId(), qs("edit-2")) << "the active id stays while it names a cart";
  EXPECT_EQ(bloc->state().carts->size(), 2u);

  // Without an id all edit carts go. The active id then names no cart, so the sale cart becomes
  // active again with its line untouched.
  bloc->add(ClearAllCartVoidEvent{std::nullopt});
  ASSERT_EQ(bloc->state().carts->size(), 1u);
  EXPECT_EQ(bloc->activeCartId(), sale);
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(CartFixture, ClearingATableOrderKeepsTableAndGuests) {
  bloc->add(UpdateTableEvent{table("t3")});
  bloc->add(EditNumOfPeopleEvent{4});
  addLine(line("tea", 100));
  bloc->add(UpdateNoteEvent{qs("birthday")});
  // The lines and the note belong to the order and are cleared; the table and the guest count
  // belong to the people still seated and stay.
  bloc->add(ClearTableOrderCartEvent{});
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(active().selectedTable, table("t3"));
  EXPECT_EQ(active().numOfPeople, 4);
  EXPECT_EQ(active().note, QString());
  EXPECT_EQ(bloc->state().status, CartStatus::initial);
}

}  // namespace
}  // namespace zelmora::cart_test
