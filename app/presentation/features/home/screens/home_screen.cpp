/*
 * Assembles the sale screen from the parts in HomeScreenDeps and swaps its right panel as the
 * layout mode, the user's rights and the held order change. The constructor chooses the phone or
 * the desktop layout, and both end in onFirstFrame, which starts the gift-card load, the printer
 * check, the greeting and the profile check. The delayed check, the station watch and the
 * catalogue's hide callback share one banner state, so they change it through setPrinterWarning.
 */
#include "app/presentation/features/home/screens/home_screen.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/printer_profile_check.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/features/catalogue/widgets/product_info_widget.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/barcode_keyboard_listener.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/dialogs/printer_profile_sync_dialog.h"

namespace zelmora {

using namespace Qt::StringLiterals;

HomeScreen::HomeScreen(HomeScreenDeps deps, bool isFirstOpen, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), isFirstOpen_(isFirstOpen) {
  setObjectName(u"homeScreen"_s);
  if (!deps_.timers) deps_.timers = qtTimerScheduler();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (AppHandler::instance().isSmallDevice() && deps_.mobile) {
    const bool menuLayout = deps_.homeConfig->state().isV2 && deps_.mobileV2;
    catalogue_ = (menuLayout ? deps_.mobileV2 : deps_.mobile)(false, [this] { onHideNoti(); });
    column->addWidget(catalogue_);
    afterFirstLayout(this, [this] { onFirstFrame(); });
    // The early return leaves row_, listener_ and scaffold_ null and binds no state, so
    // renderRightPanel, which needs row_, is not reached in the phone layout.
    return;
  }

  auto* page = new QWidget;
  page->setObjectName(u"homePage"_s);
  row_ = new QHBoxLayout(page);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  const bool menuLayout = deps_.homeConfig->state().isV2 && deps_.catalogueV2;
  catalogue_ = (menuLayout ? deps_.catalogueV2 : deps_.catalogue)(false, [this] { onHideNoti(); });
  row_->addWidget(catalogue_, 1);

  auto* hider = new AutoHideKeyboard(page);
  listener_ = new BarcodeKeyboardListener(
      hider, [this](const QString& code) { onBarcodeScanned(code); },
      BarcodeKeyboardListener::kDefaultBufferDuration);
  QWidget* body = listener_;
  if (deps_.drawer) {
    scaffold_ = new SideMenuScaffold(listener_, deps_.drawer());
    body = scaffold_;
  }
  column->addWidget(body);

  bindState(this, *deps_.homeConfig, [this](const HomeConfigState&) { renderRightPanel(); });
  bindState(this, *deps_.user, [this](const UserState&) { renderRightPanel(); });
  if (deps_.order) {
    // Every newly held order puts the screen in cart mode, whatever it showed.
    bindSlice(
        this, *deps_.order, [](const OrderState& s) { return s.order; },
        [this](const std::optional<Order>& order) {
          if (order && deps_.homeConfig->state().mode != HomeScreenMode::cart)
            deps_.homeConfig->setMode(HomeScreenMode::cart);
          // Needed besides setMode: when the order is cleared, or arrives while the mode is
          // already cart, homeConfig does not change. A second call after setMode ends at the
          // comparison in renderRightPanel.
          renderRightPanel();
        });
  }

  afterFirstLayout(this, [this] { onFirstFrame(); });
}

HomeScreen::~HomeScreen() {
  printerCheck_.cancel();
}

void HomeScreen::retranslate() {}

bool HomeScreen::canUseHardwareSetting() const {
  const auto& signedIn = deps_.user->state().user;
  return signedIn && signedIn->canUseHardwareSetting();
}

// Rebuilds the panel only when mode, create right or editing has changed. With {cart, true, false}
// on show, a user update that keeps the right gives the same triple and returns, so the panel
// keeps its input; starting an edit gives {cart, true, true} and replaces it.
void HomeScreen::renderRightPanel() {
  const HomeScreenMode mode = deps_.homeConfig->state().mode;
  const auto& signedIn = deps_.user->state().user;
  const bool canCreate = signedIn && signedIn->canCreateOrder();
  const bool editing = deps_.order && deps_.order->isEditOrder() && deps_.orderEditPanel;
  const std::tuple<HomeScreenMode, bool, bool> wanted{mode, canCreate, editing};
  if (shownPanel_ == wanted) return;
  shownPanel_ = wanted;
  if (rightPanel_) {
    // deleteLater keeps the old panel alive until the event loop runs, in case the change began in
    // one of its own handlers. Without hide() both panels would stand side by side until then.
    rightPanel_->hide();
    rightPanel_->deleteLater();
    rightPanel_ = nullptr;
  }
  // An edit gets its panel even without the create right, and below it also wins over gift-card
  // mode.
  if (!canCreate && !editing) return;
  const auto& make = mode == HomeScreenMode::gift_card ? deps_.giftCardPanel : deps_.cartPanel;
  QWidget* panel = editing ? deps_.orderEditPanel() : (make ? make() : nullptr);
  if (!panel) return;
  // The cart panel keeps about a third of the design width beside the catalogue.
  panel->setFixedWidth(Scale::px(Scale::w(420)));
  row_->addWidget(panel);
  rightPanel_ = panel;
}

void HomeScreen::onFirstFrame() {
  if (deps_.giftCards) deps_.giftCards->add(GetGiftCardsEvent{1, std::nullopt, nullptr});
  if (isFirstOpen_ && canUseHardwareSetting()) {
    printerCheck_ =
        deps_.timers->callAfter(kPrinterCheckDelay, guarded([this] { checkPrinterWarning(); }));
  }
  greet();
  run(checkPrinterProfileChanges(), u"home.printerProfile"_s);
}

// Watches the stations only while the banner is up: the first state with a customer device hides
// it and ends the watch.
void HomeScreen::checkPrinterWarning() {
  setPrinterWarning(deps_.printers->customerDevices().empty());
  if (showPrinterWarning_) {
    stations_ = deps_.printers->listen(guarded([this](const PrinterDeviceState&) {
      if (showPrinterWarning_ && !deps_.printers->customerDevices().empty()) {
        setPrinterWarning(false);
        stations_.cancel();
      }
    }));
  }
  // Sent after the subscription, so a state change that the request leads to is not missed.
  deps_.printers->add(RequestPermissionEvent{});
}

void HomeScreen::setPrinterWarning(bool show) {
  // Once closed, the banner stays away while this screen lives.
  if (show && warningClosed_) return;
  // A hide request with no banner up stops here, so warningClosed_ is set only by hiding a visible
  // one. After show, then hide, a later show returns at the test above.
  if (showPrinterWarning_ == show) return;
  showPrinterWarning_ = show;
  if (!show) warningClosed_ = true;
  catalogue_->setShowPrinterWarning(show);
}

void HomeScreen::onHideNoti() {
  setPrinterWarning(false);
  stations_.cancel();
}

void HomeScreen::greet() {
  if (!deps_.speak) return;
  const auto& shop = deps_.user->state().currentShop;
  if (!shop || !shop->shopName || shop->shopName->isEmpty()) return;
  const QString text = t().main().speakWelcome({.shopName = *shop->shopName});
  unawaited(deps_.speak(text));
}

QCoro::Task<> HomeScreen::checkPrinterProfileChanges() {
  if (!deps_.profileCheck || !canUseHardwareSetting()) co_return;
  // The local shared pointer keeps the checker alive across the co_await, when the screen and its
  // deps_ may already be gone.
  std::shared_ptr<PrinterProfileCheck> check = deps_.profileCheck;
  QPointer<HomeScreen> self(this);
  PrinterProfileCheckResult result;
  try {
    result = co_await check->checkForProfileChanges();
  } catch (const std::exception& e) {
    Logger::instance().w(u"home: printer profile check failed"_s, QString::fromUtf8(e.what()));
    co_return;
  }
  // From the wait up to this test only locals may be touched.
  if (!self || !self->mounted()) co_return;
  if (result.change != PrinterProfileChange::changeDetected || !result.serverProfile) co_return;
  const std::optional<PrinterProfile> saved = check->savedProfile();
  std::optional<QString> savedName = saved ? saved->name : std::nullopt;
  PrinterProfile server = *result.serverProfile;
  auto dialog = showPrinterProfileSyncDialog(
      this,
      [self, server] {
        if (self && self->mounted()) self->syncPrinterProfile(server);
      },
      savedName);
  co_await std::move(dialog);
}

void HomeScreen::syncPrinterProfile(PrinterProfile profile) {
  // A profile without printers is ignored, so it cannot replace the present stations with an empty
  // list.
  if (profile.printers.empty()) return;
  std::shared_ptr<PrinterProfileCheck> check = deps_.profileCheck;
  QPointer<HomeScreen> self(this);
  // The stations are synced first; syncApiProfile and the success toast follow only when the
  // callback brings no error.
  SyncPrinterDeviceEvent event{
      profile.printers, [self, check, profile](std::optional<QString> error) {
        if (error) {
          Logger::instance().w(u"home: printer profile sync failed"_s, *error);
          return;
        }
        // The values go in as parameters because those are copied into the coroutine frame, while
        // captures would die with the temporary closure when this statement ends.
        unawaited([](QPointer<HomeScreen> self, std::shared_ptr<PrinterProfileCheck> check,
                     PrinterProfile profile) -> QCoro::Task<> {
          co_await check->syncApiProfile(profile);
          if (self && self->mounted())
            ToastContainer::showSuccess(self, t().main().printerProfileSyncedSuccessfully(),
                                        t().common().notification());
        }(self, check, profile));
      }};
  if (deps_.syncStations) {
    deps_.syncStations(std::move(event));
  } else {
    deps_.printers->add(std::move(event));
  }
}

// Each search starts at the found navigator's parent, so `root` ends as the outermost one. If the
// screen sits in a nested navigator, the root's top page is its ancestor and it counts as visible;
// a sheet pushed on the root is not, which gives false. Without a navigator the window test
// decides.
bool HomeScreen::updateScreenVisible() {
  bool visible = window() && window()->isVisible() && isVisible();
  if (visible) {
    // Another route on the root navigator (a page or a sheet) covers the sale screen.
    const QWidget* outer = this;
    Navigator* root = nullptr;
    for (Navigator* n = Navigator::of(outer); n; n = Navigator::of(n->parentWidget())) {
      root = n;
      if (!n->parentWidget()) break;
    }
    if (root && root->top()) {
      const QWidget* top = root->top()->widget();
      visible = top && (top == this || top->isAncestorOf(this));
    }
  }
  if (mounted()) isScreenVisible_ = visible;
  return isScreenVisible_;
}

void HomeScreen::onBarcodeScanned(const QString& code) {
  if (!updateScreenVisible() || code.isEmpty()) return;
  const QWidget* focus = QApplication::focusWidget();
  // The focused widget takes text input, so the scanned keystrokes belong to it and must not also
  // add a product.
  if (focus && focus->testAttribute(Qt::WA_InputMethodEnabled)) return;
  if (auto item = deps_.actions->availableProductScanned(code))
    deps_.actions->addProduct(this, *item, true);
}

}  // namespace zelmora
