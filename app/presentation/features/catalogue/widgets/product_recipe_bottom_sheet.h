#pragma once

// The recipe sheet: per size, the ingredients and the recipes of the add-ons that go with that
// size; for a combo, its items' recipes group by group. Read-only; it asks its own detail
// holder for the recipes once after its first frame.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "app/data/models/product.h"
#include "app/data/models/recipe.h"
#include "app/presentation/kit/screen_base.h"

class QVBoxLayout;

namespace zelmora {

class ProductDetailBloc;
struct ProductDetailState;

// "Pearl: Tapioca (30 g), Syrup (10 ml)".
QString recipeLineText(const Recipe& recipe);

// One recipe of the item itself with the recipes of the add-ons of its size.
struct RecipeDetail {
  Recipe recipe;
  std::vector<Recipe> addOns;
};
struct RecipeList {
  std::vector<RecipeDetail> details;  // by the price of their size, lowest first
  std::vector<Recipe> addOns;         // every add-on recipe, in the order they came
  bool hasLoose = false;              // an add-on recipe belongs to no size
};
RecipeList recipeListOf(const Product& product, const std::vector<Recipe>& recipes);

// One combo group with the recipes of its items, each named after its item.
struct RecipeComboGroup {
  LinkedProductGroup group;
  std::vector<Recipe> recipes;
};
std::vector<RecipeComboGroup> recipeComboGroupsOf(const Product& product,
                                                  const std::vector<Recipe>& recipes);

class ProductRecipeBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  ProductRecipeBottomSheet(std::shared_ptr<ProductDetailBloc> bloc, Product product,
                           QWidget* parent = nullptr);

  // The lines shown, top to bottom (titles, ingredient and add-on lines; "—" for a rule and ""
  // for a blank), for tests and tracing.
  QStringList lines() const { return lines_; }

 private:
  void render(const ProductDetailState& state);
  void show(QWidget* body);

  std::shared_ptr<ProductDetailBloc> bloc_;
  Product product_;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  QStringList lines_;
};

}  // namespace zelmora
