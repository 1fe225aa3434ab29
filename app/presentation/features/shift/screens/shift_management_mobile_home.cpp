/*
 * Builds the phone's shift page: an app bar over one scrolling column of cards, and a side drawer
 * of cash actions that lies outside the layout and is placed by hand. The drawer's rows come from
 * a list of constant entries, filtered by two facts, and are rebuilt when those facts or the
 * language change. A tap on a row closes the drawer through a callback from the page, then runs
 * the action the caller supplied. The drawer's own hidden state is the only record of open or
 * closed, so both directions go through toggleDrawer.
 */
#include "app/presentation/features/shift/screens/shift_management_mobile_home.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/features/shift/widgets/shift_summary_report_widget.h"
#include "app/presentation/features/shift/widgets/tip_break_down_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

int mobileHomePx(double n) {
  return Scale::px(Scale::w(n));
}

// The name becomes the row's object name, by which item() finds it; the key is looked up by
// kitText on every rebuild, so the constant holds no translated text.
struct MenuEntry {
  const char* name;
  const char* key;
  const char* icon;
};

const MenuEntry kMenuOpenDrawer{"shiftMenuOpenDrawer", "common.openCashDrawer",
                                "assets/icons/ic_cash.svg"};
const MenuEntry kMenuCashCount{"shiftMenuCashCount", "common.enterCashCount",
                               "assets/icons/ic_cash.svg"};
const MenuEntry kMenuManagerWithdraw{"shiftMenuManagerWithdraw", "shiftManagement.managerWithdraw",
                                     "assets/icons/ic_cash.svg"};
const MenuEntry kMenuPurchasePayout{"shiftMenuPurchasePayout", "shiftManagement.purchasePayout",
                                    "assets/icons/ic_cash.svg"};
const MenuEntry kMenuCloseBatch{"shiftMenuCloseBatch", "shiftManagement.closeBatch",
                                "assets/icons/ic_credit.svg"};

// Returns pointers to the constants themselves, because rebuild() picks the action by comparing
// addresses; a copied entry would match none of them and end up with the close-batch action. With
// (true, false) all five entries are listed, with (false, true) only the last three.
std::vector<const MenuEntry*> shiftMenuEntries(bool customerStation, bool cashCountHidden) {
  std::vector<const MenuEntry*> entries;
  if (customerStation) entries.push_back(&kMenuOpenDrawer);
  if (!cashCountHidden) entries.push_back(&kMenuCashCount);
  for (const MenuEntry* e : {&kMenuManagerWithdraw, &kMenuPurchasePayout, &kMenuCloseBatch})
    entries.push_back(e);
  return entries;
}

}  // namespace

// Goes through the same filter as the drawer, so the names match the rows in content and order
// without building a widget.
std::vector<QString> shiftMenuEntryNames(bool customerStation, bool cashCountHidden) {
  std::vector<QString> names;
  for (const MenuEntry* e : shiftMenuEntries(customerStation, cashCountHidden))
    names.push_back(QString::fromLatin1(e->name));
  return names;
}

// ---- drawer -------------------------------------------------------------------------------------

ShiftMenuDrawer::ShiftMenuDrawer(ShiftMenuActions actions, std::function<void()> close,
                                 QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), close_(std::move(close)) {
  setObjectName(u"shiftMenuDrawer"_s);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(p);
  auto* column = new QVBoxLayout(this);
  const int pad = mobileHomePx(16);
  column->setContentsMargins(pad, mobileHomePx(24), pad, pad);
  column->setSpacing(mobileHomePx(8));
  // The stretch goes in before the first rebuild; rows are later inserted at index 0 upwards,
  // which keeps them above it and packed at the top.
  column->addStretch(1);
  rebuild();
  // The entries follow the stations and the signed-in user.
  if (actions_.listenStations) actions_.listenStations(this, [this] { rebuild(); });
  if (actions_.listenUser) actions_.listenUser(this, [this] { rebuild(); });
}

// Replaces all rows instead of updating them, so pointers got from items() or item() hold only
// until the next rebuild.
void ShiftMenuDrawer::rebuild() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  for (InkwellWidget* item : items_) {
    column->removeWidget(item);
    // Hidden at once because deleteLater destroys the row only when control returns to the event
    // loop; until then it would still show. The delay also lets a row whose own tap led here
    // finish its handler.
    item->hide();
    item->deleteLater();
  }
  items_.clear();
  // A missing callback counts as false: no drawer entry without a station check, but the cash
  // count stays listed without a hiding rule.
  const bool station = actions_.hasCustomerStation && actions_.hasCustomerStation();
  const bool hidden = actions_.cashCountHidden && actions_.cashCountHidden();
  int at = 0;
  for (const MenuEntry* entry : shiftMenuEntries(station, hidden)) {
    // The last branch has no test of its own and takes whatever is left, so a new entry needs its
    // own comparison before it.
    std::function<void()> action = entry == &kMenuOpenDrawer        ? actions_.openDrawer
                                   : entry == &kMenuCashCount       ? actions_.enterCashCount
                                   : entry == &kMenuManagerWithdraw ? actions_.managerWithdraw
                                   : entry == &kMenuPurchasePayout  ? actions_.purchasePayout
                                                                    : actions_.closeBatch;
    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(mobileHomePx(8), mobileHomePx(10), mobileHomePx(8), mobileHomePx(10));
    row->setSpacing(mobileHomePx(12));
    SvgIcon::Options icon;
    icon.width = icon.height = 29;
    icon.tint = color(AppColors::text);
    row->addWidget(new SvgIcon(QString::fromLatin1(entry->icon), icon));
    auto* title = new ElidedLabel(kitText(entry->key), TextRole::titleMedium, 1);
    title->setObjectName(u"shiftMenuTitle"_s);
    row->addWidget(title, 1);
    // The drawer goes first, then the action runs.
    auto* item = new InkwellWidget(face, [close = close_, action] {
      // The close callback moves the focus back to the menu button, so it has to run before an
      // action that may open something of its own.
      if (close) close();
      if (action) action();
    });
    item->setObjectName(QString::fromLatin1(entry->name));
    item->setAccessibleName(kitText(entry->key));
    column->insertWidget(at++, item);
    items_.push_back(item);
  }
  // Chains neighbours in list order, since rebuilt rows would otherwise follow their creation in
  // the window's focus chain. With fewer than two rows the loop does nothing.
  for (std::size_t i = 1; i < items_.size(); ++i) QWidget::setTabOrder(items_[i - 1], items_[i]);
}

InkwellWidget* ShiftMenuDrawer::item(const QString& name) const {
  for (InkwellWidget* i : items_)
    if (i->objectName() == name) return i;
  return nullptr;
}

// Reads the full text of each title, not the shortened form a narrow row may paint.
QStringList ShiftMenuDrawer::titles() const {
  QStringList out;
  for (InkwellWidget* i : items_)
    if (auto* title = i->findChild<ElidedLabel*>(u"shiftMenuTitle"_s)) out << title->fullText();
  return out;
}

void ShiftMenuDrawer::changeEvent(QEvent* event) {
  // Titles and accessible names are set only when a row is created, so a new language needs new
  // rows.
  if (event->type() == QEvent::LanguageChange) rebuild();
  QWidget::changeEvent(event);
}

// ---- home ---------------------------------------------------------------------------------------

ShiftManagementMobileHome::ShiftManagementMobileHome(std::shared_ptr<ShiftManagementCubit> holder,
                                                     std::shared_ptr<TimerScheduler> timers,
                                                     const SummaryPrintDeps& summaryPrint,
                                                     std::function<void()> openHistory,
                                                     ShiftMenuActions actions,
                                                     std::function<void()> leave, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"shiftManagementMobileHome"_s);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, color(AppColors::background));
  setPalette(p);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  SvgIcon::Options menuIcon;
  menuIcon.width = menuIcon.height = 24;
  menuIcon.tint = color(AppColors::text);
  auto* menu = new InkwellWidget(new SvgIcon(u"assets/icons/ic_menu.svg"_s, menuIcon),
                                 [this] { toggleDrawer(); });
  menu->setObjectName(u"shiftMenuButton"_s);
  menu->setAccessibleName(kitText("common.menuShiftManagement"));
  menu->setMinimumSize(mobileHomePx(40), mobileHomePx(40));
  drawerButton_ = menu;
  appBar_ = new MainAppBar(kitText("common.menuShiftManagement"),
                           {.onBack = std::move(leave), .trailing = menu});
  appBar_->setObjectName(u"shiftManagementMobileAppBar"_s);
  column->addWidget(appBar_);

  auto* body = new QWidget;
  auto* cards = new QVBoxLayout(body);
  const int gap = mobileHomePx(16);
  cards->setContentsMargins(gap, gap, gap, gap);
  cards->setSpacing(gap);
  // The holder is shared by the three cards, so they all show the same shift state.
  cards->addWidget(new CurrentShiftInfoWidget(holder, timers, std::move(openHistory)));
  report_ = new MobileShiftSummaryReportWidget(holder, summaryPrint);
  cards->addWidget(report_);
  cards->addWidget(new TipBreakDownMobileWidget(holder));
  cards->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(u"shiftManagementMobileScroll"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidget(body);
  scroll->viewport()->setAutoFillBackground(false);
  // QScrollArea::setWidget switches the body's background fill on, so this must come after it for
  // the page's colour to show through.
  body->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  // The drawer lies over the page, behind a barrier that closes it.
  barrier_ = new QWidget(this);
  barrier_->setObjectName(u"shiftMenuBarrier"_s);
  barrier_->setAttribute(Qt::WA_StyledBackground);
  // The colour is written with its alpha; a plain RGB name would make the barrier opaque and hide
  // the page.
  barrier_->setStyleSheet(u"#shiftMenuBarrier { background: %1; }"_s.arg(
      color(AppColors::overlayBarrier).name(QColor::HexArgb)));
  barrier_->installEventFilter(this);
  // Barrier and drawer are hidden explicitly, otherwise Qt would show them together with the page.
  barrier_->hide();
  drawer_ = new ShiftMenuDrawer(
      std::move(actions),
      [this] {
        // Closing is done by a toggle, so without this test a call on a closed drawer would open
        // it.
        if (isDrawerOpen()) toggleDrawer();
      },
      this);
  drawer_->hide();
}

bool ShiftManagementMobileHome::isDrawerOpen() const {
  // Asks for the explicit hidden flag rather than isVisible(), which is also false while the page
  // itself is not on screen.
  return !drawer_->isHidden();
}

void ShiftManagementMobileHome::toggleDrawer() {
  const bool open = !isDrawerOpen();
  // Geometry is set before showing, so the drawer does not appear at an old place.
  placeDrawer();
  barrier_->setVisible(open);
  drawer_->setVisible(open);
  if (open) {
    // The order matters: the drawer is raised last, so it lies above the barrier and gets its own
    // clicks.
    barrier_->raise();
    drawer_->raise();
    if (!drawer_->items().empty()) drawer_->items().front()->setFocus(Qt::TabFocusReason);
  } else {
    // Gives the keyboard back to the button that opens the drawer, as the focused row is now
    // hidden.
    drawerButton_->setFocus(Qt::OtherFocusReason);
  }
}

void ShiftManagementMobileHome::placeDrawer() {
  barrier_->setGeometry(rect());
  // 80 % of the page, at its right edge, under nothing.
  const int width = this->width() * 8 / 10;
  // The width multiplies before it divides, since 8 / 10 alone is 0 in integers. A page 412 wide
  // gives 3296 / 10 = 329, so the drawer starts at x = 83.
  drawer_->setGeometry(this->width() - width, 0, width, height());
}

void ShiftManagementMobileHome::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Neither widget is in the layout, so each resize must place them again, open or not.
  placeDrawer();
}

void ShiftManagementMobileHome::keyPressEvent(QKeyEvent* event) {
  // F10 works both ways, Escape only closes. With the drawer closed Escape goes on to the base
  // class, which leaves it for the parents.
  if (event->key() == Qt::Key_F10 || (event->key() == Qt::Key_Escape && isDrawerOpen())) {
    event->accept();
    if (event->key() == Qt::Key_F10 || isDrawerOpen()) toggleDrawer();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool ShiftManagementMobileHome::eventFilter(QObject* watched, QEvent* event) {
  if (watched == barrier_ && event->type() == QEvent::MouseButtonPress && isDrawerOpen()) {
    // The press is consumed, so the tap that closes the drawer does nothing else on the page.
    toggleDrawer();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
