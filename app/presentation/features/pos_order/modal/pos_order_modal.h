#pragma once

// The order history's sheets, opened on the root navigator.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/presentation/features/pos_order/widgets/list_transaction_bottom_sheet.h"

class QWidget;

namespace zelmora {

class ChangeOwnerBloc;
struct PosOrder;
struct PosOrderViews;

class PosOrderModal {
 public:
  PosOrderModal() = delete;

  // "Transactions" of the order over the screen's own order-detail holder (`deps.detail`).
  // Without payment settings or currency given, the settings holder's are used.
  static QCoro::Task<> showTransactionModal(QWidget* context, QString orderId,
                                            ListTransactionSheetDeps deps);
  // "Change owner" of `order`; true after a transfer, none otherwise. Without `bloc` a new
  // one comes from the service locator; the holder is closed with the sheet.
  static QCoro::Task<std::optional<bool>> showChangeOwnerModal(
      QWidget* context, PosOrder order, std::shared_ptr<ChangeOwnerBloc> bloc = nullptr);
  // The advanced filter sheet; returns when it closes.
  static QCoro::Task<> showAdvancedFilterModal(QWidget* context, PosOrderViews views);
};

}  // namespace zelmora
