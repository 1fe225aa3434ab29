/*
 * Checks the cart row: its price cell, stepper, price edit, discount reason, time editor, details
 * and height, then saves pictures of a whole panel. A row is built from a Product of its own and
 * reports changes to the cart or opens a recorded sheet. It does not follow the cart by itself:
 * the host passes a changed line back through setLine. Tests that need a change to reach the cart
 * therefore store the line with added() first, while the others mount a row for a line the cart
 * has never seen.
 */
#include "app/presentation/features/cart/widgets/cart_item_widget.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>

#include "app/presentation/features/cart/widgets/cart_header_widget.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::cart_view_test {
namespace {

using cart_test::line;

// Prices are in hundredths: a unit of 250 with quantity 3 shows as $7.50. The price before the
// discount is also per unit, so 300 gives a struck $9.00.
Product discounted(double unit, double before, std::int64_t quantity) {
  Product p = line("tea", unit, quantity);
  p.priceWithoutDiscount = before;
  p.uuid = qs("line-1");
  return p;
}

// The metadata holds a price, a discounted price and a log note that all differ, so a test can see
// whether each one survives an edit of the time.
Product billable(const char* id = "pool") {
  Product p = line(id, 6000);
  p.type = ProductType::billable;
  p.priceWithoutDiscount = 9000;  // differs from the unit total: still never struck
  BillableProductMetadata meta;
  meta.startTime = DateTime::utc(2025, 12, 15, 11, 0);
  meta.price = 5000;
  meta.log = BillableMetadataLog{};
  meta.log->note = qs("kept");
  meta.discountedPrice = 4000;
  p.metaData = meta;
  return p;
}

class CartRowTest : public CartViewRig {
 protected:
  CartItemWidget* row(Product p, BillableTimePickers pickers = {}) {
    return mount(new CartItemWidget(deps(), std::move(p), std::move(pickers)));
  }
  // Gives a reference into the cart's own list, so read it again after an event instead of keeping
  // it across one.
  const Product& cartLine(std::size_t i = 0) const { return (*cart->activeCart().items)[i]; }
  // Returns a copy of the last line after the event, which is the added one as long as the cart
  // appends it. Rows are built from this copy so that they show the line as the cart stored it.
  Product added(Product p) {
    cart->add(AddItemEvent{std::move(p), false, {}});
    return cartLine(cart->activeCart().items->size() - 1);
  }
};

TEST_F(CartRowTest, ThePriceCellShowsTheQuantityTimesTheUnitPriceInTheShopCurrency) {
  struct Case {
    const char* name;
    Product line;
    Currency currency;
    const char* price;  // nullptr: not checked
    const char* struck;
    bool editable;
  };
  // Dong shows no decimals, so the total is rounded: 250 times 3 is 750, or 7.5, shown as 8. In
  // the same way 1666650 times 3 is 4999950, which is $49,999.50 or 50.000 dong. When the price
  // before the discount equals the unit price, nothing is struck.
  const std::vector<Case> cases = {
      {"discounted, dollars", discounted(250, 300, 3), Currency::usd, "$7.50", "$9.00", true},
      {"discounted, dong", discounted(250, 300, 3), Currency::vnd, "8\u00A0đ", "9\u00A0đ", true},
      {"plain, dollars", discounted(1666650, 1666650, 3), Currency::usd, "$49,999.50", "", true},
      {"plain, dong", discounted(1666650, 1666650, 3), Currency::vnd, "50.000\u00A0đ", "", true},
      {"time-billed, dollars", billable(), Currency::usd, nullptr, "", false},
      {"time-billed, dong", billable(), Currency::vnd, nullptr, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This swaps in a new setting cubit, so it has to come before row(), which takes the current
    // one through deps().
    useCurrency(c.currency);
    auto* r = row(c.line);
    if (c.price) {
      EXPECT_EQ(r->price()->priceText(), QString::fromUtf8(c.price));
    }
    EXPECT_EQ(r->price()->struckText(), QString::fromUtf8(c.struck));
    // The strike-out font is expected in every case, also when the struck text is empty.
    EXPECT_EQ(r->price()->struckLabel()->font().strikeOut(), true);
    EXPECT_EQ(r->price()->pencil()->isVisibleTo(r), c.editable);
    EXPECT_EQ(r->minusButton()->isVisibleTo(r), c.editable);
    // A time-billed line gets the time editor in place of the stepper and the pencil, so exactly
    // one of the two sets is there.
    EXPECT_EQ(r->editor() != nullptr, !c.editable);
    delete r;
  }
}

TEST_F(CartRowTest, TheStepperChangesTheQuantityAndMinusAtOneRemovesTheLine) {
  const Product one = added(line("tea", 1000, 1));
  const Product three = added(line("cake", 2000, 3));
  auto* single = row(one);
  auto* triple = row(three);

  click(triple->minusButton());
  EXPECT_EQ(cartLine(1).quantity, 2);
  click(triple->plusButton());
  // The row still holds the quantity 3 it was built with, as nobody called setLine after the
  // minus. Plus therefore sends 3 + 1 = 4, not 2 + 1 = 3.
  EXPECT_EQ(cartLine(1).quantity, 4);
  click(single->minusButton());
  ASSERT_EQ(cart->activeCart().items->size(), 1u);
  // With the tea gone, the cake moves from index 1 to index 0.
  EXPECT_EQ(cartLine(0).id, qs("cake"));

  // The close button removes whatever the quantity.
  click(triple->price()->removeButton());
  EXPECT_TRUE(cart->activeCart().items->empty());
}

TEST_F(CartRowTest, ThePriceEditAsksForTheRightsAndOpensTheLineDiscountSheet) {
  using P = UserPermissionEnum;
  struct Case {
    const char* name;
    std::vector<P> rights;
    const char* promptAnswer;
    int asked;
    bool opens;
    std::optional<QString> approvedById;
  };
  // Both rights together open the sheet at once with no approver. With just one of them the
  // manager prompt is asked once, and its answer becomes approvedById. An empty answer means the
  // prompt was dismissed, and no sheet opens.
  const std::vector<Case> cases = {
      {"own rights: no prompt, no approver",
       {P::kiosk_discount, P::kiosk_by_pass_verify_pin},
       "",
       0,
       true,
       std::nullopt},
      {"discount right without the PIN bypass: a manager approves",
       {P::kiosk_discount},
       "mgr-7",
       1,
       true,
       qs("mgr-7")},
      {"the PIN bypass alone still asks",
       {P::kiosk_by_pass_verify_pin},
       "mgr-7",
       1,
       true,
       qs("mgr-7")},
      {"the manager prompt dismissed", {P::kiosk_discount}, "", 1, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(c.rights);
    // The prompt and the recorder are shared by all rounds, so the answer, the count and the calls
    // are reset before each row is tapped.
    prompt->answer = qs(c.promptAnswer);
    prompt->asked = 0;
    modals->calls.clear();
    auto* r = row(discounted(250, 300, 3));
    click(r->price()->pencil());
    EXPECT_EQ(prompt->asked, c.asked);
    ASSERT_EQ(modals->calls.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(modals->calls[0].op, qs("discountItem"));
      EXPECT_EQ(modals->calls[0].approvedById, c.approvedById);
      EXPECT_EQ(modals->calls[0].line->uuid, qs("line-1"));
    }
    delete r;
  }
}

TEST_F(CartRowTest, TheDiscountReasonComesFromTheLineElseFromItsSelectedSize) {
  const auto withReason = [](std::optional<QString> reason) {
    DiscountModel manual;
    manual.id = qs("m1");
    manual.reason = std::move(reason);
    return manual;
  };
  const auto size = [&](bool selected, const char* reason) {
    ProductSize s;
    s.size = qs("L");
    s.isSelected = selected;
    s.manualDiscount = withReason(qs(reason));
    return s;
  };
  struct Case {
    const char* name;
    std::optional<DiscountModel> lineDiscount;
    std::vector<ProductSize> sizes;
    QString reason;
  };
  // The line's own reason wins unless it is missing or empty. In the third case the unselected
  // size is passed over, then the selected one with an empty reason, which leaves "Second".
  const std::vector<Case> cases = {
      {"the line's", withReason(qs("VIP")), {size(true, "Staff meal")}, qs("VIP")},
      {"an empty line reason falls to the size",
       withReason(qs("")),
       {size(true, "Staff meal")},
       qs("Staff meal")},
      {"the first selected size with one",
       std::nullopt,
       {size(false, "Unselected"), size(true, ""), size(true, "Second")},
       qs("Second")},
      {"none", std::nullopt, {size(false, "Unselected")}, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Product p = discounted(250, 300, 1);
    p.manualDiscount = c.lineDiscount;
    p.productSizes = c.sizes;
    auto* r = row(p);
    EXPECT_EQ(r->price()->reasonText(), c.reason);
    delete r;
  }
}

TEST_F(CartRowTest, AChangedBillableTimeKeepsTheLinesHourlyPriceAndLog) {
  // Stops the clock at 12:00, one hour after the line's start, so the result does not depend on
  // when the test runs.
  ScopedFixedClock now(DateTime::utc(2025, 12, 15, 12, 0).microsecondsSinceEpoch());
  signIn({UserPermissionEnum::kiosk_change_time_service});
  const Product pool = added(billable());
  std::optional<QTime> answer = QTime(13, 30);
  // Stands in for the time dialog: it answers 13:30 at once, whatever time it is offered.
  BillableTimePickers pickers{.time = [&answer](QWidget*, QTime, std::function<void()>,
                                                QString) -> QCoro::Task<std::optional<QTime>> {
    std::optional<QTime> copy = answer;
    co_return copy;
  }};
  auto* r = row(pool, pickers);
  ASSERT_NE(r->editor(), nullptr);
  click(r->editor()->endField());

  // Only the end time may differ from what billable() set. An edit that rebuilt the metadata from
  // scratch would lose the prices or the note.
  const BillableProductMetadata& meta = *cartLine().metaData;
  EXPECT_EQ(meta.startTime, DateTime::utc(2025, 12, 15, 11, 0));
  EXPECT_EQ(meta.endTime, DateTime::utc(2025, 12, 15, 13, 30));
  EXPECT_EQ(meta.price, 5000);
  EXPECT_EQ(meta.discountedPrice, 4000);
  ASSERT_TRUE(meta.log);
  EXPECT_EQ(meta.log->note, qs("kept"));
  EXPECT_TRUE(modals->calls.empty()) << "a tap on the editor stays out of the row";

  // The host hands the row the changed line: the editor shows it in place.
  auto* editor = r->editor();
  r->setLine(cartLine());
  // The same editor object must stay, because replacing it while its own tap is being handled
  // would pull it from under the user.
  EXPECT_EQ(r->editor(), editor);
  EXPECT_EQ(editor->endField()->text(), qs("12/15/25 13:30"));
}

TEST_F(CartRowTest, ATapOnTheRowEditsTheLineAndAGreyedEditorLetsTheTapThrough) {
  signIn({});
  auto* r = row(billable());
  ASSERT_NE(r->editor(), nullptr);
  EXPECT_FALSE(r->editor()->canEdit());
  click(r->editor()->startField());
  click(r->nameLabel());
  // Without the right to change the time, the tap on the start field reaches the row, as the tap
  // on the name does, so two edit sheets are recorded.
  ASSERT_EQ(modals->calls.size(), 2u);
  for (const auto& call : modals->calls) {
    EXPECT_EQ(call.op, qs("product"));
    EXPECT_TRUE(call.isEdit);
    EXPECT_EQ(call.line->id, qs("pool"));
  }
}

TEST_F(CartRowTest, SetLineRedoesOnlyWhatChanged) {
  Product p = discounted(250, 300, 3);
  p.note = qs("less ice");
  auto* r = row(p);
  QWidget* details = r->details();
  p.quantity = 4;
  // Only the quantity differs, so the number and the price change (250 times 4 is $10.00) while
  // the details widget is kept. The note further down belongs to the details and makes the row
  // build new ones.
  r->setLine(p);
  EXPECT_EQ(r->quantityLabel()->text(), qs("4"));
  EXPECT_EQ(r->price()->priceText(), qs("$10.00"));
  EXPECT_EQ(r->details(), details) << "same details, same widgets";
  p.note = qs("no ice");
  r->setLine(p);
  EXPECT_NE(r->details(), details);
}

// A row remembers its height per width; a changed line must not keep the old one.
TEST_F(CartRowTest, ARowsHeightFollowsTheLineItShows) {
  Product p = discounted(250, 300, 3);
  auto* r = row(p);
  const int widths[] = {300, 440};
  std::vector<int> before;
  // Asking now makes the row remember a height for both widths, which setLine then has to drop.
  for (int w : widths) before.push_back(r->heightForWidth(w));
  ProductOption sugar;
  sugar.name = qs("50% sugar");
  sugar.isSelected = true;
  ProductOptionType type;
  type.name = qs("Sugar");
  type.productOptions = std::vector<ProductOption>{sugar};
  p.productOptionTypes = {type, type, type};
  p.note = qs("less ice");
  r->setLine(p);
  // The new details show on the next pass, then lay out.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
  // A row built straight from the changed line has nothing remembered, so its heights serve as the
  // expected ones.
  auto* fresh = row(p);
  for (std::size_t i = 0; i < std::size(widths); ++i) {
    SCOPED_TRACE(widths[i]);
    const int expected = fresh->heightForWidth(widths[i]);
    // If both lines had the same height, a stale value would pass unnoticed.
    ASSERT_NE(expected, before[i]) << "the fixture must change the height";
    EXPECT_EQ(r->heightForWidth(widths[i]), expected);
  }
}

TEST_F(CartRowTest, TheRowWorksByKeyboardAndItsTextsReadClearly) {
  signIn({UserPermissionEnum::kiosk_discount, UserPermissionEnum::kiosk_by_pass_verify_pin});
  const Product p = added(line("cake", 2000, 3));
  // The row shows a copy of the stored line with a discount added. It keeps the line's identity,
  // so the stepper still finds it in the cart, and the struck price and the reason are there for
  // the contrast check.
  Product shown = p;
  shown.priceWithoutDiscount = 2500;
  shown.manualDiscount = DiscountModel{.id = qs("m1"), .reason = qs("Birthday")};
  auto* r = row(shown);
  // Four Tabs from the row give five names, and the last one, plus, holds the ring checked below.
  EXPECT_EQ(tabWalk(r, 4), QStringList({qs("cartItem"), qs("editPrice"), qs("removeLine"),
                                        qs("minus"), qs("plus")}));
  EXPECT_TRUE(r->plusButton()->ringShown());
  QTest::keyClick(r->minusButton(), Qt::Key_Return);
  EXPECT_EQ(cartLine().quantity, 2);
  QTest::keyClick(r->price()->pencil(), Qt::Key_Space);
  QTest::keyClick(r, Qt::Key_Enter);
  ASSERT_EQ(modals->calls.size(), 2u);
  // Both discount rights are signed in, so the pencil opens its sheet without a prompt. Enter on
  // the row itself opens the product sheet.
  EXPECT_EQ(modals->calls[0].op, qs("discountItem"));
  EXPECT_EQ(modals->calls[1].op, qs("product"));
  EXPECT_EQ(lowContrastTexts(r), QStringList());
}

// The tablet cart panel as Cart panel II will compose it: the header over a plain, a
// discounted and a time-billed line, for a look at the layout in both currencies.
TEST_F(CartRowTest, DemoPanelScreenshots) {
  ScopedFixedClock now(DateTime::utc(2025, 12, 15, 12, 0).microsecondsSinceEpoch());
  signIn({UserPermissionEnum::kiosk_change_time_service}, true);
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  for (Currency currency : {Currency::usd, Currency::vnd}) {
    useCurrency(currency);
    // Empties the cart first, or the second currency would be drawn with the lines of the first
    // still stored.
    cart->add(ClearCartEvent{});
    cart->add(UpdateTableEvent{cart_test::table("5")});
    Product tea = line("tea", 4500000, 2);
    tea.name = qs("Trà đào cam sả");
    tea.note = qs("Ít đá");
    Product cake = line("cake", 3900000, 1);
    cake.name = qs("Bánh flan");
    cake.priceWithoutDiscount = 4900000;
    cake.manualDiscount =
        DiscountModel{.id = qs("m1"), .price = 3900000, .reason = qs("Khách quen")};
    // A braced list is evaluated from left to right, so the lines enter the cart in the order they
    // are shown.
    std::vector<Product> lines = {added(tea), added(cake), added(billable())};

    auto* panel = new QWidget;
    panel->setFixedWidth(440);
    auto* list = new QVBoxLayout(panel);
    list->addWidget(new CartHeaderInfoWidget(
        deps(), [] {}, [] {}));
    for (const Product& p : lines) list->addWidget(new CartItemWidget(deps(), p));
    list->addStretch(1);
    mount(panel);
    const QString name =
        currency == Currency::usd ? qs("cart_rows_usd.png") : qs("cart_rows_vnd.png");
    // The picture is of the whole root, page included, while the contrast check looks at the panel
    // alone.
    EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + u'/' + name));
    EXPECT_EQ(lowContrastTexts(panel), QStringList());
    delete panel;
  }
}

}  // namespace
}  // namespace zelmora::cart_view_test
