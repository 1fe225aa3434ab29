#pragma once

// The rules behind the shop's own customer attributes as form fields, without widgets: how a
// stored value is read into a field, how a field's value goes back on the wire, the checks
// with their messages, the date bounds from tokens, which definitions show and how they share
// the two columns.

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_fwd.h"
#include "app/data/models/customer.h"

namespace zelmora::attribute_values {

// "attr_" + code.
QString fieldName(const QString& code);
// A labelled value's "value", else its "label"; anything else as it is.
Json unwrap(const Json& value);
bool isLabelled(const Json& value);
// A value as text: texts as they are, numbers in their shortest form, none for null.
std::optional<QString> textOf(const std::optional<Json>& value);

// The options of a dropdown or multi-select: a dynamic type's preset (keys compared trimmed and
// upper-cased) when it has sample options, else the static ones.
std::vector<AttributeStaticOption> resolveOptions(const CustomerAttributeDefinition& definition,
                                                  const std::vector<DynamicSourcePreset>& presets);
// The option's value or label equals the raw value, directly or as text.
bool optionMatches(const AttributeStaticOption& option, const Json& raw);

// Each kind's reading of a stored value into its field and writing of a field's value for the
// wire; the renderers (attribute_field_renderer.h) pick them by the definition's type.
// Text and number fields: the unwrapped value as text.
std::optional<Json> textFieldValue(const std::optional<Json>& stored);
// The text trimmed; none when empty.
std::optional<Json> textExtract(const std::optional<Json>& current);
// A number field: the value as text, a stored "1,234.50" shown as "1234.50" so that the value
// the shop holds passes the field's own numeric check (what is sent is the same number).
std::optional<Json> numberFieldValue(const std::optional<Json>& stored);
// Separators removed; an integer without a fraction; unparsable text as that text.
std::optional<Json> numberExtract(const std::optional<Json>& current);
// The matching option's value, else the unwrapped value; none when absent.
std::optional<Json> dropdownFieldValue(const std::vector<AttributeStaticOption>& options,
                                       const std::optional<Json>& stored);
// A labelled value: the matching option's value and label.
std::optional<Json> dropdownExtract(const std::vector<AttributeStaticOption>& options,
                                    const std::optional<Json>& current);
std::optional<Json> multiSelectFieldValue(const std::vector<AttributeStaticOption>& options,
                                          const std::optional<Json>& stored);
std::optional<Json> multiSelectExtract(const std::vector<AttributeStaticOption>& options,
                                       const std::optional<Json>& current);
// The ISO-8601 text of the parsed date; none when it does not parse.
std::optional<Json> dateFieldValue(const std::optional<Json>& stored);
// The labelled value by type and zone flag; a value that does not parse is sent unchanged.
std::optional<Json> dateExtract(const CustomerAttributeDefinition& definition,
                                const std::optional<Json>& current);
// A dropdown's or multi-select's options with one appended for each stored value they no
// longer offer (labelled with the stored label when there is one).
std::vector<AttributeStaticOption> shownOptions(const CustomerAttributeDefinition& definition,
                                                const std::vector<DynamicSourcePreset>& presets,
                                                const std::optional<Json>& stored);
// true for true, "true" or 1.
bool booleanOf(const std::optional<Json>& stored);

// The required check's message: the definition's own, else the common one.
QString requiredMessage(const CustomerAttributeDefinition& definition);
// A text field's checks in order; the first failure's message shows.
using TextCheck = std::function<std::optional<QString>(const QString& text)>;
std::vector<TextCheck> textChecks(const CustomerAttributeDefinition& definition);
std::optional<QString> firstFailure(const std::vector<TextCheck>& checks, const QString& text);

// Date fields.
enum class PickerKind { date, time, dateTime };
PickerKind pickerKind(const CustomerAttributeDefinition& definition);
QString dateFormat(const CustomerAttributeDefinition& definition);
std::optional<DateTime> parseDateTime(const std::optional<Json>& stored);
// "today", "end_of_week", "-7d", "+1m" (months) ... or ISO-8601, from the clock's now.
std::optional<DateTime> boundaryDate(const std::optional<QString>& text);
std::optional<DateTime> earliestDate(const CustomerAttributeDefinition& definition);
std::optional<DateTime> latestDate(const CustomerAttributeDefinition& definition);
// Required, then the two bounds: the given ones, taken when the field was built; the two-argument
// form takes them now.
std::optional<QString> dateFailure(const CustomerAttributeDefinition& definition,
                                   const std::optional<DateTime>& value,
                                   const std::optional<DateTime>& earliest,
                                   const std::optional<DateTime>& latest);
std::optional<QString> dateFailure(const CustomerAttributeDefinition& definition,
                                   const std::optional<DateTime>& value);

// The form: the definitions shown, in position order; whether one takes a whole row; the rows
// of the two-column layout (indexes into the shown list).
std::vector<CustomerAttributeDefinition> visibleDefinitions(
    const std::vector<CustomerAttributeDefinition>& definitions);
bool isFullWidth(const CustomerAttributeDefinition& definition);
struct AttributeRow {
  int left = 0;
  std::optional<int> right;
  bool full = false;
  bool operator==(const AttributeRow&) const = default;
};
std::vector<AttributeRow> layoutRows(const std::vector<bool>& fullWidth);

// The stored value of an attribute: attributes, else the first detail, labelled when a label is
// known; else the definition's default.
std::optional<Json> resolveInitialValue(const std::optional<Customer>& customer,
                                        const CustomerAttributeDefinition& definition);
// Whether the form leaves a definition out (hidden by type or by component).
bool isHidden(const CustomerAttributeDefinition& definition);

}  // namespace zelmora::attribute_values
