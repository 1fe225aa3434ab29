/*
 * Builds two tab bars, desktop and phone, out of one tab widget and one scrolling base. The base
 * holds the row of tab widgets and the selected id; the subclasses hold the items and turn them
 * into looks. A tap runs from the tab's release handler into the closure made in rebuild, which
 * reports the id, stores it and restyles. Tabs and items are matched by index, so items_ has to be
 * replaced together with a rebuild.
 */
#include "app/presentation/kit/tab_primary.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

TabPrimaryItemWidget::TabPrimaryItemWidget(const QString& title, Look look, bool disabled,
                                           std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), disabled_(disabled), onTap_(std::move(onTap)) {
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(look_.padding);
  label_ = new ThemedLabel(title, TextRole::labelLarge, look_.text);
  label_->setAlignment(Qt::AlignCenter);
  box->addWidget(label_);
  // Size and padding are applied here only. setLook later changes the colours and the radius, so a
  // look with other measures needs a new tab.
  if (look_.width) setFixedWidth(*look_.width);
  if (look_.height) setFixedHeight(*look_.height);
  activateByKeyboard(this, [this] {
    if (!disabled_ && onTap_) onTap_();
  });
}

void TabPrimaryItemWidget::setLook(Look look, bool selected) {
  look_ = std::move(look);
  label_->setTextColor(look_.text);
  setProperty("selected", selected);
  update();
}

QSize TabPrimaryItemWidget::sizeHint() const {
  return QWidget::sizeHint();
}

void TabPrimaryItemWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(look_.face);
  const double r = Scale::r(look_.radius);
  p.drawRoundedRect(rect(), r, r);
  if (pressed_) {
    p.setBrush(QColor(0, 0, 0, 20));
    p.drawRoundedRect(rect(), r, r);
  }
}

void TabPrimaryItemWidget::mousePressEvent(QMouseEvent* event) {
  // Accepting the press, even on a disabled tab, keeps it from passing on to the parent widget.
  event->accept();
  if (disabled_) return;  // no ripple either
  pressed_ = true;
  update();
}

void TabPrimaryItemWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!pressed_) return;
  pressed_ = false;
  update();
  // Letting go outside the tab cancels the tap. The callback runs last because it may replace all
  // the tabs, this one included.
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

TabBarBase::TabBarBase(QColor background, double radius, QWidget* parent)
    : QWidget(parent), background_(background), radius_(radius) {
  scroller_ = new QScrollArea(this);
  scroller_->setObjectName(u"tabScroller"_s);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setWidgetResizable(true);
  scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroller_->viewport()->setAutoFillBackground(false);
  auto* strip = new QWidget;
  strip->setAutoFillBackground(false);
  row_ = new QHBoxLayout(strip);
  row_->setContentsMargins(0, 0, 0, 0);
  // The stretch stays last in the row and takes the spare width, so a few tabs sit together at the
  // start instead of spreading out.
  row_->addStretch(1);
  scroller_->setWidget(strip);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroller_);
}

void TabBarBase::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(background_);
  p.drawRoundedRect(rect(), Scale::r(radius_), Scale::r(radius_));
}

void TabBarBase::clearTabs() {
  for (auto* tab : tabs_) {
    row_->removeWidget(tab);
    // Deletion is deferred because this can run inside a tab's own tap callback, when the screen
    // answers with new items. The hide takes the old tab off the screen until then.
    tab->deleteLater();
    tab->hide();
  }
  tabs_.clear();
}

void TabBarBase::addTab(TabPrimaryItemWidget* tab) {
  // The index is the tab count, just before the stretch: with two tabs the stretch is at 2, and
  // the new tab pushes it to 3.
  row_->insertWidget(static_cast<int>(tabs_.size()), tab);
  tabs_.push_back(tab);
}

// --- desktop -------------------------------------------------------------------------------

TabPrimaryWidget::TabPrimaryWidget(std::vector<TabPrimaryItem> items,
                                   std::function<void(const QString&)> onChange,
                                   QColor unselectedColor, double height, QWidget* parent)
    : TabBarBase(color(kBarColor), 8, parent),
      items_(std::move(items)),
      onChange_(std::move(onChange)),
      unselected_(unselectedColor),
      height_(height) {
  setObjectName(u"tabPrimary"_s);
  if (!items_.empty()) selected_ = items_.front().id;
  // A small device gets a bar 36 high without margins, whatever height was passed. Otherwise the
  // default of 48 with a margin of 4 on each side leaves 40 for the tabs, before scaling.
  const bool small = kitIsSmallDevice();
  const int margin = small ? 0 : Scale::px(Scale::w(4));
  layout()->setContentsMargins(margin, margin, margin, margin);
  row_->setSpacing(Scale::px(Scale::w(4)));
  setFixedHeight(Scale::px(Scale::w(small ? 36 : height_)));
  rebuild();
}

void TabPrimaryWidget::setItems(std::vector<TabPrimaryItem> items) {
  // An equal list keeps the existing widgets. The stored id is not checked against new items: if
  // none has it, no tab looks selected until the next tap or setSelectedId.
  if (items == items_) return;
  items_ = std::move(items);
  rebuild();
}

void TabPrimaryWidget::setSelectedId(const QString& id) {
  if (id == selected_) return;
  selected_ = id;
  restyle();
}

TabPrimaryItemWidget::Look TabPrimaryWidget::lookOf(bool selected) const {
  const bool small = kitIsSmallDevice();
  return {selected ? color(kSelectedColor) : unselected_,
          selected ? QColor(Qt::white) : color(AppColors::text),
          small ? 8.0 : 4.0,
          QMargins(Scale::px(Scale::w(20)), small ? 0 : Scale::px(Scale::w(8)),
                   Scale::px(Scale::w(20)), small ? 0 : Scale::px(Scale::w(8))),
          std::nullopt,
          std::nullopt};
}

void TabPrimaryWidget::restyle() {
  for (std::size_t i = 0; i < tabs_.size() && i < items_.size(); ++i) {
    const bool selected = items_[i].id == selected_;
    tabs_[i]->setLook(lookOf(selected), selected);
  }
}

void TabPrimaryWidget::rebuild() {
  clearTabs();
  for (const auto& item : items_) {
    const bool selected = item.id == selected_;
    auto* tab = new TabPrimaryItemWidget(item.title, lookOf(selected), false, [this, id = item.id] {
      // The report comes first, so selectedId() still gives the previous tab inside it, and an id
      // set there is overwritten by the tapped one. The closure works on its own copy of the id,
      // since items_ may be replaced during the call. The bar itself has to survive the call, as
      // its members are used afterwards.
      if (onChange_) onChange_(id);
      selected_ = id;
      restyle();
    });
    tab->setObjectName(u"tab_"_s + item.id);
    tab->setProperty("selected", selected);
    addTab(tab);
  }
}

// --- phone ---------------------------------------------------------------------------------

TabPrimaryMobileWidget::TabPrimaryMobileWidget(std::vector<TabPrimaryMobileItem> items,
                                               double height,
                                               std::function<void(const QString&)> onChange,
                                               std::optional<QString> selectedId,
                                               std::optional<double> itemWidth, QWidget* parent)
    : TabBarBase(Qt::white, 8, parent),
      items_(std::move(items)),
      height_(height),
      onChange_(std::move(onChange)),
      itemWidth_(itemWidth) {
  setObjectName(u"tabPrimaryMobile"_s);
  // A given id wins even if no item has it; without one the first item is selected, disabled or
  // not.
  if (selectedId) {
    selected_ = *selectedId;
  } else if (!items_.empty()) {
    selected_ = items_.front().id;
  }
  row_->setSpacing(Scale::px(Scale::w(8)));
  setFixedHeight(Scale::px(height_));
  rebuild();
}

void TabPrimaryMobileWidget::setItems(std::vector<TabPrimaryMobileItem> items,
                                      std::optional<QString> selectedId) {
  // Stored before the comparison, so both the restyle and the rebuild path show the new selection.
  if (selectedId) selected_ = *selectedId;
  if (items == items_) {
    restyle();
    return;
  }
  items_ = std::move(items);
  rebuild();
}

TabPrimaryItemWidget::Look TabPrimaryMobileWidget::lookOf(const TabPrimaryMobileItem& item,
                                                          bool selected) const {
  // Selection outranks the disabled colour: a disabled item that is selected gets the dark face
  // and white text, though it still ignores taps.
  return {selected ? color(kSelectedColor) : color(item.isDisabled ? kDisabledColor : kIdleColor),
          selected ? QColor(Qt::white) : color(AppColors::text), 8.0,
          // A tab of a given width still keeps its title off the rounded edges.
          QMargins(Scale::px(Scale::w(itemWidth_ ? 8 : 16)), 0,
                   Scale::px(Scale::w(itemWidth_ ? 8 : 16)), 0),
          itemWidth_ ? std::optional(Scale::px(*itemWidth_)) : std::nullopt, Scale::px(height_)};
}

void TabPrimaryMobileWidget::restyle() {
  for (std::size_t i = 0; i < tabs_.size() && i < items_.size(); ++i) {
    const bool selected = items_[i].id == selected_;
    tabs_[i]->setLook(lookOf(items_[i], selected), selected);
  }
}

void TabPrimaryMobileWidget::rebuild() {
  clearTabs();
  for (const auto& item : items_) {
    const bool selected = item.id == selected_;
    auto* tab = new TabPrimaryItemWidget(item.title, lookOf(item, selected), item.isDisabled,
                                         [this, id = item.id] {
                                           if (onChange_) onChange_(id);
                                           selected_ = id;
                                           restyle();
                                         });
    tab->setObjectName(u"tab_"_s + item.id);
    tab->setProperty("selected", selected);
    addTab(tab);
  }
}

}  // namespace zelmora
