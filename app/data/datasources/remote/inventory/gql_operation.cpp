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

// Where a value stands in the answer: a link to its parent, written out only for a failure, so
// that a read of many rows builds no text per field.
struct Place {
  const Place* parent = nullptr;
  std::string_view name;  // a member's; empty for a list element
  std::size_t index = 0;

  std::string text() const {
    std::string out = parent ? parent->text() : std::string();
    if (!name.empty()) {
      if (parent) out += '.';
      out += name;
    } else {
      out += '[' + std::to_string(index) + ']';
    }
    return out;
  }
};

[[noreturn]] void fail(const Place& place, const std::string& reason) {
  throw GqlParseError(place.text(), reason);
}

// The members in the selection's order. The selection names each once, so they are appended
// without the search for an existing key that operator[] makes.
void append(Json& object, std::string_view name, Json value) {
  auto& members = *object.get_ptr<Json::object_t*>();
  static_cast<std::vector<Json::object_t::value_type>&>(members).emplace_back(std::string(name),
                                                                              std::move(value));
}

Json normaliseValue(const GqlFieldSpec& field, JsonView value, const Place& place);

Json normaliseField(const GqlFieldSpec& field, const std::optional<JsonView>& value,
                    const Place& place, bool nullable) {
  if (!value || value->isNull()) {
    if (!nullable) fail(place, value ? "a required field is null" : "a required field is missing");
    return Json();
  }
  return normaliseValue(field, *value, place);
}

Json normaliseObject(const std::vector<GqlFieldSpec>& fields, JsonView value, const Place& place) {
  if (!value.isObject()) fail(place, "expected an object");
  Json out = Json::object();
  out.get_ptr<Json::object_t*>()->reserve(fields.size() + 1);
  for (const GqlFieldSpec& field : fields)
    append(
        out, field.name,
        normaliseField(field, value.member(field.name), Place{&place, field.name}, field.nullable));
  const auto typeName = value.member(kTypename);
  if (!typeName || !typeName->isString())
    fail(Place{&place, kTypename}, typeName ? "expected a text" : "a required field is missing");
  append(out, kTypename, std::string(typeName->string()));
  return out;
}

Json normaliseScalar(const GqlFieldSpec& field, JsonView value, const Place& path) {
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

Json normaliseValue(const GqlFieldSpec& field, JsonView value, const Place& path) {
  if (!field.isList) return normaliseScalar(field, value, path);
  if (!value.isArray()) fail(path, "expected a list");
  Json out = Json::array();
  out.get_ptr<Json::array_t*>()->reserve(value.size());
  const auto elements = value.elements();
  for (auto it = elements.begin(); it != elements.end(); ++it) {
    const Place at{&path, {}, it.index()};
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
  const Place top{nullptr, root.name};
  if (!data.isObject()) fail(top, "the data is not an object");
  Json out = Json::object();
  out[root.name] = normaliseField(root, data.member(root.name), top, root.nullable);
  const auto typeName = data.member(kTypename);
  if (!typeName || !typeName->isString())
    fail(Place{nullptr, kTypename}, typeName ? "expected a text" : "a required field is missing");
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
