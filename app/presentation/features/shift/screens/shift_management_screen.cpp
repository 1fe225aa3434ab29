/*
 * Runs the shift management route: a screen with a nested navigator for its home, history and cash
 * count pages, and the flows for withdrawals and closing a batch. On a tablet an app bar with the
 * action header sits above the navigator; on a phone the home page brings both itself and gets the
 * same actions from menuActions. The pages share one shift holder, which the screen loads after
 * its first layout and closes in its destructor. Route registration at the end wires the screen to
 * the app's services through callbacks that hold them weakly and fall back to an empty or default
 * answer once they are gone.
 */
#include "app/presentation/features/shift/screens/shift_management_screen.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/bloc/close_batch_bloc.h"
#include "app/presentation/features/shift/bloc/shift_history_cubit.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/screens/shift_cash_count_screen.h"
#include "app/presentation/features/shift/screens/shift_history_screen.h"
#include "app/presentation/features/shift/screens/shift_management_mobile_home.h"
#include "app/presentation/features/shift/shift_requests.h"
#include "app/presentation/features/shift/widgets/panel_pieces.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/features/shift/widgets/sold_info_widget.h"
#include "app/presentation/features/shift/widgets/tip_break_down_widget.h"
#include "app/presentation/kit/analytics_navigator_observers.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Names inside the nested navigator only. pageRoute compares against them, and pushCashCount uses
// one to recognise the page on top.
const QString kHome = u"/"_s;
const QString kHistory = u"/history"_s;
const QString kCashCount = u"/cash-count"_s;

}  // namespace

// ---- header -------------------------------------------------------------------------------------

DrawerActions drawerActionsOf(std::shared_ptr<PrinterDeviceBloc> printers) {
  // Without a printer holder all three callbacks stay empty; the header and the drawer then take
  // the station check as false and leave out the action.
  if (!printers) return {};
  // The callbacks live as long as the widgets that store them, so they hold the printers weakly
  // and lock again on each call.
  std::weak_ptr<PrinterDeviceBloc> weak = printers;
  return {.hasCustomerStation =
              [weak] {
                const auto p = weak.lock();
                // Both a lost holder and an empty list of customer devices read as no station.
                return p && !p->customerDevices().empty();
              },
          .listen =
              [weak](QObject* context, std::function<void()> changed) {
                // The state itself is dropped: listeners only learn that something changed and ask
                // hasCustomerStation again.
                if (const auto p = weak.lock())
                  p->listen(context, [changed = std::move(changed)](const PrinterDeviceState&) {
                    changed();
                  });
              },
          .openDrawer =
              [weak] {
                if (const auto p = weak.lock()) p->add(StartOpenDrawerEvent{});
              }};
}

namespace {

// An outlined action of the header: light orange face, orange border and title.
ButtonContainer* headerAction(const char* name, const char* textName, const char* throttle,
                              std::function<void()> onTap) {
  // The label starts empty and gets its text in retranslateActions, which finds it by this object
  // name; a new action therefore needs a row in that table too.
  auto* label = new ThemedLabel(QString(), TextRole::labelLarge, color(AppColors::primary));
  label->setObjectName(QString::fromLatin1(textName));
  ButtonOptions options;
  options.height = 40;
  options.decoration = BoxDecoration{.color = color(AppColors::primaryLight),
                                     .borderColor = color(AppColors::primary),
                                     .radius = 8};
  options.padding = QMargins(panelPx(16), 0, panelPx(16), 0);
  options.throttleTag = QString::fromLatin1(throttle);
  auto* button = new ButtonContainer(label, std::move(onTap), options);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

ShiftMgmHeaderWidget::ShiftMgmHeaderWidget(DrawerActions drawer,
                                           std::function<void(WithdrawalType)> onWithdraw,
                                           QWidget* parent)
    : QWidget(parent), drawer_(std::move(drawer)) {
  setObjectName(u"shiftMgmHeader"_s);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Narrow windows scroll the actions sideways.
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(panelPx(12));
  // The leading stretch takes the spare width, which keeps the visible actions together at the
  // right end.
  row->addStretch(1);

  openDrawer_ = headerAction("shiftOpenDrawer", "openDrawerText", "shiftOpenDrawer", [this] {
    // Read from the member at tap time and tested, since the callbacks may be empty.
    if (drawer_.openDrawer) drawer_.openDrawer();
  });
  row->addWidget(openDrawer_);
  // The primary action: an orange face with a white title.
  {
    auto* label = new ThemedLabel(QString(), TextRole::labelLarge, Qt::white);
    label->setObjectName(u"cashCountText"_s);
    ButtonOptions options;
    options.height = 40;
    options.padding = QMargins(panelPx(16), 0, panelPx(16), 0);
    options.radius = 8;
    options.throttleTag = u"shiftEnterCashCount"_s;
    // The tap looks up onCashCount_ when it happens, because setCashCount supplies the callback
    // only after the constructor has run.
    cashCount_ = new ButtonContainer(
        label,
        [this] {
          if (onCashCount_) onCashCount_();
        },
        options);
    cashCount_->setObjectName(u"shiftEnterCashCount"_s);
    // Stays hidden until a callback has been set; render() decides from then on.
    cashCount_->hide();
    row->addWidget(cashCount_);
  }
  {
    auto* label = new ThemedLabel(QString(), TextRole::labelLarge, Qt::white);
    label->setObjectName(u"closeBatchText"_s);
    ButtonOptions options;
    options.height = 40;
    options.padding = QMargins(panelPx(16), 0, panelPx(16), 0);
    options.radius = 8;
    options.throttleTag = u"shiftCloseBatch"_s;
    // Built like the cash count: the callback arrives later through setCloseBatch, and the button
    // is hidden until then.
    closeBatch_ = new ButtonContainer(
        label,
        [this] {
          if (onCloseBatch_) onCloseBatch_();
        },
        options);
    closeBatch_->setObjectName(u"shiftCloseBatch"_s);
    closeBatch_->hide();
    row->addWidget(closeBatch_);
  }
  // Both withdrawal buttons copy the same callback and differ only in the type they pass. Moving
  // it into the first would leave the second without one.
  purchasePayout_ = headerAction("shiftPurchasePayout", "purchasePayoutText", "shiftPurchasePayout",
                                 [onWithdraw] {
                                   if (onWithdraw) onWithdraw(WithdrawalType::purchasePayout);
                                 });
  row->addWidget(purchasePayout_);
  managerWithdraw_ = headerAction("shiftManagerWithdraw", "managerWithdrawText",
                                  "shiftManagerWithdraw", [onWithdraw] {
                                    if (onWithdraw) onWithdraw(WithdrawalType::managerWithdrawal);
                                  });
  row->addWidget(managerWithdraw_);
  scroll_ = panelScroll("shiftMgmHeaderScroll", actions, "shiftMgmActions", Qt::Horizontal, this);
  // As wide as the actions while the bar has the room.
  scroll_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  // The bar's row is 48 high: a thin scroll bar, as the theme's vertical one, fits below the
  // 40-high actions instead of covering them.
  scroll_->setStyleSheet(scroll_->styleSheet() +
                         u" QScrollBar:horizontal { height: 6px; background: transparent; }"
                         u" QScrollBar::handle:horizontal { background: %1; border-radius: 3px;"
                         u" min-width: 24px; }"
                         u" QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal"
                         u" { width: 0; }"_s.arg(color(AppColors::outline).name(QColor::HexArgb)));
  outer->addWidget(scroll_);

  // The titles are filled in before the first render, because render() measures the actions and
  // empty labels would give too small a width.
  retranslateActions();
  if (drawer_.listen) drawer_.listen(this, [this] { render(); });
  render();
}

// Finds each label by object name, so the buttons need no label members. A name without a label is
// skipped.
void ShiftMgmHeaderWidget::retranslateActions() {
  const std::pair<const char*, const char*> texts[] = {
      {"openDrawerText", "common.openCashDrawer"},
      {"cashCountText", "common.enterCashCount"},
      {"closeBatchText", "shiftManagement.closeBatch"},
      {"purchasePayoutText", "shiftManagement.purchasePayout"},
      {"managerWithdrawText", "shiftManagement.managerWithdraw"}};
  for (const auto& [name, key] : texts)
    if (auto* label = findChild<ThemedLabel*>(QString::fromLatin1(name)))
      label->setText(kitText(key));
}

void ShiftMgmHeaderWidget::setCashCount(
    std::function<void()> onTap, std::function<bool()> hidden,
    std::function<void(QObject*, std::function<void()>)> listen) {
  // The callbacks are stored before the subscription and the render, as both lead to render(),
  // which reads them.
  onCashCount_ = std::move(onTap);
  cashCountHidden_ = std::move(hidden);
  // Each call adds another subscription and none is removed here, so this is meant to be called
  // once per header.
  if (listen) listen(this, [this] { render(); });
  render();
}

// The rule here is the reverse of the cash count's: `shown` must exist and return true, so leaving
// it out keeps the button hidden, while leaving out `hidden` there shows the button.
void ShiftMgmHeaderWidget::setCloseBatch(
    std::function<void()> onTap, std::function<bool()> shown,
    std::function<void(QObject*, std::function<void()>)> listen) {
  onCloseBatch_ = std::move(onTap);
  closeBatchShown_ = std::move(shown);
  if (listen) listen(this, [this] { render(); });
  render();
}

// Works out all three visibilities afresh from the callbacks, so any listener can call it without
// saying what changed.
void ShiftMgmHeaderWidget::render() {
  openDrawer_->setVisible(drawer_.hasCustomerStation && drawer_.hasCustomerStation());
  cashCount_->setVisible(onCashCount_ && !(cashCountHidden_ && cashCountHidden_()));
  closeBatch_->setVisible(onCloseBatch_ && closeBatchShown_ && closeBatchShown_());
  // The bar gives the actions their new width.
  scroll_->widget()->adjustSize();
  scroll_->updateGeometry();
  updateGeometry();
}

QSize ShiftMgmHeaderWidget::sizeHint() const {
  // The actions' width, leaving a third of the bar to the back button and the title. Narrower,
  // they scroll sideways, the scroll bar below them rather than over them.
  const QSize actions = scroll_->widget()->sizeHint();
  // With actions 700 wide, a parent of 1200 caps at 800 and the header asks for its full 700; a
  // parent of 900 caps at 600, so it asks for 600 and scrolls. Without a parent there is no cap.
  const int cap = parentWidget() ? parentWidget()->width() * 2 / 3 : actions.width();
  const int width = std::min(actions.width(), std::max(cap, 0));
  // The scroll bar's height is added only when the width was cut, so the bar does not cover the
  // buttons.
  const int bar = width < actions.width() ? scroll_->horizontalScrollBar()->sizeHint().height() : 0;
  return {width, actions.height() + bar};
}

void ShiftMgmHeaderWidget::changeEvent(QEvent* event) {
  // Only the texts change with the language; which actions are visible does not depend on it.
  if (event->type() == QEvent::LanguageChange) retranslateActions();
  QWidget::changeEvent(event);
}

// ---- home ---------------------------------------------------------------------------------------

ShiftManagementHomeScreen::ShiftManagementHomeScreen(std::shared_ptr<ShiftManagementCubit> holder,
                                                     std::shared_ptr<TimerScheduler> timers,
                                                     SummaryPrintDeps summaryPrint,
                                                     std::function<void()> openHistory,
                                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"shiftManagementHome"_s);
  auto* columns = new QHBoxLayout(this);
  // One gap serves as outer margin and as spacing, so the three equally stretched columns stand as
  // far from the edge as from each other.
  const int gap = panelPx(16);
  columns->setContentsMargins(gap, gap, gap, gap);
  columns->setSpacing(gap);

  auto* left = new QVBoxLayout;
  left->setSpacing(gap);
  left->addWidget(new CurrentShiftInfoWidget(holder, timers, std::move(openHistory)));
  // The stretch gives the sold info all the height that the shift card above it does not need.
  left->addWidget(new SoldInfoWidget(holder, timers), 1);
  columns->addLayout(left, 1);

  auto* middle = new QVBoxLayout;
  middle->setSpacing(gap);
  middle->addWidget(new TipBreakDownWidget(holder), 1);
  middle->addWidget(new StatisticsInfoWidget(holder), 1);
  columns->addLayout(middle, 1);

  // The last use of summaryPrint, so it is moved; the holder is copied into each panel and shared
  // by them.
  columns->addWidget(new ShiftRightInfoWidget(holder, std::move(summaryPrint)), 1);
}

// ---- screen -------------------------------------------------------------------------------------

ShiftManagementScreen::ShiftManagementScreen(ShiftManagementScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"shiftManagementScreen"_s);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, color(AppColors::background));
  setPalette(p);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // A phone shows only the nested navigator: its home brings the app bar and the actions.
  if (!AppHandler::instance().isSmallDevice()) {
    // The header is built first because the app bar takes it as its trailing widget.
    header_ = new ShiftMgmHeaderWidget(deps_.drawer,
                                       [this](WithdrawalType type) { startWithdrawal(type); });
    // Outside the nested navigator: its back leaves the whole screen.
    appBar_ = new TabletAppBar(kitText("common.menuShiftManagement"),
                               {.onBack = [this] { Navigator::popOf(this); }, .trailing = header_});
    appBar_->setObjectName(u"shiftManagementAppBar"_s);
    // The staff-bank check is passed as the hiding rule: when it returns true the button
    // disappears. The user listener makes the header ask again after a change of user.
    header_->setCashCount([this] { enterCashCount(); }, deps_.summaryPrint.isStaffBank,
                          deps_.listenUser);
    // Shown only while closeBatchShown returns true, and asked again on each change of the
    // settings.
    header_->setCloseBatch([this] { closeBatch(); }, deps_.closeBatchShown, deps_.listenSettings);
    column->addWidget(appBar_);
  }
  navigator_ = new Navigator(this);
  navigator_->setObjectName(u"shiftManagementNavigator"_s);
  column->addWidget(navigator_, 1);
  // The navigator gets raw pointers, so observers_ must keep these objects for as long as the
  // navigator lives.
  observers_ = analyticsNavigatorObservers(deps_.analytics, kScope);
  // Observers are attached before the home page opens, so that first page is reported to them as
  // well.
  for (const auto& observer : observers_) navigator_->addObserver(observer.get());
  navigator_->open(pageRoute(RouteSettings{kHome}));

  afterFirstLayout(this, [this] {
    // The shop id is asked for here rather than at construction; without a callback the request
    // goes out with an empty id.
    const QString shop = deps_.shopId ? deps_.shopId() : QString();
    // Neither waits for the other.
    run(deps_.holder->getShift(shop), u"ShiftManagementScreen.getShift"_s);
    run(deps_.holder->getCashSafeSetting(), u"ShiftManagementScreen.getCashSafeSetting"_s);
  });
}

// Qt would delete the navigator as a child only in the base destructor, after observers_ is
// already destroyed. Deleting it here also takes it off the child list, so it is not deleted
// twice.
ShiftManagementScreen::~ShiftManagementScreen() {
  // The pages go before the observers they report to, and the holder with the route.
  delete navigator_;
  // Closed after the pages are gone, since they still use the holder while they are being
  // destroyed.
  if (deps_.holder) deps_.holder->close();
}

void ShiftManagementScreen::retranslate() {
  // Only the tablet layout creates this bar; a phone's app bar belongs to its home page.
  if (appBar_) appBar_->titleLabel()->setFullText(kitText("common.menuShiftManagement"));
}

void ShiftManagementScreen::enterCashCount() {
  // The report is asked again however the page closes, saved or not.
  QPointer<ShiftManagementScreen> self(this);
  pushCashCount([self] {
    // The page's wait can end after the screen has been destroyed, so the callback checks the
    // guarded pointer before it touches any member.
    if (self.isNull()) return;
    // The shop id is read again instead of being kept from the start, so a shop changed in the
    // meantime is respected.
    self->run(self->deps_.holder->getShift(self->deps_.shopId ? self->deps_.shopId() : QString()),
              u"ShiftManagementScreen.reloadAfterCashCount"_s);
  });
}

void ShiftManagementScreen::closeBatch() {
  run(runCloseBatch(this, deps_.holder, deps_.closeBatch), u"ShiftManagementScreen.closeBatch"_s);
}

// Gives the phone drawer the same handlers as the tablet header. The lambdas capture the screen
// directly, which holds because the drawer lives in the nested navigator that the destructor
// deletes first.
ShiftMenuActions ShiftManagementScreen::menuActions() {
  ShiftMenuActions actions;
  actions.hasCustomerStation = deps_.drawer.hasCustomerStation;
  actions.openDrawer = deps_.drawer.openDrawer;
  actions.listenStations = deps_.drawer.listen;
  // Whom the header denies the count, the drawer denies it too.
  actions.cashCountHidden = deps_.summaryPrint.isStaffBank;
  actions.listenUser = deps_.listenUser;
  actions.enterCashCount = [this] { enterCashCount(); };
  actions.managerWithdraw = [this] { startWithdrawal(WithdrawalType::managerWithdrawal); };
  actions.purchasePayout = [this] { startWithdrawal(WithdrawalType::purchasePayout); };
  actions.closeBatch = [this] { closeBatch(); };
  return actions;
}

// The returned route carries a builder, and the name is copied into it because the settings are
// only a reference for this call.
std::unique_ptr<Route> ShiftManagementScreen::pageRoute(const RouteSettings& settings) {
  const QString name = settings.name;
  return std::make_unique<FadedTransitionRoute>(settings, [this, name]() -> QWidget* {
    // The phone variant is tested before the general one with the same name; in the other order
    // the tablet page would win on every device.
    if (name == kHome && AppHandler::instance().isSmallDevice())
      return new ShiftManagementMobileHome(
          deps_.holder, deps_.timers, deps_.summaryPrint, [this] { pushHistory(); }, menuActions(),
          [this] { Navigator::popOf(this); });
    if (name == kHome)
      return new ShiftManagementHomeScreen(deps_.holder, deps_.timers, deps_.summaryPrint,
                                           [this] { pushHistory(); });
    if (name == kCashCount) {
      // Only read while the page is being built; what the page needs is copied into its own
      // struct.
      const WithdrawFlowDeps& w = deps_.withdraw;
      // Each cash count page gets its own CashCountCubit, so a new page does not start with
      // figures entered on an earlier one. The currency falls back to US dollars without a
      // callback.
      CashCountPageDeps page{
          .holder = deps_.holder,
          .count = std::make_shared<CashCountCubit>(w.currency ? w.currency() : Currency::usd),
          .shopId = deps_.shopId,
          .verifier = w.verifier,
          .ask = w.ask};
      if (AppHandler::instance().isSmallDevice())
        return new ShiftCashCountMobileScreen(std::move(page));
      return new ShiftCashCountScreen(std::move(page));
    }
    // The history needs a holder of its own from historyHolder; without that callback the name
    // falls through to the error page.
    if (name == kHistory && deps_.historyHolder && AppHandler::instance().isSmallDevice())
      return new ShiftHistoryMobileScreen({.holder = deps_.historyHolder(),
                                           .shopName = deps_.shopName,
                                           .print = deps_.summaryPrint});
    // The holder is requested when the page is built, not when the screen is, and handed over to
    // that page.
    if (name == kHistory && deps_.historyHolder)
      return new ShiftHistoryScreen({.holder = deps_.historyHolder(),
                                     .shopName = deps_.shopName,
                                     .print = deps_.summaryPrint});
    // Reached for an unknown name and for the history without a holder, so the builder returns a
    // widget in every case.
    return new ErrorScreen;
  });
}

// ---- withdrawals
// ----------------------------------------------------------------------------------

void withdrawPrintsOf(std::shared_ptr<PrinterDeviceBloc> printers, WithdrawFlowDeps& deps) {
  // Both print callbacks then stay empty, and withdrawn() handles that: the voucher reports an
  // error and no automatic print is announced.
  if (!printers) return;
  std::weak_ptr<PrinterDeviceBloc> weak = printers;
  // Answers the callback itself when the printers are gone, so the one who asked still hears of
  // the failure instead of waiting.
  deps.printVoucher = [weak](StartPrintWithdrawalEvent event) {
    if (const auto p = weak.lock())
      p->add(std::move(event));
    else if (event.callback)
      event.callback(u"error"_s);
  };
  // True as soon as one shift device has automatic withdrawal printing on; the rest are not looked
  // at. No devices, or no holder, gives false.
  deps.autoVoucherStation = [weak] {
    const auto p = weak.lock();
    if (!p) return false;
    for (const POSPrinterDevice& station : p->shiftDevices())
      if (station.setting.autoPrintWithdrawal) return true;
    return false;
  };
}

void ShiftManagementScreen::startWithdrawal(WithdrawalType type) {
  const WithdrawFlowDeps& w = deps_.withdraw;
  // The sheet gets copies of everything, as it stays open long after this function has returned.
  WithdrawSheetDeps sheet{.holder = deps_.holder,
                          .currency = w.currency ? w.currency() : Currency::usd,
                          .shopId = deps_.shopId,
                          .userName = w.userName,
                          .ask = w.ask};
  QPointer<ShiftManagementScreen> self(this);
  runReporting(ShiftManagementModal::showManagerWithdrawModal(
                   this, std::move(sheet), w.verifier,
                   [self, type](WithdrawResult result) {
                     // The sheet may report its result after the screen is gone; the guarded
                     // pointer turns that into a no-op.
                     if (self) self->withdrawn(type, result);
                   },
                   type),
               u"ShiftManagementScreen.startWithdrawal"_s);
}

void ShiftManagementScreen::withdrawn(WithdrawalType type, const WithdrawResult& result) {
  const WithdrawFlowDeps& w = deps_.withdraw;
  // Captures the print callback and the result by value and never the screen, since the dialog
  // keeps a copy for its own print button.
  const auto voucher = [print = w.printVoucher, result](bool automatic, Completion callback) {
    if (!print) {
      // Without a printer callback the caller still gets an answer, in the same form a failed
      // print has.
      if (callback) callback(u"error"_s);
      return;
    }
    print(StartPrintWithdrawalEvent{.amount = result.cents,
                                    .reason = result.reason,
                                    .staffName = result.name,
                                    .isAuto = automatic,
                                    .callback = std::move(callback)});
  };
  // The voucher and the dialog start together: the print never holds the dialog.
  QPointer<ShiftManagementScreen> self(this);
  // Asked before printing starts, so the toast goes by the setting at the time of the withdrawal
  // and not by one changed while the print was running.
  const bool claimsPrint = w.autoVoucherStation && w.autoVoucherStation();
  voucher(true, [self, claimsPrint](std::optional<QString> error) {
    if (!self) return;
    // No error means success. The connecting toast then appears only if a station prints
    // automatically; otherwise nothing is said, as no voucher was to be expected.
    if (!error) {
      if (claimsPrint)
        ToastContainer::showInfo(self, kitText("common.printerConnecting"),
                                 kitText("common.notification"));
    } else if (printerErrorTypeFromKey(*error) == PrinterErrorType::no_equipment_setting) {
      // Of the failures only missing equipment is shown; other errors of the automatic print pass
      // without a message.
      ToastContainer::showError(self, msg(PrinterErrorType::no_equipment_setting),
                                kitText("common.notification"));
    }
  });
  PopupOptions options;
  // Neither a tap outside nor a close icon ends the dialog, so the user has to answer it with its
  // own buttons.
  options.isDismissible = false;
  options.hasIconClose = false;
  // A print from the dialog is marked as not automatic and passes an empty callback, so its
  // outcome raises no toast here.
  auto* dialog = new WithdrawSuccessDialog(type, result.cents, [voucher] { voucher(false, {}); });
  // The lambda is a coroutine and has no captures on purpose: captures would die with the
  // temporary lambda at the first suspension, while parameters are copied into the coroutine's
  // frame.
  runReporting(
      [](QWidget* context, QWidget* content, PopupOptions popup) -> QCoro::Task<> {
        co_await BasePopup::show<bool>(context, content, popup);
      }(this, dialog, options),
      u"ShiftManagementScreen.withdrawn"_s);
}

// ---- navigation ---------------------------------------------------------------------------------

namespace {

// All parameters are taken by value, because the coroutine is suspended while the page is open and
// references to the caller's variables would dangle.
QCoro::Task<> pushAndWait(QPointer<Navigator> navigator, std::unique_ptr<Route> route,
                          std::function<void()> onBack) {
  // The page's result is ignored; onBack runs after the wait however the page was left.
  co_await navigator->push<bool>(std::move(route));
  if (onBack) onBack();
}

}  // namespace

void ShiftManagementScreen::pushHistory() {
  // Opened without waiting, as nothing has to be reloaded when the history closes.
  navigator_->open(pageRoute(RouteSettings{kHistory}));
}

void ShiftManagementScreen::pushCashCount(std::function<void()> onBack) {
  // A cash count already on top is taken off first, so two of them never lie on each other. The
  // test for a top page guards against an empty navigator.
  if (navigator_->top() && navigator_->top()->settings().name == kCashCount) navigator_->pop();
  runReporting(pushAndWait(navigator_, pageRoute(RouteSettings{kCashCount}), std::move(onBack)),
               u"ShiftManagementScreen.pushCashCount"_s);
}

namespace {

// The settings holder's payment settings, for the methods' display names.
class HolderPaymentSettings final : public PaymentSettingsSource {
 public:
  explicit HolderPaymentSettings(std::shared_ptr<SettingCubit> setting)
      : setting_(std::move(setting)) {}
  std::optional<PaymentSetting> paymentSetting() const override {
    // Reads the current state on each call, so a change of the payment settings is seen without a
    // new object; without a holder there are no settings.
    return setting_ ? setting_->state().paymentSetting : std::nullopt;
  }

 private:
  std::shared_ptr<SettingCubit> setting_;
};

QCoro::Task<std::optional<QString>> closeBatchPermission(std::weak_ptr<UserCubit> user,
                                                         std::shared_ptr<ManagerPinPrompt> prompt) {
  // The local shared pointer lives in the coroutine's frame and keeps the user holder alive while
  // the manager's PIN is awaited; the prompt is passed by value for the same reason.
  const auto u = user.lock();
  // Without a user holder or a prompt nobody can be asked, and the empty result is returned at
  // once.
  if (!u || !prompt) co_return std::nullopt;
  // With nobody signed in the right is false, and requireActionPermission is told so.
  const bool right = u->state().user && u->state().user->canCloseBatch();
  co_return co_await u->requireActionPermission(*prompt, right);
}

// Gathers what closing a batch needs. Settings and prompt are captured weakly and locked per call,
// so the stored callbacks neither prolong their lives nor work on old values.
CloseBatchFlowDeps closeBatchFlowOf(ServiceLocator& l, std::weak_ptr<UserCubit> user) {
  CloseBatchFlowDeps deps;
  std::weak_ptr<SettingCubit> setting = l.tryGet<SettingCubit>();
  std::weak_ptr<ManagerPinPrompt> prompt = l.tryGet<ManagerPinPrompt>();
  deps.permission = [user, prompt](QWidget*) { return closeBatchPermission(user, prompt.lock()); };
  deps.methods = [setting] {
    const auto s = setting.lock();
    // An empty list stands for both no closable methods and settings that are gone.
    return s ? s->paymentMethodCanBatchClose() : std::vector<PaymentMethodModel>{};
  };
  deps.methodName = [setting](const PaymentMethodModel& method) {
    // The temporary settings source lives until the call has returned, and it accepts the null
    // pointer that lock() may give.
    return method.displayName(HolderPaymentSettings(setting.lock()));
  };
  // Looked up through the locator each time a sheet needs its holder, not once when the route is
  // built.
  deps.sheetHolder = [] { return ServiceLocator::instance().get<CloseBatchBloc>(); };
  deps.currency = [setting] {
    const auto s = setting.lock();
    return s ? s->state().currency : Currency::usd;
  };
  return deps;
}

WithdrawFlowDeps withdrawFlowOf(ServiceLocator& l, std::weak_ptr<UserCubit> user) {
  WithdrawFlowDeps deps;
  deps.verifier = l.tryGet<PinVerifier>();
  std::weak_ptr<SettingCubit> setting = l.tryGet<SettingCubit>();
  deps.currency = [setting] {
    const auto s = setting.lock();
    // Read when a withdrawal starts, so a currency changed while the screen is open counts; US
    // dollars stand in without settings.
    return s ? s->state().currency : Currency::usd;
  };
  deps.userName = [user] {
    const auto u = user.lock();
    // Empty when the holder is gone or nobody is signed in.
    return u && u->state().user ? u->state().user->name() : QString();
  };
  // Fills in the two print callbacks; without printers they stay empty.
  withdrawPrintsOf(l.tryGet<PrinterDeviceBloc>(), deps);
  return deps;
}

}  // namespace

void registerShiftManagementRoutes(RouteTable& table) {
  // The lambda runs each time the route is opened, so every screen gets its services resolved
  // anew.
  table.setPage(RouteName::shiftManagement, [](const RouteSettings&) -> QWidget* {
    auto& l = ServiceLocator::instance();
    const auto user = l.tryGet<UserCubit>();
    // The screen's callbacks share this weak pointer, so an open screen does not keep the user
    // holder alive.
    std::weak_ptr<UserCubit> weakUser = user;
    return new ShiftManagementScreen(
        {.holder = l.get<ShiftManagementCubit>(),
         .shopId =
             [weakUser] {
               const auto u = weakUser.lock();
               return u ? currentShopId(u->state()) : QString();
             },
         .analytics = l.tryGet<AnalyticsService>(),
         .drawer = drawerActionsOf(l.tryGet<PrinterDeviceBloc>()),
         .summaryPrint = {.isStaffBank =
                              [weakUser] {
                                const auto u = weakUser.lock();
                                // This one answer does double duty: it is handed to the summary
                                // report and also hides the cash count in the header and the
                                // drawer.
                                return u && u->state().user && u->state().user->isStaffBank();
                              }},
         .withdraw = withdrawFlowOf(l, weakUser),
         .listenUser =
             [weakUser](QObject* context, std::function<void()> changed) {
               // If the user holder is already gone no subscription is made, and the actions keep
               // the state of their last render.
               if (const auto u = weakUser.lock())
                 u->listen(context, [changed](const UserState&) { changed(); });
             },
         .historyHolder = [] { return ServiceLocator::instance().get<ShiftHistoryCubit>(); },
         .shopName =
             [weakUser] {
               const auto u = weakUser.lock();
               // Falls back twice: to an empty text without a current shop, and again when the
               // shop has no name.
               return u && u->state().currentShop
                          ? u->state().currentShop->shopName.value_or(QString())
                          : QString();
             },
         .closeBatch = closeBatchFlowOf(l, weakUser),
         .closeBatchShown =
             [setting = std::weak_ptr<SettingCubit>(l.tryGet<SettingCubit>())] {
               const auto s = setting.lock();
               // Uses the same list as the flow's methods callback, so the button is offered only
               // when there is at least one method to close.
               return s && !s->paymentMethodCanBatchClose().empty();
             },
         .listenSettings =
             [setting = std::weak_ptr<SettingCubit>(l.tryGet<SettingCubit>())](
                 QObject* context, std::function<void()> changed) {
               // Any settings change triggers a new render, which then asks closeBatchShown again;
               // the state passed along is not used.
               if (const auto s = setting.lock())
                 s->listen(context, [changed](const SettingState&) { changed(); });
             }});
  });
}

}  // namespace zelmora
