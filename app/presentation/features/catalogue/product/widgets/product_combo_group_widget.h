#pragma once

// The groups of a combo: each group's header with its selection rule and its items as cards,
// two a row (one on a phone); a chosen item with option types shows its option panels. The section
// redraws when the state's group list is replaced and keeps the panels' open state across redraws.
// Cards are named "combo_<id>".

#include <memory>

#include "app/data/models/linked_product_group.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_view_parts.h"
#include "app/presentation/features/catalogue/product/widgets/product_topping_group_widget.h"

namespace zelmora {

class PanelOpenStates;
class ProductDetailBloc;

// "(Select 3 items - Max quantity per item 2)", or "(Select 3 items)" without a per-item
// limit, in the current language.
QString comboSelectionRule(const LinkedProductGroup& group);

// One combo item: its name, "+ extra" when it costs more, while chosen its option panels, and
// the stepper.
class ProductComboInputWidget : public LinkedItemCard {
  Q_OBJECT

 public:
  ProductComboInputWidget(std::shared_ptr<ProductDetailBloc> bloc, const LinkedProduct& item,
                          const LinkedProductGroup& group, bool groupFull,
                          std::shared_ptr<PanelOpenStates> openStates, QWidget* parent = nullptr);
};

class ProductComboGroupWidget : public LinkedGroupsView {
  Q_OBJECT

 public:
  explicit ProductComboGroupWidget(ProductDetailViewDeps deps, QWidget* parent = nullptr);

 protected:
  void redraw() override;

 private:
  std::shared_ptr<PanelOpenStates> openStates_;
};

}  // namespace zelmora
