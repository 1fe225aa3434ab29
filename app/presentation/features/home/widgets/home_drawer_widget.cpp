/*
 * Decides which entries the side menu shows, builds the menu and slides it over a page. Facts read
 * from the user, setting and home-mode holders and from the feature switches go through
 * managementEntries() and systemEntries(), which build no widgets. rebuild() turns their result
 * into rows, and a tapped row reaches onEntry(), which shuts the open menu and then switches the
 * mode or navigates. The scaffold keeps one open flag for each of its two drawers, and opening one
 * closes the other. An edge drag moves the same left drawer, but the open flag is set only when
 * the release lets it open.
 */
#include "app/presentation/features/home/widgets/home_drawer_widget.h"

#include <QtCore/QEvent>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/data/app_config/app_config.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/crm/crm_entry.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

// ---- which entries -------------------------------------------------------------------------

std::vector<DrawerEntry> managementEntries(const DrawerFacts& facts) {
  std::vector<DrawerEntry> out;
  const std::optional<UserInfo> none;
  // The named empty optional gives the reference something to bind to when there is no session, so
  // the checks below need to test only `user`.
  const std::optional<UserInfo>& user = facts.session ? facts.session->user : none;
  // The empty list also makes rebuild() leave out the management heading, so a kitchen-only user
  // sees just the system section.
  if (user && user->onlyViewKitchen()) return out;
  // No user counts as no rights.
  const auto can = [&user](bool (UserInfo::*right)() const) { return user && ((*user).*right)(); };
  // `mode` is optional, and an empty optional equals no mode: without a home layout holder neither
  // this entry nor the gift cards are shown as selected.
  out.push_back({DrawerEntryId::home, "main.menuHome", "assets/icons/ic_home.svg",
                 facts.mode == HomeScreenMode::cart});
  if (can(&UserInfo::canViewKitchen))
    out.push_back({DrawerEntryId::kitchen, "main.menuServingOrder", "assets/icons/ic_cook.svg"});
  if (can(&UserInfo::canCreateOrder))
    out.push_back(
        {DrawerEntryId::shifts, "common.menuShiftManagement", "assets/icons/ic_task.svg"});
  out.push_back({DrawerEntryId::giftCards, "main.menuGiftCard", "assets/icons/ic_gift_card.svg",
                 facts.mode == HomeScreenMode::gift_card});
  if (can(&UserInfo::canViewReport))
    out.push_back({DrawerEntryId::report, "common.report", "assets/icons/ic_report.svg"});
  // Customers are not decided by a right checked here: the CRM helper gets the whole session and
  // the switch, and without a session it is not asked.
  if (facts.session && crmDrawerEntryEnabled(*facts.session, facts.crm))
    out.push_back({DrawerEntryId::customers, "common.customer", "assets/icons/member.svg"});
  // Inventory and invoices need both the feature switched on and the user's right; either one
  // missing hides the entry.
  if (facts.inventory && can(&UserInfo::canViewInventory))
    out.push_back(
        {DrawerEntryId::inventory, "common.menuInventory", "assets/icons/ic_inventory.svg"});
  if (facts.invoice && can(&UserInfo::canViewPaygate))
    out.push_back({DrawerEntryId::invoices, "main.menuPaygateItem", "assets/icons/ic_report.svg"});
  return out;
}

std::vector<DrawerEntry> systemEntries(const DrawerFacts& facts) {
  std::vector<DrawerEntry> out;
  out.push_back({DrawerEntryId::settings, "common.setting", "assets/icons/ic_setting.svg"});
  if (facts.hasEmployeePayout)
    out.push_back({DrawerEntryId::payout, "common.payout", "assets/icons/ic_wallet.svg"});
  return out;
}

// Maps an entry to its route without navigating. The switch has no default, so a compiler that
// warns about unhandled enumerators can point out a new entry. For example, shifts gives
// shiftManagement with newShift and shift without it, while home gives nullopt because onEntry()
// handles it itself.
std::optional<QString> drawerRoute(DrawerEntryId id, bool newShift) {
  switch (id) {
    case DrawerEntryId::shifts:
      return newShift ? RouteName::shiftManagement : RouteName::shift;
    case DrawerEntryId::report:
      return RouteName::report;
    case DrawerEntryId::customers:
      return RouteName::crm;
    case DrawerEntryId::inventory:
      return RouteName::inventory;
    case DrawerEntryId::invoices:
      return RouteName::invoice;
    case DrawerEntryId::settings:
      return RouteName::setting;
    case DrawerEntryId::payout:
      return RouteName::payout;
    case DrawerEntryId::home:
    case DrawerEntryId::kitchen:
    case DrawerEntryId::giftCards:
      break;
  }
  return std::nullopt;
}

namespace {

// These become the rows' object names, which shownRows() reports, so renaming one changes what its
// callers see.
QString entryName(DrawerEntryId id) {
  switch (id) {
    case DrawerEntryId::home:
      return u"entryHome"_s;
    case DrawerEntryId::kitchen:
      return u"entryKitchen"_s;
    case DrawerEntryId::shifts:
      return u"entryShifts"_s;
    case DrawerEntryId::giftCards:
      return u"entryGiftCards"_s;
    case DrawerEntryId::report:
      return u"entryReport"_s;
    case DrawerEntryId::customers:
      return u"entryCustomers"_s;
    case DrawerEntryId::inventory:
      return u"entryInventory"_s;
    case DrawerEntryId::invoices:
      return u"entryInvoices"_s;
    case DrawerEntryId::settings:
      return u"entrySettings"_s;
    case DrawerEntryId::payout:
      return u"entryPayout"_s;
  }
  return {};
}

// One menu row: icon and title; the current area's title is bold and one step larger.
// The text key a label of the menu was made from, so a language change relabels it.
constexpr char kTextKey[] = "drawerTextKey";

// Makes a row without a parent; the caller takes it over by adding it to a layout. The label's
// object name "title" is what rebuild() searches for to attach the text key, so the two must stay
// the same.
QWidget* drawerRow(const QString& title, const QString& icon, bool selected,
                   std::function<void()> onTap) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  const int pad = Scale::px(12_w);
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(12_w));
  row->addWidget(new SvgIcon(icon, {.width = 24, .height = 24, .tint = color(AppColors::text)}));
  auto* label = new ThemedLabel(title, selected ? TextRole::headlineMedium : TextRole::titleMedium);
  label->setObjectName(u"title"_s);
  if (selected) label->setDesignSize(17);
  row->addWidget(label, 1);
  return new InkwellWidget(content, std::move(onTap), {}, Scale::r(8));
}

// An empty function means "not given" and falls back to the configuration. A given one wins even
// when it returns false.
bool switchOr(const std::function<bool()>& given, bool (*fallback)()) {
  return given ? given() : fallback();
}

}  // namespace

// ---- the scaffold ----------------------------------------------------------------------------

// Watches the application's mouse presses for one that starts at the scaffold's left edge over
// its body; once such a press moves right it pulls the menu and keeps the drag to itself, so the
// control under the press never sees it end as a tap.
class SideMenuEdgeDrag final : public QObject {
 public:
  // The filter sits on the application because a press goes straight to the control under it; a
  // filter on the scaffold alone would miss presses that the control accepts.
  explicit SideMenuEdgeDrag(SideMenuScaffold* scaffold) : QObject(scaffold), scaffold_(scaffold) {
    qApp->installEventFilter(this);
  }
  ~SideMenuEdgeDrag() override { qApp->removeEventFilter(this); }

 protected:
  // Returns true, which stops delivery, only for moves and the release of a drag under way.
  // Everything else passes through untouched, so ordinary taps and scrolling in the body still
  // work.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
      return false;
    // Qt also delivers mouse events to window objects, which are not widgets. The cast to QWidget
    // below relies on this check.
    if (!watched->isWidgetType()) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Scaffold coordinates make the press, the moves and the release comparable whichever widget
    // each was delivered to.
    const QPoint at = scaffold_->mapFromGlobal(mouse->globalPosition().toPoint());
    switch (type) {
      case QEvent::MouseButtonPress: {
        auto* target = static_cast<QWidget*>(watched);
        const bool overBody = scaffold_->body_ == target || scaffold_->body_->isAncestorOf(target);
        // A press the control under it left goes on up to the scaffold and its page: the same
        // press, already looked at.
        if (!overBody && (target == scaffold_ || target->isAncestorOf(scaffold_))) return false;
        // Each new press starts from nothing, so a press whose release was not seen here cannot
        // leave a drag half begun.
        pressAt_.reset();
        dragging_ = false;
        // With the menu already open there is nothing to pull out, and presses outside the body,
        // such as on a barrier, do not start a drag.
        if (!overBody || mouse->button() != Qt::LeftButton || scaffold_->isDrawerOpen() ||
            !scaffold_->isVisible() || target->window() != scaffold_->window())
          return false;
        // The strip is half open: with kEdgeDragWidth at 20, x from 0 to 19 counts and 20 does
        // not.
        if (at.x() < 0 || at.x() >= SideMenuScaffold::kEdgeDragWidth || at.y() < 0 ||
            at.y() >= scaffold_->height())
          return false;
        pressAt_ = at;
        return false;  // the control under it still sees the press
      }
      case QEvent::MouseMove: {
        if (!pressAt_) return false;
        const QPoint delta = at - *pressAt_;
        if (!dragging_) {
          // The press becomes a drag only after more than 8 px to the right and at least as far
          // sideways as up or down. A move of (9, 4) starts it; (8, 0) is too short and (9, 10) is
          // left to vertical scrolling.
          if (delta.x() <= 8 || std::abs(delta.x()) < std::abs(delta.y())) return false;
          dragging_ = true;
        }
        // The drawer's left edge follows the pointer from fully hidden. With a 340 px drawer, 100
        // px of travel puts it at -240, and from 340 px on it stays at 0.
        scaffold_->dragDrawerTo(std::min(0, delta.x() - scaffold_->drawerWidth()));
        return true;
      }
      // Only the release is left here. The flag is read and cleared in one step, and a press that
      // did not become a drag passes on, so the control gets its tap.
      default: {
        if (!pressAt_) return false;
        const bool dragged = std::exchange(dragging_, false);
        const QPoint delta = at - *pressAt_;
        pressAt_.reset();
        if (!dragged) return false;
        // Measured from the press to the release with whole-number division: for a 340 px drawer
        // the limit is 113, so 113 opens it and 112 lets it go back.
        scaffold_->endDrag(delta.x() >= scaffold_->drawerWidth() / 3);
        return true;
      }
    }
  }

 private:
  SideMenuScaffold* scaffold_;
  // Set while a press in the edge strip is held; empty means that moves and releases are ignored.
  // `dragging_` is true only while this is set.
  std::optional<QPoint> pressAt_;
  bool dragging_ = false;
};

// Takes over both widgets by reparenting them. The body is a direct child, while the drawer and
// its close button are children of the barrier, so showing or hiding the barrier does the same for
// them and raising it lifts them over the body.
SideMenuScaffold::SideMenuScaffold(QWidget* body, QWidget* drawer, QWidget* parent)
    : QWidget(parent), body_(body), drawer_(drawer) {
  setObjectName(u"sideMenuScaffold"_s);
  body_->setParent(this);
  overlay_ = new RoundedFace(color(AppColors::overlayBarrier), 0, std::nullopt, this);
  overlay_->setObjectName(u"sideMenuBarrier"_s);
  // The scaffold filters both the barrier and the drawer, since Escape or a click may reach
  // either; eventFilter() tells them apart by `watched`.
  overlay_->installEventFilter(this);
  overlay_->hide();
  drawer_->setParent(overlay_);
  drawer_->installEventFilter(this);
  auto* cross = new SvgIcon(u"assets/icons/ic_close.svg"_s, {.width = 24, .height = 24});
  auto* crossBox = new RoundedFace(QColor(Qt::white), 8);
  auto* crossLayout = new QHBoxLayout(crossBox);
  const int crossPad = Scale::px(8_w);
  crossLayout->setContentsMargins(crossPad, crossPad, crossPad, crossPad);
  crossLayout->addWidget(cross);
  close_ = new InkwellWidget(crossBox, [this] { closeDrawer(); });
  close_->setObjectName(u"sideMenuClose"_s);
  close_->setParent(overlay_);
  // Phones have no close button beside the menu: the barrier and Escape close it.
  if (kitIsSmallDevice()) close_->hide();
  // Animates the position inside the barrier, so (0, 0) is fully out and (-drawerWidth(), 0) is
  // just hidden at the left.
  slide_ = new QPropertyAnimation(drawer_, "pos", this);
  slide_->setDuration(200);
  slide_->setEasingCurve(QEasingCurve::OutCubic);
}

SideMenuScaffold::~SideMenuScaffold() {
  // Deleted here and not left to QObject's child cleanup, which runs after this class's own part
  // is gone: until then the application filter could still be called and read the scaffold's
  // members.
  delete std::exchange(edgeDrag_, nullptr);
}

// Climbs from the parent, so a scaffold passed in finds an outer one and not itself. A null widget
// gives null.
SideMenuScaffold* SideMenuScaffold::of(const QWidget* widget) {
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* scaffold = qobject_cast<SideMenuScaffold*>(w)) return scaffold;
  return nullptr;
}

// On larger screens the width is the scaled 340 or 30 % of the scaffold, whichever is more, but
// not wider than the scaffold. Where scaling leaves 340 unchanged, a width of 1000 gives 340 (30 %
// is 300) and 1400 gives 420.
int SideMenuScaffold::drawerWidth() const {
  if (kitIsSmallDevice()) return Scale::px(0.85 * width());
  return std::min(width(), Scale::px(std::max(Scale::w(340), 0.3 * width())));
}

// Zero until setEndDrawer() has supplied a width function. Its result is held between 0 and the
// scaffold's width, so 900 asked of an 800 px scaffold becomes 800.
int SideMenuScaffold::endDrawerWidth() const {
  return endWidth_ ? std::clamp(endWidth_(width()), 0, width()) : 0;
}

// Lays out the children by hand, since the scaffold has no layout. It runs on each resize and
// before a drawer is shown, so the widths are up to date by then.
void SideMenuScaffold::place() {
  body_->setGeometry(rect());
  overlay_->setGeometry(rect());
  drawer_->resize(drawerWidth(), height());
  // A running slide owns the position; moving the drawer here as well would make it jump to the
  // end.
  if (open_ && slide_->state() != QAbstractAnimation::Running) drawer_->move(0, 0);
  // The button is in no layout, so it must be given its size here.
  close_->adjustSize();
  const int gap = Scale::px(12_w);
  close_->move(drawerWidth() + gap, gap);
  if (endDrawer_) {
    endOverlay_->setGeometry(rect());
    endDrawer_->resize(endDrawerWidth(), height());
    if (endOpen_ && endSlide_->state() != QAbstractAnimation::Running)
      endDrawer_->move(width() - endDrawerWidth(), 0);
  }
}

void SideMenuScaffold::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

// Opens the menu unless it is open already. The right drawer is closed first, which emits
// endDrawerClosed() if it was open.
void SideMenuScaffold::openDrawer() {
  if (open_) return;
  closeEndDrawer();
  open_ = true;
  // With the flag already set this may put the drawer at (0, 0); the slide started below then
  // takes it back to the left edge and brings it in.
  place();
  overlay_->show();
  overlay_->raise();
  slide_->stop();
  slide_->setStartValue(QPoint(-drawerWidth(), 0));
  slide_->setEndValue(QPoint(0, 0));
  slide_->start();
  focusFirstIn(drawer_);
}

// Closes at once, without sliding out. The flag is cleared first and the slide stopped, so no
// later animation step moves the hidden drawer.
void SideMenuScaffold::closeDrawer() {
  if (!open_) return;
  open_ = false;
  slide_->stop();
  overlay_->hide();
  drawer_->move(0, 0);
}

void SideMenuScaffold::setEdgeDragEnabled(bool enabled) {
  // Asking for the current state does nothing, so a second filter is not installed on the
  // application and the first is not lost.
  if (enabled == edgeDragEnabled()) return;
  if (enabled)
    edgeDrag_ = new SideMenuEdgeDrag(this);
  else
    delete std::exchange(edgeDrag_, nullptr);
}

// Called for each move of a drag. `open_` stays false throughout, so Escape and barrier taps are
// not acted on until endDrag() settles the outcome.
void SideMenuScaffold::dragDrawerTo(int x) {
  if (open_) return;
  // Only the first move finds the barrier hidden. It prepares the page as openDrawer() does, but
  // starts no slide, because the pointer sets the position.
  if (!overlay_->isVisible()) {
    closeEndDrawer();
    place();
    overlay_->show();
    overlay_->raise();
  }
  slide_->stop();
  drawer_->move(std::clamp(x, -drawerWidth(), 0), 0);
}

// Settles a drag: either hides the menu at once or finishes the opening that dragDrawerTo() began.
void SideMenuScaffold::endDrag(bool open) {
  if (open_) return;
  if (!open) {
    overlay_->hide();
    drawer_->move(0, 0);
    return;
  }
  open_ = true;
  slide_->stop();
  // Continues from where the pointer left the drawer: one released at -200 slides from -200 to 0
  // and does not start again from the edge.
  slide_->setStartValue(drawer_->pos());
  slide_->setEndValue(QPoint(0, 0));
  slide_->start();
  focusFirstIn(drawer_);
}

void SideMenuScaffold::setEndDrawer(QWidget* drawer, std::function<int(int)> width) {
  // Call this at most once and with a real drawer. The assertion checks that only in builds that
  // keep Q_ASSERT.
  Q_ASSERT(!endDrawer_ && drawer);
  endWidth_ = std::move(width);
  endOverlay_ = new RoundedFace(color(AppColors::overlayBarrier), 0, std::nullopt, this);
  endOverlay_->setObjectName(u"endDrawerBarrier"_s);
  endOverlay_->installEventFilter(this);
  endOverlay_->hide();
  endDrawer_ = drawer;
  endDrawer_->setParent(endOverlay_);
  endDrawer_->installEventFilter(this);
  endSlide_ = new QPropertyAnimation(endDrawer_, "pos", this);
  endSlide_->setDuration(200);
  endSlide_->setEasingCurve(QEasingCurve::OutCubic);
  // The scaffold may already have its size, in which case no resize would follow to place the new
  // drawer.
  place();
}

void SideMenuScaffold::openEndDrawer() {
  if (!endDrawer_ || endOpen_) return;
  closeDrawer();
  endOpen_ = true;
  place();
  endOverlay_->show();
  endOverlay_->raise();
  endSlide_->stop();
  // Starts just beyond the right edge. In a 1000 px scaffold with a 400 px drawer it slides from x
  // = 1000 to x = 600.
  endSlide_->setStartValue(QPoint(width(), 0));
  endSlide_->setEndValue(QPoint(width() - endDrawerWidth(), 0));
  endSlide_->start();
  focusFirstIn(endDrawer_);
}

// The signal is sent only if the drawer was open, and last, so a slot sees it already closed and
// may open something else.
void SideMenuScaffold::closeEndDrawer() {
  if (!endOpen_) return;
  endOpen_ = false;
  endSlide_->stop();
  endOverlay_->hide();
  emit endDrawerClosed();
}

bool SideMenuScaffold::eventFilter(QObject* watched, QEvent* event) {
  // An unhandled key climbs from the focused widget to its parents, so Escape from within a drawer
  // arrives at the drawer or its barrier. It is consumed once a drawer closes, so nothing further
  // up reacts to it too.
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    if (open_ && (watched == overlay_ || watched == drawer_)) {
      closeDrawer();
      return true;
    }
    if (endOpen_ && (watched == endOverlay_ || watched == endDrawer_)) {
      closeEndDrawer();
      return true;
    }
  }
  // A tap on the barrier beside the menu closes it.
  // Clicks the menu leaves unhandled reach the barrier too: only those beside it count.
  if (event->type() == QEvent::MouseButtonRelease) {
    // The position is relative to `watched`. Each drawer is a child of its barrier, so for a
    // barrier it can be compared directly with the drawer's geometry.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (watched == overlay_ && open_ && !drawer_->geometry().contains(at)) {
      closeDrawer();
      return true;
    }
    if (watched == endOverlay_ && endOpen_ && !endDrawer_->geometry().contains(at)) {
      closeEndDrawer();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- menu button -----------------------------------------------------------------------------

DrawerMenuIconWidget::DrawerMenuIconWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(u"drawerMenuIcon"_s);
  auto* icon = new SvgIcon(u"assets/icons/ic_drawable.svg"_s,
                           {.width = 24, .height = 24, .tint = QColor(Qt::white)});
  auto* inner = new RoundedFace(color(AppColors::primary), 8);
  auto* innerLayout = new QHBoxLayout(inner);
  innerLayout->setContentsMargins(0, 0, 0, 0);
  innerLayout->addWidget(icon, 0, Qt::AlignCenter);
  // The scaffold is looked up at each tap, so the button may be built before it is placed inside
  // one. Outside a scaffold a tap does nothing.
  button_ = new InkwellWidget(inner, [this] {
    // Opens only: a tap while it is open leaves it open.
    if (auto* scaffold = SideMenuScaffold::of(this); scaffold && !scaffold->isDrawerOpen())
      scaffold->openDrawer();
  });
  button_->setObjectName(u"drawerMenuButton"_s);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(button_);
  // The larger of the two sizes wins, so scaling down does not shrink the button below the minimum
  // touch target.
  const int side = std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(Theme::kIconButtonSize)));
  setFixedSize(side, side);
}

// ---- the menu --------------------------------------------------------------------------------

HomeDrawerWidget::HomeDrawerWidget(HomeDrawerDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"homeDrawer"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(16_w);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(8_w));

  auto* header = new QHBoxLayout;
  header->setSpacing(Scale::px(8_w));
  header->addWidget(new SvgIcon(u"assets/icons/ic_shop.svg"_s,
                                {.width = 28, .height = 28, .tint = color(AppColors::text)}));
  shopName_ = new ElidedLabel({}, TextRole::headlineMedium, 1);
  shopName_->setObjectName(u"shopName"_s);
  header->addWidget(shopName_, 1);
  column->addLayout(header);

  // Both sections scroll together; the rest stays at the bottom.
  sections_ = new QWidget;
  sectionsLayout_ = new QVBoxLayout(sections_);
  sectionsLayout_->setContentsMargins(0, 0, 0, 0);
  sectionsLayout_->setSpacing(0);
  auto* scroll = new TransparentScrollArea(sections_);
  scroll->setObjectName(u"drawerSections"_s);
  column->addWidget(scroll, 1);

  name_ = new ElidedLabel({}, TextRole::headlineMedium, 2);
  name_->setObjectName(u"employeeName"_s);
  column->addWidget(name_);
  version_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText));
  version_->setObjectName(u"versionLabel"_s);
  column->addWidget(version_);

  // Created without a title: retranslate() fills it in, as it does for the logout title, so their
  // wording is set in one place.
  auto* switchButton =
      ButtonContainer::outline([this] { onConfirmSwitchAccount(); }, QString(), 12, 18);
  switchButton->setObjectName(u"switchAccountButton"_s);
  switchAccount_ = switchButton;
  column->addWidget(switchAccount_);

  auto* logoutContent = new QWidget;
  auto* logoutRow = new QHBoxLayout(logoutContent);
  logoutRow->setContentsMargins(pad / 2, pad / 2, pad / 2, pad / 2);
  logoutRow->setSpacing(Scale::px(8_w));
  logoutRow->addWidget(new SvgIcon(u"assets/icons/ic_logout.svg"_s,
                                   {.width = 24, .height = 24, .tint = color(AppColors::error)}));
  auto* logoutTitle = new ThemedLabel({}, TextRole::headlineMedium, color(AppColors::error));
  logoutTitle->setObjectName(u"logoutTitle"_s);
  logoutRow->addWidget(logoutTitle, 1);
  logout_ = new InkwellWidget(
      logoutContent, [this] { onLogout(); }, {}, Scale::r(8));
  logout_->setObjectName(u"logoutButton"_s);
  column->addWidget(logout_);

  // The bindings and the first rebuild() come after all widgets are made, because rebuild() and
  // retranslate() use the labels and both buttons without null checks.
  if (deps_.user) bindState(this, *deps_.user, [this](const UserState&) { rebuild(); });
  if (deps_.setting)
    bindSlice(
        this, *deps_.setting, [](const SettingState& s) { return s.version; },
        [this](const QString&) { retranslate(); });
  if (deps_.homeConfig)
    bindSlice(
        this, *deps_.homeConfig, [](const HomeConfigState& s) { return s.mode; },
        [this](HomeScreenMode) { rebuild(); });
  rebuild();
}

// Gathers a fresh snapshot on each call. `session` points into the user cubit's state and is not a
// copy, so use the result at once, as rebuild() and onEntry() do, and do not store it.
DrawerFacts HomeDrawerWidget::facts() const {
  DrawerFacts f;
  f.session = deps_.user ? &deps_.user->state() : nullptr;
  if (deps_.homeConfig) f.mode = deps_.homeConfig->state().mode;
  const DrawerSwitches& s = deps_.switches;
  f.newShift = switchOr(s.newShift, [] { return Config::shift().newShift; });
  // An unset configuration value counts as switched off.
  f.inventory = switchOr(s.inventory, [] { return Config::inventoryEnabled().value_or(false); });
  f.invoice = switchOr(s.invoice, [] { return Config::invoiceEnabled().value_or(false); });
  f.crm = switchOr(s.crm, [] { return Config::crmEnabled().value_or(false); });
  f.hasEmployeePayout = deps_.setting && deps_.setting->hasEmployeePayout();
  return f;
}

void HomeDrawerWidget::rebuild() {
  // Later: the row whose tap changed the state may still be handling it.
  while (QLayoutItem* item = sectionsLayout_->takeAt(0)) {
    // Hiding and detaching takes the old row out of the menu at once, so retranslate() no longer
    // finds it, although its deletion waits for the event loop.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    // takeAt() hands over the layout item, which must be deleted separately from its widget. The
    // stretch at the end has an item but no widget.
    delete item;
  }
  QWidget* lastRow = nullptr;
  const DrawerFacts f = facts();
  const auto section = [this, &lastRow](const char* headingKey, const char* name,
                                        const std::vector<DrawerEntry>& entries) {
    auto* heading =
        new ThemedLabel(kitText(headingKey), TextRole::bodyMedium, color(AppColors::secondaryText));
    heading->setObjectName(QString::fromLatin1(name));
    heading->setProperty(kTextKey, QByteArray(headingKey));
    heading->setContentsMargins(0, Scale::px(12_w), 0, Scale::px(4_w));
    sectionsLayout_->addWidget(heading);
    for (const DrawerEntry& entry : entries) {
      // The id is copied for the tap handler, because `entry` refers to a list that is gone once
      // rebuild() returns.
      const DrawerEntryId id = entry.id;
      QWidget* row = drawerRow(kitText(entry.textKey), QString::fromLatin1(entry.icon),
                               entry.selected, [this, id] { onEntry(id); });
      row->setObjectName(entryName(id));
      // The row is a wrapper, so its title is looked up by name and tagged with its text key;
      // retranslate() can then relabel it without a rebuild.
      if (auto* title = row->findChild<ThemedLabel*>(u"title"_s))
        title->setProperty(kTextKey, QByteArray(entry.textKey));
      sectionsLayout_->addWidget(row);
      lastRow = row;
    }
  };
  const std::vector<DrawerEntry> management = managementEntries(f);
  if (!management.empty()) section("main.menuManagement", "headingManagement", management);
  section("common.menuSystem", "headingSystem", systemEntries(f));
  sectionsLayout_->addStretch(1);
  // The system section is built last and always has the settings entry, so this is the payout row
  // if shown, otherwise settings.
  lastRow_ = lastRow;
  orderTabs();

  const UserState* session = f.session;
  // A missing session, shop or shop name gives an empty text, which also clears the previous
  // shop's name.
  shopName_->setFullText(session && session->currentShop
                             ? session->currentShop->shopName.value_or(QString())
                             : QString());
  name_->setFullText(session && session->user ? session->user->name() : QString());
  retranslate();
}

// Reads the layout itself, skipping the stretch, which has no widget. For a kitchen-only user
// without payout the result is headingSystem, entrySettings.
QStringList HomeDrawerWidget::shownRows() const {
  QStringList names;
  for (int i = 0; i < sectionsLayout_->count(); ++i)
    if (QWidget* w = sectionsLayout_->itemAt(i)->widget()) names << w->objectName();
  return names;
}

void HomeDrawerWidget::orderTabs() {
  // The rows are made after the buttons below them, and moving the menu into its scaffold
  // keeps that order: Tab still goes down the menu.
  if (lastRow_) QWidget::setTabOrder(lastRow_, switchAccount_);
  // Completes the chain: last row, switch account, log out.
  QWidget::setTabOrder(switchAccount_, logout_);
}

void HomeDrawerWidget::showEvent(QShowEvent* event) {
  // The constructor ran before the scaffold took the menu over as its child, so the order is set
  // again on each show.
  orderTabs();
  ScreenBase::showEvent(event);
}

void HomeDrawerWidget::paintEvent(QPaintEvent*) {
  // The menu lies on the barrier and paints its own surface so that the barrier's colour does not
  // show behind the rows.
  QPainter(this).fillRect(rect(), color(AppColors::surface));
}

void HomeDrawerWidget::retranslate() {
  const QString version = deps_.setting ? deps_.setting->state().version : QString();
  version_->setText(t().common().versionValue({.version = version}));
  // The outline button holds its title as its child.
  if (auto* title = switchAccount_->findChild<ThemedLabel*>())
    title->setText(kitText("common.switchAccount"));
  if (auto* title = logout_->findChild<ThemedLabel*>(u"logoutTitle"_s))
    title->setText(kitText("common.logout"));
  // The entries and their headings were made in the language of their time.
  for (auto* label : findChildren<ThemedLabel*>()) {
    // Labels without the property, such as the version and the two button titles, give an empty
    // key and keep their text.
    const QByteArray key = label->property(kTextKey).toByteArray();
    if (!key.isEmpty()) label->setText(kitText(key.constData()));
  }
}

// The menu's own actions call this first. They are tapped while it is open, so there it closes;
// outside a scaffold it does nothing and the action still goes on.
void HomeDrawerWidget::toggleDrawer() {
  auto* scaffold = SideMenuScaffold::of(this);
  if (!scaffold) return;
  if (scaffold->isDrawerOpen())
    scaffold->closeDrawer();
  else
    scaffold->openDrawer();
}

void HomeDrawerWidget::onEntry(DrawerEntryId id) {
  toggleDrawer();
  const DrawerFacts f = facts();
  switch (id) {
    case DrawerEntryId::home:
      // Changing the mode can run rebuild() before this returns, replacing the very row that was
      // tapped; `id` was passed by value and stays valid.
      if (deps_.homeConfig) deps_.homeConfig->setMode(HomeScreenMode::cart);
      // Phones show one mode per screen: the mode's own screen opens.
      if (kitIsSmallDevice()) AppNavigate::openNamed(RouteName::home);
      return;
    case DrawerEntryId::giftCards:
      if (deps_.homeConfig) deps_.homeConfig->setMode(HomeScreenMode::gift_card);
      if (kitIsSmallDevice()) AppNavigate::openNamed(RouteName::giftCard);
      return;
    case DrawerEntryId::kitchen:
      AppNavigate::pushKds();
      return;
    // Handled here, so the route that drawerRoute() has for customers is not used by this menu.
    case DrawerEntryId::customers:
      openCrmCustomerList();
      return;
    default:
      break;
  }
  // Entries that open a plain screen end up here. Settings, for example, falls to the default case
  // and opens RouteName::setting.
  if (const auto route = drawerRoute(id, f.newShift)) AppNavigate::openNamed(*route);
}

void HomeDrawerWidget::onConfirmSwitchAccount() {
  toggleDrawer();
  // Without a PIN verifier the tap only closes the menu.
  if (!deps_.pinVerifier) return;
  run(switchAccountWithIdlePause(this, deps_.pinVerifier, deps_.idleDetector, false),
      u"switchAccount"_s);
}

void HomeDrawerWidget::onLogout() {
  toggleDrawer();
  run(logoutDialog(this, deps_.logout), u"logout"_s);
}

}  // namespace zelmora
