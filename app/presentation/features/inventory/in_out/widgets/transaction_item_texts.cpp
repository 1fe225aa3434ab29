/*
 * Derives what a movement card shows from the raw movement: its broad kind, quantity, order number
 * and date. The functions are independent of each other and keep no state, apart from the
 * wire-type overload, which parses the string and passes it on.
 */
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_texts.h"

#include <cmath>

#include "app/common/utils/date_time_utils.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// A movement from lost to destruction counts as lost, not destruction. Without a default label,
// compilers can warn when a new type is not handled; such a value ends up as unknown.
TransactionKind transactionKindOf(inventory::TransactionTypeEnum type) {
  using T = inventory::TransactionTypeEnum;
  switch (type) {
    case T::importFromVendorsToWarehouses:
    case T::importFromLostToWarehouses:
    case T::importFromOrderToWarehouses:
    case T::importFromBalanceToWarehouses:
      return TransactionKind::import;
    case T::transferFromWarehousesToVendors:
    case T::transferFromWarehousesToOrder:
      return TransactionKind::exportOut;
    case T::transferFromWarehousesToWarehouses:
      return TransactionKind::warehouse;
    case T::transferFromWarehousesToDestruction:
      return TransactionKind::destruction;
    case T::transferFromWarehousesToLost:
    case T::transferFromLostToDestruction:
      return TransactionKind::lost;
    case T::transferFromWarehousesToBalance:
      return TransactionKind::balance;
    case T::unknown:
      break;
  }
  return TransactionKind::unknown;
}

TransactionKind transactionKindOf(const std::optional<QString>& wireType) {
  return transactionKindOf(inventory::transactionTypeFromString(wireType));
}

QString inOutQuantityText(std::optional<double> quantity) {
  if (!quantity || !std::isfinite(*quantity)) return u"-"_s;
  // Whole numbers lose their decimals: 5.0 gives "5" and 2.5 gives "2.50". The 1e15 bound keeps
  // the cast within qint64.
  if (std::floor(*quantity) == *quantity && std::fabs(*quantity) < 1e15)
    return QString::number(static_cast<qint64>(*quantity));
  return QString::number(*quantity, 'f', 2);
}

QString inOutOrderNumber(const std::optional<QString>& code) {
  static const QString marker = u"OrderNo-"_s;
  // "OrderNo-123" gives "123"; a code without the marker gives an empty string, not the code
  // itself.
  if (!code || !code->contains(marker)) return QString();
  return QString(*code).remove(marker);
}

QString inOutCardDate(const InOutTransactionItemModel& item) {
  const std::optional<DateTime>& at = item.transferDate ? item.transferDate : item.createdAt;
  if (!at) return u"-"_s;
  return DateTimeUtils::getDate(*at, {.format = u"dd/MM/yyyy HH:mm"_s});
}

}  // namespace zelmora
