#pragma once

// A material's stock figures in a warehouse, in one row: "In stock", "Requested", "Lost" and
// "Defective", each with its quantity.

#include <QtWidgets/QWidget>

#include <array>

#include "app/data/models/inventory/inventory_util.h"

namespace zelmora {

class ThemedLabel;

class TransactionQuantityWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TransactionQuantityWidget(QWidget* parent = nullptr);

  void setQuantities(const IngredientTransactionModel::Quantities& quantities);
  // The figures as shown, in order.
  QStringList texts() const;

 private:
  std::array<ThemedLabel*, 4> figures_{};
};

}  // namespace zelmora
