#pragma once

// The option types of a cart, order-edit or item-added line, flowing and wrapping 4 apart:
// "Sugar (50%), (Less ice)". Voided lines strike the texts and keep their colours.

#include <QtWidgets/QWidget>

#include <vector>

#include "app/data/models/order_item.h"

namespace zelmora {

class RunsLabel;

class ItemOptionTypeWidget : public QWidget {
  Q_OBJECT

 public:
  ItemOptionTypeWidget(std::vector<OrderOptionType> optionTypes, bool isDeleted,
                       QWidget* parent = nullptr);

  // One label per option type, in order.
  std::vector<RunsLabel*> items() const;
};

}  // namespace zelmora
