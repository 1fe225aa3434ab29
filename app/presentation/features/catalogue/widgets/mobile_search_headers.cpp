/*
 * Turns typing and category taps in the phone sale headers into ProductBloc events, and shows the
 * bloc's selected category back. Typing goes through a debouncer under one key, so clearing the
 * field can also cancel a search that is still waiting. The category box works out its name from
 * the bloc state when the selection or the category list changes. HomeAppBarHeaderWidget joins the
 * two: the box's clear callback empties the search before the category event goes out, and focus
 * on the input runs a tween that shrinks and then hides the box.
 */
#include "app/presentation/features/catalogue/widgets/mobile_search_headers.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

#include <utility>

#include "app/common/utils/keyed_timers.h"
#include "app/data/models/category.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

using namespace Qt::StringLiterals;

namespace {

constexpr double kHeight = 44;  // the box and the field, in design units

CustomTextFormField::Options searchOptions() {
  CustomTextFormField::Options options;
  options.showSearchIcon = true;
  options.fillColor = color(AppColors::fieldFill);
  // No outline at rest; the keyboard's focus still shows.
  options.border = InputBorder{color(AppColors::fieldFill), 1, 12};
  options.enabledBorder = options.border;
  options.focusedBorder = InputBorder{color(AppColors::focusFrame), 2, 12};
  return options;
}

}  // namespace

ProductSearchField::ProductSearchField(std::shared_ptr<ProductBloc> products,
                                       std::shared_ptr<KeyedDebouncer> debouncer, QWidget* parent)
    : QWidget(parent), products_(std::move(products)), debouncer_(std::move(debouncer)) {
  setObjectName(u"productSearchField"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto options = searchOptions();
  options.onChanged = [this](const QString& text) {
    const QString trimmed = text.trimmed();
    // The timer gets a weak pointer, so a waiting search neither keeps the bloc alive nor reaches
    // one that is gone. It captures nothing of the field, which may be destroyed before the delay
    // ends. Typing t, te, tea with less than 300 ms between the keys sends one event, with tea.
    std::weak_ptr<ProductBloc> weak = products_;
    debouncer_->debounce(u"products-filter"_s, kDelay, [weak, trimmed] {
      if (auto bloc = weak.lock()) bloc->add(SetFilterEvent{trimmed});
    });
  };
  field_ = new CustomTextFormField(std::move(options), this);
  field_->input()->setObjectName(u"mobileProductSearchInput"_s);
  field_->setFixedHeight(Scale::px(Scale::w(kHeight)));
  column->addWidget(field_);
}

QLineEdit* ProductSearchField::input() const {
  return field_->input();
}

void ProductSearchField::clear() {
  // A programmatic change is no typing, so nothing is sent; a search still waiting would land
  // after the category choice and undo it, so it goes too.
  debouncer_->cancel(u"products-filter"_s);
  field_->controller().setText(QString());
}

CategoryInfoHeaderWidget::CategoryInfoHeaderWidget(std::shared_ptr<ProductBloc> products,
                                                   std::function<void()> onClear,
                                                   OpenCategories openCategories, QWidget* parent)
    : QWidget(parent),
      products_(std::move(products)),
      onClear_(std::move(onClear)),
      openCategories_(std::move(openCategories)) {
  setObjectName(u"categoryInfoHeader"_s);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* face = new QWidget;
  face->setObjectName(u"categoryInfoFace"_s);
  face->setAutoFillBackground(true);
  QPalette grey = face->palette();
  grey.setColor(QPalette::Window, color(AppColors::fieldFill));
  face->setPalette(grey);
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(Scale::px(Scale::w(12)), 0, Scale::px(Scale::w(8)), 0);
  name_ = new ElidedLabel(QString(), TextRole::titleSmall, color(AppColors::text), 1);
  name_->setObjectName(u"categoryInfoName"_s);
  row->addWidget(name_, 1);
  arrow_ = new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s, {.width = 20, .height = 20});
  row->addWidget(arrow_);
  close_ = new InkwellWidget(
      new SvgIcon(u"assets/icons/ic_close.svg"_s, {.width = 20, .height = 20}), [this] {
        // The search is cleared first, which also drops a waiting one. Then the current category
        // is sent again, which is how it gets deselected.
        if (onClear_) onClear_();
        if (current_ && products_) products_->add(SetProductCategoryEvent{*current_});
      });
  close_->setObjectName(u"categoryInfoClear"_s);
  close_->setAccessibleName(t().common().close());
  row->addWidget(close_);
  box_ = new InkwellWidget(face, [this] {
    if (!openCategories_ || !products_) return;
    // State and session are read at the tap, not at construction, so the choice opens with the
    // present categories.
    const ProductState& s = products_->state();
    openCategories_(ProductStateExt::sortedCategories(s, products_->priceSession()),
                    current_ ? std::optional<Category>(*current_) : std::nullopt);
  });
  box_->setObjectName(u"categoryInfoBox"_s);
  box_->setFixedHeight(Scale::px(Scale::w(kHeight)));
  outer->addWidget(box_);
  if (products_)
    bindSlice(
        this, *products_,
        [](const ProductState& s) {
          // The slice holds the selected id and the category list, so render() also follows a
          // selected category that is renamed or removed from the list.
          return std::make_pair(s.category ? s.category->id : std::optional<QString>(),
                                s.categories);
        },
        [this](const auto&) { render(); });
  else
    render();
}

// Defined here, where Category is complete: the header only declares it, and a unique_ptr cannot
// delete an incomplete type.
CategoryInfoHeaderWidget::~CategoryInfoHeaderWidget() = default;

QString CategoryInfoHeaderWidget::shownName() const {
  return name_->fullText();
}

// Works out current_ afresh; the name, the icons and both tap handlers then depend on it. If the
// selected id is 7 and the list has it, current_ becomes a copy of that entry; once 7 leaves the
// list, or the selection has no id, current_ stays null and the box shows the text for all
// categories.
void CategoryInfoHeaderWidget::render() {
  current_.reset();
  if (products_) {
    const ProductState& s = products_->state();
    // The selected category only while it is still listed.
    if (s.category && s.category->id) {
      for (const Category& c : *ProductStateExt::sortedCategories(s, products_->priceSession()))
        if (c.id == s.category->id) {
          current_ = std::make_unique<Category>(c);
          break;
        }
    }
  }
  name_->setFullText(current_ ? current_->name.value_or(QString()) : t().common().all());
  // Exactly one of the two icons is switched on: the arrow without a category, the close icon with
  // one.
  arrow_->setVisible(!current_);
  close_->setVisible(current_ != nullptr);
}

HomeAppBarHeaderWidget::HomeAppBarHeaderWidget(
    std::shared_ptr<ProductBloc> products, std::shared_ptr<KeyedDebouncer> debouncer,
    CategoryInfoHeaderWidget::OpenCategories openCategories, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"homeAppBarHeader"_s);
  // Takes a copy of products; the category box below moves the pointer away, so the search field
  // has to be built first.
  search_ = new ProductSearchField(products, std::move(debouncer));
  category_ = new CategoryInfoHeaderWidget(
      std::move(products), [this] { search_->clear(); }, std::move(openCategories));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  gap_ = new QWidget;
  gap_->setFixedWidth(Scale::px(Scale::w(8)));
  // Stretches of 100 and 50 give the box two thirds of the width beside the gap. The search keeps
  // its 50 while apply() changes the box's share, so at a tween value of 50 the two are equal.
  row_->addWidget(category_, 100);
  row_->addWidget(gap_);
  row_->addWidget(search_, 50);
  setTabOrder(category_->box(), category_->closeIcon());
  setTabOrder(category_->closeIcon(), search_->input());

  animation_ = new QVariantAnimation(this);
  animation_->setStartValue(100);
  animation_->setEndValue(0);
  animation_->setDuration(kDurationMs);
  connect(animation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { apply(v.toInt()); });
  search_->input()->installEventFilter(this);
}

// Only watches the focus: the event still goes to the base class and on to the input. Gaining
// focus runs the tween forward, from 100 towards 0, and losing it runs it backward.
bool HomeAppBarHeaderWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_->input() &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // Each change runs from where the tween is now.
    animation_->stop();
    animation_->setDirection(event->type() == QEvent::FocusIn ? QAbstractAnimation::Forward
                                                              : QAbstractAnimation::Backward);
    animation_->start();
  }
  return QWidget::eventFilter(watched, event);
}

// Lays out one tween step. At 25 the box still has a third of the shared width (25 against 50); at
// 20 or less the box and the gap are hidden and the search fills the row. The stretch is held at 1
// or more, so the box does not drop to a stretch of 0 at the tween's end.
void HomeAppBarHeaderWidget::apply(int value) {
  if (value == tween_) return;
  tween_ = value;
  const bool shown = value > 20;
  category_->setVisible(shown);
  gap_->setVisible(shown);
  row_->setStretchFactor(category_, std::max(value, 1));
}

// The search has the row to itself, so this header needs no focus tween.
MenuAppBarHeaderWidget::MenuAppBarHeaderWidget(std::shared_ptr<ProductBloc> products,
                                               std::shared_ptr<KeyedDebouncer> debouncer,
                                               QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"menuAppBarHeader"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  search_ = new ProductSearchField(std::move(products), std::move(debouncer));
  row->addWidget(search_);
}

}  // namespace zelmora
