/*
 * Holds the untemplated half of the JSON codec: error messages, object member lookup, and parsing
 * and writing with a nesting limit. A reader works on either a parsed tree or a fast document; for
 * the latter it lists the object's members once and searches that list for each field. Text is
 * measured for depth before the tree parser sees it, and trees are measured again before they are
 * written.
 */
#include "app/common/json/json_codec.h"

namespace zelmora {
namespace json_detail {
namespace {

std::string describe(JsonView j) {
  switch (j.kind()) {
    case JsonView::Kind::null:
      return "null";
    case JsonView::Kind::boolean:
      return "a boolean";
    case JsonView::Kind::string:
      return "a string";
    case JsonView::Kind::signedInt:
    case JsonView::Kind::unsignedInt:
    case JsonView::Kind::real:
      return "a number";
    case JsonView::Kind::object:
      return "an object";
    case JsonView::Kind::array:
      return "a list";
  }
  return "an unsupported value";
}

// A short, bounded rendering of a scalar for error messages.
std::string shown(JsonView j) {
  constexpr size_t kMax = 64;
  // Invalid UTF-8 is replaced, so building an error message does not itself throw over the text it
  // reports.
  std::string text = j.toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

}  // namespace

void throwType(const char* expected, JsonView got) {
  throw JsonError(JsonError::Kind::type,
                  std::string("expected ") + expected + ", got " + describe(got));
}

void throwRange(JsonView got) {
  throw JsonError(JsonError::Kind::range, "number " + shown(got) + " is out of range");
}

void throwFormat(const char* what, JsonView got) {
  throw JsonError(JsonError::Kind::format, std::string("expected ") + what + ", got " + shown(got));
}

}  // namespace json_detail

JsonReader::JsonReader(JsonView object) : json_(object) {
  if (!object.isObject()) json_detail::throwType("an object", object);
  // Lookups in a tree go straight to the tree, so the member list stays empty.
  if (object.tree()) return;
  members_ = inline_.items;
  // The count returned can exceed the capacity passed in. An object with 30 members does not fit
  // the 24 inline slots, so it is read a second time into a heap array of 30.
  count_ = json_fast::members(object.fastElement(), members_, kInlineMembers);
  if (count_ > kInlineMembers) {
    heap_ = std::make_unique<JsonMember[]>(count_);
    members_ = heap_.get();
    json_fast::members(object.fastElement(), members_, count_);
  }
}

JsonReader::~JsonReader() = default;

std::optional<JsonView> JsonReader::fastValue(std::string_view key) const {
  const std::uint64_t tag = keyTag(key);
  // From the end: the last of repeated keys wins, as in the tree.
  for (std::size_t i = count_; i-- > 0;) {
    const JsonMember& member = members_[i];
    // The tag is a quick filter; the full key comparison decides, since different keys may share a
    // tag.
    if (member.tag != tag || member.key != key) continue;
    // The search ends here even if an earlier duplicate of the key holds a value.
    if (member.value.isNull()) return std::nullopt;
    return member.value;
  }
  return std::nullopt;
}

const Json* JsonReader::find(std::string_view key) const {
  const std::optional<JsonView> found = value(key);
  if (!found) return nullptr;
  if (const Json* tree = found->tree()) return tree;
  // Each copy has its own allocation, so pointers already handed out survive growth of the vector.
  // They last as long as the reader, and every call on a fast document adds another copy.
  copies_.push_back(std::make_unique<Json>(found->toJson()));
  return copies_.back().get();
}

bool readsFast(std::size_t textBytes) {
  return textBytes >= kFastParseMinBytes;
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
      // Skips the escaped character, so \" does not end the string.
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
  // An explicit stack of iterator ranges, one for each container currently open, so its size is
  // the current depth.
  std::vector<std::pair<Json::const_iterator, Json::const_iterator>> open;
  open.emplace_back(json.cbegin(), json.cend());
  while (!open.empty()) {
    auto& [next, end] = open.back();
    if (next == end) {
      open.pop_back();
      continue;
    }
    const Json& child = *next;
    // Advanced before the push below, which may reallocate the stack and leave this reference
    // dangling.
    ++next;
    if (!child.is_structured()) continue;
    // The root counts as level one, so exactly kMaxJsonDepth levels pass and one more throws.
    if (open.size() >= kMaxJsonDepth) throwTooDeep();
    open.emplace_back(child.cbegin(), child.cend());
  }
}

Json parseJson(std::string_view text) {
  if (textDepth(text) > kMaxJsonDepth) throwTooDeep();
  try {
    // parse_error derives from Json::exception, so its handler has to come first to keep syntax
    // errors apart from range errors.
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw JsonError(JsonError::Kind::syntax, "malformed JSON near byte " + std::to_string(e.byte));
  } catch (const Json::exception&) {
    // A number too large for a double ("1e400").
    throw JsonError(JsonError::Kind::range, "number out of range in JSON text");
  }
}

std::string dumpJson(const Json& json) {
  // dump recurses once per level, so the depth is checked before it runs.
  checkJsonDepth(json);
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zelmora
