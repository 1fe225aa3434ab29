#pragma once

// The sample shop's reader of GraphQL texts: executable documents (one operation with its
// variable definitions and defaults, fields with arguments and nested selections,
// "__typename") and schema definitions (scalars, object and input types, lists, non-null).
// Fragments, aliases and directives are refused: the client sends none.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/json/json_fwd.h"

namespace sample_backend::graphql {

using zelmora::Json;

class SyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A named type, a list of one, and either non-null.
struct TypeRef {
  std::string name;                 // empty for a list
  std::shared_ptr<TypeRef> ofType;  // the element type of a list
  bool nonNull = false;

  bool isList() const { return ofType != nullptr; }
  // The named type under every list.
  const std::string& namedType() const { return isList() ? ofType->namedType() : name; }
  std::string text() const;  // "[Int!]!"
};

// An argument's value: a variable, or a literal (JSON; an enum value as its text).
struct ValueRef {
  std::optional<std::string> variable;
  std::shared_ptr<Json> literal;
};

struct Argument {
  std::string name;
  ValueRef value;
};

struct Selection {
  std::string name;
  std::vector<Argument> arguments;
  std::vector<Selection> selections;
};

struct VariableDefinition {
  std::string name;
  TypeRef type;
  std::shared_ptr<Json> defaultValue;  // null pointer: none
};

struct OperationDocument {
  enum class Kind { query, mutation };
  Kind kind = Kind::query;
  std::string name;
  std::vector<VariableDefinition> variables;
  std::vector<Selection> selections;
};

struct InputValueDefinition {
  std::string name;
  TypeRef type;
  std::shared_ptr<Json> defaultValue;
};

struct FieldDefinition {
  std::string name;
  std::vector<InputValueDefinition> arguments;
  TypeRef type;
};

struct TypeDefinition {
  enum class Kind { scalar, object, input };
  Kind kind = Kind::scalar;
  std::string name;
  std::vector<FieldDefinition> fields;            // object types
  std::vector<InputValueDefinition> inputFields;  // input types

  const FieldDefinition* field(std::string_view name) const;
  const InputValueDefinition* inputField(std::string_view name) const;
};

struct Schema {
  std::map<std::string, TypeDefinition, std::less<>> types;  // the built-in scalars included

  const TypeDefinition* type(std::string_view name) const;
  const TypeDefinition* query() const { return type("Query"); }
  const TypeDefinition* mutation() const { return type("Mutation"); }
};

// Throw SyntaxError naming what was refused.
OperationDocument parseOperation(std::string_view text);
Schema parseSchema(std::string_view text);

}  // namespace sample_backend::graphql
