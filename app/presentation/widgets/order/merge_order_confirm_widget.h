#pragma once

// The confirmation of an order merge: which order goes into which, and which price adjustments
// the merged order keeps (the target's) and drops (the source's).

#include <QtCore/QString>

#include <functional>
#include <vector>

#include "app/presentation/widgets/order/table_confirm_action_widget.h"

namespace zelmora {

// The kinds of price adjustment a merge may drop.
enum class NotApplyCurrentEnum {
  discount_on_categories,
  voucher,
  discount_on_bill,
  member,
  extra_fee
};

QString toName(NotApplyCurrentEnum value);

class MergeOrderConfirmWidget final : public TableConfirmActionWidget {
  Q_OBJECT

 public:
  // The kinds the two lists name.
  static const std::vector<NotApplyCurrentEnum>& shownKinds();

  MergeOrderConfirmWidget(const QString& targetNumber, const QString& sourceNumber,
                          std::function<void()> onConfirm, QWidget* parent = nullptr);
};

}  // namespace zelmora
