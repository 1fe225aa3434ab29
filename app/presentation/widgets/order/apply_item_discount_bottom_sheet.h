#pragma once

// A manual discount on some or all units of one line of a placed order, or taken off again.
// The cashier enters the quantity and either the new unit price or the discount (amount or
// percentage); the other follows. Confirm creates the discount on the server, then has the
// order holder apply it to that quantity. Closes with true once applied or removed.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/common/network/base_response.h"
#include "app/data/models/order.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/order/discount_sheet_logic.h"

class QStackedLayout;

namespace zelmora {

class ButtonContainer;
class DiscountInteractor;
class DiscountKeypad;
class DiscountOutlinedField;
class DiscountToggleSwitcher;

// What the sheet asks of the order side.
struct ItemDiscountActions {
  // The order as the server has it now (the order repository's getOrderById).
  std::function<QCoro::Task<BaseResponse<Order>>(QString orderId)> loadOrder;
  std::shared_ptr<DiscountInteractor> discounts;
  // The order holder's apply step (ApplyItemDiscountQtyEvent); no discount id removes.
  std::function<void(ApplyItemDiscountQtyRequest, Completion)> applyItemDiscountQty;
};

class ApplyItemDiscountBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  ApplyItemDiscountBottomSheet(OrderItem item, QString orderId, std::optional<QString> approvedById,
                               ItemDiscountActions actions, DiscountSheetContext context,
                               QWidget* parent = nullptr);
  ~ApplyItemDiscountBottomSheet() override;

  // Shows the sheet titled with the line's product name; true once applied or removed.
  static QCoro::Task<bool> show(QWidget* context, OrderItem item, QString orderId,
                                std::optional<QString> approvedById, ItemDiscountActions actions,
                                DiscountSheetContext session);

  DiscountPriceFields& fields() const { return *fields_; }
  TextController& quantity() const { return *quantity_; }
  TextController& reason() const { return *reason_; }
  std::int64_t maxQty() const { return maxQty_; }
  bool isLoading() const { return loading_; }

 private:
  QCoro::Task<> refreshOrder();
  void hydrateFromExisting();
  void focusField(std::optional<DiscountField> field);
  void onChangeType(bool isPercent);
  void onConfirm();
  void onRemove();
  QCoro::Task<> submitConfirm(QString lineId, std::int64_t qty, double value);
  void applyItemDiscount(std::optional<QString> discountId, QString lineId, std::int64_t qty);
  void showNetworkError();
  void render();

  OrderItem item_;
  QString orderId_;
  std::optional<QString> approvedById_;
  ItemDiscountActions actions_;
  DiscountSheetContext context_;
  std::int64_t maxQty_;
  bool loading_ = false;
  DiscountPriceFields* fields_;
  TextController* quantity_;
  TextController* reason_;

  QStackedLayout* pages_;
  DiscountOutlinedField* quantityField_;
  DiscountOutlinedField* newPriceField_;
  DiscountOutlinedField* discountField_;
  DiscountOutlinedField* reasonField_;
  DiscountToggleSwitcher* toggle_;
  DiscountKeypad* keypad_;
  QWidget* keyboardRoom_;
  ButtonContainer* delete_;
};

}  // namespace zelmora
