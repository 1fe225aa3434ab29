#pragma once

// The linked products of a line by group, flowing 4 apart: "Toppings Pearl (x2), Jelly Large
// (x1)". A group without linked products is left out, name included.

#include <QtWidgets/QWidget>

#include <vector>

#include "app/data/models/order_item.h"

namespace zelmora {

class RunsLabel;

class ItemLinkedProductGroupWidget : public QWidget {
  Q_OBJECT

 public:
  ItemLinkedProductGroupWidget(std::vector<OrderLinkedProductGroup> linkedProductGroups,
                               bool isDeleted, QWidget* parent = nullptr);

  std::vector<RunsLabel*> items() const;
};

}  // namespace zelmora
