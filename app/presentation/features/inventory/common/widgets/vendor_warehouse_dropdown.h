#pragma once

// The source or destination field of a stock request: a required dropdown of the form whose
// taps open the warehouse/vendor sheet instead of its own list.

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/data/models/inventory/vendor_model.h"
#include "app/data/models/inventory/warehouse_model.h"
#include "app/presentation/kit/form/choice_fields.h"

namespace zelmora {

class FormState;

struct VendorWarehouseDropdownOptions {
  FormState* form = nullptr;
  QString fieldName;
  QString label;
  QString sheetTitle;
  std::vector<VendorModel> vendors;
  std::vector<WarehouseModel> warehouses;
  std::vector<QString> disabledIds;
  std::function<void(const QString& id)> onChanged;
  bool required = true;
};

class VendorWarehouseDropdown : public QWidget {
  Q_OBJECT

 public:
  using Options = VendorWarehouseDropdownOptions;
  explicit VendorWarehouseDropdown(Options options, QWidget* parent = nullptr);

  DropdownField<QString>* dropdown() const { return field_; }
  // The form field's value when it is a text.
  std::optional<QString> currentValue() const;
  // Opens the sheet as a tap does; nothing with both lists empty.
  void open();
  // A choice from the sheet: a new id becomes the field's value as a user change.
  void apply(const QString& id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Options options_;
  DropdownField<QString>* field_;
};

}  // namespace zelmora
