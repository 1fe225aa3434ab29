/*
 * Wires the sale screens to their state holders and registers the home, choose-product, add-item
 * and gift-card pages. The holders come from the service locator and are gathered into dependency
 * structs, which the screens receive together with callbacks for opening sheets, pages and panels.
 * The callbacks capture copies of the holders, so they work after the function that built them has
 * returned. A page builder runs when its route is opened, and pages that need an absent holder
 * return null instead of a widget. Home and the gift-card list also close certain holders when the
 * page goes away.
 */
#include "app/presentation/features/home/home_routes.h"

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/utils/error_routing.h"
#include "app/data/app_config/app_config.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/printer_profile_check.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/order_edit_widget.h"
#include "app/presentation/features/catalogue/cart/cart_routes.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_info_widget.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/catalogue/widgets/menu/home_product_info_widget_v2.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/features/catalogue/widgets/product_info_widget.h"
#include "app/presentation/features/home/screens/mobile_gift_card_screen.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/screens/mobile_home_screen_v2.h"
#include "app/presentation/features/home/screens/order_add_new_item_screen.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/shift/shift_report_print.h"
#include "app/presentation/kit/holder_closer.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

namespace zelmora {

// Builds what the phone sale screens need from holders the caller has already chosen, so that
// screen and caller work on the same cart and order. An empty `drawer` is allowed here and is
// passed on as it is.
MobileHomeDeps mobileHomeDepsFromLocator(SaleHolders holders, std::function<QWidget*()> drawer) {
  ServiceLocator& l = ServiceLocator::instance();
  // Phones open an item's detail as the "/product" page, not as a sheet.
  auto openDetail = [](const Product& item) {
    AppNavigate::openNamed(RouteName::product, ProductDetailArgs{item, false});
  };
  ProductActions::Deps actionDeps;
  // The actions get the same holders as the screen below, so what they add lands in the cart that
  // the screen shows.
  actionDeps.products = holders.products;
  actionDeps.cart = holders.cart;
  actionDeps.order = holders.order;
  actionDeps.user = holders.user;
  // The actions expect a task they can await. Opening a page gives nothing to wait for, so this
  // one finishes once the page has been requested, not when the page is closed.
  actionDeps.openDetail = [openDetail](QWidget*, Product item) -> QCoro::Task<> {
    openDetail(item);
    co_return;
  };
  MobileHomeDeps deps;
  deps.products = holders.products;
  deps.cart = holders.cart;
  deps.user = holders.user;
  deps.notifications = l.tryGet<NotificationCubit>();
  deps.actions = std::make_shared<ProductActions>(std::move(actionDeps));
  // This callback and the two below return nothing, so the sheet's task is started and left to run
  // on its own.
  deps.openQuickSale = [holders](QWidget* from) {
    unawaited(MainModal::showQuickSaleProductModal(from, holders));
  };
  deps.openCategories = [holders](QWidget* from, std::function<void()> onClear,
                                  SharedList<Category> categories,
                                  std::optional<Category> current) {
    unawaited(MainModal::showMobileCategoryListModal(from, holders, std::move(onClear),
                                                     std::move(categories), std::move(current)));
  };
  deps.showAddedItems = [holders](QWidget* from, const Product& item) {
    unawaited(MainModal::showMobileProductItemsInfoModal(from, holders, item));
  };
  deps.openDetail = openDetail;
  deps.openCart = [](const CartArgs& args) { AppNavigate::openNamed(RouteName::cart, args); };
  deps.drawer = std::move(drawer);
  return deps;
}

// Assembles everything for the home screen in both its tablet and its phone form. The order of the
// steps matters, because the lambdas copy the structs as they are at that moment: a field set
// after the capture would be missing from the copy.
HomeScreenDeps homeScreenDepsFromLocator(std::shared_ptr<HomeConfigCubit> homeConfig) {
  ServiceLocator& l = ServiceLocator::instance();
  SaleHolders holders = saleHoldersFromLocator();
  // Set before the lambdas below copy `holders`, so that each sheet they open has the customer
  // holder.
  holders.customers = l.tryGet<CustomerBloc>();
  // A card's edit in the picker opens the customer on the detail's edit tab (1).
  holders.customerDetail = [holders](QWidget* from, Customer customer) {
    return MainModal::showCustomerDetailModal(from, holders, std::move(customer), 1);
  };

  ProductActions::Deps actionDeps;
  actionDeps.products = holders.products;
  actionDeps.cart = holders.cart;
  actionDeps.order = holders.order;
  actionDeps.user = holders.user;
  // Unlike the phone's version, this returns the sheet's own task, so the actions can wait until
  // it is done.
  actionDeps.openDetail = [holders](QWidget* context, Product item) {
    return MainModal::showProductModal(context, holders, std::move(item));
  };
  auto actions = std::make_shared<ProductActions>(std::move(actionDeps));

  HomeScreenDeps deps;
  deps.homeConfig = homeConfig;
  deps.customers = holders.customers;
  deps.giftCards = l.tryGet<GiftCardBloc>();
  deps.user = holders.user;
  deps.printers = l.get<PrinterDeviceBloc>();
  deps.actions = actions;
  deps.profileCheck = l.tryGet<PrinterProfileCheck>();
  // Without a sound holder `speak` stays empty, so it must be tested before it is called.
  if (auto sound = l.tryGet<NotificationSoundCubit>())
    deps.speak = [sound](QString text) { return sound->playVoice(std::move(text)); };

  ProductInfoDeps catalogue;
  // The gift-card holder is taken from `deps` rather than requested again, so that header,
  // catalogue and screen work on the same one.
  catalogue.header = {.homeConfig = homeConfig,
                      .user = holders.user,
                      .notifications = l.tryGet<NotificationCubit>(),
                      .products = holders.products,
                      .giftCards = deps.giftCards,
                      .openQuickSale =
                          [holders](QWidget* from) {
                            unawaited(MainModal::showQuickSaleProductModal(from, holders));
                          },
                      .openOrders = {},
                      .openTables = {}};
  catalogue.catalogue = {.products = holders.products,
                         .homeConfig = homeConfig,
                         .user = holders.user,
                         .actions = actions,
                         .timers = nullptr,
                         .giftCards = deps.giftCards,
                         .gcCart = holders.gcCart,
                         .openGiftCard = [holders](QWidget* from, const GiftCard& card) {
                           unawaited(MainModal::showGiftCardModal(from, holders, card));
                         }};
  catalogue.openCategorySheet = [holders](QWidget* from) {
    unawaited(MainModal::showCategoryModal(from, holders));
  };
  // The panels are made on demand: each call returns a new widget, with the warning flag and hide
  // callback given at that time. Both catalogue versions start from the same struct, so a
  // dependency added there reaches both.
  deps.catalogue = [catalogue](bool warning, std::function<void()> onHide) -> CataloguePanel* {
    return new ProductInfoWidget(catalogue, warning, std::move(onHide));
  };
  deps.catalogueV2 = [catalogue](bool warning, std::function<void()> onHide) -> CataloguePanel* {
    return new HomeProductInfoWidgetV2(catalogue, warning, std::move(onHide));
  };

  CartPanelDeps cartPanel;
  // This view is used three times: whole in the cart panel and the order edit panel, and for its
  // modals in the gift-card panel.
  cartPanel.view = {.cart = holders.cart,
                    .user = holders.user,
                    .setting = holders.setting,
                    .discount = holders.discount,
                    .order = holders.order,
                    .modals = MainModal::forCart(holders),
                    .pinPrompt = holders.pinPrompt};
  // Must be filled in before the next line copies `cartPanel` into the factory.
  cartPanel.printKitchenReceipt = kitchenTicketsTo(deps.printers);
  deps.cartPanel = [cartPanel] { return new CartInfoWidget(cartPanel); };
  // Without a gift-card cart the factory stays empty, which tells the screen that there is no such
  // panel.
  if (holders.gcCart) {
    GiftCardPanelDeps giftCardPanel{
        .cart = holders.gcCart,
        .modals = cartPanel.view.modals,
        .openLine =
            [holders](QWidget* from, const GiftCard& line) {
              unawaited(MainModal::showGiftCardModal(from, holders, line, true));
            },
        .openPayment = {}};
    deps.giftCardPanel = [giftCardPanel] { return new GiftCardInfoWidget(giftCardPanel); };
  }
  // The order holder and its edit panel are set together or not at all, so a screen that has the
  // one can count on the other.
  if (holders.order) {
    deps.order = holders.order;
    const OrderEditPanelDeps editPanel{.view = cartPanel.view, .openPayment = {}};
    deps.orderEditPanel = [editPanel] { return new OrderEditWidget(editPanel); };
  }

  // The general drawer set has no home configuration; the one this screen uses is added before the
  // factory copies the struct.
  HomeDrawerDeps drawer = homeDrawerDepsFromLocator();
  drawer.homeConfig = homeConfig;
  deps.drawer = [drawer] { return new HomeDrawerWidget(drawer); };
  // Has to follow the drawer factory above, or the phone screens would be given an empty one.
  const MobileHomeDeps mobile = mobileHomeDepsFromLocator(holders, deps.drawer);
  // The first `false` means the ordinary sale mode; the choose-product page passes `true` in the
  // same place.
  deps.mobile = [mobile](bool warning, std::function<void()> onHide) -> CataloguePanel* {
    return new MobileHomeScreen(mobile, false, warning, std::move(onHide));
  };
  deps.mobileV2 = [mobile](bool warning, std::function<void()> onHide) -> CataloguePanel* {
    return new MobileHomeScreenV2(mobile, false, warning, std::move(onHide));
  };
  return deps;
}

// Collects the drawer's holders but leaves `homeConfig` unset, for a caller that has one to fill
// in. Logout shares the drawer's user holder, so both act on the same signed-in user.
HomeDrawerDeps homeDrawerDepsFromLocator() {
  ServiceLocator& l = ServiceLocator::instance();
  HomeDrawerDeps drawer;
  drawer.user = l.get<UserCubit>();
  drawer.setting = l.get<SettingCubit>();
  drawer.pinVerifier = l.tryGet<PinVerifier>();
  // Looked up at each call instead of being stored, so a detector registered later is still found.
  // The result is a plain pointer without ownership and can be null.
  drawer.idleDetector = [] { return ServiceLocator::instance().tryGet<IdlePause>().get(); };
  drawer.logout = {.user = drawer.user,
                   .printers = l.get<PrinterDeviceBloc>(),
                   .shiftReport = l.tryGet<ShiftReportPrint>()};
  return drawer;
}

QWidget* homeDrawerFromLocator() {
  return new HomeDrawerWidget(homeDrawerDepsFromLocator());
}

std::shared_ptr<HomeConfigCubit> homeConfigFromLocator() {
  return ServiceLocator::instance().get<HomeConfigCubit>();
}

// Both factories are passed in, so the home page can be built from other sources than the locator.
// They are moved into the route's builder and called anew each time the page is opened.
void registerHomeRoutes(RouteTable& table,
                        std::function<HomeScreenDeps(std::shared_ptr<HomeConfigCubit>)> deps,
                        std::function<std::shared_ptr<HomeConfigCubit>()> newHomeConfig) {
  table.setPage(RouteName::home,
                [deps = std::move(deps),
                 newHomeConfig = std::move(newHomeConfig)](const RouteSettings& s) -> QWidget* {
                  // Only the presence of `HomeArgs` counts; its contents are not read.
                  const bool isFirstOpen = routeArgument<HomeArgs>(s) != nullptr;
                  // The phone layout's holder is the root's, kept for the process.
                  const bool ownsConfig = !AppHandler::instance().isSmallDevice();
                  auto homeConfig = newHomeConfig();
                  // Done before the dependencies and the screen are built, so they start from the
                  // cached configuration. A holder that belongs to the root is left as it is.
                  if (ownsConfig) homeConfig->getFromCached();
                  HomeScreenDeps screenDeps = deps(homeConfig);
                  // Copied out first, because `screenDeps` is moved into the screen below and its
                  // pointers are empty afterwards.
                  auto customers = screenDeps.customers;
                  std::shared_ptr<GiftCardBloc> giftCards = screenDeps.giftCards;
                  auto* screen = new HomeScreen(std::move(screenDeps), isFirstOpen);
                  // The handler works on its captured holders and not on the screen, which is
                  // already being destroyed when the signal arrives. The captures also keep the
                  // holders alive until then. The configuration is closed only when it belongs to
                  // this page, as closing the root's would break it for later pages.
                  QObject::connect(screen, &QObject::destroyed,
                                   [ownsConfig, homeConfig, customers, giftCards] {
                                     if (ownsConfig) homeConfig->close();
                                     if (customers) customers->close();
                                     if (giftCards) giftCards->close();
                                   });
                  return screen;
                });
  // The phone sale screen in choose-product mode, as the table screens push it after filling a
  // table's cart.
  table.setPage(RouteName::chooseProduct, [](const RouteSettings&) -> QWidget* {
    // The page is pushed on top of another one and gets no drawer.
    MobileHomeDeps deps = mobileHomeDepsFromLocator(saleHoldersFromLocator(), {});
    // The configured home version decides between the two phone screens; both get the same
    // dependencies, with choose mode on and the warning off.
    if (RouteTable::choosesMenuSaleScreen(Config::home().version))
      return new MobileHomeScreenV2(std::move(deps), true, false);
    return new MobileHomeScreen(std::move(deps), true, false);
  });
  // The phone's catalogue for the order being edited; it takes no argument.
  table.setPage(RouteName::addNewOrderItem, [](const RouteSettings&) -> QWidget* {
    SaleHolders holders = saleHoldersFromLocator();
    // There is nothing to add items to without an order holder, so no page is made.
    if (!holders.order) return nullptr;
    // Copied before `holders` is moved away in the next statement.
    auto order = holders.order;
    return new OrderAddNewItemScreen(mobileHomeDepsFromLocator(std::move(holders), {}),
                                     std::move(order));
  });
  // The phone gift-card list, over a list holder of its own that closes with the page.
  table.setPage(RouteName::giftCard, [](const RouteSettings&) -> QWidget* {
    ServiceLocator& l = ServiceLocator::instance();
    SaleHolders holders = saleHoldersFromLocator();
    MobileGiftCardDeps deps;
    deps.giftCards = l.tryGet<GiftCardBloc>();
    deps.gcCart = holders.gcCart;
    deps.user = holders.user;
    deps.notifications = l.tryGet<NotificationCubit>();
    // Checked before any widget exists, so the early return leaves nothing to clean up.
    if (!deps.giftCards || !deps.gcCart) return nullptr;
    HomeDrawerDeps drawer = homeDrawerDepsFromLocator();
    deps.drawer = [drawer] { return new HomeDrawerWidget(drawer); };
    deps.openGiftCard = [holders](QWidget* from, const GiftCard& card) {
      unawaited(MainModal::showMobileGiftCardDetailModal(from, holders, card));
    };
    deps.openCart = [] { AppNavigate::openNamed(RouteName::cart, CartArgs{true, false}); };
    // A second reference, needed because `deps` is moved into the screen before the holder is tied
    // to the page's lifetime.
    auto giftCards = deps.giftCards;
    auto* screen = new MobileGiftCardScreen(std::move(deps));
    closeWithPage(giftCards, screen);
    return screen;
  });
}

}  // namespace zelmora
