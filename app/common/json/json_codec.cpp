#include "app/common/json/json_codec.h"

namespace zelmora {
namespace json_detail {
namespace {

std::string describe(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "a list";
    default:
      return "an unsupported value";
  }
}

// A short, bounded rendering of a scalar for error messages.
std::string shown(const Json& j) {
  constexpr size_t kMax = 64;
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

}  // namespace

void throwType(const char* expected, const Json& got) {
  throw JsonError(JsonError::Kind::type,
                  std::string("expected ") + expected + ", got " + describe(got));
}

void throwRange(const Json& got) {
  throw JsonError(JsonError::Kind::range, "number " + shown(got) + " is out of range");
}

void throwFormat(const char* what, const Json& got) {
  throw JsonError(JsonError::Kind::format, std::string("expected ") + what + ", got " + shown(got));
}

}  // namespace json_detail

JsonReader::JsonReader(const Json& object) : json_(object) {
  if (!object.is_object()) json_detail::throwType("an object", object);
}

const Json* JsonReader::find(std::string_view key) const {
  const auto it = json_.find(key);
  if (it == json_.end() || it->is_null()) return nullptr;
  return &*it;
}

namespace {

[[noreturn]] void throwTooDeep() {
  throw JsonError(JsonError::Kind::depth, "arrays and objects nested deeper than " +
                                              std::to_string(kMaxJsonDepth) + " levels");
}

// The deepest nesting of brackets outside strings. Exact for valid JSON; for invalid text the
// parser reports the syntax error unless the text is too deep anyway.
size_t textDepth(std::string_view text) {
  size_t depth = 0;
  size_t deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest > kMaxJsonDepth) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

void checkJsonDepth(const Json& json) {
  if (!json.is_structured()) return;
  std::vector<std::pair<Json::const_iterator, Json::const_iterator>> open;
  open.emplace_back(json.cbegin(), json.cend());
  while (!open.empty()) {
    auto& [next, end] = open.back();
    if (next == end) {
      open.pop_back();
      continue;
    }
    const Json& child = *next;
    ++next;
    if (!child.is_structured()) continue;
    if (open.size() >= kMaxJsonDepth) throwTooDeep();
    open.emplace_back(child.cbegin(), child.cend());
  }
}

Json parseJson(std::string_view text) {
  if (textDepth(text) > kMaxJsonDepth) throwTooDeep();
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw JsonError(JsonError::Kind::syntax, "malformed JSON near byte " + std::to_string(e.byte));
  } catch (const Json::exception&) {
    // A number too large for a double ("1e400").
    throw JsonError(JsonError::Kind::range, "number out of range in JSON text");
  }
}

std::string dumpJson(const Json& json) {
  checkJsonDepth(json);
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zelmora
