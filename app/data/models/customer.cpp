/*
 * Converts customers, the attribute schema and receipt data between JSON and structs, and derives
 * the texts that present a customer. Each fromJson wraps its input in a JsonReader and fills a
 * fresh struct, and the matching toJson writes the fields under the same keys, so a key renamed on
 * one side must be renamed on the other. Plain members are read with require or list, optional
 * ones mostly with opt, which keeps a missing value apart from an empty or zero one. The display
 * methods build on each other: info asks name first and falls back to descriptionInfo.
 */
#include "app/data/models/customer.h"

#include "app/common/utils/phone/phone_number_format.h"
#include "app/data/models/raw_json_fields.h"

namespace zelmora {
namespace {

// Indexed by the enumerator's value, so the order must follow AttributeTypeEnum exactly and a new
// enumerator needs its entry at the same position. These are the enumerator names for logs; the
// wire spellings, such as "static_dropdown", live in EnumWire.
constexpr const char* kAttributeTypeNames[] = {"string",
                                               "number",
                                               "hidden",
                                               "boolean",
                                               "staticDropdown",
                                               "dynamicDropdown",
                                               "staticMultiSelect",
                                               "dynamicMultiSelect",
                                               "date",
                                               "time",
                                               "datetime"};

// Tries the three places in turn and stops at the first that holds a number. Zero counts as found:
// "pointsBalance" 0 beside "points" 50 gives 0, because the test is on the optional and not on its
// value.
std::optional<std::int64_t> readPoints(const JsonReader& r) {
  if (auto points = r.opt<std::int64_t>("pointsBalance")) return points;
  if (auto points = r.opt<std::int64_t>("points")) return points;
  const std::optional<Json> meta = raw_json::object(r, "meta");
  if (!meta) return std::nullopt;
  try {
    // This reader starts at the inner object, so an error it raises knows only the path below
    // "meta". The handler puts that key in front and rethrows the same exception, giving the
    // caller the path from the customer down.
    return JsonReader(*meta).opt<std::int64_t>("currentPoints");
  } catch (JsonError& e) {
    e.prependKey("meta");
    throw;
  }
}

// Treats a none and an empty text alike. It must hold before front() is called on a name, since
// front() needs at least one character.
bool notEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

}  // namespace

// Takes the full 64-bit number, so an oversized code is compared as it is and falls to none
// instead of being narrowed into 0, 1 or 2.
std::optional<Gender> genderFromCode(std::int64_t code) {
  switch (code) {
    case 0:
      return Gender::male;
    case 1:
      return Gender::female;
    case 2:
      return Gender::other;
    default:
      return std::nullopt;
  }
}

// Relies on the declaration order male, female, other giving 0, 1, 2. Reordering the enumerators
// would change what is sent while genderFromCode kept the old meaning.
int genderCode(Gender gender) {
  return static_cast<int>(gender);
}

// The enumerator's value picks the name: staticDropdown is 4, and entry 4 of the table is
// "staticDropdown". A value outside the declared enumerators would index past the table.
QString logText(AttributeTypeEnum type) {
  return QStringLiteral("AttributeTypeEnum.") +
         QString::fromLatin1(kAttributeTypeNames[static_cast<int>(type)]);
}

AttributeValidationConfig AttributeValidationConfig::fromJson(const Json& json) {
  const JsonReader r(json);
  AttributeValidationConfig c;
  c.required = r.opt<bool>("required");
  c.minLength = r.opt<std::int64_t>("minLength");
  c.maxLength = r.opt<std::int64_t>("maxLength");
  // Both bounds stay Json instead of becoming double, so that an integer bound need not turn into
  // a real one on its way to toJson.
  c.min = raw_json::number(r, "min");
  c.max = raw_json::number(r, "max");
  c.pattern = r.opt<QString>("pattern");
  c.customErrorMessage = r.opt<QString>("customErrorMessage");
  c.withTimezone = r.opt<bool>("withTimezone");
  c.minDate = r.opt<QString>("minDate");
  c.maxDate = r.opt<QString>("maxDate");
  c.greaterThan = r.opt<QString>("greaterThan");
  c.lowerThan = r.opt<QString>("lowerThan");
  return c;
}

// The two number bounds go out as the Json values that were read; the date bounds go out as texts,
// unresolved.
Json AttributeValidationConfig::toJson() const {
  return JsonWriter()
      .put("required", required)
      .put("minLength", minLength)
      .put("maxLength", maxLength)
      .put("min", min)
      .put("max", max)
      .put("pattern", pattern)
      .put("customErrorMessage", customErrorMessage)
      .put("withTimezone", withTimezone)
      .put("minDate", minDate)
      .put("maxDate", maxDate)
      .put("greaterThan", greaterThan)
      .put("lowerThan", lowerThan)
      .take();
}

// The component name is taken as free text with no check against a known set, so code that picks a
// widget has to cope with names it does not know.
AttributeDisplayConfig AttributeDisplayConfig::fromJson(const Json& json) {
  const JsonReader r(json);
  AttributeDisplayConfig c;
  c.component = r.opt<QString>("component");
  c.placeholder = r.opt<QString>("placeholder");
  c.helpText = r.opt<QString>("helpText");
  c.withTimezone = r.opt<bool>("withTimezone");
  c.format = r.opt<QString>("format");
  return c;
}

Json AttributeDisplayConfig::toJson() const {
  return JsonWriter()
      .put("component", component)
      .put("placeholder", placeholder)
      .put("helpText", helpText)
      .put("withTimezone", withTimezone)
      .put("format", format)
      .take();
}

AttributeStaticOption AttributeStaticOption::fromJson(const Json& json) {
  const JsonReader r(json);
  AttributeStaticOption o;
  // The value may be of whatever JSON type the attribute uses, so it is not converted here. The
  // label is a plain QString with no none state, which is why it is read with require.
  o.value = r.opt<Json>("value");
  o.label = r.require<QString>("label");
  return o;
}

Json AttributeStaticOption::toJson() const {
  return JsonWriter().put("value", value).put("label", label).take();
}

// Every field is optional and no combination is checked, so a config with neither presetKey nor
// apiUrl can come out of here; its user must handle that.
AttributeDynamicSourceConfig AttributeDynamicSourceConfig::fromJson(const Json& json) {
  const JsonReader r(json);
  AttributeDynamicSourceConfig c;
  c.presetKey = r.opt<QString>("presetKey");
  c.apiUrl = r.opt<QString>("apiUrl");
  c.method = r.opt<QString>("method");
  c.valueField = r.opt<QString>("valueField");
  c.labelField = r.opt<QString>("labelField");
  c.pagination = r.opt<bool>("pagination");
  return c;
}

Json AttributeDynamicSourceConfig::toJson() const {
  return JsonWriter()
      .put("presetKey", presetKey)
      .put("apiUrl", apiUrl)
      .put("method", method)
      .put("valueField", valueField)
      .put("labelField", labelField)
      .put("pagination", pagination)
      .take();
}

// Only key and name must be present. The sample options stay optional, which keeps "no samples
// given" distinct from an empty list.
DynamicSourcePreset DynamicSourcePreset::fromJson(const Json& json) {
  const JsonReader r(json);
  DynamicSourcePreset p;
  p.key = r.require<QString>("key");
  p.name = r.require<QString>("name");
  p.valueField = r.opt<QString>("valueField");
  p.labelField = r.opt<QString>("labelField");
  p.sampleOptions = r.opt<std::vector<AttributeStaticOption>>("sampleOptions");
  return p;
}

Json DynamicSourcePreset::toJson() const {
  return JsonWriter()
      .put("key", key)
      .put("name", name)
      .put("valueField", valueField)
      .put("labelField", labelField)
      .put("sampleOptions", sampleOptions)
      .take();
}

// The three identifying texts are required and the rest may be none. A none flag, such as
// isEnabled, is not turned into true or false here, so the reader of the field picks the default.
CustomerAttributeDefinition CustomerAttributeDefinition::fromJson(const Json& json) {
  const JsonReader r(json);
  CustomerAttributeDefinition d;
  d.id = r.require<QString>("id");
  d.code = r.require<QString>("code");
  d.label = r.require<QString>("label");
  d.type = r.opt<AttributeTypeEnum>("type");
  d.description = r.opt<QString>("description");
  d.position = r.opt<std::int64_t>("position");
  d.isEnabled = r.opt<bool>("isEnabled");
  d.isSearchable = r.opt<bool>("isSearchable");
  d.isFilterable = r.opt<bool>("isFilterable");
  // The nested parts are structs with their own fromJson, so a field added to one of them is
  // handled there and needs no change here.
  d.validationConfig = r.opt<AttributeValidationConfig>("validationConfig");
  d.displayConfig = r.opt<AttributeDisplayConfig>("displayConfig");
  d.staticOptions = r.opt<std::vector<AttributeStaticOption>>("staticOptions");
  d.dynamicSourceConfig = r.opt<AttributeDynamicSourceConfig>("dynamicSourceConfig");
  d.defaultValue = r.opt<Json>("defaultValue");
  d.createdAt = r.opt<DateTime>("createdAt");
  d.updatedAt = r.opt<DateTime>("updatedAt");
  return d;
}

Json CustomerAttributeDefinition::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("code", code)
      .put("label", label)
      .put("type", type)
      .put("description", description)
      .put("position", position)
      .put("isEnabled", isEnabled)
      .put("isSearchable", isSearchable)
      .put("isFilterable", isFilterable)
      .put("validationConfig", validationConfig)
      .put("displayConfig", displayConfig)
      .put("staticOptions", staticOptions)
      .put("dynamicSourceConfig", dynamicSourceConfig)
      .put("defaultValue", defaultValue)
      .put("createdAt", createdAt)
      .put("updatedAt", updatedAt)
      .take();
}

// Unlike the definition, this keeps the type as plain text, so a type name outside
// AttributeTypeEnum can still be carried and shown.
CustomerAttributeDetail CustomerAttributeDetail::fromJson(const Json& json) {
  const JsonReader r(json);
  CustomerAttributeDetail d;
  d.code = r.require<QString>("code");
  d.label = r.require<QString>("label");
  d.type = r.opt<QString>("type");
  d.value = r.opt<Json>("value");
  d.displayValue = r.opt<Json>("displayValue");
  // Kept as one raw Json list, not as AttributeStaticOption values, so entries are not held to
  // that type's required label.
  d.staticOptions = raw_json::array(r, "staticOptions");
  return d;
}

Json CustomerAttributeDetail::toJson() const {
  return JsonWriter()
      .put("code", code)
      .put("label", label)
      .put("type", type)
      .put("value", value)
      .put("displayValue", displayValue)
      .put("staticOptions", staticOptions)
      .take();
}

Customer Customer::fromJson(const Json& json) {
  const JsonReader r(json);
  Customer c;
  c.id = r.opt<QString>("id");
  c.identityId = r.opt<QString>("identityId");
  c.code = r.opt<QString>("code");
  c.firstName = r.opt<QString>("firstName");
  c.lastName = r.opt<QString>("lastName");
  c.email = r.opt<QString>("email");
  c.phoneNumber = r.opt<QString>("phoneNumber");
  c.dob = r.opt<DateTime>("dob");
  // The code goes through genderFromCode, so a missing "gender" and an unknown code such as 7 both
  // leave the field none; the unknown number is not kept.
  if (const auto code = r.opt<std::int64_t>("gender")) c.gender = genderFromCode(*code);
  c.fullName = r.opt<QString>("fullName");
  c.note = r.opt<QString>("note");
  c.attributes = raw_json::object(r, "attributes");
  c.attributeLabels = raw_json::object(r, "attributeLabels");
  c.attributeDetails = r.opt<std::vector<CustomerAttributeDetail>>("attributeDetails");
  c.tierName = r.opt<QString>("tierName");
  c.pointsBalance = readPoints(r);
  c.shopId = r.opt<QString>("shopId");
  return c;
}

// Gender goes back to its number through genderCode. The explicit std::optional<int> gives both
// branches of the conditional a common type, which a bare int and nullopt lack.
Json Customer::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("identityId", identityId)
      .put("code", code)
      .put("firstName", firstName)
      .put("lastName", lastName)
      .put("email", email)
      .put("phoneNumber", phoneNumber)
      .put("dob", dob)
      .put("gender", gender ? std::optional<int>(genderCode(*gender)) : std::nullopt)
      .put("fullName", fullName)
      .put("note", note)
      .put("attributes", attributes)
      .put("attributeLabels", attributeLabels)
      .put("attributeDetails", attributeDetails)
      .put("tierName", tierName)
      .put("pointsBalance", pointsBalance)
      .put("shopId", shopId)
      .take();
}

// Takes the changes by value so their contents can be moved into the copy; this customer stays
// untouched. A set but empty text, or points of 0, is a real change and replaces the old value,
// while no field can be reset to none this way. Fields outside Changes, such as firstName, are
// carried over. The attribute fields are replaced independently, so a caller that changes one must
// pass the others too if they should agree.
Customer Customer::copyWith(Changes changes) const {
  Customer copy = *this;
  if (changes.attributeDetails) copy.attributeDetails = std::move(changes.attributeDetails);
  // For the two Json objects a set optional holding JSON null also means "keep", so a null does
  // not replace an existing object.
  if (changes.attributeLabels && !changes.attributeLabels->is_null())
    copy.attributeLabels = std::move(changes.attributeLabels);
  if (changes.attributes && !changes.attributes->is_null())
    copy.attributes = std::move(changes.attributes);
  if (changes.code) copy.code = std::move(changes.code);
  if (changes.email) copy.email = std::move(changes.email);
  if (changes.fullName) copy.fullName = std::move(changes.fullName);
  if (changes.phoneNumber) copy.phoneNumber = std::move(changes.phoneNumber);
  if (changes.pointsBalance) copy.pointsBalance = changes.pointsBalance;
  if (changes.shopId) copy.shopId = std::move(changes.shopId);
  if (changes.tierName) copy.tierName = std::move(changes.tierName);
  return copy;
}

QString Customer::name() const {
  if (notEmpty(fullName)) return *fullName;
  // Trimming removes the joining space when a part is missing: no first name and "Lan" give "
  // Lan", then "Lan". With both missing only the space is left, and the result is empty, which
  // info relies on.
  return (firstName.value_or(QString()) + QLatin1Char(' ') + lastName.value_or(QString()))
      .trimmed();
}

QString Customer::info() const {
  const QString n = name();
  return n.isEmpty() ? descriptionInfo() : n;
}

QString Customer::descriptionInfo() const {
  // Emptiness is tested on the formatted text, not on the stored number, so a number that formats
  // to nothing also falls through to the e-mail.
  if (phoneNumber) {
    const QString formatted = formatPhoneNumber(*phoneNumber);
    if (!formatted.isEmpty()) return formatted;
  }
  return email.value_or(QString());
}

// Uses only firstName and lastName: "lan" and "nguyen" give "LN", while a customer with just a
// fullName gets "#".
QString Customer::avatarString() const {
  QString initials;
  if (notEmpty(firstName)) initials += firstName->front();
  if (notEmpty(lastName)) initials += lastName->front();
  return initials.isEmpty() ? QStringLiteral("#") : initials.toUpper();
}

// The two byte lists are plain vectors, so unlike html they have no none state; a user checks them
// for being empty.
CustomerReceiptImageRes CustomerReceiptImageRes::fromJson(const Json& json) {
  const JsonReader r(json);
  CustomerReceiptImageRes res;
  res.size80 = r.list<int>("size80");
  res.size58 = r.list<int>("size58");
  res.html = r.opt<QString>("html");
  return res;
}

Json CustomerReceiptImageRes::toJson() const {
  return JsonWriter().put("size80", size80).put("size58", size58).put("html", html).take();
}

// Out of line: the defaulted comparison of JSON values is costly to compile in every unit.
bool AttributeValidationConfig::operator==(const AttributeValidationConfig&) const = default;
// A none value and a value holding JSON null compare as different, because the optional's state is
// compared before its content.
bool AttributeStaticOption::operator==(const AttributeStaticOption&) const = default;
bool CustomerAttributeDefinition::operator==(const CustomerAttributeDefinition&) const = default;
bool CustomerAttributeDetail::operator==(const CustomerAttributeDetail&) const = default;
// Compares member by member, so a new field takes part without a change here. Points of none and
// points of 0 make two customers unequal.
bool Customer::operator==(const Customer&) const = default;

}  // namespace zelmora
