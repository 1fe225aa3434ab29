#pragma once

// A manual price for one line of the sale cart: the new unit price, or a discount (amount or
// percentage) from which it follows. The server makes a fixed-amount discount item for the
// product; its result is written into the line, which replaces the one in the cart. Both
// price fields emptied takes the line's manual price off without a server call.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/order/discount_sheet_logic.h"

namespace zelmora {

class CartBloc;
class DiscountKeypad;
class DiscountOutlinedField;
class DiscountToggleSwitcher;

struct ItemPriceActions {
  std::shared_ptr<CartBloc> cart;
  // The product detail's edit step: takes the updated line and answers with the cart line it
  // makes, or none when the edit failed (the sheet then stays open). Empty: the updated line
  // goes to the cart as it is.
  std::function<void(Product, std::function<void(std::optional<Product>)>)> editLine;
  PriceSession session;
};

class CreateDiscountItemBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  CreateDiscountItemBottomSheet(Product product, std::optional<QString> approvedById,
                                ItemPriceActions actions, DiscountSheetContext context,
                                QWidget* parent = nullptr);
  ~CreateDiscountItemBottomSheet() override;

  // Shows the sheet titled "Create discount item"; it closes itself.
  static QCoro::Task<> show(QWidget* context, Product product, std::optional<QString> approvedById,
                            ItemPriceActions actions, DiscountSheetContext session);

  // The line's unit price before any manual price, and with its manual price first (none
  // with sizes but no selected one), cents.
  static double basePriceOf(const Product& product, const PriceSession& session);
  static std::optional<double> currentPriceOf(const Product& product, const PriceSession& session);
  // The line with its (or its selected sizes') manual discount replaced.
  static Product withManualDiscount(Product product, const std::optional<DiscountModel>& discount);

  DiscountPriceFields& fields() const { return *fields_; }
  TextController& reason() const { return *reason_; }

 private:
  void focusField(std::optional<DiscountField> field);
  void onChangeType(bool isPercent);
  void onCreate();
  void onUpdateItem(const std::optional<DiscountModel>& discount);
  void close();
  void render();

  Product product_;
  std::optional<QString> approvedById_;
  ItemPriceActions actions_;
  DiscountSheetContext context_;
  DiscountPriceFields* fields_;
  TextController* reason_;
  DiscountOutlinedField* newPriceField_;
  DiscountOutlinedField* discountField_;
  DiscountOutlinedField* reasonField_;
  DiscountToggleSwitcher* toggle_;
  DiscountKeypad* keypad_;
};

}  // namespace zelmora
