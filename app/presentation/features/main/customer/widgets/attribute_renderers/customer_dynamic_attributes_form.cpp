/*
 * Builds one form control for each visible attribute definition of a customer and reads the
 * entered values back as JSON. The constructor calls build() for each definition, then places the
 * results in rows of one or two columns. build() works out the starting value, picks a control by
 * attribute type, ties it to the shared FormState and stores a reader under the definition's code.
 * attributes() later runs those readers, so what is sent comes from the live field states and not
 * from a copy kept here.
 */
#include "app/presentation/features/main/customer/widgets/attribute_renderers/customer_dynamic_attributes_form.h"

#include <QtWidgets/QBoxLayout>

#include "app/basekit/form_state.h"
#include "app/common/json/json_codec.h"
#include "app/presentation/features/main/customer/widgets/attribute_renderers/attribute_values.h"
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

constexpr int kColumnGap = 12;
constexpr int kRowGap = 16;

bool isRequired(const CustomerAttributeDefinition& d) {
  // A definition without a validation config, or with the flag unset, counts as optional.
  return d.validationConfig && d.validationConfig->required.value_or(false);
}

QString componentOf(const CustomerAttributeDefinition& d) {
  // No component gives an empty string, which equals neither "switch" nor "phone", so the default
  // control of the type is used.
  return d.displayConfig ? d.displayConfig->component.value_or(QString()) : QString();
}

QString placeholderOf(const CustomerAttributeDefinition& d) {
  return d.displayConfig ? d.displayConfig->placeholder.value_or(QString()) : QString();
}

bool isChoice(AttributeTypeEnum type, bool multi) {
  // `multi` picks which pair of types is tested. The static and dynamic variants of a pair get the
  // same control; where their options come from is left to shownOptions.
  return multi ? type == AttributeTypeEnum::staticMultiSelect ||
                     type == AttributeTypeEnum::dynamicMultiSelect
               : type == AttributeTypeEnum::staticDropdown ||
                     type == AttributeTypeEnum::dynamicDropdown;
}

// The position of the first option that holds `value`.
std::optional<int> optionIndex(const std::vector<AttributeStaticOption>& options,
                               const Json& value) {
  // When two options match the same value the earlier one wins, so a stored value selects one
  // entry at most.
  for (std::size_t i = 0; i < options.size(); ++i)
    if (av::optionMatches(options[i], value)) return static_cast<int>(i);
  return std::nullopt;
}

// What a text field holds, as the wire's text.
std::function<std::optional<Json>()> textReader(
    const FormFieldState<std::optional<QString>>* state) {
  // Captures the field's state by pointer, so the reader may run only while the field lives. None
  // comes back only when the state holds no value: a state holding an empty text is read as an
  // empty JSON string.
  return [state]() -> std::optional<Json> {
    if (!state->value()) return std::nullopt;
    return Json(state->value()->toStdString());
  };
}

// A yes/no value has no check; its state is a plain flag on the form.
class FlagState : public FormFieldState<bool> {
 public:
  using FormFieldState<bool>::FormFieldState;
};

}  // namespace

CustomerDynamicAttributesForm::CustomerDynamicAttributesForm(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(u"customerDynamicAttributesForm"_s);
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(kRowGap);
  const auto shown = av::visibleDefinitions(options_.definitions);
  // `full` and `built` are filled in step: index i in both stands for the same shown definition.
  // The row positions worked out from `full` are used directly as indexes into `built`, so a
  // definition must never be added to one list alone.
  std::vector<bool> full;
  std::vector<QWidget*> built;
  for (const auto& d : shown) {
    full.push_back(av::isFullWidth(d));
    built.push_back(build(d));
  }
  for (const auto& row : av::layoutRows(full)) {
    auto* line = new QHBoxLayout;
    line->setSpacing(kColumnGap);
    // Equal stretch gives both halves the same width. Top alignment keeps a short control level
    // with a taller neighbour, for example when an error line grows under one of them.
    line->addWidget(built[static_cast<std::size_t>(row.left)], 1, Qt::AlignTop);
    if (row.right)
      line->addWidget(built[static_cast<std::size_t>(*row.right)], 1, Qt::AlignTop);
    else if (!row.full)
      line->addWidget(new QWidget(this), 1);  // the empty right half, the gap kept
    rows->addLayout(line);
  }
  // Takes up the spare height, so the rows stay together at the top instead of spreading out.
  rows->addStretch(1);
}

// Makes the control for one definition and enters it in readers_ and widgets_ under its code. Both
// maps replace an existing entry, so codes must be unique within the definitions: with a repeated
// code only the last control would be read.
QWidget* CustomerDynamicAttributesForm::build(const CustomerAttributeDefinition& d) {
  const QString name = av::fieldName(d.code);
  const auto stored = av::resolveInitialValue(options_.customer, d);
  const auto initial = av::fieldValue(d, options_.presets, stored);
  // A definition without a type is handled as a string and ends in the text branch.
  const auto type = d.type.value_or(AttributeTypeEnum::string);
  FormState* form = options_.form;
  const bool enabled = options_.enabled;
  QWidget* widget = nullptr;

  if (type == AttributeTypeEnum::boolean) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The state is the single holder of the flag and the toggle only mirrors it. A tap goes
    // through onChanged to didChange, and valueChanged then sets the toggle, so a change made from
    // elsewhere shows up as well.
    auto* state =
        new FlagState(name, av::booleanOf(initial), {}, AutovalidateMode::disabled, {}, row);
    state->attach(form);
    state->setEnabled(enabled);
    auto onChanged = [state](bool value) {
      if (state->isEnabled()) state->didChange(value);
    };
    QWidget* toggle = nullptr;
    if (componentOf(d) == u"switch"_s) {
      auto* sw = new SwitchWidget(state->value(), onChanged, row);
      QObject::connect(state, &FormFieldStateBase::valueChanged, sw,
                       [sw, state] { sw->setValue(state->value()); });
      toggle = sw;
    } else {
      auto* box = new CheckBoxWidget(state->value(), onChanged, row);
      QObject::connect(state, &FormFieldStateBase::valueChanged, box,
                       [box, state] { box->setValue(state->value()); });
      toggle = box;
    }
    // The keyboard flips the state, not the toggle; the toggle follows through the valueChanged
    // connection above.
    activateByKeyboard(toggle, [state] {
      if (state->isEnabled()) state->didChange(!state->value());
    });
    // Placed after activateByKeyboard so that this focus policy is the one that stays: a disabled
    // toggle is skipped when tabbing.
    if (!enabled) toggle->setFocusPolicy(Qt::NoFocus);
    toggle->setObjectName(name);
    toggle->setAccessibleName(d.label);
    toggle->setEnabled(enabled);
    auto* label = new ThemedLabel(d.label, TextRole::bodyMedium, row);
    // A switch sits at the far end behind its stretched label, while a checkbox leads its label.
    if (componentOf(d) == u"switch"_s) {
      line->addWidget(label, 1);
      line->addWidget(toggle);
    } else {
      line->addWidget(toggle);
      line->addWidget(label, 1);
    }
    // A flag has no empty state: an untouched toggle is read as its current true or false, whereas
    // the other readers can give none.
    readers_.insert(d.code, [state]() -> std::optional<Json> { return Json(state->value()); });
    widget = row;
  } else if (isChoice(type, false) || isChoice(type, true)) {
    // The choice fields work with positions in this list, not with the option values, which are
    // free-form JSON. For values "a", "b", "c" and a starting value "b", the field starts at 1 and
    // its reader returns options[1].value. Each reader keeps its own copy of the list, so the
    // positions go on meaning the same options after build() returns.
    const auto options = av::shownOptions(d, options_.presets, stored);
    std::vector<ChoiceItem<int>> items;
    for (std::size_t i = 0; i < options.size(); ++i)
      items.push_back({static_cast<int>(i), options[i].label});
    // With nothing to choose from the field is disabled even when the form is enabled.
    const bool canChoose = enabled && !options.empty();
    const bool required = isRequired(d);
    const QString requiredText = av::requiredMessage(d);
    if (isChoice(type, false)) {
      // Stays none when there is no starting value or no shown option matches it; the dropdown
      // then opens with nothing selected.
      std::optional<int> chosen;
      if (initial) chosen = optionIndex(options, *initial);
      auto* field = new DropdownField<int>(
          {.initialValue = chosen,
           .isRequired = required,
           .items = items,
           .name = name,
           .label = d.label,
           .enabled = canChoose,
           .hint = placeholderOf(d),
           .validator = [required,
                         requiredText](const std::optional<int>& v) -> std::optional<QString> {
             if (required && !v) return requiredText;
             return std::nullopt;
           },
           .form = form},
          this);
      readers_.insert(d.code, [field, options]() -> std::optional<Json> {
        const auto index = field->state().value();
        // An index outside the list is read as no choice. An option that itself carries no value
        // also comes back as none.
        if (!index || *index < 0 || *index >= static_cast<int>(options.size())) return std::nullopt;
        return options[static_cast<std::size_t>(*index)].value;
      });
      widget = field;
    } else {
      // Only a JSON array can preselect chips. Elements that match no option are skipped and the
      // array's order is kept: options "a", "b", "c" with a starting ["c", "x", "a"] give {2, 0}.
      QList<int> chosen;
      if (initial && initial->is_array())
        for (const auto& element : *initial)
          if (auto index = optionIndex(options, element)) chosen.append(*index);
      auto* column = new QWidget(this);
      auto* lines = new QVBoxLayout(column);
      lines->setContentsMargins(0, 0, 0, 0);
      lines->addWidget(new ThemedLabel(d.label, TextRole::bodyMedium, column));
      // An empty selection is passed as none, so the field starts unset; the validator and the
      // reader treat none and an empty list alike.
      auto* field = new FilterChipGroup<int>(
          {.enabled = canChoose,
           .initialValue = chosen.isEmpty() ? std::nullopt : std::optional<QList<int>>(chosen),
           .name = name,
           .options = items,
           .validator = [required, requiredText](
                            const std::optional<QList<int>>& v) -> std::optional<QString> {
             if (required && (!v || v->isEmpty())) return requiredText;
             return std::nullopt;
           },
           .form = form},
          column);
      field->setObjectName(name);
      lines->addWidget(field);
      readers_.insert(d.code, [field, options]() -> std::optional<Json> {
        const auto indexes = field->state().value();
        if (!indexes || indexes->isEmpty()) return std::nullopt;
        Json out = Json::array();
        // An option without a value is written as JSON null, so the array keeps one element for
        // each chosen chip.
        for (const int index : *indexes)
          if (index >= 0 && index < static_cast<int>(options.size()))
            out.push_back(options[static_cast<std::size_t>(index)].value.value_or(Json(nullptr)));
        return out;
      });
      widget = column;
    }
  } else if (type == AttributeTypeEnum::date || type == AttributeTypeEnum::time ||
             type == AttributeTypeEnum::datetime) {
    std::optional<QDateTime> at;
    // The picker works in local time, so the stored moment is converted before display. Text that
    // cannot be parsed leaves the field empty.
    if (const auto parsed = av::parseDateTime(initial)) at = parsed->toLocal().toQDateTime();
    // The picker's form follows pickerKind and not `type` directly; whatever is neither time nor
    // dateTime gets a plain date picker.
    const auto kind = av::pickerKind(d);
    // The limit is cut to a day only after conversion to local time. At UTC+7 a limit of 20:00 UTC
    // on the 31st is 03:00 on the 1st, so the 1st is the last day offered.
    const auto last = av::latestDate(d);
    auto* field = new DateTimeField(
        {.initialValue = at,
         .inputType = kind == av::PickerKind::time       ? DateInputType::time
                      : kind == av::PickerKind::dateTime ? DateInputType::both
                                                         : DateInputType::date,
         .isRequired = isRequired(d),
         .name = name,
         .label = d.label,
         .enabled = enabled,
         .format = av::dateFormat(d),
         .lastDate =
             last ? std::optional<QDate>(last->toLocal().toQDateTime().date()) : std::nullopt,
         .placeholder = placeholderOf(d),
         .validator =
             [d](const std::optional<QDateTime>& v) {
               // An empty field is handed on as none, which leaves the verdict on a missing date
               // to dateFailure.
               return av::dateFailure(d, v ? DateTime::fromQDateTime(*v) : std::nullopt);
             },
         .form = form},
        this);
    readers_.insert(d.code, [field]() -> std::optional<Json> {
      const auto value = field->state().value();
      if (!value) return std::nullopt;
      const auto at = DateTime::fromQDateTime(*value);
      if (!at) return std::nullopt;
      return Json(at->toIso8601String());
    });
    widget = field;
  } else {
    const auto checks = av::textChecks(d);
    // None is checked as an empty text, so the checks need to know only one kind of empty.
    auto validator = [checks](const std::optional<QString>& v) {
      return av::firstFailure(checks, v.value_or(QString()));
    };
    // A JSON string is used as its bare text. Other values, a missing one included, go through
    // textOf.
    const std::optional<QString> text =
        initial && initial->is_string()
            ? std::optional<QString>(QString::fromStdString(initial->get<std::string>()))
            : av::textOf(initial);
    // The phone control needs both the string type and the "phone" component; another type with
    // that component gets the plain text field below.
    if (type == AttributeTypeEnum::string && componentOf(d) == u"phone"_s) {
      auto* field = new PhoneNumberField({.isRequired = isRequired(d),
                                          .name = name,
                                          .placeholder = placeholderOf(d),
                                          .label = d.label,
                                          .validator = validator,
                                          .enabled = enabled,
                                          .initialValue = text,
                                          .form = form},
                                         this);
      readers_.insert(d.code, textReader(&field->state()));
      widget = field;
    } else {
      // Also serves the types not handled above. Its reader returns text whatever the type, so no
      // conversion to the attribute's own type takes place here.
      auto* field = new SingleTextField({.name = name,
                                         .label = d.label,
                                         .enabled = enabled,
                                         .initialValue = text,
                                         .isRequired = isRequired(d),
                                         .maxLines = av::isFullWidth(d) ? 3 : 1,
                                         .placeholder = placeholderOf(d),
                                         .validator = validator,
                                         .form = form},
                                        this);
      readers_.insert(d.code, textReader(&field->state()));
      widget = field;
    }
  }
  // Names the widgets that have no name yet. For toggles and chips this is the wrapper, which then
  // shares its object name with the control inside.
  if (widget->objectName().isEmpty()) widget->setObjectName(name);
  widgets_.insert(d.code, widget);
  return widget;
}

// Passes all definitions, hidden ones too. The callback's two levels of optional keep two cases
// apart: the outer none means that no control was built for the field, the inner none that its
// control is empty.
Json CustomerDynamicAttributesForm::attributes() const {
  return av::extractAttributes(options_.definitions, options_.presets,
                               [this](const QString& name) -> std::optional<std::optional<Json>> {
                                 // Drops the prefix that fieldName puts before the code, to get
                                 // back the key of readers_. The count must match that prefix's
                                 // length, or no reader would be found.
                                 const QString code = name.mid(5);
                                 const auto reader = readers_.find(code);
                                 if (reader == readers_.end()) return std::nullopt;
                                 return (*reader)();
                               });
}

// Gives the outermost widget, so for toggles and multi-select the wrapper with the label. Null for
// a code that has no control.
QWidget* CustomerDynamicAttributesForm::fieldWidget(const QString& code) const {
  return widgets_.value(code, nullptr);
}

}  // namespace zelmora
