/*
 * Looks up, replaces and compares map entries, and builds a map from many pairs at once. set() and
 * find() scan the entries one by one with ==, while fromEntries() sorts positions by key with
 * compareValues() and then merges neighbours. Both ways must give the same map, so compareValues()
 * has to call two keys equal exactly when == does. Keys for which holdsNaN() is true fit no such
 * order and stay out of the sort. A new variant alternative that can contain floating-point
 * numbers needs a branch in holdsNaN() as well.
 */
#include "platform/encodable_value.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace platform {
namespace {

// A value holding NaN anywhere equals no value, itself included.
bool holdsNaN(const EncodableValue& value) {
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, double>) {
          return std::isnan(v);
        } else if constexpr (std::is_same_v<T, std::vector<double>> ||
                             std::is_same_v<T, std::vector<float>>) {
          return std::any_of(v.begin(), v.end(), [](auto x) { return std::isnan(x); });
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          return std::any_of(v.begin(), v.end(), holdsNaN);
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          return std::any_of(v.begin(), v.end(),
                             [](const auto& e) { return holdsNaN(e.first) || holdsNaN(e.second); });
        } else {
          return false;
        }
      },
      static_cast<const EncodableValueVariant&>(value));
}

template <typename T>
int compareScalars(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);  // 0.0 and -0.0 are equal, as == has it
}

int compareValues(const EncodableValue& a, const EncodableValue& b);

template <typename Range, typename Compare>
int compareRanges(const Range& a, const Range& b, Compare compare) {
  // A shorter range sorts first whatever it holds: {9} comes before {1, 2}. The order serves for
  // grouping equal keys, so it need not be lexicographic.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  auto j = b.begin();
  for (auto i = a.begin(); i != a.end(); ++i, ++j)
    if (const int c = compare(*i, *j); c != 0) return c;
  return 0;
}

// A total order on values without NaN whose equivalence is exactly ==.
int compareValues(const EncodableValue& a, const EncodableValue& b) {
  // Values of different types are never equal, just as with the variant's ==: an int32_t 1 and an
  // int64_t 1 stay separate keys.
  if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
  return std::visit(
      [&b](const auto& x) -> int {
        using T = std::decay_t<decltype(x)>;
        // The indexes match at this point, so get() cannot return null.
        const T& y = *b.get<T>();
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0;
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          return compareRanges(x, y, compareValues);
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          return compareRanges(x, y, [](const auto& e, const auto& f) {
            const int c = compareValues(e.first, f.first);
            return c != 0 ? c : compareValues(e.second, f.second);
          });
        } else if constexpr (std::is_same_v<T, std::string>) {
          const int c = x.compare(y);
          return c < 0 ? -1 : (c > 0 ? 1 : 0);
        } else if constexpr (std::is_arithmetic_v<T>) {
          return compareScalars(x, y);
        } else {
          return compareRanges(x, y, compareScalars<typename T::value_type>);
        }
      },
      static_cast<const EncodableValueVariant&>(a));
}

}  // namespace

// For the pairs (b,1), (a,2), (b,3) the sorted places are 1, 0, 2. Places 0 and 2 form a run, so
// place 0 takes the value 3 and place 2 is dropped, which gives (b,3), (a,2).
EncodableMap EncodableMap::fromEntries(std::vector<Entry> entries) {
  // Order the places by key, equal keys by place; the first place of each run keeps its key and
  // takes the value of the run's last place.
  std::vector<size_t> byKey;
  byKey.reserve(entries.size());
  // A key with NaN equals nothing, so set() would append it each time; left out of byKey, it is
  // never dropped and keeps its place.
  for (size_t i = 0; i < entries.size(); ++i)
    if (!holdsNaN(entries[i].first)) byKey.push_back(i);
  std::sort(byKey.begin(), byKey.end(), [&entries](size_t i, size_t j) {
    const int c = compareValues(entries[i].first, entries[j].first);
    // std::sort is not stable; breaking ties by place puts a run's earliest entry first and its
    // latest last.
    return c != 0 ? c < 0 : i < j;
  });
  std::vector<bool> dropped(entries.size(), false);
  for (size_t run = 0; run < byKey.size();) {
    size_t end = run + 1;
    while (end < byKey.size() &&
           compareValues(entries[byKey[run]].first, entries[byKey[end]].first) == 0)
      ++end;
    if (end - run > 1) {
      entries[byKey[run]].second = std::move(entries[byKey[end - 1]].second);
      for (size_t k = run + 1; k < end; ++k) dropped[byKey[k]] = true;
    }
    run = end;
  }
  EncodableMap map;
  map.entries_.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    if (!dropped[i]) map.entries_.push_back(std::move(entries[i]));
  return map;
}

EncodableMap::EncodableMap(std::initializer_list<Entry> entries) {
  for (const auto& e : entries) set(e.first, e.second);
}

// A linear scan, so filling a map this way is quadratic. On a match the stored key stays as it
// was.
void EncodableMap::set(EncodableValue key, EncodableValue value) {
  for (auto& e : entries_) {
    if (e.first == key) {
      e.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into entries_, so a later set() that appends may invalidate it. Null means the
// key is absent.
const EncodableValue* EncodableMap::find(const EncodableValue& key) const {
  for (const auto& e : entries_) {
    if (e.first == key) return &e.second;
  }
  return nullptr;
}

const EncodableValue* EncodableMap::find(const std::string& key) const {
  return find(EncodableValue(key));
}

// Order counts: the same pairs inserted in a different order make unequal maps.
bool EncodableMap::operator==(const EncodableMap& other) const {
  return entries_ == other.entries_;
}

}  // namespace platform
