#pragma once

// The manual discount of a whole order: a percentage or an amount with a reason. It is created
// through the discount holder and then selected on the placed order being edited, or else on
// the active sale cart. Closes with true once selected.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/discount.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/order/discount_sheet_logic.h"

namespace zelmora {

class CartBloc;
class DiscountBloc;
class DiscountKeypad;
class DiscountOutlinedField;
class DiscountToggleSwitcher;
class TextController;

// Where the new discount goes. While a placed order is edited (`editsPlacedOrder` true) the
// order holder selects it (`selectOnOrder`), else the cart holder.
struct OrderDiscountTargets {
  std::shared_ptr<DiscountBloc> discounts;
  std::shared_ptr<CartBloc> cart;
  std::function<bool()> editsPlacedOrder;  // empty: no placed order is edited
  std::function<void(const Discount&)> selectOnOrder;
  // What the order amounts to before its order discount (cents), when known: an amount above
  // it is refused.
  std::optional<double> baseCents;
};

class CreateDiscountBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  CreateDiscountBottomSheet(std::optional<QString> approvedById, OrderDiscountTargets targets,
                            DiscountSheetContext context, QWidget* parent = nullptr);
  ~CreateDiscountBottomSheet() override;

  // Shows the sheet titled "Create discount"; true when a discount was selected.
  static QCoro::Task<bool> show(QWidget* context, std::optional<QString> approvedById,
                                OrderDiscountTargets targets, DiscountSheetContext session);

  TextController& value() const { return *value_; }
  TextController& reason() const { return *reason_; }
  bool isPercent() const { return isPercent_; }

 private:
  void onChangeType(bool isPercent);
  void onSuggest(int percent);
  void onConfirmDiscount();
  void onSelectDiscount();
  void render();

  std::optional<QString> approvedById_;
  OrderDiscountTargets targets_;
  DiscountSheetContext context_;
  TextController* value_;
  TextController* reason_;
  bool isPercent_ = true;
  DiscountToggleSwitcher* toggle_;
  DiscountKeypad* keypad_;
  DiscountOutlinedField* valueField_;
};

}  // namespace zelmora
