#pragma once

// One inventory operation declared once, as data: its kind, name, variable definitions, the
// root field (each argument bound to the variable of its name) and the selection with every
// field's type and nullability. The printed document and the check of an answer both come from
// that declaration, so they cannot drift apart.
//
// The check is strict: a required field missing or null, a value of another JSON type, a
// date-time that does not parse, a missing "__typename" at any level, or one bad list element
// fails the whole answer with the path of the first fault. What passes is normalised: the
// selected keys only, in selection order, "__typename" last, an absent optional as null,
// date-times re-written (milliseconds, "Z" for a text that carried a zone), Floats as doubles.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/data/datasources/remote/inventory/gql_result.h"

namespace zelmora {
class GqlClient;
}

namespace zelmora::inventory_gql {

enum class GqlKind {
  text,        // String or ID
  integer,     // Int: an integer
  decimal,     // Float: any number, kept as a double
  boolean,     // Boolean
  dateTime,    // the date-time scalar: an ISO-8601 text
  jsonObject,  // the JSON scalar: an object, kept by value
  object,      // a nested selection
};

enum class Nullable : bool { no = false, yes = true };

struct GqlFieldSpec {
  std::string name;
  GqlKind kind = GqlKind::text;
  bool nullable = true;
  bool isList = false;
  bool elementsNullable = false;     // lists only
  std::vector<GqlFieldSpec> fields;  // objects only

  bool operator==(const GqlFieldSpec&) const = default;
};

// Builders for declarations: `object("location", Nullable::yes, {text("address"), ...})`.
GqlFieldSpec text(std::string name, Nullable nullable = Nullable::yes);
GqlFieldSpec integer(std::string name, Nullable nullable = Nullable::yes);
GqlFieldSpec decimal(std::string name, Nullable nullable = Nullable::yes);
GqlFieldSpec boolean(std::string name, Nullable nullable = Nullable::yes);
GqlFieldSpec dateTime(std::string name, Nullable nullable = Nullable::yes);
GqlFieldSpec jsonObject(std::string name, Nullable nullable = Nullable::yes);
GqlFieldSpec object(std::string name, Nullable nullable, std::vector<GqlFieldSpec> fields);
// A list of `element` (whose nullability is that of the elements), itself `nullable`.
GqlFieldSpec list(GqlFieldSpec element, Nullable nullable);

struct GqlVariable {
  std::string name;
  std::string type;                         // as in the document: "Int!", "CreateUnitRequest!"
  std::optional<std::string> defaultValue;  // as in the document: "0", "false"

  bool operator==(const GqlVariable&) const = default;
};

struct GqlOperation {
  enum class Kind { query, mutation };
  Kind kind = Kind::query;
  std::string name;
  std::vector<GqlVariable> variables;
  GqlFieldSpec root;  // every variable is bound to the root's argument of its name

  // "query GetUnits { getAllUnit { id name … __typename } __typename }"
  std::string document() const;
  // The normalised data (see above); throws GqlParseError.
  Json normalise(JsonView data) const;
  // The same check, building nothing: throws the GqlParseError normalise() would.
  void check(JsonView data) const;
};

class GqlParseError : public std::runtime_error {
 public:
  GqlParseError(std::string path, const std::string& reason)
      : std::runtime_error(path + ": " + reason), path_(std::move(path)) {}
  // "getIngredients.data[3].purchaseMeasureCode"
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Value equality of normalised data: objects compare their members by name and value, lists
// element by element in order, numbers by value (5 equals 5.0).
bool sameJsonValue(const Json& a, const Json& b);

// The result of one operation: the client's result and its parsed data, read lazily and once.
class GqlOperationResult {
 public:
  GqlOperationResult(const GqlOperation& operation, GqlResult result)
      : operation_(&operation), result_(std::move(result)) {}

  const std::optional<GqlException>& exception() const { return result_.exception(); }
  bool hasException() const { return result_.hasException(); }
  const GqlResult& raw() const { return result_; }

  // None when there is no raw data (a failure, or "data" null). Throws GqlParseError, at
  // each read, when the data does not fit the selection.
  const std::optional<Json>& parsedData() const;
  // The raw data once it passed the same check, for a decoder of a large answer that reads it
  // in place rather than through a normalised copy; it lives as long as this result. Its
  // values are as received: absent optionals absent, date-times and numbers as sent.
  std::optional<JsonView> checkedData() const;

  // Equal parsed data; answers that cannot be parsed are equal to none.
  bool operator==(const GqlOperationResult& other) const;

 private:
  const GqlOperation* operation_;
  GqlResult result_;
  mutable bool parsed_ = false;
  mutable bool checked_ = false;
  mutable std::optional<Json> data_;
  mutable std::optional<GqlParseError> error_;
};

// Sends the operation's document with `variables` (null for none) as a query or a mutation.
QCoro::Task<GqlOperationResult> runOperation(GqlClient& client, const GqlOperation& operation,
                                             Json variables);

}  // namespace zelmora::inventory_gql
