/*
 * Builds the shift page and registers its route. A tablet gets an app bar over three panels (shift
 * info, sold items, summary), while a phone gets one nested screen over the same dependencies. The
 * parts share one ShiftCubit: the screen starts the load after its first layout, and the widgets
 * bound to the cubit redraw from its state. Printing, the cash drawer and the history go through
 * callbacks, which the route factory fills from the service locator with fallbacks for absent
 * services. The screen's destructor closes the cubit.
 */
#include "app/presentation/features/shift/screens/shift_screen.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_history_bloc.h"
#include "app/presentation/features/shift/screens/mobile_shift_screen.h"
#include "app/presentation/features/shift/shift_requests.h"
#include "app/presentation/features/shift/shift_types.h"
#include "app/presentation/features/shift/widgets/shift_history_sheet.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/features/shift/widgets/sold_info_widget.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Lengths set directly on layouts here pass through this, so they scale with the screen; sizes in
// ButtonOptions and SvgIcon are handed over as plain numbers instead.
int screenPx(double n) {
  return Scale::px(Scale::w(n));
}

// The cash drawer's face: white reads on it at 4.5:1.
constexpr QRgb kDrawerColor = AppColors::info;
// The id billTabs() gives the stock tab, and also the index of the stock page in BillItemWidget.
// Changing the enum's value means changing this too.
const QString kStockTab = u"2"_s;

// A 48 x 48 square with a white icon.
ButtonContainer* squareButton(const char* name, const QString& icon, QRgb face,
                              const QString& accessible, std::function<void()> onTap) {
  auto* glyph = new SvgIcon(icon, {.width = 24, .height = 24, .tint = QColor(Qt::white)});
  ButtonOptions options;
  options.height = 48;
  options.width = 48;
  options.compact = true;
  options.radius = 8;
  options.background = color(face);
  // The one name serves as both the throttle tag and the object name, so it has to differ between
  // buttons that should be throttled apart.
  options.throttleTag = QString::fromLatin1(name);
  auto* button = new ButtonContainer(glyph, std::move(onTap), options);
  button->setObjectName(QString::fromLatin1(name));
  // The button shows only an icon, so its words reach the user through the accessible name and the
  // tooltip.
  button->setAccessibleName(accessible);
  button->setToolTip(accessible);
  return button;
}

// Each id is the enum's number as text, and select() turns it back into a page index. The order of
// the pages in BillItemWidget therefore has to follow the enum: item at 0, topping at 1, stock at
// 2.
std::vector<TabPrimaryItem> billTabs() {
  std::vector<TabPrimaryItem> tabs;
  for (ShiftItemType type : {ShiftItemType::item, ShiftItemType::topping, ShiftItemType::stock})
    tabs.push_back({QString::number(static_cast<int>(type)), toName(type)});
  return tabs;
}

// Four rows 56 high with gaps: the phone list's placeholder.
QWidget* phoneSoldPlaceholders(QWidget* parent) {
  auto* placeholders = new QWidget(parent);
  auto* column = new QVBoxLayout(placeholders);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(screenPx(8));
  for (int i = 0; i < 4; ++i)
    column->addWidget(new basekit::Skeleton(screenPx(56), std::nullopt, Scale::r(8), placeholders));
  // The stretch takes the height left over, so the rows stay at the top: 4 x 56 plus 3 gaps of 8
  // makes 248 before scaling.
  column->addStretch(1);
  return placeholders;
}

}  // namespace

// True without a shift, without a stock log, or when both of its lists are absent or empty. One
// filled list is enough to print: two entries in startStock and no currentStock gives false.
bool stockEmpty(const std::optional<Shift>& shift) {
  if (!shift || !shift->stockLog) return true;
  const auto none = [](const std::optional<std::vector<IngredientStock>>& list) {
    return !list || list->empty();
  };
  return none(shift->stockLog->startStock) && none(shift->stockLog->currentStock);
}

// A dialog passed in by the caller wins; an empty one falls back to printShiftDialog with the
// given print request. Either way it is called without an id.
void openShiftSummaryPrint(QWidget* context, const ShiftPrintDialog& dialog,
                           const ShiftPrintRequest& print) {
  ShiftPrintDialog open = dialog;
  // Calling an empty std::function throws, so the default is put in place before the call below.
  if (!open)
    open = [print](QWidget* where, std::optional<QString> id) {
      return printShiftDialog(where, std::move(id), print);
    };
  runReporting(open(context, std::nullopt), u"printShiftSummary"_s);
}

// ---- header -------------------------------------------------------------------------------------

ShiftHeaderWidget::ShiftHeaderWidget(bool hasCustomerStation, std::function<void()> openDrawer,
                                     std::function<void()> showHistory, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"shiftHeader"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(screenPx(12));
  row->addStretch(1);
  // Decided once, at construction: a station added or removed later does not change this header.
  if (hasCustomerStation) {
    openDrawer_ = squareButton("shiftOpenDrawer", u"assets/icons/ic_cash.svg"_s, kDrawerColor,
                               t().common().openCashDrawer(), std::move(openDrawer));
    row->addWidget(openDrawer_);
  }
  // Without a callback there is no history button. ShiftScreen passes one in every case, which is
  // why its retranslate() uses historyButton() without a null check.
  if (!showHistory) return;
  history_ = squareButton("shiftHistoryOpen", u"assets/icons/ic_clock.svg"_s, AppColors::primary,
                          t().shift().shiftHistory(), std::move(showHistory));
  row->addWidget(history_);
}

// ---- sold lists ---------------------------------------------------------------------------------

BillListWidget::BillListWidget(bool toppings, std::shared_ptr<ShiftCubit> holder, bool phone,
                               QWidget* parent)
    : QWidget(parent), toppings_(toppings), phone_(phone), holder_(std::move(holder)) {
  setObjectName(toppings_ ? u"billToppings"_s : u"billProducts"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Pages are added in the order placeholders, empty picture, list; render() picks them by the
  // indexes 0, 1 and 2, so a page put in between shifts those numbers.
  stack_ = new QStackedWidget(this);
  auto* placeholders = phone_ ? phoneSoldPlaceholders(stack_) : makeSoldPlaceholders(stack_);
  placeholders->setObjectName(u"placeholders"_s);
  stack_->addWidget(placeholders);
  auto* empty = makeSoldEmptyPicture(stack_);
  empty->setObjectName(u"empty"_s);
  stack_->addWidget(empty);
  list_ = makeSoldList(!phone_, model_, stack_);
  list_->setObjectName(u"list"_s);
  // The viewport is watched rather than the list, since its width is what the tiles have to fit
  // and it can change while this widget keeps its size.
  list_->viewport()->installEventFilter(this);
  stack_->addWidget(list_);
  column->addWidget(stack_);
  bindState(this, *holder_, [this](const ShiftState&) { render(); });
}

// The name of the page on top: "placeholders", "empty" or "list".
QString BillListWidget::shown() const {
  return stack_->currentWidget()->objectName();
}

void BillListWidget::render() {
  const ShiftState& s = holder_->state();
  const std::vector<ShiftProduct> none;
  const std::vector<ShiftProduct>& items = !s.shift    ? none
                                           : toppings_ ? s.shift->toppings
                                                       : s.shift->products;
  // The rows are replaced in every state, also while the placeholders cover the list, so the list
  // never keeps rows of an earlier shift.
  model_->setRows(std::make_shared<const std::vector<SoldRow>>(soldRowsOf(items)));
  const bool loading = s.status == ShiftStatus::loading;
  // Loading wins over content: with three products already known, a reload still shows the
  // placeholders. A failed load without a shift ends at the empty picture.
  stack_->setCurrentIndex(loading ? 0 : items.empty() ? 1 : 2);
  if (!phone_) fitSoldTiles(list_);
}

bool BillListWidget::eventFilter(QObject* watched, QEvent* event) {
  // Two tiles a row of the list's own width.
  if (!phone_ && watched == list_->viewport() && event->type() == QEvent::Resize)
    fitSoldTiles(list_);
  // The event is passed on, not consumed, so the list still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

// ---- sold items panel ---------------------------------------------------------------------------

BillItemWidget::BillItemWidget(std::shared_ptr<ShiftCubit> holder, ShiftPrintRequest print,
                               ShiftPrintDialog dialog, std::shared_ptr<TimerScheduler> timers,
                               QWidget* parent)
    : QWidget(parent),
      holder_(std::move(holder)),
      printRequest_(std::move(print)),
      dialog_(std::move(dialog)) {
  setObjectName(u"billItem"_s);
  // A plain QWidget subclass does not paint a style sheet background without this attribute. The
  // #billItem selector below keeps the white, rounded face from reaching the child widgets.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#billItem { background: white; border-radius: %1px; }"_s.arg(screenPx(12)));
  auto* column = new QVBoxLayout(this);
  const int pad = screenPx(16);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(pad);

  auto* header = new QHBoxLayout;
  title_ = new ThemedLabel(QString(), TextRole::titleLarge, this);
  title_->setObjectName(u"billItemTitle"_s);
  header->addWidget(title_, 1);
  printText_ = new ThemedLabel(QString(), TextRole::labelLarge, color(AppColors::primary));
  printText_->setObjectName(u"billItemPrintText"_s);
  ButtonOptions options;
  options.height = 40;
  options.decoration = BoxDecoration{.color = color(AppColors::primaryLight),
                                     .borderColor = color(AppColors::primary),
                                     .radius = 8};
  options.padding = QMargins(pad, 0, pad, 0);
  options.throttleTag = u"billItemPrint"_s;
  auto* printIcon = new SvgIcon(u"assets/icons/ic_print.svg"_s,
                                {.width = 20, .height = 20, .tint = color(AppColors::primary)});
  print_ = new ButtonContainer(
      printText_, [this] { printTapped(); }, options, printIcon, this);
  print_->setObjectName(u"billItemPrint"_s);
  header->addWidget(print_);
  column->addLayout(header);

  // Made without a parent; adding it to the column below gives it one. That has to happen before
  // orderTabs(), because Qt links the Tab order only between widgets of the same window.
  tabs_ = new TabPrimaryWidget(billTabs(), [this](const QString& id) { select(id); });
  tabs_->setObjectName(u"billItemTabs"_s);
  pages_ = new QStackedWidget(this);
  // Both lists and the stock page share the holder, so switching tabs only changes the visible
  // page and loads nothing.
  products_ = new BillListWidget(false, holder_);
  toppings_ = new BillListWidget(true, holder_);
  stock_ = new StockManagementWidget(stockSourceOf(holder_), std::move(timers));
  pages_->addWidget(products_);
  pages_->addWidget(toppings_);
  pages_->addWidget(stock_);
  column->addWidget(pages_, 1);
  column->addWidget(tabs_);

  orderTabs();
  render();
  bindState(this, *holder_, [this](const ShiftState&) { render(); });
}

void BillItemWidget::orderTabs() {
  // The tabs come right after the print button in the Tab order, though below the bodies.
  std::vector<QWidget*> stops;
  // Walks the whole focus chain once, from the tab bar round to itself, and keeps its descendants
  // that accept Tab. They are collected first because setTabOrder() relinks the very chain being
  // walked.
  for (QWidget* w = tabs_;;) {
    if (tabs_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) stops.push_back(w);
    w = w->nextInFocusChain();
    if (w == tabs_) break;
  }
  // Each stop is linked behind the one before it. With two stops A and B the order becomes print
  // button, A, B.
  QWidget* previous = print_;
  for (QWidget* stop : stops) {
    QWidget::setTabOrder(previous, stop);
    previous = stop;
  }
}

// Takes an id from billTabs(). Text that is not a number, or a number outside 0 to 2, leaves the
// selection, the page and the title as they were.
void BillItemWidget::select(const QString& id) {
  bool ok = false;
  const int position = id.toInt(&ok);
  if (!ok || position < 0 || position > 2) return;
  selected_ = id;
  pages_->setCurrentIndex(position);
  tabs_->setSelectedId(id);
  // The title, the print button's text and whether it is active all depend on the chosen tab, so
  // they are refreshed without waiting for a new state.
  render();
}

void BillItemWidget::render() {
  const bool stock = selected_ == kStockTab;
  const std::optional<Shift>& shift = holder_->state().shift;
  title_->setText(stock ? t().shift().stockManagement() : t().shift().billItemTopping());
  printText_->setText(stock ? t().common().printStock() : t().common().printSummary());
  // The two tabs have different needs: the stock print wants at least one stock entry, the summary
  // print only a shift.
  print_->setInactive(stock ? stockEmpty(shift) : !shift.has_value());
}

// Tests the same conditions as render() again against the state at the moment of the tap, so
// nothing is printed from a missing shift or an empty stock log.
void BillItemWidget::printTapped() {
  const std::optional<Shift>& shift = holder_->state().shift;
  if (selected_ == kStockTab) {
    if (stockEmpty(shift)) return;
    printStock(this, shift.has_value(), printRequest_);
    return;
  }
  if (!shift) return;
  openShiftSummaryPrint(this, dialog_, printRequest_);
}

void BillItemWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    // The tab labels are plain text made by billTabs(), so a language change needs a new list. The
    // Tab order is then set again, as the items may have come with new widgets.
    tabs_->setItems(billTabs());
    orderTabs();
    render();
  }
  QWidget::changeEvent(event);
}

// ---- screen -------------------------------------------------------------------------------------

ShiftScreen::ShiftScreen(ShiftScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"shiftScreen"_s);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, color(AppColors::background));
  setPalette(p);

  // On a phone the method ends inside this branch: the app bar, the header, the body and the
  // binding to render() belong to the tablet only. Code that touches them has to check for the
  // phone first, as shown() and retranslate() do.
  if (AppHandler::instance().isSmallDevice()) {
    // The phone pages are views over the route's holder; the first load stays here.
    mobile_ = new MobileShiftNestedScreen(deps_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AutoHideKeyboard(mobile_));
    // Focus given to the screen goes on to the phone pages, which hold the controls.
    setFocusProxy(mobile_);
    loadOnFirstLayout();
    return;
  }

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new ShiftHeaderWidget(
      deps_.hasCustomerStation && deps_.hasCustomerStation(), deps_.openDrawer, [this] {
        // A history callback from the dependencies replaces the standard sheet; without one
        // ShiftModal opens it.
        run(deps_.showHistory ? deps_.showHistory(this) : ShiftModal::showShiftHistory(this),
            u"ShiftScreen.showHistory"_s);
      });
  appBar_ = new TabletAppBar(t().common().menuShiftManagement(),
                             {.onBack = [this] { Navigator::popOf(this); }, .trailing = header_});
  appBar_->setObjectName(u"shiftAppBar"_s);
  column->addWidget(appBar_);

  // The order failure, not in shift, panels is what render() counts on with the indexes 0, 1 and
  // 2. The object names are used as well, by shown() and retranslate().
  body_ = new QStackedWidget;
  auto* failure = new EmptyWidget(u"assets/images/normal_empty.png"_s, t().common().loadFail());
  failure->setObjectName(u"failure"_s);
  body_->addWidget(failure);
  auto* notInShift =
      new EmptyWidget(u"assets/images/no_appointment.png"_s, t().shift().notInShift());
  notInShift->setObjectName(u"notInShift"_s);
  body_->addWidget(notInShift);
  auto* panels = new QWidget;
  panels->setObjectName(u"panels"_s);
  auto* row = new QHBoxLayout(panels);
  const int gap = screenPx(16);
  row->setContentsMargins(gap, gap, gap, gap);
  row->setSpacing(gap);
  info_ = new ShiftInfoWidget(deps_.user, deps_.holder);
  row->addWidget(info_);
  bill_ = new BillItemWidget(deps_.holder, deps_.print, deps_.printDialog, deps_.timers);
  row->addWidget(bill_, 1);
  // Works on a copy, so deps_ stays as it was given. A holder or timers set by the caller are
  // kept; the route sets neither, so its summary shares the screen's.
  ShiftSummaryDeps summary = deps_.summary;
  if (!summary.holder) summary.holder = deps_.holder;
  if (!summary.timers) summary.timers = deps_.timers;
  summary_ = new ShiftSummaryWidget(std::move(summary));
  row->addWidget(summary_);
  body_->addWidget(panels);
  column->addWidget(body_, 1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // A tap outside a field drops the keyboard focus.
  outer->addWidget(new AutoHideKeyboard(content));

  bindState(this, *deps_.holder, [this](const ShiftState& state) { render(state); });
  loadOnFirstLayout();
}

// Used by both layouts. The shop id is asked for when the load starts, not when the screen is
// built, and is an empty string if no shopId callback was given.
void ShiftScreen::loadOnFirstLayout() {
  afterFirstLayout(this, [this] {
    run(loadShift(deps_.holder, deps_.shopId ? deps_.shopId() : QString()),
        u"ShiftScreen.getShift"_s);
  });
}

// A coroutine of its own so that the holder, taken by value, is kept in its frame: the cubit then
// stays alive across the co_await even if the screen lets go of its share.
QCoro::Task<> loadShift(std::shared_ptr<ShiftCubit> holder, QString shopId) {
  co_await holder->getShift(std::move(shopId));
}

// Closes the cubit explicitly, because child widgets or a running load may still hold shares of
// it. This body runs before Qt deletes the children, so they must cope with a closed cubit.
ShiftScreen::~ShiftScreen() {
  if (deps_.holder) deps_.holder->close();
}

QString ShiftScreen::shown() const {
  return body_ ? body_->currentWidget()->objectName() : QString();
}

// Loading falls to the last branch: the panels stay up and show their own placeholders. The "not
// in shift" page needs a successful load that brought no shift, so it does not appear before the
// answer is in.
void ShiftScreen::render(const ShiftState& state) {
  // A failed load stays failed: the route loads again when it is opened again.
  if (state.status == ShiftStatus::failure)
    body_->setCurrentIndex(0);
  else if (state.status == ShiftStatus::success && !state.shift)
    body_->setCurrentIndex(1);
  else
    body_->setCurrentIndex(2);
}

void ShiftScreen::retranslate() {
  if (mobile_) return;  // the phone pages re-label themselves
  appBar_->titleLabel()->setFullText(t().common().menuShiftManagement());
  // The two message pages are kept in no member, so they are found by object name, and their label
  // by "emptyMessage". Renaming either without changing this loop leaves the old language on
  // screen, with no error.
  for (const auto& [name, text] : {std::pair{u"failure"_s, t().common().loadFail()},
                                   std::pair{u"notInShift"_s, t().shift().notInShift()}})
    if (auto* view = body_->findChild<QWidget*>(name))
      if (auto* message = view->findChild<ThemedLabel*>(u"emptyMessage"_s)) message->setText(text);
  header_->historyButton()->setAccessibleName(t().shift().shiftHistory());
  // The drawer button exists only if a customer station was there at construction.
  if (auto* drawer = header_->openDrawerButton())
    drawer->setAccessibleName(t().common().openCashDrawer());
}

// ---- route --------------------------------------------------------------------------------------

void registerShiftRoutes(RouteTable& table) {
  // Registers two factories. The history content and the page each look up their services when
  // they are asked for, not now, so the locator has to be filled by the first opening rather than
  // by this call.
  ShiftModal::setHistoryContent([] {
    return new ShiftHistorySheetContent(
        {.holder = ServiceLocator::instance().get<ShiftHistoryBloc>()});
  });
  table.setPage(RouteName::shift, [](const RouteSettings&) -> QWidget* {
    auto& l = ServiceLocator::instance();
    const auto user = l.tryGet<UserCubit>();
    // The callbacks below hold weak pointers and lock them at each call, so they do not keep the
    // services alive and see the current state each time. The screen itself does share the user
    // cubit, through `.user`.
    std::weak_ptr<UserCubit> weakUser = user;
    std::weak_ptr<PrinterDeviceBloc> printers = l.tryGet<PrinterDeviceBloc>();
    std::weak_ptr<SettingCubit> setting = l.tryGet<SettingCubit>();
    ShiftSummaryDeps summary;
    // Without a setting cubit the summary works with no payment methods, and below with US
    // dollars.
    summary.methods = [setting] {
      const auto s = setting.lock();
      return s ? s->paymentMethods() : std::vector<PaymentMethodModel>{};
    };
    summary.currency = [setting] {
      const auto s = setting.lock();
      return s ? s->state().currency : Currency::usd;
    };
    summary.user = [weakUser] {
      const auto u = weakUser.lock();
      return u ? u->state() : UserState{};
    };
    // Unlike the others, this callback owns a share of its service, taken once when the page is
    // built.
    summary.verifyPassword = [verifier = l.tryGet<PinVerifier>()](QWidget* context) {
      return verifyPassword(context, verifier);
    };
    // With the printer bloc gone the voucher is dropped without a message; the drawer event
    // further down behaves the same way.
    summary.printVoucher = [printers](StartPrintWithdrawalEvent event) {
      if (const auto p = printers.lock()) p->add(std::move(event));
    };
    // No `.showHistory`, `.print`, `.printDialog` or `.timers` is given, so the history and the
    // summary print take their defaults: the ShiftModal sheet and printShiftDialog.
    return new ShiftScreen({.holder = l.get<ShiftCubit>(),
                            .user = user,
                            .shopId =
                                [weakUser] {
                                  const auto u = weakUser.lock();
                                  return u ? currentShopId(u->state()) : QString();
                                },
                            .hasCustomerStation =
                                [printers] {
                                  const auto p = printers.lock();
                                  return p && !p->customerDevices().empty();
                                },
                            .openDrawer =
                                [printers] {
                                  if (const auto p = printers.lock())
                                    p->add(StartOpenDrawerEvent{});
                                },
                            .summary = std::move(summary),
                            .analytics = l.tryGet<AnalyticsService>()});
  });
}

}  // namespace zelmora
