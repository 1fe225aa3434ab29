/*
 * Stores many small maps from a key to a JSON value compactly. One Store holds all key and text
 * bytes in a single string and all entries in a single vector, and a map is just a start index and
 * a count within it. A Reader appends one map after another to its store, and each map with
 * entries shares ownership, so the store outlives the reader. Numbers keep their JSON kind, and
 * comparing and writing work from the stored entries.
 */
#include "app/data/models/inventory/stock_quantity_map.h"

#include <memory>
#include <unordered_map>

#include "app/common/json/json_codec.h"

namespace zelmora {

namespace {

// Up to this many members a repeated key is looked for among those before it; a larger map
// goes through a hash so that a huge one stays linear.
constexpr std::size_t kQuantityScanLimit = 16;
// Limits on the first map for it to serve as a size estimate: this many entries, and the key bytes
// below.
constexpr std::size_t kQuantitySizingEntries = 8;
constexpr std::size_t kQuantitySizingBytes = 64;

}  // namespace

struct StockQuantityMap::Store {
  // An offset, not a pointer, because chars may move its bytes when it grows.
  struct TextSpan {
    std::uint32_t at;
    std::uint32_t length;
  };
  // kind tells which union member was written; only that one may be read.
  struct Slot {
    TextSpan key;
    Value::Kind kind;
    union {
      std::int64_t i;
      std::uint64_t u;
      double d;
      TextSpan text;  // a text, or another value's JSON
    };
  };

  // The view holds only until chars next grows.
  std::string_view textOf(TextSpan span) const { return {chars.data() + span.at, span.length}; }
  TextSpan append(std::string_view text) {
    const TextSpan span{static_cast<std::uint32_t>(chars.size()),
                        static_cast<std::uint32_t>(text.size())};
    chars.append(text);
    return span;
  }
  void setValue(Slot& slot, JsonView value);
  // The slot reference stays good through both calls because they append to chars and not to
  // entries.
  void add(std::string_view key, JsonView value) {
    Slot& slot = entries.emplace_back();
    slot.key = append(key);
    setValue(slot, value);
  }

  std::string chars;  // keys and texts, one after another
  std::vector<Slot> entries;
};

// Integers beyond 2^53 can lose their last digits here, so operator== uses this only when a real
// is involved.
double StockQuantityMap::Value::number() const {
  switch (kind_) {
    case Kind::integer:
      return static_cast<double>(i_);
    case Kind::unsignedInteger:
      return static_cast<double>(u_);
    default:
      return d_;
  }
}

bool StockQuantityMap::Value::operator==(const Value& o) const {
  if (isNumber() && o.isNumber()) {
    if (kind_ == Kind::real || o.kind_ == Kind::real) return number() == o.number();
    if (kind_ == o.kind_) return kind_ == Kind::integer ? i_ == o.i_ : u_ == o.u_;
    // One is signed and one unsigned. The sign is tested before the cast, since -1 would otherwise
    // turn into 18446744073709551615.
    const Value& signedOne = kind_ == Kind::integer ? *this : o;
    const Value& unsignedOne = kind_ == Kind::integer ? o : *this;
    return signedOne.i_ >= 0 && static_cast<std::uint64_t>(signedOne.i_) == unsignedOne.u_;
  }
  if (kind_ != o.kind_) return false;
  if (kind_ == Kind::text) return text_ == o.text_;
  // Equal text settles it without parsing; different text may still be the same JSON value.
  return text_ == o.text_ || parseJson(text_) == parseJson(o.text_);
}

Json StockQuantityMap::Value::toJson() const {
  switch (kind_) {
    case Kind::integer:
      return Json(i_);
    case Kind::unsignedInteger:
      return Json(u_);
    case Kind::real:
      return Json(d_);
    case Kind::text:
      return Json(std::string(text_));
    case Kind::other:
      break;
  }
  return parseJson(text_);
}

void StockQuantityMap::Store::setValue(Slot& slot, JsonView value) {
  switch (value.kind()) {
    case JsonView::Kind::signedInt:
      slot.kind = Value::Kind::integer;
      slot.i = value.signedInt();
      return;
    case JsonView::Kind::unsignedInt:
      slot.kind = Value::Kind::unsignedInteger;
      slot.u = value.unsignedInt();
      return;
    case JsonView::Kind::real:
      slot.kind = Value::Kind::real;
      slot.d = value.real();
      return;
    case JsonView::Kind::string:
      slot.kind = Value::Kind::text;
      slot.text = append(value.string());
      return;
    default:
      // Any other kind, such as null or a nested object, is kept as its JSON text and parsed again
      // by toJson.
      slot.kind = Value::Kind::other;
      slot.text = append(dumpJson(value.toJson()));
      return;
  }
}

// maps is the number of maps expected. It only steers the reservation in read and sets no limit.
StockQuantityMap::Reader::Reader(std::size_t maps)
    : store_(std::make_shared<Store>()), maps_(maps) {}

// JSON null gives none, any other non-object an empty map, and an object a new range at the end of
// the store.
std::optional<StockQuantityMap> StockQuantityMap::Reader::read(JsonView json) {
  switch (json.kind()) {
    case JsonView::Kind::null:
      return std::nullopt;
    case JsonView::Kind::object:
      break;
    default:
      return StockQuantityMap();
  }
  Store& store = *store_;
  const std::size_t first = store.entries.size();
  if (const Json* tree = json.tree()) {
    for (const auto& [key, value] : tree->items()) store.add(key, value);
  } else {
    // A fast document's object, its members listed once; most maps fit the batch on the
    // stack, left unconstructed (members() writes what it lists).
    union Batch {
      Batch() {}
      JsonMember items[kQuantityScanLimit];
    } batch;
    std::unique_ptr<JsonMember[]> more;
    const JsonMember* members = batch.items;
    // The count can exceed the batch; the members are then listed again into a heap array of
    // exactly that size.
    const std::size_t count =
        json_fast::members(json.fastElement(), batch.items, kQuantityScanLimit);
    if (count > kQuantityScanLimit) {
      more = std::make_unique<JsonMember[]>(count);
      json_fast::members(json.fastElement(), more.get(), count);
      members = more.get();
    }
    if (first == 0 && maps_ > 1) {
      // Sized from the first map only when it is of the usual few short units: an odd first
      // map must not reserve for thousands like it.
      std::size_t keyBytes = 0;
      for (std::size_t i = 0; i < count; ++i) keyBytes += members[i].key.size();
      if (count <= kQuantitySizingEntries && keyBytes <= kQuantitySizingBytes) {
        // For 100 maps and a first map with keys "kg" and "g", this reserves 200 slots and 100 *
        // (3 + 2 * 4) = 1100 bytes.
        store.entries.reserve(maps_ * count);
        store.chars.reserve(maps_ * (keyBytes + count * 4));
      }
    }
    // True only for the same keys in the same order. The remembered map had no repeated key, so a
    // match also spares this one the search for duplicates.
    const auto sameKeysAsLast = [&] {
      if (count == 0 || count != lastCount_) return false;
      for (std::size_t i = 0; i < count; ++i)
        if (store.textOf(store.entries[lastFirst_ + i].key) != members[i].key) return false;
      return true;
    };
    if (sameKeysAsLast()) {
      for (std::size_t i = 0; i < count; ++i) {
        Store::Slot& slot = store.entries.emplace_back();
        // Points at the key bytes already stored, so maps with equal keys hold them once.
        slot.key = store.entries[lastFirst_ + i].key;
        store.setValue(slot, members[i].value);
      }
    } else {
      std::unordered_map<std::string_view, std::size_t> seen;
      for (std::size_t i = 0; i < count; ++i) {
        const JsonMember& member = members[i];
        Store::Slot* same = nullptr;
        if (count <= kQuantityScanLimit) {
          // Starts at first so that entries of earlier maps are not matched.
          for (std::size_t s = first; s < store.entries.size(); ++s)
            if (store.textOf(store.entries[s].key) == member.key) same = &store.entries[s];
        } else if (const auto [at, fresh] = seen.try_emplace(member.key, store.entries.size());
                   !fresh) {
          same = &store.entries[at->second];
        }
        // The last value wins but the key keeps its first place: {"a":1,"b":2,"a":3} becomes a =
        // 3, b = 2.
        if (same)
          store.setValue(*same, member.value);
        else
          store.add(member.key, member.value);
      }
      // Distinct keys (none repeated) make this the map the next ones are compared with.
      if (store.entries.size() - first == count) {
        lastFirst_ = static_cast<std::uint32_t>(first);
        lastCount_ = static_cast<std::uint32_t>(count);
      }
    }
  }
  StockQuantityMap map;
  map.count_ = static_cast<std::uint32_t>(store.entries.size() - first);
  // An empty map takes no share of the store and so does not keep it alive.
  if (map.count_ > 0) {
    map.store_ = store_;
    map.first_ = static_cast<std::uint32_t>(first);
  }
  return map;
}

std::optional<StockQuantityMap> StockQuantityMap::read(JsonView json) {
  return Reader().read(json);
}

// i must be below count_; an empty map has no store to read from.
StockQuantityMap::Entry StockQuantityMap::entry(std::size_t i) const {
  const Store::Slot& slot = store_->entries[first_ + i];
  Entry out{store_->textOf(slot.key), {}};
  Value& value = out.value;
  value.kind_ = slot.kind;
  switch (slot.kind) {
    case Value::Kind::integer:
      value.i_ = slot.i;
      break;
    case Value::Kind::unsignedInteger:
      value.u_ = slot.u;
      break;
    case Value::Kind::real:
      value.d_ = slot.d;
      break;
    case Value::Kind::text:
    case Value::Kind::other:
      value.text_ = store_->textOf(slot.text);
      break;
  }
  return out;
}

std::optional<StockQuantityMap::Value> StockQuantityMap::find(std::string_view wanted) const {
  for (std::size_t i = 0; i < count_; ++i)
    if (store_->textOf(store_->entries[first_ + i].key) == wanted) return entry(i).value;
  return std::nullopt;
}

// Order does not matter: with equal counts, each entry here must have an equal one there, so
// {"kg":1,"g":2} equals {"g":2,"kg":1.0}.
bool StockQuantityMap::operator==(const StockQuantityMap& o) const {
  if (count_ != o.count_) return false;
  for (const Entry mine : *this) {
    const std::optional<Value> theirs = o.find(mine.key);
    if (!theirs || !(*theirs == mine.value)) return false;
  }
  return true;
}

// Starting from an object makes an empty map come out as {} and not as null.
Json StockQuantityMap::toJson() const {
  Json out = Json::object();
  for (const Entry entry : *this) out[std::string(entry.key)] = entry.value.toJson();
  return out;
}

}  // namespace zelmora
