/*
 * Builds the kitchen home's top bar, its two read-only ticket rows and its side drawer. The
 * header's toggle buttons only tell the config cubit what was pressed; the new state comes back
 * through the bindings to refreshButtons, which sets titles, highlights, the badge and the
 * progress line. The rows for held and completed orders share a base that switches between a
 * picture and a ticket view, and a tap opens a dialog for that order. The header needs config and
 * orders, which it uses unchecked, while user, history and onBack may be missing.
 */
#include "app/presentation/features/kds/widgets/kds_home_widgets.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_history_completed_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/features/kds/widgets/kds_filter_dialog.h"
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"
#include "app/presentation/features/kds/widgets/kds_time_display_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QFont roleFont(TextRole role, bool bold) {
  QFont font = Theme::font(role);
  font.setBold(bold);
  return font;
}

}  // namespace

// ---- pill button -----------------------------------------------------------------------------

KdsButtonSettingWidget::KdsButtonSettingWidget(QString title, std::function<void()> onTap,
                                               QString icon, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)) {
  setText(title);
  setAccessibleName(title);
  setCursor(Qt::PointingHandCursor);
  // Focus comes by Tab and not by a click, so a tap with the mouse leaves no focus frame behind.
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    // A button without a handler may still be pressed; nothing happens.
    if (onTap) onTap();
  });
}

// The width depends on the text, so the layout is told to measure again in addition to the
// repaint. The accessible name is kept equal to the title.
void KdsButtonSettingWidget::setTitle(const QString& title) {
  setText(title);
  setAccessibleName(title);
  updateGeometry();
  update();
}

void KdsButtonSettingWidget::setActive(bool active) {
  // refreshButtons calls this on each state change it hears of, so an unchanged value returns
  // before causing a repaint.
  if (active_ == active) return;
  active_ = active;
  update();
}

void KdsButtonSettingWidget::setBadge(int count) {
  if (badge_ == count) return;
  badge_ = count;
  // The badge is only painted, so its number is also given as the description; a count of 0 clears
  // it.
  setAccessibleDescription(count > 0 ? badgeCountString(count) : QString());
  update();
}

QString KdsButtonSettingWidget::badgeCountString(int count) {
  // Keeps the badge short: 99 reads "99" and 100 reads "99+".
  return count > 99 ? u"99+"_s : QString::number(count);
}

QSize KdsButtonSettingWidget::sizeHint() const {
  // Measured in bold, the font of the active state, so the pill needs no new width when it turns
  // active.
  const QFontMetrics fm(roleFont(TextRole::titleSmall, true));
  const int pad = Scale::px(Scale::w(16));
  const int icon = icon_.isEmpty() ? 0 : Scale::px(Scale::w(20)) + Scale::px(Scale::w(8));
  const int badge = badge_ > 0 ? Scale::px(Scale::w(12)) : 0;
  // The height does not go below the minimum touch target, however small the scale is.
  return {2 * pad + icon + fm.horizontalAdvance(text()) + badge,
          std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(48)))};
}

void KdsButtonSettingWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The pill starts lower than the widget's top edge. The strip above it is where the badge, drawn
  // from y = 0, can stick out.
  const QRectF face = QRectF(rect()).adjusted(1, Scale::w(6), -1, -1);
  // Half the height makes both ends semicircles.
  const double radius = face.height() / 2;
  if (active_) {
    p.setPen(QPen(color(kActiveBorder), 1.5));
    p.setBrush(color(kActiveFill));
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(color(kInactiveFill));
  }
  // The inset is half of the 1.5 wide border, which keeps the stroke inside the face. The inactive
  // pill has no border but takes the same inset, so its size does not jump when the state changes.
  p.drawRoundedRect(face.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
  const QColor ink = active_ ? QColor(Qt::white) : color(kInactiveLabel);
  // x moves along as the parts are drawn: first it is where the icon goes, then where the label
  // starts, and the badge is placed from it too.
  double x = face.left() + Scale::w(16);
  if (!icon_.isEmpty()) {
    const int side = Scale::px(Scale::w(20));
    const QColor tint = active_ ? QColor(Qt::white) : color(AppColors::primary);
    p.drawImage(QPointF(x, face.center().y() - side / 2.0),
                SvgIcon::render(icon_, {side, side}, tint));
    x += side + Scale::w(8);
  }
  QFont font = roleFont(TextRole::titleSmall, active_);
  // Replaces the normal weight that setBold(false) gave, so an inactive label is medium and an
  // active one bold.
  if (!active_) font.setWeight(QFont::Medium);
  p.setFont(font);
  p.setPen(ink);
  const QRectF label(x, face.top(), face.right() - x, face.height());
  p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
  if (badge_ > 0) {
    const QString count = badgeCountString(badge_);
    QFont small = roleFont(TextRole::labelSmall, true);
    p.setFont(small);
    const QFontMetrics fm(small);
    // The width is at least the height, so one digit sits in a circle and longer text stretches it
    // to a pill. With a font 14 high the height is 16: a 7 pixel digit asks for 15 and gets 16,
    // while "99+" at 22 pixels gets 30.
    const double d = std::max<double>(fm.height() + 2, fm.horizontalAdvance(count) + 8);
    // Measured with the font the label was just drawn in, not the bold one from sizeHint, so the
    // badge follows the real end of the text.
    const double textRight = x + QFontMetrics(font).horizontalAdvance(text());
    // Overlaps the end of the label by a third of its own width: a badge 18 wide starts 6 pixels
    // before the text ends.
    const QRectF circle(textRight - d / 3, 0, d, fm.height() + 2);
    p.setPen(Qt::NoPen);
    // On an active pill the badge is white and its number takes the pill's fill colour, so that it
    // stands out from the face.
    p.setBrush(active_ ? QColor(Qt::white) : color(kBadge));
    p.drawRoundedRect(circle, circle.height() / 2, circle.height() / 2);
    p.setPen(active_ ? color(kActiveFill) : QColor(Qt::white));
    p.drawText(circle, Qt::AlignCenter, count);
  }
  // Drawn last so that neither the fill nor the badge covers the frame.
  if (hasFocus()) {
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(face.adjusted(1, 1, -1, -1), radius, radius);
  }
}

// ---- header ----------------------------------------------------------------------------------

namespace {

// A thin orange line while something loads.
class ProgressLine final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    // A full bar with no animation; refreshButtons shows it and hides it.
    QPainter(this).fillRect(rect(), color(AppColors::primary));
  }
};

// Makes a square icon button. The name serves as both object name and accessible name, so changing
// it also changes what lookups by name find. The button comes back without a parent, and the
// caller has to put it into a layout.
QWidget* iconTap(const QString& asset, QColor tint, QColor face, std::function<void()> onTap,
                 const QString& name) {
  auto* icon = new SvgIcon(asset, {.width = 20, .height = 20, .tint = tint});
  auto* inner = new RoundedFace(face, 8);
  auto* layout = new QHBoxLayout(inner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(icon, 0, Qt::AlignCenter);
  auto* button = new InkwellWidget(inner, std::move(onTap));
  button->setObjectName(name);
  button->setAccessibleName(name);
  // The larger of the touch target and the scaled icon size, so a small scale cannot make the
  // button too small to hit.
  const int side = std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(Theme::kIconButtonSize)));
  button->setFixedSize(side, side);
  return button;
}

}  // namespace

KDSHomeHeaderWidget::KDSHomeHeaderWidget(KdsHeaderDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"kdsHomeHeader"_s);
  // Both parts are needed: the palette holds the colour, and the flag makes Qt fill the widget
  // with it.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(pal);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  progress_ = new ProgressLine(this);
  progress_->setFixedHeight(3);
  progress_->setObjectName(u"kdsHeaderProgress"_s);
  column->addWidget(progress_);

  auto* bar = new QWidget(this);
  // The progress line's 3 pixels are taken off the bar, so the two together make the header's
  // height while the line shows.
  bar->setFixedHeight(Scale::px(Scale::w(kHeight)) - 3);
  auto* row = new QHBoxLayout(bar);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(Scale::px(Scale::w(12)));
  // Worked out once, when the header is built; a later change of user does not swap the arrow and
  // the menu. A missing cubit or user counts as not kitchen-only.
  const bool kitchenOnly =
      deps_.user && deps_.user->state().user && deps_.user->state().user->onlyViewKitchen();
  if (deps_.canGoBack && !kitchenOnly) {
    back_ = iconTap(
        u"assets/icons/app_bar_arrow_back_16.svg"_s, color(AppColors::text),
        color(AppColors::fieldFill),
        [this] {
          // The callback is optional, so the arrow can be there and do nothing.
          if (deps_.onBack) deps_.onBack();
        },
        u"Back"_s);
    row->addWidget(back_);
  } else {
    // Without a way back the drawer is the way to switch account or log out: by a click too.
    menu_ = new DrawerMenuIconWidget(bar);
    menu_->setAccessibleName(u"Menu"_s);
    activateByKeyboard(static_cast<DrawerMenuIconWidget*>(menu_)->button(), [this] {
      // The page is looked up at each press, since the header may not be inside one yet while it
      // is being built. Outside a scaffold the press has no effect.
      if (auto* scaffold = SideMenuScaffold::of(this)) scaffold->openDrawer();
    });
    row->addWidget(menu_);
  }
  clock_ = new KdsTimeDisplayWidget(deps_.clock, bar);
  row->addWidget(clock_);

  auto* buttons = new QWidget;
  auto* line = new QHBoxLayout(buttons);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Scale::px(Scale::w(8)));
  // The stretch comes first, so the buttons gather at the right when there is room to spare.
  line->addStretch(1);
  // The toggle handlers capture this copy and so do not go through the header to reach the cubit.
  auto config = deps_.config;
  home_ =
      new KdsButtonSettingWidget(t().kds().kdsHome(), [config] { config->toggleShowKdsHome(); });
  summary_ = new KdsButtonSettingWidget(
      t().kds().kdsHideSummary(), [config] { config->toggleShowSummary(); },
      u"assets/icons/ic_kds_summary.svg"_s);
  historyButton_ = new KdsButtonSettingWidget(
      t().kds().kdsMenuRecall(), [config] { config->toggleShowHistoryCompleted(); },
      u"assets/icons/ic_kds_history_complete.svg"_s);
  holds_ = new KdsButtonSettingWidget(
      t().kds().kdsMenuHold(), [config] { config->toggleShowHoldOrder(); },
      u"assets/icons/ic_kds_hold.svg"_s);
  filter_ = new KdsButtonSettingWidget(
      t().kds().kdsFilterButton(),
      [this] {
        // The dialog gets the same config, orders and tables as the header, so what is chosen
        // there reaches the header through its bindings.
        run(KdsModal::showTableFilterModal(
            this, {.config = deps_.config, .orders = deps_.orders, .tables = deps_.tables}));
      },
      u"assets/icons/ic_kds_setting_filtering.svg"_s);
  filter_->setObjectName(u"kdsFilterButton"_s);
  settings_ = new KdsButtonSettingWidget(
      t().kds().kdsMenuSetting(),
      [this] { run(KdsActionMixin::navigateSettings(deps_.orders), u"KDSHomeHeader.settings"_s); },
      u"assets/icons/ic_kds_setting.svg"_s);
  settings_->setObjectName(u"kdsSettingsButton"_s);
  clearAll_ = new KdsButtonSettingWidget(
      t().common().clearAll(), [this] { run(onConfirmClear()); },
      u"assets/icons/table_status_done.svg"_s);
  clearAll_->setProperty(kDestructiveProperty, true);
  auto orders = deps_.orders;
  refresh_ = iconTap(
      u"assets/icons/ic_refresh.svg"_s, color(AppColors::primary), color(AppColors::primaryLight),
      [orders] { orders->add(KdsLoadAllOrderEvent{}); }, u"Refresh"_s);
  // Sends the same event as the tap handler above; the two have to be changed together.
  activateByKeyboard(refresh_, [orders] { orders->add(KdsLoadAllOrderEvent{}); });
  // The order here is the order on screen, from left to right. The casts give the list one element
  // type, as the buttons are of another class than refresh_.
  for (QWidget* w : {static_cast<QWidget*>(home_), static_cast<QWidget*>(summary_),
                     static_cast<QWidget*>(historyButton_), static_cast<QWidget*>(holds_),
                     static_cast<QWidget*>(filter_), static_cast<QWidget*>(settings_),
                     static_cast<QWidget*>(clearAll_), refresh_})
    line->addWidget(w);
  // On a narrow window the row of buttons scrolls sideways instead of squeezing the clock and the
  // menu; both scroll bars are hidden so they take no height from the bar.
  auto* scroll = new TransparentScrollArea(buttons);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  row->addWidget(scroll, 1);
  column->addWidget(bar);

  filterSlot_ = new QWidget(this);
  filterSlot_->setObjectName(u"kdsFilterBarSlot"_s);
  auto* slotLayout = new QVBoxLayout(filterSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  filterBar_ = new ActiveFilterSubHeaderBarWidget(deps_.config, deps_.tables, filterSlot_);
  slotLayout->addWidget(filterBar_);
  column->addWidget(filterSlot_);

  // The bindings come last because refreshButtons touches the buttons and the progress line, which
  // all have to exist by its first call.
  bindState(this, *deps_.config, [this](const KdsConfigState&) { refreshButtons(); });
  // Narrowed to the held orders and the status, the two parts of the order state that
  // refreshButtons reads.
  bindSlice(
      this, *deps_.orders, [](const KdsOrderState& s) { return std::pair(s.holdOrders, s.status); },
      [this](const auto&) { refreshButtons(); });
  if (deps_.history)
    bindSlice(
        this, *deps_.history, [](const KdsHistoryCompletedState& s) { return s.status; },
        [this](const auto&) { refreshButtons(); });
}

// Reads the current state of every source instead of taking it as an argument, so any binding can
// call it and the order in which they fire does not matter.
void KDSHomeHeaderWidget::refreshButtons() {
  const KdsConfigState& config = deps_.config->state();
  // The home button is a way back to the default view, so it is hidden there.
  home_->setVisible(config.viewType != KdsViewType::defaultView);
  // The title names what the next press does: while the summary is shown it offers to hide it.
  summary_->setTitle(config.showSummary ? t().kds().kdsHideSummary() : t().kds().kdsShowSummary());
  historyButton_->setActive(config.viewType == KdsViewType::historyCompletedView);
  holds_->setActive(config.viewType == KdsViewType::holdOrderView);
  filter_->setActive(config.anyFilterActive());
  holds_->setBadge(static_cast<int>(deps_.orders->state().holdOrders->size()));
  // Either source is enough to show the line, so it stays until the orders and the history have
  // both stopped loading.
  const bool loading =
      deps_.orders->state().status == KdsOrderStatus::loading ||
      (deps_.history && deps_.history->state().status == KdsHistoryCompletedStatus::loading);
  progress_->setVisible(loading);
}

// Asks first, then clears: the confirmed branch shows the loading state, sends the clear event and
// leaves the rest to the callback inside that event. Nothing is sent if the user does not confirm.
QCoro::Task<> KDSHomeHeaderWidget::onConfirmClear() {
  // The header may be destroyed while the dialog is open. The QPointer turns null in that case,
  // and the check in the handler then stops before touching it.
  QPointer<KDSHomeHeaderWidget> self(this);
  co_await handleConfirmDialog(this, t().common().clearAllItemConfirm(), [self] {
    if (!self) return;
    self->showLoading();
    // A copy of its own, so the callback can ask for the reload without reading it from the header
    // again.
    auto orders = self->deps_.orders;
    orders->add(KdsOrderClearOrders{self->guarded([self, orders](std::optional<QString> error) {
      self->hideLoading();
      // An error value means failure, and its absence success. On failure the orders are not
      // reloaded, and the toast shows a general message, not the error text.
      if (error) {
        ToastContainer::showError(self, t().common().servedAllFailed(),
                                  t().common().notification());
        return;
      }
      // Clearing does not update the lists here, so they are fetched again.
      orders->add(KdsLoadAllOrderEvent{});
      ToastContainer::showSuccess(self, t().common().servedAllSuccess(),
                                  t().common().notification());
    })});
  });
}

// ---- read-only rows --------------------------------------------------------------------------

KdsReadOnlyTicketRow::KdsReadOnlyTicketRow(std::shared_ptr<KdsOrderBloc> orders,
                                           std::shared_ptr<KdsConfigCubit> config,
                                           TimeService* clock,
                                           std::function<void(const KdsOrder&)> onTap,
                                           QWidget* parent)
    : QWidget(parent) {
  pages_ = new QStackedLayout(this);
  picture_ = new QLabel(this);
  picture_->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                          .scaledToHeight(Scale::px(Scale::w(140)), Qt::SmoothTransformation));
  picture_->setAlignment(Qt::AlignCenter);
  pages_->addWidget(picture_);
  // One view serves both kinds of row. It gets no printer and is marked read-only, which leaves
  // onTap as the action this class supplies.
  view_ = new KdsTicketListView({.orders = std::move(orders),
                                 .config = std::move(config),
                                 .printer = nullptr,
                                 .clock = clock,
                                 .readOnly = true,
                                 .onTap = std::move(onTap),
                                 .animationMs = {},
                                 .ticketGap = 4,
                                 .animateEntry = false},
                                this);
  pages_->addWidget(view_);
}

bool KdsReadOnlyTicketRow::showsPicture() const {
  return pages_->currentWidget() == picture_;
}

void KdsReadOnlyTicketRow::show(SharedList<KdsOrder> orders, bool picture) {
  // The orders are handed over even when the picture is about to be shown, so that the view does
  // not keep old tickets and flash them when it comes back.
  view_->setOrders(std::move(orders));
  pages_->setCurrentWidget(picture ? static_cast<QWidget*>(picture_) : view_);
}

// The tap handler captures this while the base is still being built, which works because it is
// only stored then and runs on a later tap. orders is copied into the base and not moved, since
// the binding in the body still needs it.
KDSHoldOrderListWidget::KDSHoldOrderListWidget(std::shared_ptr<KdsOrderBloc> orders,
                                               std::shared_ptr<KdsConfigCubit> config,
                                               TimeService* clock, QWidget* parent)
    : KdsReadOnlyTicketRow(
          orders, std::move(config), clock,
          [this, orders](const KdsOrder& order) {
            KdsOrderActionMixin(orders, nullptr).onShowOrderOnHoldModal(order, this);
          },
          parent) {
  setObjectName(u"kdsHoldList"_s);
  bindSlice(
      this, *orders, [](const KdsOrderState& s) { return s.holdOrders; },
      [this](const SharedList<KdsOrder>& held) { show(held, !held || held->empty()); });
}

// Works like the held list, with one more source: the tickets come from the history bloc, while
// orders goes to the base view and the recall dialog.
KDSHistoryCompletedListWidget::KDSHistoryCompletedListWidget(
    std::shared_ptr<KdsOrderBloc> orders, std::shared_ptr<KdsHistoryCompletedBloc> history,
    std::shared_ptr<KdsConfigCubit> config, TimeService* clock, QWidget* parent)
    : KdsReadOnlyTicketRow(
          orders, std::move(config), clock,
          [this, orders, history](const KdsOrder& order) {
            KdsOrderActionMixin(orders, nullptr).onShowRecallClosedOrderModal(order, this, history);
          },
          parent) {
  setObjectName(u"kdsHistoryList"_s);
  bindState(this, *history, [this](const KdsHistoryCompletedState& s) {
    // While loading, an empty list shows the blank ticket view and not the picture, which would
    // claim there is nothing before the answer is in. Empty and loading gives the view; empty and
    // done gives the picture. The list is dereferenced directly, so the state has to hold one even
    // when it has no orders.
    show(s.orders, s.orders->empty() && s.status != KdsHistoryCompletedStatus::loading);
  });
}

// ---- drawer ----------------------------------------------------------------------------------

void KdsActionMixin::toggleSettingDrawer(const QWidget* from) {
  // Any widget inside the page can be passed, as the scaffold is found from it. Without one the
  // call does nothing.
  SideMenuScaffold* page = SideMenuScaffold::of(from);
  if (!page) return;
  if (page->isDrawerOpen())
    page->closeDrawer();
  else
    page->openDrawer();
}

QCoro::Task<> KdsActionMixin::navigateSettings(std::shared_ptr<KdsOrderBloc> orders) {
  // Resumes when the settings page is left. orders is taken by value, so the bloc outlives the
  // wait, but it may have been closed meanwhile, hence the check before adding an event. The
  // page's result is not used.
  co_await AppNavigate::pushNamed<bool>(RouteName::kdsSetting);
  // Even with nothing changed: the filter may hide other lines now.
  if (orders && !orders->isClosed()) orders->add(KdsLoadAllOrderEvent{});
}

KdsLeftDrawerActionWidget::KdsLeftDrawerActionWidget(KdsDrawerDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"kdsDrawer"_s);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(pal);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(20));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(12)));
  auto* shopRow = new QHBoxLayout;
  auto* shopIcon = new RoundedFace(color(AppColors::fieldFill), 8);
  auto* iconLayout = new QHBoxLayout(shopIcon);
  iconLayout->addWidget(new SvgIcon(u"assets/icons/ic_shop.svg"_s, {.width = 24, .height = 24}));
  shopRow->addWidget(shopIcon);
  shop_ = new ThemedLabel(QString(), TextRole::titleMedium, color(AppColors::text));
  shopRow->addWidget(shop_, 1);
  column->addLayout(shopRow);
  column->addStretch(1);
  user_ = new ThemedLabel(QString(), TextRole::titleMedium, color(AppColors::text));
  user_->setWordWrap(true);
  // Room for two lines of the wrapped name: a line spacing of 20 gives 42 pixels. A longer name is
  // cut off there.
  user_->setMaximumHeight(QFontMetrics(user_->font()).lineSpacing() * 2 + 2);
  column->addWidget(user_);
  version_ = new ThemedLabel(QString(), TextRole::bodyMedium, color(AppColors::secondaryText));
  column->addWidget(version_);

  auto* pinLabel = new ThemedLabel(t().common().switchAccount(), TextRole::titleSmall,
                                   color(AppColors::primary));
  pinLabel->setAlignment(Qt::AlignCenter);
  switchAccount_ = new ButtonContainer(pinLabel,
                                       [this] {
                                         // The drawer is closed first so that it does not stay
                                         // open behind the dialog. This is a toggle, so it closes
                                         // only because the button is pressed while the drawer is
                                         // open.
                                         KdsActionMixin::toggleSettingDrawer(this);
                                         // Without a verifier the press just closes the drawer.
                                         if (deps_.pinVerifier)
                                           run(switchAccount(this, deps_.pinVerifier, false));
                                       },
                                       {.background = color(AppColors::primaryLight)});
  switchAccount_->setObjectName(u"kdsSwitchAccount"_s);
  column->addWidget(switchAccount_);
  auto* outLabel =
      new ThemedLabel(t().common().logout(), TextRole::titleSmall, color(AppColors::destructive));
  outLabel->setAlignment(Qt::AlignCenter);
  logout_ = new ButtonContainer(
      outLabel,
      [this] {
        // Same order as for switching accounts: close the drawer, then ask.
        KdsActionMixin::toggleSettingDrawer(this);
        run(logoutDialog(this, deps_.logout));
      },
      {.background = QColor(0xFFFDEFE9)},
      new SvgIcon(u"assets/icons/ic_logout.svg"_s,
                  {.width = 20, .height = 20, .tint = color(AppColors::destructive)}));
  logout_->setObjectName(u"kdsLogout"_s);
  column->addWidget(logout_);

  // Without a user cubit both labels keep the empty text they were made with.
  if (deps_.user)
    bindState(this, *deps_.user, [this](const UserState& s) {
      // A missing shop and a shop without a name both end as empty text, so the name of the
      // previous shop does not linger.
      shop_->setText(s.currentShop ? s.currentShop->shopName.value_or(QString()) : QString());
      user_->setText(s.user ? s.user->name() : QString());
    });
  // Shared by the binding and the plain call below, so the label keeps its wording when there is
  // no settings cubit, with an empty version in it.
  const auto showVersion = [this](const QString& v) {
    version_->setText(t().common().versionValue({.version = v}));
  };
  if (deps_.setting)
    bindSlice(
        this, *deps_.setting, [](const SettingState& s) { return s.version; }, showVersion);
  else
    showVersion(QString());
}

QString KdsLeftDrawerActionWidget::shopName() const {
  return shop_->text();
}
QString KdsLeftDrawerActionWidget::userName() const {
  return user_->text();
}
QString KdsLeftDrawerActionWidget::versionText() const {
  return version_->text();
}

}  // namespace zelmora
