#pragma once

// The returned quantity of every inventory-tracked linked product of a bundle line, one stepper
// each, grouped (group names are not shown). Each change is reported as the whole new list of
// groups, capped at what the line consumed; a value below 0 is dropped. The owner passes the
// reported list back in to show it.

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

#include "app/data/models/order_item.h"

namespace zelmora {

class RefundQuantityInput;

class RefundIngredientLinkedGroupWidget : public QWidget {
  Q_OBJECT

 public:
  using OnChange = std::function<void(std::vector<OrderLinkedProductGroup>)>;

  RefundIngredientLinkedGroupWidget(std::vector<OrderLinkedProductGroup> linkedProductGroups,
                                    std::int64_t quantity, OnChange onChange,
                                    QWidget* parent = nullptr);

  // The owner's new groups and multiplier; steppers of the same products stay.
  void setLinkedProductGroups(std::vector<OrderLinkedProductGroup> groups, std::int64_t quantity);

  // The stepper of a product ("" for an absent id), or none when it is not shown.
  RefundQuantityInput* inputFor(const QString& groupId, const QString& productId) const;

 private:
  void rebuild();
  void changed(const QString& groupId, const QString& productId, int value);

  std::vector<OrderLinkedProductGroup> groups_;
  std::int64_t quantity_;
  OnChange onChange_;
  std::vector<std::vector<QString>> shape_;  // the shown product ids by group
  QWidget* list_ = nullptr;
};

}  // namespace zelmora
