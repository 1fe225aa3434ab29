// The sale screen over the real catalogue, cart and printer holders: the right panel by mode and
// rights, the printer banner and the profile check after the first frame, the greeting, and
// barcode scans into the cart.

#include <QtWidgets/QLineEdit>

#include "app/common/constants/app_constants.h"
#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/printer_profile_check.h"
#include "app/presentation/features/cart/widgets/order_edit_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_info_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_list_widget.h"
#include "app/presentation/features/catalogue/widgets/menu/home_product_info_widget_v2.h"
#include "app/presentation/features/catalogue/widgets/menu/menu_catalogue_views.h"
#include "app/presentation/features/catalogue/widgets/no_printer_connection_widget.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/features/catalogue/widgets/product_info_widget.h"
#include "app/presentation/features/home/home_routes.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/scale.h"
#include "tests/app/presentation/features/home/home_rig.h"

namespace zelmora::home_test {
namespace {

using catalogue_test::item;

// A profile check whose answer, saved profile and save are scripted and counted.
class ScriptedProfileCheck final : public PrinterProfileCheck {
 public:
  // Set this before mounting: the check runs on its own once the screen's first frame has passed,
  // and each check returns the same answer again.
  PrinterProfileCheckResult answer;
  // Read through savedProfile() and replaced by a sync, so a test can tell from it which profile
  // won.
  std::optional<PrinterProfile> saved;
  int checks = 0;
  std::vector<PrinterProfile> synced;

  // Counts the call even when the answer reports no change, so a test can require that the check
  // ran once or not at all.
  QCoro::Task<PrinterProfileCheckResult> checkForProfileChanges() override {
    ++checks;
    PrinterProfileCheckResult copy = answer;
    co_return copy;
  }
  std::optional<PrinterProfile> savedProfile() const override { return saved; }
  // Records the profile in two places: synced shows that a sync took place, and saved makes later
  // savedProfile() calls return the new profile.
  QCoro::Task<> syncApiProfile(PrinterProfile profile) override {
    synced.push_back(profile);
    saved = profile;
    co_return;
  }
};

// Gives the station a single bill type, because that type decides whether it counts as a
// customer-receipt printer and so whether the banner may go.
POSPrinterDevice station(const char* id, BillType type) {
  POSPrinterDevice d;
  d.id = qs(id);
  d.ip = qs("127.0.0.1");
  d.billTypes = {type};
  return d;
}

// Tests set up rights, mode and fakes first, then call mountScreen(), then move virtual time with
// timers->advance(). The holders live as long as the fixture, so a test that mounts several
// screens in a loop has to delete the old screen and clear what the fakes recorded before the next
// pass.
class HomeScreenTest : public HomeRig {
 protected:
  // Builds a new set on each call, but over the same holders. Several closures keep a pointer to
  // this fixture, so a screen made from the set must not outlive it. The screen and both catalogue
  // layouts share one actions object.
  HomeScreenDeps screenDeps() {
    auto actions = productActions();
    HomeScreenDeps deps;
    deps.homeConfig = homeConfig;
    deps.user = user;
    deps.printers = printers;
    deps.actions = actions;
    deps.profileCheck = profiles;
    deps.timers = timers;
    deps.giftCards = giftCards;
    // The body never suspends, so the text is in spoken by the time the call returns and the
    // greeting tests need no wait.
    deps.speak = [this](QString text) -> QCoro::Task<> {
      spoken << text;
      co_return;
    };
    // Stands in for the station write. With syncFails the callback gets an error at once and the
    // store is untouched; otherwise the callback travels with the reload event and is answered by
    // the printer holder.
    deps.syncStations = [this](SyncPrinterDeviceEvent e) {
      if (syncFails) {
        e.callback(qs("write failed"));
        return;
      }
      // The stations have to be stored before the reload event is added, since the reload is what
      // brings them into the printer holder.
      zelmora_test::runTask(shelf.store.data->savePrinters(e.devices));
      printers->add(GetAllPrinterDeviceEvent{e.callback});
    };
    // One value captured by both catalogue builders below, so either layout works over the same
    // product, layout, user and gift-card holders.
    ProductInfoDeps catalogue{.header = headerDeps(),
                              .catalogue = {.products = products(),
                                            .homeConfig = homeConfig,
                                            .user = user,
                                            .actions = actions,
                                            .timers = timers,
                                            .giftCards = giftCards},
                              .openCategorySheet = {}};
    deps.catalogue = [catalogue](bool warning, std::function<void()> onHide) {
      return new ProductInfoWidget(catalogue, warning, std::move(onHide));
    };
    deps.catalogueV2 = [catalogue](bool warning, std::function<void()> onHide) {
      return new HomeProductInfoWidgetV2(catalogue, warning, std::move(onHide));
    };
    // The explicit this-> is needed: inside this method the local variable deps hides the rig's
    // deps() method.
    deps.cartPanel = [this] { return new CartInfoWidget(CartPanelDeps{.view = this->deps()}); };
    deps.giftCardPanel = [this] {
      return new GiftCardInfoWidget(GiftCardPanelDeps{.cart = gcCart, .modals = modals});
    };
    deps.drawer = [this] { return new HomeDrawerWidget(drawerDeps()); };
    // The same order holder that the edit test loads and resets, which is how the screen learns
    // that an edit began or ended.
    deps.order = bloc;
    deps.orderEditPanel = [this] {
      return new OrderEditWidget(OrderEditPanelDeps{.view = this->deps()});
    };
    return deps;
  }
  // Mounts the screen and lets its first frame pass.
  HomeScreen* mountScreen(bool isFirstOpen) {
    // Overwrites the screen pointer without deleting the earlier screen, so a test that mounts
    // twice deletes the first one itself.
    screen = mount(new HomeScreen(screenDeps(), isFirstOpen));
    // Lets the screen take the spare room in the rig's column; the width and visibility checks
    // depend on it being laid out at full size.
    column->setStretchFactor(screen, 1);
    QApplication::processEvents();
    // The second pass delivers what was queued while the first one ran, such as work the screen
    // puts off until after its first frame.
    QApplication::processEvents();
    return screen;
  }
  void signInManager() {
    // The create right brings the right panel, and the hardware right brings the banner and the
    // profile check. The role stays at signInAs()'s default, so nothing here comes from a manager
    // override.
    signInAs({UserPermissionEnum::kiosk_create_order, UserPermissionEnum::kiosk_hardware_setting});
  }
  // Asks whether the banner would show if the screen did, so the answer does not depend on the
  // window's own state. A banner that was never built counts as not shown.
  bool bannerShown() const {
    auto* banner = screen->catalogue()->banner();
    return banner && banner->isVisibleTo(screen);
  }
  // The fake must hold the items before the event asks for them. A failed ASSERT here leaves only
  // this helper, not the test that called it.
  void load(std::vector<Product> items) {
    productsFake()->server = std::move(items);
    products()->add(InitProductEvent{qs("shop-1")});
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return products()->state().status == ProductStatus::success; }, 5000));
  }
  // Gives one id per cart line, in cart order, so back() is the last line; quantities are not
  // counted. A line without an id yields an empty string. The cart's items must be set, as they
  // are dereferenced unchecked.
  std::vector<QString> cartIds() {
    std::vector<QString> ids;
    for (const Product& p : *cart->activeCart().items) ids.push_back(p.id.value_or(QString()));
    return ids;
  }
  // Holds one customer-receipt station, so a finished sync can be seen in the printer holder's
  // customerDevices() as well as in the recorded profile.
  PrinterProfile serverProfile() {
    PrinterProfile p;
    p.id = qs("profile-2");
    p.name = qs("Counter");
    p.printers = {station("counter-1", BillType::customer_receipt)};
    return p;
  }
  // The keys of a wedge scanner, pressed and released on the window, then Return.
  void scanThroughWindow(const QString& code) {
    // Keys go to the native window rather than to a widget, so Qt picks the receiver by focus as
    // it does for a real keyboard. The window must therefore have been shown.
    QWindow* window = screen->window()->windowHandle();
    // Maps each character to its key and sends it without modifiers. Letters thus arrive in lower
    // case: "sku0003" is typed as written, and "SKU0003" would give the same text.
    for (QChar c : code) QTest::keyClick(window, QKeySequence(QString(c))[0].key());
    QTest::keyClick(window, Qt::Key_Return);
    QApplication::processEvents();
  }
  // The base page alone makes a depth of 1, so anything deeper means that a popup or another page
  // lies on top.
  QWidget* popup() const { return root->depth() > 1 ? root->top()->widget() : nullptr; }

  std::shared_ptr<ScriptedProfileCheck> profiles = std::make_shared<ScriptedProfileCheck>();
  // Owned by the widget tree it is mounted in. After an explicit delete the pointer is stale until
  // it is cleared or the next mountScreen() sets it.
  HomeScreen* screen = nullptr;
  QStringList spoken;
  // Read when the sync is requested, not when the screen is built.
  bool syncFails = false;
};

TEST_F(HomeScreenTest, WithoutHomeArgsNoBannerButGreetingAndProfileCheckRun) {
  signInManager();
  mountScreen(false);
  // Twice the delay leaves room for a late banner. This user has the hardware right, so the false
  // first-open flag is what keeps the banner away.
  timers->advance(HomeScreen::kPrinterCheckDelay * 2);
  QApplication::processEvents();
  EXPECT_FALSE(screen->showPrinterWarning());
  EXPECT_FALSE(bannerShown());
  EXPECT_EQ(profiles->checks, 1);
  // Compares the whole list, so a greeting spoken twice would fail too.
  EXPECT_EQ(spoken, QStringList{qs("Welcome back with Zel Café Mission Street")});
}

TEST_F(HomeScreenTest, TheMenuLayoutShowsTheMenuCatalogueBesideTheCartWithTheBanner) {
  isV2 = true;
  // The holder was built while isV2 was still false. It has to read the setting again before
  // mounting, because the screen chooses its catalogue from the holder's state.
  homeConfig->getFromCached();
  signInManager();
  mountScreen(true);
  auto* panel = qobject_cast<HomeProductInfoWidgetV2*>(screen->catalogue());
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->menu(), nullptr);
  EXPECT_NE(screen->rightPanel(), nullptr);
  timers->advance(HomeScreen::kPrinterCheckDelay);
  QApplication::processEvents();
  EXPECT_TRUE(bannerShown());
}

TEST_F(HomeScreenTest, BannerAfterHalfASecondAndHiddenWhenACustomerStationArrives) {
  signInManager();
  mountScreen(true);
  // Stops one millisecond short and then adds that last millisecond, which pins the delay exactly.
  // The time is virtual, so a slow machine cannot shift it.
  timers->advance(HomeScreen::kPrinterCheckDelay - std::chrono::milliseconds(1));
  EXPECT_FALSE(bannerShown()) << "not before the delay";
  timers->advance(std::chrono::milliseconds(1));
  QApplication::processEvents();
  EXPECT_TRUE(screen->showPrinterWarning());
  EXPECT_TRUE(bannerShown());
  EXPECT_TRUE(lowContrastTexts(screen->catalogue()->banner()).isEmpty());

  // A kitchen station is no customer-receipt printer; a customer one clears the banner.
  for (auto [s, stays] : {std::pair{station("k", BillType::food_service_counter_receipt), true},
                          std::pair{station("c", BillType::customer_receipt), false}}) {
    zelmora_test::runTask(shelf.store.data->savePrinters({s}));
    bool loaded = false;
    // The callback writes to a local by reference, so the wait below has to see it run before this
    // pass of the loop ends.
    printers->add(GetAllPrinterDeviceEvent{[&loaded](std::optional<QString>) { loaded = true; }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));
    QApplication::processEvents();
    // Checks the screen's own flag and the drawn banner separately, since the catalogue might keep
    // showing a banner that the flag has already dropped.
    EXPECT_EQ(screen->showPrinterWarning(), stays);
    EXPECT_EQ(bannerShown(), stays);
  }
}

TEST_F(HomeScreenTest, ClosedBannerDoesNotComeBackAndAGoneScreenIsNotTouched) {
  signInManager();
  mountScreen(true);
  timers->advance(HomeScreen::kPrinterCheckDelay);
  QApplication::processEvents();
  ASSERT_TRUE(bannerShown());
  auto* close = screen->catalogue()->banner()->findChild<QWidget*>(qs("noPrinterClose"));
  ASSERT_NE(close, nullptr);
  // Closes the banner by keyboard, which also shows that the close control takes focus and answers
  // Return.
  close->setFocus(Qt::TabFocusReason);
  QTest::keyClick(close, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(screen->showPrinterWarning());
  EXPECT_FALSE(bannerShown());

  // A second screen destroyed before its delay runs nothing.
  delete screen;
  // This screen starts its own delay and is gone before that delay ends.
  screen = mountScreen(true);
  delete screen;
  screen = nullptr;
  // Runs whatever is still queued on the shared scheduler. A callback that still reached for the
  // deleted screen would use freed memory here; getting past this line is the check.
  timers->advance(HomeScreen::kPrinterCheckDelay);
  QApplication::processEvents();
}

TEST_F(HomeScreenTest, UserWithoutHardwareRightSeesNeitherBannerNorProfileDialog) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  // Scripts a change that would open the dialog if the check ran, so a depth of 1 below proves
  // that the missing right stopped it.
  profiles->answer = {PrinterProfileChange::changeDetected, serverProfile()};
  mountScreen(true);
  timers->advance(HomeScreen::kPrinterCheckDelay);
  QApplication::processEvents();
  EXPECT_FALSE(bannerShown());
  EXPECT_EQ(profiles->checks, 0);
  EXPECT_EQ(root->depth(), 1);
}

TEST_F(HomeScreenTest, ProfileChangedOnServerSyncsOrKeepsTheSavedProfile) {
  // The failing sync goes first. It stores nothing, so the single customer station expected in the
  // second pass must come from the sync that succeeds.
  const struct { bool fails; } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fails);
    signInManager();
    syncFails = c.fails;
    PrinterProfile saved;
    saved.name = qs("Kitchen");
    profiles->saved = saved;
    // The scripted check is shared by both passes, so its record is emptied before each one.
    profiles->synced.clear();
    profiles->answer = {PrinterProfileChange::changeDetected, serverProfile()};
    mountScreen(false);
    // The check is a coroutine and the dialog opens as a route of its own, so its arrival is
    // awaited instead of assumed after one event pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup() != nullptr; }, 2000));
    EXPECT_TRUE(
        popup()->findChild<ThemedLabel*>(qs("profileMessage"))->text().contains(qs("\"Kitchen\"")));
    click(popup()->findChild<QWidget*>(qs("syncButton")));
    // The failure is reported straight through the callback, so one event pass is enough before
    // checking that nothing was saved and no success toast appeared.
    if (c.fails) {
      QApplication::processEvents();
      EXPECT_TRUE(profiles->synced.empty());
      EXPECT_EQ(profiles->saved->name, qs("Kitchen"));
      EXPECT_TRUE(toastTexts().isEmpty());
    } else {
      // Success comes back only after the printer holder has reloaded its stations, hence a wait
      // with a limit.
      ASSERT_TRUE(QTest::qWaitFor([&] { return !profiles->synced.empty(); }, 5000));
      EXPECT_EQ(profiles->synced.front().id, qs("profile-2"));
      ASSERT_EQ(printers->customerDevices().size(), 1u);
      EXPECT_EQ(printers->customerDevices().front().id, qs("counter-1"));
      ASSERT_TRUE(QTest::qWaitFor([&] { return !toastTexts().isEmpty(); }, 2000));
      EXPECT_EQ(toastTexts().front(), qs("Printer profile has been synced successfully"));
    }
    delete screen;
    screen = nullptr;
  }
}

TEST_F(HomeScreenTest, RightPanelFollowsModeAndCreateRight) {
  // Crosses both modes with and without the create right: the right decides whether there is a
  // panel at all, and the mode decides which one.
  const struct {
    bool canCreate;
    HomeScreenMode mode;
    const char* panel;  // none: no right panel
  } cases[] = {
      {true, HomeScreenMode::cart, "CartInfoWidget"},
      {false, HomeScreenMode::cart, nullptr},
      {true, HomeScreenMode::gift_card, "GiftCardInfoWidget"},
      {false, HomeScreenMode::gift_card, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.panel ? c.panel : "none") + (c.canCreate ? " creator" : ""));
    if (c.canCreate) {
      signInManager();
    } else {
      // Drops just the create right; the hardware right stays as in signInManager(), so the two
      // kinds of user differ in one point.
      signInAs({UserPermissionEnum::kiosk_hardware_setting});
    }
    // Set before mounting, so the screen's first build already uses this mode.
    homeConfig->setMode(c.mode);
    mountScreen(false);
    QApplication::processEvents();
    QWidget* panel = screen->rightPanel();
    if (!c.panel) {
      EXPECT_EQ(panel, nullptr);
    } else if (qs(c.panel) == qs("CartInfoWidget")) {
      EXPECT_NE(dynamic_cast<CartInfoWidget*>(panel), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<GiftCardInfoWidget*>(panel), nullptr);
      // Gift-card mode changes both halves of the screen, so the catalogue side is checked for its
      // list as well.
      EXPECT_NE(dynamic_cast<GiftCardListWidget*>(screen->catalogue()->giftCardList()), nullptr);
    }
    // Covers the whole screen in every combination; the second call merely names the offending
    // texts in the failure message.
    EXPECT_TRUE(lowContrastTexts(screen).isEmpty())
        << lowContrastTexts(screen).join(u", ").toStdString();
    delete screen;
    screen = nullptr;
  }
}

TEST_F(HomeScreenTest, TheFirstLayoutLoadsTheFirstGiftCardPageInEveryMode) {
  for (const HomeScreenMode mode : {HomeScreenMode::cart, HomeScreenMode::gift_card}) {
    // The fake keeps its requests across passes, and the exact count below needs a fresh start.
    giftCardFake->requests.clear();
    signInManager();
    homeConfig->setMode(mode);
    mountScreen(false);
    QApplication::processEvents();
    // The gift-card holder runs on the same virtual scheduler, so this lets its pending timers
    // fire without real waiting.
    timers->advance(std::chrono::milliseconds(500));
    // Exactly one: cart mode must not skip the load, and gift-card mode must not ask twice. ASSERT
    // also guards the index on the next line.
    ASSERT_EQ(giftCardFake->requests.size(), 1u);
    EXPECT_EQ(giftCardFake->requests[0].page, 1);
    delete screen;
    screen = nullptr;
  }
}

TEST_F(HomeScreenTest, AnEditTakesTheRightPanelWhateverTheModeOrRightAndGivesItBack) {
  // Neither case would show the cart side by the usual rule: the first is in gift-card mode, the
  // second lacks the create right. An edit panel here can only come from the edit itself.
  const struct {
    bool canCreate;
    HomeScreenMode mode;
  } cases[] = {{true, HomeScreenMode::gift_card}, {false, HomeScreenMode::cart}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.canCreate ? "gift-card mode" : "without the create right");
    if (c.canCreate)
      signInManager();
    else
      signInAs({UserPermissionEnum::kiosk_hardware_setting});
    homeConfig->setMode(c.mode);
    mountScreen(false);
    // The qualified name is needed because this class's own load(), which takes products, would be
    // found first.
    ASSERT_EQ(OrderFixture::load(), qs("none"));
    EXPECT_NE(dynamic_cast<OrderEditWidget*>(screen->rightPanel()), nullptr);
    // Loading an edit moves the mode to cart, and the mode stays there after the reset. The first
    // case therefore starts in gift_card and ends with the cart panel, not the gift-card one.
    EXPECT_EQ(homeConfig->state().mode, HomeScreenMode::cart);
    bloc->add(ResetOrderEvent{});
    QApplication::processEvents();
    if (c.canCreate)
      EXPECT_NE(dynamic_cast<CartInfoWidget*>(screen->rightPanel()), nullptr);
    else
      EXPECT_EQ(screen->rightPanel(), nullptr);
    delete screen;
    screen = nullptr;
  }
}

TEST_F(HomeScreenTest, GreetingNamesTheShopAndIsSilentWithoutAName) {
  // An empty name and a missing one are separate cases, and both must stay silent instead of
  // speaking a greeting with a gap in it. The accented name must come through unchanged.
  const struct {
    std::optional<QString> name;
    QStringList spoken;
  } cases[] = {
      {qs("Zel Café Nguyễn Huệ"), {qs("Welcome back with Zel Café Nguyễn Huệ")}},
      {qs(""), {}},
      {std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.value_or(qs("(none)")).toStdString());
    signInManager();
    // Changes the profile after signing in and then has the user holder read it again, because the
    // screen takes the name from that holder.
    auth->profile.shop->shopName = c.name;
    zelmora_test::runTask(user->getUserInfo());
    // Greetings pile up across passes, so the list is emptied just before the mount that is being
    // checked.
    spoken.clear();
    mountScreen(false);
    EXPECT_EQ(spoken, c.spoken);
    delete screen;
    screen = nullptr;
  }
}

TEST_F(HomeScreenTest, ScansAddTheItemOpenItsDetailOrAreIgnored) {
  // The stored codes are in upper case and the scans in lower case, so a match also shows that
  // case is ignored. Items with isDetail go straight into the cart; the one without it opens its
  // detail first.
  Product base = item("base-1", "Water", 10000);
  base.isDetail = true;
  base.skuCode = qs("SKU0001");
  Product sized = item("sized-1", "Latte", 30000);
  sized.skuCode = qs("SKU0002");
  // Kept for the scans typed through the window, so its id in the cart cannot be mistaken for a
  // leftover of the earlier direct calls.
  Product water = item("base-2", "Soda", 12000);
  water.isDetail = true;
  water.skuCode = qs("SKU0003");
  load({base, sized, water});
  signInManager();
  mountScreen(false);

  // Calls the handler directly, leaving out how a burst of keys is recognised as a scan;
  // scanThroughWindow() covers that part further down.
  screen->onBarcodeScanned(qs("sku0001"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartIds().size() == 1; }, 2000));
  EXPECT_EQ(cartIds(), std::vector<QString>{qs("base-1")});
  screen->onBarcodeScanned(qs("sku0002"));
  QApplication::processEvents();
  EXPECT_EQ(detailsOpened, QStringList{qs("sized-1")});

  // Unknown and empty codes do nothing, with no toast.
  screen->onBarcodeScanned(qs("nothing"));
  screen->onBarcodeScanned(QString());
  QApplication::processEvents();
  // Still one line, which also confirms that opening the detail of "sized-1" put nothing into the
  // cart.
  EXPECT_EQ(cartIds().size(), 1u);
  EXPECT_TRUE(toastTexts().isEmpty());

  // Another page covers the screen.
  root->open(std::make_unique<Route>(RouteSettings{qs("other")}, [] { return new QWidget; }));
  QApplication::processEvents();
  // The covered screen is still alive and can still be called, so it has to turn the code down by
  // its own visibility.
  screen->onBarcodeScanned(qs("sku0001"));
  QApplication::processEvents();
  EXPECT_FALSE(screen->isScreenVisible());
  EXPECT_EQ(cartIds().size(), 1u);
  // Uncovers the screen again; the typed scans below need it to be the visible page.
  root->pop();
  QApplication::processEvents();

  // A scanner types through the window as a keyboard does: into the focused search field only.
  auto* search = screen->findChild<QLineEdit*>(qs("productSearchInput"));
  ASSERT_NE(search, nullptr);
  search->setFocus(Qt::TabFocusReason);
  scanThroughWindow(qs("sku0003"));
  // The field keeps the whole code, and the closing Return does not turn it into an added item.
  EXPECT_EQ(search->text(), qs("sku0003"));
  EXPECT_EQ(cartIds().size(), 1u);

  // With no field focused, the same burst adds the item.
  search->clear();
  // With the focus gone no input takes the keys, so the same burst has to be recognised at window
  // level.
  search->clearFocus();
  scanThroughWindow(qs("sku0003"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartIds().size() == 2; }, 2000));
  EXPECT_EQ(cartIds().back(), qs("base-2"));
}

TEST_F(HomeScreenTest, ScansAddNothingForAUserWithoutTheCreateRight) {
  // The same item and code reach the cart in the test above, where the user differs only by
  // holding the create right.
  Product base = item("base-1", "Water", 10000);
  base.isDetail = true;
  base.skuCode = qs("SKU0001");
  load({base});
  signInAs({UserPermissionEnum::kiosk_hardware_setting});
  mountScreen(false);
  screen->onBarcodeScanned(qs("sku0001"));
  QApplication::processEvents();
  EXPECT_TRUE(cartIds().empty());
  // Checks the other outcome of a scan too: without the right, no detail opens either.
  EXPECT_TRUE(detailsOpened.isEmpty());
}

TEST_F(HomeScreenTest, KeyboardReachesCatalogueAndCartAndTheSideMenuClosesOnEscape) {
  signInManager();
  mountScreen(false);
  auto* search = screen->findChild<QLineEdit*>();
  ASSERT_NE(search, nullptr);
  const QStringList walk = tabWalk(search, 40);
  const auto* cartPanel = screen->rightPanel();
  ASSERT_NE(cartPanel, nullptr);
  bool reachedCart = false;
  // Unnamed stops are skipped, because a search by a blank name could match any child of the panel
  // and pass by accident.
  for (const QString& name : walk)
    if (!name.isEmpty() && cartPanel->findChild<QWidget*>(name)) reachedCart = true;
  EXPECT_TRUE(reachedCart) << walk.join(u", ").toStdString();

  screen->scaffold()->openDrawer();
  QApplication::processEvents();
  ASSERT_TRUE(screen->scaffold()->isDrawerOpen());
  // Escape goes to whatever has the focus after the drawer opens, as a real key press would. The
  // screen is the fallback, since keyClick() needs a widget.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen,
                  Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(screen->scaffold()->isDrawerOpen());
}

TEST_F(HomeScreenTest, RouteMarksTheFirstOpeningAndOwnsItsLayoutHolder) {
  signInManager();
  // Set on the rig's holder, which writes to the same store the route's new holders read, so
  // "larger" is what they should restore.
  homeConfig->setGridCount(HomeGridCount::larger);
  RouteTable table;
  ASSERT_TRUE(table.isPlaceholder(RouteName::home));
  // Keeps a second reference to each holder, so its state can still be read after the page that
  // used it is destroyed.
  std::vector<std::shared_ptr<HomeConfigCubit>> made;
  registerHomeRoutes(
      table,
      [this](std::shared_ptr<HomeConfigCubit> config) {
        HomeScreenDeps deps = screenDeps();
        // Replaces the screen's own layout holder with the one the route made; the catalogue
        // builders inside keep the rig's.
        deps.homeConfig = config;
        return deps;
      },
      [this, &made] {
        made.push_back(std::make_shared<HomeConfigCubit>(shelf.store.data, [] { return false; }));
        return made.back();
      });
  EXPECT_FALSE(table.isPlaceholder(RouteName::home));
  // The argument's type alone marks a first opening: HomeArgs counts, while no argument or another
  // page's arguments do not.
  const struct {
    std::any argument;
    bool isFirstOpen;
  } cases[] = {{HomeArgs{}, true}, {{}, false}, {PaymentArgs{}, false}};
  for (const auto& c : cases) {
    std::unique_ptr<QWidget> page(table.buildPage(RouteSettings{RouteName::home, c.argument}));
    auto* built = dynamic_cast<HomeScreen*>(page.get());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->isFirstOpen(), c.isFirstOpen);
    EXPECT_EQ(made.back()->state().gridCount, HomeGridCount::larger) << "restored when made";
    EXPECT_FALSE(made.back()->isClosed());
    // Destroys the page while the test still holds the layout holder, so the closed state below
    // must come from an explicit close and not from the last reference going away.
    page.reset();
    EXPECT_TRUE(made.back()->isClosed()) << "closed with the screen";
  }
}

TEST_F(HomeScreenTest, ThePhoneRouteUsesTheRootsLayoutHolder) {
  signInManager();
  // Lasts until the end of the test, so it covers both the registration and the page builds.
  const AppHandler::ScopedSmallDevice flag(true);
  RouteTable table;
  auto shared = std::make_shared<HomeConfigCubit>(shelf.store.data, [] { return false; });
  // The holder is set first and the stored count is overwritten afterwards. The two then differ,
  // and a restore would show up in gridCount.
  shared->setGridCount(HomeGridCount::larger);
  // A restore would read this.
  shelf.store.data->preferences().saveHomeGridCount(5);
  int asked = 0;
  registerHomeRoutes(
      table,
      [this](std::shared_ptr<HomeConfigCubit> config) {
        HomeScreenDeps deps = screenDeps();
        deps.homeConfig = config;
        return deps;
      },
      [&] {
        ++asked;
        return shared;
      });
  // The second visit matters: if the first screen had closed the shared holder, this one would be
  // built on a closed one.
  for (int visit = 0; visit < 2; ++visit) {
    std::unique_ptr<QWidget> page(table.buildPage(RouteSettings{RouteName::home, HomeArgs{}}));
    ASSERT_NE(dynamic_cast<HomeScreen*>(page.get()), nullptr);
    page.reset();
    EXPECT_FALSE(shared->isClosed()) << "the root's holder outlives the screen";
    EXPECT_EQ(shared->state().gridCount, HomeGridCount::larger) << "not restored by the route";
  }
  // The route asks for the holder on each visit instead of keeping it, and gets the same object
  // both times.
  EXPECT_EQ(asked, 2);
}

TEST_F(HomeScreenTest, Screenshots) {
  Product base = item("base-1", "Water", 10000);
  base.isDetail = true;
  load({base, item("latte", "Latte", 30000), item("tea", "Peach tea", 25000)});
  // Leaves out the hardware right, so no banner gets into the cashier's pictures.
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountScreen(false);
  screenshot(root, "home_cashier");
  // The same screen on a small and a large window: the catalogue takes all the width gained,
  // the cart panel keeps its own.
  std::vector<int> catalogueWidths;
  for (const QSize size : {QSize(960, 640), QSize(1920, 1080)}) {
    root->resize(size);
    QApplication::processEvents();
    catalogueWidths.push_back(screen->catalogue()->width());
    screenshot(root, qPrintable(qs("home_cashier_%1x%2").arg(size.width()).arg(size.height())));
  }
  // The window gains 960 pixels and the catalogue must gain all of them. This test only resizes
  // root; the cart-panel test also passes the size to Scale, and there the panel does widen.
  EXPECT_EQ(catalogueWidths[1] - catalogueWidths[0], 1920 - 960);
  // Back to the size of the first picture before the manager's screen is mounted.
  root->resize(1280, 800);
  delete screen;
  signInManager();
  mountScreen(true);
  timers->advance(HomeScreen::kPrinterCheckDelay);
  QApplication::processEvents();
  ASSERT_TRUE(bannerShown());
  screenshot(root, "home_manager_banner");
}

TEST_F(HomeScreenTest, GiftCardModeScreenshots) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  homeConfig->setMode(HomeScreenMode::gift_card);
  std::vector<GiftCard> cards;
  // The balance is the amount in the name times 100, and the price lies 1000 below it. For i = 3
  // that gives "$125", a balance of 12500 and a price of 11500.
  for (int i = 0; i < 6; ++i) {
    GiftCard c;
    c.id = qs("card-%1").arg(i);
    c.name = qs("Gift card $%1").arg(50 + 25 * i);
    c.price = 4000 + 2500 * i;
    c.balance = 5000 + 2500 * i;
    c.periodTimeType = PeriodTimeType::months;
    c.expiredDate = 12;
    cards.push_back(c);
  }
  // Queued before mounting, because the first layout already asks for the first page.
  giftCardFake->answers.push_back({.count = 6, .total = 6, .cards = cards});
  mountScreen(false);
  timers->advance(std::chrono::milliseconds(500));
  QApplication::processEvents();
  ASSERT_NE(dynamic_cast<GiftCardInfoWidget*>(screen->rightPanel()), nullptr);
  // The empty panel is pictured at both sizes first; the lines added afterwards would change it
  // for good.
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    root->resize(size);
    QApplication::processEvents();
    screenshot(root,
               qPrintable(qs("home_gift_card_empty_%1x%2").arg(size.width()).arg(size.height())));
  }
  // Works on a copy, so the card in the list keeps its own quantity.
  GiftCard two = cards[0];
  two.quantity = 2;
  gcCart->add(AddItemGCEvent{two, false});
  gcCart->add(AddItemGCEvent{cards[3], false});
  Customer buyer;
  buyer.id = qs("cus-1");
  buyer.firstName = qs("Jordan");
  buyer.lastName = qs("Lee");
  gcCart->add(UpdateCustomerGCEvent{buyer});
  QApplication::processEvents();
  // Counts lines, not cards: two of card 0 and one of card 3 make three cards on two lines.
  ASSERT_EQ(gcCart->state().items->size(), 2u);
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    root->resize(size);
    QApplication::processEvents();
    EXPECT_TRUE(lowContrastTexts(screen->rightPanel()).isEmpty())
        << lowContrastTexts(screen->rightPanel()).join(u", ").toStdString();
    screenshot(root,
               qPrintable(qs("home_gift_card_lines_%1x%2").arg(size.width()).arg(size.height())));
  }
}

// Money and totals in the cart are never cut, at any window size: the panel widens with the
// window and its amounts shrink or wrap instead of losing digits.
TEST_F(HomeScreenTest, TheCartPanelFollowsTheWindowAndNeverCutsItsMoney) {
  // Dong amounts have many digits, which makes them the hardest case for the panel's width.
  utils.currency_ = Currency::vnd;
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("vi")));
  load({item("latte", "Latte", 30000)});
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountScreen(false);
  // 172.050.000 đ and 36.110.000 đ: the totals a busy table reaches in dong.
  cart->add(AddItemEvent{cart_test::line("banquet", 8602500000, 2), false, {}});
  // Amounts are in hundredths: 8602500000 × 2 / 100 gives 172.050.000, and 3611000000 / 100 gives
  // 36.110.000.
  cart->add(AddItemEvent{cart_test::line("wine", 3611000000), false, {}});
  QApplication::processEvents();
  auto* panel = screen->findChild<CartInfoWidget*>();
  ASSERT_NE(panel, nullptr);
  std::vector<int> widths;
  for (const QSize size :
       {QSize(960, 640), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)}) {
    SCOPED_TRACE(qPrintable(qs("%1x%2").arg(size.width()).arg(size.height())));
    root->resize(size);
    // The panel's width comes from the scale, so resizing root alone would not widen it. The event
    // passes that follow let the new scale and then the new layout settle.
    Scale::instance().setWindowSize(size);
    QApplication::processEvents();
    QApplication::processEvents();
    widths.push_back(panel->width());
    // The design width is 1280, so the factor is 0.75 at 960, 1 at 1280 and 1.5 at 1920.
    EXPECT_EQ(panel->width(), Scale::px(AppConstants::withRightSide * size.width() / 1280.0));
    int checked = 0;
    for (auto* label : panel->findChildren<FitLabel*>()) {
      // Hidden and empty labels would pass trivially, so they are left out of the count that is
      // checked after the loop.
      if (!label->isVisibleTo(panel) || label->fullText().isEmpty()) continue;
      ++checked;
      // text() is what is drawn and fullText() is what was asked for; a shortened amount would
      // make them differ.
      EXPECT_EQ(label->text(), label->fullText()) << label->objectName().toStdString();
      // Shrinking has a floor: a label may not buy its fit with text too small to read.
      EXPECT_GE(label->fittedPixelSize(), Theme::kMinTextPixels)
          << label->objectName().toStdString();
      // The layout gave it the room it asks for: neighbours do not overlap it.
      EXPECT_GE(label->width(), label->minimumWidth()) << label->objectName().toStdString();
      // The text's width at its size fits the room the layout gave it.
      const QFontMetrics metrics(label->font());
      // A wrapping label may need more than its width on a single line, so the one-line measure
      // applies only to the others.
      if (!label->wordWrap())
        EXPECT_LE(metrics.horizontalAdvance(label->fullText()), label->contentsRect().width())
            << label->objectName().toStdString() << " \"" << label->fullText().toStdString()
            << "\"";
    }
    EXPECT_GE(checked, 5) << "fee, discount, count, total and the place button's title";
    // The place button's title takes two lines at most, whole words on each.
    auto* title = panel->findChild<FitLabel*>(qs("mainTitle"));
    ASSERT_NE(title, nullptr);
    const QFontMetrics titleMetrics(title->font());
    // Measures the title wrapped at its real width, in a box too tall to limit it. With a line
    // spacing of 20, two lines give about 40 and pass, while three reach 60 and fail.
    const QRect titleBox = titleMetrics.boundingRect(
        QRect(0, 0, title->contentsRect().width(), 10000), Qt::TextWordWrap, title->fullText());
    EXPECT_LT(titleBox.height(), 3 * titleMetrics.lineSpacing()) << title->fullText().toStdString();
    for (auto* price : panel->findChildren<RowLabel*>(qs("price")))
      EXPECT_EQ(price->text(), price->fullText());
    // The chip's own word for a cart without a customer is never cut either.
    auto* customer = panel->findChild<ElidedLabel*>(qs("customerName"));
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->text(), customer->fullText());
    if (size.width() == 960 || size.width() == 1920)
      screenshot(root, qPrintable(qs("home_cart_vnd_%1x%2").arg(size.width()).arg(size.height())));
  }
  // Neighbouring sizes may give equal widths, but the panel must never get narrower and must be
  // wider at the end than at the start.
  EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end()) && widths.front() < widths.back())
      << widths.front() << " .. " << widths.back();
  // The locale belongs to a process-wide instance, so it is set back for the tests that run after
  // this one.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
}

// Every Tab stop of the sale screen shows where the focus is: inputs by their field border,
// everything else by the focus frame; containers that only hold the focus are no stops. The
// printer banner's stops come where it shows, between the header and the grid.
TEST_F(HomeScreenTest, EveryTabStopShowsTheFocusInReadingOrder) {
  // The frame is installed on the application here, since the checks below look for it through
  // currentFocusFrame().
  installFocusFrame(*qApp);
  load({item("latte", "Latte", 30000)});
  signInManager();
  mountScreen(true);
  // The banner has to be up before the walk starts, because its two controls are part of the order
  // being checked.
  timers->advance(HomeScreen::kPrinterCheckDelay);
  cart->add(AddItemEvent{cart_test::line("wine", 3611000), false, {}});
  QApplication::processEvents();
  ASSERT_TRUE(bannerShown());
  auto* search = screen->findChild<QLineEdit*>(qs("productSearchInput"));
  ASSERT_NE(search, nullptr);
  search->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), search);
  QStringList ring;
  // The limit ends the walk if Tab never comes back to the search field; the check after the loop
  // then fails and lists the stops.
  for (int i = 0; i < 80; ++i) {
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr) << "after " << ring.join(u", ").toStdString();
    // The first step stands on the search field itself, so meeting it again counts as a full round
    // only from the second step on.
    if (i > 0 && now == search) break;
    ring << now->objectName();
    // Lets the focus frame follow the focus before it is looked at.
    QApplication::processEvents();
    if (!qobject_cast<QLineEdit*>(now)) {
      QWidget* frame = currentFocusFrame();
      // The parent check catches a frame left behind on the previous stop, which would be visible
      // but in the wrong place.
      EXPECT_TRUE(frame && frame->isVisible() && frame->parentWidget() == now)
          << "no focus frame on " << now->metaObject()->className() << " '"
          << now->objectName().toStdString() << "'";
    }
    // An empty region means the stop is hidden or clipped away, so the focus would be somewhere
    // the user cannot see.
    EXPECT_FALSE(now->visibleRegion().isEmpty()) << now->objectName().toStdString();
    QTest::keyClick(now, Qt::Key_Tab);
  }
  ASSERT_EQ(QApplication::focusWidget(), search)
      << "Tab goes round: " << ring.join(u", ").toStdString();
  // Gives a stop's place in the walk; a smaller number means that Tab reaches it earlier.
  const auto at = [&](const char* name) { return ring.indexOf(qs(name)); };
  EXPECT_LT(at("quickSaleButton"), at("noPrinterClose")) << ring.join(u", ").toStdString();
  EXPECT_LT(at("noPrinterSetting"), at("productGrid")) << ring.join(u", ").toStdString();
  EXPECT_LT(at("productGrid"), at("mainButton"));
}

}  // namespace
}  // namespace zelmora::home_test
