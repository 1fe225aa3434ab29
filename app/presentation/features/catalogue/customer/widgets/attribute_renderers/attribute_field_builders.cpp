// The fields each attribute renderer builds: the kit's form fields over the value rules.
#include <QtWidgets/QBoxLayout>

#include "app/basekit/form_state.h"
#include "app/common/json/json_codec.h"
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/attribute_field_renderer.h"
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/attribute_values.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace av = attribute_values;

namespace {

// Turns an attribute definition and its stored JSON into a form field plus a reader closure. Apart
// from the hidden type, each build resolves the stored value through its renderer, creates a field
// tied to context.form, and returns the widget with a function that reads the live state as
// optional JSON. Choice fields hold positions in an option list instead of the option values, so
// one list has to serve the items, the initial choice and the reader. The field readers hold raw
// pointers to the field or its state, so they may run only while that object lives.
bool requiredOf(const CustomerAttributeDefinition& d) {
  return d.validationConfig && d.validationConfig->required.value_or(false);
}

// Empty when the definition names no component, so the comparisons with "phone" and "checkbox"
// fail and the text field or the switch is built.
QString componentName(const CustomerAttributeDefinition& d) {
  return d.displayConfig ? d.displayConfig->component.value_or(QString()) : QString();
}

QString placeholderText(const CustomerAttributeDefinition& d) {
  return d.displayConfig ? d.displayConfig->placeholder.value_or(QString()) : QString();
}

// The position of the first option that holds `value`.
std::optional<int> indexOfOption(const std::vector<AttributeStaticOption>& options,
                                 const Json& value) {
  // The first match wins: if options 1 and 3 both match the value, 1 is returned.
  for (std::size_t i = 0; i < options.size(); ++i)
    if (av::optionMatches(options[i], value)) return static_cast<int>(i);
  return std::nullopt;
}

// Keys each item by its position, as an option's value is JSON and may be absent. Options labelled
// A and B become items 0 and 1, and the readers turn the position back into the value.
std::vector<ChoiceItem<int>> choiceItems(const std::vector<AttributeStaticOption>& options) {
  std::vector<ChoiceItem<int>> items;
  for (std::size_t i = 0; i < options.size(); ++i)
    items.push_back({static_cast<int>(i), options[i].label});
  return items;
}

// A JSON string is taken unquoted, as it stands; any other value, none included, is left to
// av::textOf.
std::optional<QString> textOfValue(const std::optional<Json>& value) {
  if (value && value->is_string()) return QString::fromStdString(value->get<std::string>());
  return av::textOf(value);
}

// What a text field holds, as the wire's text.
std::function<std::optional<Json>()> readText(const FormFieldState<std::optional<QString>>* state) {
  // Looks at the state when called, not when made, so it gives the latest text. An unset field
  // reads as none, but text that was set to empty still reads as an empty JSON string.
  return [state]() -> std::optional<Json> {
    if (!state->value()) return std::nullopt;
    return Json(state->value()->toStdString());
  };
}

// A text or number field: its kind's checks, the first failure shown.
SingleTextField* textField(const AttributeFieldContext& context,
                           const CustomerAttributeDefinition& d, bool enabled,
                           const std::optional<Json>& initial) {
  // Copied into the validator below, which runs after this function has returned. An unset field
  // is checked as empty text, so the two give the same failure.
  const auto checks = av::textChecks(d);
  return new SingleTextField({.name = av::fieldName(d.code),
                              .label = d.label,
                              .enabled = enabled,
                              .initialValue = textOfValue(initial),
                              .isRequired = requiredOf(d),
                              .maxLines = av::isFullWidth(d) ? 3 : 1,
                              .placeholder = placeholderText(d),
                              .validator =
                                  [checks](const std::optional<QString>& v) {
                                    return av::firstFailure(checks, v.value_or(QString()));
                                  },
                              .form = context.form},
                             context.parent);
}

// A yes/no value has no check; its state is a plain flag on the form.
class FlagState : public FormFieldState<bool> {
 public:
  using FormFieldState<bool>::FormFieldState;
};

}  // namespace

AttributeField StringAttributeFieldRenderer::build(const AttributeFieldContext& context,
                                                   const CustomerAttributeDefinition& d,
                                                   bool enabled,
                                                   const std::vector<DynamicSourcePreset>& presets,
                                                   const std::optional<Json>& stored) const {
  const auto initial = resolveFieldValue(d, presets, stored);
  // An exact, case-sensitive match: a missing or other component name gets the plain text field.
  if (componentName(d) != u"phone"_s) {
    auto* field = textField(context, d, enabled, initial);
    return {field, readText(&field->state())};
  }
  const auto checks = av::textChecks(d);
  auto* field = new PhoneNumberField({.isRequired = requiredOf(d),
                                      .name = av::fieldName(d.code),
                                      .placeholder = placeholderText(d),
                                      .label = d.label,
                                      .validator =
                                          [checks](const std::optional<QString>& v) {
                                            return av::firstFailure(checks, v.value_or(QString()));
                                          },
                                      .enabled = enabled,
                                      .initialValue = textOfValue(initial),
                                      .form = context.form},
                                     context.parent);
  return {field, readText(&field->state())};
}

// Uses the text field, so the reader hands over what was typed as a JSON string: typing 12 reads
// as "12", not as the number 12.
AttributeField NumberAttributeFieldRenderer::build(const AttributeFieldContext& context,
                                                   const CustomerAttributeDefinition& d,
                                                   bool enabled,
                                                   const std::vector<DynamicSourcePreset>& presets,
                                                   const std::optional<Json>& stored) const {
  auto* field = textField(context, d, enabled, resolveFieldValue(d, presets, stored));
  return {field, readText(&field->state())};
}

// The FlagState holds the value and the toggle only mirrors it. Clicks and keys change the state,
// and its valueChanged signal brings the toggle back in line.
AttributeField BooleanAttributeFieldRenderer::build(const AttributeFieldContext& context,
                                                    const CustomerAttributeDefinition& d,
                                                    bool enabled,
                                                    const std::vector<DynamicSourcePreset>& presets,
                                                    const std::optional<Json>& stored) const {
  const QString name = av::fieldName(d.code);
  auto* row = new QWidget(context.parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* state = new FlagState(name, av::booleanOf(resolveFieldValue(d, presets, stored)), {},
                              AutovalidateMode::disabled, {}, row);
  state->attach(context.form);
  state->setEnabled(enabled);
  // The state's own enabled flag decides, so a change reported while it is disabled is dropped.
  auto onChanged = [state](bool value) {
    if (state->isEnabled()) state->didChange(value);
  };
  const bool checkbox = componentName(d) == u"checkbox"_s;
  QWidget* toggle = nullptr;
  if (checkbox) {
    auto* box = new CheckBoxWidget(state->value(), onChanged, row);
    // Redraws the box when the value changes by another way than a click, such as the keyboard
    // handler below. With the box as the context object, the connection ends when the box is
    // destroyed.
    QObject::connect(state, &FormFieldStateBase::valueChanged, box,
                     [box, state] { box->setValue(state->value()); });
    toggle = box;
  } else {
    auto* sw = new SwitchWidget(state->value(), onChanged, row);
    QObject::connect(state, &FormFieldStateBase::valueChanged, sw,
                     [sw, state] { sw->setValue(state->value()); });
    toggle = sw;
  }
  // Flips the state and not the toggle: from true, didChange gets false, and the valueChanged
  // connection above then updates the picture. Without that connection the toggle would go on
  // showing the old value.
  activateByKeyboard(toggle, [state] {
    if (state->isEnabled()) state->didChange(!state->value());
  });
  // Comes after activateByKeyboard, so whatever focus policy that leaves, a disabled toggle cannot
  // take focus.
  if (!enabled) toggle->setFocusPolicy(Qt::NoFocus);
  toggle->setObjectName(name);
  toggle->setAccessibleName(d.label);
  toggle->setEnabled(enabled);
  // Made without a parent; addLayout hands it over to the row's layout, which both branches below
  // must do.
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(2);
  texts->addWidget(new ThemedLabel(d.label, TextRole::bodyMedium, row));
  if (d.description && !d.description->isEmpty()) {
    auto* description = new ThemedLabel(*d.description, TextRole::bodySmall, row);
    description->setObjectName(name + u"_description"_s);
    texts->addWidget(description);
  }
  // A checkbox leads and lines up with the top of the texts; a switch follows them, centred. The
  // stretch of 1 gives the texts the spare width, which pushes the switch to the far end.
  if (checkbox) {
    line->addWidget(toggle, 0, Qt::AlignTop);
    line->addLayout(texts, 1);
  } else {
    line->addLayout(texts, 1);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
  }
  // Never reads as none: a flag nobody touched still gives its starting true or false.
  return {row, [state]() -> std::optional<Json> { return Json(state->value()); }};
}

AttributeField DropdownAttributeFieldRenderer::build(
    const AttributeFieldContext& context, const CustomerAttributeDefinition& d, bool enabled,
    const std::vector<DynamicSourcePreset>& presets, const std::optional<Json>& stored) const {
  // Taken once and copied into the reader, so that position 2 means the same option in the items,
  // the initial choice and the value read back.
  const auto options = av::shownOptions(d, presets, stored);
  const auto initial = resolveFieldValue(d, presets, stored);
  const bool required = requiredOf(d);
  const QString requiredText = av::requiredMessage(d);
  std::optional<int> chosen;
  // A stored value that matches no shown option leaves the dropdown without a choice.
  if (initial) chosen = indexOfOption(options, *initial);
  auto* field = new DropdownField<int>(
      {.initialValue = chosen,
       .isRequired = required,
       .items = choiceItems(options),
       .name = av::fieldName(d.code),
       .label = d.label,
       .enabled = enabled && !options.empty(),
       .hint = placeholderText(d),
       .validator = [required,
                     requiredText](const std::optional<int>& v) -> std::optional<QString> {
         // Only asks whether something is chosen; the text was fetched beforehand because the
         // definition is not captured.
         if (required && !v) return requiredText;
         return std::nullopt;
       },
       .form = context.form},
      context.parent);
  return {field, [field, options]() -> std::optional<Json> {
            const auto index = field->state().value();
            // The range is checked before the cast, as a negative index would turn into a huge
            // unsigned one. With three options 0 to 2 pass and 3 reads as none. An option without
            // a value also reads as none.
            if (!index || *index < 0 || *index >= static_cast<int>(options.size()))
              return std::nullopt;
            return options[static_cast<std::size_t>(*index)].value;
          }};
}

AttributeField MultiSelectAttributeFieldRenderer::build(
    const AttributeFieldContext& context, const CustomerAttributeDefinition& d, bool enabled,
    const std::vector<DynamicSourcePreset>& presets, const std::optional<Json>& stored) const {
  const auto options = av::shownOptions(d, presets, stored);
  const auto initial = resolveFieldValue(d, presets, stored);
  const bool required = requiredOf(d);
  const QString requiredText = av::requiredMessage(d);
  const QString name = av::fieldName(d.code);
  QList<int> chosen;
  // Elements that match no option are skipped, and a value that is not an array selects nothing.
  // With options a, b, c, a stored ["a", "x", "c"] gives positions 0 and 2.
  if (initial && initial->is_array())
    for (const auto& element : *initial)
      if (auto index = indexOfOption(options, element)) chosen.append(*index);
  auto* column = new QWidget(context.parent);
  auto* lines = new QVBoxLayout(column);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->addWidget(new ThemedLabel(d.label, TextRole::bodyMedium, column));
  // An empty selection is passed as no initial value, not as an empty list.
  auto* field = new FilterChipGroup<int>(
      {.enabled = enabled && !options.empty(),
       .initialValue = chosen.isEmpty() ? std::nullopt : std::optional<QList<int>>(chosen),
       .name = name,
       .options = choiceItems(options),
       .validator = [required,
                     requiredText](const std::optional<QList<int>>& v) -> std::optional<QString> {
         if (required && (!v || v->isEmpty())) return requiredText;
         return std::nullopt;
       },
       .form = context.form},
      column);
  field->setObjectName(name);
  lines->addWidget(field);
  return {
      column, [field, options]() -> std::optional<Json> {
        const auto indexes = field->state().value();
        // No selection and an empty one both read as none, so clearing the last chip does not give
        // an empty array.
        if (!indexes || indexes->isEmpty()) return std::nullopt;
        Json out = Json::array();
        // Values follow the order in which the field holds its positions: 0 and 2 of a, b, c give
        // ["a", "c"]. A chosen option without a value is written as null, so it keeps its place in
        // the array.
        for (const int index : *indexes)
          if (index >= 0 && index < static_cast<int>(options.size()))
            out.push_back(options[static_cast<std::size_t>(index)].value.value_or(Json(nullptr)));
        return out;
      }};
}

// Makes no widget, so the caller must be ready for a null one. The reader keeps its own copy of
// the stored value and returns it as it came, without unwrapping.
AttributeField HiddenAttributeFieldRenderer::build(const AttributeFieldContext&,
                                                   const CustomerAttributeDefinition&, bool,
                                                   const std::vector<DynamicSourcePreset>&,
                                                   const std::optional<Json>& stored) const {
  return {nullptr, [stored] { return stored; }};
}

AttributeField DateTimeAttributeFieldRenderer::build(
    const AttributeFieldContext& context, const CustomerAttributeDefinition& d, bool enabled,
    const std::vector<DynamicSourcePreset>& presets, const std::optional<Json>& stored) const {
  std::optional<QDateTime> at;
  // The picker works in local time, so the parsed moment is converted first. A missing value or
  // one that does not parse leaves the field empty.
  if (const auto parsed = av::parseDateTime(resolveFieldValue(d, presets, stored)))
    at = parsed->toLocal().toQDateTime();
  const auto kind = av::pickerKind(d);
  // The bounds are taken once, now: "-7d" is seven days before the field was built.
  const auto first = av::earliestDate(d);
  const auto last = av::latestDate(d);
  // The picker gets whole local days, while the validator below gets the exact moments. With a
  // last moment of 15:00 today, today can still be picked and the time is left to dateFailure.
  auto day = [](const std::optional<DateTime>& bound) {
    return bound ? std::optional<QDate>(bound->toLocal().toQDateTime().date()) : std::nullopt;
  };
  auto* field = new DateTimeField(
      {.initialValue = at,
       .inputType = kind == av::PickerKind::time       ? DateInputType::time
                    : kind == av::PickerKind::dateTime ? DateInputType::both
                                                       : DateInputType::date,
       .isRequired = requiredOf(d),
       .name = av::fieldName(d.code),
       .label = d.label,
       .enabled = enabled,
       .format = av::dateFormat(d),
       .lastDate = day(last),
       .firstDate = day(first),
       .placeholder = placeholderText(d),
       .validator =
           [d, first, last](const std::optional<QDateTime>& v) {
             // Definition and bounds are copied in, since validation runs after build has
             // returned. An unset field reaches dateFailure as none.
             return av::dateFailure(d, v ? DateTime::fromQDateTime(*v) : std::nullopt, first, last);
           },
       .form = context.form},
      context.parent);
  // Gives ISO 8601 text whichever of the three input types is shown; an unset value, or one that
  // DateTime cannot take, reads as none.
  return {field, [field]() -> std::optional<Json> {
            const auto value = field->state().value();
            if (!value) return std::nullopt;
            const auto at = DateTime::fromQDateTime(*value);
            if (!at) return std::nullopt;
            return Json(at->toIso8601String());
          }};
}

}  // namespace zelmora
