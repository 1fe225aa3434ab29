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

Json parseJson(std::string_view text) {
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
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zelmora
