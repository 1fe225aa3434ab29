/*
 * Checks how many ingredients of a removed order line go back to stock, first in the plain rules,
 * then in the widgets that use them. The rules take the groups by const reference and return a
 * changed copy, or nothing when the value is negative. The stepper only reports the number it
 * would move to; the group widget passes on a whole new list, and its owner has to hand that list
 * back before the shown number changes. The tests of the widgets follow that round trip with real
 * clicks.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/widgets/order/refund_ingredient_linked_group_widget.h"
#include "app/presentation/widgets/order/refund_ingredient_rules.h"
#include "app/presentation/widgets/order/refund_quantity_input.h"
#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

namespace rules = refund_ingredient;

// An absent id stays absent and is not an empty string; the matching tests rely on that
// difference.
OrderLinkProduct product(std::optional<const char*> id, std::optional<std::int64_t> qty,
                         bool tracked = true, std::int64_t returned = 0) {
  OrderLinkProduct p;
  if (id) p.id = QString::fromUtf8(*id);
  p.name = id ? QString::fromUtf8(*id) : u"unnamed"_s;
  p.qty = qty;
  p.isInventoryTracking = tracked;
  p.qtyRefundIngredient = returned;
  return p;
}

OrderLinkedProductGroup group(std::optional<const char*> id, std::vector<OrderLinkProduct> items) {
  OrderLinkedProductGroup g;
  if (id) g.id = QString::fromUtf8(*id);
  g.linkedProducts = std::move(items);
  return g;
}

// A tap on a stepper button (its tappable area).
void tap(ActionButton* button) {
  QTest::mouseClick(button->findChild<InkwellWidget*>(), Qt::LeftButton);
}

std::int64_t returned(const std::vector<OrderLinkedProductGroup>& groups, size_t g, size_t p) {
  return groups.at(g).linkedProducts.at(p).qtyRefundIngredient;
}

// The cap is the product's quantity times the units removed: 2 × 3 = 6, so 7 and 1000 both become
// 6. A multiplier of 0 or below makes the cap 0, and a negative value gives no list at all.
TEST(RefundIngredientRulesTest, AReturnedQuantityStaysBetweenZeroAndWhatWasConsumed) {
  // A topping ordered twice per unit, on a line of which three units go: at most 6.
  const std::vector<OrderLinkedProductGroup> groups{group("g", {product("pearl", 2)})};
  struct Case {
    std::int64_t multiplier, value;
    std::optional<std::int64_t> kept;  // none: nothing reported
  } cases[] = {{3, 4, 4},   {3, 6, 6}, {3, 7, 6}, {3, 1000, 6}, {3, 0, 0},
               {3, -1, {}}, {1, 5, 2}, {0, 1, 0}, {-2, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x" << c.multiplier << " value " << c.value);
    const auto next = rules::withRefundQuantity(groups, c.multiplier, u"g"_s, u"pearl"_s, c.value);
    ASSERT_EQ(next.has_value(), c.kept.has_value());
    if (next) {
      EXPECT_EQ(returned(*next, 0, 0), *c.kept);
    }
  }
  EXPECT_EQ(rules::cap(product("x", std::nullopt), 5), 0) << "an absent qty counts as 0";
}

TEST(RefundIngredientRulesTest, OnlyTheNamedProductOfTheNamedGroupChanges) {
  const std::vector<OrderLinkedProductGroup> groups{
      group("a", {product("p", 5), product("q", 5)}),
      group("b", {product("p", 5)}),
      group(std::nullopt, {product("p", 5)}),
      group("c", {product(std::nullopt, 5)}),
  };
  // Product "p" occurs in three groups, so the group id decides: only the second group's entry
  // goes to 3.
  const auto next = rules::withRefundQuantity(groups, 1, u"b"_s, u"p"_s, 3);
  ASSERT_TRUE(next);
  EXPECT_EQ(returned(*next, 0, 0), 0);
  EXPECT_EQ(returned(*next, 0, 1), 0);
  EXPECT_EQ(returned(*next, 1, 0), 3);
  EXPECT_EQ(returned(*next, 2, 0), 0);
  // Without ids nothing matches, not even the empty id.
  EXPECT_EQ(rules::withRefundQuantity(groups, 1, QString(), u"p"_s, 3)->at(2), groups[2]);
  EXPECT_EQ(rules::withRefundQuantity(groups, 1, u"c"_s, QString(), 3)->at(3), groups[3]);

  // Fewer units removed lowers what exceeds the new cap and keeps the rest.
  const std::vector<OrderLinkedProductGroup> set{
      group("a", {product("p", 2, true, 6), product("q", 2, true, 1)})};
  // The cap for two units is 2 × 2 = 4: the 6 returned so far drops to 4, while 1 lies under the
  // cap and stays.
  const auto lowered = rules::clampedTo(set, 2);
  EXPECT_EQ(returned(lowered, 0, 0), 4);
  EXPECT_EQ(returned(lowered, 0, 1), 1);
}

TEST(RefundIngredientRulesTest, OnlyTrackedProductsAreShown) {
  const std::vector<OrderLinkedProductGroup> groups{
      group("a", {product("p", 1, false), product("q", 1, true)}),
      group("b", {product("r", 1, false)}),
  };
  // Group "b" has no tracked product left, so the whole group is dropped and not shown empty.
  const auto shown = rules::shownGroups(groups);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].linkedProducts.size(), 1u);
  EXPECT_EQ(shown[0].linkedProducts[0].id, u"q"_s);
}

// The owner as the confirm-remove sheet is one: it keeps every reported list and passes it back.
struct Owner {
  std::vector<OrderLinkedProductGroup> groups;
  int reports = 0;
  RefundIngredientLinkedGroupWidget* widget = nullptr;

  void build(std::int64_t units) {
    // The list is handed back while the widget is still reporting, so the widget has to bear being
    // updated from inside its own callback.
    widget = new RefundIngredientLinkedGroupWidget(
        groups, units, [this, units](std::vector<OrderLinkedProductGroup> next) {
          ++reports;
          groups = std::move(next);
          widget->setLinkedProductGroups(groups, units);
        });
  }
};

TEST(RefundIngredientWidgetTest, TheSteppersNeverGoBelowZeroOrAboveWhatWasSold) {
  zelmora_test::ScopedDesignScale scale;
  Owner owner;
  owner.groups = {group("g", {product("pearl", 2), product("ice", 1, false)})};
  owner.build(2);
  // Declared after the owner and so destroyed before it: the widget's callback points into the
  // owner.
  std::unique_ptr<QWidget> keep(owner.widget);
  owner.widget->show();
  ASSERT_EQ(owner.widget->inputFor(u"g"_s, u"ice"_s), nullptr) << "untracked products are hidden";
  RefundQuantityInput* input = owner.widget->inputFor(u"g"_s, u"pearl"_s);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->text(), u"0"_s);
  EXPECT_FALSE(input->box()->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(input->box()->isReadOnly());

  tap(input->minus());
  EXPECT_EQ(owner.reports, 0) << "minus on 0 is dropped";
  EXPECT_EQ(input->text(), u"0"_s);

  for (int i = 0; i < 6; ++i) tap(input->plus());
  // The cap is 2 × 2 = 4. The first four clicks reach it; the last two ask for 5, are lowered to 4
  // and still come through as reports.
  EXPECT_EQ(owner.reports, 6) << "plus at the cap still reports";
  EXPECT_EQ(input, owner.widget->inputFor(u"g"_s, u"pearl"_s)) << "the stepper stays";
  EXPECT_EQ(input->text(), u"4"_s);
  EXPECT_EQ(returned(owner.groups, 0, 0), 4);
  EXPECT_EQ(returned(owner.groups, 0, 1), 0);

  tap(input->minus());
  EXPECT_EQ(input->text(), u"3"_s);
}

TEST(RefundIngredientWidgetTest, TheStepperShowsWhatItIsGivenAndReportsFromItsText) {
  zelmora_test::ScopedDesignScale scale;
  std::vector<int> reported;
  RefundQuantityInput input(99, [&](int v) { reported.push_back(v); });
  EXPECT_EQ(input.text(), u"99"_s);
  EXPECT_EQ(input.width(), 160);
  EXPECT_EQ(input.height(), 40);
  // Plus on 99 reports 100, but the text stays. The box is then set to "x", which counts as 1, so
  // minus reports 0.
  tap(input.plus());
  input.box()->setText(u"x"_s);  // text that does not parse counts as 1
  tap(input.minus());
  EXPECT_EQ(reported, (std::vector<int>{100, 0}));
  EXPECT_EQ(input.text(), u"x"_s) << "the stepper applies nothing itself";

  // No callback is given, and the only product is untracked, so the widget has nothing to show and
  // takes no height.
  RefundIngredientLinkedGroupWidget none({group("g", {product("p", 1, false)})}, 1, nullptr);
  EXPECT_EQ(none.height(), 0);
}

}  // namespace
}  // namespace zelmora
