// The recipe sheet: how an item's and a combo's recipes are grouped, ordered and written, and
// the sheet itself over a real detail holder that loads them once.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>

#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/catalogue/widgets/product_recipe_bottom_sheet.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/scale.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/catalogue/product_detail_fakes.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::cart_view_test {
namespace {

namespace pd = product_detail_test;

// The quantity is text, so "1.5" reaches the display as typed. A std::nullopt unit marks an
// ingredient stored without one.
RecipeIngredient ingredient(const char* name, const char* qty, std::optional<QString> unit) {
  RecipeIngredient i;
  i.ingredientName = qs(name);
  i.qty = qs(qty);
  i.measureUnitCodeName = std::move(unit);
  return i;
}

// The name doubles as the id, so a test can still tell a recipe by its id after its name has been
// replaced. The other arguments decide its role: a size alone makes an own recipe of the product,
// a linked id makes an add-on, and a linked id without a size makes a loose add-on. The default
// part is why "Sugar (20 g)" turns up in so many expected texts.
Recipe recipe(const char* name, std::optional<QString> sizeId,
              std::optional<QString> linkedId = std::nullopt,
              std::vector<RecipeIngredient> parts = {ingredient("Sugar", "20", qs("g"))}) {
  Recipe r;
  r.id = qs(name);
  r.name = qs(name);
  r.productSizeId = std::move(sizeId);
  r.linkedProductId = std::move(linkedId);
  r.recipeIngredients = std::move(parts);
  return r;
}

std::optional<QString> o(const char* text) {
  return qs(text);
}

// Small 3500, medium 4000, large 4500; the pearl add-on goes with the small size only.
Product drink() {
  Product p = pd::item("drink", 0);
  // The sizes are listed out of price order on purpose, so a list that comes out as S, M, L must
  // have been sorted by price and not copied from the product. Index 1 below is the small size.
  p.productSizes = {pd::size("L", 4500), pd::size("S", 3500), pd::size("M", 4000)};
  LinkedProduct pearl = pd::linked("pearl-entry", 500);
  // The recipes name "pearl", not "pearl-entry", so a match has to go through linkedProductId.
  pearl.linkedProductId = qs("pearl");
  pearl.productSizeId = qs("S");
  p.productSizes[1].linkedProductGroups =
      std::vector<LinkedProductGroup>{pd::group("toppings", LinkedProductType::addons, {pearl})};
  return p;
}

// Covers only the sized blocks in their order; loose add-ons show up through hasLoose instead. A
// dash stands for a recipe without a size.
QStringList sizesOf(const RecipeList& list) {
  QStringList out;
  for (const auto& d : list.details) out << d.recipe.productSizeId.value_or(qs("-"));
  return out;
}

TEST(RecipeTextTest, IngredientAndLineTexts) {
  EXPECT_EQ(ingredient("Sugar", "20", qs("g")).displayText(), qs("Sugar (20 g)"));
  EXPECT_EQ(ingredient("Ice", "1.5", std::nullopt).displayText(), qs("Ice (1.5 )"))
      << "the stored text as it is, and the blank stays without a unit";
  const Recipe pearl =
      recipe("Pearl", std::nullopt, qs("pearl"),
             {ingredient("Tapioca", "30", qs("g")), ingredient("Syrup", "10", qs("ml"))});
  EXPECT_EQ(recipeLineText(pearl), qs("Pearl: Tapioca (30 g), Syrup (10 ml)"));
}

TEST(RecipeListTest, SizesByPriceAddOnsUnderTheirSizeAndTheLooseBlock) {
  // With prices S 3500, M 4000 and L 4500, the arrival order L, S, M must become S, M, L. XL is no
  // size of the drink and so has no price to sort by; it goes ahead of M.
  struct Case {
    const char* what;
    std::vector<Recipe> recipes;
    QStringList sizes;
    bool loose;
  } cases[] = {
      {"large, small, medium arrive; shown by price",
       {recipe("l", o("L")), recipe("s", o("S")), recipe("m", o("M"))},
       {qs("S"), qs("M"), qs("L")},
       false},
      {"an unmatched size comes first",
       {recipe("m", o("M")), recipe("x", o("XL"))},
       {qs("XL"), qs("M")},
       false},
      {"only loose add-ons", {recipe("Pearl", std::nullopt, qs("pearl"))}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RecipeList list = recipeListOf(drink(), c.recipes);
    EXPECT_EQ(sizesOf(list), c.sizes);
    EXPECT_EQ(list.hasLoose, c.loose);
  }
  // Three recipes give two blocks: the pearl has both a size and a linked id, so it hangs under S
  // instead of forming a block of its own. S is index 0 because it is cheaper, although M arrives
  // first.
  const RecipeList withAddOn = recipeListOf(
      drink(), {recipe("m", o("M")), recipe("s", o("S")), recipe("Pearl", o("S"), qs("pearl"))});
  ASSERT_EQ(withAddOn.details.size(), 2u);
  EXPECT_EQ(withAddOn.details[0].addOns.size(), 1u) << "small: the pearl";
  EXPECT_TRUE(withAddOn.details[1].addOns.empty()) << "medium: none";
  EXPECT_FALSE(withAddOn.hasLoose);
}

TEST(RecipeComboTest, ItemsMatchByTheFirstEntryAndItsSize) {
  Product combo = pd::item("combo", 9000, ProductType::bundle);
  LinkedProduct burgerM = pd::linked("burger-m", 0);
  burgerM.linkedProductId = qs("burger");
  burgerM.linkedProductSizeId = qs("M");
  burgerM.name = qs("Burger M");
  // The copy keeps the linked product id "burger", so the two entries differ only in size and
  // name. That makes the order of the entries matter for the match.
  LinkedProduct burgerL = burgerM;
  burgerL.linkedProductSizeId = qs("L");
  burgerL.name = qs("Burger L");
  LinkedProduct cola = pd::linked("cola-entry", 0);
  cola.linkedProductId = qs("cola");
  cola.name = qs("Cola");
  combo.linkedProductGroups = {pd::group("main", LinkedProductType::addons, {burgerM, burgerL}),
                               pd::group("drinks", LinkedProductType::addons, {cola}),
                               pd::group("empty", LinkedProductType::addons, {})};
  // The cola recipe and the cola entry both lack a size, which counts as a match. The "r-x" recipe
  // names a product that no entry links to, so it lands in no group.
  const auto groups = recipeComboGroupsOf(
      combo, {recipe("r-m", o("M"), qs("burger")), recipe("r-l", o("L"), qs("burger")),
              recipe("r-cola", std::nullopt, qs("cola")), recipe("r-x", std::nullopt, qs("x"))});
  ASSERT_EQ(groups.size(), 2u) << "groups without a kept recipe are left out";
  // For r-l the first entry linked to "burger" is the M one; L is not M, so the recipe is dropped
  // even though a matching L entry follows.
  ASSERT_EQ(groups[0].recipes.size(), 1u) << "the L recipe meets the M entry first: skipped";
  EXPECT_EQ(groups[0].recipes[0].id, qs("r-m"));
  // The shown name comes from the combo's entry, while the id stays that of the recipe.
  EXPECT_EQ(groups[0].recipes[0].name, qs("Burger M"));
  EXPECT_EQ(recipeLineText(groups[1].recipes[0]), qs("Cola: Sugar (20 g)"));
}

class RecipeSheetTest : public CartViewRig {
 protected:
  RecipeSheetTest() {
    root->show();
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
  }
  SaleHolders holders() {
    SaleHolders h;
    h.cart = cart;
    h.user = user;
    // Each call builds a new bloc over the same fakes and overwrites made, so made is the one of
    // the latest sheet. The lambda captures this, so the holders must not outlive the fixture.
    h.newProductDetail = [this] {
      made = std::make_shared<ProductDetailBloc>(settings, interactor);
      return made;
    };
    return h;
  }
  // Looks the sheet up afresh on every call and gives null when only the base page is on the stack
  // or the top is no modal frame. Don't keep the pointer past a pop.
  ProductRecipeBottomSheet* sheet() const {
    auto* frame = root->depth() > 1 ? dynamic_cast<ModalFrame*>(root->top()->widget()) : nullptr;
    return frame ? frame->findChild<ProductRecipeBottomSheet*>() : nullptr;
  }

  std::shared_ptr<pd::FakeDetailSettings> settings = std::make_shared<pd::FakeDetailSettings>();
  std::shared_ptr<pd::FakeProductInteractor> interactor =
      std::make_shared<pd::FakeProductInteractor>();
  // A second owner, so the bloc can still be asked whether it was closed after the sheet is gone.
  std::shared_ptr<ProductDetailBloc> made;
};

TEST_F(RecipeSheetTest, LoadsOnceAndSeparatesTheLooseAddOnsByABlankOrARule) {
  // An empty string stands for the blank and "—" for the rule. With two own recipes the rule also
  // parts the sizes from each other.
  struct Case {
    const char* what;
    std::vector<Recipe> recipes;
    QStringList lines;
  } cases[] = {
      {"one own recipe: a blank",
       {recipe("s", o("S")), recipe("Syrup", std::nullopt, qs("syrup"))},
       {qs("Ingredient (S)"), qs("•  Sugar (20 g)"), QString(), qs("Add-ons"),
        qs("1. Syrup: Sugar (20 g)")}},
      {"two own recipes: a rule",
       {recipe("m", o("M")), recipe("s", o("S")), recipe("Syrup", std::nullopt, qs("syrup"))},
       {qs("Ingredient (S)"), qs("•  Sugar (20 g)"), qs("—"), qs("Ingredient (M)"),
        qs("•  Sugar (20 g)"), qs("—"), qs("Add-ons"), qs("1. Syrup: Sugar (20 g)")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Recipe> answer = c.recipes;
    // Both cases share one interactor; without the reset the second would see two calls and fail
    // the exact comparison below.
    interactor->recipeCalls.clear();
    interactor->recipeAnswer = [answer] {
      return BaseResponse<std::vector<Recipe>>{.data = answer, .isSuccess = true};
    };
    // Started without waiting for its end, since the modal stays open until Escape; shown->done
    // tells when it has finished.
    auto shown = zelmora_test::start(MainModal::showProductRecipeModal(page, holders(), drink()));
    ASSERT_NE(sheet(), nullptr);
    // The recipes arrive asynchronously, so the lines stay empty for a while.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet()->lines().isEmpty(); }, 2000));
    EXPECT_EQ(interactor->recipeCalls, (std::vector<QString>{qs("drink")}));
    EXPECT_EQ(sheet()->lines(), c.lines);
    // Only the second case, with eight lines, gets here; the first has exactly five. The picture
    // is thus written once, from the fuller sheet.
    if (c.lines.size() > 5) {
      auto* frame = dynamic_cast<ModalFrame*>(root->top()->widget());
      // A graphics effect changes how the frame is drawn, so contrast and screenshot have to wait
      // until it is removed.
      EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->graphicsEffect() == nullptr; }, 2000));
      EXPECT_EQ(lowContrastTexts(frame->box()), QStringList());
      const QString folder = zelmora_test::binPath(u"screenshots");
      QDir().mkpath(folder);
      zelmora_test::writePng(root->grab(), folder + qs("/product_recipe_sheet.png"));
    }
    QTest::keyClick(root->top()->widget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
    EXPECT_TRUE(made->isClosed());
  }
}

TEST_F(RecipeSheetTest, WithoutIdOrRecipesTheEmptyPictureShows) {
  for (const Product& p : {Product{}, drink()}) {
    interactor->recipeCalls.clear();
    auto shown = zelmora_test::start(MainModal::showProductRecipeModal(page, holders(), p));
    ASSERT_NE(sheet(), nullptr);
    // There are no lines to wait for here, and without an id no call either, so the event loop is
    // simply run a few times.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(interactor->recipeCalls.size(), p.id ? 1u : 0u);
    EXPECT_NE(sheet()->findChild<QWidget*>(qs("recipeEmpty")), nullptr);
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  }
}

// On a phone the lines keep a smaller margin and the sheet takes half to four fifths of the
// window.
TEST_F(RecipeSheetTest, APhoneKeepsTheSmallerMarginWithinHalfToFourFifthsOfTheWindow) {
  struct Case {
    bool phone;
    // Unscaled; the check below puts it through the same scaling and rounding as the layout.
    double margin;  // .w
  } cases[] = {{false, 24}, {true, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phone);
    // Filled only for the phone and gone at the end of the iteration. It is declared before shown,
    // so it is destroyed after it. The phone case comes last because the window size set here is
    // not put back.
    std::optional<zelmora_test::ScopedCompactLayout> compact;
    if (c.phone) {
      compact.emplace();
      zelmora_test::useWindowSize(root, QSize(390, 844));
    }
    interactor->recipeAnswer = [] {
      return BaseResponse<std::vector<Recipe>>{.data = std::vector<Recipe>{recipe("s", o("S"))},
                                               .isSuccess = true};
    };
    auto shown = zelmora_test::start(MainModal::showProductRecipeModal(page, holders(), drink()));
    ASSERT_NE(sheet(), nullptr);
    QWidget* title = nullptr;
    // The wait itself fills title, which is valid only until the pop below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (title = sheet()->findChild<QWidget*>(qs("recipeSizeTitle"))) != nullptr; },
        2000));
    auto* frame = dynamic_cast<ModalFrame*>(root->top()->widget());
    EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->graphicsEffect() == nullptr; }, 2000));
    // Lets pending layout work finish before positions are measured.
    QApplication::processEvents();
    EXPECT_EQ(title->mapTo(sheet(), QPoint()).x(), Scale::px(Scale::w(c.margin)));
    if (c.phone) {
      const int height = frame->box()->height();
      // For a window 844 high the box must lie between 422 and 675, the integer division cutting
      // 675.2 down.
      EXPECT_GE(height, root->height() / 2);
      EXPECT_LE(height, root->height() * 4 / 5);
    }
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  }
}

}  // namespace
}  // namespace zelmora::cart_view_test
