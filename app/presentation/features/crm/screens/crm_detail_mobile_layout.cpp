/*
 * Builds a customer page as one scrolled column: hero, an empty strip, then two page widgets of
 * which one is shown. The tab bar is no part of that column. It lies over the scroll area as a
 * sibling, and placeTabBar moves it on scrolling, hero changes and resizes, so that it seems to
 * ride on the strip until it sticks at the top. present swaps the hero and the pages' contents but
 * leaves the scroll area, the bar and the chosen tab alone. The event filter ties these parts
 * together.
 */
#include "app/presentation/features/crm/screens/crm_detail_mobile_layout.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/crm/screens/crm_customer_detail_screen.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/features/crm/widgets/crm_components.h"
#include "app/presentation/features/crm/widgets/crm_hero.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr QRgb kRule = 0xFFE6E8EA;

// The strip in the column and the bar's own height both put kTabBarHeight through this, so the two
// match to the pixel.
int layoutUnits(double value) {
  return Scale::px(Scale::w(value));
}

// A white band, with a hairline at its foot when `rule`.
class WhiteBand : public QWidget {
 public:
  WhiteBand(bool rule, QWidget* parent) : QWidget(parent), rule_(rule) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (rule_) p.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(kRule));
  }

 private:
  bool rule_;
};

// A tab's list: inset 16, 16 between its entries.
QWidget* tabPage(const char* name, QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QString::fromLatin1(name));
  auto* column = new QVBoxLayout(page);
  const int inset = layoutUnits(16);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(inset);
  return page;
}

// Empties a page but keeps its layout for the next fill. takeAt hands over the item, which is
// deleted here, and returns null once the layout is empty, which ends the loop.
void clearPage(QWidget* page) {
  QLayout* column = page->layout();
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);  // out of child look-ups until it goes
      // Deferred, since a rebuild may start from a handler of one of these very widgets, still on
      // the call stack.
      w->deleteLater();
    }
    delete item;
  }
}

}  // namespace

CrmDetailTab::CrmDetailTab(const QString& title, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setObjectName(u"crmDetailTab"_s);
  setAccessibleName(title);
  setCursor(Qt::PointingHandCursor);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(layoutUnits(16), 0, layoutUnits(16), 0);
  label_ = new ThemedLabel(title, TextRole::titleSmall, color(AppColors::secondaryLabel), this);
  label_->setAlignment(Qt::AlignCenter);
  line->addWidget(label_);
  // As wide as the title and its margins ask, as high as the bar allows.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  activateByKeyboard(this, [this] {
    if (onTap_) onTap_();
  });
}

void CrmDetailTab::setSelected(bool selected) {
  // The property is unset until the first call. Without that second test, a first
  // setSelected(false) would return early, as selected_ already starts false, and the label would
  // never get its medium weight.
  if (selected == selected_ && property("selected").isValid()) return;
  selected_ = selected;
  setProperty("selected", selected);
  label_->setTextColor(selected ? color(AppColors::text) : color(AppColors::secondaryLabel));
  QFont font = Theme::font(TextRole::titleSmall);
  font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
  label_->setFont(font);
  update();
}

void CrmDetailTab::paintEvent(QPaintEvent*) {
  if (!selected_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color(AppColors::primary));
  // At least 2 pixels, so that small scales keep the line visible. In a tab 47 high with a
  // thickness of 3 it fills y 44 to 47, its ends rounded by a radius of 1.5.
  const int thick = std::max(2, layoutUnits(3));
  p.drawRoundedRect(QRectF(0, height() - thick, width(), thick), thick / 2.0, thick / 2.0);
}

void CrmDetailTab::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the tab, so dragging off it before letting go cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
    onTap_();
}

CrmDetailMobileLayout::CrmDetailMobileLayout(QWidget* parent) : QWidget(parent) {
  setObjectName(u"crmDetailMobileLayout"_s);
  // The bar first: its tabs come before the lists in the Tab order.
  tabBar_ = new WhiteBand(true, this);
  tabBar_->setObjectName(u"crmDetailTabBar"_s);
  auto* tabsRow = new QHBoxLayout(tabBar_);
  // The bottom pixel stays free of tabs, or they would cover the band's hairline.
  tabsRow->setContentsMargins(0, 0, 0, 1);
  tabsRow->setSpacing(0);
  const auto& crm = t().crm();
  const QString titles[2] = {crm.tabOverview(), crm.tabNotes()};
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    // The index doubles as the enum's value, so titles, tabs_ and pages_ must keep the order of
    // Tab.
    const Tab tab = static_cast<Tab>(i);
    tabs_[i] = new CrmDetailTab(
        titles[i], [this, tab] { selectTab(tab); }, tabBar_);
    tabs_[i]->setSelected(tab == tab_);
    tabsRow->addWidget(tabs_[i]);
  }
  tabsRow->addStretch(1);

  content_ = new QWidget;
  content_->setObjectName(u"crmDetailContent"_s);
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // Room under the hero where the bar stands until it pins.
  column_->addSpacing(layoutUnits(kTabBarHeight));
  pages_[0] = tabPage("crmOverviewTab", content_);
  pages_[1] = tabPage("crmNotesTabPage", content_);
  column_->addWidget(pages_[0]);
  column_->addWidget(pages_[1]);
  // Matches the initial tab_, overview. From here on selectTab keeps exactly one page shown.
  pages_[1]->hide();
  column_->addStretch(1);
  scroll_ = new TransparentScrollArea(content_, this);
  scroll_->setObjectName(u"crmDetailScroll"_s);
  // The scroll area was created after the bar and would otherwise lie on top of it.
  tabBar_->raise();
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeTabBar(); });
  tabBar_->installEventFilter(this);
  scroll_->viewport()->installEventFilter(this);
}

QWidget* CrmDetailMobileLayout::buildHero(const CrmDetailSections& sections) {
  const CrmCustomerDetail& detail = sections.detail();
  auto* hero = new WhiteBand(false, content_);
  hero->setObjectName(u"crmDetailHero"_s);
  auto* column = new QVBoxLayout(hero);
  const int inset = layoutUnits(16);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(layoutUnits(14));
  auto* row = new QHBoxLayout;
  row->setSpacing(layoutUnits(14));
  row->addWidget(new CrmAvatar(detail.profile, 64, 24, hero), 0, Qt::AlignVCenter);
  row->addWidget(new CrmHeroIdentity(detail, 21, false, true, hero), 1, Qt::AlignVCenter);
  column->addLayout(row);
  column->addWidget(new CrmPointsPanel(detail.loyalty, hero));
  return hero;
}

// May be called again for each new state. On the first call there is no hero to remove. Later the
// old one leaves the column by losing its parent, and the new one goes in at index 0, above the
// strip for the bar.
void CrmDetailMobileLayout::present(const CrmDetailSections& sections,
                                    std::function<void()> onEdit) {
  if (hero_) {
    hero_->hide();
    hero_->setParent(nullptr);
    hero_->deleteLater();
  }
  hero_ = buildHero(sections);
  // The layout may size the new hero only after present has returned. Its resize then reaches
  // eventFilter, which places the bar by the true height.
  hero_->installEventFilter(this);
  column_->insertWidget(0, hero_);
  hero_->show();

  const CrmCustomerDetail& detail = sections.detail();
  QWidget* overview = pages_[0];
  clearPage(overview);
  auto* list = static_cast<QVBoxLayout*>(overview->layout());
  list->addWidget(sections.stats());
  if (detail.loyalty.currentPoints) list->addWidget(sections.quickTiles());
  list->addWidget(sections.favorites());
  list->addWidget(sections.orders());
  // Passed without a move, because the notes tab below still needs the callback.
  if (CrmNotesCard::hasContent(detail)) list->addWidget(sections.notes(onEdit));
  QWidget* notes = pages_[1];
  clearPage(notes);
  notes->layout()->addWidget(new CrmNotesTab(detail, std::move(onEdit), notes));
  // Shown now rather than at the next pass of the loop, so a look right after sees them.
  for (QWidget* page : pages_)
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
  placeTabBar();
}

void CrmDetailMobileLayout::selectTab(Tab tab) {
  if (tab == tab_) return;
  QWidget* focus = QApplication::focusWidget();
  // Asked before the page is hidden, since hiding makes Qt take the focus away from a widget
  // inside it. With no focus widget at all the answer is false.
  const bool focusInPage = page(tab_)->isAncestorOf(focus);
  page(tab_)->hide();
  tab_ = tab;
  page(tab_)->show();
  for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setSelected(static_cast<Tab>(i) == tab_);
  // A bar already pinned stays pinned, the new tab's list starting at its top under it.
  QScrollBar* bar = scroll_->verticalScrollBar();
  const int collapsed = hero_ ? hero_->height() : 0;
  // With a hero 200 high, an offset of 500 drops to 200, where the bar is just pinned and the list
  // begins below it. An offset of 120 stays, the hero being still partly in view.
  if (bar->value() > collapsed) bar->setValue(collapsed);
  // Keyboard users go on from the new tab's button rather than from a hidden widget.
  if (focusInPage) tabButton(tab_)->setFocus(Qt::TabFocusReason);
}

void CrmDetailMobileLayout::nextTab() {
  selectTab(tab_ == Tab::overview ? Tab::notes : Tab::overview);
}

void CrmDetailMobileLayout::placeTabBar() {
  const int heroHeight = hero_ ? hero_->height() : 0;
  // With a hero 200 high, an offset of 50 puts the bar at 150, and an offset of 260 gives -60,
  // held at 0: pinned.
  const int top = std::max(0, heroHeight - scroll_->verticalScrollBar()->value());
  // The viewport's width, not the layout's, keeps the bar off a scroll bar that takes up room.
  tabBar_->setGeometry(0, top, scroll_->viewport()->width(), layoutUnits(kTabBarHeight));
}

bool CrmDetailMobileLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == hero_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
    placeTabBar();
  // The scroll bar coming or going changes the viewport's width after the area has sized the
  // page: the page, the hero and the bar follow it at once.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
    const int width = scroll_->viewport()->width();
    if (content_->width() != width) content_->resize(width, content_->height());
    placeTabBar();
  }
  // A wheel over the pinned bar scrolls the page under it.
  if (watched == tabBar_ && event->type() == QEvent::Wheel) {
    // The event comes back through this filter with the viewport as its target, matches no wheel
    // branch there and so cannot loop. Returning true keeps the bar from handling it as well.
    QApplication::sendEvent(scroll_->viewport(), event);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void CrmDetailMobileLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the two overlapping children, so the area is sized by hand, and first,
  // because placeTabBar reads its viewport's width.
  scroll_->setGeometry(rect());
  placeTabBar();
}

}  // namespace zelmora
