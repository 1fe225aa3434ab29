#include "app/common/json/json_view.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#include "app/common/json/json_limits.h"

namespace zelmora {

namespace sj = simdjson::dom;

namespace {

static_assert(sizeof(sj::element) <= sizeof(json_fast::Element) &&
              std::is_trivially_copyable_v<sj::element>);
static_assert(sizeof(sj::array::iterator) <= sizeof(json_fast::Element) &&
              std::is_trivially_copyable_v<sj::array::iterator>);

template <class T>
T as(const json_fast::Element& e) {
  T value;
  std::memcpy(static_cast<void*>(&value), e.bytes, sizeof(T));
  return value;
}
template <class T>
json_fast::Element wrap(const T& value) {
  json_fast::Element e{};
  std::memcpy(e.bytes, static_cast<const void*>(&value), sizeof(T));
  return e;
}

// The element's object or array by value: a range over a result's value_unsafe() would refer
// into the result after it is gone.
sj::object objectOf(const sj::element& e) {
  sj::object object = e.get_object().value_unsafe();
  return object;
}
sj::array arrayOf(const sj::element& e) {
  sj::array array = e.get_array().value_unsafe();
  return array;
}

JsonView::Kind kindOf(const sj::element& element) {
  switch (element.type()) {
    case sj::element_type::ARRAY:
      return JsonView::Kind::array;
    case sj::element_type::OBJECT:
      return JsonView::Kind::object;
    case sj::element_type::INT64:
      return element.get_int64().value_unsafe() < 0 ? JsonView::Kind::signedInt
                                                    : JsonView::Kind::unsignedInt;
    case sj::element_type::UINT64:
      return JsonView::Kind::unsignedInt;
    case sj::element_type::DOUBLE:
      return JsonView::Kind::real;
    case sj::element_type::STRING:
      return JsonView::Kind::string;
    case sj::element_type::BOOL:
      return JsonView::Kind::boolean;
    case sj::element_type::NULL_VALUE:
      break;
  }
  return JsonView::Kind::null;
}

JsonView viewOf(const sj::element& element) {
  return JsonView::fast(wrap(element), kindOf(element));
}

const Json& nullJson() {
  static const Json value;
  return value;
}

}  // namespace

JsonView::JsonView() noexcept : tree_(&nullJson()), fast_{} {}

std::optional<JsonView> JsonView::member(std::string_view key) const {
  if (tree_) {
    if (!tree_->is_object()) return std::nullopt;
    const auto it = tree_->find(key);
    if (it == tree_->end()) return std::nullopt;
    return JsonView(*it);
  }
  if (!isObject()) return std::nullopt;
  std::optional<JsonView> found;
  for (const sj::key_value_pair field : objectOf(as<sj::element>(fast_)))
    if (field.key == key) found = viewOf(field.value);
  return found;
}

namespace json_fast {

JsonView::Kind kind(const Element& e) {
  return kindOf(as<sj::element>(e));
}

bool boolean(const Element& e) {
  return as<sj::element>(e).get_bool().value_unsafe();
}

std::int64_t signedInt(const Element& e) {
  const sj::element element = as<sj::element>(e);
  if (element.type() == sj::element_type::UINT64)
    return static_cast<std::int64_t>(element.get_uint64().value_unsafe());
  return element.get_int64().value_unsafe();
}

std::uint64_t unsignedInt(const Element& e) {
  const sj::element element = as<sj::element>(e);
  if (element.type() == sj::element_type::INT64)
    return static_cast<std::uint64_t>(element.get_int64().value_unsafe());
  return element.get_uint64().value_unsafe();
}

double real(const Element& e) {
  const sj::element element = as<sj::element>(e);
  switch (element.type()) {
    case sj::element_type::INT64:
      return static_cast<double>(element.get_int64().value_unsafe());
    case sj::element_type::UINT64:
      return static_cast<double>(element.get_uint64().value_unsafe());
    default:
      return element.get_double().value_unsafe();
  }
}

std::string_view string(const Element& e) {
  return as<sj::element>(e).get_string().value_unsafe();
}

std::size_t size(const Element& e) {
  const sj::element element = as<sj::element>(e);
  if (element.type() == sj::element_type::ARRAY) return arrayOf(element).size();
  if (element.type() == sj::element_type::OBJECT) return objectOf(element).size();
  return 0;
}

Element firstChild(const Element& array) {
  return wrap(arrayOf(as<sj::element>(array)).begin());
}

Element nextSibling(const Element& cursor) {
  auto it = as<sj::array::iterator>(cursor);
  ++it;
  return wrap(it);
}

JsonView deref(const Element& cursor) {
  return viewOf(*as<sj::array::iterator>(cursor));
}

namespace {

// keyTag() of a key in the document's string buffer, which holds at least a terminating byte
// and padding after every text: its first eight bytes are read at once.
std::uint64_t documentKeyTag(std::string_view key) {
  if constexpr (std::endian::native != std::endian::little) return keyTag(key);
  std::uint64_t bytes;
  std::memcpy(&bytes, key.data(), sizeof bytes);
  const std::size_t n = key.size() < 7 ? key.size() : 7;
  const std::uint64_t kept = (std::uint64_t{1} << (8 * n)) - 1;
  return static_cast<std::uint64_t>(key.size() < 255 ? key.size() : 255) << 56 | (bytes & kept);
}

// A document key against a name. Names of 8 to 16 bytes, most field names, compare as two
// overlapping words instead of a call to memcmp.
bool sameKey(std::string_view key, std::string_view name) {
  const std::size_t n = name.size();
  if (key.size() != n) return false;
  if (n >= 8 && n <= 16) {
    std::uint64_t k0, k1, n0, n1;
    std::memcpy(&k0, key.data(), 8);
    std::memcpy(&n0, name.data(), 8);
    std::memcpy(&k1, key.data() + n - 8, 8);
    std::memcpy(&n1, name.data() + n - 8, 8);
    return k0 == n0 && k1 == n1;
  }
  return std::memcmp(key.data(), name.data(), n) == 0;
}

}  // namespace

std::size_t members(const Element& object, JsonMember* out, std::size_t capacity) {
  std::size_t count = 0;
  for (const sj::key_value_pair field : objectOf(as<sj::element>(object))) {
    if (count < capacity) {
      out[count].tag = documentKeyTag(field.key);
      out[count].key = field.key;
      out[count].value = viewOf(field.value);
    }
    ++count;
  }
  return count;
}

void select(const Element& object, const std::string_view* names, std::size_t count,
            std::optional<JsonView>* found) {
  std::size_t next = 0;
  for (const sj::key_value_pair field : objectOf(as<sj::element>(object))) {
    const std::string_view key = field.key;
    std::size_t at = next < count && sameKey(key, names[next]) ? next : count;
    for (std::size_t i = 0; at == count && i < count; ++i)
      if (sameKey(key, names[i])) at = i;
    if (at == count) continue;  // not read
    found[at] = viewOf(field.value);
    next = at + 1;
  }
}

namespace {

Json treeOf(const sj::element& element) {
  switch (element.type()) {
    case sj::element_type::ARRAY: {
      Json out = Json::array();
      out.get_ptr<Json::array_t*>()->reserve(arrayOf(element).size());
      for (const sj::element item : arrayOf(element)) out.push_back(treeOf(item));
      return out;
    }
    case sj::element_type::OBJECT: {
      // A repeated key keeps its first position and takes the last value, as the tree parser
      // does. Appended in place: operator[] makes a null value and assigns over it, a cost
      // paid for each of the small maps a stock report holds by the thousand.
      Json out(Json::value_t::object);
      auto& members =
          static_cast<std::vector<Json::object_t::value_type>&>(*out.get_ptr<Json::object_t*>());
      const sj::object object = objectOf(element);
      members.reserve(object.size());
      for (const sj::key_value_pair field : object) {
        const auto same = std::find_if(members.begin(), members.end(), [&](const auto& member) {
          return member.first == field.key;
        });
        if (same != members.end())
          same->second = treeOf(field.value);
        else
          members.emplace_back(std::string(field.key), treeOf(field.value));
      }
      return out;
    }
    case sj::element_type::INT64: {
      const std::int64_t value = element.get_int64().value_unsafe();
      if (value < 0) return Json(value);
      return Json(static_cast<std::uint64_t>(value));
    }
    case sj::element_type::UINT64:
      return Json(element.get_uint64().value_unsafe());
    case sj::element_type::DOUBLE:
      return Json(element.get_double().value_unsafe());
    case sj::element_type::STRING:
      return Json(std::string(element.get_string().value_unsafe()));
    case sj::element_type::BOOL:
      return Json(element.get_bool().value_unsafe());
    case sj::element_type::NULL_VALUE:
      break;
  }
  return Json();
}

}  // namespace

Json toJson(const Element& e) {
  return treeOf(as<sj::element>(e));
}

}  // namespace json_fast

namespace {

// One parser per thread, kept between documents. A parser's buffers are several times the text;
// fresh ones cost a page fault per page on first touch, which dwarfed the parse itself, so a
// thread reuses (and only grows) its own.
thread_local std::unique_ptr<sj::parser> idleParser;

}  // namespace

struct FastJsonDocument::Parser {
  // A document read while another one of this thread is alive (a nested answer) gets its own.
  Parser() : parser(idleParser ? std::move(idleParser) : std::make_unique<sj::parser>()) {}
  ~Parser() {
    if (!idleParser) idleParser = std::move(parser);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  std::unique_ptr<sj::parser> parser;
};

FastJsonDocument::FastJsonDocument() : parser_(std::make_unique<Parser>()) {}
FastJsonDocument::~FastJsonDocument() = default;

static_assert(FastJsonDocument::kPadding >= simdjson::SIMDJSON_PADDING);

std::unique_ptr<FastJsonDocument> FastJsonDocument::parse(std::string_view text,
                                                          std::size_t readable) {
  // A leading byte-order mark: the tree parser skips it, the fast one does not.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF) return nullptr;
  std::unique_ptr<FastJsonDocument> document(new FastJsonDocument());
  sj::parser& parser = *document->parser_->parser;
  if ((parser.capacity() < text.size() || parser.max_depth() != kMaxJsonDepth) &&
      parser.allocate(text.size(), kMaxJsonDepth) != simdjson::SUCCESS)
    return nullptr;
  // The document keeps its own copy of every string, so a text read in place may go once parsed.
  const bool copy = readable < text.size() || readable - text.size() < kPadding;
  sj::element root;
  if (parser.parse(text.data(), text.size(), copy).get(root) != simdjson::SUCCESS) return nullptr;
  document->root_ = wrap(root);
  return document;
}

}  // namespace zelmora
