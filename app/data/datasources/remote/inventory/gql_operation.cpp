/*
 * Prints a declared operation as a GraphQL document and checks the answer against the same
 * declaration, so the two cannot drift apart. The builders make a tree of field specs; `document`
 * prints that tree, and a recursive walk follows it through the answer's JSON. The walk is
 * compiled twice, once to build a normalised tree and once just to check, and the first mismatch
 * throws a GqlParseError with its path. GqlOperationResult runs either walk on demand and
 * remembers the outcome.
 */
#include "app/data/datasources/remote/inventory/gql_operation.h"

#include <memory>
#include <span>
#include <type_traits>

#include "app/common/json/date_time.h"
#include "app/common/json/json_codec.h"
#include "app/common/json/json_slots.h"
#include "app/data/datasources/remote/inventory/gql_client.h"

namespace zelmora::inventory_gql {
namespace {

constexpr const char* kTypename = "__typename";

// The common start of the builders, `object` included; what they add goes on top of the name, kind
// and nullability set here.
GqlFieldSpec scalar(std::string name, GqlKind kind, Nullable nullable) {
  GqlFieldSpec field;
  field.name = std::move(name);
  field.kind = kind;
  field.nullable = nullable == Nullable::yes;
  return field;
}

// Recurses into object fields, lists of objects among them, since a list keeps its element's kind.
// Fields id and item, the latter holding name, print as " { id item { name __typename } __typename
// }".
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
  // Points to a Place in a calling frame, so it is good only during the walk. That suffices,
  // because `fail` writes out the text before the stack unwinds.
  const Place* parent = nullptr;
  std::string_view name;  // a member's; empty for a list element
  std::size_t index = 0;

  // Writes the parents first. Root "items", element 2 and member "name" give "items[2].name".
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

// Being noreturn, it lets callers use a value straight after the check, and lets a switch case end
// in it without falling into the next.
[[noreturn]] void fail(const Place& place, const std::string& reason) {
  throw GqlParseError(place.text(), reason);
}

// What a walk of the answer gives: the normalised tree, or nothing when it only checks.
struct Unbuilt {};
template <bool kBuild>
using Walked = std::conditional_t<kBuild, Json, Unbuilt>;

// In a checking walk the callable is never run, so no Json is made; the caller's code stays the
// same for both.
template <bool kBuild, class Make>
Walked<kBuild> made(Make&& make) {
  if constexpr (kBuild)
    return make();
  else
    return {};
}

// The members in the selection's order. The selection names each once, so they are appended
// without the search for an existing key that operator[] makes.
void append(Json& object, std::string_view name, Json value) {
  // The ordered object type is a vector of pairs underneath, and the cast reaches the vector's own
  // emplace_back. `object` must already hold an object, as get_ptr gives null for another type. A
  // repeated name would be stored twice.
  auto& members = *object.get_ptr<Json::object_t*>();
  static_cast<std::vector<Json::object_t::value_type>&>(members).emplace_back(std::string(name),
                                                                              std::move(value));
}

using ValueKind = JsonView::Kind;

template <bool kBuild>
Walked<kBuild> walkValue(const GqlFieldSpec& field, JsonView value, ValueKind kind,
                         const Place& place);

template <bool kBuild>
Walked<kBuild> walkField(const GqlFieldSpec& field, const std::optional<JsonView>& value,
                         const Place& place) {
  // The kind is read once per value: each read is a call into the document.
  const ValueKind kind = value ? value->kind() : ValueKind::null;
  // Missing and null are treated alike apart from the error text. A nullable field that the answer
  // leaves out therefore appears in the normalised tree as null.
  if (kind == ValueKind::null) {
    if (!field.nullable)
      fail(place, value ? "a required field is null" : "a required field is missing");
    return made<kBuild>([] { return Json(); });
  }
  return walkValue<kBuild>(field, *value, kind, place);
}

// The "__typename" of the data and of every object: a text, required.
std::string_view typeNameOf(const std::optional<JsonView>& value, const Place& place) {
  if (!value || !value->isString())
    fail(place, value ? "expected a text" : "a required field is missing");
  return value->string();
}

// The selected names of an object and its "__typename" last, for one pass over its members.
class SelectedNames {
 public:
  // Slot i is field i and the last slot is "__typename"; walkObject reads its members by these
  // positions. The views point into the specs, which must outlive this object. With 23 fields the
  // 24 names fit inline; with 24 fields the 25 names go to the heap.
  explicit SelectedNames(const std::vector<GqlFieldSpec>& fields) : size_(fields.size() + 1) {
    if (size_ > kInline) {
      heap_ = std::make_unique<std::string_view[]>(size_);
      names_ = heap_.get();
    }
    for (std::size_t i = 0; i < fields.size(); ++i) names_[i] = fields[i].name;
    names_[fields.size()] = kTypename;
  }
  // It points into itself.
  SelectedNames(const SelectedNames&) = delete;
  SelectedNames& operator=(const SelectedNames&) = delete;
  std::span<const std::string_view> names() const { return {names_, size_}; }

 private:
  static constexpr std::size_t kInline = 24;
  std::size_t size_;
  std::string_view inline_[kInline];
  std::string_view* names_ = inline_;
  std::unique_ptr<std::string_view[]> heap_;
};

template <bool kBuild>
Walked<kBuild> walkObject(const std::vector<GqlFieldSpec>& fields, const SelectedNames& selected,
                          JsonView value, const Place& place) {
  // One pass over the object sorts its members into slots in the order of the names, which saves a
  // search for each field. Members that were not selected do not reach the output.
  const JsonSlots members(value, selected.names());
  Walked<kBuild> out = made<kBuild>([&] {
    Json object = Json::object();
    object.get_ptr<Json::object_t*>()->reserve(fields.size() + 1);
    return object;
  });
  for (std::size_t i = 0; i < fields.size(); ++i) {
    [[maybe_unused]] auto walked =
        walkField<kBuild>(fields[i], members[i], Place{&place, fields[i].name});
    if constexpr (kBuild) append(out, fields[i].name, std::move(walked));
  }
  // Read after the fields, so a bad field is reported ahead of a bad type name. A checking walk
  // requires it as well, though it drops the text.
  [[maybe_unused]] const std::string_view typeName =
      typeNameOf(members[fields.size()], Place{&place, kTypename});
  if constexpr (kBuild) append(out, kTypename, std::string(typeName));
  return out;
}

// `selected`: the names of an object field's selection when the caller made them (once for
// all the elements of a list), else none.
template <bool kBuild>
Walked<kBuild> walkScalar(const GqlFieldSpec& field, JsonView value, ValueKind kind,
                          const Place& path, const SelectedNames* selected = nullptr) {
  switch (field.kind) {
    case GqlKind::text:
      if (kind != ValueKind::string) fail(path, "expected a text");
      return made<kBuild>([&] { return Json(std::string(value.string())); });
    case GqlKind::integer:
      if (kind == ValueKind::signedInt)
        return made<kBuild>([&] { return Json(value.signedInt()); });
      if (kind == ValueKind::unsignedInt)
        return made<kBuild>([&] { return Json(value.unsignedInt()); });
      fail(path, "expected an integer");
    case GqlKind::decimal:
      // Integers pass too, since JSON may write a whole amount as 5 rather than 5.0; both are read
      // through real().
      if (kind != ValueKind::signedInt && kind != ValueKind::unsignedInt && kind != ValueKind::real)
        fail(path, "expected a number");
      return made<kBuild>([&] { return Json(value.real()); });
    case GqlKind::boolean:
      if (kind != ValueKind::boolean) fail(path, "expected a boolean");
      return made<kBuild>([&] { return Json(value.boolean()); });
    case GqlKind::dateTime: {
      if (kind != ValueKind::string) fail(path, "expected a date-time text");
      // Parsed in a checking walk too, so a malformed text fails either way. The built tree holds
      // the date-time as DateTime writes it, not as the server did.
      const auto parsed = DateTime::tryParse(value.string());
      if (!parsed) fail(path, "not a date-time");
      return made<kBuild>([&] { return Json(parsed->toIso8601String()); });
    }
    case GqlKind::jsonObject:
      if (kind != ValueKind::object) fail(path, "expected a JSON object");
      // Copied whole: the declaration says nothing about what is inside, so the members are not
      // checked.
      return made<kBuild>([&] { return value.toJson(); });
    case GqlKind::object:
      break;
  }
  if (kind != ValueKind::object) fail(path, "expected an object");
  // Inside a list the names come ready from walkValue; a single object makes its own for this one
  // call.
  if (selected) return walkObject<kBuild>(field.fields, *selected, value, path);
  return walkObject<kBuild>(field.fields, SelectedNames(field.fields), value, path);
}

template <bool kBuild>
Walked<kBuild> walkValue(const GqlFieldSpec& field, JsonView value, ValueKind kind,
                         const Place& path) {
  // A null list never gets here, as walkField has dealt with it. `nullable` speaks for the list
  // itself and `elementsNullable` for what it holds.
  if (!field.isList) return walkScalar<kBuild>(field, value, kind, path);
  if (kind != ValueKind::array) fail(path, "expected a list");
  Walked<kBuild> out = made<kBuild>([&] {
    Json list = Json::array();
    list.get_ptr<Json::array_t*>()->reserve(value.size());
    return list;
  });
  // A list of objects names its selection once for all its elements.
  std::optional<SelectedNames> selected;
  if (field.kind == GqlKind::object) selected.emplace(field.fields);
  const auto elements = value.elements();
  for (auto it = elements.begin(); it != elements.end(); ++it) {
    // The empty name makes the path show the index in brackets.
    const Place at{&path, {}, it.index()};
    const JsonView element = *it;
    const ValueKind elementKind = element.kind();
    if (elementKind == ValueKind::null) {
      if (!field.elementsNullable) fail(at, "a list element is null");
      if constexpr (kBuild) out.push_back(Json());
    } else {
      [[maybe_unused]] auto walked =
          walkScalar<kBuild>(field, element, elementKind, at, selected ? &*selected : nullptr);
      if constexpr (kBuild) out.push_back(std::move(walked));
    }
  }
  return out;
}

// The data object's one root field and its "__typename".
template <bool kBuild>
Walked<kBuild> walkData(const GqlFieldSpec& root, JsonView data) {
  // With no parent, paths start at the root field's name rather than at "data".
  const Place top{nullptr, root.name};
  if (!data.isObject()) fail(top, "the data is not an object");
  [[maybe_unused]] auto walked = walkField<kBuild>(root, data.member(root.name), top);
  [[maybe_unused]] const std::string_view typeName =
      typeNameOf(data.member(kTypename), Place{nullptr, kTypename});
  if constexpr (kBuild) {
    Json out = Json::object();
    out[root.name] = std::move(walked);
    out[kTypename] = std::string(typeName);
    return out;
  } else {
    return Unbuilt{};
  }
}

// If either side is a float both are compared as doubles, so 2 equals 2.0; two integers are
// compared exactly, without loss for large values.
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
// Turns an element's spec into a list's, keeping its name and kind. The element's nullability must
// be saved before it is overwritten: list(text("tags", Nullable::yes), Nullable::no) is a required
// list that may hold nulls. A single flag marks the list, so a list of lists cannot be expressed.
GqlFieldSpec list(GqlFieldSpec element, Nullable nullable) {
  element.isList = true;
  element.elementsNullable = element.nullable;
  element.nullable = nullable == Nullable::yes;
  return element;
}

// Each variable is declared in the header and passed to the root field's argument of the same
// name, so the two names must match. Operation Items with variable id of type String! and root
// items selecting name prints "query Items($id: String!) { items(id: $id) { name __typename }
// __typename }".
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
  return walkData<true>(root, data);
}

void GqlOperation::check(JsonView data) const {
  walkData<false>(root, data);
}

// Compares by content: member order in objects does not matter, element order in arrays does.
// Numbers are handled before the type test, which would otherwise tell 2 from 2.0.
bool sameJsonValue(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return sameNumber(a, b);
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    // With equal sizes and unique keys, looking up one side's members in the other is enough.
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

// Walks the answer at the first call and keeps the tree or the error; later calls return or throw
// the same again. If checkedData has already found an error, the walk is skipped. A failed result
// has no data and gives none without throwing.
const std::optional<Json>& GqlOperationResult::parsedData() const {
  if (!parsed_) {
    parsed_ = true;
    if (const auto& data = result_.data(); data && !error_) {
      try {
        data_ = operation_->normalise(*data);
      } catch (const GqlParseError& error) {
        error_ = error;
      }
    }
    // Building applies the same checks, so checkedData need not walk the answer again.
    checked_ = true;
  }
  if (error_) throw *error_;
  return data_;
}

// Checks without building a tree, for callers that read the answer in place. The view points into
// the document the result holds, so it must not be used after that is gone.
std::optional<JsonView> GqlOperationResult::checkedData() const {
  if (!checked_) {
    checked_ = true;
    if (const auto& data = result_.data()) {
      try {
        operation_->check(*data);
      } catch (const GqlParseError& error) {
        error_ = error;
      }
    }
  }
  if (error_) throw *error_;
  return result_.data();
}

// Compares the normalised trees, so the order of members in the answers plays no part. A parse
// error and absent data both read as none, and two such results count as equal.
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

// Both references must stay valid until the task ends, and the result goes on using `operation`
// when its data is first read. A failed request is not thrown but carried in the result.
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
