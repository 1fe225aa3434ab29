/*
 * Opens the sheets of the order history and suspends until each has closed. Every opener builds
 * its content widget, fills in the sheet options and awaits the result; those that report an
 * outcome turn the closing value into a return value or a callback. The order detail takes its
 * dependencies from the scope around the context and becomes a pushed page on a small device, a
 * bottom sheet elsewhere. The change of owner differs in closing its bloc once the sheet is done.
 */
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/pos_order/bloc/change_owner_bloc.h"
#include "app/presentation/features/pos_order/widgets/change_owner_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/features/pos_order/widgets/print_receipt_type_bottom_sheet.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
// Heights go through the same width-based scaling as widths, so both sides of a sheet's limits are
// scaled alike.
double sheetUnits(double n) {
  return Scale::px(Scale::w(n));
}
}  // namespace

QCoro::Task<> PosOrderModal::showPrintReceiptTypeModal(QWidget* context,
                                                       std::function<void()> onCustomerReceipt,
                                                       std::function<void()> onKitchenTicket) {
  SheetOptions options;
  options.title = t().common().print();
  options.routeSettings = RouteSettings{u"printReceiptType"_s};
  // The limits are minimum and maximum width, then minimum and maximum height: 400 to 600 wide,
  // and exactly 290 high because both height limits are equal.
  options.boxConstraints =
      BoxConstraints{sheetUnits(400), sheetUnits(600), sheetUnits(290), sheetUnits(290)};
  auto shown = BaseBottomSheet::show<bool>(
      context,
      new PrintReceiptTypeBottomSheet(std::move(onCustomerReceipt), std::move(onKitchenTicket)),
      std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> PosOrderModal::showKitchenPrintOptionsModal(
    QWidget* context, PosOrder order, std::vector<POSPrinterDevice> devices,
    std::vector<KitchenPrintFailure> failures, KitchenPrintActions actions,
    KitchenPrintOptionsBottomSheet::Deps deps) {
  SheetOptions options;
  options.title = t().common().printerBillKitchenTicket();
  options.routeSettings = RouteSettings{u"kitchenPrintOptions"_s};
  // Here the height may vary, from 380 to 580, with a width of 450 to 600.
  options.boxConstraints =
      BoxConstraints{sheetUnits(450), sheetUnits(600), sheetUnits(380), sheetUnits(580)};
  auto shown = BaseBottomSheet::show<bool>(
      context,
      new KitchenPrintOptionsBottomSheet(std::move(order), std::move(devices), std::move(failures),
                                         std::move(actions), std::move(deps)),
      std::move(options));
  co_await std::move(shown);
}

// The number comes before the id in this signature, but the view and the route arguments take the
// id first. Both are QString, so a swap would compile unnoticed.
QCoro::Task<std::optional<bool>> PosOrderModal::showOrderDetailModal(QWidget* context,
                                                                     QString orderNumber,
                                                                     QString orderId) {
  const PosOrderDetailViewDeps* deps = PosOrderDetailScope::of(context);
  if (!deps || !deps->bloc) {
    logger().e(u"[POS_ORDER] the order detail opened outside the order history"_s);
    co_return std::nullopt;
  }
  // A second request while a detail is shown ends at once with none, which the caller cannot tell
  // from a detail closed without a change.
  if (PosOrderDetailView::shownOver(context)) co_return std::nullopt;
  if (AppHandler::instance().isSmallDevice()) {
    // The phone opens the detail as a sliding page over the history's own holder.
    Navigator* root = rootNavigatorOf(context);
    if (!root) co_return std::nullopt;
    RouteSettings settings{RouteName::posOrderDetail,
                           PosOrderDetailNestedArgs{orderId, orderNumber}};
    // The builder captures copies of the dependencies and both texts, as it can run after this
    // function's pointer into the scope should no longer be relied on.
    auto route = std::make_unique<SlideTransitionRoute>(
        std::move(settings), [deps = *deps, orderId, orderNumber]() -> QWidget* {
          auto* page = new PosOrderDetailView(orderId, orderNumber, deps);
          // A plain QWidget subclass does not paint a style sheet background without this
          // attribute.
          page->setAttribute(Qt::WA_StyledBackground);
          return page;
        });
    co_return co_await root->push<bool>(std::move(route));
  }
  auto* view = new PosOrderDetailView(std::move(orderId), std::move(orderNumber), *deps);
  SheetOptions options;
  options.allowBottomInset = false;
  options.routeSettings = RouteSettings{u"/posOrderDetail"_s};
  auto shown = BaseBottomSheet::show<bool>(context, view, std::move(options));
  co_return co_await std::move(shown);
}

// Returns without opening anything, and without calling `refresh`, when there is no context or
// bloc or a refund sheet is already shown.
QCoro::Task<> PosOrderModal::showRefundViewModal(QWidget* context, RefundViewDeps deps,
                                                 std::function<void(bool refresh)> refresh,
                                                 bool isFullRefundOrder) {
  if (!context || !deps.bloc || RefundView::shownOver(context)) co_return;
  auto* view = new RefundView(std::move(deps), isFullRefundOrder);
  auto shown = BaseBottomSheet::show<bool>(context, view);
  const std::optional<bool> result = co_await std::move(shown);
  // Comparing the optional with true leaves out both false and a sheet closed without a value, so
  // neither causes a reload.
  if (result == true && refresh) refresh(true);
}

QCoro::Task<> PosOrderModal::showTransactionModal(QWidget* context, QString orderId,
                                                  ListTransactionSheetDeps deps) {
  // A source given by the caller is kept. If the service locator has no settings cubit either, the
  // field stays unset.
  if (!deps.paymentSetting) {
    if (auto setting = ServiceLocator::instance().tryGet<SettingCubit>())
      deps.paymentSetting = [weak = std::weak_ptr<SettingCubit>(setting)] {
        auto s = weak.lock();
        return s ? s->state().paymentSetting : std::nullopt;
      };
  }
  auto* sheet = new ListTransactionBottomSheet(std::move(orderId), std::move(deps));
  SheetOptions options;
  options.title = kitText("posOrder.transactions");
  options.routeSettings.name = u"transactions"_s;
  // The phone form: full width (the frame's rule there), at most 90 % of the screen high.
  if (AppHandler::instance().isSmallDevice())
    options.boxConstraints = BoxConstraints{Scale::sw(1), Scale::sw(1), 0, Scale::sh(0.9)};
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

// The sheet gets a shared copy of the bloc, because this function still needs its own after the
// sheet has closed.
QCoro::Task<std::optional<bool>> PosOrderModal::showChangeOwnerModal(
    QWidget* context, PosOrder order, std::shared_ptr<ChangeOwnerBloc> bloc) {
  if (!bloc) bloc = ServiceLocator::instance().get<ChangeOwnerBloc>();
  auto* sheet = new ChangeOwnerBottomSheet(std::move(order), bloc);
  SheetOptions options;
  options.title = kitText("posOrder.changeOwner");
  options.routeSettings.name = u"changeOwner"_s;
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  const std::optional<bool> result = co_await std::move(shown);
  // This also closes a bloc the caller passed in, so each opening needs a fresh one.
  bloc->close();
  // A closing value of false becomes none, so callers see either true or nothing.
  co_return result.value_or(false) ? std::optional<bool>(true) : std::nullopt;
}

}  // namespace zelmora
