#pragma once

// One renderer per kind of shop-defined customer attribute: how it builds its form field, reads
// a stored value into it and writes the field's value for the wire. The factory picks the
// renderer by the definition's type, text for a missing or unknown one. Renderers hold no
// state; the value rules they apply live in attribute_values.h.

#include <functional>
#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/customer.h"

class QWidget;

namespace zelmora {

class FormState;

// Where a field is built: its parent and the form that holds its state.
struct AttributeFieldContext {
  QWidget* parent = nullptr;
  FormState* form = nullptr;
};

// A built field: the widget placed in the layout, and its current value as the form holds it
// (none without a value).
struct AttributeField {
  QWidget* widget = nullptr;
  std::function<std::optional<Json>()> value;
};

class AttributeFieldRenderer {
 public:
  virtual ~AttributeFieldRenderer() = default;

  virtual AttributeField build(const AttributeFieldContext& context,
                               const CustomerAttributeDefinition& definition, bool enabled,
                               const std::vector<DynamicSourcePreset>& presets,
                               const std::optional<Json>& stored) const = 0;
  // The value the field holds for a stored value; the unwrapped value here.
  virtual std::optional<Json> resolveFieldValue(const CustomerAttributeDefinition& definition,
                                                const std::vector<DynamicSourcePreset>& presets,
                                                const std::optional<Json>& stored) const;
  // The value for the wire, none to leave the attribute out.
  virtual std::optional<Json> extractValue(const CustomerAttributeDefinition& definition,
                                           const std::vector<DynamicSourcePreset>& presets,
                                           const std::optional<Json>& current) const = 0;
  virtual bool isFullWidth(const CustomerAttributeDefinition& definition) const;
};

// Components "phone", "textarea" (three lines, a whole row), "email" and "input".
class StringAttributeFieldRenderer final : public AttributeFieldRenderer {
 public:
  AttributeField build(const AttributeFieldContext& context,
                       const CustomerAttributeDefinition& definition, bool enabled,
                       const std::vector<DynamicSourcePreset>& presets,
                       const std::optional<Json>& stored) const override;
  std::optional<Json> resolveFieldValue(const CustomerAttributeDefinition& definition,
                                        const std::vector<DynamicSourcePreset>& presets,
                                        const std::optional<Json>& stored) const override;
  std::optional<Json> extractValue(const CustomerAttributeDefinition& definition,
                                   const std::vector<DynamicSourcePreset>& presets,
                                   const std::optional<Json>& current) const override;
  bool isFullWidth(const CustomerAttributeDefinition& definition) const override;
};

class NumberAttributeFieldRenderer final : public AttributeFieldRenderer {
 public:
  AttributeField build(const AttributeFieldContext& context,
                       const CustomerAttributeDefinition& definition, bool enabled,
                       const std::vector<DynamicSourcePreset>& presets,
                       const std::optional<Json>& stored) const override;
  std::optional<Json> resolveFieldValue(const CustomerAttributeDefinition& definition,
                                        const std::vector<DynamicSourcePreset>& presets,
                                        const std::optional<Json>& stored) const override;
  std::optional<Json> extractValue(const CustomerAttributeDefinition& definition,
                                   const std::vector<DynamicSourcePreset>& presets,
                                   const std::optional<Json>& current) const override;
};

// A check box for component "checkbox", else a label row with a switch; never validated.
class BooleanAttributeFieldRenderer final : public AttributeFieldRenderer {
 public:
  AttributeField build(const AttributeFieldContext& context,
                       const CustomerAttributeDefinition& definition, bool enabled,
                       const std::vector<DynamicSourcePreset>& presets,
                       const std::optional<Json>& stored) const override;
  std::optional<Json> resolveFieldValue(const CustomerAttributeDefinition& definition,
                                        const std::vector<DynamicSourcePreset>& presets,
                                        const std::optional<Json>& stored) const override;
  std::optional<Json> extractValue(const CustomerAttributeDefinition& definition,
                                   const std::vector<DynamicSourcePreset>& presets,
                                   const std::optional<Json>& current) const override;
};

// Static and dynamic drop-downs.
class DropdownAttributeFieldRenderer final : public AttributeFieldRenderer {
 public:
  AttributeField build(const AttributeFieldContext& context,
                       const CustomerAttributeDefinition& definition, bool enabled,
                       const std::vector<DynamicSourcePreset>& presets,
                       const std::optional<Json>& stored) const override;
  std::optional<Json> resolveFieldValue(const CustomerAttributeDefinition& definition,
                                        const std::vector<DynamicSourcePreset>& presets,
                                        const std::optional<Json>& stored) const override;
  std::optional<Json> extractValue(const CustomerAttributeDefinition& definition,
                                   const std::vector<DynamicSourcePreset>& presets,
                                   const std::optional<Json>& current) const override;
};

// Static and dynamic multi-selects, as chips.
class MultiSelectAttributeFieldRenderer final : public AttributeFieldRenderer {
 public:
  AttributeField build(const AttributeFieldContext& context,
                       const CustomerAttributeDefinition& definition, bool enabled,
                       const std::vector<DynamicSourcePreset>& presets,
                       const std::optional<Json>& stored) const override;
  std::optional<Json> resolveFieldValue(const CustomerAttributeDefinition& definition,
                                        const std::vector<DynamicSourcePreset>& presets,
                                        const std::optional<Json>& stored) const override;
  std::optional<Json> extractValue(const CustomerAttributeDefinition& definition,
                                   const std::vector<DynamicSourcePreset>& presets,
                                   const std::optional<Json>& current) const override;
};

// Never shown; its value goes back unchanged.
class HiddenAttributeFieldRenderer final : public AttributeFieldRenderer {
 public:
  AttributeField build(const AttributeFieldContext& context,
                       const CustomerAttributeDefinition& definition, bool enabled,
                       const std::vector<DynamicSourcePreset>& presets,
                       const std::optional<Json>& stored) const override;
  std::optional<Json> extractValue(const CustomerAttributeDefinition& definition,
                                   const std::vector<DynamicSourcePreset>& presets,
                                   const std::optional<Json>& current) const override;
};

// Date, time and date-time pickers with their bounds.
class DateTimeAttributeFieldRenderer final : public AttributeFieldRenderer {
 public:
  AttributeField build(const AttributeFieldContext& context,
                       const CustomerAttributeDefinition& definition, bool enabled,
                       const std::vector<DynamicSourcePreset>& presets,
                       const std::optional<Json>& stored) const override;
  std::optional<Json> resolveFieldValue(const CustomerAttributeDefinition& definition,
                                        const std::vector<DynamicSourcePreset>& presets,
                                        const std::optional<Json>& stored) const override;
  std::optional<Json> extractValue(const CustomerAttributeDefinition& definition,
                                   const std::vector<DynamicSourcePreset>& presets,
                                   const std::optional<Json>& current) const override;
};

class AttributeFieldRendererFactory {
 public:
  static const AttributeFieldRenderer& getRenderer(std::optional<AttributeTypeEnum> type);
  // The definition's renderer's reading of a stored value.
  static std::optional<Json> resolveFieldValue(const CustomerAttributeDefinition& definition,
                                               const std::optional<Json>& stored,
                                               const std::vector<DynamicSourcePreset>& presets);
};

}  // namespace zelmora
