#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

namespace zelmora {

// Any failure of the box store: bad bytes, a refused key, a failed file operation.
class BoxError : public std::runtime_error {
 public:
  explicit BoxError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// A stored date and time: whole milliseconds since 1970-01-01T00:00:00Z and whether it is UTC.
struct BoxDateTime {
  int64_t msSinceEpoch = 0;
  bool isUtc = true;
  bool operator==(const BoxDateTime&) const = default;
};

// A record or enum value kept by a type adapter. A shared value is never changed; the sole
// holder of one may move it out (`BoxValue::take`).
class BoxObject {
 public:
  template <class T>
  static BoxObject of(T value) {
    BoxObject o;
    o.type_ = std::type_index(typeid(T));
    if constexpr (std::is_enum_v<T> && sizeof(T) <= sizeof(o.enum_)) {
      // Kept in place: a catalogue holds several enum values per product, and each on the
      // heap was an allocation of its own.
      static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(uint64_t));
      ::new (static_cast<void*>(o.enum_)) T(value);
    } else {
      o.value_ = std::make_shared<T>(std::move(value));
    }
    o.equals_ = [](const void* a, const void* b) {
      return *static_cast<const T*>(a) == *static_cast<const T*>(b);
    };
    return o;
  }
  std::type_index type() const { return type_; }
  const void* get() const { return value_ ? value_.get() : static_cast<const void*>(enum_); }
  template <class T>
  const T* as() const {
    return type_ == std::type_index(typeid(T)) ? static_cast<const T*>(get()) : nullptr;
  }
  // The value, when it is of type T and this object is its only holder; else null.
  template <class T>
  T* soleValue() {
    if (type_ != std::type_index(typeid(T))) return nullptr;
    if (!value_) return std::launder(reinterpret_cast<T*>(enum_));
    return value_.use_count() == 1 ? static_cast<T*>(value_.get()) : nullptr;
  }
  bool operator==(const BoxObject& other) const {
    return type_ == other.type_ &&
           ((value_ && value_ == other.value_) || equals_(get(), other.get()));
  }

 private:
  BoxObject() : type_(typeid(void)) {}
  std::type_index type_;
  std::shared_ptr<void> value_;
  // An enum value held in place (then `value_` is empty).
  alignas(uint64_t) unsigned char enum_[sizeof(uint64_t)] = {};
  bool (*equals_)(const void*, const void*) = nullptr;
};

// One tagged value of a box entry: null, integer, real, boolean, text, list of texts, list of
// values, map, date-time, or a record/enum written by its adapter. Copies are cheap.
class BoxValue {
 public:
  enum class Kind { null, integer, real, boolean, string, stringList, list, map, dateTime, object };
  using List = std::vector<BoxValue>;
  using Map = std::vector<std::pair<BoxValue, BoxValue>>;

  BoxValue() = default;
  static BoxValue integer(int64_t v) { return BoxValue(Data(std::in_place_index<1>, v)); }
  static BoxValue real(double v) { return BoxValue(Data(std::in_place_index<2>, v)); }
  static BoxValue boolean(bool v) { return BoxValue(Data(std::in_place_index<3>, v)); }
  static BoxValue string(QString v) { return BoxValue(Data(std::in_place_index<4>, std::move(v))); }
  static BoxValue stringList(QStringList v) {
    return BoxValue(Data(std::in_place_index<5>, std::move(v)));
  }
  static BoxValue list(List v) {
    return BoxValue(Data(std::in_place_index<6>, std::make_shared<List>(std::move(v))));
  }
  static BoxValue map(Map v) {
    return BoxValue(Data(std::in_place_index<7>, std::make_shared<const Map>(std::move(v))));
  }
  static BoxValue dateTime(BoxDateTime v) { return BoxValue(Data(std::in_place_index<8>, v)); }
  static BoxValue object(BoxObject v) {
    return BoxValue(Data(std::in_place_index<9>, std::move(v)));
  }
  template <class T>
  static BoxValue of(T record) {
    return object(BoxObject::of(std::move(record)));
  }

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool isNull() const { return kind() == Kind::null; }

  // Accessors return null when the value is of another kind.
  const int64_t* asInteger() const { return std::get_if<1>(&data_); }
  const double* asReal() const { return std::get_if<2>(&data_); }
  const bool* asBoolean() const { return std::get_if<3>(&data_); }
  const QString* asString() const { return std::get_if<4>(&data_); }
  const QStringList* asStringList() const { return std::get_if<5>(&data_); }
  const List* asList() const {
    auto p = std::get_if<6>(&data_);
    return p ? p->get() : nullptr;
  }
  const Map* asMap() const {
    auto p = std::get_if<7>(&data_);
    return p ? p->get() : nullptr;
  }
  const BoxDateTime* asDateTime() const { return std::get_if<8>(&data_); }
  const BoxObject* asObject() const { return std::get_if<9>(&data_); }
  template <class T>
  const T* as() const {
    auto o = asObject();
    return o ? o->as<T>() : nullptr;
  }

  // Taking: what a value holds, moved out when this value is its only holder (as after a
  // decode) and copied when it is shared; the value keeps an unspecified state of its kind.
  // The record, or none for another kind or type.
  template <class T>
  std::optional<T> take() {
    auto o = std::get_if<9>(&data_);
    if (!o) return std::nullopt;
    if (T* sole = o->soleValue<T>()) return std::move(*sole);
    if (const T* shared = o->as<T>()) return *shared;
    return std::nullopt;
  }
  // The elements of a list (none for another kind).
  std::optional<List> takeList() {
    auto p = std::get_if<6>(&data_);
    if (!p) return std::nullopt;
    if (p->use_count() == 1) return std::move(**p);
    return **p;
  }
  // The elements of a list this value alone holds, moved out (none otherwise).
  std::optional<List> takeSoleList() {
    auto p = std::get_if<6>(&data_);
    if (!p || p->use_count() != 1) return std::nullopt;
    return std::move(**p);
  }
  // The text (none for another kind).
  std::optional<QString> takeString() {
    auto p = std::get_if<4>(&data_);
    if (!p) return std::nullopt;
    return std::move(*p);
  }

  bool operator==(const BoxValue& other) const;

 private:
  using Data =
      std::variant<std::monostate, int64_t, double, bool, QString, QStringList,
                   std::shared_ptr<List>, std::shared_ptr<const Map>, BoxDateTime, BoxObject>;
  explicit BoxValue(Data d) : data_(std::move(d)) {}
  Data data_;
};

}  // namespace zelmora
