#pragma once

// The shop's own customer attributes as the kit's form fields, two to a row: each shown
// definition becomes a field named "attr_<code>" on the given form, filled with the customer's
// stored value, checked as its kind says, and read back as the wire's attribute map.

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/customer.h"

namespace zelmora {

class FormState;

class CustomerDynamicAttributesForm : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::vector<CustomerAttributeDefinition> definitions;
    std::vector<DynamicSourcePreset> presets;
    std::optional<Customer> customer;
    FormState* form = nullptr;  // not owned
    bool enabled = true;
  };
  explicit CustomerDynamicAttributesForm(Options options, QWidget* parent = nullptr);

  // Code → wire value of the shown fields that hold a value.
  Json attributes() const;
  // The field widget built for a code; none for a definition not shown.
  QWidget* fieldWidget(const QString& code) const;

  // The stored value of an attribute: attributes, else the first detail, labelled when a label
  // is known; else the definition's default.
  static std::optional<Json> resolveInitialValue(const std::optional<Customer>& customer,
                                                 const CustomerAttributeDefinition& definition);
  // Code → wire value of the shown definitions; `field` gives a field's value by name, none
  // for a missing field (the inner none: a field without a value).
  using FieldLookup = std::function<std::optional<std::optional<Json>>(const QString& name)>;
  static Json extractAttributes(const std::vector<CustomerAttributeDefinition>& definitions,
                                const std::vector<DynamicSourcePreset>& presets,
                                const FieldLookup& field);

 private:
  QWidget* build(const CustomerAttributeDefinition& definition);

  Options options_;
  QHash<QString, QWidget*> widgets_;
  QHash<QString, std::function<std::optional<Json>()>> readers_;
};

}  // namespace zelmora
