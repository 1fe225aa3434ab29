/*
 * Answers one GraphQL request: execute parses the query, has validate check it against the schema,
 * coerces the variables, then calls the resolvers of the selected root fields and shapes their
 * JSON through Completion. The order matters, since later steps dereference root types and fields
 * that validation has shown to exist. Input passes through coerce and coerceNamed, which call each
 * other and throw at the first bad value, while validation gathers its messages in a list. Output
 * passes through complete, completeValue and completeObject, which share one error array and hand
 * a null upwards as an empty optional.
 */
#include "sample_backend/graphql/graphql_executor.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "app/common/json/json_codec.h"

namespace sample_backend::graphql {
namespace {

// A type of its own lets the catch blocks here take only bad input: validateSelections turns it
// into a message, execute into a 400.
class CoercionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Null when the schema has no root of that kind. validate stops on that, which is why execute can
// dereference the result.
const TypeDefinition* rootType(const Schema& schema, OperationDocument::Kind kind) {
  return kind == OperationDocument::Kind::query ? schema.query() : schema.mutation();
}

TypeRef nullable(TypeRef type) {
  type.nonNull = false;
  return type;
}

// Whether a variable of type `variable` may stand where `location` is expected.
bool compatible(const TypeRef& variable, const TypeRef& location) {
  // Strips the outer non-null mark from both sides once the variable is known to have it, so the
  // lines below compare only list shape and name.
  if (location.nonNull)
    return variable.nonNull && compatible(nullable(variable), nullable(location));
  if (variable.nonNull) return compatible(nullable(variable), location);
  // Item types follow the same rule: "[Int!]!" fits "[Int]", but "[Int]" does not fit "[Int!]"
  // because an item could be null. An Int variable does not fit "[Int]" either, although coerce
  // wraps a single literal.
  if (location.isList()) return variable.isList() && compatible(*variable.ofType, *location.ofType);
  // Names must match exactly: an Int variable is refused for a Float argument, though the literal
  // 3 is accepted there.
  return !variable.isList() && variable.name == location.name;
}

// A default on either side lets a nullable variable stand at a non-null argument: "$n: Int = 5"
// fits "Int!", while "$n: Int = null" needs a default on the argument. Only the outer mark is
// relaxed, so "[Int] = [1]" still does not fit "[Int!]!".
bool usageAllowed(const VariableDefinition& variable, const InputValueDefinition& argument) {
  const bool defaulted = (variable.defaultValue && !variable.defaultValue->is_null()) ||
                         argument.defaultValue != nullptr;
  if (argument.type.nonNull && !variable.type.nonNull && defaulted)
    return compatible(variable.type, nullable(argument.type));
  return compatible(variable.type, argument.type);
}

// Declared early because coerceNamed calls it for each input field. The path grows on the way
// down, as in "$input.items[1].name", so that an error names the exact place.
Json coerce(const Schema& schema, const TypeRef& type, const Json& value, const std::string& path);

Json coerceNamed(const Schema& schema, const std::string& name, const Json& value,
                 const std::string& path) {
  const auto wrong = [&](const char* expected) -> CoercionError {
    return CoercionError(path + ": expected " + expected + " for " + name);
  };
  if (name == "Int") {
    if (!value.is_number_integer()) throw wrong("an integer");
    // Read as 64 bits so that 2147483648 is still itself when compared with the 32-bit limit, and
    // is refused; 2147483647 passes.
    const auto n = value.get<std::int64_t>();
    if (n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max())
      throw wrong("a 32-bit integer");
    return n;
  }
  if (name == "Float") {
    if (!value.is_number()) throw wrong("a number");
    return value.get<double>();
  }
  if (name == "String") {
    if (!value.is_string()) throw wrong("a text");
    return value;
  }
  if (name == "ID") {
    if (value.is_string()) return value;
    // Integer ids become text, so 42 and "42" reach the resolver alike.
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    throw wrong("an id");
  }
  if (name == "Boolean") {
    if (!value.is_boolean()) throw wrong("a boolean");
    return value;
  }
  const TypeDefinition* type = schema.type(name);
  if (!type || type->kind == TypeDefinition::Kind::object)
    throw CoercionError(path + ": \"" + name + "\" is not an input type");
  if (type->kind == TypeDefinition::Kind::scalar) return value;  // DateTime, JSON: as sent
  if (!value.is_object()) throw wrong("an object");
  // Unknown keys are looked for before any field is coerced, because the loop below walks the
  // declared fields and would drop them silently.
  for (auto it = value.begin(); it != value.end(); ++it)
    if (!type->inputField(it.key()))
      throw CoercionError(path + "." + it.key() + ": not a field of " + name);
  Json out = Json::object();
  // An explicit null counts as present: it goes to coerce, which refuses it for a non-null type,
  // and the default is not used. An omitted nullable field without a default stays out of the
  // result, so a resolver can tell it from null.
  for (const InputValueDefinition& field : type->inputFields) {
    const auto it = value.find(field.name);
    if (it != value.end())
      out[field.name] = coerce(schema, field.type, *it, path + "." + field.name);
    else if (field.defaultValue)
      out[field.name] = coerce(schema, field.type, *field.defaultValue, path + "." + field.name);
    else if (field.type.nonNull)
      throw CoercionError(path + "." + field.name + ": a required field of " + name +
                          " is missing");
  }
  return out;
}

Json coerce(const Schema& schema, const TypeRef& type, const Json& value, const std::string& path) {
  // Nulls end here, for lists and named types alike, so coerceNamed never sees one.
  if (value.is_null()) {
    if (type.nonNull) throw CoercionError(path + ": null for the non-null " + type.text());
    return value;
  }
  if (type.isList()) {
    Json out = Json::array();
    // A single value stands for a list of one, at each level: 5 for "[[Int]]" becomes [[5]]. The
    // path gets no index, since the client sent none.
    if (!value.is_array()) {
      out.push_back(coerce(schema, *type.ofType, value, path));
      return out;
    }
    for (std::size_t i = 0; i < value.size(); ++i)
      out.push_back(coerce(schema, *type.ofType, value[i], path + "[" + std::to_string(i) + "]"));
    return out;
  }
  return coerceNamed(schema, type.name, value, path);
}

// Appends to errors and goes on, so one answer can list several mistakes. The recursion follows
// the nesting of the document, not of the schema, so types that refer to each other do not make it
// endless.
void validateSelections(const Schema& schema, const OperationDocument& document,
                        const TypeDefinition& type, const std::vector<Selection>& selections,
                        std::vector<std::string>& errors) {
  for (const Selection& selection : selections) {
    if (selection.name == "__typename") {
      if (!selection.arguments.empty() || !selection.selections.empty())
        errors.push_back("\"__typename\" takes no arguments or selection");
      continue;
    }
    const FieldDefinition* field = type.field(selection.name);
    if (!field) {
      errors.push_back("Cannot query field \"" + selection.name + "\" on type \"" + type.name +
                       "\"");
      // Without a definition there is no type to check the arguments or the nested selection
      // against.
      continue;
    }
    for (const Argument& argument : selection.arguments) {
      const auto definition =
          std::find_if(field->arguments.begin(), field->arguments.end(),
                       [&](const InputValueDefinition& a) { return a.name == argument.name; });
      if (definition == field->arguments.end()) {
        errors.push_back("Unknown argument \"" + argument.name + "\" on field \"" + type.name +
                         "." + field->name + "\"");
        continue;
      }
      // A variable is checked by its declared type only; its value is coerced later, in execute.
      if (argument.value.variable) {
        const auto variable = std::find_if(
            document.variables.begin(), document.variables.end(),
            [&](const VariableDefinition& v) { return v.name == *argument.value.variable; });
        if (variable == document.variables.end())
          errors.push_back("Variable \"$" + *argument.value.variable + "\" is not defined");
        else if (!usageAllowed(*variable, *definition))
          errors.push_back("Variable \"$" + variable->name + "\" of type \"" +
                           variable->type.text() + "\" used in position expecting type \"" +
                           definition->type.text() + "\"");
      } else {
        try {
          // Run only for its exceptions; the result is dropped, and execute coerces the literal
          // again when it builds the arguments.
          coerce(schema, definition->type, *argument.value.literal, argument.name);
        } catch (const CoercionError& error) {
          errors.emplace_back(error.what());
        }
      }
    }
    for (const InputValueDefinition& argument : field->arguments) {
      const bool given = std::any_of(selection.arguments.begin(), selection.arguments.end(),
                                     [&](const Argument& a) { return a.name == argument.name; });
      if (!given && argument.type.nonNull && !argument.defaultValue)
        errors.push_back("Field \"" + field->name + "\" argument \"" + argument.name +
                         "\" of type \"" + argument.type.text() + "\" is required");
    }
    // List and non-null wrappers do not matter here: "[Item!]!" needs a selection just as "Item"
    // does. A type the schema does not know counts as a leaf.
    const TypeDefinition* fieldType = schema.type(field->type.namedType());
    const bool isObject = fieldType && fieldType->kind == TypeDefinition::Kind::object;
    if (isObject && selection.selections.empty())
      errors.push_back("Field \"" + field->name + "\" must have a selection");
    else if (!isObject && !selection.selections.empty())
      errors.push_back("Field \"" + field->name + "\" must not have a selection");
    else if (isObject)
      validateSelections(schema, document, *fieldType, selection.selections, errors);
  }
}

struct Completion {
  // Held by reference, so the schema must outlive this object.
  const Schema& schema;
  Json errors = Json::array();

  void error(const std::string& message, const Json& path) {
    errors.push_back({{"message", message}, {"path", path}});
  }

  // None: a null that goes on to the parent.
  std::optional<Json> complete(const TypeRef& type, const Json& value,
                               const std::vector<Selection>& selections, const Json& path) {
    // A JSON null inside the optional means a null found at this level; an empty optional means
    // one passed up from below.
    std::optional<Json> inner = value.is_null() ? std::optional<Json>(Json())
                                                : completeValue(type, value, selections, path);
    if (!inner || inner->is_null()) {
      if (!type.nonNull) return Json();
      // An empty inner was already reported where the null arose, so one bad leaf gives one error
      // however many non-null parents it passes.
      if (inner) error("Cannot return null for non-nullable field", path);
      return std::nullopt;
    }
    return inner;
  }

  std::optional<Json> completeValue(const TypeRef& type, const Json& value,
                                    const std::vector<Selection>& selections, const Json& path) {
    if (type.isList()) {
      if (!value.is_array()) {
        error("Expected a list", path);
        return Json();
      }
      Json out = Json::array();
      for (std::size_t i = 0; i < value.size(); ++i) {
        // Each element gets its own copy of the path, so an index does not leak into the next one.
        Json at = path;
        at.push_back(i);
        auto element = complete(*type.ofType, value[i], selections, at);
        // For [1, null], "[Int!]" reports index 1 and gives up the whole list, while "[Int]" keeps
        // the null in place.
        if (!element) return std::nullopt;
        out.push_back(std::move(*element));
      }
      return out;
    }
    const TypeDefinition* named = schema.type(type.name);
    // Leaves go out as the resolver gave them; only objects are projected further.
    if (!named || named->kind != TypeDefinition::Kind::object) return value;
    if (!value.is_object()) {
      error("Expected an object", path);
      // This null goes back through complete, so a non-null type adds its own error and passes the
      // null on.
      return Json();
    }
    return completeObject(*named, value, selections, path);
  }

  std::optional<Json> completeObject(const TypeDefinition& type, const Json& value,
                                     const std::vector<Selection>& selections, const Json& path) {
    Json out = Json::object();
    for (const Selection& selection : selections) {
      if (selection.name == "__typename") {
        out["__typename"] = type.name;
        continue;
      }
      // Not checked for null: validateSelections has already found this field on the same type.
      const FieldDefinition* field = type.field(selection.name);
      Json at = path;
      at.push_back(selection.name);
      const auto it = value.find(selection.name);
      // A key the resolver left out is treated as null, and so is an error if the field is
      // non-null.
      auto child =
          complete(field->type, it == value.end() ? Json() : *it, selection.selections, at);
      if (!child) return std::nullopt;
      out[selection.name] = std::move(*child);
    }
    return out;
  }
};

Json errorBody(const std::string& message) {
  return {{"errors", Json::array({{{"message", message}}})}};
}

}  // namespace

std::vector<std::string> validate(const Schema& schema, const OperationDocument& document) {
  std::vector<std::string> errors;
  const TypeDefinition* root = rootType(schema, document.kind);
  if (!root) return {"The schema serves no such operation"};
  // Object types are output only, so a variable cannot have one, even inside a list.
  for (const VariableDefinition& variable : document.variables) {
    const TypeDefinition* type = schema.type(variable.type.namedType());
    if (!type || type->kind == TypeDefinition::Kind::object)
      errors.push_back("Variable \"$" + variable.name + "\" cannot be of type \"" +
                       variable.type.text() + "\"");
  }
  validateSelections(schema, document, *root, document.selections, errors);
  return errors;
}

Execution execute(const Schema& schema, const Resolvers& resolvers, const Json& request) {
  Execution execution;
  // Changes the shared execution, so an operationName set before the refusal is kept for the
  // caller.
  const auto refused = [&](std::string message) {
    execution.status = 400;
    execution.body = errorBody(message);
    return execution;
  };
  if (!request.is_object() || !request.contains("query") || !request["query"].is_string())
    return refused("invalid_request");
  const Json variables = request.contains("variables") ? request["variables"] : Json();
  if (!variables.is_null() && !variables.is_object()) return refused("invalid_request");

  OperationDocument document;
  try {
    document = parseOperation(request["query"].get<std::string>());
  } catch (const SyntaxError& error) {
    return refused(error.what());
  }
  // Set before validation so that a refused document still has its name; after a syntax error it
  // stays empty.
  execution.operationName = document.name;
  if (const auto errors = validate(schema, document); !errors.empty()) {
    execution.status = 400;
    execution.body = {{"errors", Json::array()}};
    for (const std::string& message : errors)
      execution.body["errors"].push_back({{"message", message}});
    return execution;
  }

  Json coerced = Json::object();
  try {
    // Walks the declared variables, so extra keys sent by the client are ignored. A nullable
    // variable neither sent nor defaulted gets no key in coerced, which the argument step below
    // relies on.
    for (const VariableDefinition& variable : document.variables) {
      const std::string path = "$" + variable.name;
      if (variables.is_object() && variables.contains(variable.name))
        coerced[variable.name] = coerce(schema, variable.type, variables[variable.name], path);
      else if (variable.defaultValue)
        coerced[variable.name] = coerce(schema, variable.type, *variable.defaultValue, path);
      else if (variable.type.nonNull)
        throw CoercionError("Variable \"" + path + "\" of required type \"" + variable.type.text() +
                            "\" was not provided");
    }
  } catch (const CoercionError& error) {
    return refused(error.what());
  }

  const TypeDefinition& root = *rootType(schema, document.kind);
  const auto& rootResolvers =
      document.kind == OperationDocument::Kind::query ? resolvers.query : resolvers.mutation;
  Completion completion{schema};
  Json data = Json::object();
  bool nulled = false;
  for (const Selection& selection : document.selections) {
    if (selection.name == "__typename") {
      data["__typename"] = root.name;
      continue;
    }
    const FieldDefinition& field = *root.field(selection.name);
    Json arguments = Json::object();
    for (const InputValueDefinition& definition : field.arguments) {
      const auto given = std::find_if(selection.arguments.begin(), selection.arguments.end(),
                                      [&](const Argument& a) { return a.name == definition.name; });
      if (given != selection.arguments.end() && given->value.variable) {
        // For an argument "limit: Int = 20" given "$n", leaving $n out yields 20, while sending
        // null passes null to the resolver. With no default the argument is left out.
        if (coerced.contains(*given->value.variable))
          arguments[definition.name] = coerced[*given->value.variable];
        else if (definition.defaultValue)
          arguments[definition.name] = *definition.defaultValue;
      } else if (given != selection.arguments.end()) {
        // Outside any try block: validate has already coerced this same literal without an error.
        arguments[definition.name] =
            coerce(schema, definition.type, *given->value.literal, definition.name);
      } else if (definition.defaultValue) {
        // Argument defaults are passed on as the schema holds them, unlike input field defaults,
        // which are coerced.
        arguments[definition.name] = *definition.defaultValue;
      }
    }
    const Json path = Json::array({selection.name});
    Json value;
    try {
      const auto resolver = rootResolvers.find(selection.name);
      // A schema field without a resolver is answered like a refusal by one, so the other root
      // fields still run.
      if (resolver == rootResolvers.end()) throw Refusal("not_available");
      value = resolver->second(arguments);
    } catch (const Refusal& refusal) {
      completion.errors.push_back({{"message", refusal.what()},
                                   {"path", path},
                                   {"extensions", {{"code", refusal.what()}}}});
      // The root has no nullable parent below data, so a non-null field that fails makes all of
      // data null. The loop still goes on, and later resolvers, mutations included, are called.
      if (field.type.nonNull) nulled = true;
      data[selection.name] = nullptr;
      continue;
    }
    auto completed = completion.complete(field.type, value, selection.selections, path);
    // The error is already in completion.errors; only the null is left to record.
    if (!completed) {
      nulled = true;
      continue;
    }
    data[selection.name] = std::move(*completed);
  }
  execution.body = Json::object();
  execution.body["data"] = nulled ? Json() : std::move(data);
  // The key is added only when there is something to report; the status stays 200 either way.
  if (!completion.errors.empty()) execution.body["errors"] = std::move(completion.errors);
  return execution;
}

}  // namespace sample_backend::graphql
