#include "app/data/datasources/remote/inventory/gql_operation.h"

#include "app/common/json/date_time.h"
#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/gql_client.h"

namespace zelmora::inventory_gql {
namespace {

constexpr const char* kTypename = "__typename";

GqlFieldSpec scalar(std::string name, GqlKind kind, Nullable nullable) {
  GqlFieldSpec field;
  field.name = std::move(name);
  field.kind = kind;
  field.nullable = nullable == Nullable::yes;
  return field;
}

void printSelection(std::string& out, const std::vector<GqlFieldSpec>& fields) {
  out += " {";
  for (const GqlFieldSpec& field : fields) {
    out += ' ';
    out += field.name;
    if (field.kind == GqlKind::object) printSelection(out, field.fields);
  }
  out += " __typename }";
}

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
  throw GqlParseError(path, reason);
}

Json normaliseValue(const GqlFieldSpec& field, JsonView value, const std::string& path);

Json normaliseField(const GqlFieldSpec& field, const std::optional<JsonView>& value,
                    const std::string& path, bool nullable) {
  if (!value || value->isNull()) {
    if (!nullable) fail(path, value ? "a required field is null" : "a required field is missing");
    return Json();
  }
  return normaliseValue(field, *value, path);
}

Json normaliseObject(const std::vector<GqlFieldSpec>& fields, JsonView value,
                     const std::string& path) {
  if (!value.isObject()) fail(path, "expected an object");
  Json out = Json::object();
  for (const GqlFieldSpec& field : fields)
    out[field.name] = normaliseField(field, value.member(field.name), path + '.' + field.name,
                                     field.nullable);
  const auto typeName = value.member(kTypename);
  if (!typeName || !typeName->isString())
    fail(path + '.' + kTypename, typeName ? "expected a text" : "a required field is missing");
  out[kTypename] = std::string(typeName->string());
  return out;
}

Json normaliseScalar(const GqlFieldSpec& field, JsonView value, const std::string& path) {
  switch (field.kind) {
    case GqlKind::text:
      if (!value.isString()) fail(path, "expected a text");
      return std::string(value.string());
    case GqlKind::integer:
      if (value.kind() == JsonView::Kind::signedInt) return value.signedInt();
      if (value.kind() == JsonView::Kind::unsignedInt) return value.unsignedInt();
      fail(path, "expected an integer");
    case GqlKind::decimal:
      if (!value.isNumber()) fail(path, "expected a number");
      return value.real();
    case GqlKind::boolean:
      if (!value.isBoolean()) fail(path, "expected a boolean");
      return value.boolean();
    case GqlKind::dateTime: {
      if (!value.isString()) fail(path, "expected a date-time text");
      const auto parsed = DateTime::tryParse(value.string());
      if (!parsed) fail(path, "not a date-time");
      return parsed->toIso8601String();
    }
    case GqlKind::jsonObject:
      if (!value.isObject()) fail(path, "expected a JSON object");
      return value.toJson();
    case GqlKind::object:
      break;
  }
  return normaliseObject(field.fields, value, path);
}

Json normaliseValue(const GqlFieldSpec& field, JsonView value, const std::string& path) {
  if (!field.isList) return normaliseScalar(field, value, path);
  if (!value.isArray()) fail(path, "expected a list");
  Json out = Json::array();
  const auto elements = value.elements();
  for (auto it = elements.begin(); it != elements.end(); ++it) {
    const std::string at = path + '[' + std::to_string(it.index()) + ']';
    const JsonView element = *it;
    if (element.isNull()) {
      if (!field.elementsNullable) fail(at, "a list element is null");
      out.push_back(Json());
    } else {
      out.push_back(normaliseScalar(field, element, at));
    }
  }
  return out;
}

bool sameNumber(const Json& a, const Json& b) {
  if (a.is_number_float() || b.is_number_float()) return a.get<double>() == b.get<double>();
  return a == b;
}

}  // namespace

GqlFieldSpec text(std::string name, Nullable nullable) {
  return scalar(std::move(name), GqlKind::text, nullable);
}
GqlFieldSpec integer(std::string name, Nullable nullable) {
  return scalar(std::move(name), GqlKind::integer, nullable);
}
GqlFieldSpec decimal(std::string name, Nullable nullable) {
  return scalar(std::move(name), GqlKind::decimal, nullable);
}
GqlFieldSpec boolean(std::string name, Nullable nullable) {
  return scalar(std::move(name), GqlKind::boolean, nullable);
}
GqlFieldSpec dateTime(std::string name, Nullable nullable) {
  return scalar(std::move(name), GqlKind::dateTime, nullable);
}
GqlFieldSpec jsonObject(std::string name, Nullable nullable) {
  return scalar(std::move(name), GqlKind::jsonObject, nullable);
}
GqlFieldSpec object(std::string name, Nullable nullable, std::vector<GqlFieldSpec> fields) {
  GqlFieldSpec field = scalar(std::move(name), GqlKind::object, nullable);
  field.fields = std::move(fields);
  return field;
}
GqlFieldSpec list(GqlFieldSpec element, Nullable nullable) {
  element.isList = true;
  element.elementsNullable = element.nullable;
  element.nullable = nullable == Nullable::yes;
  return element;
}

std::string GqlOperation::document() const {
  std::string out = kind == Kind::query ? "query " : "mutation ";
  out += name;
  if (!variables.empty()) {
    out += '(';
    for (std::size_t i = 0; i < variables.size(); ++i) {
      if (i) out += ", ";
      out += '$' + variables[i].name + ": " + variables[i].type;
      if (variables[i].defaultValue) out += " = " + *variables[i].defaultValue;
    }
    out += ')';
  }
  out += " { " + root.name;
  if (!variables.empty()) {
    out += '(';
    for (std::size_t i = 0; i < variables.size(); ++i) {
      if (i) out += ", ";
      out += variables[i].name + ": $" + variables[i].name;
    }
    out += ')';
  }
  if (root.kind == GqlKind::object) printSelection(out, root.fields);
  out += " __typename }";
  return out;
}

Json GqlOperation::normalise(JsonView data) const {
  if (!data.isObject()) fail(root.name, "the data is not an object");
  Json out = Json::object();
  out[root.name] = normaliseField(root, data.member(root.name), root.name, root.nullable);
  const auto typeName = data.member(kTypename);
  if (!typeName || !typeName->isString())
    fail(kTypename, typeName ? "expected a text" : "a required field is missing");
  out[kTypename] = std::string(typeName->string());
  return out;
}

bool sameJsonValue(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return sameNumber(a, b);
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      const auto other = b.find(it.key());
      if (other == b.end() || !sameJsonValue(it.value(), *other)) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!sameJsonValue(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

const std::optional<Json>& GqlOperationResult::parsedData() const {
  if (!parsed_) {
    parsed_ = true;
    if (const auto& data = result_.data()) {
      try {
        data_ = operation_->normalise(*data);
      } catch (const GqlParseError& error) {
        error_ = error;
      }
    }
  }
  if (error_) throw *error_;
  return data_;
}

bool GqlOperationResult::operator==(const GqlOperationResult& other) const {
  const auto read = [](const GqlOperationResult& result) -> std::optional<Json> {
    try {
      return result.parsedData();
    } catch (const GqlParseError&) {
      return std::nullopt;
    }
  };
  const std::optional<Json> mine = read(*this);
  const std::optional<Json> theirs = read(other);
  if (!mine || !theirs) return !mine && !theirs;
  return sameJsonValue(*mine, *theirs);
}

QCoro::Task<GqlOperationResult> runOperation(GqlClient& client, const GqlOperation& operation,
                                             Json variables) {
  const QString document = QString::fromStdString(operation.document());
  GqlResult result;
  if (operation.kind == GqlOperation::Kind::query)
    result = co_await client.query(document, std::move(variables));
  else
    result = co_await client.mutate(document, std::move(variables));
  co_return GqlOperationResult(operation, std::move(result));
}

}  // namespace zelmora::inventory_gql
