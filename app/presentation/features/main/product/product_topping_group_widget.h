#pragma once

// The "Add-ons" section of the product detail: every linked product group of the item under
// its header, its items as cards with a quantity stepper, two a row. It redraws when the
// state's group list is replaced. Cards are named "topping_<id>".

#include <memory>

#include "app/data/models/linked_product_group.h"
#include "app/presentation/features/main/product/product_detail_view_parts.h"

namespace zelmora {

class ProductDetailBloc;

// One add-on: its name, its price (the list price struck after it while discounted) and the
// stepper. Tinted while chosen; dimmed and deaf, stepper included, while disabled.
class ToppingQtyInputWidget : public ItemCard {
  Q_OBJECT

 public:
  ToppingQtyInputWidget(std::shared_ptr<ProductDetailBloc> bloc, const LinkedProduct& item,
                        const LinkedProductGroup& group, bool groupFull, QWidget* parent = nullptr);

  QuantityStepper* stepper() const { return stepper_; }

 private:
  QuantityStepper* stepper_;
};

class ProductToppingGroupWidget : public RedrawnView {
  Q_OBJECT

 public:
  explicit ProductToppingGroupWidget(std::shared_ptr<ProductDetailBloc> bloc,
                                     QWidget* parent = nullptr);

 protected:
  void redraw() override;

 private:
  std::shared_ptr<ProductDetailBloc> bloc_;
};

// Groups that show anything: some group holds items.
bool anyLinkedProducts(const std::vector<LinkedProductGroup>& groups);

// The header of a group: its name and a red "* " when required.
std::vector<QWidget*> groupHeaderParts(const LinkedProductGroup& group);

}  // namespace zelmora
