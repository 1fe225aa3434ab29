/*
 * Carries shop-defined customer attributes between their stored JSON, the value a form field holds
 * and the value for the wire, and derives the options, text checks, date bounds and row layout the
 * form needs. A value may be bare or a map with "value" and "label"; unwrap reduces both to the
 * bare value, and extraction for drop-downs, multi-selects and readable dates wraps it again. The
 * path runs from resolveInitialValue through the field-value functions into the field, and from
 * there through the extract functions. An empty optional means no value throughout. Apart from the
 * log's memory of problems already told, results depend on the arguments, the clock and the
 * current language.
 */
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/attribute_values.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

#include "app/common/json/json_codec.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/phone/phone_validator.h"
#include "app/common/utils/validator.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::attribute_values {
namespace {

// Longest text, in UTF-16 units, that is matched against a pattern when the definition has no
// maxLength.
constexpr qsizetype kLongestMatchedText = 500;

// JSON null counts as absent, so a caller past this test may dereference the value. A labelled map
// whose parts are null still counts as present; callers have to test again after unwrap.
bool present(const std::optional<Json>& value) {
  return value && !value->is_null();
}

// Pads with a zero to two digits: 7 gives "07". Longer numbers stay whole.
QString two(int n) {
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Converts to local time before taking the day, as the UTC day can be a different one near
// midnight.
QString dayMonthYear(const DateTime& at) {
  const DateTime local = at.toLocal();
  return two(local.day()) + u'/' + two(local.month()) + u'/' + QString::number(local.year());
}

// The one source of "now" here: bare times of day and relative bounds both start from it, so they
// follow the same Clock.
DateTime nowLocal() {
  return DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds()).toLocal();
}

// Each definition problem is told once per attribute code, never with a value.
void logOnce(const QString& code, const QString& problem) {
  // Lives as long as the process and has no lock, which presumes that definitions are read on one
  // thread.
  static QSet<QString> told;
  const QString key = code + u'|' + problem;
  if (told.contains(key)) return;
  told.insert(key);
  logger().w(u"Customer attribute "_s + code + u": "_s + problem);
}

// The shop's own error text replaces the built-in one; an empty custom text counts as none. One
// custom text serves all the checks of a field, so they then fail with the same words.
QString message(const CustomerAttributeDefinition& d, const QString& fallback) {
  const auto custom = d.validationConfig ? d.validationConfig->customErrorMessage : std::nullopt;
  return custom && !custom->isEmpty() ? *custom : fallback;
}

// Only a JSON number counts: the text "5" gives none.
std::optional<double> numberOf(const std::optional<Json>& value) {
  if (!present(value) || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

QString component(const CustomerAttributeDefinition& d) {
  return d.displayConfig && d.displayConfig->component ? *d.displayConfig->component : u"input"_s;
}

// The type is optional and a missing one compares unequal to each kind, so a definition without a
// type is neither a drop-down nor a multi-select.
bool isDynamic(const CustomerAttributeDefinition& d) {
  return d.type == AttributeTypeEnum::dynamicDropdown ||
         d.type == AttributeTypeEnum::dynamicMultiSelect;
}
bool isDropdown(const CustomerAttributeDefinition& d) {
  return d.type == AttributeTypeEnum::staticDropdown ||
         d.type == AttributeTypeEnum::dynamicDropdown;
}
bool isMultiSelect(const CustomerAttributeDefinition& d) {
  return d.type == AttributeTypeEnum::staticMultiSelect ||
         d.type == AttributeTypeEnum::dynamicMultiSelect;
}
// The value test of building a field: equal, or equal as text.
bool valueAmong(const std::vector<AttributeStaticOption>& options, const Json& value) {
  // Compares values only, not labels as optionMatches does, and passes over options without a
  // value. The text comparison lets 5 match "5".
  return std::any_of(options.begin(), options.end(), [&](const AttributeStaticOption& o) {
    return o.value && (*o.value == value || textOf(o.value) == textOf(value));
  });
}

std::optional<Json> matchedValue(const std::vector<AttributeStaticOption>& options,
                                 const Json& raw) {
  // The first option that matches by value or label wins. A match without a value gives a held
  // JSON null, which is not the same as no match: callers fall back to the raw value only for the
  // latter.
  for (const auto& option : options)
    if (optionMatches(option, raw)) return option.value.value_or(Json(nullptr));
  return std::nullopt;
}

// A matching option supplies both parts, so its present label replaces the one that came with the
// value. With an option of value 2 and label "Gold", a current "2" gives value 2 and label "Gold".
// Without a match the given label survives, and without one the value's own text serves as label.
Json labelledFor(const std::vector<AttributeStaticOption>& options, const Json& current) {
  const Json raw = unwrap(current);
  for (const auto& option : options)
    if (optionMatches(option, raw))
      return Json{{"value", option.value.value_or(raw)}, {"label", option.label.toStdString()}};
  std::string label = textOf(raw).value_or(QString()).toStdString();
  if (isLabelled(current) && current.contains("label") && current["label"].is_string())
    label = current["label"].get<std::string>();
  return Json{{"value", raw}, {"label", label}};
}

// Normalises a stored value to the option's own one: stored "Gold" becomes 2 if the option
// labelled "Gold" has value 2. A value no option matches is kept rather than dropped; shownOptions
// then adds an option for it.
std::optional<Json> dropdownInitialOf(const std::vector<AttributeStaticOption>& options,
                                      const std::optional<Json>& stored) {
  if (!present(stored)) return std::nullopt;
  const Json raw = unwrap(*stored);
  if (raw.is_null()) return std::nullopt;
  if (options.empty()) return raw;
  return matchedValue(options, raw).value_or(raw);
}

// Normalises each element as a drop-down does. Null elements are dropped, duplicates and unmatched
// values stay, and a list with nothing left gives none.
std::optional<std::vector<Json>> multiInitialOf(const std::vector<AttributeStaticOption>& options,
                                                const std::optional<Json>& stored) {
  if (!present(stored)) return std::nullopt;
  std::vector<Json> out;
  // A lone stored value is read as a list of one.
  const Json list = stored->is_array() ? *stored : Json::array({*stored});
  for (const auto& element : list) {
    const Json raw = unwrap(element);
    if (raw.is_null()) continue;
    out.push_back(matchedValue(options, raw).value_or(raw));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// The validation setting wins over the display setting, even when it is false and the other is
// true. With neither set, only date-times count as zoned.
bool zoneFlag(const CustomerAttributeDefinition& d) {
  if (d.validationConfig && d.validationConfig->withTimezone)
    return *d.validationConfig->withTimezone;
  if (d.displayConfig && d.displayConfig->withTimezone) return *d.displayConfig->withTimezone;
  return d.type == AttributeTypeEnum::datetime;
}

}  // namespace

QString fieldName(const QString& code) {
  return u"attr_"_s + code;
}

// Either key is enough. A map with neither is a plain value and is later turned into text as JSON.
bool isLabelled(const Json& value) {
  return value.is_object() && (value.contains("value") || value.contains("label"));
}

// The label stands in for a missing or null value: a null value with label "Gold" unwraps to
// "Gold". Only one level is removed. The contains tests have to come first, since operator[] on a
// const Json is undefined for a missing key.
Json unwrap(const Json& value) {
  if (!isLabelled(value)) return value;
  if (value.contains("value") && !value["value"].is_null()) return value["value"];
  if (value.contains("label")) return value["label"];
  return Json(nullptr);
}

// Strings come without their JSON quotes, everything else as its JSON text: 5 gives "5", true
// gives "true". This makes a number and the same number stored as text comparable.
std::optional<QString> textOf(const std::optional<Json>& value) {
  if (!present(value)) return std::nullopt;
  if (value->is_string()) return QString::fromStdString(value->get<std::string>());
  return QString::fromStdString(value->dump());
}

namespace {

// Options whose value is a list or a map cannot be compared with a stored value: left out.
std::vector<AttributeStaticOption> comparable(const CustomerAttributeDefinition& definition,
                                              const std::vector<AttributeStaticOption>& options) {
  std::vector<AttributeStaticOption> kept;
  for (const auto& option : options) {
    if (option.value && (option.value->is_object() || option.value->is_array())) {
      logOnce(definition.code, u"an option's value is neither a scalar nor a text"_s);
      continue;
    }
    kept.push_back(option);
  }
  return kept;
}

}  // namespace

// Dynamic kinds take their options from the preset named by the definition, compared without case
// or outer spaces. Without a key, a matching preset or sample options they use the definition's
// static options, as the static kinds do.
std::vector<AttributeStaticOption> resolveOptions(const CustomerAttributeDefinition& definition,
                                                  const std::vector<DynamicSourcePreset>& presets) {
  if (isDynamic(definition) && definition.dynamicSourceConfig &&
      !definition.dynamicSourceConfig->presetKey.value_or(QString()).isEmpty()) {
    const QString key = definition.dynamicSourceConfig->presetKey->trimmed().toUpper();
    for (const auto& preset : presets) {
      if (preset.key.trimmed().toUpper() != key) continue;
      if (preset.sampleOptions && !preset.sampleOptions->empty())
        return comparable(definition, *preset.sampleOptions);
      // The first preset with the key decides: if it has no sample options, later ones with the
      // same key are not tried.
      break;
    }
  }
  return comparable(definition,
                    definition.staticOptions.value_or(std::vector<AttributeStaticOption>{}));
}

// The label is accepted as well as the value, so a value stored as its label still finds its
// option. JSON equality makes 5 and 5.0 equal; the text comparison adds 5 and "5".
bool optionMatches(const AttributeStaticOption& option, const Json& raw) {
  const auto rawText = textOf(raw);
  if (option.value && (*option.value == raw || textOf(option.value) == rawText)) return true;
  return (raw.is_string() && QString::fromStdString(raw.get<std::string>()) == option.label) ||
         rawText == option.label;
}

// True only for true, the exact text "true" and the integer 1. "True", "1" and 1.0 all read as
// false, as does a missing value.
bool booleanOf(const std::optional<Json>& stored) {
  if (!present(stored)) return false;
  const Json raw = unwrap(*stored);
  if (raw.is_boolean()) return raw.get<bool>();
  if (raw.is_string()) return raw.get<std::string>() == "true";
  return raw.is_number_integer() && raw.get<std::int64_t>() == 1;
}

// The field holds text whatever was stored, so 42 becomes "42". Outer spaces are kept here and go
// only in textExtract.
std::optional<Json> textFieldValue(const std::optional<Json>& stored) {
  if (!present(stored)) return std::nullopt;
  const auto text = textOf(unwrap(*stored));
  if (!text) return std::nullopt;
  return Json(text->toStdString());
}

// A text of nothing but spaces gives none, so the attribute is left out instead of being sent
// empty.
std::optional<Json> textExtract(const std::optional<Json>& current) {
  if (!present(current)) return std::nullopt;
  const QString text = textOf(unwrap(*current)).value_or(QString()).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return Json(text.toStdString());
}

// Removes grouping commas from a stored number, "1,250.5" to "1250.5", because the numeric check
// in checksOf refuses them. A comma is never read as a decimal mark. If the rest is still no
// number, the original text is kept with its commas.
std::optional<Json> numberFieldValue(const std::optional<Json>& stored) {
  auto text = textFieldValue(stored);
  if (!text) return text;
  QString plain = QString::fromStdString(text->get<std::string>());
  if (!plain.contains(u',')) return text;
  plain.remove(u',');
  bool ok = false;
  const double number = plain.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(number)) return text;
  return Json(plain.trimmed().toStdString());
}

std::optional<Json> numberExtract(const std::optional<Json>& current) {
  if (!present(current)) return std::nullopt;
  const Json raw = unwrap(*current);
  // A value that is already a JSON number goes back untouched, keeping its integer or floating
  // form.
  if (raw.is_number()) return raw;
  QString text = textOf(raw).value_or(QString());
  text.remove(u',');
  text = text.trimmed();
  if (text.isEmpty()) return std::nullopt;
  bool ok = false;
  const double number = text.toDouble(&ok);
  if (!ok || !std::isfinite(number)) return Json(text.toStdString());
  // Whole numbers are sent as integers: "12.0" gives 12, while "12.5" stays 12.5. Below 9.0e15,
  // just under 2^53, a double holds whole numbers exactly and the cast stays within 64 bits.
  if (number == std::floor(number) && std::fabs(number) < 9.0e15)
    return Json(static_cast<std::int64_t>(number));
  return Json(number);
}

std::optional<Json> dropdownFieldValue(const std::vector<AttributeStaticOption>& options,
                                       const std::optional<Json>& stored) {
  return dropdownInitialOf(options, stored);
}

std::optional<Json> dropdownExtract(const std::vector<AttributeStaticOption>& options,
                                    const std::optional<Json>& current) {
  if (!present(current)) return std::nullopt;
  return labelledFor(options, *current);
}

std::optional<Json> multiSelectFieldValue(const std::vector<AttributeStaticOption>& options,
                                          const std::optional<Json>& stored) {
  auto list = multiInitialOf(options, stored);
  if (!list) return std::nullopt;
  return Json(*list);
}

// Each selected element goes back with value and label. An empty selection gives none, not an
// empty list.
std::optional<Json> multiSelectExtract(const std::vector<AttributeStaticOption>& options,
                                       const std::optional<Json>& current) {
  if (!present(current)) return std::nullopt;
  Json out = Json::array();
  const Json list = current->is_array() ? *current : Json::array({*current});
  for (const auto& element : list)
    if (!element.is_null()) out.push_back(labelledFor(options, element));
  if (out.empty()) return std::nullopt;
  return out;
}

// The field holds an ISO 8601 text. A stored value that cannot be read as a date gives no value.
std::optional<Json> dateFieldValue(const std::optional<Json>& stored) {
  const auto parsed = parseDateTime(stored);
  if (!parsed) return std::nullopt;
  return Json(parsed->toIso8601String());
}

// For 5 March 2024, 14:07:09.020 local time, a time gives value "14:07:09" and label "14:07"; a
// date gives "2024-03-05" and "05/03/2024"; a date-time is labelled "05/03/2024 14:07".
std::optional<Json> dateExtract(const CustomerAttributeDefinition& d,
                                const std::optional<Json>& current) {
  if (!present(current)) return std::nullopt;
  const auto parsed = parseDateTime(current);
  // A value that cannot be read goes back as it came, so saving the form does not lose it.
  if (!parsed) return current;
  const DateTime v = parsed->toLocal();
  const QString date = QString::number(v.year()) + u'-' + two(v.month()) + u'-' + two(v.day());
  const QString time = two(v.hour()) + u':' + two(v.minute()) + u':' + two(v.second());
  const QString shortDate = two(v.day()) + u'/' + two(v.month()) + u'/' + QString::number(v.year());
  const QString shortTime = two(v.hour()) + u':' + two(v.minute());
  QString value;
  QString label;
  if (d.type == AttributeTypeEnum::time) {
    value = time;
    label = shortTime;
  } else if (d.type == AttributeTypeEnum::datetime) {
    // Both forms write local time. With the moment above, the zoned one is
    // "2024-03-05T14:07:09.020" and the other "2024-03-05 14:07:09".
    value = zoneFlag(d) ? date + u'T' + time + u'.' +
                              QStringLiteral("%1").arg(v.millisecond(), 3, 10, QLatin1Char('0'))
                        : date + u' ' + time;
    label = shortDate + u' ' + shortTime;
  } else {
    value = date;
    label = shortDate;
  }
  return Json{{"value", value.toStdString()}, {"label", label.toStdString()}};
}

// The definition's options plus one for each stored value they lack, so that a value outside the
// list can still be shown and selected.
std::vector<AttributeStaticOption> shownOptions(const CustomerAttributeDefinition& definition,
                                                const std::vector<DynamicSourcePreset>& presets,
                                                const std::optional<Json>& stored) {
  std::vector<AttributeStaticOption> options = resolveOptions(definition, presets);
  const auto base = options;
  if (isDropdown(definition)) {
    const auto initial = dropdownInitialOf(base, stored);
    if (initial && !valueAmong(options, *initial)) {
      QString label = textOf(initial).value_or(QString());
      // The stored label is preferred to the value's text: a stored value 7 labelled "Gold" that
      // matches no option is added as "Gold", not "7".
      if (present(stored) && isLabelled(*stored) && stored->contains("label") &&
          (*stored)["label"].is_string())
        label = QString::fromStdString((*stored)["label"].get<std::string>());
      options.push_back(AttributeStaticOption{.value = *initial, .label = label});
    }
  } else if (isMultiSelect(definition)) {
    const auto initial = multiInitialOf(base, stored);
    // With no initial list the loop does not run, so stored is known to be present wherever it is
    // dereferenced below.
    for (const Json& element : initial.value_or(std::vector<Json>{})) {
      // Tests against the growing list, so an unknown value stored twice adds one option.
      if (valueAmong(options, element)) continue;
      QString label = textOf(element).value_or(QString());
      const Json list = stored->is_array() ? *stored : Json::array({*stored});
      for (const auto& given : list) {
        if (!isLabelled(given) || !given.contains("label") || !given["label"].is_string()) continue;
        const Json value = given.contains("value") ? given["value"] : Json(nullptr);
        // Finds the stored element this value came from, to take over its label. An element with
        // only a label finds nothing here, but its value is that label already.
        if (value == element || textOf(value) == textOf(element)) {
          label = QString::fromStdString(given["label"].get<std::string>());
          break;
        }
      }
      options.push_back(AttributeStaticOption{.value = element, .label = label});
    }
  }
  return options;
}

QString requiredMessage(const CustomerAttributeDefinition& d) {
  return message(d, t().common().fieldNotEmpty());
}

namespace {

// The order of the checks decides which message is seen, as firstFailure stops at the first:
// required, then the format, the limits and the pattern. A missing type counts as text. Each check
// holds copies of its limit and message, so it may outlive the definition, but a change of
// language reaches only checks built afterwards.
std::vector<TextCheck> checksOf(const CustomerAttributeDefinition& d) {
  std::vector<TextCheck> checks;
  const AttributeValidationConfig config = d.validationConfig.value_or(AttributeValidationConfig{});
  const bool required = config.required.value_or(false);
  const QString requiredText = requiredMessage(d);
  auto requiredCheck = [requiredText](const QString& text) -> std::optional<QString> {
    if (text.trimmed().isEmpty()) return requiredText;
    return std::nullopt;
  };
  const auto type = d.type.value_or(AttributeTypeEnum::string);
  if (type == AttributeTypeEnum::number) {
    if (required) checks.push_back(requiredCheck);
    const QString numeric = message(d, u"Value must be numeric."_s);
    checks.push_back([numeric](const QString& text) -> std::optional<QString> {
      bool ok = false;
      (void)text.trimmed().toDouble(&ok);
      if (!ok) return numeric;
      return std::nullopt;
    });
    for (const bool isMin : {true, false}) {
      const auto& bound = isMin ? config.min : config.max;
      if (!bound) continue;
      const auto limit = numberOf(bound);
      // A bound that is not a JSON number is logged and dropped; the other checks still apply.
      if (!limit) {
        logOnce(d.code, isMin ? u"min is not a number"_s : u"max is not a number"_s);
        continue;
      }
      const QString shown = QString::fromStdString(bound->dump());
      const QString text =
          message(d, isMin ? u"Value must be greater than or equal to "_s + shown + u'.'
                           : u"Value must be less than or equal to "_s + shown + u'.');
      // Both limits are inclusive: with min 5, 5 passes and 4.9 fails.
      checks.push_back([isMin, l = *limit, text](const QString& typed) -> std::optional<QString> {
        bool ok = false;
        const double value = typed.trimmed().toDouble(&ok);
        if (!ok || (isMin ? value < l : value > l)) return text;
        return std::nullopt;
      });
    }
    return checks;
  }
  // The remaining kinds have only the required rule here; the bounds of dates are tested by
  // dateFailure.
  if (type != AttributeTypeEnum::string) {
    if (required) checks.push_back(requiredCheck);
    return checks;
  }
  const QString kind = component(d);
  // Returns before the length and pattern rules, so those settings have no effect on a phone
  // field.
  if (kind == u"phone"_s) {
    if (required) checks.push_back(requiredCheck);
    // The phone check keeps its own texts.
    auto phone = phoneNumberValidator(false);
    checks.push_back([phone](const QString& text) { return phone(text); });
    return checks;
  }
  if (required) checks.push_back(requiredCheck);
  // An e-mail field goes on to the length and pattern rules below.
  if (kind == u"email"_s) {
    const QString text = message(d, u"This field requires a valid email address."_s);
    checks.push_back([text](const QString& typed) -> std::optional<QString> {
      if (typed.trimmed().isEmpty() || !ValidatingUtils::isEmail(typed.trimmed())) return text;
      return std::nullopt;
    });
  }
  // Lengths count UTF-16 units of the text as typed, outer spaces included, and both limits are
  // inclusive. Blank text fails the upper limit as well as the lower.
  for (const bool isMin : {true, false}) {
    const auto& bound = isMin ? config.minLength : config.maxLength;
    if (!bound) continue;
    const auto n = *bound;
    const QString text = message(d, (isMin ? u"Value must have a length greater than or equal to "_s
                                           : u"Value must have a length less than or equal to "_s) +
                                        QString::number(n) + u'.');
    checks.push_back([isMin, n, text](const QString& typed) -> std::optional<QString> {
      if (typed.trimmed().isEmpty() || (isMin ? typed.size() < n : typed.size() > n)) return text;
      return std::nullopt;
    });
  }
  if (!config.pattern.value_or(QString()).isEmpty()) {
    // Compiled once, without Unicode properties: \d is ASCII digits, as the server reads it.
    QRegularExpression pattern(*config.pattern);
    if (!pattern.isValid()) {
      // A pattern that does not compile is left out, so it cannot block the field.
      logOnce(d.code, u"the pattern does not compile"_s);
    } else {
      pattern.optimize();
      // The field's own maxLength replaces the general ceiling even when it is larger: with 800,
      // texts of up to 800 units are matched; without one, 501 units already fail.
      const qsizetype longest = config.maxLength ? *config.maxLength : kLongestMatchedText;
      const QString text = message(d, u"Value does not match pattern."_s);
      checks.push_back([pattern, longest, text](const QString& typed) -> std::optional<QString> {
        // Only a field's own length is matched, and a runaway match ends at the engine's match
        // limit; either way the check fails.
        if (typed.trimmed().isEmpty() || typed.size() > longest) return text;
        // The match may lie anywhere in the text: a pattern for four digits accepts "ab1234"
        // unless it is anchored with ^ and $.
        if (!pattern.match(typed).hasMatch()) return text;
        return std::nullopt;
      });
    }
  }
  return checks;
}

}  // namespace

std::vector<TextCheck> textChecks(const CustomerAttributeDefinition& d) {
  std::vector<TextCheck> checks = checksOf(d);
  if (d.validationConfig && d.validationConfig->required.value_or(false)) return checks;
  // A field the shop did not make required may stay empty, whatever else it checks: otherwise
  // an optional number, phone or e-mail would block every save of a customer.
  for (TextCheck& check : checks)
    check = [inner = std::move(check)](const QString& text) -> std::optional<QString> {
      // Spaces alone count as empty, in line with textExtract and numberExtract, which send
      // nothing for them.
      if (text.trimmed().isEmpty()) return std::nullopt;
      return inner(text);
    };
  return checks;
}

// Gives the first failing check's message, or none when all pass or there are no checks.
std::optional<QString> firstFailure(const std::vector<TextCheck>& checks, const QString& text) {
  for (const auto& check : checks)
    if (auto failure = check(text)) return failure;
  return std::nullopt;
}

// Any other type, a missing one included, is treated as a date.
PickerKind pickerKind(const CustomerAttributeDefinition& d) {
  if (d.type == AttributeTypeEnum::time) return PickerKind::time;
  if (d.type == AttributeTypeEnum::datetime) return PickerKind::dateTime;
  return PickerKind::date;
}

// The shop's format is returned as given, without a check; only an empty or missing one leads to
// the default for the kind.
QString dateFormat(const CustomerAttributeDefinition& d) {
  if (d.displayConfig && !d.displayConfig->format.value_or(QString()).isEmpty())
    return *d.displayConfig->format;
  switch (pickerKind(d)) {
    case PickerKind::time:
      return u"HH:mm"_s;
    case PickerKind::dateTime:
      return u"dd/MM/yyyy HH:mm"_s;
    case PickerKind::date:
      break;
  }
  return u"dd/MM/yyyy"_s;
}

// A bare time of day such as "9:05" or "09:05:30" is placed on today's local date, with seconds 0
// if left out. Reading the same stored time on another day therefore gives another moment. Any
// other text is left to tryParse.
std::optional<DateTime> parseDateTime(const std::optional<Json>& stored) {
  if (!present(stored)) return std::nullopt;
  const QString text = textOf(unwrap(*stored)).value_or(QString()).trimmed();
  if (text.isEmpty()) return std::nullopt;
  static const QRegularExpression timeOfDay(u"^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"_s);
  const auto match = timeOfDay.match(text);
  if (match.hasMatch()) {
    const DateTime today = nowLocal();
    const int seconds = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    return DateTime::local(today.year(), today.month(), today.day(), match.captured(1).toInt(),
                           match.captured(2).toInt(), seconds);
  }
  return DateTime::tryParse(text.toStdString());
}

// Accepts a keyword, an offset from now such as "-18y" or "+2 w", or a date; case and outer spaces
// do not matter for the first two. No text, or text that cannot be read, means no bound.
std::optional<DateTime> boundaryDate(const std::optional<QString>& given) {
  const QString text = given.value_or(QString()).trimmed().toLower();
  if (text.isEmpty()) return std::nullopt;
  const DateTime now = nowLocal();
  const int y = now.year();
  const int m = now.month();
  const int d = now.day();
  // On Thursday 14 March 2024 this is 3, so the week runs from 11 to 17 March. Early in a month d
  // - back can be zero or negative, so the week bounds rely on DateTime::local carrying into the
  // month before.
  const int back = now.weekday() - 1;  // days since Monday
  if (text == u"today"_s) return DateTime::local(y, m, d);
  if (text == u"now"_s) return now;
  if (text == u"start_of_month"_s || text == u"startofmonth"_s) return DateTime::local(y, m, 1);
  // Day 0 of the next month is the last day of this one: in February 2024 it is 29 February.
  // December asks for month 13, so the carry into the next year is relied on too.
  if (text == u"end_of_month"_s || text == u"endofmonth"_s)
    return DateTime::local(y, m + 1, 0, 23, 59, 59);
  if (text == u"start_of_year"_s || text == u"startofyear"_s) return DateTime::local(y, 1, 1);
  if (text == u"end_of_year"_s || text == u"endofyear"_s)
    return DateTime::local(y, 12, 31, 23, 59, 59);
  if (text == u"start_of_week"_s || text == u"startofweek"_s)
    return DateTime::local(y, m, d - back);
  if (text == u"end_of_week"_s || text == u"endofweek"_s)
    return DateTime::local(y, m, d - back + 6, 23, 59, 59);
  // The unit "m" means months, not minutes, and a number without a sign counts forward.
  static const QRegularExpression relative(u"^([+-]?\\d+)\\s*([dmywh])$"_s);
  const auto match = relative.match(text);
  if (match.hasMatch()) {
    bool ok = false;
    const int n = match.captured(1).toInt(&ok);
    // More digits than an int holds means no bound.
    if (!ok) return std::nullopt;
    using std::chrono::hours;
    // Days, weeks and hours are added to the present moment and keep its time of day; months and
    // years are built from the date alone. On 14 March 2024, "-18y" asks for 14 March 2006. An
    // offset that makes the date arithmetic throw out_of_range gives no bound instead of an
    // exception in the form.
    try {
      switch (match.captured(2).at(0).unicode()) {
        case u'd':
          return now.add(hours(24) * n);
        case u'w':
          return now.add(hours(24 * 7) * n);
        case u'h':
          return now.add(hours(1) * n);
        case u'm':
          return DateTime::local(y, m + n, d);
        case u'y':
          return DateTime::local(y + n, m, d);
        default:
          break;
      }
    } catch (const std::out_of_range&) {
      return std::nullopt;
    }
  }
  // Parses the text as given, not the lower-cased copy, so that letters within a date keep their
  // case.
  return DateTime::tryParse(given->trimmed().toStdString());
}

// greaterThan is used only when minDate is missing or cannot be read. Either one counts as
// inclusive in dateFailure.
std::optional<DateTime> earliestDate(const CustomerAttributeDefinition& d) {
  if (!d.validationConfig) return std::nullopt;
  if (auto bound = boundaryDate(d.validationConfig->minDate)) return bound;
  return boundaryDate(d.validationConfig->greaterThan);
}

// lowerThan steps in for maxDate in the same way.
std::optional<DateTime> latestDate(const CustomerAttributeDefinition& d) {
  if (!d.validationConfig) return std::nullopt;
  if (auto bound = boundaryDate(d.validationConfig->maxDate)) return bound;
  return boundaryDate(d.validationConfig->lowerThan);
}

// Without a value only the required rule applies. A value equal to a bound passes, and the
// earliest bound is tested first. A custom error text replaces each of these messages.
std::optional<QString> dateFailure(const CustomerAttributeDefinition& d,
                                   const std::optional<DateTime>& value,
                                   const std::optional<DateTime>& earliest,
                                   const std::optional<DateTime>& latest) {
  const bool required = d.validationConfig && d.validationConfig->required.value_or(false);
  if (!value) {
    if (required) return requiredMessage(d);
    return std::nullopt;
  }
  if (earliest && value->isBefore(*earliest))
    return message(d, u"Must be on or after "_s + dayMonthYear(*earliest));
  if (latest && value->isAfter(*latest))
    return message(d, u"Must be on or before "_s + dayMonthYear(*latest));
  return std::nullopt;
}

// Works out the bounds anew on each call, so "now" and offsets move with the clock; the overload
// above keeps to the bounds it is given.
std::optional<QString> dateFailure(const CustomerAttributeDefinition& d,
                                   const std::optional<DateTime>& value) {
  return dateFailure(d, value, earliestDate(d), latestDate(d));
}

std::vector<CustomerAttributeDefinition> visibleDefinitions(
    const std::vector<CustomerAttributeDefinition>& definitions) {
  std::vector<CustomerAttributeDefinition> shown;
  for (const auto& d : definitions)
    if (d.isEnabled != false && !isHidden(d)) shown.push_back(d);
  // A missing position counts as 0, and the stable sort keeps definitions of equal position in the
  // order given.
  std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
    return a.position.value_or(0) < b.position.value_or(0);
  });
  return shown;
}

bool isFullWidth(const CustomerAttributeDefinition& d) {
  return d.type.value_or(AttributeTypeEnum::string) == AttributeTypeEnum::string &&
         component(d) == u"textarea"_s;
}

// Pairs a half-width field only with its direct neighbour, so the order of fields never changes.
// For half, half, half, full, half the rows are 0 with 1, 2 alone, 3 full and 4 alone.
std::vector<AttributeRow> layoutRows(const std::vector<bool>& fullWidth) {
  std::vector<AttributeRow> rows;
  const int count = static_cast<int>(fullWidth.size());
  for (int i = 0; i < count; ++i) {
    if (fullWidth[i]) {
      rows.push_back({.left = i, .full = true});
    } else if (i + 1 < count && !fullWidth[i + 1]) {
      rows.push_back({.left = i, .right = i + 1});
      // The right-hand field is already placed; without this step it would start a row of its own.
      ++i;
    } else {
      rows.push_back({.left = i});
    }
  }
  return rows;
}

// Looks in the customer's attributes first, then in the attribute details, and last at the
// definition's default; JSON null counts as missing at each step.
std::optional<Json> resolveInitialValue(const std::optional<Customer>& customer,
                                        const CustomerAttributeDefinition& definition) {
  const std::string code = definition.code.toStdString();
  std::optional<Json> value;
  const CustomerAttributeDetail* detail = nullptr;
  if (customer) {
    if (customer->attributeDetails)
      for (const auto& candidate : *customer->attributeDetails)
        if (candidate.code == definition.code) {
          // Points into the customer's own list, which outlives this call; the first detail with
          // the code is used.
          detail = &candidate;
          break;
        }
    if (customer->attributes && customer->attributes->is_object() &&
        customer->attributes->contains(code) && !(*customer->attributes)[code].is_null())
      value = (*customer->attributes)[code];
    if (!value && detail) {
      const bool hasValue = present(detail->value);
      const bool hasDisplay = present(detail->displayValue);
      if (hasValue && hasDisplay)
        value = Json{{"value", *detail->value}, {"label", *detail->displayValue}};
      else if (hasValue)
        value = detail->value;
      else if (hasDisplay)
        value = detail->displayValue;
    }
    // Gives a bare value its label, from attributeLabels first and then from the detail: a value 2
    // with the label "Gold" becomes a map of both. A value that is already labelled is left alone.
    if (value && !isLabelled(*value)) {
      std::optional<Json> label;
      if (customer->attributeLabels && customer->attributeLabels->is_object() &&
          customer->attributeLabels->contains(code) &&
          !(*customer->attributeLabels)[code].is_null())
        label = (*customer->attributeLabels)[code];
      else if (detail && present(detail->displayValue))
        label = detail->displayValue;
      if (label) value = Json{{"value", *value}, {"label", *label}};
    }
  }
  // Applies to an existing customer without a stored value as well as when there is no customer.
  if (!value && present(definition.defaultValue)) value = definition.defaultValue;
  return value;
}

bool isHidden(const CustomerAttributeDefinition& d) {
  return d.type == AttributeTypeEnum::hidden ||
         (d.displayConfig && d.displayConfig->component == u"hidden"_s);
}

}  // namespace zelmora::attribute_values
