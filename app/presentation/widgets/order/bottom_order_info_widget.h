#pragma once

// The older footer of the order column, kept for the table-order screen: the breakdown of a
// placed order in fixed rows (extra fee, discount, sub-total, tax, total) and the two buttons;
// the main one carries the count of ordered items. Stateless: setParams shows new figures.

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace zelmora {

class ButtonContainer;
class FitLabel;
class MoneyRow;
struct Order;
enum class Currency;

class BottomOrderInfoWidget : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    double subTotal = 0;
    double total = 0;
    double tax = 0;
    std::int64_t itemCount = 0;
    std::optional<double> extraFee;
    std::optional<double> discount;
    bool taxIncluded = false;  // the tax is part of the rows above, not added
    bool isMainDisabled = false;
    bool isSecondDisabled = false;
    QString mainTitle;
    QString secondTitle;
    std::function<void()> onSecondTap;
    std::function<void()> onMainTap;
  };

  // The summary rows of a table's current order (none: zeros), laid out as on every other
  // summary; titles and actions are left empty.
  static Params figuresOf(const std::optional<Order>& order, bool pricesIncludeTax,
                          Currency currency);

  explicit BottomOrderInfoWidget(Params params, QWidget* parent = nullptr);
  void setParams(Params params);

  MoneyRow* extraFeeRow() const { return extraFee_; }
  MoneyRow* discountRow() const { return discount_; }
  MoneyRow* subTotalRow() const { return subTotal_; }
  MoneyRow* taxRow() const { return tax_; }
  MoneyRow* totalRow() const { return total_; }
  ButtonContainer* mainButton() const { return main_; }
  ButtonContainer* secondButton() const { return second_; }
  QString countText() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();

  Params params_;
  QWidget* content_ = nullptr;
  MoneyRow* extraFee_ = nullptr;
  MoneyRow* discount_ = nullptr;
  MoneyRow* subTotal_ = nullptr;
  MoneyRow* tax_ = nullptr;
  MoneyRow* total_ = nullptr;
  ButtonContainer* main_ = nullptr;
  ButtonContainer* second_ = nullptr;
  FitLabel* count_ = nullptr;
};

}  // namespace zelmora
