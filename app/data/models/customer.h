#pragma once

// The shop's customer with its dynamic attributes, the attribute schema the shop defines, and
// the receipt the server renders for a customer.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"

namespace zelmora {

// Travels as the numbers 0, 1, 2; another number reads as none.
enum class Gender { male, female, other };

std::optional<Gender> genderFromCode(std::int64_t code);
int genderCode(Gender gender);

enum class AttributeTypeEnum {
  string,
  number,
  hidden,
  boolean,
  staticDropdown,
  dynamicDropdown,
  staticMultiSelect,
  dynamicMultiSelect,
  date,
  time,
  datetime
};

template <>
struct EnumWire<AttributeTypeEnum> {
  using enum AttributeTypeEnum;
  static constexpr WireEntry<AttributeTypeEnum> table[] = {
      {string, "string"},
      {number, "number"},
      {hidden, "hidden"},
      {boolean, "boolean"},
      {staticDropdown, "static_dropdown"},
      {dynamicDropdown, "dynamic_dropdown"},
      {staticMultiSelect, "static_multi_select"},
      {dynamicMultiSelect, "dynamic_multi_select"},
      {date, "date"},
      {time, "time"},
      {datetime, "datetime"}};
};

// "AttributeTypeEnum.staticDropdown".
QString logText(AttributeTypeEnum type);

struct AttributeValidationConfig {
  std::optional<bool> required;
  std::optional<std::int64_t> minLength;
  std::optional<std::int64_t> maxLength;
  std::optional<Json> min;  // the number as read, integer or real
  std::optional<Json> max;
  std::optional<QString> pattern;
  std::optional<QString> customErrorMessage;
  std::optional<bool> withTimezone;
  // Date bounds stay texts: an ISO date, a keyword or a relative offset the form resolves.
  std::optional<QString> minDate;
  std::optional<QString> maxDate;
  std::optional<QString> greaterThan;
  std::optional<QString> lowerThan;

  bool operator==(const AttributeValidationConfig&) const;

  static AttributeValidationConfig fromJson(const Json& json);
  Json toJson() const;
};

struct AttributeDisplayConfig {
  std::optional<QString> component;  // "textarea", "hidden", ...
  std::optional<QString> placeholder;
  std::optional<QString> helpText;
  std::optional<bool> withTimezone;
  std::optional<QString> format;

  bool operator==(const AttributeDisplayConfig&) const = default;

  static AttributeDisplayConfig fromJson(const Json& json);
  Json toJson() const;
};

struct AttributeStaticOption {
  std::optional<Json> value;  // as read
  QString label;              // required

  bool operator==(const AttributeStaticOption&) const;

  static AttributeStaticOption fromJson(const Json& json);
  Json toJson() const;
};

struct AttributeDynamicSourceConfig {
  std::optional<QString> presetKey;
  std::optional<QString> apiUrl;
  std::optional<QString> method;
  std::optional<QString> valueField;
  std::optional<QString> labelField;
  std::optional<bool> pagination;

  bool operator==(const AttributeDynamicSourceConfig&) const = default;

  static AttributeDynamicSourceConfig fromJson(const Json& json);
  Json toJson() const;
};

struct DynamicSourcePreset {
  QString key;   // required
  QString name;  // required
  std::optional<QString> valueField;
  std::optional<QString> labelField;
  std::optional<std::vector<AttributeStaticOption>> sampleOptions;

  bool operator==(const DynamicSourcePreset&) const = default;

  static DynamicSourcePreset fromJson(const Json& json);
  Json toJson() const;
};

struct CustomerAttributeDefinition {
  QString id;     // required
  QString code;   // required; the key of the value in Customer::attributes
  QString label;  // required
  std::optional<AttributeTypeEnum> type;
  std::optional<QString> description;
  std::optional<std::int64_t> position;
  std::optional<bool> isEnabled;
  std::optional<bool> isSearchable;
  std::optional<bool> isFilterable;
  std::optional<AttributeValidationConfig> validationConfig;
  std::optional<AttributeDisplayConfig> displayConfig;
  std::optional<std::vector<AttributeStaticOption>> staticOptions;
  std::optional<AttributeDynamicSourceConfig> dynamicSourceConfig;
  std::optional<Json> defaultValue;  // as read
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;

  bool operator==(const CustomerAttributeDefinition&) const;

  static CustomerAttributeDefinition fromJson(const Json& json);
  Json toJson() const;
};

// One attribute value of a customer, ready for display.
struct CustomerAttributeDetail {
  QString code;                 // required
  QString label;                // required
  std::optional<QString> type;  // the wire text itself
  std::optional<Json> value;
  std::optional<Json> displayValue;
  std::optional<Json> staticOptions;  // a raw list

  bool operator==(const CustomerAttributeDetail&) const;

  static CustomerAttributeDetail fromJson(const Json& json);
  Json toJson() const;
};

struct Customer {
  std::optional<QString> id;
  std::optional<QString> identityId;
  std::optional<QString> code;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> email;
  std::optional<QString> phoneNumber;
  std::optional<DateTime> dob;
  std::optional<Gender> gender;
  std::optional<QString> fullName;
  std::optional<QString> note;
  std::optional<Json> attributes;       // an object: attribute code -> value
  std::optional<Json> attributeLabels;  // an object: attribute code -> label of its value
  std::optional<std::vector<CustomerAttributeDetail>> attributeDetails;
  std::optional<QString> tierName;
  // Read from "pointsBalance", else "points", else "meta"."currentPoints"; written as the first.
  std::optional<std::int64_t> pointsBalance;
  std::optional<QString> shopId;

  bool operator==(const Customer&) const;

  static Customer fromJson(const Json& json);
  Json toJson() const;

  // The fields copyWith may replace; a none keeps the current value.
  struct Changes {
    std::optional<std::vector<CustomerAttributeDetail>> attributeDetails;
    std::optional<Json> attributeLabels;
    std::optional<Json> attributes;
    std::optional<QString> code;
    std::optional<QString> email;
    std::optional<QString> fullName;
    std::optional<QString> phoneNumber;
    std::optional<std::int64_t> pointsBalance;
    std::optional<QString> shopId;
    std::optional<QString> tierName;
  };
  Customer copyWith(Changes changes) const;

  // fullName when not empty, else "first last" trimmed.
  QString name() const;
  // name when not empty, else descriptionInfo.
  QString info() const;
  // The formatted phone number when that is not empty, else the e-mail, else empty.
  QString descriptionInfo() const;
  // Initials of first and last name in upper case, "#" without any.
  QString avatarString() const;
};

struct CustomerReceiptImageRes {
  std::vector<int> size80;  // printer bytes for 80 mm paper
  std::vector<int> size58;  // printer bytes for 58 mm paper
  std::optional<QString> html;

  bool operator==(const CustomerReceiptImageRes&) const = default;

  static CustomerReceiptImageRes fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
