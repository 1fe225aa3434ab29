#pragma once

// Runs one GraphQL request against a schema and its root resolvers, as a server would:
// validation (unknown fields or arguments, variable types that do not fit, a missing required
// argument) and variable coercion (Int an integer, Float any number, input objects without
// unknown or missing required fields) answer 400; a resolver gives JSON that is projected
// through the selection (selected fields in order, "__typename" the type's name), and a null
// in a non-null field is an error that nulls the nearest nullable parent. A resolver's refusal
// is a GraphQL error whose message and extensions' code are its key, at status 200.

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "sample_backend/graphql/graphql_syntax.h"

namespace sample_backend::graphql {

// Thrown by a resolver: the request is refused with this error key.
class Refusal : public std::runtime_error {
 public:
  explicit Refusal(const std::string& key) : std::runtime_error(key) {}
};

// A root field's resolver: its coerced arguments (defaults applied) to its JSON value.
using Resolver = std::function<Json(const Json& arguments)>;

struct Resolvers {
  std::map<std::string, Resolver, std::less<>> query;
  std::map<std::string, Resolver, std::less<>> mutation;
};

struct Execution {
  int status = 200;
  Json body;
  std::string operationName;  // for the log line; empty when the request was not read
};

// `request`: the HTTP body as JSON ({"query", "variables", "operationName"}).
Execution execute(const Schema& schema, const Resolvers& resolvers, const Json& request);

// The validation messages of a document against the schema; empty when it is valid.
std::vector<std::string> validate(const Schema& schema, const OperationDocument& document);

}  // namespace sample_backend::graphql
