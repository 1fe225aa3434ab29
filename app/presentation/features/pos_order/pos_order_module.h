#pragma once

// The order history of "/posOrder" and the after-sale actions on a placed order. Where things are:
// - screens/pos_order_screen.h: PosOrderScreen, the app bar with the header, the filter bar and the
//   list; the route's holders close with it.
// - widgets/pos_order_management_widget.h: the list, one flat PosOrderListModel of day titles,
//   orders and a footer (a loaded page merges into the days it touched), painted by
//   PosOrderListDelegate with the row rules, geometry and named controls of pos_order_item_widget.h
//   and the line summary of pos_order_product_list_widget.h; shimmer, empty picture, pull or wheel
//   refresh, paging with the footer's states.
// - bloc/pos_order_detail_bloc.h: PosOrderDetailBloc, the holder of one order that the detail and
//   the actions share; refunds in pos_order_detail_refund.cpp.
// - widgets/pos_order_actions.h: PosOrderActions, the actions panel's operations without widgets,
//   over the holder, the session holders and a host ScreenBase; the detail panel and each history
//   row hold one. PosOrderActionWidget (pos_order_action_widget.h) draws the buttons of
//   posOrderActionSet (pos_order_action_set.h), redrawn on every state of the holder, the user and
//   the settings, hidden while no order is held.
// - widgets/pos_order_detail_view.h: the detail sheet PosOrderDetailView, opened by
//   PosOrderModal::showOrderDetailModal: its own navigator, every name the same
//   PosOrderDetailWidget, one sheet at a time, over the holder the history screen provides through
//   PosOrderDetailScope::provide. "/posOrderDetail" (pos_order_detail_routes.h) opens the same view
//   over a holder of its own.
// - widgets/refund_view.h: the refund sheet RefundView, its own navigator ("/refundItem"
//   RefundBottomSheet, "/refundTransaction" RefundTransactionBottomSheet), one sheet at a time,
//   opened by PosOrderModal::showRefundViewModal; the result dialog is
//   sheets/refund_response_dialog.h.
// - widgets/pos_order_printer.h: the reprints, what the history asks of PrinterDeviceBloc through
//   PrinterDeviceBlocPrinter (tests record); the print controls in print_controls.h; the detail's
//   failure banner in order_print_failure_banner.h, bound to the failure map (a failed station
//   prints again through ReprintFailedJobEvent).
// - sheets/pos_order_modal.h: PosOrderModal, the openers of every sheet and dialog of the history.

namespace zelmora {

class ServiceLocator;

// Registers the order history's interactor, list holder, order-detail holder and change-of-owner
// holder as factories: every lookup makes a new one. Added to BlocModule when this layer is linked.
void providePosOrder(ServiceLocator& locator);

}  // namespace zelmora
