/*
 * Checks the rules for product options and linked product groups: the order of their lists, when a
 * selection is full or valid, and what reaches the JSON and the order. The two helpers at the top
 * turn a list of names into JSON and back, so that one table of orderings can drive both model
 * types. A third helper builds a group from its limits and a list of quantities, and the rule
 * tests read everything from that. Selection is state held in the entries themselves: isSelected
 * on an option, and a quantity above zero on a linked product. The rule methods recount it from
 * there.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/data/models/linked_product_group.h"
#include "app/data/models/model_texts.h"
#include "app/data/models/product_option.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// A nullopt produces an object with no "name" key at all, which is how the tables below express an
// unnamed entry.
Json namedList(const std::vector<std::optional<const char*>>& names) {
  Json list = Json::array();
  for (const auto& name : names) {
    Json item = Json::object();
    if (name) item["name"] = *name;
    list.push_back(item);
  }
  return list;
}

template <class T>
std::vector<std::string> namesOf(const std::vector<T>& items) {
  std::vector<std::string> out;
  for (const T& item : items) out.push_back(item.name ? item.name->toStdString() : "<none>");
  return out;
}

// Names are compared as numbers when all of them read as whole numbers, and as text otherwise. So
// 2, 10, 1 becomes 1, 2, 10, but adding "Extra" gives 1, 10, 2, Extra, because as text "10" comes
// before "2". Signs and surrounding spaces still count as numeric, as in -2, +5, 7. Text order is
// case-sensitive, which puts "B" before "a", and an unnamed entry comes first.
TEST(CatalogueOrderTest, OptionsAndLinkedProductsKeepTheFixedOrder) {
  using Names = std::vector<std::optional<const char*>>;
  const struct {
    Names sent;
    std::vector<std::string> kept;
  } cases[] = {
      {{"10", "9", "1"}, {"1", "9", "10"}},
      {{"10", "9", "A"}, {"10", "9", "A"}},
      {{"b", "B", "a"}, {"B", "a", "b"}},
      {{"2", "10", "1"}, {"1", "2", "10"}},
      {{"2", "10", "1", "Extra"}, {"1", "10", "2", "Extra"}},
      {{"3", std::nullopt, "1"}, {"<none>", "1", "3"}},
      {{" 7 ", "+5", "-2"}, {"-2", "+5", " 7 "}},
      {{"5", "1.5"}, {"1.5", "5"}},
      {{"99999999999999999999", "1"}, {"1", "99999999999999999999"}},  // too big: text order
      {{"Đá", "Zen"}, {"Zen", "Đá"}},
  };
  // Each row runs through both decoders, since options and linked products must follow the same
  // order.
  for (const auto& c : cases) {
    Json type = Json::object();
    type["productOptions"] = namedList(c.sent);
    EXPECT_EQ(namesOf(*ProductOptionType::fromJson(type).productOptions), c.kept);

    Json group = Json::object();
    group["linkedProducts"] = namedList(c.sent);
    EXPECT_EQ(namesOf(LinkedProductGroup::fromJson(group).linkedProducts), c.kept);
  }
}

// Sorting is not limited to decoding. The copying methods sort as well, so a list that was
// assigned directly is put in order by the next such copy.
TEST(CatalogueOrderTest, CopiesSortAgain) {
  std::vector<ProductOption> options(3);
  options[0].name = qs("3");
  options[1].name = qs("1");
  options[2].name = qs("2");
  EXPECT_EQ(namesOf(*ProductOptionType{}.withOptions(options).productOptions),
            (std::vector<std::string>{"1", "2", "3"}));

  std::vector<LinkedProduct> entries(2);
  entries[0].name = qs("b");
  entries[1].name = qs("a");
  LinkedProductGroup group;
  EXPECT_EQ(namesOf(group.withLinkedProducts(entries).linkedProducts),
            (std::vector<std::string>{"a", "b"}));
  group.linkedProducts = entries;  // assigned out of order on purpose
  EXPECT_EQ(namesOf(group.copyWithoutMetadata().linkedProducts),
            (std::vector<std::string>{"a", "b"}));
}

TEST(ProductOptionTypeTest, CodecKeepsLineStateOutOfJson) {
  const char* text =
      R"({"id":"ot1","productId":"p1","optionTypeId":"c1","name":"Milk","isMultiChoice":false,)"
      R"("productOptions":[{"id":"o1","productOptionTypeId":"ot1","optionId":"x","name":"Oat"}],)"
      R"("maximum":1})";
  ProductOptionType type = ProductOptionType::fromJson(parseJson(text));
  // Selection and visibility of an option belong to the cart line. Changing them below must leave
  // this output exactly the same.
  EXPECT_EQ(dumpJson(type.toJson()), text);
  (*type.productOptions)[0].isSelected = true;
  (*type.productOptions)[0].visibility = ItemVisibilityEnum::unavailable;
  EXPECT_EQ(dumpJson(type.toJson()), text);
  // The order request takes only the id and name from the option, although the selection was
  // changed just above.
  EXPECT_EQ((*type.productOptions)[0].orderRequest(), (OptionRequest{qs("o1"), qs("Oat")}));

  const ProductOptionType empty = ProductOptionType::fromJson(parseJson(R"({"maximum":2.7})"));
  EXPECT_FALSE(empty.productOptions);  // null stays none
  EXPECT_FALSE(empty.isMultiChoice);
  // A fractional maximum loses its fraction, so 2.7 becomes 2 and is not rounded up to 3.
  EXPECT_EQ(empty.maximum, 2);
  EXPECT_EQ(
      decodeFailure([] { ProductOptionType::fromJson(parseJson(R"({"productOptions":{}})")); }),
      "type at productOptions");
}

// A single choice with options needs exactly one selected, and maxChoice stays false for it even
// when a maximum is set. A multi choice is full once the selected count reaches the maximum and
// invalid once it passes it: with a maximum of 2, two selected is full and valid, three is full
// and invalid. Without a maximum it is never full.
TEST(ProductOptionTypeTest, SelectionRules) {
  const struct {
    bool multi;
    std::optional<std::int64_t> maximum;
    int options;
    int selected;
    bool maxChoice;
    bool valid;
  } cases[] = {
      {false, std::nullopt, 3, 0, false, false},  // single choice needs one
      {false, std::nullopt, 3, 1, false, true},
      {false, 1, 3, 2, false, false},
      {true, std::nullopt, 3, 0, false, true},  // multi choice may choose none
      {true, 2, 3, 1, false, true},
      {true, 2, 3, 2, true, true},
      {true, 2, 3, 3, true, false},
      {true, 0, 3, 0, true, true},
      {true, 2, 0, 0, false, true},  // no options: always complete
      {false, std::nullopt, 0, 0, false, true},
  };
  for (const auto& c : cases) {
    ProductOptionType type;
    type.isMultiChoice = c.multi;
    type.maximum = c.maximum;
    // This creates the list with that many default options. A count of 0 gives an empty list,
    // which is not the same as no list; that case is checked after the loop.
    type.productOptions.emplace(c.options);
    // Rows must not select more than they have options, because the index is not checked.
    for (int i = 0; i < c.selected; ++i) (*type.productOptions)[i].isSelected = true;
    EXPECT_EQ(type.maxChoice(), c.maxChoice) << c.multi << " " << c.selected;
    EXPECT_EQ(type.validate(), c.valid) << c.multi << " " << c.selected;
  }
  EXPECT_TRUE(ProductOptionType{}.validate());  // option list none
}

// Hidden and unavailable both count as invalid. Types such as simple have no title and give an
// empty string, while log text uses the enumerator's own spelling.
TEST(CatalogueEnumTest, InvalidAndTitles) {
  EXPECT_FALSE(invalid(ItemVisibilityEnum::visible));
  EXPECT_TRUE(invalid(ItemVisibilityEnum::hidden));
  EXPECT_TRUE(invalid(ItemVisibilityEnum::unavailable));
  {
    test::ScopedLanguage vi("vi");
    EXPECT_EQ(title(ProductType::billable), qs("Dịch vụ"));
    EXPECT_EQ(title(ProductType::bundle), qs("Combo"));
  }
  test::ScopedLanguage en("en");
  EXPECT_EQ(title(ProductType::billable), qs("Service"));
  EXPECT_EQ(title(ProductType::simple), QString());
  EXPECT_EQ(logText(ProductType::gift_card), qs("ProductType.gift_card"));
  EXPECT_EQ(logText(LinkedProductType::modifiers), qs("LinkedProductType.modifiers"));
}

// Builds one linked product per quantity, in the given order, so tests can address them by index.
// A quantity of 0 is an entry that is offered but not chosen.
LinkedProductGroup group(LinkedProductType type, std::optional<std::int64_t> maxTopping,
                         std::int64_t minTopping, bool required,
                         const std::vector<std::int64_t>& quantities) {
  LinkedProductGroup g;
  g.type = type;
  g.maxTopping = maxTopping;
  g.minTopping = minTopping;
  g.required = required;
  for (std::int64_t q : quantities) {
    LinkedProduct entry;
    entry.quantity = q;
    g.linkedProducts.push_back(entry);
  }
  return g;
}

// The two "full" checks count differently. The topping check counts chosen entries, the combo
// check adds up quantities: with 3 and 0 against a maximum of 2, one entry is not full, but a
// total of 3 is.
TEST(LinkedGroupRulesTest, LimitsAndValidation) {
  constexpr auto addons = LinkedProductType::addons;
  constexpr auto modifiers = LinkedProductType::modifiers;
  // Despite its name, minTopping acts as the upper limit for a single entry in validateSelection,
  // so 3 and 0 with a value of 2 is rejected while 2 and 1 passes. A valid combo also needs its
  // total to equal maxTopping: 2+1 meets a maximum of 3, 1+1 does not. The plain validate only
  // objects to a required group with nothing chosen.
  const struct {
    const char* what;
    LinkedProductGroup g;
    bool toppingsFull, comboFull, valid, selectionValid, comboValid;
  } cases[] = {
      {"modifiers ignore every limit", group(modifiers, 0, 0, true, {5, 0}), false, false, true,
       true, true},
      {"max 0 is full at once", group(addons, 0, 0, false, {}), true, true, true, true, true},
      {"no max is never full", group(addons, std::nullopt, 9, false, {4, 4}), false, false, true,
       true, false},
      {"one chosen of max 2", group(addons, 2, 3, false, {3, 0}), false, true, true, true, false},
      {"two chosen of max 2", group(addons, 2, 1, false, {1, 1}), true, true, true, true, true},
      {"combo 2+1 of 3, at most 2 each", group(addons, 3, 2, false, {2, 1}), false, true, true,
       true, true},
      {"combo 3+0: one entry above 2", group(addons, 3, 2, false, {3, 0}), false, true, true, false,
       false},
      {"combo 1+1: total 2 of 3", group(addons, 3, 2, false, {1, 1}), false, false, true, true,
       false},
      {"no minTopping: only nothing chosen", group(addons, 0, 0, false, {1}), true, true, true,
       false, false},
      {"required and nothing chosen", group(addons, 2, 1, true, {0, 0}), false, false, false, true,
       false},
      {"optional and nothing chosen", group(addons, 2, 1, false, {0, 0}), false, false, true, true,
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.g.maxToppingSelection(), c.toppingsFull) << c.what;
    EXPECT_EQ(c.g.maxToppingComboSelection(), c.comboFull) << c.what;
    EXPECT_EQ(c.g.validate(), c.valid) << c.what;
    EXPECT_EQ(c.g.validateSelection(), c.selectionValid) << c.what;
    EXPECT_EQ(c.g.validateCombo(), c.comboValid) << c.what;
  }

  // Both groups have the same limits and quantities, so the differing answers come from the type
  // alone: modifiers show neither the required mark nor a maximum.
  const LinkedProductGroup mods = group(modifiers, 4, 1, true, {1, 2});
  EXPECT_FALSE(mods.shouldShowRequired());
  EXPECT_FALSE(mods.displayMaxTopping());
  // The sum of quantities, 1 + 2, not the number of chosen entries.
  EXPECT_EQ(mods.quantitySelection(), 3);
  const LinkedProductGroup tops = group(addons, 4, 1, true, {1, 2});
  EXPECT_TRUE(tops.shouldShowRequired());
  EXPECT_EQ(tops.displayMaxTopping(), 4);
}

TEST(LinkedGroupRulesTest, ComboPartWithIncompleteOptionsIsNotValid) {
  LinkedProductGroup combo = group(LinkedProductType::addons, 2, 2, false, {2, 0});
  // The combo must be valid before options are added; otherwise the failure at the end would not
  // prove that the options caused it.
  ASSERT_TRUE(combo.validateCombo());
  ProductOptionType milk;  // single choice, nothing chosen
  milk.productOptions.emplace(2);
  combo.linkedProducts[1].productOptionTypes = {milk};  // not chosen: does not count
  EXPECT_TRUE(combo.validateCombo());
  combo.linkedProducts[0].productOptionTypes = {milk};
  EXPECT_FALSE(combo.validateCombo());
}

// Linked products read visibility leniently: absent means visible, and an unknown word or even a
// number means hidden. Products and sizes instead fail the decode on an unknown word.
TEST(LinkedProductTest, VisibilityDecodeAndEquality) {
  const auto visibilityOf = [](const char* json) {
    return LinkedProduct::fromJson(parseJson(json)).visibility;
  };
  EXPECT_EQ(visibilityOf(R"({})"), ItemVisibilityEnum::visible);
  EXPECT_EQ(visibilityOf(R"({"visibility":"unavailable"})"), ItemVisibilityEnum::unavailable);
  EXPECT_EQ(visibilityOf(R"({"visibility":"archived"})"), ItemVisibilityEnum::hidden);
  EXPECT_EQ(visibilityOf(R"({"visibility":7})"), ItemVisibilityEnum::hidden);

  const LinkedProductGroup g = LinkedProductGroup::fromJson(
      parseJson(R"({"linkedProducts":[{"name":"a","visibility":"archived"},)"
                R"({"name":"b","visibility":"unavailable"},{"name":"c"}]})"));
  // Only the hidden entry is dropped. An unavailable one stays in the list, so it can still be
  // shown.
  EXPECT_EQ(namesOf(g.availableLinkedProducts()), (std::vector<std::string>{"b", "c"}));

  // Hiding one entry does not make the two unequal, but a quantity does. Code that compares
  // entries will therefore not notice a change to hidden.
  LinkedProduct a, b;
  b.visibility = ItemVisibilityEnum::hidden;
  EXPECT_EQ(a, b);
  b.quantity = 1;
  EXPECT_NE(a, b);
  LinkedProductGroup g1, g2;
  g2.minTopping = 1;
  EXPECT_NE(g1, g2);
}

TEST(LinkedProductTest, CodecAndFailures) {
  // The full form of the sparse input below: unset values are written as null, lists as empty, and
  // the null qty becomes 0.
  const char* text =
      R"({"id":"lp","productId":null,"productSizeId":null,"linkedProductId":"p9",)"
      R"("linkedProductSizeId":null,"name":"Pearl","price":0.0,"extraPrice":null,)"
      R"("originPrice":null,"tax":null,"discount":null,"visibility":"visible","qty":0,)"
      R"("isInventoryTracking":false,"discounts":[],"metaData":null,"productOptionTypes":[]})";
  const LinkedProduct p = LinkedProduct::fromJson(
      parseJson(R"({"id":"lp","linkedProductId":"p9","name":"Pearl","qty":null})"));
  EXPECT_EQ(dumpJson(p.toJson()), text);
  EXPECT_EQ(LinkedProduct::fromJson(parseJson(R"({"qty":2.8})")).quantity, 2);

  EXPECT_EQ(dumpJson(LinkedProductGroup::fromJson(Json::object()).toJson()),
            R"({"id":null,"name":null,"maxTopping":null,"required":false,"linkedProducts":[],)"
            R"("minTopping":0,"type":"addons"})");
  // Unlike visibility, a group type has no fallback for an unknown word, so "Addons" with a
  // capital fails. Only an absent type becomes addons, as the dump above shows.
  EXPECT_EQ(decodeFailure([] { LinkedProductGroup::fromJson(parseJson(R"({"type":"Addons"})")); }),
            "format at type");
  // The path is built through the nesting, from the list and its index down to the field.
  EXPECT_EQ(decodeFailure([] {
              LinkedProductGroup::fromJson(parseJson(R"({"linkedProducts":[{"metaData":[]}]})"));
            }),
            "type at linkedProducts[0].metaData");
  EXPECT_EQ(decodeFailure([] { LinkedProduct::fromJson(parseJson(R"({"productId":5})")); }),
            "type at productId");
}

// The first entry has quantity 0 and is left out of the order group. For the chosen one the name
// fills both name and productName, while the linked size id, the tracking flag and the metadata
// set here have no counterpart in the expected entry.
TEST(LinkedProductGroupTest, OrderGroupHoldsOnlyChosenEntries) {
  LinkedProductGroup g = group(LinkedProductType::addons, 3, 2, false, {0, 2});
  g.id = qs("g1");
  g.name = qs("Toppings");
  // This reference points into the vector, so no entries may be added to the group while it is in
  // use.
  LinkedProduct& chosen = g.linkedProducts[1];
  chosen.id = qs("lp2");
  chosen.productId = qs("p1");
  chosen.linkedProductId = qs("p9");
  chosen.linkedProductSizeId = qs("s9");
  chosen.name = qs("Pearl");
  chosen.price = 5000;
  chosen.isInventoryTracking = true;
  chosen.metaData = LinkedProductMetadata{1.0, 2.0, 3.0};

  OrderLinkProduct expected;
  expected.id = qs("lp2");
  expected.price = 5000;
  expected.productId = qs("p1");
  expected.productName = qs("Pearl");
  expected.qty = 2;
  expected.name = qs("Pearl");
  expected.linkedProductId = qs("p9");
  EXPECT_EQ(g.orderLinkedProductGroup(),
            (OrderLinkedProductGroup{qs("g1"), qs("Toppings"), {expected}}));

  // With nothing chosen the group itself is still returned, only with an empty list.
  EXPECT_TRUE(group(LinkedProductType::addons, 3, 2, false, {0, 0})
                  .orderLinkedProductGroup()
                  .linkedProducts.empty());
}

}  // namespace
}  // namespace zelmora
