#pragma once

// The option types of a table-order line, one per row 4 apart: "- Sugar: (50%), (Less ice)".
// Voided lines are struck through and label grey.

#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

#include "app/data/models/order_item.h"

namespace zelmora {

class RunsLabel;

class ItemOptionTypeVerticalWidget : public QWidget {
  Q_OBJECT

 public:
  ItemOptionTypeVerticalWidget(std::vector<OrderOptionType> optionTypes, bool isDeleted,
                               std::optional<double> fontSize = std::nullopt,
                               QWidget* parent = nullptr);

  std::vector<RunsLabel*> rows() const;
};

}  // namespace zelmora
