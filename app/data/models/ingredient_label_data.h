#pragma once

// What the inventory's material screen hands over for one sticker of a stock material.

#include <QtCore/QString>

#include <optional>

namespace zelmora {

struct IngredientLabelData {
  QString name;  // empty when the material has none
  QString sku;   // trimmed
  // The purchase unit's name, else its code, else the material's purchase measure code.
  std::optional<QString> measure;
  // Carried for the screen; not printed.
  double costPerUnit = 0;
  double warningStock = 0;

  bool operator==(const IngredientLabelData&) const = default;
};

enum class IngredientLabelPrintMode { qr, barcode };

}  // namespace zelmora
