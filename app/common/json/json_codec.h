#pragma once

// The codec kit: the one way records read and write the server's JSON.
//
// A record is a struct with `static T fromJson(JsonView)` (or the older `const Json&`) and
// `Json toJson() const`, each a list of field lines:
//
//   Order Order::fromJson(JsonView json) {
//     const JsonReader r(json);                          // not an object -> JsonError
//     Order o;
//     o.id = r.opt<QString>("id");                       // absent/null -> none
//     o.pax = r.get<int>("pax", 1);                      // absent/null -> 1; 2.9 -> 2
//     o.grandTotal = r.get<double>("grandTotal", 0.0);   // 12500 or 12500.0
//     o.status = r.opt<OrderStatusEnum>("status");       // unknown text -> none
//     o.createdAt = r.opt<DateTime>("createdAt");        // ISO-8601; bad text -> JsonError
//     o.coupon = r.opt<Coupon>("coupon");                // nested record (Coupon::fromJson)
//     o.orderItems = r.list<OrderItem>("orderItems");    // absent/null -> empty list
//     o.shopId = r.require<QString>("shopId");           // absent/null -> JsonError
//     return o;
//   }
//
//   Json Order::toJson() const {
//     return JsonWriter()
//         .put("id", id)                 // std::optional: none -> null
//         .put("pax", pax)               // 2
//         .put("grandTotal", grandTotal) // 12500.0 (a double keeps ".0"), 12.5
//         .put("status", status)         // wire string, or null
//         .put("createdAt", createdAt)   // "2024-03-01T00:00:00.000Z"
//         .put("coupon", coupon)         // nested object via Coupon::toJson, or null
//         .put("orderItems", orderItems) // array of objects
//         .putIfPresent("approvedById", approvedById)  // key left out when none
//         .take();
//   }
//
// Rules of every reader: absent and null are alike; a value of the wrong JSON type throws
// JsonError naming the key path ("orderItems[2].price") and the whole decode fails; a double
// field takes any number; an integer field takes any number, truncates a real towards zero and
// rejects values outside its type (use std::int64_t / qint64 for 64-bit values).
// Keys are written in the order of the put() calls.
//
// Supported field types: bool, integers, float/double, QString, std::string, DateTime, Json
// (taken as it is), enums with a wire table, records, std::vector<T>, std::optional<T>, and
// std::shared_ptr<const std::vector<T>> (lists compared by identity), nested freely.
//
// Enum wire table, one per enum, beside the enum:
//
//   enum class Currency { usd, vnd };
//   template <> struct EnumWire<Currency> {
//     using enum Currency;
//     static constexpr WireEntry<Currency> table[] = {{usd, "usd"}, {vnd, "vnd"}};
//   };
//
// gives zelmora::toJson(Currency::vnd) == "vnd" and zelmora::fromJson<Currency>("x") == none
// (qualify both inside a record's own toJson/fromJson, whose names hide them).

#include <nlohmann/json.hpp>

#include <QtCore/QString>

#include <cmath>
#include <concepts>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_error.h"
#include "app/common/json/json_fwd.h"
#include "app/common/json/json_limits.h"
#include "app/common/json/json_view.h"
#include "app/common/utils/text_pool.h"

namespace zelmora {

// ---- enum wire tables ----------------------------------------------------------------------

// EnumWire and WireEntry are declared in json_fwd.h.

template <class E>
concept WireEnum = std::is_enum_v<E> && requires {
  std::size(EnumWire<E>::table);
};

template <WireEnum E>
std::string toJson(E value) {
  for (const auto& [entry, name] : EnumWire<E>::table)
    if (entry == value) return std::string(name);
  return {};
}

template <WireEnum E>
std::optional<E> fromJson(std::string_view text) {
  for (const auto& [entry, name] : EnumWire<E>::table)
    if (name == text) return entry;
  return std::nullopt;
}

// ---- value codecs --------------------------------------------------------------------------

// Throws JsonError (depth) when `json` nests arrays and objects deeper than kMaxJsonDepth.
// Walks the value without recursion.
void checkJsonDepth(const Json& json);

namespace json_detail {
[[noreturn]] void throwType(const char* expected, JsonView got);
[[noreturn]] void throwRange(JsonView got);
[[noreturn]] void throwFormat(const char* what, JsonView got);
}  // namespace json_detail

template <class T>
concept JsonDecodableRecord = requires(const Json& j) {
  { T::fromJson(j) } -> std::same_as<T>;
};
// A record whose field list reads views, so it decodes fast documents without a tree copy.
template <class T>
concept JsonViewDecodableRecord = requires(JsonView v) {
  { T::fromJson(v) } -> std::same_as<T>;
};
template <class T>
concept JsonEncodableRecord = requires(const T& t) {
  { t.toJson() } -> std::convertible_to<Json>;
};

// JsonCodec<T>::decode(JsonView) -> T (throws JsonError without a path; readers add it) and
// JsonCodec<T>::encode(const T&) -> Json.
template <class T>
struct JsonCodec;

template <>
struct JsonCodec<bool> {
  static bool decode(JsonView j) {
    if (!j.isBoolean()) json_detail::throwType("a boolean", j);
    return j.boolean();
  }
  static Json encode(bool v) { return Json(v); }
};

template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) struct JsonCodec<T> {
  static T decode(JsonView j) {
    switch (j.kind()) {
      case JsonView::Kind::unsignedInt: {
        const auto u = j.unsignedInt();
        if (!std::in_range<T>(u)) json_detail::throwRange(j);
        return static_cast<T>(u);
      }
      case JsonView::Kind::signedInt: {
        const auto i = j.signedInt();
        if (!std::in_range<T>(i)) json_detail::throwRange(j);
        return static_cast<T>(i);
      }
      case JsonView::Kind::real: {
        const double d = std::trunc(j.real());
        const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
        const double low = std::is_signed_v<T> ? -limit : 0.0;
        if (!(d >= low && d < limit)) json_detail::throwRange(j);
        return static_cast<T>(d);
      }
      default:
        json_detail::throwType("a number", j);
    }
  }
  static Json encode(T v) {
    if constexpr (std::is_signed_v<T>)
      return Json(static_cast<std::int64_t>(v));
    else
      return Json(static_cast<std::uint64_t>(v));
  }
};

template <std::floating_point T>
struct JsonCodec<T> {
  static T decode(JsonView j) {
    if (!j.isNumber()) json_detail::throwType("a number", j);
    return static_cast<T>(j.real());
  }
  static Json encode(T v) { return Json(static_cast<double>(v)); }
};

template <>
struct JsonCodec<std::string> {
  static std::string decode(JsonView j) {
    if (!j.isString()) json_detail::throwType("a string", j);
    return std::string(j.string());
  }
  static Json encode(const std::string& v) { return Json(v); }
};

template <>
struct JsonCodec<QString> {
  static QString decode(JsonView j) {
    if (!j.isString()) json_detail::throwType("a string", j);
    const std::string_view text = j.string();
    return pooledText(
        text, [&] { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); });
  }
  static Json encode(const QString& v) { return Json(v.toStdString()); }
};

// Taken as it is, after the depth check: the copy recurses once per level.
template <>
struct JsonCodec<Json> {
  static Json decode(JsonView j) {
    if (const Json* tree = j.tree()) {
      checkJsonDepth(*tree);
      return *tree;
    }
    return j.toJson();  // a fast document is never deeper than the limit
  }
  static Json encode(const Json& v) {
    checkJsonDepth(v);
    return v;
  }
};

template <>
struct JsonCodec<DateTime> {
  static DateTime decode(JsonView j) {
    if (!j.isString()) json_detail::throwType("an ISO-8601 text", j);
    if (auto value = DateTime::tryParse(j.string())) return *value;
    json_detail::throwFormat("an ISO-8601 date-time", j);
  }
  static Json encode(const DateTime& v) { return Json(v.toIso8601String()); }
};

template <WireEnum E>
struct JsonCodec<E> {
  static E decode(JsonView j) {
    if (!j.isString()) json_detail::throwType("a string", j);
    if (auto value = fromJson<E>(j.string())) return *value;
    json_detail::throwFormat("a known value", j);
  }
  static Json encode(E v) { return Json(zelmora::toJson(v)); }
};

template <class T>
requires(JsonDecodableRecord<T> || JsonEncodableRecord<T>) struct JsonCodec<T> {
  static T decode(JsonView j) requires JsonDecodableRecord<T> {
    if (!j.isObject()) json_detail::throwType("an object", j);
    if constexpr (JsonViewDecodableRecord<T>) {
      return T::fromJson(j);
    } else {
      if (const Json* tree = j.tree()) return T::fromJson(*tree);
      const Json copy = j.toJson();  // a record that still reads trees
      return T::fromJson(copy);
    }
  }
  static Json encode(const T& v) requires JsonEncodableRecord<T> { return Json(v.toJson()); }
};

// Decodes each element of an array through `decode(element)`; a failure names the index.
template <class T, class Decode>
std::vector<T> decodeElements(JsonView array, Decode&& decode) {
  if (!array.isArray()) json_detail::throwType("a list", array);
  const JsonView::Elements elements = array.elements();
  std::vector<T> out;
  out.reserve(elements.size());
  for (auto it = elements.begin(); it != elements.end(); ++it) {
    try {
      out.push_back(decode(*it));
    } catch (JsonError& e) {
      e.prependIndex(it.index());
      throw;
    }
  }
  return out;
}

template <class T>
struct JsonCodec<std::vector<T>> {
  static std::vector<T> decode(JsonView j) {
    return decodeElements<T>(j, [](JsonView item) { return JsonCodec<T>::decode(item); });
  }
  static Json encode(const std::vector<T>& v) {
    Json out = Json::array();
    for (const T& item : v) out.push_back(JsonCodec<T>::encode(item));
    return out;
  }
};

// null <-> none. For an enum an unknown text is none as well.
template <class T>
struct JsonCodec<std::optional<T>> {
  static std::optional<T> decode(JsonView j) {
    if (j.isNull()) return std::nullopt;
    if constexpr (WireEnum<T>) {
      if (!j.isString()) json_detail::throwType("a string", j);
      return fromJson<T>(j.string());
    } else {
      return JsonCodec<T>::decode(j);
    }
  }
  static Json encode(const std::optional<T>& v) { return v ? JsonCodec<T>::encode(*v) : Json(); }
};

template <class T>
struct JsonCodec<std::shared_ptr<const std::vector<T>>> {
  static std::shared_ptr<const std::vector<T>> decode(JsonView j) {
    return std::make_shared<const std::vector<T>>(JsonCodec<std::vector<T>>::decode(j));
  }
  static Json encode(const std::shared_ptr<const std::vector<T>>& v) {
    return v ? JsonCodec<std::vector<T>>::encode(*v) : Json();
  }
};

// ---- reader and writer ---------------------------------------------------------------------

class JsonReader {
 public:
  // Throws JsonError (type) unless `object` is a JSON object. Keeps a reference to it.
  explicit JsonReader(JsonView object);
  JsonReader(Json&&) = delete;
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;
  ~JsonReader();

  JsonView json() const { return json_; }
  // The value under `key`, or none when it is absent or null.
  std::optional<JsonView> value(std::string_view key) const {
    if (const Json* tree = json_.tree()) {
      const auto it = tree->find(key);
      if (it == tree->end() || it->is_null()) return std::nullopt;
      return JsonView(*it);
    }
    return fastValue(key);
  }
  // The same as a tree value, or nullptr. For a fast document the reader keeps a tree copy of
  // the value: prefer value() in records on the large lists.
  const Json* find(std::string_view key) const;
  bool has(std::string_view key) const { return value(key).has_value(); }

  // Absent or null -> none.
  template <class T>
  std::optional<T> opt(std::string_view key) const {
    const std::optional<JsonView> found = value(key);
    if (!found) return std::nullopt;
    return at(key, [&] { return JsonCodec<std::optional<T>>::decode(*found); });
  }

  // Absent or null (or an unknown enum text) -> fallback.
  template <class T>
  T get(std::string_view key, T fallback) const {
    std::optional<T> found = opt<T>(key);
    return found ? std::move(*found) : std::move(fallback);
  }

  // Absent or null -> JsonError (missing).
  template <class T>
  T require(std::string_view key) const {
    const std::optional<JsonView> found = value(key);
    if (!found)
      throw JsonError(JsonError::Kind::missing, "required value is absent", std::string(key));
    return at(key, [&] { return JsonCodec<T>::decode(*found); });
  }

  // Absent or null -> empty list.
  template <class T>
  std::vector<T> list(std::string_view key) const {
    return get<std::vector<T>>(key, {});
  }
  template <class T>
  std::shared_ptr<const std::vector<T>> sharedList(std::string_view key) const {
    return std::make_shared<const std::vector<T>>(list<T>(key));
  }

  // Runs `read` and names `key` in the path of a JsonError it throws.
  template <class F>
  static auto at(std::string_view key, F&& read) -> decltype(read()) {
    try {
      return read();
    } catch (JsonError& e) {
      e.prependKey(key);
      throw;
    }
  }

 private:
  std::optional<JsonView> fastValue(std::string_view key) const;

  static constexpr std::size_t kInlineMembers = 24;
  JsonView json_;
  // Fast documents: the object's members, read once and searched by tag.
  std::size_t count_ = 0;
  JsonMember* members_ = nullptr;
  std::unique_ptr<JsonMember[]> heap_;
  union InlineMembers {
    InlineMembers() {}
    JsonMember items[kInlineMembers];
  } inline_;
  mutable std::vector<std::unique_ptr<Json>> copies_;
};

class JsonWriter {
 public:
  template <class T>
  JsonWriter& put(std::string_view key, const T& value) {
    json_[std::string(key)] = JsonCodec<T>::encode(value);
    return *this;
  }
  JsonWriter& put(std::string_view key, const char* text) {
    json_[std::string(key)] = Json(std::string(text));
    return *this;
  }
  // Leaves the key out when the value is none.
  template <class T>
  JsonWriter& putIfPresent(std::string_view key, const std::optional<T>& value) {
    if (value) put(key, *value);
    return *this;
  }
  Json take() { return std::move(json_); }

 private:
  Json json_ = Json::object();
};

// ---- whole documents -----------------------------------------------------------------------

// The one parse of JSON text from outside. Throws JsonError: syntax (naming the byte offset; the
// text itself is not echoed), range (a number beyond a double) or depth (nesting deeper than
// kMaxJsonDepth).
Json parseJson(std::string_view text);
// Compact text; invalid UTF-8 in strings is replaced rather than thrown on. Throws JsonError
// (depth) for a value nested deeper than kMaxJsonDepth.
std::string dumpJson(const Json& json);

// The one rule for which parser reads a text: texts of at least kFastParseMinBytes go to the fast
// parser, shorter ones (and any it refuses) to the tree parser. `use` gets the root either way
// and decodes through the same field lists, so the records and errors are the same.
bool readsFast(std::size_t textBytes);

template <class F>
auto readJsonText(std::string_view text, F&& use) -> std::invoke_result_t<F&, JsonView> {
  if (readsFast(text.size()))
    if (const auto document = FastJsonDocument::parse(text)) return use(document->root());
  const Json tree = parseJson(text);
  return use(JsonView(tree));
}

template <class T>
T decodeJson(JsonView json) {
  return JsonCodec<T>::decode(json);
}
template <class T>
T decodeJsonText(std::string_view text) {
  return readJsonText(text, [](JsonView root) { return JsonCodec<T>::decode(root); });
}
template <class T>
Json encodeJson(const T& value) {
  return JsonCodec<T>::encode(value);
}

}  // namespace zelmora
