/*
 * Builds the section's menu, the sidebar content that holds it and the header of the pages. A tap
 * on an entry runs the callback the menu gave it, which looks up the entry's route and moves the
 * section's navigator; on the desktop layout the menu then records that route and hands each entry
 * its new active state, and the entries whose state flips fade to the new look. The menu and the
 * sidebar content set their texts again in place when the language changes, so no widget is
 * rebuilt. The phone or desktop form of the header is picked once, at construction, while the menu
 * asks at each tap.
 */
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"

#include <algorithm>

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>

#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/i18n/translations.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/features/inventory/shell/widgets/sidebar_toggle_button.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The key is looked up at each call and no text is kept, so a caller that runs again after a
// language change gets the new wording.
QString inventoryText(const char* key) {
  return t()[QString::fromLatin1(key)].text();
}

// Linear blend of each channel, alpha included: 0 gives `from`, 1 gives `to`, and a channel going
// from 0.2 to 0.6 stands at 0.3 when amount is 0.25.
QColor mixColors(QRgb from, QRgb to, double amount) {
  const QColor a = color(from);
  const QColor b = color(to);
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * amount,
                          a.greenF() + (b.greenF() - a.greenF()) * amount,
                          a.blueF() + (b.blueF() - a.blueF()) * amount,
                          a.alphaF() + (b.alphaF() - a.alphaF()) * amount);
}

constexpr QRgb kTileGrey = 0xFFF4F5F5;
constexpr QRgb kTileBorder = 0xFFD3D6D9;

}  // namespace

// ---- entry --------------------------------------------------------------------------------------

InventoryMenuItemWidget::InventoryMenuItemWidget(InventoryMenu entry, bool active,
                                                 std::function<void()> onTap,
                                                 std::shared_ptr<TimerScheduler> timers,
                                                 QWidget* parent)
    : InkwellWidget(new QWidget, std::move(onTap), {}, 0, parent),
      entry_(entry),
      active_(active),
      shown_(active ? 1.0 : 0.0),
      timers_(std::move(timers)) {
  setProperty("active", active);
  // section() drops everything up to the first dot, so a text such as "a.b" gives the name
  // "inventoryMenu_b".
  setObjectName(u"inventoryMenu_"_s + toString(entry).section(u'.', 1));
  // The row is laid out on the base's child widget, so what paintEvent() draws on the entry itself
  // lies behind the icon, title and arrow.
  QWidget* face = child();
  auto* row = new QHBoxLayout(face);
  const int padX = Scale::px(Scale::w(16));
  const int padY = Scale::px(Scale::w(12));
  row->setContentsMargins(padX, padY, padX, padY);
  row->setSpacing(Scale::px(Scale::w(12)));
  icon_ = new SvgIcon(inventoryMenuIcon(entry), {.width = 22, .height = 22}, face);
  title_ = new ThemedLabel(title(entry), TextRole::titleMedium, face);
  title_->setObjectName(u"title"_s);
  // A title containing markup characters is shown literally instead of being read as rich text.
  title_->setTextFormat(Qt::PlainText);
  arrow_ =
      new SvgIcon(u"assets/icons/arrow_outline_right.svg"_s, {.width = 18, .height = 18}, face);
  row->addWidget(icon_);
  row->addWidget(title_, 1);
  row->addWidget(arrow_);
  setCursor(Qt::PointingHandCursor);
  if (!inventoryMenuRoute(entry)) {
    setInactive(true);
    // The effect covers the entry with its children, so icon, title and arrow fade as one. The
    // widget owns the effect once it is set.
    auto* dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(0.5);
    setGraphicsEffect(dim);
  }
  // Gives the first colours. It uses the icon, the title and the arrow, so it has to stay after
  // their creation.
  follow();
}

double InventoryMenuItemWidget::activeness() const {
  return shown_;
}

// Based on the running change and not on active_, so the icon, title and arrow move in step with
// the fill and bar that paintEvent() draws.
QColor InventoryMenuItemWidget::contentColor() const {
  return mixColors(kInventoryMenuInactive, AppColors::primary, activeness());
}

// Asking for the state already set does nothing, so the menu can call this on every entry without
// restarting a fade.
void InventoryMenuItemWidget::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  setProperty("active", active);
  // From the look shown now to the new one, also when a change is still running.
  delete change_;
  // Deleting the old change also dropped its connections, so only the new one writes shown_. An
  // entry switched off at 0.4 runs from 0.4 to 0 and stands at 0.2 when v is 0.5.
  const double from = shown_;
  const double to = active ? 1.0 : 0.0;
  change_ = new TimedAnimation(std::chrono::milliseconds(kChangeMs), timers_, this);
  connect(change_, &TimedAnimation::valueChanged, this, [this, from, to](double v) {
    shown_ = from + (to - from) * v;
    follow();
  });
  // Lands exactly on the target whatever the last step was; paintEvent() relies on a true 0 to
  // draw no highlight.
  connect(change_, &TimedAnimation::finished, this, [this, to] {
    shown_ = to;
    follow();
  });
  change_->forward();
}

// The tints and the text colour go to the children; update() is needed for the fill and bar, which
// the entry paints itself.
void InventoryMenuItemWidget::follow() {
  const QColor ink = contentColor();
  icon_->setTint(ink);
  arrow_->setTint(ink);
  title_->setTextColor(ink);
  update();
}

void InventoryMenuItemWidget::retranslate() {
  title_->setText(title(entry_));
}

void InventoryMenuItemWidget::paintEvent(QPaintEvent* event) {
  const double amount = activeness();
  // The painter lives only inside this block: it must be closed before the base class paints,
  // since a widget takes one active painter at a time.
  if (amount > 0) {
    QPainter p(this);
    QColor fill = color(kInventoryMenuActiveFill);
    // The fill is translucent already, so its own alpha is scaled: 0x1A is 26 of 255, about 0.10,
    // and half way through a change it is about 0.05.
    fill.setAlphaF(fill.alphaF() * amount);
    p.fillRect(rect(), fill);
    QColor bar = color(AppColors::primary);
    bar.setAlphaF(amount);
    p.fillRect(QRectF(0, 0, Scale::w(3), height()), bar);
  }
  InkwellWidget::paintEvent(event);
}

// ---- menu ---------------------------------------------------------------------------------------

InventoryMenuWidget::InventoryMenuWidget(InventorySection section,
                                         std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), section_(section), currentRoute_(InventoryRouteName::dashboard) {
  setObjectName(u"inventoryMenu"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new TransparentScrollArea;
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(24)));
  for (const InventoryMenuType group : inventoryMenuTypes()) {
    auto* block = new QVBoxLayout;
    block->setSpacing(Scale::px(Scale::w(1)));
    auto* heading = new ThemedLabel(title(group), TextRole::titleSmall, color(AppColors::primary));
    heading->setObjectName(u"inventoryMenuGroup_"_s + toString(group).section(u'.', 1));
    heading->setContentsMargins(Scale::px(Scale::w(16)), 0, 0, Scale::px(Scale::w(8)));
    // Stored in the order of inventoryMenuTypes(), which changeEvent() relies on to match headings
    // to groups.
    groupTitles_.push_back(heading);
    block->addWidget(heading);
    for (const InventoryMenu entry : inventoryMenuEntries(group)) {
      // currentRoute_ is already the dashboard here, so on the desktop layout a matching entry
      // starts fully active, without a fade. The callback copies `entry` because the loop variable
      // is gone by the time of a tap.
      auto* item = new InventoryMenuItemWidget(
          entry, isRouteActive(entry), [this, entry] { tap(entry); }, timers);
      items_.push_back(item);
      block->addWidget(item);
    }
    column->addLayout(block);
  }
  // Takes the spare height, so the groups stay together at the top.
  column->addStretch(1);
  scroll->setWidget(body);
  // Lets the body follow the viewport's width; with the horizontal bar off, a wider body could not
  // be scrolled into view.
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll);
}

// Null when the menu was built without this entry.
InventoryMenuItemWidget* InventoryMenuWidget::item(InventoryMenu entry) const {
  for (InventoryMenuItemWidget* i : items_)
    if (i->entry() == entry) return i;
  return nullptr;
}

bool InventoryMenuWidget::isRouteActive(InventoryMenu entry) const {
  // The phone's menu is a page of its own: nothing on it is the page shown.
  if (AppHandler::instance().isSmallDevice()) return false;
  const auto route = inventoryMenuRoute(entry);
  // An entry without a route is never active. With a prefix test, a current route "/x/y" keeps the
  // entry for "/x" active.
  return route && !currentRoute_.isEmpty() && currentRoute_.startsWith(*route);
}

void InventoryMenuWidget::tap(InventoryMenu entry) {
  const auto route = inventoryMenuRoute(entry);
  if (!route) return;
  if (AppHandler::instance().isSmallDevice()) {
    // Over the menu page, whose back returns to it.
    section_.open(RouteSettings{*route});
    return;
  }
  // Resetting the navigator can run code that destroys this menu, so the members are touched
  // afterwards only if it is still there.
  QPointer<InventoryMenuWidget> self(this);
  section_.resetTo(RouteSettings{*route});
  if (self) self->onNavigationComplete(*route);
}

// Tapping the entry already current ends here, although tap() has by then reset the navigator to
// its page.
void InventoryMenuWidget::onNavigationComplete(const QString& route) {
  if (route == currentRoute_) return;
  currentRoute_ = route;
  follow();
}

void InventoryMenuWidget::follow() {
  for (InventoryMenuItemWidget* i : items_) i->setActive(isRouteActive(i->entry()));
}

void InventoryMenuWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    // The index walks groupTitles_ beside the group list, so inventoryMenuTypes() must give the
    // same groups in the same order as at construction; an extra group would read past the end.
    std::size_t g = 0;
    for (const InventoryMenuType group : inventoryMenuTypes())
      groupTitles_[g++]->setText(title(group));
    for (InventoryMenuItemWidget* i : items_) i->retranslate();
  }
  QWidget::changeEvent(event);
}

// ---- sidebar content ----------------------------------------------------------------------------

namespace {

// A grey tile with a thin border, the home row's face.
class InventoryTileFace : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color(kTileBorder), 1));
    p.setBrush(color(kTileGrey));
    // Pulled in by half a pixel so that the 1 wide pen falls on whole pixels: on a tile 40 wide
    // the line runs from 0.5 to 39.5 and is not cut at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Scale::r(8), Scale::r(8));
  }
};

}  // namespace

InventorySideBarContentWidget::InventorySideBarContentWidget(InventorySection section,
                                                             std::shared_ptr<TimerScheduler> timers,
                                                             QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"inventorySidebarContent"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  // No side margins here, so the entries' highlight reaches the sidebar's edges; the other rows
  // add `pad` themselves.
  column->setContentsMargins(0, pad, 0, pad);
  column->setSpacing(Scale::px(Scale::w(12)));

  // The sidebar lies outside the section's navigator: the navigator above it is the app's.
  Navigator* app = parent ? Navigator::of(parent) : nullptr;
  // Asked once, at construction. Without a parent or a page to pop to, goBack_ and goBackText_
  // both stay null, and later code checks for that.
  if (app && app->canPop()) {
    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(pad, Scale::px(Scale::w(8)), pad, Scale::px(Scale::w(8)));
    row->setSpacing(Scale::px(Scale::w(8)));
    row->addWidget(new SvgIcon(u"assets/icons/ic_app_bar_arrow_back_left.svg"_s,
                               {.width = 20, .height = 20, .tint = color(AppColors::text)}));
    goBackText_ = new ThemedLabel(QString(), TextRole::titleMedium, face);
    row->addWidget(goBackText_, 1);
    // The app's navigator is not owned here and may be gone by the time of the tap.
    QPointer<Navigator> navigator(app);
    goBack_ = new InkwellWidget(face, [navigator] {
      if (navigator) navigator->pop();
    });
    goBack_->setObjectName(u"inventoryGoBack"_s);
    column->addWidget(goBack_);
  }

  auto* headingRow = new QHBoxLayout;
  headingRow->setContentsMargins(pad, 0, pad, 0);
  headingRow->setSpacing(Scale::px(Scale::w(10)));
  auto* shopTile = new InventoryTileFace;
  auto* tileLayout = new QHBoxLayout(shopTile);
  const int tilePad = Scale::px(Scale::w(8));
  tileLayout->setContentsMargins(tilePad, tilePad, tilePad, tilePad);
  tileLayout->addWidget(new SvgIcon(u"assets/icons/ic_shop.svg"_s, {.width = 20, .height = 20}));
  headingRow->addWidget(shopTile);
  heading_ = new ThemedLabel(QString(), TextRole::titleLarge);
  heading_->setObjectName(u"inventoryHeading"_s);
  headingRow->addWidget(heading_, 1);
  column->addLayout(headingRow);

  menu_ = new InventoryMenuWidget(section, std::move(timers));
  // The menu takes all spare height and scrolls inside it, which keeps the home row at the bottom.
  column->addWidget(menu_, 1);

  auto* homeFace = new InventoryTileFace;
  auto* homeRow = new QHBoxLayout(homeFace);
  homeRow->setContentsMargins(pad, pad, pad, pad);
  homeRow->setSpacing(Scale::px(Scale::w(8)));
  homeRow->addWidget(new SvgIcon(u"assets/icons/ic_home.svg"_s, {.width = 20, .height = 20}));
  homeText_ = new ThemedLabel(QString(), TextRole::titleMedium, homeFace);
  homeRow->addWidget(homeText_, 1);
  homeRow->addWidget(new SvgIcon(u"assets/icons/arrow_outline_right.svg"_s,
                                 {.width = 18, .height = 18, .tint = color(AppColors::text)}));
  home_ = new InkwellWidget(homeFace, [] { AppNavigate::popHome(); });
  home_->setObjectName(u"inventoryHome"_s);
  auto* homeBox = new QHBoxLayout;
  homeBox->setContentsMargins(pad, 0, pad, 0);
  homeBox->addWidget(home_);
  column->addLayout(homeBox);
  // Fills the labels created empty above, so it must come after all of them exist.
  retranslate();
}

// Follows the column from top to bottom. Inactive entries are left out, so Tab passes over those
// without a route.
std::vector<QWidget*> InventorySideBarContentWidget::tabStops() const {
  std::vector<QWidget*> stops;
  if (goBack_) stops.push_back(goBack_);
  for (InventoryMenuItemWidget* item : menu_->items())
    if (!item->isInactive()) stops.push_back(item);
  stops.push_back(home_);
  return stops;
}

// The menu is not touched here because it handles the language change in its own changeEvent().
void InventorySideBarContentWidget::retranslate() {
  if (goBackText_) goBackText_->setText(inventoryText("inventory.invSidebarGoBack"));
  heading_->setText(inventoryText("inventory.invSidebarInventory"));
  homeText_->setText(inventoryText("inventory.invSidebarHome"));
}

void InventorySideBarContentWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void InventorySideBarContentWidget::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), color(AppColors::surface));
}

// ---- page header --------------------------------------------------------------------------------

InventoryContentAppBar::InventoryContentAppBar(const QString& title, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"inventoryContentAppBar"_s);
  // Exactly one of menuButton_ and toggle_ is set, and the height below is chosen by which one it
  // is.
  if (AppHandler::instance().isSmallDevice()) {
    // The root screen is searched for at the tap, when the header sits in its page; without such
    // an ancestor the tap does nothing. The handler returns right after the reset, which may
    // remove the very page holding this header.
    menuButton_ = new AppBarIconButton(
        {.icon = u"assets/icons/ic_menu.svg"_s, .onTap = [this] {
           for (QWidget* w = parentWidget(); w; w = w->parentWidget())
             if (auto* root = qobject_cast<InventoryRootScreen*>(w))
               return root->section().resetTo(RouteSettings{InventoryRouteName::home});
         }});
    menuButton_->setObjectName(u"inventoryMenuButton"_s);
    menuButton_->setAccessibleName(inventoryText("inventory.invSidebarInventory"));
    // The bar's compact measures, as on the desktop: the phone's width leaves the full-size
    // title too little room (a report's name came out cut).
    bar_ = new TabletAppBar(title, {.compact = true, .leading = menuButton_, .showBack = false});
  } else {
    toggle_ = new SidebarToggleButton;
    bar_ = new TabletAppBar(title, {.compact = true, .leading = toggle_, .showBack = false});
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // On the phone the bar's own height wins when it is larger: a hint of 80 against a scaled 60
  // gives 80. The desktop height does not go through Scale::w().
  setFixedHeight(menuButton_ ? std::max(bar_->sizeHint().height(), Scale::px(Scale::w(kHeight)))
                             : Scale::px(kHeight));
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(p);
}

// Reports the fixed height set in the constructor, so the hint and the real height agree.
QSize InventoryContentAppBar::sizeHint() const {
  return {QWidget::sizeHint().width(), height()};
}

}  // namespace zelmora
