/*
 * Shows the catalogue's categories as titled groups of tiles under a search field, and closes once
 * one is chosen. The sheet keeps no filter of its own: typed text goes to ProductBloc as an event,
 * and the resulting state comes back through the binding to render(). That rebuilds the groups
 * only when they or the selected category differ from what is on screen. A tapped tile passes its
 * category up through the group's callback to choose(), which sends the selection and then pops
 * the sheet.
 */
#include "app/presentation/features/catalogue/widgets/category_bottom_sheet.h"

#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/sheet_grid.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

using namespace Qt::StringLiterals;

// The colours are fixed at construction, so a change of selection needs a new tile; render() makes
// one by rebuilding the groups.
CategorySheetTile::CategorySheetTile(const Category& category, bool selected,
                                     std::function<void()> onTap, QWidget* parent)
    : FocusTapTarget(std::move(onTap),
                     Options{.fill = color(selected ? kSelectedFace : kFace),
                             .radius = 12,
                             .border = color(selected ? kSelectedBorder : kBorder)},
                     parent),
      selected_(selected) {
  setObjectName(u"categoryTile"_s);
  auto* column = new QVBoxLayout(this);
  const int margin = Scale::px(Scale::w(16));
  column->setContentsMargins(margin, margin, margin, margin);
  // Selected names take the theme's deepened orange, which reads at 4.5:1 on the light fill.
  label_ = new ThemedLabel(category.name.value_or(QString()), TextRole::titleMedium,
                           color(selected ? AppColors::primary : AppColors::text));
  label_->setDesignSize(18);
  label_->setWordWrap(true);
  column->addWidget(label_);
  setMinimumHeight(Theme::kMinTouchTarget);
  // An unavailable category stays visible at half opacity but takes no taps, so it can't reach the
  // selection callback.
  if (category.visibility == ItemVisibilityEnum::unavailable) {
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.5);
    setGraphicsEffect(effect);
    setTapEnabled(false);
  }
}

CategorySessionWidget::CategorySessionWidget(const QString& title,
                                             const std::vector<Category>& categories,
                                             const std::optional<QString>& selectedId,
                                             std::function<void(const Category&)> onTap,
                                             QWidget* parent)
    : QWidget(parent), title_(title) {
  setObjectName(u"categoryGroup"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // A group without categories hides itself before any heading or tile is made, so its title
  // doesn't stand over nothing.
  if (categories.empty()) {
    hide();
    return;
  }
  auto* heading = new ThemedLabel(title, TextRole::displaySmall);
  heading->setObjectName(u"categoryGroupTitle"_s);
  column->addWidget(heading);
  // Two columns, each taking its tiles' natural heights.
  auto* columns = new QHBoxLayout;
  columns->setSpacing(Scale::px(Scale::w(12)));
  QVBoxLayout* halves[2] = {new QVBoxLayout, new QVBoxLayout};
  for (QVBoxLayout* half : halves) {
    half->setSpacing(Scale::px(Scale::w(12)));
    columns->addLayout(half, 1);
  }
  // Tiles alternate between the halves to keep the reading order across: of five categories, the
  // first, third and fifth go left, the second and fourth right.
  int at = 0;
  for (const Category& category : categories) {
    // Ids are optional, so `selectedId` is tested first; otherwise, with nothing selected, a
    // category without an id would compare equal and be marked. The tap handler holds its own copy
    // of the category, so it doesn't depend on the caller's list.
    auto* tile = new CategorySheetTile(category, selectedId && category.id == selectedId,
                                       [onTap, category] { onTap(category); });
    halves[at++ % 2]->addWidget(tile);
    tiles_.push_back(tile);
  }
  // The trailing stretch takes up the spare height, so the shorter half keeps its tiles at the
  // top.
  for (QVBoxLayout* half : halves) half->addStretch(1);
  column->addLayout(columns);
}

CategoryBottomSheet::CategoryBottomSheet(std::shared_ptr<ProductBloc> products, QWidget* parent)
    : QWidget(parent), products_(std::move(products)) {
  setObjectName(u"categorySheet"_s);
  auto* column = new QVBoxLayout(this);
  const int side = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24));
  column->setContentsMargins(side, 0, side, side);
  column->setSpacing(Scale::px(Scale::w(16)));

  CustomTextFormField::Options options;
  options.showSearchIcon = true;
  options.showClearButton = true;
  // The last category search is still there when the sheet opens again.
  options.initialText = products_->state().categoryFilter;
  options.onChanged = [this](const QString& text) { products_->add(SetCategoryFilterEvent{text}); };
  search_ = new CustomTextFormField(std::move(options));
  search_->setObjectName(u"categorySearch"_s);
  search_->input()->setObjectName(u"categorySearchInput"_s);
  // Return sends the current text again, even when it hasn't changed since the last edit.
  connect(search_->input(), &QLineEdit::returnPressed, this,
          [this] { products_->add(SetCategoryFilterEvent{search_->controller().text()}); });
  column->addWidget(search_);

  content_ = std::make_unique<SheetContent>(column);

  // Confirm only closes the sheet: a category is applied by its tile, and the search text has
  // already been sent while typing.
  auto* confirm = new ButtonContainer(kitText("common.confirm"), [this] { close(); });
  confirm->setObjectName(u"categoryConfirm"_s);
  confirm_ = confirm;
  column->addWidget(confirm_);

  // Bound last, because render() writes into `content_`, which must exist by then.
  bindState(this, *products_, [this](const ProductState& s) { render(s); });
}

CategoryBottomSheet::~CategoryBottomSheet() = default;

// The test is on the group's container, not the group, so a group that hid itself for lack of
// categories is still returned.
std::vector<CategorySessionWidget*> CategoryBottomSheet::groups() const {
  std::vector<CategorySessionWidget*> out;
  for (auto* group : findChildren<CategorySessionWidget*>())
    if (!group->parentWidget()->isHidden() &&
        group->parentWidget()->objectName() == u"categoryGroups"_s)
      out.push_back(group);
  return out;
}

// Null while the visible content holds groups instead of the picture.
QWidget* CategoryBottomSheet::emptyPicture() const {
  for (auto* picture : findChildren<QLabel*>(u"categoryEmpty"_s))
    if (!picture->parentWidget()->isHidden()) return picture;
  return nullptr;
}

void CategoryBottomSheet::render(const ProductState& state) {
  CategoryGroups groups = ProductStateExt::mapCategories(state);
  const std::optional<QString> selected = state.category ? state.category->id : std::nullopt;
  // `rendered_` forces the first pass: if the first state has no groups and no selection, it would
  // equal the initial members and the empty picture would never be built. Later states that change
  // neither value leave the tiles in place.
  if (rendered_ && groups == shown_ && selected == shownSelected_) return;
  rendered_ = true;
  shown_ = groups;
  shownSelected_ = selected;
  QVBoxLayout* list = content_->begin(u"categoryGroups"_s);
  // Groups that are absent and groups that are present but empty get the same picture.
  if (!groups || groups->empty()) {
    list->addWidget(sheetEmptyPicture(u"categoryEmpty"_s));
  } else {
    for (const CategoryGroup& group : *groups)
      list->addWidget(new CategorySessionWidget(group.key, group.categories, selected,
                                                [this](const Category& c) { choose(c); }));
  }
  content_->finish();
}

// The event is sent before the pop, while the sheet and its `products_` are certain to be there.
void CategoryBottomSheet::choose(const Category& category) {
  products_->add(SetProductCategoryEvent{category});
  close();
}

// Without an enclosing Navigator this does nothing, and the widget stays open.
void CategoryBottomSheet::close() {
  if (auto* navigator = Navigator::of(this)) navigator->pop();
}

}  // namespace zelmora
