// The renderers' reading and writing of values, and the factory; their fields are built in
// attribute_field_builders.cpp.
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/attribute_field_renderer.h"

#include "app/common/json/json_codec.h"
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/attribute_values.h"

namespace zelmora {
namespace av = attribute_values;

// Carries attribute values both ways: resolveFieldValue turns stored JSON into what a field starts
// with, and extractValue turns a field's current JSON into the value to keep. Each renderer picks
// the av rule for its type and passes on only what that rule needs, the choice types first working
// out their options from the definition and the presets. The factory picks the renderer by
// attribute type, with text as the fallback. The renderers are shared constant objects, so
// whatever a call needs must come in as arguments.
std::optional<Json> AttributeFieldRenderer::resolveFieldValue(
    const CustomerAttributeDefinition&, const std::vector<DynamicSourcePreset>&,
    const std::optional<Json>& stored) const {
  if (!stored) return std::nullopt;
  return av::unwrap(*stored);
}

// The default for types that do not decide for themselves; the text renderer below does.
bool AttributeFieldRenderer::isFullWidth(const CustomerAttributeDefinition&) const {
  return false;
}

std::optional<Json> StringAttributeFieldRenderer::resolveFieldValue(
    const CustomerAttributeDefinition&, const std::vector<DynamicSourcePreset>&,
    const std::optional<Json>& stored) const {
  return av::textFieldValue(stored);
}

std::optional<Json> StringAttributeFieldRenderer::extractValue(
    const CustomerAttributeDefinition&, const std::vector<DynamicSourcePreset>&,
    const std::optional<Json>& current) const {
  return av::textExtract(current);
}

// The same test gives textField three lines instead of one, so a full-width field is also a taller
// one.
bool StringAttributeFieldRenderer::isFullWidth(const CustomerAttributeDefinition& d) const {
  return av::isFullWidth(d);
}

std::optional<Json> NumberAttributeFieldRenderer::resolveFieldValue(
    const CustomerAttributeDefinition&, const std::vector<DynamicSourcePreset>&,
    const std::optional<Json>& stored) const {
  return av::numberFieldValue(stored);
}

// The reader from this renderer's build passes typed text, so `current` can be the string "12" and
// not a number.
std::optional<Json> NumberAttributeFieldRenderer::extractValue(
    const CustomerAttributeDefinition&, const std::vector<DynamicSourcePreset>&,
    const std::optional<Json>& current) const {
  return av::numberExtract(current);
}

// Never none, even with nothing stored, so the flag always has a definite state to start from.
std::optional<Json> BooleanAttributeFieldRenderer::resolveFieldValue(
    const CustomerAttributeDefinition&, const std::vector<DynamicSourcePreset>&,
    const std::optional<Json>& stored) const {
  return Json(av::booleanOf(stored));
}

std::optional<Json> BooleanAttributeFieldRenderer::extractValue(
    const CustomerAttributeDefinition&, const std::vector<DynamicSourcePreset>&,
    const std::optional<Json>& current) const {
  return Json(av::booleanOf(current));
}

// The options are worked out afresh on each call, so reading and writing one attribute need the
// same presets. The builder then looks the result up among the shown options, a list that also
// depends on the stored value.
std::optional<Json> DropdownAttributeFieldRenderer::resolveFieldValue(
    const CustomerAttributeDefinition& d, const std::vector<DynamicSourcePreset>& presets,
    const std::optional<Json>& stored) const {
  return av::dropdownFieldValue(av::resolveOptions(d, presets), stored);
}

std::optional<Json> DropdownAttributeFieldRenderer::extractValue(
    const CustomerAttributeDefinition& d, const std::vector<DynamicSourcePreset>& presets,
    const std::optional<Json>& current) const {
  return av::dropdownExtract(av::resolveOptions(d, presets), current);
}

std::optional<Json> MultiSelectAttributeFieldRenderer::resolveFieldValue(
    const CustomerAttributeDefinition& d, const std::vector<DynamicSourcePreset>& presets,
    const std::optional<Json>& stored) const {
  return av::multiSelectFieldValue(av::resolveOptions(d, presets), stored);
}

// With no chip chosen, the field's reader passes none here, not an empty array.
std::optional<Json> MultiSelectAttributeFieldRenderer::extractValue(
    const CustomerAttributeDefinition& d, const std::vector<DynamicSourcePreset>& presets,
    const std::optional<Json>& current) const {
  return av::multiSelectExtract(av::resolveOptions(d, presets), current);
}

// Passes the value through untouched, none included. As the hidden reader returns what was stored,
// the attribute comes out as it went in.
std::optional<Json> HiddenAttributeFieldRenderer::extractValue(
    const CustomerAttributeDefinition&, const std::vector<DynamicSourcePreset>&,
    const std::optional<Json>& current) const {
  return current;
}

std::optional<Json> DateTimeAttributeFieldRenderer::resolveFieldValue(
    const CustomerAttributeDefinition&, const std::vector<DynamicSourcePreset>&,
    const std::optional<Json>& stored) const {
  return av::dateFieldValue(stored);
}

// Takes the definition, which reading a date does not: the field's reader passes full ISO 8601
// text even when only a day or a time was picked.
std::optional<Json> DateTimeAttributeFieldRenderer::extractValue(
    const CustomerAttributeDefinition& d, const std::vector<DynamicSourcePreset>&,
    const std::optional<Json>& current) const {
  return av::dateExtract(d, current);
}

const AttributeFieldRenderer& AttributeFieldRendererFactory::getRenderer(
    std::optional<AttributeTypeEnum> type) {
  // Created on the first call and kept until the program ends, so the returned reference stays
  // valid and the caller owns nothing.
  static const StringAttributeFieldRenderer text;
  static const NumberAttributeFieldRenderer number;
  static const BooleanAttributeFieldRenderer boolean;
  static const DropdownAttributeFieldRenderer dropdown;
  static const MultiSelectAttributeFieldRenderer multiSelect;
  static const HiddenAttributeFieldRenderer hidden;
  static const DateTimeAttributeFieldRenderer dateTime;
  // An attribute without a type is handled as text.
  if (!type) return text;
  switch (*type) {
    case AttributeTypeEnum::number:
      return number;
    case AttributeTypeEnum::boolean:
      return boolean;
    // Static and dynamic kinds share a renderer, because it gets both the definition and the
    // presets when it works out the options.
    case AttributeTypeEnum::staticDropdown:
    case AttributeTypeEnum::dynamicDropdown:
      return dropdown;
    case AttributeTypeEnum::staticMultiSelect:
    case AttributeTypeEnum::dynamicMultiSelect:
      return multiSelect;
    case AttributeTypeEnum::hidden:
      return hidden;
    case AttributeTypeEnum::date:
    case AttributeTypeEnum::time:
    case AttributeTypeEnum::datetime:
      return dateTime;
    // Leaves the switch for the text renderer below. There is no default case, so a value not
    // listed here ends up there too.
    case AttributeTypeEnum::string:
      break;
  }
  return text;
}

// Saves the caller from picking a renderer. Mind the order: `stored` comes before `presets` here,
// the other way round from the renderer's own method.
std::optional<Json> AttributeFieldRendererFactory::resolveFieldValue(
    const CustomerAttributeDefinition& definition, const std::optional<Json>& stored,
    const std::vector<DynamicSourcePreset>& presets) {
  return getRenderer(definition.type).resolveFieldValue(definition, presets, stored);
}

}  // namespace zelmora
