/*
 * Builds the serving page around one shared state holder. Taps in the header go out through
 * fetchTabOrder to the realtime object or as events to the holder, and results come back as slices
 * of the holder's state that redraw the counts, move the tab highlight, switch the stacked view
 * and stop the refresh icon. The realtime object is made before the widgets whose callbacks use
 * it, started only after the first layout and stopped first on destruction. The route function at
 * the end gathers the dependencies from the locator and ties the holder's closing to the page.
 */
#include "app/presentation/features/serving_order/screens/serving_order_screen.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/service_locator.h"
#include "app/common/utils/error_routing.h"
#include "app/env/env.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/home/home_routes.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/kds/screens/kds_home_screen.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/serving_order_realtime.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_item_widget.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_order_widget.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_table_widget.h"
#include "app/presentation/features/serving_order/widgets/serving_table_sheet.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/connection_banner/connection_banner.h"
#include "app/presentation/widgets/order/table_card_painter.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {

namespace {

constexpr QRgb kBackGrey = 0xFFF4F5F5;

// The tab's position as text: orders "0", tables "1", items "2". The bar's ids, its selection and
// the key given to fetchTabOrder all come from here, so they stay equal.
QString tabKey(ServingOrderTab tab) {
  return QString::number(static_cast<int>(tab));
}

// An icon and a label side by side, for a button's face.
QWidget* iconLabel(QWidget* icon, const QString& text, QRgb ink) {
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  row->addWidget(icon);
  row->addWidget(new ThemedLabel(text, TextRole::labelLarge, color(ink)));
  return face;
}

// A held state holder closed when the page goes.
class HolderCloser final : public QObject {
 public:
  // The page is the QObject parent, so it deletes this object from its base destructor. By then
  // ~ServingOrderScreen has already stopped the realtime object, so the holder closes after its
  // feed.
  HolderCloser(std::shared_ptr<ServingOrderBloc> holder, QObject* page)
      : QObject(page), holder_(std::move(holder)) {}
  ~HolderCloser() override { holder_->close(); }

 private:
  std::shared_ptr<ServingOrderBloc> holder_;
};

}  // namespace

// ---- turning icon ----------------------------------------------------------------------------

TurningIcon::TurningIcon(const QString& asset, int side, QColor tint, QWidget* parent)
    : QWidget(parent), asset_(asset), side_(side), tint_(tint) {
  setFixedSize(side, side);
  // Lets a press on the icon reach the button around it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Each 16 ms tick adds 360 * 16 / 1000 = 5.76 degrees, so a turn takes about 63 ticks. The
    // step is per tick, not per elapsed time: late ticks slow the turn but never make it jump.
    // fmod keeps the angle below 360.
    angle_ = std::fmod(angle_ + 360.0 * 16 / kTurnMs, 360.0);
    update();
  });
}

// Repeating the current setting does nothing, so a second tap doesn't restart the timer. Stopping
// puts the icon upright at once, wherever it was in its turn.
void TurningIcon::setTurning(bool on) {
  if (on && !timer_.isActive()) timer_.start();
  if (!on && timer_.isActive()) {
    timer_.stop();
    angle_ = 0;
    update();
  }
}

void TurningIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The origin moves to the widget's centre before the rotation, so the icon spins about its
  // middle. With a side of 20 the image is then drawn from (-10, -10).
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(angle_);
  p.drawImage(QPointF(-side_ / 2.0, -side_ / 2.0),
              SvgIcon::render(assetPath(asset_), QSize(side_, side_), tint_));
}

// ---- header ----------------------------------------------------------------------------------

ServingOrderHeaderWidget::ServingOrderHeaderWidget(bool isRootScreen, ServingOrderHeaderDeps deps,
                                                   QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"servingOrderHeader"_s);
  // onStatuses uses the scheduler without a null check, so the default must be in place before the
  // slices are bound below.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  setFixedHeight(Scale::px(Scale::w(100)));
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(24));
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(Scale::px(Scale::w(16)));

  // Exactly one of menu_ and back_ gets set; tabStops tells the two cases apart by the null one.
  if (isRootScreen) {
    menu_ = new DrawerMenuIconWidget;
    row->addWidget(menu_);
  } else {
    auto* face = new RoundedFace(color(kBackGrey), 8);
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, 0, 0, 0);
    faceRow->addWidget(
        new SvgIcon(u"assets/icons/app_bar_arrow_back_16.svg"_s, {.width = 24, .height = 24}), 0,
        Qt::AlignCenter);
    auto* tap = new InkwellWidget(
        face, [this] { Navigator::popOf(this); }, {}, 8);
    tap->setObjectName(u"servingOrderBack"_s);
    tap->setProperty("backControl", true);
    tap->setAccessibleName(t().common().back());
    // The scaled size may shrink on small screens, but the control never gets smaller than the
    // minimum touch target.
    const int side = std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(Theme::kIconButtonSize)));
    tap->setFixedSize(side, side);
    back_ = tap;
    row->addWidget(back_);
  }

  // The items view joins the bar with its tab view.
  tabs_ = new TabPrimaryWidget({{tabKey(ServingOrderTab::orders), toName(ServingOrderTab::orders)},
                                {tabKey(ServingOrderTab::tables), toName(ServingOrderTab::tables)},
                                {tabKey(ServingOrderTab::items), toName(ServingOrderTab::items)}},
                               [this](const QString& key) {
                                 if (deps_.fetchTabOrder) deps_.fetchTabOrder(key);
                               });
  tabs_->setObjectName(u"servingOrderTabs"_s);
  row->addWidget(tabs_);
  row->addStretch(1);

  // The icon and the label both take this ink, computed against the button's face, rather than
  // kClearInk directly.
  const QRgb clearInk = TableCardPainter::readableOn(kClearInk, kClearFace);
  ButtonOptions clearOptions;
  clearOptions.background = color(kClearFace);
  clearOptions.height = 48;
  clearOptions.padding = QMargins(Scale::px(Scale::w(16)), 0, Scale::px(Scale::w(16)), 0);
  clearAll_ = new ButtonContainer(
      iconLabel(new SvgIcon(u"assets/icons/table_status_done.svg"_s,
                            {.width = 20, .height = 20, .tint = color(clearInk)}),
                t().common().clearAll(), clearInk),
      [this] { onConfirmClear(); }, clearOptions);
  clearAll_->setObjectName(u"servingClearAll"_s);
  clearAll_->setAccessibleName(t().common().clearAll());
  row->addWidget(clearAll_);

  ButtonOptions refreshOptions;
  refreshOptions.height = 48;
  refreshOptions.padding = clearOptions.padding;
  // Its own tag: a refresh is never swallowed by another button's tap.
  refreshOptions.throttleTag = u"servingRefresh"_s;
  refreshIcon_ =
      new TurningIcon(u"assets/icons/ic_refresh.svg"_s, Scale::px(Scale::w(20)), QColor(Qt::white));
  refresh_ = new ButtonContainer(
      iconLabel(refreshIcon_, t().common().refresh(), 0xFFFFFFFF), [this] { refreshOrder(); },
      refreshOptions);
  refresh_->setObjectName(u"servingRefresh"_s);
  refresh_->setAccessibleName(t().common().refresh());
  row->addWidget(refresh_);

  // Without a holder the bar is static: no slice is bound and counts_ stays null. renderCounts and
  // onStatuses are reached only through these slices, which is why they use the holder and the
  // timers unchecked.
  if (!deps_.bloc) return;
  struct CountsKey {
    std::int64_t unserved, delayed;
    bool operator==(const CountsKey&) const = default;
  };
  struct StatusKey {
    ServingOrderStatus a, b, c;
    bool operator==(const StatusKey&) const = default;
  };
  // Rebuilt only when a status or the counts change.
  bindSlice(
      this, *deps_.bloc,
      [](const ServingOrderState& s) {
        // Both counts are those of the current tab, so switching to a tab with other numbers
        // rebuilds them as well.
        return std::pair(StatusKey{s.status, s.byTableStatus, s.byItemStatus},
                         CountsKey{s.unservedItems(), s.delayedItems()});
      },
      [this](const auto&) { renderCounts(); });
  // A tab switched in code (a reload of another tab, a test) moves the highlight too.
  bindSlice(
      tabs_, *deps_.bloc, [](const ServingOrderState& s) { return s.currentTab; },
      [this](ServingOrderTab tab) { tabs_->setSelectedId(tabKey(tab)); });
  // Kept apart from the counts slice: a mere change of numbers or of tab must not restart the
  // delay that stops the refresh icon.
  bindSlice(
      this, *deps_.bloc,
      [](const ServingOrderState& s) {
        return StatusKey{s.status, s.byTableStatus, s.byItemStatus};
      },
      [this](const StatusKey& k) {
        // One view still loading is enough to keep the icon turning, even if the other two have
        // ended.
        onStatuses(k.a == ServingOrderStatus::loading || k.b == ServingOrderStatus::loading ||
                   k.c == ServingOrderStatus::loading);
      });
}

ServingOrderHeaderWidget::~ServingOrderHeaderWidget() {
  stop_.cancel();
}

// Never empty, since the clear and refresh buttons are always added; firstFocus relies on that.
// The first entry is the menu's inner button or the back control.
std::vector<QWidget*> ServingOrderHeaderWidget::tabStops() const {
  std::vector<QWidget*> out;
  // The cast holds because the constructor stores nothing but a DrawerMenuIconWidget in menu_.
  if (menu_) out.push_back(static_cast<DrawerMenuIconWidget*>(menu_)->button());
  if (back_) out.push_back(back_);
  for (QWidget* tab : tabs_->tabs()) out.push_back(tab);
  out.push_back(clearAll_);
  out.push_back(refresh_);
  return out;
}

QString ServingOrderHeaderWidget::currentTabKey() const {
  return deps_.bloc ? tabKey(deps_.bloc->state().currentTab) : tabKey(ServingOrderTab::orders);
}

// Swaps in a whole new count widget at the old one's place. A pointer from counts() is therefore
// good only until the next rebuild.
void ServingOrderHeaderWidget::renderCounts() {
  ++builds_;
  auto* row = static_cast<QHBoxLayout*>(layout());
  // Read before the old widget leaves the row. On the root screen the row is menu 0, tabs 1,
  // stretch 2, clear 3, so the first counts go in at 3 and push the clear button to 4; later
  // rebuilds find the counts at 3 again.
  const int at = counts_ ? row->indexOf(counts_) : row->indexOf(clearAll_);
  if (counts_) {
    row->removeWidget(counts_);
    // deleteLater waits for the event loop, so the old widget is hidden now to keep it from
    // showing beside the new one.
    counts_->hide();
    counts_->deleteLater();
  }
  const auto& s = deps_.bloc->state();
  counts_ = new CountListWidget(
      {{t().servingOrder().unservedItems(), static_cast<int>(s.unservedItems())},
       {t().servingOrder().delayedItems(), static_cast<int>(s.delayedItems())}});
  counts_->setObjectName(u"servingOrderCounts"_s);
  row->insertWidget(at, counts_);
}

// Only ever stops the icon; loads not begun by the refresh button don't set it turning. Each
// status change cancels the pending stop: if a load ends and another starts 200 ms later, the 500
// ms count anew from the end of the second.
void ServingOrderHeaderWidget::onStatuses(bool anyLoading) {
  stop_.cancel();
  if (anyLoading) return;
  stop_ = deps_.timers->callAfter(std::chrono::milliseconds(kStopAfterMs),
                                  [self = QPointer<ServingOrderHeaderWidget>(this)] {
                                    if (self) self->refreshIcon_->setTurning(false);
                                  });
}

void ServingOrderHeaderWidget::refreshOrder() {
  // Turns from the tap until the loads have ended; a load that ended before the tap stops it
  // through the next status change.
  stop_.cancel();
  // A stop left over from an earlier load has been cancelled just before, as it would cut this
  // turn short.
  refreshIcon_->setTurning(true);
  if (deps_.fetchTabOrder) deps_.fetchTabOrder(currentTabKey());
}

void ServingOrderHeaderWidget::onConfirmClear() {
  // The tap itself clears nothing: onClear is handed to the dialog as its action.
  run(handleConfirmDialog(this, t().common().clearAllItemConfirm(), [this] { onClear(); }),
      u"servingClearAll"_s);
}

void ServingOrderHeaderWidget::onClear() {
  if (!deps_.bloc) return;
  showLoading();
  // The callback carries an error text or none. The loading cover goes first on both paths; a
  // failure shows a fixed message and asks for no reload, a success reloads the tab on screen
  // before its message.
  deps_.bloc->add(ClearServingOrderEvent{guarded([this](std::optional<QString> error) {
    hideLoading();
    if (error) {
      ToastContainer::showError(this, t().common().servedAllFailed(), t().common().notification());
      return;
    }
    if (deps_.fetchTabOrder) deps_.fetchTabOrder(currentTabKey());
    ToastContainer::showSuccess(this, t().common().servedAllSuccess(), t().common().notification());
  })});
}

void ServingOrderHeaderWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Square corners at the top, rounded ones at the bottom: each curve uses the box's corner as its
  // control point. The area outside the curves is left unpainted, so what lies behind the header
  // shows there.
  const QRectF box = rect();
  const double radius = Scale::r(24);
  QPainterPath path;
  path.moveTo(box.topLeft());
  path.lineTo(box.topRight());
  path.lineTo(box.right(), box.bottom() - radius);
  path.quadTo(box.bottomRight(), QPointF(box.right() - radius, box.bottom()));
  path.lineTo(box.left() + radius, box.bottom());
  path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - radius));
  path.closeSubpath();
  p.fillPath(path, color(AppColors::surface));
}

// ---- screen ----------------------------------------------------------------------------------

ServingOrderScreen::ServingOrderScreen(ServingOrderScreenDeps deps, bool isRootScreen,
                                       QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"servingOrderScreen"_s);
  ServingOrderRealtimeHooks hooks;
  // Copied rather than moved, because afterFirstLayout asks deps_.shopId again for the first load.
  hooks.shopId = deps_.shopId;
  hooks.notiNewOrder = deps_.notiNewOrder;
  hooks.link = deps_.link;
  realtime_ = std::make_unique<ServingOrderRealtime>(deps_.bloc, std::move(hooks));

  // The kitchen is shown only if a builder was given, the device is small and the builder returns
  // a widget; otherwise the tabs are built. With the kitchen, header_, tabsStack_ and the tab
  // views stay null.
  if (deps_.kitchen && kitIsSmallDevice()) kitchen_ = deps_.kitchen(!isRootScreen);
  if (kitchen_) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(kitchen_);
  } else {
    buildTabs(isRootScreen);
  }
  zelmora::afterFirstLayout(this, [this] { afterFirstLayout(); });
}

void ServingOrderScreen::buildTabs(bool isRootScreen) {
  auto* body = new QWidget;
  body->setObjectName(u"servingOrderBody"_s);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(24)));
  header_ = new ServingOrderHeaderWidget(
      isRootScreen, {.bloc = deps_.bloc,
                     .fetchTabOrder = [this](const QString& key) { realtime_->fetchTabOrder(key); },
                     .timers = deps_.timers});
  column->addWidget(header_);
  linkBanner_ = new ConnectionBanner(u"realtimeLinkBanner"_s, body);
  linkBanner_->hide();
  column->addWidget(linkBanner_);
  auto* tabs = new QWidget;
  tabsStack_ = new QStackedLayout(tabs);
  orderTab_ = new ServingTabOrderWidget(
      {.bloc = deps_.bloc, .printer = deps_.printer, .animationMs = deps_.animationMs});
  // The order of these three addWidget calls must match ServingOrderTab, since the slice below
  // uses the enum value as the stack index: orders 0, tables 1, items 2.
  tabsStack_->addWidget(orderTab_);
  tableTab_ = new ServingTabTableWidget(deps_.bloc, [this](QString tableId) {
    return ServingOrderModal::showServingOrderModal(this, deps_.bloc, deps_.printer,
                                                    std::move(tableId));
  });
  tabsStack_->addWidget(tableTab_);
  itemTab_ = new ServingTabItemWidget(
      {.bloc = deps_.bloc, .printer = deps_.printer, .animationMs = deps_.animationMs});
  tabsStack_->addWidget(itemTab_);
  column->addWidget(tabs, 1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // A root screen without a drawer builder still works: the body is then placed directly, and
  // scaffold_ stays null.
  if (isRootScreen && deps_.drawer) {
    scaffold_ = new SideMenuScaffold(body, deps_.drawer());
    outer->addWidget(scaffold_);
  } else {
    outer->addWidget(body);
  }

  if (deps_.bloc) {
    bindSlice(
        this, *deps_.bloc, [](const ServingOrderState& s) { return s.currentTab; },
        [this](ServingOrderTab tab) { tabsStack_->setCurrentIndex(static_cast<int>(tab)); });
  }
  // Comes last because it reads the header and all three tab views.
  chainFocus();
}

ServingOrderScreen::~ServingOrderScreen() {
  // Runs while the child widgets still exist, as Qt deletes them later in the base destructor.
  realtime_->stop();
}

void ServingOrderScreen::afterFirstLayout() {
  // The link is asked for only after the start and may be null, in which case the banner simply
  // stays hidden. The first load is requested either way, with an empty shop id if no source was
  // given.
  realtime_->start();
  if (const ShopTopicLink* link = realtime_->link(); link && linkBanner_)
    connect(link, &ShopTopicLink::downChanged, this,
            [this, link] { linkBanner_->setVisible(link->isDown()); });
  if (deps_.bloc) deps_.bloc->add(GetServingOrderEvent{deps_.shopId ? deps_.shopId() : QString()});
}

// Gives -1 when the kitchen stands in for the tabs.
int ServingOrderScreen::shownTab() const {
  return tabsStack_ ? tabsStack_->currentIndex() : -1;
}

QWidget* ServingOrderScreen::tabView(int index) const {
  return tabsStack_ ? tabsStack_->widget(index) : nullptr;
}

// Links each stop to the one before it: header controls first, then the three views in tab order.
// A hidden view's widget stays in the chain, so switching tabs needs no new chaining.
void ServingOrderScreen::chainFocus() {
  std::vector<QWidget*> chain = header_->tabStops();
  chain.push_back(orderTab_->strip());
  chain.push_back(tableTab_->grid());
  chain.push_back(itemTab_->masonry());
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

QWidget* ServingOrderScreen::firstFocus() {
  // The kitchen home sets its own.
  if (!header_) return nullptr;
  return header_->tabStops().front();
}

void registerServingOrderRoutes(RouteTable& table) {
  table.setPage(RouteName::servingOrder, [](const RouteSettings& s) -> QWidget* {
    const auto* args = routeArgument<ServingOrderArgs>(s);
    if (!args) return nullptr;
    ServiceLocator& l = ServiceLocator::instance();
    auto bloc = l.tryGet<ServingOrderBloc>();
    if (!bloc) return nullptr;
    ServingOrderScreenDeps deps;
    // Copied, since HolderCloser takes the same holder at the end.
    deps.bloc = bloc;
    if (auto printers = l.tryGet<PrinterDeviceBloc>())
      deps.printer = std::make_shared<PrinterDeviceBlocTicketPrinter>(printers);
    if (auto user = l.tryGet<UserCubit>())
      deps.shopId = [weak = std::weak_ptr<UserCubit>(user)]() -> QString {
        // The weak pointer keeps the page from prolonging the user holder's life. The shop is read
        // afresh at each call, so a change of shop is picked up; no holder, no shop or no id gives
        // an empty string.
        auto u = weak.lock();
        return u && u->state().currentShop ? u->state().currentShop->shopId.value_or(QString())
                                           : QString();
      };
    deps.notiNewOrder = [](const QString& orderId) {
      // Looked up at each new order, so the page holds no sound object and stays silent if none is
      // registered.
      if (auto sound = ServiceLocator::instance().tryGet<NotificationSoundCubit>())
        unawaited(sound->notiNewOrder(orderId));
    };
    deps.link.clientFactory = [host = builtInEnv().mqttHost] {
      return std::make_unique<MQTTClientManager>(productionMqttOptions(host));
    };
    if (args->isRootScreen) deps.drawer = homeDrawerFromLocator;
    // Supplied on every device; the screen itself decides by size whether to use it.
    deps.kitchen = [](bool canGoBack) -> QWidget* { return kdsHomeFromLocator(canGoBack); };
    auto* page = new ServingOrderScreen(std::move(deps), args->isRootScreen);
    // Not a leak: the page owns it as its QObject parent.
    new HolderCloser(std::move(bloc), page);
    return page;
  });
}

}  // namespace zelmora
