/*
 * Turns the recipes of one product into a read-only list of titled lines, by size for an ordinary
 * item and by group for a combo. Free functions first match recipes to sizes, add-ons and groups;
 * render then walks their result and builds the widgets. A state from the bloc replaces the whole
 * body with a spinner, the list, or a picture when nothing matched. The state is bound before the
 * recipes are requested, and the request waits for the first layout. lines_ is filled in step with
 * the widgets, so it has to change wherever they do.
 */
#include "app/presentation/features/catalogue/widgets/product_recipe_bottom_sheet.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Returns a reference, either into the recipe, which must outlive its use, or to the static empty
// vector, so callers can loop without a null check.
const std::vector<RecipeIngredient>& ingredientsOf(const Recipe& recipe) {
  static const std::vector<RecipeIngredient> none;
  return recipe.recipeIngredients ? *recipe.recipeIngredients : none;
}

// The pointer leads into product.productSizes and holds only while that vector is unchanged. A
// missing id and an id that no size carries both give null.
const ProductSize* sizeOf(const Product& product, const std::optional<QString>& sizeId) {
  if (!sizeId) return nullptr;
  for (const ProductSize& size : product.productSizes)
    if (size.id == sizeId) return &size;
  return nullptr;
}

int px(double units) {
  return Scale::px(Scale::w(units));
}

}  // namespace

// A recipe without ingredients still keeps its colon: "Pearl" alone becomes "Pearl: ".
QString recipeLineText(const Recipe& recipe) {
  QStringList parts;
  for (const RecipeIngredient& each : ingredientsOf(recipe)) parts << each.displayText();
  return recipe.name.value_or(QString()) + u": "_s + parts.join(u", "_s);
}

RecipeList recipeListOf(const Product& product, const std::vector<Recipe>& recipes) {
  // Only the groups hanging on the sizes are gathered here; those of the product itself are left
  // to recipeComboGroupsOf. The pointers stay within this function, while product is alive.
  std::vector<const LinkedProduct*> sizeAddOns;
  for (const ProductSize& size : product.productSizes)
    if (size.linkedProductGroups)
      for (const LinkedProductGroup& group : *size.linkedProductGroups)
        for (const LinkedProduct& item : group.linkedProducts) sizeAddOns.push_back(&item);
  RecipeList list;
  // Add-on recipes are collected in a pass of their own, because the next loop needs the full set
  // whatever order the recipes came in.
  for (const Recipe& recipe : recipes)
    if (recipe.linkedProductId) {
      list.addOns.push_back(recipe);
      if (!recipe.productSizeId) list.hasLoose = true;
    }
  for (const Recipe& recipe : recipes) {
    if (recipe.linkedProductId) continue;
    RecipeDetail detail{recipe, {}};
    for (const Recipe& addOn : list.addOns) {
      // The size compared is the one on the linked item, not the one on the add-on's recipe. One
      // add-on recipe can therefore appear under several sizes: if both M and L link "pearl", its
      // recipe is listed in both details.
      const bool ofThisSize =
          std::any_of(sizeAddOns.begin(), sizeAddOns.end(), [&](const LinkedProduct* item) {
            return item->linkedProductId == addOn.linkedProductId &&
                   item->productSizeId == recipe.productSizeId;
          });
      if (ofThisSize) detail.addOns.push_back(addOn);
    }
    list.details.push_back(std::move(detail));
  }
  // A recipe whose size is missing or unknown counts as price 0. Sizes at 5 and 3 plus a recipe
  // without a size come out as no size, 3, 5.
  const auto priceOf = [&](const RecipeDetail& d) {
    const ProductSize* size = sizeOf(product, d.recipe.productSizeId);
    return size ? size->price : 0.0;
  };
  // Stable, so recipes of equally priced sizes keep the order in which they came.
  std::stable_sort(
      list.details.begin(), list.details.end(),
      [&](const RecipeDetail& a, const RecipeDetail& b) { return priceOf(a) < priceOf(b); });
  return list;
}

// Works group by group, so a recipe that fits items of two groups is listed in both. A group for
// which no recipe is found is dropped, and an empty result makes render show the empty picture.
std::vector<RecipeComboGroup> recipeComboGroupsOf(const Product& product,
                                                  const std::vector<Recipe>& recipes) {
  std::vector<RecipeComboGroup> groups;
  for (const LinkedProductGroup& group : product.linkedProductGroups) {
    RecipeComboGroup kept{group, {}};
    for (const Recipe& recipe : recipes) {
      // Only the first item adding that product is matched.
      const auto item = std::find_if(group.linkedProducts.begin(), group.linkedProducts.end(),
                                     [&](const LinkedProduct& i) {
                                       return i.linkedProductId.value_or(QString()) ==
                                              recipe.linkedProductId.value_or(QString());
                                     });
      if (item == group.linkedProducts.end()) continue;
      // An item tied to a size takes only the recipe of that size; an item without one accepts
      // recipes of any size.
      if (item->linkedProductSizeId && item->linkedProductSizeId != recipe.productSizeId) continue;
      // The rename is made on a copy, as the same recipe may take another item's name in the next
      // group.
      Recipe named = recipe;
      named.name = item->name.value_or(QString());
      kept.recipes.push_back(std::move(named));
    }
    if (!kept.recipes.empty()) groups.push_back(std::move(kept));
  }
  return groups;
}

ProductRecipeBottomSheet::ProductRecipeBottomSheet(std::shared_ptr<ProductDetailBloc> bloc,
                                                   Product product, QWidget* parent)
    : ScreenBase(parent), bloc_(std::move(bloc)), product_(std::move(product)) {
  setObjectName(u"productRecipeBottomSheet"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  // Without a bloc the sheet stays an empty column: nothing is bound and nothing is requested.
  if (!bloc_) return;
  bindState(this, *bloc_, [this](const ProductDetailState& s) { render(s); });
  // The callback runs later and the sheet may be destroyed by then; the QPointer turns null in
  // that case. A product without an id sends no request.
  QPointer<ProductRecipeBottomSheet> self(this);
  afterFirstLayout(this, [self] {
    if (self && self->bloc_ && self->product_.id)
      self->bloc_->add(GetProductRecipesEvent{*self->product_.id});
  });
}

// Takes ownership of body through the layout. The old body leaves the column at once, so the two
// never share the space, but is deleted only when control is back in the event loop.
void ProductRecipeBottomSheet::show(QWidget* body) {
  if (body_) {
    column_->removeWidget(body_);
    body_->deleteLater();
  }
  body_ = body;
  column_->addWidget(body_, 1);
}

void ProductRecipeBottomSheet::render(const ProductDetailState& state) {
  lines_.clear();
  if (state.statusRecipes == ProductStatus::loading) {
    auto* box = new QWidget;
    box->setObjectName(u"recipeLoading"_s);
    auto* centre = new QVBoxLayout(box);
    centre->addWidget(new CircleSpinner(color(AppColors::primary), 40), 0, Qt::AlignCenter);
    show(box);
    return;
  }
  auto* content = new QWidget;
  auto* list = new QVBoxLayout(content);
  const int margin = px(kitIsSmallDevice() ? 16 : 24);
  list->setContentsMargins(margin, margin, margin, margin);
  list->setSpacing(px(12));
  // Adds a label and its entry in lines_ together. The label is returned because a size title may
  // still be moved into a row of its own.
  const auto text = [&](const QString& value, TextRole role, QRgb rgb, int indent,
                        const QString& name) {
    auto* label = new ThemedLabel(value, role, color(rgb));
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setContentsMargins(indent, 0, 0, 0);
    list->addWidget(label);
    lines_ << value;
    return label;
  };
  const auto rule = [&] {
    auto* line = new SeparatorWidget(1, QColor::fromRgb(0xFF7A838C), false);
    line->setObjectName(u"recipeRule"_s);
    list->addWidget(line);
    lines_ << u"—"_s;
  };
  const auto addOnBlock = [&](const std::vector<Recipe>& recipes) {
    text(kitText("main.toppings"), TextRole::titleSmall, AppColors::text, 0, u"recipeAddOns"_s);
    int n = 0;
    for (const Recipe& recipe : recipes)
      text(QString::number(++n) + u". "_s + recipeLineText(recipe), TextRole::bodyMedium,
           AppColors::text, px(16), u"recipeAddOnLine"_s);
  };
  const std::vector<Recipe>& recipes = *state.productRecipes;
  bool any = false;
  if (product_.type == ProductType::bundle) {
    const auto groups = recipeComboGroupsOf(product_, recipes);
    for (size_t g = 0; g < groups.size(); ++g) {
      if (g > 0) rule();
      text(groups[g].group.name.value_or(QString()), TextRole::titleSmall, AppColors::text, 0,
           u"recipeComboGroup"_s);
      // Numbering starts again at 1 in each group.
      int n = 0;
      for (const Recipe& recipe : groups[g].recipes)
        text(QString::number(++n) + u". "_s + recipeLineText(recipe), TextRole::bodyMedium,
             AppColors::text, px(16), u"recipeComboLine"_s);
    }
    any = !groups.empty();
  } else {
    const RecipeList model = recipeListOf(product_, recipes);
    for (size_t d = 0; d < model.details.size(); ++d) {
      if (d > 0) rule();
      const RecipeDetail& detail = model.details[d];
      // "Ingredient", then the size's name in grey when the recipe names one of the sizes.
      auto* title = text(kitText("common.ingredient"), TextRole::titleSmall, AppColors::text, 0,
                         u"recipeSizeTitle"_s);
      if (const ProductSize* size = sizeOf(product_, detail.recipe.productSizeId)) {
        const QString name = u"("_s + size->size.value_or(QString()) + u')';
        auto* sizeName =
            new ThemedLabel(name, TextRole::bodyMedium, color(AppColors::secondaryText));
        sizeName->setObjectName(u"recipeSizeName"_s);
        auto* line = new QWidget;
        auto* parts = new QHBoxLayout(line);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(px(4));
        // The title was already placed in the list by text(). It is taken out before the row's
        // layout adopts it, so that one layout alone manages it.
        list->removeWidget(title);
        parts->addWidget(title);
        parts->addWidget(sizeName);
        parts->addStretch(1);
        list->addWidget(line);
        // Relies on the title being the latest entry: "Ingredient" becomes "Ingredient (M)", one
        // line just as on screen.
        lines_.last() += u' ' + name;
      }
      for (const RecipeIngredient& each : ingredientsOf(detail.recipe))
        text(u"•  "_s + each.displayText(), TextRole::bodyMedium, AppColors::text, px(16),
             u"recipeIngredient"_s);
      if (!detail.addOns.empty()) addOnBlock(detail.addOns);
    }
    if (model.hasLoose) {
      // With no or one detail above, a gap is enough; from two on, the block is set apart by a
      // rule like the details themselves.
      if (model.details.size() < 2) {
        list->addSpacing(px(12));
        lines_ << QString();
      } else {
        rule();
      }
      addOnBlock(model.addOns);
    }
    any = !model.details.empty() || model.hasLoose;
  }
  if (!any) {
    // content has no parent and was never shown, so it can be deleted directly; its layout goes
    // with it.
    delete content;
    lines_.clear();
    auto* empty = new QLabel;
    empty->setObjectName(u"recipeEmpty"_s);
    const int side = px(160);
    empty->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                         .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    empty->setAlignment(Qt::AlignCenter);
    show(empty);
    return;
  }
  // Takes up the spare height, so a short list stays at the top.
  list->addStretch(1);
  auto* scroll = new TransparentScrollArea(content);
  scroll->setObjectName(u"recipeList"_s);
  show(scroll);
}

}  // namespace zelmora
