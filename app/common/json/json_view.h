#pragma once

// A read-only view of one JSON value, either a node of a parsed tree (Json) or an element of a
// fast-parsed document (FastJsonDocument). Decoders read views, so one field list decodes both:
// the tree for values built or kept in memory, the fast document for large answers read once.
//
// The view's number kinds follow the tree parser's: a non-negative integer is unsigned, a
// negative one signed, anything with a fraction or an exponent real. Object lookup gives the
// last of repeated keys, as the tree keeps it. A view of a fast document lives as long as the
// document; a view of a tree as long as the tree.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "app/common/json/json_fwd.h"

namespace zelmora {

class JsonView;

namespace json_fast {
// The fast document's side of a view, compiled once beside the fast parser.
struct Element {
  alignas(void*) unsigned char bytes[16];
};
}  // namespace json_fast

class JsonView {
 public:
  enum class Kind : std::uint8_t {
    null,
    boolean,
    signedInt,
    unsignedInt,
    real,
    string,
    array,
    object
  };

  // A null value.
  JsonView() noexcept;
  // Implicit, so every decoder also takes a tree. A view never outlives its value.
  JsonView(const Json& json) noexcept : tree_(&json) {}  // NOLINT(google-explicit-constructor)
  static JsonView fast(const json_fast::Element& element) noexcept;
  // The same, with its kind already read (json_fast::kind(element)).
  static JsonView fast(const json_fast::Element& element, Kind kind) noexcept {
    return JsonView(element, kind);
  }

  Kind kind() const;
  bool isNull() const { return kind() == Kind::null; }
  bool isBoolean() const { return kind() == Kind::boolean; }
  bool isNumber() const {
    const Kind k = kind();
    return k == Kind::signedInt || k == Kind::unsignedInt || k == Kind::real;
  }
  bool isString() const { return kind() == Kind::string; }
  bool isArray() const { return kind() == Kind::array; }
  bool isObject() const { return kind() == Kind::object; }
  bool isStructured() const { return isArray() || isObject(); }

  // Each of these requires its kind; real() takes any number.
  bool boolean() const;
  std::int64_t signedInt() const;
  std::uint64_t unsignedInt() const;
  double real() const;
  std::string_view string() const;

  // Elements of an array or members of an object; 0 for anything else.
  std::size_t size() const;

  // The value under `key` of an object (the last one when repeated), none when absent or when
  // this is no object. A linear search: readers of many keys use JsonReader.
  std::optional<JsonView> member(std::string_view key) const;

  // The tree node this views, or nullptr for a fast-document element.
  const Json* tree() const { return tree_; }
  // The fast-document element (meaningful only when tree() is nullptr).
  const json_fast::Element& fastElement() const { return fast_; }
  // A tree copy of the value: exactly what the tree parser gives for the same text.
  Json toJson() const;

  class ElementIterator;
  class Elements;
  // The elements of an array (nothing for any other value).
  Elements elements() const;

 private:
  JsonView(const json_fast::Element& element, Kind kind) noexcept
      : tree_(nullptr), fast_(element), fastKind_(kind) {}

  const Json* tree_;
  json_fast::Element fast_;
  // A fast element's kind is read once, where the view is made: decoders ask it of every value
  // several times, and each read would be a call into the document.
  Kind fastKind_ = Kind::null;
};

// A member of an object in text order, for readers (see JsonReader); fast documents only.
struct JsonMember {
  std::uint64_t tag;  // keyTag(key)
  std::string_view key;
  JsonView value;
};

class JsonView::ElementIterator {
 public:
  JsonView operator*() const;
  ElementIterator& operator++();
  bool operator!=(const ElementIterator& other) const { return index_ != other.index_; }
  std::size_t index() const { return index_; }

 private:
  friend class JsonView::Elements;
  const Json* tree_ = nullptr;
  json_fast::Element fast_{};
  std::size_t index_ = 0;
};

class JsonView::Elements {
 public:
  explicit Elements(const JsonView& array);
  ElementIterator begin() const;
  ElementIterator end() const;
  std::size_t size() const { return size_; }

 private:
  JsonView array_;
  std::size_t size_ = 0;
};

// A key's length and first seven bytes: readers compare these before the keys themselves.
inline std::uint64_t keyTag(std::string_view key) {
  std::uint64_t tag = static_cast<std::uint64_t>(key.size() < 255 ? key.size() : 255) << 56;
  const std::size_t n = key.size() < 7 ? key.size() : 7;
  for (std::size_t i = 0; i < n; ++i)
    tag |= static_cast<std::uint64_t>(static_cast<unsigned char>(key[i])) << (8 * i);
  return tag;
}

// Fast-document primitives (json_view.cpp).
namespace json_fast {
JsonView::Kind kind(const Element& e);
bool boolean(const Element& e);
std::int64_t signedInt(const Element& e);
std::uint64_t unsignedInt(const Element& e);
double real(const Element& e);
std::string_view string(const Element& e);
std::size_t size(const Element& e);
// A cursor on the elements of an array: at the first one, moved to the next, and its element.
Element firstChild(const Element& array);
Element nextSibling(const Element& cursor);
JsonView deref(const Element& cursor);
// Writes up to `capacity` members of an object into `out` and returns how many it has.
std::size_t members(const Element& object, JsonMember* out, std::size_t capacity);
// The values of an object under `names` (found[i] for names[i]; none when absent, the last of
// repeated keys), in one pass that tries first the name after the one last found.
void select(const Element& object, const std::string_view* names, std::size_t count,
            std::optional<JsonView>* found);
Json toJson(const Element& e);
}  // namespace json_fast

// ---- inline tree side ----------------------------------------------------------------------

inline JsonView JsonView::fast(const json_fast::Element& element) noexcept {
  return fast(element, json_fast::kind(element));
}

inline JsonView::Kind JsonView::kind() const {
  if (!tree_) return fastKind_;
  switch (tree_->type()) {
    case Json::value_t::boolean:
      return Kind::boolean;
    case Json::value_t::number_integer:
      return Kind::signedInt;
    case Json::value_t::number_unsigned:
      return Kind::unsignedInt;
    case Json::value_t::number_float:
      return Kind::real;
    case Json::value_t::string:
      return Kind::string;
    case Json::value_t::array:
      return Kind::array;
    case Json::value_t::object:
      return Kind::object;
    default:
      return Kind::null;
  }
}
inline bool JsonView::boolean() const {
  return tree_ ? tree_->get<bool>() : json_fast::boolean(fast_);
}
inline std::int64_t JsonView::signedInt() const {
  return tree_ ? tree_->get<std::int64_t>() : json_fast::signedInt(fast_);
}
inline std::uint64_t JsonView::unsignedInt() const {
  return tree_ ? tree_->get<std::uint64_t>() : json_fast::unsignedInt(fast_);
}
inline double JsonView::real() const {
  return tree_ ? tree_->get<double>() : json_fast::real(fast_);
}
inline std::string_view JsonView::string() const {
  return tree_ ? std::string_view(tree_->get_ref<const std::string&>()) : json_fast::string(fast_);
}
inline std::size_t JsonView::size() const {
  if (!tree_) return json_fast::size(fast_);
  return tree_->is_structured() ? tree_->size() : 0;
}
inline Json JsonView::toJson() const {
  return tree_ ? *tree_ : json_fast::toJson(fast_);
}

inline JsonView::Elements JsonView::elements() const {
  return Elements(*this);
}

inline JsonView::Elements::Elements(const JsonView& array)
    : array_(array), size_(array.isArray() ? array.size() : 0) {}

inline JsonView::ElementIterator JsonView::Elements::begin() const {
  ElementIterator it;
  it.tree_ = array_.tree_;
  if (!it.tree_ && size_ > 0) it.fast_ = json_fast::firstChild(array_.fast_);
  return it;
}
inline JsonView::ElementIterator JsonView::Elements::end() const {
  ElementIterator it;
  it.index_ = size_;
  return it;
}

inline JsonView JsonView::ElementIterator::operator*() const {
  return tree_ ? JsonView((*tree_)[index_]) : json_fast::deref(fast_);
}
inline JsonView::ElementIterator& JsonView::ElementIterator::operator++() {
  ++index_;
  if (!tree_) fast_ = json_fast::nextSibling(fast_);
  return *this;
}

// ---- fast documents ------------------------------------------------------------------------

// A document read by the fast parser. It refuses (gives none) anything it cannot read exactly
// as the tree parser would: invalid text, a byte-order mark, integers beyond 64 bits, nesting
// deeper than kMaxJsonDepth. Those go to the tree parser, which decides and names the error.
class FastJsonDocument {
 public:
  // Bytes the parser may read past a text's end (their values do not matter).
  static constexpr std::size_t kPadding = 64;

  // `readable`: how many bytes from text.data() belong to the caller's buffer. With kPadding of
  // them past the text, the text is read where it is; otherwise the parser copies it into a
  // padded buffer of its own, which stays as large as the largest text it copied.
  static std::unique_ptr<FastJsonDocument> parse(std::string_view text, std::size_t readable = 0);
  ~FastJsonDocument();
  FastJsonDocument(const FastJsonDocument&) = delete;
  FastJsonDocument& operator=(const FastJsonDocument&) = delete;

  JsonView root() const { return JsonView::fast(root_); }

 private:
  struct Parser;
  FastJsonDocument();
  std::unique_ptr<Parser> parser_;
  json_fast::Element root_{};
};

}  // namespace zelmora
