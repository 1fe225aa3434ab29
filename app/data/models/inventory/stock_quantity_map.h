#pragma once

// A quantity map of a stock report row as the server sent it: unit code to a number or a
// numeric text (or, for the row's unit labels, to a text), in the server's order. Read straight
// from the answer: a report holds seven of them per row by the ten thousand, and a JSON tree
// each (or any allocation each) cost more than the parse. So the maps read for one answer share one
// store: their keys and texts in one buffer, a small slot per entry; a map is its place in the
// store. A value of any other kind is kept as its JSON text, so the map writes back and compares as
// its JSON did.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/json/json_fwd.h"

namespace zelmora {

class StockQuantityMap {
  struct Store;  // the keys, texts and slots of the maps of one answer

 public:
  // One value, valid while its map lives and is not changed.
  class Value {
   public:
    // `other`: null, a boolean, a list or an object.
    enum class Kind : std::uint8_t { integer, unsignedInteger, real, text, other };

    Kind kind() const { return kind_; }
    bool isNumber() const { return kind_ <= Kind::real; }
    bool isText() const { return kind_ == Kind::text; }
    // Requires isNumber().
    double number() const;
    // Requires isText().
    std::string_view text() const { return text_; }

    // Numbers compare by value whatever their kind (2 equals 2.0), as JSON values do.
    bool operator==(const Value& other) const;
    Json toJson() const;

   private:
    friend class StockQuantityMap;
    Kind kind_ = Kind::real;
    union {
      std::int64_t i_;
      std::uint64_t u_;
      double d_ = 0;
    };
    std::string_view text_;  // a text, or the JSON text of another value
  };

  struct Entry {
    std::string_view key;
    Value value;
  };

  class Iterator {
   public:
    Entry operator*() const { return map_->entry(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return index_ != other.index_; }

   private:
    friend class StockQuantityMap;
    Iterator(const StockQuantityMap* map, std::size_t index) : map_(map), index_(index) {}
    const StockQuantityMap* map_;
    std::size_t index_;
  };

  // Reads the maps of one answer into one shared store.
  class Reader {
   public:
    // `maps`: how many maps the answer holds, if known; the store is sized from the first one
    // (the maps of a report share their units), so it does not grow by copying.
    explicit Reader(std::size_t maps = 0);
    // As the report keeps a map: none for null, an object's members in its order (a repeated
    // key keeps its first place and takes the last value), an empty map for any other value.
    std::optional<StockQuantityMap> read(JsonView json);

   private:
    std::shared_ptr<Store> store_;
    std::size_t maps_;
    // The last map read from a fast document with distinct keys: its first slot and count.
    // The maps of a report list the same units in the same order, so a map whose keys are
    // those again takes their texts from it and needs no search for a repeated key.
    std::uint32_t lastFirst_ = 0;
    std::uint32_t lastCount_ = 0;
  };

  StockQuantityMap() = default;

  // A map alone, as Reader::read.
  static std::optional<StockQuantityMap> read(JsonView json);

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // In the server's order; requires i < size().
  Entry entry(std::size_t i) const;
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, count_}; }
  // None when the key is absent.
  std::optional<Value> find(std::string_view key) const;

  // The same entries, whatever their order.
  bool operator==(const StockQuantityMap& other) const;
  Json toJson() const;

 private:
  std::shared_ptr<const Store> store_;
  std::uint32_t first_ = 0;  // the first slot in the store
  std::uint32_t count_ = 0;
};

}  // namespace zelmora
