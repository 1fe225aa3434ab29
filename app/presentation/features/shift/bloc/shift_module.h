#pragma once

// The shift feature: the shift screen of "/shift" and shift management of "/shift-management", with
// their holders over ShiftInteractor (a new one per route, provided here).
//
// Holders (bloc/):
// - ShiftCubit, the shift screen's: report, stock rows kept beside the state in StockPrintRows (a
//   chosen unit rewrites them without a state), pay out and quick count reporting the server's
//   "error" key.
// - ShiftManagementCubit, shift management's: the second report form, cash-safe switch, count and
//   cash-safe move reporting the server's message and leaving a shift-closed answer to the root's
//   shift renewal, manager withdrawal and purchase payout reporting the key.
// - CashCountCubit: counts by the shop currency's notes and coins, or a typed total.
// - CloseBatchBloc, the close-batch sheet's: the terminal's card totals, equallySplitTip, shares
//   capped by calculateRemainTip, a row's typed tip through typedTip; both shift holders'
//   batchClose send batchCloseRequest through closeBatches.
// - ShiftHistoryBloc (the sheet's day; shift::ShiftHistoryState) and ShiftHistoryCubit (the
//   clock-in/out page's range and selected report; shift_management::ShiftHistoryState); an answer
//   of an older load is dropped.
//
// Screens and their pieces:
// - screens/shift_screen.h: ShiftScreen over the route's ShiftCubit, ShiftHeaderWidget with the
//   drawer and the history sheet, ShiftInfoWidget, BillItemWidget whose sold lists are
//   BillListWidgets over shift management's sold-info tiles and whose stock tab is the stock view.
//   registerShiftRoutes also sets ShiftModal's history content, ShiftHistorySheetContent
//   (widgets/shift_history_sheet.h), with a ShiftHistoryBloc of its own and rows painted by
//   ShiftHistoryRowDelegate.
// - screens/shift_management_screen.h: ShiftManagementScreen with its nested navigator,
//   ShiftNavigate, ShiftMgmHeaderWidget over DrawerActions. The home's panels are in widgets/:
//   CurrentShiftInfoWidget with HourWorkedWidget (reads the clock on every tick), SoldInfoWidget
//   (SoldRowModel rows painted by SoldRowDelegate), TipBreakDownWidget, StatisticsInfoWidget,
//   ShiftInfoListTileWidget, and the right column's ShiftSummaryReportWidget with
//   PurchasePayoutReasonWidget, printing over a ShiftPrintRequest.
// - widgets/manager_withdraw_sheet.h: the header's withdrawals,
//   ShiftManagementModal::showManagerWithdrawModal, ManagerWithdrawBottomSheet, the cash-safe
//   question ShiftMgmConfirmDialog, WithdrawSuccessDialog; WithdrawFlowDeps brings the PIN,
//   currency and vouchers.
// - widgets/close_batch_sheet.h: the header's "Close Batch", runCloseBatch over CloseBatchFlowDeps:
//   the right, the method question ShiftManagementDialog::showConfirmMethodDialog, the tip sheet
//   ShiftManagementModal::showCloseBatchModal with CloseBatchBottomSheet and its DistributeItem
//   rows, the send and its toast.
// - screens/shift_cash_count_screen.h: the nested "/cash-count" page, DenominationItemWidget cells
//   over a CashCountCubit of its own, the keypad bound to the count or the total, Confirm with the
//   cash-safe balancing that remembers the count it saved; CashSafeBottomSheet behind
//   ShiftManagementModal::showCashSafeModal.
// - screens/shift_history_screen.h: the nested "/history" page, a ShiftHistoryCubit of its own,
//   HeaderDateFilterWidget opening ShiftManagementModal::showSelectDateFilterModal
//   (SelectDateFilterContentWidget over the kit's RangeCalendar), ShiftHistoryListWidget whose
//   cards are RecordListModel rows painted by ShiftHistoryItemDelegate, ShiftHistoryReportWidget
//   printing through printShiftSummary.
// - widgets/stock_management_widget.h: the stock view of both holders through stockSourceOf, two
//   StockPanels whose rows are a StockItemModel painted by StockItemDelegate; the measure cell
//   opens the unit menu.
// - sheets/print_shift_dialog.h: printShiftDialog, PrintShiftWidget with one ReceiptModeWidget per
//   offered mode, the request through a ShiftPrintRequest (by default the locator's
//   PrinterDeviceBloc); ShiftReportPrintDialog is the registered ShiftReportPrint of the
//   end-of-shift log out; printStock is the screens' "Print stock".
//
// Beside them: ShiftErrorType and the tab names (shift_types.h); typedMoneyCents and the bodies of
// the cash operations, each naming the signed-in shop (shift_requests.h).

namespace zelmora {

class ServiceLocator;

// The shift interactor and the holders of the shift screen, shift management, the cash count,
// the close-batch sheet and both histories; BlocModule runs it at start-up.
void provideShiftHolders(ServiceLocator& locator);

}  // namespace zelmora
