/*
 * Turns GraphQL text into the header's plain structures in one forward pass. A Lexer holds one
 * token of lookahead; the recursive parse functions look at it, take it or fail, and return what
 * they built by value. parseOperation and parseSchema each make their own Lexer over the caller's
 * text, so calls share no state. Syntax is checked while reading, but the type names used in a
 * schema only after its last definition. Operations are not checked against a schema here.
 */
#include "sample_backend/graphql/graphql_syntax.h"

#include <cctype>

#include "app/common/json/json_codec.h"

namespace sample_backend::graphql {
namespace {

struct Token {
  enum class Kind { end, punct, name, integer, decimal, string };
  Kind kind = Kind::end;
  std::string text;
};

// Reads one token ahead: token_ is the current token, start_ where it begins and pos_ the first
// character behind it. The text is only viewed and must outlive the Lexer, while tokens own
// copies. The constructor already reads a token, so it can throw SyntaxError.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) { advance(); }

  const Token& peek() const { return token_; }
  Token take() {
    Token current = token_;
    advance();
    return current;
  }
  bool isPunct(std::string_view p) const {
    return token_.kind == Token::Kind::punct && token_.text == p;
  }
  bool isName(std::string_view n) const {
    return token_.kind == Token::Kind::name && token_.text == n;
  }
  void expect(std::string_view p) {
    if (!isPunct(p)) fail("expected \"" + std::string(p) + "\"");
    advance();
  }
  std::string name() {
    if (token_.kind != Token::Kind::name) fail("expected a name");
    return take().text;
  }
  // The position is the byte offset, from zero, of the current token. A check made after take()
  // therefore reports the place of the token that follows.
  [[noreturn]] void fail(const std::string& what) const {
    throw SyntaxError("Syntax error at " + std::to_string(start_) + ": " + what);
  }

 private:
  // Sets start_ before anything can fail, so an error inside a token names its first character. At
  // the end of the text the token becomes Kind::end and stays so on further calls.
  void advance() {
    skipIgnored();
    start_ = pos_;
    if (pos_ >= text_.size()) {
      token_ = {};
      return;
    }
    const char c = text_[pos_];
    if (text_.substr(pos_, 3) == "...") {
      pos_ += 3;
      token_ = {Token::Kind::punct, "..."};
    } else if (std::string_view("!$():=@[]{}|&").find(c) != std::string_view::npos) {
      ++pos_;
      token_ = {Token::Kind::punct, std::string(1, c)};
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const std::size_t from = pos_;
      while (pos_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
        ++pos_;
      token_ = {Token::Kind::name, std::string(text_.substr(from, pos_ - from))};
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      number();
    } else if (c == '"') {
      string();
    } else {
      fail("unexpected character");
    }
  }

  // Commas count as blanks, as GraphQL has it, so the list parsers look for no separators: "a, b"
  // and "a b" give the same tokens. A comment runs up to its line break, which the next round then
  // skips.
  void skipIgnored() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' ||
                 static_cast<unsigned char>(c) == 0xEF) {
        pos_ += static_cast<unsigned char>(c) == 0xEF ? 3 : 1;  // a byte-order mark
      } else {
        break;
      }
    }
  }

  // Scans the spelling only; the JSON parser makes the value later, in parseConstValue. A dot or
  // an exponent makes it a decimal: "-12" is an integer, "1.5" and "2e3" are decimals.
  void number() {
    const std::size_t from = pos_;
    bool decimal = false;
    if (text_[pos_] == '-') ++pos_;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      decimal = true;
      ++pos_;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      decimal = true;
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    token_ = {decimal ? Token::Kind::decimal : Token::Kind::integer,
              std::string(text_.substr(from, pos_ - from))};
    if (token_.text == "-") fail("a number without digits");
  }

  void string() {
    // Has to come before the plain form, which would read the first two of three quotes as an
    // empty string. Block strings are copied raw, with neither escapes nor indentation processed.
    if (text_.substr(pos_, 3) == "\"\"\"") {
      const std::size_t end = text_.find("\"\"\"", pos_ + 3);
      if (end == std::string_view::npos) fail("an unterminated block string");
      token_ = {Token::Kind::string, std::string(text_.substr(pos_ + 3, end - pos_ - 3))};
      pos_ = end + 3;
      return;
    }
    // The same escapes as JSON: read by the JSON parser.
    std::size_t end = pos_ + 1;
    while (end < text_.size() && text_[end] != '"') {
      if (text_[end] == '\\') ++end;
      if (text_[end] == '\n') fail("a line break in a string");
      ++end;
    }
    if (end >= text_.size()) fail("an unterminated string");
    try {
      // The slice keeps both quotes, since JSON needs them around a string. An exception from the
      // parser becomes a SyntaxError, so callers meet one type.
      token_ = {Token::Kind::string,
                zelmora::parseJson(text_.substr(pos_, end - pos_ + 1)).get<std::string>()};
    } catch (const std::exception&) {
      fail("a malformed string");
    }
    pos_ = end + 1;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t start_ = 0;
  Token token_;
};

// Recurses through the brackets, each level taking its own "!". For "[Int!]!" the inner call
// returns Int with nonNull set; the outer one then expects "]" and sets nonNull on the list.
TypeRef parseType(Lexer& lex) {
  TypeRef type;
  if (lex.isPunct("[")) {
    lex.take();
    type.ofType = std::make_shared<TypeRef>(parseType(lex));
    lex.expect("]");
  } else {
    type.name = lex.name();
  }
  if (lex.isPunct("!")) {
    lex.take();
    type.nonNull = true;
  }
  return type;
}

Json parseConstValue(Lexer& lex);

// Fills one of the two members: "$id" gives the variable name without its dollar sign, anything
// else a literal. A literal null is a pointer to JSON null, which keeps it distinct from a null
// pointer.
ValueRef parseValue(Lexer& lex) {
  if (lex.isPunct("$")) {
    lex.take();
    return {lex.name(), nullptr};
  }
  return {std::nullopt, std::make_shared<Json>(parseConstValue(lex))};
}

// Also reads defaults, where no variable may stand. The loops below end on unfinished text too,
// because Kind::end is neither a name nor a value and fails.
Json parseConstValue(Lexer& lex) {
  // This refers to the Lexer's own token, which take() overwrites, so the branches ask lex again
  // instead of reading it.
  const Token& token = lex.peek();
  switch (token.kind) {
    case Token::Kind::integer:
      return zelmora::parseJson(lex.take().text);
    case Token::Kind::decimal:
      return zelmora::parseJson(lex.take().text);
    case Token::Kind::string:
      return lex.take().text;
    case Token::Kind::name: {
      const std::string name = lex.take().text;
      if (name == "true") return true;
      if (name == "false") return false;
      if (name == "null") return nullptr;
      return name;  // an enum value
    }
    case Token::Kind::punct:
      if (lex.isPunct("$")) lex.fail("a variable inside a list or an object is not supported");
      if (lex.isPunct("[")) {
        lex.take();
        Json list = Json::array();
        while (!lex.isPunct("]")) list.push_back(parseConstValue(lex));
        lex.take();
        return list;
      }
      if (lex.isPunct("{")) {
        lex.take();
        Json object = Json::object();
        while (!lex.isPunct("}")) {
          const std::string key = lex.name();
          lex.expect(":");
          object[key] = parseConstValue(lex);
        }
        lex.take();
        return object;
      }
      break;
    case Token::Kind::end:
      break;
  }
  lex.fail("expected a value");
}

void refuseDirective(const Lexer& lex) {
  if (lex.isPunct("@")) lex.fail("directives are not supported");
}

// Reads from "{" through the matching "}" and calls itself for a field with braces of its own.
// Words such as query or type are plain names to the Lexer, so they work as field names.
std::vector<Selection> parseSelections(Lexer& lex) {
  lex.expect("{");
  std::vector<Selection> selections;
  while (!lex.isPunct("}")) {
    if (lex.isPunct("...")) lex.fail("fragments are not supported");
    Selection selection;
    selection.name = lex.name();
    if (lex.isPunct(":")) lex.fail("aliases are not supported");
    if (lex.isPunct("(")) {
      lex.take();
      while (!lex.isPunct(")")) {
        Argument argument;
        argument.name = lex.name();
        lex.expect(":");
        argument.value = parseValue(lex);
        selection.arguments.push_back(std::move(argument));
      }
      lex.take();
    }
    refuseDirective(lex);
    if (lex.isPunct("{")) selection.selections = parseSelections(lex);
    selections.push_back(std::move(selection));
  }
  lex.take();
  if (selections.empty()) lex.fail("an empty selection");
  return selections;
}

// Serves field arguments, closed by ")", and input types, closed by "}". The caller has taken the
// opening token; the closing one is taken here. An empty list is accepted.
std::vector<InputValueDefinition> parseInputValues(Lexer& lex, std::string_view close) {
  std::vector<InputValueDefinition> values;
  while (!lex.isPunct(close)) {
    if (lex.peek().kind == Token::Kind::string) lex.take();  // a description
    InputValueDefinition value;
    value.name = lex.name();
    lex.expect(":");
    value.type = parseType(lex);
    if (lex.isPunct("=")) {
      lex.take();
      value.defaultValue = std::make_shared<Json>(parseConstValue(lex));
    }
    refuseDirective(lex);
    values.push_back(std::move(value));
  }
  lex.take();
  return values;
}

}  // namespace

std::string TypeRef::text() const {
  return (isList() ? "[" + ofType->text() + "]" : name) + (nonNull ? "!" : "");
}

const FieldDefinition* TypeDefinition::field(std::string_view wanted) const {
  for (const FieldDefinition& f : fields)
    if (f.name == wanted) return &f;
  return nullptr;
}

const InputValueDefinition* TypeDefinition::inputField(std::string_view wanted) const {
  for (const InputValueDefinition& f : inputFields)
    if (f.name == wanted) return &f;
  return nullptr;
}

// The pointer leads into the map, so it lives no longer than this Schema; an unknown name gives
// nullptr.
const TypeDefinition* Schema::type(std::string_view name) const {
  const auto it = types.find(name);
  return it == types.end() ? nullptr : &it->second;
}

// A text that starts with "{" is the short form: an unnamed query without variables, so kind keeps
// its default. Otherwise a keyword, an optional name and optional variables come before the
// selections.
OperationDocument parseOperation(std::string_view text) {
  Lexer lex(text);
  OperationDocument operation;
  if (lex.isPunct("{")) {
    operation.selections = parseSelections(lex);
  } else {
    const std::string kind = lex.name();
    if (kind == "fragment") lex.fail("fragments are not supported");
    if (kind == "mutation")
      operation.kind = OperationDocument::Kind::mutation;
    else if (kind != "query")
      lex.fail("only queries and mutations are served");
    if (lex.peek().kind == Token::Kind::name) operation.name = lex.name();
    if (lex.isPunct("(")) {
      lex.take();
      while (!lex.isPunct(")")) {
        lex.expect("$");
        VariableDefinition variable;
        variable.name = lex.name();
        lex.expect(":");
        variable.type = parseType(lex);
        if (lex.isPunct("=")) {
          lex.take();
          variable.defaultValue = std::make_shared<Json>(parseConstValue(lex));
        }
        refuseDirective(lex);
        operation.variables.push_back(std::move(variable));
      }
      lex.take();
    }
    refuseDirective(lex);
    operation.selections = parseSelections(lex);
  }
  // Without this check, text behind the first operation would be dropped silently.
  if (lex.peek().kind != Token::Kind::end) lex.fail("one operation per document");
  return operation;
}

Schema parseSchema(std::string_view text) {
  Schema schema;
  // Registered first, so that fields may use them and a text that defines one of them again is
  // refused as a duplicate.
  for (const char* builtIn : {"Int", "Float", "String", "Boolean", "ID"})
    schema.types[builtIn] = {TypeDefinition::Kind::scalar, builtIn, {}, {}};
  Lexer lex(text);
  while (lex.peek().kind != Token::Kind::end) {
    if (lex.peek().kind == Token::Kind::string) {
      lex.take();
      continue;
    }
    const std::string keyword = lex.name();
    TypeDefinition type;
    type.name = lex.name();
    if (keyword == "scalar") {
      type.kind = TypeDefinition::Kind::scalar;
    } else if (keyword == "input") {
      type.kind = TypeDefinition::Kind::input;
      lex.expect("{");
      type.inputFields = parseInputValues(lex, "}");
    } else if (keyword == "type") {
      type.kind = TypeDefinition::Kind::object;
      lex.expect("{");
      while (!lex.isPunct("}")) {
        if (lex.peek().kind == Token::Kind::string) lex.take();
        FieldDefinition field;
        field.name = lex.name();
        if (lex.isPunct("(")) {
          lex.take();
          field.arguments = parseInputValues(lex, ")");
        }
        lex.expect(":");
        field.type = parseType(lex);
        type.fields.push_back(std::move(field));
      }
      lex.take();
    } else {
      lex.fail("unsupported definition \"" + keyword + "\"");
    }
    if (!schema.types.emplace(type.name, type).second) lex.fail("\"" + type.name + "\" twice");
  }
  // Waits until all definitions are read, or a field naming a type defined further down would be
  // refused. namedType() looks through lists, so "[Item!]" is checked as Item.
  for (const auto& [typeName, type] : schema.types) {
    const auto known = [&, &owner = typeName](const TypeRef& ref) {
      if (!schema.type(ref.namedType()))
        throw SyntaxError("\"" + owner + "\" uses the unknown type \"" + ref.namedType() + "\"");
    };
    for (const FieldDefinition& field : type.fields) {
      known(field.type);
      for (const InputValueDefinition& argument : field.arguments) known(argument.type);
    }
    for (const InputValueDefinition& field : type.inputFields) known(field.type);
  }
  return schema;
}

}  // namespace sample_backend::graphql
