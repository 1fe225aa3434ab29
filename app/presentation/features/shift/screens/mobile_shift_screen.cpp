/*
 * Builds the phone pages of the shift flow and the navigator that opens them by name. The nested
 * screen copies its deps into one shared object, which the page builders capture. The home shows
 * one of three bodies picked from the holder's state; its tab panel reports through a callback
 * whether the stock tab is selected, and that flag sets both the text and the target of the button
 * below. Pages that follow the holder's state bind to it after their widgets exist, because the
 * render callback touches those widgets. Titles are set once while building and again in
 * retranslate().
 */
#include "app/presentation/features/shift/screens/mobile_shift_screen.h"

#include <QtCore/QEvent>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/shift_types.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/features/shift/widgets/shift_summary_widget.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/nested_navigator_page.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Turns a design length into the whole pixels that Qt's layouts take: through Scale::w first, then
// Scale::px.
int phonePx(double n) {
  return Scale::px(Scale::w(n));
}

// Tab ids are the enum's number as text, so the stock tab can be recognised by comparing strings.
const QString kStockTabId = QString::number(static_cast<int>(ShiftItemType::stock));

// select() reads the id back as a page index, so the enum's numbers must match the order in which
// the pages are added to the stack. The list is built anew on a language change, since it carries
// the tab names.
std::vector<TabPrimaryMobileItem> mobileBillTabs() {
  std::vector<TabPrimaryMobileItem> tabs;
  for (ShiftItemType type : {ShiftItemType::item, ShiftItemType::topping, ShiftItemType::stock})
    tabs.push_back({QString::number(static_cast<int>(type)), toName(type)});
  return tabs;
}

// A child widget lets its parent's background show through until autoFillBackground is on, so
// setting the palette colour alone would not be enough.
void paintWindow(QWidget* page, QRgb face) {
  page->setAutoFillBackground(true);
  QPalette p = page->palette();
  p.setColor(QPalette::Window, color(face));
  page->setPalette(p);
}

// An empty state whose back leaves the route, named for the tests.
EmptyWidget* emptyView(const char* name, const QString& image, const QString& text,
                       std::function<void()> back) {
  auto* view = new EmptyWidget(image, text, std::move(back));
  // The name matters at run time too: shown() returns it and retranslate() finds the view by it.
  view->setObjectName(QString::fromLatin1(name));
  return view;
}

}  // namespace

// ---- sold items panel ---------------------------------------------------------------------------

BillItemMobileWidget::BillItemMobileWidget(std::shared_ptr<ShiftCubit> holder,
                                           std::function<void(bool)> onStock,
                                           std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), onStock_(std::move(onStock)) {
  setObjectName(u"billItemMobile"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(phonePx(12));
  // Three equal tabs across the page, so none scrolls out of sight.
  const double across = Scale::instance().windowSize().width() - 2 * phonePx(16) - 2 * phonePx(8);
  // With a 390 pixel window and a scale of 1, the room is 390 - 32 - 16 = 342, which gives each
  // tab 114. The floor of 1 keeps the width positive when the window is tiny or has no size.
  tabs_ = new TabPrimaryMobileWidget(
      mobileBillTabs(), Scale::w(40), [this](const QString& id) { select(id); }, selected_,
      std::max(1.0, across / 3));
  tabs_->setObjectName(u"billItemMobileTabs"_s);
  column->addWidget(tabs_);
  pages_ = new QStackedWidget(this);
  products_ = new BillListWidget(false, holder, true);
  toppings_ = new BillListWidget(true, holder, true);
  stock_ = new StockManagementWidget(stockSourceOf(holder), std::move(timers));
  // The order of these three calls is the index that select() uses: 0 products, 1 toppings, 2
  // stock.
  pages_->addWidget(products_);
  pages_->addWidget(toppings_);
  pages_->addWidget(stock_);
  column->addWidget(pages_, 1);
}

// Text that is no number, or a number outside 0 to 2, is dropped before anything changes, so the
// tab, the page and the owner's flag stay in step. The id "1" stores itself as selected and shows
// the toppings page.
void BillItemMobileWidget::select(const QString& id) {
  bool ok = false;
  const int position = id.toInt(&ok);
  if (!ok || position < 0 || position > 2) return;
  selected_ = id;
  pages_->setCurrentIndex(position);
  // Told with false as well, so the owner can turn its button back when the stock tab is left.
  if (onStock_) onStock_(id == kStockTabId);
}

void BillItemMobileWidget::changeEvent(QEvent* event) {
  // This panel is a plain QWidget without the retranslate() hook of the screens, so it listens for
  // Qt's own event. Passing selected_ keeps the current tab while the names change.
  if (event->type() == QEvent::LanguageChange) tabs_->setItems(mobileBillTabs(), selected_);
  QWidget::changeEvent(event);
}

// ---- home ---------------------------------------------------------------------------------------

MobileShiftScreen::MobileShiftScreen(std::shared_ptr<const ShiftScreenDeps> deps,
                                     std::function<void()> leave,
                                     std::function<void(const QString&)> openPage, QWidget* parent)
    : ScreenBase(parent),
      deps_(std::move(deps)),
      leave_(std::move(leave)),
      openPage_(std::move(openPage)) {
  setObjectName(u"mobileShiftScreen"_s);
  paintWindow(this, AppColors::surface);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new MainAppBar(t().common().menuShiftManagement(), {.onBack = [this] {
                             if (leave_) leave_();
                           }});
  appBar_->setObjectName(u"mobileShiftAppBar"_s);
  column->addWidget(appBar_);

  body_ = new QStackedWidget;
  const auto back = [this] {
    if (leave_) leave_();
  };
  // The bodies are addressed by position: 0 failure, 1 not in shift, 2 the shift itself. render()
  // and firstFocus() rely on this order.
  body_->addWidget(
      emptyView("failure", u"assets/images/normal_empty.png"_s, t().common().loadFail(), back));
  body_->addWidget(emptyView("notInShift", u"assets/images/no_appointment.png"_s,
                             t().shift().notInShift(), back));
  auto* shift = new QWidget;
  shift->setObjectName(u"shift"_s);
  auto* inner = new QVBoxLayout(shift);
  const int pad = phonePx(16);
  inner->setContentsMargins(pad, pad, pad, pad);
  inner->setSpacing(pad);
  // The customer station is asked about once, while building; an unset function counts as having
  // none.
  header_ = new ShiftHeaderWidget(deps_->hasCustomerStation && deps_->hasCustomerStation(),
                                  deps_->openDrawer, {});
  inner->addWidget(header_);
  info_ = new ShiftInfoMobileWidget(deps_->user, deps_->holder);
  inner->addWidget(info_);
  bill_ = new BillItemMobileWidget(
      deps_->holder,
      [this](bool stock) {
        // The flag has to be set before renderAction() reads it for the button's text.
        showStock_ = stock;
        renderAction();
      },
      deps_->timers);
  inner->addWidget(bill_, 1);
  // Starts without text; renderAction() fills it in at the end of the constructor.
  action_ = new ButtonContainer(QString(),
                                [this] {
                                  // The target is read when the button is pressed, so this one
                                  // handler serves both pages.
                                  if (openPage_)
                                    openPage_(showStock_ ? MobileShiftNestedScreen::kStockPage
                                                         : MobileShiftNestedScreen::kSummaryPage);
                                },
                                {.height = 48, .throttleTag = u"mobileShiftAction"_s});
  action_->setObjectName(u"mobileShiftAction"_s);
  action_->setDefaultFor(this);
  inner->addWidget(action_);
  body_->addWidget(shift);
  column->addWidget(body_, 1);

  renderAction();
  // Bound after the three bodies are in place, because render() switches between them.
  bindState(this, *deps_->holder, [this](const ShiftState& state) { render(state); });
  // The route loaded already; this page loads once more, into the same holder.
  afterFirstLayout(this, [this] {
    // Without a shopId function the load is asked for with an empty shop id.
    run(loadShift(deps_->holder, deps_->shopId ? deps_->shopId() : QString()),
        u"MobileShiftScreen.getShift"_s);
  });
}

QString MobileShiftScreen::shown() const {
  return body_->currentWidget()->objectName();
}

// A success without a shift means nobody is in one. Every other status, such as a load still under
// way, falls to the last branch and keeps the shift body on screen.
void MobileShiftScreen::render(const ShiftState& state) {
  // A failed load offers only the way back.
  if (state.status == ShiftStatus::failure)
    body_->setCurrentIndex(0);
  else if (state.status == ShiftStatus::success && !state.shift)
    body_->setCurrentIndex(1);
  else
    body_->setCurrentIndex(2);
}

// Runs at the end of building, on a tab change and on a language change, so the text follows both
// the flag and the language.
void MobileShiftScreen::renderAction() {
  action_->label()->setText(showStock_ ? t().shift().viewStockDetails()
                                       : t().shift().viewSummary());
}

// The tabs can be seen in the shift body alone, so the two empty bodies name no widget to focus.
QWidget* MobileShiftScreen::firstFocus() {
  return body_->currentIndex() == 2 ? static_cast<QWidget*>(bill_->tabs()) : nullptr;
}

void MobileShiftScreen::retranslate() {
  appBar_->titleLabel()->setFullText(t().common().menuShiftManagement());
  // The empty views are not kept as members, so each is found by its object name and its message
  // by the label's name. One that is not found is skipped.
  for (const auto& [name, text] : {std::pair{u"failure"_s, t().common().loadFail()},
                                   std::pair{u"notInShift"_s, t().shift().notInShift()}})
    if (auto* view = body_->findChild<QWidget*>(name))
      if (auto* message = view->findChild<ThemedLabel*>(u"emptyMessage"_s)) message->setText(text);
  renderAction();
}

// ---- summary page -------------------------------------------------------------------------------

ShiftSummaryScreen::ShiftSummaryScreen(std::shared_ptr<const ShiftScreenDeps> deps, QWidget* parent)
    : ScreenBase(parent) {
  setObjectName(u"shiftSummaryScreen"_s);
  paintWindow(this, AppColors::background);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new MainAppBar(t().common().menuShiftManagement(), {.closeIcon = true});
  appBar_->setObjectName(u"shiftSummaryAppBar"_s);
  column->addWidget(appBar_);
  // The shared deps are const, so a copy is filled in. A holder or timers already set for the
  // summary win over the route's own.
  ShiftSummaryDeps summary = deps->summary;
  if (!summary.holder) summary.holder = deps->holder;
  if (!summary.timers) summary.timers = deps->timers;
  // Replaces whatever print action the copy held. The two functions are captured by value, because
  // this screen does not keep deps after the constructor.
  summary.printSummary = [dialog = deps->printDialog, print = deps->print](QWidget* context) {
    openShiftSummaryPrint(context, dialog, print);
  };
  summary_ = new ShiftSummaryWidget(std::move(summary));
  auto* holder = new QWidget;
  auto* inner = new QVBoxLayout(holder);
  const int pad = phonePx(16);
  inner->setContentsMargins(pad, pad, pad, pad);
  inner->addWidget(summary_);
  column->addWidget(holder, 1);
}

void ShiftSummaryScreen::retranslate() {
  appBar_->titleLabel()->setFullText(t().common().menuShiftManagement());
}

// ---- stock page ---------------------------------------------------------------------------------

StockManagementScreen::StockManagementScreen(std::shared_ptr<const ShiftScreenDeps> deps,
                                             QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"stockManagementScreen"_s);
  paintWindow(this, AppColors::background);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new MainAppBar(t().shift().stockManagement(), {.closeIcon = true});
  appBar_->setObjectName(u"stockManagementAppBar"_s);
  column->addWidget(appBar_);

  auto* panel = new QWidget;
  panel->setObjectName(u"stockManagementPanel"_s);
  paintWindow(panel, AppColors::surface);
  auto* inner = new QVBoxLayout(panel);
  const int pad = phonePx(16);
  inner->setContentsMargins(pad, pad, pad, pad);
  inner->setSpacing(pad);
  stock_ = new StockManagementWidget(stockSourceOf(deps_->holder), deps_->timers);
  inner->addWidget(stock_, 1);
  print_ = new ButtonContainer(t().common().printStock(),
                               [this] {
                                 // The shift is read from the holder at the press, not captured
                                 // while building, since a load may have replaced it meanwhile.
                                 const std::optional<Shift>& shift = deps_->holder->state().shift;
                                 // The same test as in render(), so a press can't print an empty
                                 // stock whatever the button looks like.
                                 if (!stockEmpty(shift))
                                   printStock(this, shift.has_value(), deps_->print);
                               },
                               {.height = 48, .throttleTag = u"stockManagementPrint"_s});
  print_->setObjectName(u"stockManagementPrint"_s);
  inner->addWidget(print_);
  column->addWidget(panel, 1);
  // print_ must exist by now, because render() sets it active or inactive.
  bindState(this, *deps_->holder, [this](const ShiftState& state) { render(state); });
}

void StockManagementScreen::render(const ShiftState& state) {
  print_->setInactive(stockEmpty(state.shift));
}

void StockManagementScreen::retranslate() {
  appBar_->titleLabel()->setFullText(t().shift().stockManagement());
  print_->label()->setText(t().common().printStock());
}

// ---- nested navigator ---------------------------------------------------------------------------

const QString MobileShiftNestedScreen::kSummaryPage = u"/summary"_s;
// Both names key the route table below, and both are listed among the sliding pages; the home
// hands one of them to open().
const QString MobileShiftNestedScreen::kStockPage = u"/stock"_s;

MobileShiftNestedScreen::MobileShiftNestedScreen(const ShiftScreenDeps& deps, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"mobileShiftNestedScreen"_s);
  // The page builders can run long after this constructor has returned, so they share a copy
  // instead of referring to the caller's object.
  auto shared = std::make_shared<const ShiftScreenDeps>(deps);
  NestedNavigatorPage::Options options;
  // Back of the home leaves "/shift" itself, not only the nested flow.
  auto leave = [this] {
    // Looked up from this widget, which sits outside the nested navigator, so the pop reaches the
    // route that holds the whole flow.
    Navigator* outer = Navigator::of(this);
    // Pops only while the top route's widget contains this screen; otherwise the pop would close
    // another page lying above it.
    if (outer && outer->top() && outer->top()->widget() &&
        outer->top()->widget()->isAncestorOf(this))
      outer->pop();
  };
  auto openPage = [this](const QString& name) { open(name); };
  options.routes.insert(u"/"_s, [shared, leave, openPage](const RouteSettings&) -> QWidget* {
    return new MobileShiftScreen(shared, leave, openPage);
  });
  options.routes.insert(kSummaryPage, [shared](const RouteSettings&) -> QWidget* {
    return new ShiftSummaryScreen(shared);
  });
  options.routes.insert(kStockPage, [shared](const RouteSettings&) -> QWidget* {
    return new StockManagementScreen(shared);
  });
  options.slideNames = {kSummaryPage, kStockPage};
  options.analyticsScope = u"shift"_s;
  options.analytics = deps.analytics;
  nested_ = new NestedNavigatorPage(std::move(options));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(nested_);
  // Focus given to this screen is passed on to the nested page.
  setFocusProxy(nested_);
}

Navigator* MobileShiftNestedScreen::navigator() const {
  return nested_->navigator();
}

// Searched in the widget tree at each call, so the result is null when no such page exists; the
// same goes for the two lookups below.
MobileShiftScreen* MobileShiftNestedScreen::home() const {
  return nested_->findChild<MobileShiftScreen*>();
}

ShiftSummaryScreen* MobileShiftNestedScreen::summaryPage() const {
  return nested_->findChild<ShiftSummaryScreen*>();
}

StockManagementScreen* MobileShiftNestedScreen::stockPage() const {
  return nested_->findChild<StockManagementScreen*>();
}

void MobileShiftNestedScreen::open(const QString& name) {
  // The name is resolved by the nested page's route table but pushed on its navigator, so the
  // outer route stays as it is.
  navigator()->open(nested_->routeFor({name, {}}));
}

}  // namespace zelmora
