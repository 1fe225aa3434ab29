/*
 * Collects the payment screen's dependencies from the service locator and registers the route that
 * shows the screen. The route calls the dependency factory for each page it builds, so
 * paymentScreenDepsFromLocator gives every screen its own PaymentBloc. Services fetched with
 * tryGet are optional: where one is missing, the callbacks that rely on it are left unset or do
 * nothing. The printer and payment-updated callbacks hold their blocs weakly and drop the event
 * once the bloc has gone.
 */
#include "app/presentation/features/payment/payment_routes.h"

#include "app/common/di/app_handler.h"

#include "app/common/di/service_locator.h"
#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/common/utils/utils_context.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/env/env.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/extra_fee/extra_fee_interactor.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"

namespace zelmora {

PaymentScreenDeps paymentScreenDepsFromLocator() {
  ServiceLocator& l = ServiceLocator::instance();
  PaymentScreenDeps deps;
  // Built here and not fetched, so no payment state carries over from an earlier screen.
  deps.payment = std::make_shared<PaymentBloc>(
      l.tryGet<AnalyticsService>(), l.get<PaymentInteractor>(), l.tryGet<PaymentTerminalCubit>());
  deps.split = l.get<SplitPaymentBloc>();
  deps.setting = l.get<SettingCubit>();
  if (auto printers = l.tryGet<PrinterDeviceBloc>())
    deps.print =
        [weak = std::weak_ptr<PrinterDeviceBloc>(printers)](StartPrintCustomerReceiptEvent event) {
          if (auto p = weak.lock()) p->add(std::move(event));
        };
  if (auto printers = l.tryGet<PrinterDeviceBloc>())
    deps.openDrawer = [weak = std::weak_ptr<PrinterDeviceBloc>(printers)] {
      if (auto p = weak.lock()) p->add(StartOpenDrawerEvent{});
    };

  if (auto printers = l.tryGet<PrinterDeviceBloc>()) {
    // Both callbacks below copy this weak pointer, so neither keeps the printer bloc alive.
    const std::weak_ptr<PrinterDeviceBloc> weak(printers);
    deps.printDecline = [weak](StartPrintCreditBillDeclineEvent event) {
      if (auto p = weak.lock()) p->add(std::move(event));
    };
    deps.printQR = [weak](StartPrintQRCodePaymentEvent event) {
      if (auto p = weak.lock()) p->add(std::move(event));
    };
  }
  // The host is read now, but each call makes a new client, since a result watch disconnects its
  // client when it ends and must not share it.
  deps.realtimeClient = [host = builtInEnv().mqttHost] {
    return std::make_unique<MQTTClientManager>(productionMqttOptions(host));
  };
  // The sound service is looked up when a payment succeeds, not when the screen is built, so one
  // registered later is still found.
  deps.announcePaid = [](double amount) {
    if (auto sound = ServiceLocator::instance().tryGet<NotificationSoundCubit>())
      sound->notiOrderPaid(amount);
  };

  // With no user or no current shop, shopId keeps its default; a shop without an id gives an empty
  // text.
  auto user = l.tryGet<UserCubit>();
  if (user && user->state().currentShop)
    deps.shopId = user->state().currentShop->shopId.value_or(QString());
  // May be missing, as may the user: discountApproval then returns an empty function and the
  // screen offers no Discount action.
  auto pin = l.tryGet<ManagerPinPrompt>();
  auto order = l.tryGet<OrderBloc>();
  // Reads the user at each call, so edit rights follow a change of the signed-in user; once the
  // cubit has gone the answer is none.
  std::function<std::optional<UserInfo>()> signedIn = [weak = std::weak_ptr<UserCubit>(user)] {
    auto u = weak.lock();
    return u ? u->state().user : std::nullopt;
  };
  if (auto data = l.tryGet<DataManager>()) {
    // Created once and shared by the copies of canEdit, which ask it for the order session anew
    // for each order.
    auto settings = std::make_shared<DataManagerOrderEditSettings>(data, signedIn);
    deps.canEdit = [settings](const Order& o) { return o.canEdit(settings->orderSession()); };
  }
  // Editing needs all three: the user's right, the PIN prompt for a manager, and the bloc that
  // loads the order. If one is missing, editOrder stays as it was by default.
  if (user && pin && order) {
    deps.editOrder.approve = [user, pin]() { return user->requireOrderEditPermission(*pin); };
    deps.editOrder.open = [order](std::optional<QString> approvedById, QString orderId,
                                  Completion done) {
      // The approver is sent before the order is loaded. The completion travels with the second
      // event, so it answers for the load and not for the approval.
      order->add(UpdateApprovedEvent{std::move(approvedById)});
      order->add(AddOrderWithIdEvent{std::move(orderId), std::move(done)});
    };
    // Only small devices get their own editor route here; on others openEditor stays unset.
    if (AppHandler::instance().isSmallDevice()) {
      deps.editOrder.openEditor = []() -> QCoro::Task<bool> {
        const std::optional<bool> saved =
            co_await AppNavigate::pushNamed<bool>(RouteName::editOrder, OrderEditArgs{true});
        // An editor closed without a result counts as not saved.
        co_return saved.value_or(false);
      };
    }
  }
  // The phone asks a manager in a sheet.
  deps.pricing.approveDiscount =
      discountApproval(user, pin, AppHandler::instance().isSmallDevice());
  if (order)
    deps.paymentUpdated = [weak = std::weak_ptr<OrderBloc>(order)] {
      if (auto o = weak.lock()) o->add(ToggleOrderPaymentUpdatedFlagEvent{});
    };
  deps.pricing.discounts = l.tryGet<DiscountBloc>();
  deps.pricing.extraFees = l.tryGet<ExtraFeeInteractor>();
  // Copies the shop id found above, so it has to stay after the user lookup.
  deps.pricing.context.shopId = deps.shopId;
  deps.pricing.context.currency = UtilsContext::current().currency();
  return deps;
}

void registerPaymentRoutes(RouteTable& table, std::function<PaymentScreenDeps()> deps) {
  // The table keeps the factory, not its result; calling it inside the page builder is what gives
  // each visit fresh dependencies.
  table.setPage(RouteName::payment, [deps = std::move(deps)](const RouteSettings& s) -> QWidget* {
    const auto* args = routeArgument<PaymentArgs>(s);
    // Without payment arguments there is no order to show, so no page is built and the dependency
    // factory is not run.
    if (!args) return nullptr;
    return new PaymentScreen(args->orderId, args->isGiftCardOrder, deps());
  });
}

}  // namespace zelmora
