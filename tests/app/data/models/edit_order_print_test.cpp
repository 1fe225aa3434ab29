/*
 * Checks how the kitchen print work for an edited order is reduced to what really changed. A
 * preparation identity describes how a dish is made and yields a matching key, or none when it is
 * incomplete. Candidates pair an identity with a quantity and a print item, and the delta cancels
 * added against removed candidates that share a key. The last test covers recomputing a print
 * item's tax and total for a different quantity, as is needed once part of a line has been
 * cancelled.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/data/models/edit_order_print.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::qs;

EditOrderOptionGroupIdentity options(const char* id, std::vector<const char*> ids) {
  EditOrderOptionGroupIdentity group;
  group.id = qs(id);
  for (const char* o : ids) group.optionIds.push_back(qs(o));
  return group;
}

EditOrderPreparationIdentity dish(const char* productId) {
  EditOrderPreparationIdentity id;
  id.productId = qs(productId);
  id.productType = qs("simple");
  id.size = {qs("L"), true, true};
  id.optionGroups = {options("sugar", {"less", "warm"}), options("ice", {"none"})};
  EditOrderLinkedGroupIdentity toppings;
  toppings.id = qs("g1");
  toppings.children = {{qs("pearl"), {}, 2, {}}, {qs("jelly"), {}, 1, {}}};
  id.linkedGroups = {toppings};
  return id;
}

EditOrderPrintCandidate candidate(EditOrderPreparationIdentity identity, std::int64_t qty,
                                  const char* tag) {
  // The tag travels as the print item's id, so summary() can show which candidate survived and not
  // just how many units are left.
  OrderItemPrint item;
  item.id = qs(tag);
  return EditOrderPrintCandidate(std::move(identity), qty, item);
}

std::vector<std::pair<QString, std::int64_t>> summary(
    const std::vector<EditOrderPrintCandidate>& list) {
  std::vector<std::pair<QString, std::int64_t>> out;
  for (const auto& c : list) out.emplace_back(c.item().id.value_or(QString()), c.qty());
  return out;
}

TEST(EditOrderIdentity, TheKeyIgnoresTheOrderOfGroupsAndOptionsButNotTheirContent) {
  EditOrderPreparationIdentity reordered = dish("tea");
  std::reverse(reordered.optionGroups.begin(), reordered.optionGroups.end());
  // After the groups are reversed, index 1 is "sugar", the group with two options. Reversing
  // "ice", which has one, would prove nothing.
  std::reverse(reordered.optionGroups[1].optionIds.begin(),
               reordered.optionGroups[1].optionIds.end());
  std::reverse(reordered.linkedGroups[0].children.begin(),
               reordered.linkedGroups[0].children.end());
  // Without this check the next comparison would also pass if both keys were nullopt.
  ASSERT_TRUE(dish("tea").matchingKey());
  EXPECT_EQ(dish("tea").matchingKey(), reordered.matchingKey());

  struct Case {
    const char* name;
    std::function<void(EditOrderPreparationIdentity&)> change;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"another note", [](auto& i) { i.note = qs("hot"); }, true},
      {"another topping quantity", [](auto& i) { i.linkedGroups[0].children[0].qty = 3; }, true},
      {"another size", [](auto& i) { i.size.sizeId = qs("M"); }, true},
      {"blank product type", [](auto& i) { i.productType = qs(" "); }, false},
      {"unresolved size",
       [](auto& i) {
         i.size = {std::nullopt, false, false};
       },
       false},
      {"size that needs an id without one", [](auto& i) { i.size.sizeId = qs(""); }, false},
      {"blank option id", [](auto& i) { i.optionGroups[0].optionIds[0] = qs(""); }, false},
      {"topping of no units", [](auto& i) { i.linkedGroups[0].children[0].qty = 0; }, false},
  };
  // A complete change must give a different key, and an incomplete one must give no key at all, so
  // that a half-known dish is not matched with another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditOrderPreparationIdentity changed = dish("tea");
    c.change(changed);
    EXPECT_EQ(changed.isComplete(), c.complete);
    if (c.complete)
      EXPECT_NE(changed.matchingKey(), dish("tea").matchingKey());
    else
      EXPECT_EQ(changed.matchingKey(), std::nullopt);
  }
}

// Three teas were added and two removed, so two cancel. They are taken in list order: add-tea-1 is
// used up, add-tea-2 drops from 2 to 1, and void-tea disappears.
TEST(EditOrderPrintDelta, SidesCancelPerDishUpToTheSmallerQuantityInListOrder) {
  EditOrderPreparationIdentity unnamed = dish("cake");
  // Clearing the product id leaves the dish without a key. The unkeyed candidates on the two sides
  // have equal contents and quantities, yet both stay.
  unnamed.productId.reset();
  const auto delta = computeEditOrderPrintDelta(
      {candidate(dish("tea"), 1, "add-tea-1"), candidate(dish("tea"), 2, "add-tea-2"),
       candidate(unnamed, 1, "add-unkeyed")},
      {candidate(dish("tea"), 2, "void-tea"), candidate(dish("cake"), 1, "void-cake"),
       candidate(unnamed, 1, "void-unkeyed")});
  using Summary = std::vector<std::pair<QString, std::int64_t>>;
  EXPECT_EQ(summary(delta.added), (Summary{{qs("add-tea-2"), 1}, {qs("add-unkeyed"), 1}}));
  EXPECT_EQ(summary(delta.removed), (Summary{{qs("void-cake"), 1}, {qs("void-unkeyed"), 1}}));
  // A negative quantity is refused as soon as the candidate is built, before any delta is
  // computed.
  EXPECT_THROW(candidate(dish("tea"), -1, "negative"), std::invalid_argument);
}

TEST(EditOrderPrintDelta, AnEditedLatteNetsToWhatIsReallyNew) {
  const auto latte = [](std::vector<const char*> chosen) {
    EditOrderPreparationIdentity id;
    id.productId = qs("latte");
    id.productType = qs("simple");
    id.size = {qs("S1"), true, true};
    id.optionGroups = {options("T1", chosen)};
    return id;
  };
  EditOrderPreparationIdentity croissant;
  croissant.productId = qs("croissant");
  croissant.productType = qs("simple");
  using Summary = std::vector<std::pair<QString, std::int64_t>>;
  const std::vector<EditOrderPrintCandidate> removed = {
      candidate(latte({"O1", "O2"}), 2, "void-latte")};

  // The options O1 and O2 are listed in the opposite order but give the same key, so 3 added less
  // 2 removed leaves 1 latte to print.
  const auto delta = computeEditOrderPrintDelta(
      {candidate(latte({"O2", "O1"}), 3, "add-latte"), candidate(croissant, 1, "add-croissant")},
      removed);
  EXPECT_EQ(summary(delta.added), (Summary{{qs("add-latte"), 1}, {qs("add-croissant"), 1}}));
  EXPECT_TRUE(delta.removed.empty());

  // The note changes the key, so nothing cancels: all 3 noted lattes are printed as new and the 2
  // old ones as removed.
  EditOrderPreparationIdentity noted = latte({"O2", "O1"});
  noted.note = qs("less sweet");
  const auto withNote = computeEditOrderPrintDelta(
      {candidate(noted, 3, "add-latte"), candidate(croissant, 1, "add-croissant")}, removed);
  EXPECT_EQ(summary(withNote.added), (Summary{{qs("add-latte"), 3}, {qs("add-croissant"), 1}}));
  EXPECT_EQ(summary(withNote.removed), (Summary{{qs("void-latte"), 2}}));
}

// Only the line's own tax scales with the quantity. Of 3000, the toppings hold 1000, leaving 2000
// for 2 units, or 1000 a unit; for 3 units that is 3000 plus the unchanged 1000.
TEST(KitchenItemWithQuantity, RecomputesOwnTaxAndPriceForTheQuantity) {
  OrderItemPrint item;
  item.qty = 2;
  item.price = 10000;
  item.taxAmount = 3000;  // 1000 of it the toppings'
  LinkedProductPrint topping;
  topping.taxAmount = 1000;
  item.linkedProductGroups = {{qs("Toppings"), LinkedProductType::addons, {topping}}};
  struct Case {
    const char* name;
    std::optional<bool> flag;
    bool shop;
    double originPrice;
    double total;
  };
  // The first two rows set the line's flag against the shop's setting, and the flag wins. With the
  // flag on, the unit counts as 10000 + 1000 own tax, so 3 units make 33000. An origin price of 0
  // counts as none, while 12000 replaces the unit price with no tax added: 36000.
  const std::vector<Case> cases = {
      {"prices include tax by the line's flag", true, false, 0, 33000},
      {"prices without tax", false, true, 0, 30000},
      {"the shop's setting without a flag", std::nullopt, true, 0, 33000},
      {"the origin price wins", true, false, 12000, 36000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderItemPrint given = item;
    given.isPriceIncludedTax = c.flag;
    given.originPrice = c.originPrice;
    const OrderItemPrint out = kitchenItemWithQuantity(given, 3, c.shop);
    EXPECT_EQ(out.qty, 3);
    EXPECT_DOUBLE_EQ(out.taxAmount, 4000);  // 3 × 1000 own + 1000 toppings
    EXPECT_DOUBLE_EQ(out.total, c.total);
  }
}

}  // namespace
}  // namespace zelmora
