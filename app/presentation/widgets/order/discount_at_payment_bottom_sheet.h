#pragma once

// The manual discount of the order being paid: made, changed or taken off without leaving the
// payment screen. It is the first tab of the payment's discount sheet and closes that sheet's
// route once the payment holder reports success.

#include <QtCore/QString>

#include <functional>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/data/models/discount.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/order/discount_sheet_logic.h"

namespace zelmora {

class DiscountKeypad;
class DiscountOutlinedField;
class DiscountToggleSwitcher;
class TextController;

// The payment holder as this sheet drives it.
struct PaymentDiscountActions {
  std::function<std::optional<Discount>()> currentDiscount;  // the discount the payment carries
  std::function<void(CreateDiscountRequest, Completion)> createDiscount;
  // None takes the discount off the payment without a server call.
  std::function<void(std::optional<UpdateDiscountRequest>, Completion)> updateDiscount;
  // What the payment amounts to before its discount (cents), when known: an amount above it
  // is refused.
  std::optional<double> baseCents;
};

class DiscountAtPaymentBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  DiscountAtPaymentBottomSheet(std::optional<Discount> discount,
                               std::optional<QString> approvedById, PaymentDiscountActions actions,
                               DiscountSheetContext context, QWidget* parent = nullptr);
  ~DiscountAtPaymentBottomSheet() override;

  TextController& value() const { return *value_; }
  TextController& reason() const { return *reason_; }
  bool isPercent() const { return isPercent_; }

 private:
  void onChangeType(bool isPercent);
  void onSuggest(int percent);
  void onConfirm();
  void render();
  Completion completion();

  std::optional<QString> approvedById_;
  PaymentDiscountActions actions_;
  DiscountSheetContext context_;
  TextController* value_;
  TextController* reason_;
  bool isPercent_ = true;
  DiscountToggleSwitcher* toggle_;
  DiscountKeypad* keypad_;
  DiscountOutlinedField* valueField_;
};

}  // namespace zelmora
