/*
 * Shows the categories as a scrolling row of chips and keeps that row in step with the product
 * state. A state reaches render(), which replaces the chips when the list or the selected id
 * differs from what is shown. A tapped chip only adds an event to the product bloc; its new look
 * comes with a later state, through the same path. Both arrows end in scrollCategory(), which
 * animates the hidden scroll bar on the timers in deps_, and eventFilter() brings a focused chip
 * into view.
 */
#include "app/presentation/features/catalogue/widgets/category_list_widget.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"
#include "app/presentation/features/home/widgets/home_product_header.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

using namespace Qt::StringLiterals;

namespace {

void dim(QWidget* widget) {
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(0.5);
  widget->setGraphicsEffect(effect);
}

// The button is made without a parent; it gets one when the caller adds it to a layout.
FocusTapTarget* arrow(const QString& name, const QString& icon, std::function<void()> onTap) {
  auto* target = new FocusTapTarget(std::move(onTap));
  target->setObjectName(name);
  auto* row = new QHBoxLayout(target);
  row->setContentsMargins(8, 8, 8, 8);
  row->addWidget(new SvgIcon(icon));
  target->setFixedSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  return target;
}

}  // namespace

// Colours and text style are fixed here from `selected`, with no setter to change them later. A
// new selection therefore needs new chips, which render() makes.
CategoryChip::CategoryChip(const Category& category, bool selected, std::function<void()> onTap,
                           QWidget* parent)
    : FocusTapTarget(std::move(onTap),
                     Options{.fill = color(selected ? kSelectedFace : kFace), .radius = 8}, parent),
      category_(category),
      selected_(selected) {
  setObjectName(u"categoryChip"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Scale::px(Scale::w(16)), Scale::px(Scale::w(6)), Scale::px(Scale::w(16)),
                          Scale::px(Scale::w(6)));
  label_ = new ThemedLabel(category.name.value_or(QString()),
                           selected ? TextRole::headlineMedium : TextRole::titleSmall,
                           color(selected ? 0xFFFFFFFF : AppColors::text));
  label_->setAlignment(Qt::AlignCenter);
  row->addWidget(label_);
  setMinimumHeight(Theme::kMinTouchTarget);
  if (category.visibility == ItemVisibilityEnum::unavailable) {
    dim(this);
    setTapEnabled(false);
  }
}

CategoryListWidget::CategoryListWidget(CatalogueViewDeps deps,
                                       std::function<void(QWidget*)> openSheet, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"categoryList"_s);
  // scrollCategory() hands these timers to its animation, so a missing scheduler is replaced
  // before an arrow can be tapped.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Scale::px(Scale::w(8)), Scale::px(Scale::w(6)), Scale::px(Scale::w(8)),
                          Scale::px(Scale::w(6)));
  row->setSpacing(Scale::px(Scale::w(8)));

  back_ = arrow(u"categoryBack"_s, u"assets/icons/arrow_left_24.svg"_s,
                [this] { scrollCategory(false); });
  row->addWidget(back_);

  scroll_ = new QScrollArea;
  scroll_->setObjectName(u"categoryStrip"_s);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  scroll_->setFocusPolicy(Qt::NoFocus);  // the chips and arrows take the focus
  scroll_->setStyleSheet(
      u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
  chipRow_ = new QWidget;
  chipLayout_ = new QHBoxLayout(chipRow_);
  chipLayout_->setContentsMargins(0, 0, 0, 0);
  chipLayout_->setSpacing(Scale::px(Scale::w(8)));
  // Keeps the chips to the left and must stay the last item: render() inserts in front of it and
  // stops emptying the row when one item is left.
  chipLayout_->addStretch(1);
  scroll_->setWidget(chipRow_);
  scroll_->setFixedHeight(Theme::kMinTouchTarget + 8);
  row->addWidget(scroll_, 1);

  auto* divider = new QWidget;
  divider->setObjectName(u"categoryDivider"_s);
  divider->setFixedSize(1, Scale::px(Scale::w(24)));
  divider->setStyleSheet(u"background: #C9CDD1;"_s);
  row->addWidget(divider);

  viewAll_ = new FocusTapTarget([this, openSheet = std::move(openSheet)] {
    if (openSheet) openSheet(this);
  });
  viewAll_->setObjectName(u"categoryViewAll"_s);
  auto* viewAllRow = new QHBoxLayout(viewAll_);
  viewAllRow->setContentsMargins(8, 8, 8, 8);
  // The header's deepened orange: the design's accent does not reach 4.5:1 on the strip.
  auto* viewAllText =
      new ThemedLabel(kitText("main.viewAll"), TextRole::headlineSmall, color(kHeaderHighlight));
  viewAllText->setObjectName(u"categoryViewAllText"_s);
  viewAllRow->addWidget(viewAllText);
  row->addWidget(viewAll_);

  forward_ = arrow(u"categoryForward"_s, u"assets/icons/arrow_right_24.svg"_s,
                   [this] { scrollCategory(true); });
  row->addWidget(forward_);

  // Comes last because render() uses the arrows, viewAll_ and chipLayout_, which must exist by its
  // first run.
  if (deps_.products)
    bindState(this, *deps_.products, [this](const ProductState& s) { render(s); });
}

CategoryListWidget::~CategoryListWidget() = default;

// Reads the chips from the layout in their shown order. The stretch has no widget and drops out in
// the cast; chips waiting for deletion have already left the layout.
std::vector<CategoryChip*> CategoryListWidget::chips() const {
  std::vector<CategoryChip*> out;
  for (int i = 0; i < chipLayout_->count(); ++i)
    if (auto* chip = qobject_cast<CategoryChip*>(chipLayout_->itemAt(i)->widget()))
      out.push_back(chip);
  return out;
}

void CategoryListWidget::render(const ProductState& state) {
  SharedList<Category> categories =
      ProductStateExt::sortedCategories(state, deps_.products->priceSession());
  // No selected category and a selected one without an id both give none here.
  const std::optional<QString> selected = state.category ? state.category->id : std::nullopt;
  if (categories == shown_ && selected == shownSelected_) return;
  shown_ = categories;
  shownSelected_ = selected;
  // Chips are few (a shop's categories); they are rebuilt, the strip keeps its offset. The
  // tapped chip may still be in its own tap handler, so the old ones go later.
  while (chipLayout_->count() > 1) {
    QLayoutItem* item = chipLayout_->takeAt(0);
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    // takeAt() passed the item to us but does not delete its widget, so the item is freed at once
    // and the widget by its own deleteLater().
    delete item;
  }
  int at = 0;
  QWidget* previous = back_;
  for (const Category& category : *categories) {
    // The first test matters for a category without an id: with nothing selected, comparing none
    // to none would mark it as selected.
    const bool isSelected = selected && category.id == selected;
    // The category is captured by value, so the tap does not depend on the list it came from.
    auto* chip = new CategoryChip(category, isSelected, [this, category] {
      deps_.products->add(SetProductCategoryEvent{category});
    });
    chipLayout_->insertWidget(at++, chip);
    chip->show();  // now, so that the focus chain and a test see it at once
    chip->installEventFilter(this);
    // Tab goes through the chips between the back arrow and "View all".
    setTabOrder(previous, chip);
    previous = chip;
  }
  setTabOrder(previous, viewAll_);
  setTabOrder(viewAll_, forward_);
}

// With a maximum of 500, forward taps from 0 stop at 300, then at 500, and a third does nothing;
// back from 500 goes to 200, then 0.
void CategoryListWidget::scrollCategory(bool isNext) {
  QScrollBar* bar = scroll_->horizontalScrollBar();
  const int p = bar->value();
  const int m = bar->maximum();
  int target = 0;
  if (isNext) {
    if (p >= m) return;
    target = std::min(p + kStep, m);
  } else {
    if (p <= 0) return;
    target = std::max(p - kStep, 0);
  }
  // Two animations must not move the bar at once. A tap during a scroll starts from where the bar
  // is: at 120 the new target is 420, not 600. A finished animation is also kept until the next
  // call deletes it.
  delete scrolling_;
  scrolling_ = new TimedAnimation(kScrollTime, deps_.timers, this);
  const QEasingCurve curve(QEasingCurve::InOutCubic);
  // The animation runs from 0 to 1 and the easing is applied here: from 100 to 400, the halfway
  // value 0.5 puts the bar at 250.
  connect(scrolling_, &TimedAnimation::valueChanged, bar, [bar, p, target, curve](double v) {
    bar->setValue(p + static_cast<int>(std::lround((target - p) * curve.valueForProgress(v))));
  });
  // Sets the exact target, whatever the last step was rounded to.
  connect(scrolling_, &TimedAnimation::finished, bar, [bar, target] { bar->setValue(target); });
  scrolling_->forward();
}

bool CategoryListWidget::eventFilter(QObject* watched, QEvent* event) {
  // A chip reached by Tab is scrolled into the strip's view, where its focus frame shows.
  if (event->type() == QEvent::FocusIn)
    if (auto* chip = qobject_cast<CategoryChip*>(watched)) scroll_->ensureWidgetVisible(chip, 0, 0);
  // The event is only observed; the chip still gets its FocusIn.
  return QWidget::eventFilter(watched, event);
}

void CategoryListWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color(kStripFace));
  p.drawRoundedRect(QRectF(rect()), Scale::r(12), Scale::r(12));
}

}  // namespace zelmora
