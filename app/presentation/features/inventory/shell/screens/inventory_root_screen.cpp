/*
 * Runs one opening of the inventory section, from the loading face through the registration of its
 * services to the navigator with its first page. The constructor starts the registration and
 * returns; its end leads to becomeReady or showFailure, each of which clears the layout first. On
 * a small device the navigator stands alone, otherwise a slot beside it holds a sidebar that
 * exists only while open. The notifier drives that sidebar: a changed value creates or deletes it
 * and animates the slot's width. Tab order is redone when the top page changes and when the
 * sidebar opens.
 */
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"

#include <QtCore/QEasingCurve>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/utils/logger.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_cubit_scope.h"
#include "app/presentation/features/inventory/shell/inventory_di.h"
#include "app/presentation/features/inventory/shell/inventory_sidebar_notifier.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/features/inventory/shell/widgets/sidebar_toggle_button.h"
#include "app/presentation/kit/analytics_navigator_observers.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/resizable_sidebar.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Runs `changed` whenever another page comes to the top of the section's navigator.
class InventoryTopPageObserver final : public RouteObserver {
 public:
  explicit InventoryTopPageObserver(std::function<void()> changed) : changed_(std::move(changed)) {}
  void didPush(const Route&, const Route*) override { changed_(); }
  void didPop(const Route&, const Route*) override { changed_(); }
  void didReplace(const Route&, const Route*) override { changed_(); }

 private:
  std::function<void()> changed_;
};

}  // namespace

InventoryNestedScreen::InventoryNestedScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(u"inventoryNestedScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  navigator_ = new Navigator;
  navigator_->setObjectName(u"inventoryNavigator"_s);
  // The filter sees a key sent to the navigator itself, including one that a focused page ignored
  // and that travelled up to it.
  navigator_->installEventFilter(this);
  column->addWidget(navigator_);
}

bool InventoryNestedScreen::eventFilter(QObject* watched, QEvent* event) {
  // The system back stops here: no page of the section closes by it.
  if (watched == navigator_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Back) {
    event->accept();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

InventoryRootScreen::InventoryRootScreen(InventoryRootDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"inventoryRootScreen"_s);
  if (!deps_.provide) deps_.provide = [] { return InventoryDI::instance().provides(); };
  if (!deps_.cubit) deps_.cubit = [] { return ServiceLocator::instance().get<InventoryCubit>(); };
  // The table is only pointed to, so one handed in must outlive this screen and its pages.
  if (!deps_.routes) deps_.routes = &noPages_;

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, color(AppColors::background));
  setPalette(p);
  // The white cube on the section's dark loading face.
  loader_ = new FoldingCube(Qt::white, 40, this);
  loader_->setObjectName(u"inventoryLoader"_s);
  auto* loadingFace = new QWidget;
  loadingFace->setObjectName(u"inventoryLoading"_s);
  loadingFace->setAutoFillBackground(true);
  QPalette dark = loadingFace->palette();
  dark.setColor(QPalette::Window, color(AppColors::text));
  loadingFace->setPalette(dark);
  auto* centre = new QHBoxLayout(loadingFace);
  centre->addWidget(loader_, 0, Qt::AlignCenter);
  layout->addWidget(loadingFace);

  // The screen may be closed while the services register, so the coroutine tests this pointer
  // after the wait before it touches the screen.
  QPointer<InventoryRootScreen> self(this);
  auto provide = deps_.provide;
  // Both values go in as parameters, not captures: parameters are kept in the coroutine's frame,
  // while captures would die with the temporary lambda at the first suspension.
  runReporting(
      [](QPointer<InventoryRootScreen> screen,
         std::function<QCoro::Task<>()> provide) -> QCoro::Task<> {
        try {
          co_await provide();
        } catch (const std::exception& error) {
          logger().e(u"InventoryRootScreen.provides"_s, QString::fromUtf8(error.what()));
          if (screen) screen->showFailure();
          co_return;
        }
        if (screen) screen->becomeReady();
      }(self, std::move(provide)),
      u"InventoryRootScreen.provides"_s);
}

InventoryRootScreen::~InventoryRootScreen() {
  // The pages (and their holders) go before the observers they report to.
  if (navigator_ && tabOrder_) navigator_->removeObserver(tabOrder_.get());
  delete navigator_;
  navigator_ = nullptr;
}

void InventoryRootScreen::showFailure() {
  auto* layout = static_cast<QHBoxLayout*>(this->layout());
  // Deleting a layout item leaves its widget alive, so both are deleted. The loader sits inside
  // the loading face and goes with it, hence the reset below.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  loader_ = nullptr;
  layout->addWidget(new ErrorScreen);
}

void InventoryRootScreen::becomeReady() {
  // A second call must not build a second navigator.
  if (ready_ || !mounted()) return;
  ready_ = true;
  auto* layout = static_cast<QHBoxLayout*>(this->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  loader_ = nullptr;

  new InventoryCubitScope(deps_.cubit, this);
  auto analytics =
      deps_.analytics ? deps_.analytics : ServiceLocator::instance().tryGet<AnalyticsService>();
  // The phone layout has no notifier, slot or tab order observer; the menu is its first page
  // instead of a sidebar.
  if (AppHandler::instance().isSmallDevice()) {
    nested_ = new InventoryNestedScreen;
    layout->addWidget(nested_, 1);
    navigator_ = nested_->navigator();
    observers_ = analyticsNavigatorObservers(analytics, kScope);
    // Added before the first page opens, so that its push is observed too. The navigator gets
    // plain pointers, and observers_ keeps the objects alive.
    for (const auto& observer : observers_) navigator_->addObserver(observer.get());
    section().open(RouteSettings{InventoryRouteName::home});
    InventoryCubitScope::of(navigator_);
    if (QWidget* first = firstTabStopIn(this)) first->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Starts folded, in step with the slot's width of 0 below.
  notifier_ = new InventorySidebarNotifier(this, false);
  connect(notifier_, &InventorySidebarNotifier::changed, this,
          [this](bool open) { setSidebarOpen(open); });

  slot_ = new QWidget;
  slot_->setObjectName(u"inventorySidebarSlot"_s);
  slot_->setFixedWidth(0);
  slot_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  slot_->installEventFilter(this);
  layout->addWidget(slot_);

  navigator_ = new Navigator;
  navigator_->setObjectName(u"inventoryNavigator"_s);
  layout->addWidget(navigator_, 1);
  observers_ = analyticsNavigatorObservers(analytics, kScope);
  for (const auto& observer : observers_) navigator_->addObserver(observer.get());
  // Joins before the dashboard is opened, so the first push already leads to orderTabs.
  tabOrder_ = std::make_unique<InventoryTopPageObserver>([this] { orderTabs(); });
  navigator_->addObserver(tabOrder_.get());
  section().open(RouteSettings{InventoryRouteName::dashboard});
  // The dashboard reads the shared lists: their loading starts with the first page.
  InventoryCubitScope::of(navigator_);
  if (QWidget* first = firstTabStopIn(this)) first->setFocus(Qt::OtherFocusReason);
}

void InventoryRootScreen::setSidebarOpen(bool open) {
  // The sidebar's existence is the open state, so a repeated request does nothing.
  if (open == (sidebar_ != nullptr)) return;
  if (open) {
    content_ = new InventorySideBarContentWidget(section(), deps_.timers, this);
    // A child of the slot outside any layout: it has its full width at once, and the slot clips
    // it, so the growing slot uncovers the sidebar instead of squeezing it.
    sidebar_ = new ResizableSidebar(content_, SidebarLimits{}, slot_);
    sidebar_->setObjectName(u"inventorySidebar"_s);
    sidebar_->move(0, 0);
    sidebar_->resize(sidebar_->sizeHint().width(), slot_->height());
    sidebar_->show();
    // The slot follows the width the user drags.
    sidebar_->installEventFilter(this);
    animateSlotTo(sidebar_->sizeHint().width());
    orderTabs();
  } else {
    // The content goes with the sidebar: the next opening starts afresh.
    delete sidebar_;
    sidebar_ = nullptr;
    content_ = nullptr;
    animateSlotTo(0);
  }
}

void InventoryRootScreen::animateSlotTo(int width) {
  // A move still running is dropped and the new one starts from the width reached. Closing at 120
  // on the way to 240 runs from 120 down to 0, without a jump.
  delete slotAnimation_;
  slotFrom_ = slot_->width();
  slotTo_ = width;
  slotAnimation_ = new TimedAnimation(std::chrono::milliseconds(kSlotMs), deps_.timers, this);
  connect(slotAnimation_, &TimedAnimation::valueChanged, this, [this](double v) {
    // Slow at both ends: from 0 to 240, a progress of 0.25 eases to 0.0625 and gives 15 pixels,
    // while 0.5 gives 120.
    const double eased = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(v);
    slot_->setFixedWidth(qRound(slotFrom_ + (slotTo_ - slotFrom_) * eased));
  });
  connect(slotAnimation_, &TimedAnimation::finished, this,
          [this] { slot_->setFixedWidth(slotTo_); });
  slotAnimation_->forward();
}

void InventoryRootScreen::orderTabs() {
  if (!navigator_ || !navigator_->top() || !navigator_->top()->widget()) return;
  QWidget* page = navigator_->top()->widget();
  // A toggle finds the notifier when its page is in place under the section.
  for (SidebarToggleButton* button : page->findChildren<SidebarToggleButton*>()) button->attach();
  // Attaching comes before this test because the toggle is needed most while the sidebar is
  // closed; only the tab chain needs the content.
  if (!content_) return;
  auto* toggle = page->findChild<SidebarToggleButton*>();
  if (!toggle) return;
  QWidget* previous = toggle->tapArea();
  for (QWidget* stop : content_->tabStops()) {
    // Chains pairs, each stop after the one before: toggle, first stop, second stop and so on, so
    // Tab goes from the page's toggle into the sidebar.
    QWidget::setTabOrder(previous, stop);
    previous = stop;
  }
}

bool InventoryRootScreen::eventFilter(QObject* watched, QEvent* event) {
  if (sidebar_ && watched == slot_ && event->type() == QEvent::Resize) {
    // No layout manages the sidebar, so its height has to be carried over from the slot by hand.
    sidebar_->resize(sidebar_->sizeHint().width(), slot_->height());
  } else if (sidebar_ && watched == sidebar_ && event->type() == QEvent::LayoutRequest) {
    const int wanted = sidebar_->sizeHint().width();
    sidebar_->resize(wanted, slot_->height());
    // Compared with the target, not the current width: a request that comes while the slot is at
    // 90 on its way to 240 doesn't restart the animation if 240 is still wanted.
    if (wanted != slotTo_) animateSlotTo(wanted);
  }
  return ScreenBase::eventFilter(watched, event);
}

void InventoryRootScreen::keyPressEvent(QKeyEvent* event) {
  // Escape steps back within the section only: a key meant for a sheet that just closed must
  // not take the user out of the section (its go-back entry does that).
  if (event->key() == Qt::Key_Escape && ready_ && navigator_) {
    // With a single page left nothing is popped, yet the key is still accepted, so it doesn't
    // travel on to the widgets around the section.
    if (navigator_->canPop()) navigator_->pop();
    event->accept();
    return;
  }
  ScreenBase::keyPressEvent(event);
}

}  // namespace zelmora
