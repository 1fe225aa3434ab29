#pragma once

// The "Add-ons" section of the product detail: every linked product group of the item under
// its header, its items as cards with a quantity stepper, two a row (one on a phone). It redraws
// when the state's group list is replaced. Cards are named "topping_<id>". Also the pieces the
// combo section shares with it.

#include <memory>
#include <vector>

#include "app/data/models/linked_product_group.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_view_parts.h"

class QVBoxLayout;

namespace zelmora {

class ProductDetailBloc;

// An add-on or combo item card: the name ("<kind>Name"), what the kind shows under it, then
// the stepper; on a phone the stepper sits beside the name at a fixed width, and what goes
// below (a combo item's option panels) follows under both. Tinted while chosen; dimmed and
// deaf, stepper included, while disabled. Named "<kind>_<id>".
class LinkedItemCard : public ItemCard {
  Q_OBJECT

 public:
  // The phone stepper's width in design units.
  static constexpr double kPhoneStepperWidth = 120;

  QuantityStepper* stepper() const { return stepper_; }

 protected:
  LinkedItemCard(const LinkedProduct& item, const QString& kind, QWidget* parent);
  void addPart(QWidget* part);
  // The stepper, then `below` (may be none): Tab reaches them in the order they read.
  void finish(const std::shared_ptr<ProductDetailBloc>& bloc, const LinkedProduct& item,
              const LinkedProductGroup& group, bool groupFull, QWidget* below = nullptr);

 private:
  QVBoxLayout* outer_;
  QVBoxLayout* column_;
  QuantityStepper* stepper_ = nullptr;
};

// One add-on: its name, its price (the list price struck after it while discounted).
class ToppingQtyInputWidget : public LinkedItemCard {
  Q_OBJECT

 public:
  ToppingQtyInputWidget(std::shared_ptr<ProductDetailBloc> bloc, const LinkedProduct& item,
                        const LinkedProductGroup& group, bool groupFull, QWidget* parent = nullptr);
};

// A section drawn from the state's linked product groups, redrawn when the list is replaced.
class LinkedGroupsView : public RedrawnView {
  Q_OBJECT

 protected:
  LinkedGroupsView(std::shared_ptr<ProductDetailBloc> bloc, const QString& name, QWidget* parent);
  // Draws now and on every replaced list; from the constructor of the view that draws.
  void follow();
  // The groups to draw; none when no group holds items.
  const std::vector<LinkedProductGroup>* groupsToDraw() const;

  std::shared_ptr<ProductDetailBloc> bloc_;
};

class ProductToppingGroupWidget : public LinkedGroupsView {
  Q_OBJECT

 public:
  explicit ProductToppingGroupWidget(std::shared_ptr<ProductDetailBloc> bloc,
                                     QWidget* parent = nullptr);

 protected:
  void redraw() override;
};

// The header of a group: its name and a red "* " when required.
std::vector<QWidget*> groupHeaderParts(const LinkedProductGroup& group);
// A group's header line ("groupHeader_<id>") over its cards, two a row ("group_<id>").
QWidget* linkedGroupBox(const LinkedProductGroup& group, const std::vector<QWidget*>& header,
                        const std::vector<QWidget*>& cards);

}  // namespace zelmora
