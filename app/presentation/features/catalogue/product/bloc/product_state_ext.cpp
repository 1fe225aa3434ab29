#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringView>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include "app/common/utils/string_utils.h"
#include "app/data/models/product_utils.h"

namespace zelmora {

namespace {

using product_state_detail::Derived;

bool isAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Search keys of a run of rows end to end: row i's name key is text[keyStart[i], skuStart[i])
// and its lower-cased SKU text[skuStart[i], keyStart[i + 1]). When every character is Latin-1
// (the keys lose their diacritics, so nearly every catalogue) the text is kept in one byte a
// character, which halves what a search reads, and searched by the key's rarest byte.
struct KeyTable {
  std::vector<char16_t> wide;
  std::vector<char> narrow;  // Latin-1; the same offsets
  bool isNarrow = false;
  std::array<std::uint32_t, 256> byteCount{};  // of the narrow text
  std::vector<std::uint32_t> keyStart;
  std::vector<std::uint32_t> skuStart;

  void reserve(std::size_t rows) {
    keyStart.reserve(rows + 1);
    skuStart.reserve(rows);
  }
  void add(QStringView nameKey, QStringView sku) {
    keyStart.push_back(std::uint32_t(wide.size()));
    wide.insert(wide.end(), nameKey.utf16(), nameKey.utf16() + nameKey.size());
    skuStart.push_back(std::uint32_t(wide.size()));
    wide.insert(wide.end(), sku.utf16(), sku.utf16() + sku.size());
  }
  void close() {
    keyStart.push_back(std::uint32_t(wide.size()));
    isNarrow = std::all_of(wide.begin(), wide.end(), [](char16_t c) { return c < 0x100; });
    if (!isNarrow) return;
    narrow.assign(wide.begin(), wide.end());
    std::vector<char16_t>().swap(wide);
    countBytes();
  }
  void countBytes() {
    byteCount.fill(0);
    for (char c : narrow) ++byteCount[std::uint8_t(c)];
  }
  // A table of some of this table's rows, in the order given.
  KeyTable rows(const std::vector<std::uint32_t>& chosen) const {
    KeyTable out;
    out.reserve(chosen.size());
    out.isNarrow = isNarrow;
    const auto copy = [&](const auto& from, auto& to) {
      for (std::uint32_t row : chosen) {
        out.keyStart.push_back(std::uint32_t(to.size()));
        out.skuStart.push_back(std::uint32_t(to.size() + skuStart[row] - keyStart[row]));
        to.insert(to.end(), from.begin() + keyStart[row], from.begin() + keyStart[row + 1]);
      }
      out.keyStart.push_back(std::uint32_t(to.size()));
    };
    if (isNarrow) {
      copy(narrow, out.narrow);
      out.countBytes();
    } else {
      copy(wide, out.wide);
    }
    return out;
  }

  // The rows, ascending, whose name key or SKU contains `key` (every row for an empty key):
  // one search through the whole text, not one per row, which cost a call per product and
  // grew faster than the list.
  std::vector<std::uint32_t> matching(QStringView key) const {
    const std::size_t rows = skuStart.size();
    std::vector<std::uint32_t> found;
    if (key.isEmpty()) {
      found.resize(rows);
      for (std::size_t i = 0; i < rows; ++i) found[i] = std::uint32_t(i);
      return found;
    }
    if (rows == 0) return found;
    if (!isNarrow) {
      const QStringView all(wide.data(), qsizetype(wide.size()));
      scan(found, std::size_t(key.size()), [&](std::size_t from) {
        const qsizetype at = all.indexOf(key, qsizetype(from));
        return at < 0 ? kNone : std::size_t(at);
      });
      return found;
    }
    std::string bytes;
    bytes.reserve(std::size_t(key.size()));
    for (QChar c : key) {
      if (c.unicode() >= 0x100) return found;  // in no Latin-1 text
      bytes.push_back(char(c.unicode()));
    }
    // Every hit has the key's rarest byte at its place in the key: a byte scan finds those
    // places and only they are compared whole.
    std::size_t rare = 0;
    for (std::size_t i = 1; i < bytes.size(); ++i)
      if (byteCount[std::uint8_t(bytes[i])] < byteCount[std::uint8_t(bytes[rare])]) rare = i;
    const char* const text = narrow.data();
    const std::size_t size = narrow.size();
    // A key made of common bytes stops the byte scan too often: the plain search is linear.
    if (byteCount[std::uint8_t(bytes[rare])] > size / 16) {
      scan(found, bytes.size(), [&](std::size_t from) {
        const void* at = memmem(text + from, size - from, bytes.data(), bytes.size());
        return at ? std::size_t(static_cast<const char*>(at) - text) : kNone;
      });
      return found;
    }
    scan(found, bytes.size(), [&](std::size_t from) {
      for (std::size_t at = from + rare; at < size;) {
        const auto* hit = static_cast<const char*>(std::memchr(text + at, bytes[rare], size - at));
        if (!hit) break;
        const std::size_t start = std::size_t(hit - text) - rare;
        // Keys are short: compared in place, not through a call per place.
        if (start + bytes.size() <= size && std::equal(bytes.begin(), bytes.end(), text + start,
                                                       [](char a, char b) { return a == b; }))
          return start;
        at = std::size_t(hit - text) + 1;
      }
      return kNone;
    });
    return found;
  }

 private:
  static constexpr std::size_t kNone = std::size_t(-1);
  // Marks the rows of the hits `find(from)` gives, the first at or after `from`.
  template <typename Find>
  void scan(std::vector<std::uint32_t>& found, std::size_t keySize, Find&& find) const {
    std::size_t row = 0;
    for (std::size_t at = find(0); at != kNone;) {
      while (keyStart[row + 1] <= at) ++row;
      // A hit across the end of the name key or the row is no match.
      const std::uint32_t fieldEnd = at < skuStart[row] ? skuStart[row] : keyStart[row + 1];
      const bool inside = at + keySize <= fieldEnd;
      if (inside) found.push_back(std::uint32_t(row));
      const std::size_t next = inside ? keyStart[row + 1] : at + 1;
      at = next < keyStart.back() ? find(next) : kNone;
    }
  }
};

// The search keys, the name order and the fixed part of the sale test of one product list,
// built once per list object, so a keystroke only scans flat tables and reads a product's
// record only to check its selling hours.
struct SearchIndex {
  KeyTable keys;
  // Per row: whether the product is ever on sale (not hidden, not a topping), and whether it
  // has selling hours, the one part of the test that depends on the clock.
  enum : std::uint8_t { kShown = 1, kHasHours = 2 };
  std::vector<std::uint8_t> sale;
  // Rows by lower-cased name, equal names in list order; namePlace[row] is the row's place in
  // it, groupStart[place] the first place of the row's group of equal names.
  std::vector<std::uint32_t> byName;
  std::vector<std::uint32_t> namePlace;
  std::vector<std::uint32_t> groupStart;
  QHash<QString, std::vector<std::uint32_t>> rowsById;
  // The rows of the last category chosen over this list that are ever on sale, in the order a
  // filter shows them (its priorities, then the name walk); the text does not change them, so
  // a keystroke reuses them.
  struct InCategory {
    // What the rows are computed from: the category's id (its priorities) and its items.
    std::optional<QString> categoryId;
    std::vector<QString> itemIds;
    std::optional<QString> shopId;
    Sort sort = Sort::asc;
    std::vector<std::uint32_t> rows;
    // The same rows in list order, the order a keystroke tests them in, with their own keys:
    // the category's search reads a table of its own size, not the list's.
    std::vector<std::uint32_t> inListOrder;
    KeyTable keys;
    std::vector<std::uint8_t> sale;
    // Per shown row, its place in inListOrder.
    std::vector<std::uint32_t> listPlace;
  };
  mutable std::shared_ptr<const InCategory> inCategory;
};

// The same answer as ProductExt::isValidProduct at the session's moment, from the product's
// sale flags: a product without selling hours is on sale at any time.
bool onSale(std::uint8_t flags, const Product& product, const PriceSession& session) {
  return (flags & SearchIndex::kShown) &&
         (!(flags & SearchIndex::kHasHours) || ProductExt::inSaleTime(product, session));
}

std::shared_ptr<const SearchIndex> buildIndex(const std::vector<Product>& products) {
  auto index = std::make_shared<SearchIndex>();
  const std::size_t n = products.size();
  index->keys.reserve(n);
  index->sale.reserve(n);
  std::vector<QString> lowerNames;
  lowerNames.reserve(n);
  // Without a time zone the hours test passes, which leaves the fixed part of the sale test.
  const PriceSession anyTime;
  for (std::size_t i = 0; i < n; ++i) {
    const Product& p = products[i];
    const QString name = p.name.value_or(QString());
    lowerNames.push_back(name.toLower());
    index->keys.add(ProductStateExt::searchKey(name), p.skuCode ? p.skuCode->toLower() : QString());
    index->sale.push_back(
        std::uint8_t((ProductExt::isValidProduct(p, anyTime) ? SearchIndex::kShown : 0) |
                     (p.openingHours.empty() ? 0 : SearchIndex::kHasHours)));
    index->rowsById[p.id.value_or(QString())].push_back(std::uint32_t(i));
  }
  index->keys.close();

  index->byName.resize(n);
  for (std::size_t i = 0; i < n; ++i) index->byName[i] = std::uint32_t(i);
  std::stable_sort(index->byName.begin(), index->byName.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return lowerNames[a] < lowerNames[b]; });
  index->namePlace.resize(n);
  index->groupStart.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t row = index->byName[i];
    index->namePlace[row] = std::uint32_t(i);
    index->groupStart[i] = i > 0 && lowerNames[row] == lowerNames[index->byName[i - 1]]
                               ? index->groupStart[i - 1]
                               : std::uint32_t(i);
  }
  return index;
}

// Keyed by the list's identity; an entry whose list is gone is dropped at the next lookup.
std::shared_ptr<const SearchIndex> indexFor(const SharedList<Product>& products) {
  struct Entry {
    std::weak_ptr<const std::vector<Product>> list;
    std::shared_ptr<const SearchIndex> index;
  };
  static std::unordered_map<const void*, Entry> cache;
  for (auto it = cache.begin(); it != cache.end();)
    it = it->second.list.expired() ? cache.erase(it) : std::next(it);
  const auto found = cache.find(products.get());
  if (found != cache.end() && found->second.list.lock() == products) return found->second.index;
  auto index = buildIndex(*products);
  cache[products.get()] = Entry{products, index};
  return index;
}

std::optional<double> asRank(std::optional<std::int64_t> priority) {
  if (!priority) return std::nullopt;
  return static_cast<double>(*priority);
}

// Calls `f` with the rows in name order (equal names in list order either way): descending
// walks the groups of equal names from the end.
template <typename F>
void walkByName(const SearchIndex& index, Sort sort, F&& f) {
  const std::vector<std::uint32_t>& byName = index.byName;
  if (sort != Sort::desc) {
    for (std::uint32_t row : byName) f(row);
    return;
  }
  for (std::size_t end = byName.size(); end > 0;) {
    const std::size_t begin = index.groupStart[end - 1];
    for (std::size_t i = begin; i < end; ++i) f(byName[i]);
    end = begin;
  }
}

// Name places marked in a bit set, one bit a row of the list: a keystroke orders its hits by
// walking the bits set, not every row of the list.
class NamePlaces {
 public:
  explicit NamePlaces(std::size_t places) : bits_((places + 63) / 64) {}
  void mark(std::uint32_t place) { bits_[place / 64] |= std::uint64_t(1) << (place % 64); }

  // The rows marked, in the order walkByName gives them.
  template <typename F>
  void walk(const SearchIndex& index, Sort sort, F&& f) const {
    const std::size_t places = index.byName.size();
    if (sort != Sort::desc) {
      each(index, 0, places, f);
      return;
    }
    for (std::size_t end = places; end > 0;) {
      const std::optional<std::size_t> last = lastBelow(end);
      if (!last) return;
      const std::size_t begin = index.groupStart[*last];
      each(index, begin, *last + 1, f);
      end = begin;
    }
  }

 private:
  // The marked places in [begin, end), ascending.
  template <typename F>
  void each(const SearchIndex& index, std::size_t begin, std::size_t end, F& f) const {
    for (std::size_t w = begin / 64; w * 64 < end; ++w) {
      std::uint64_t word = bits_[w];
      if (w == begin / 64) word &= ~std::uint64_t(0) << (begin % 64);
      if (end - w * 64 < 64) word &= (std::uint64_t(1) << (end - w * 64)) - 1;
      for (; word; word &= word - 1) f(index.byName[w * 64 + std::size_t(std::countr_zero(word))]);
    }
  }
  // The last marked place before `end`.
  std::optional<std::size_t> lastBelow(std::size_t end) const {
    std::size_t w = (end - 1) / 64;
    std::uint64_t word = bits_[w];
    if (const std::size_t kept = end - w * 64; kept < 64) word &= (std::uint64_t(1) << kept) - 1;
    while (!word && w > 0) word = bits_[--w];
    if (!word) return std::nullopt;
    return w * 64 + 63 - std::size_t(std::countl_zero(word));
  }

  std::vector<std::uint64_t> bits_;
};

// The category's rows that are ever on sale, in the name walk, stably ordered by their priority
// in it; filtering this order keeps the order a filtered walk sorted afterwards would have.
const SearchIndex::InCategory& categoryRows(const SearchIndex& index,
                                            const std::vector<Product>& products,
                                            const Category& category, Sort sort,
                                            const PriceSession& session) {
  // A state's copy of the category shares the item ids' texts with the kept one, so most of
  // them compare by address.
  const auto sameIds = [](const std::vector<QString>& a, const std::vector<QString>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const QString& x, const QString& y) {
                        return (x.constData() == y.constData() && x.size() == y.size()) || x == y;
                      });
  };
  if (const auto& kept = index.inCategory;
      kept && kept->sort == sort && kept->shopId == session.shopId &&
      kept->categoryId == category.id && sameIds(kept->itemIds, category.itemIds))
    return *kept;
  std::vector<bool> member(products.size());
  for (const QString& id : category.itemIds)
    if (const auto rows = index.rowsById.constFind(id); rows != index.rowsById.cend())
      for (std::uint32_t row : *rows) member[row] = true;
  struct Ranked {
    double priority;
    std::uint32_t row;
  };
  std::vector<Ranked> ranked;
  walkByName(index, sort, [&](std::uint32_t row) {
    if (member[row] && (index.sale[row] & SearchIndex::kShown))
      ranked.push_back({asRank(ProductExt::productPriority(products[row], category.id, session))
                            .value_or(std::numeric_limits<double>::infinity()),
                        row});
  });
  const bool desc = sort == Sort::desc;
  std::stable_sort(ranked.begin(), ranked.end(), [desc](const Ranked& a, const Ranked& b) {
    return desc ? b.priority < a.priority : a.priority < b.priority;
  });
  auto next = std::make_shared<SearchIndex::InCategory>();
  next->categoryId = category.id;
  next->itemIds = category.itemIds;
  next->shopId = session.shopId;
  next->sort = sort;
  next->rows.reserve(ranked.size());
  for (const Ranked& r : ranked) next->rows.push_back(r.row);
  next->inListOrder = next->rows;
  std::sort(next->inListOrder.begin(), next->inListOrder.end());
  next->keys = index.keys.rows(next->inListOrder);
  next->sale.reserve(next->inListOrder.size());
  for (std::uint32_t row : next->inListOrder) next->sale.push_back(index.sale[row]);
  next->listPlace.reserve(next->rows.size());
  for (std::uint32_t row : next->rows)
    next->listPlace.push_back(
        std::uint32_t(std::lower_bound(next->inListOrder.begin(), next->inListOrder.end(), row) -
                      next->inListOrder.begin()));
  index.inCategory = next;
  return *next;
}

// By the point-of-sale priority for the shop (none last), then by lower-cased name.
std::vector<Category> sortCategories(std::vector<Category> categories,
                                     const PriceSession& session) {
  struct Keyed {
    double rank;
    QString name;
    Category category;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(categories.size());
  for (Category& c : categories) {
    const auto priority = ProductStateExt::categoryPriority(c, session);
    keyed.push_back(
        {priority ? static_cast<double>(*priority) : std::numeric_limits<double>::infinity(),
         c.name.value_or(QString()).toLower(), std::move(c)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.name < b.name;
  });
  std::vector<Category> out;
  out.reserve(keyed.size());
  for (Keyed& k : keyed) out.push_back(std::move(k.category));
  return out;
}

}  // namespace

QString ProductStateExt::searchKey(const QString& text) {
  if (isAscii(text)) {
    QString key;
    key.reserve(text.size());
    for (QChar c : text)
      if (c != u' ') key += c.toLower();
    return key;
  }
  QString compact = text.normalized(QString::NormalizationForm_C);
  compact.remove(u' ');
  return StringUtils::removeDiacritics(compact.toLower());
}

std::optional<std::int64_t> ProductStateExt::categoryPriority(const Category& category,
                                                              const PriceSession& session) {
  for (const CategoryPriority& p : category.jsonPriority)
    if (p.channel == ChannelEnum::pos && p.shopId == session.shopId) return p.priority;
  return std::nullopt;
}

FilteredProducts ProductStateExt::filterProducts(const ProductState& state,
                                                 const PriceSession& session) {
  Derived& derived = state.derived();
  if (const auto& f = derived.filtered;
      f && f->products == state.products && f->category == state.category &&
      f->filter == state.filter && f->sort == state.sort && f->shopId == session.shopId &&
      f->timeZone == session.timeZone)
    return f->result;

  const std::vector<Product>& products = *state.products;
  const auto index = indexFor(state.products);
  const QString key = searchKey(state.filter);

  // Tested in list order, so the keys and the records with selling hours are read front to
  // back, then kept in the order shown.
  std::vector<std::uint32_t> kept;
  if (state.category) {
    const SearchIndex::InCategory& in =
        categoryRows(*index, products, *state.category, state.sort, session);
    std::vector<char> shown(in.inListOrder.size());
    for (std::uint32_t i : in.keys.matching(key))
      shown[i] = onSale(in.sale[i], products[in.inListOrder[i]], session);
    for (std::size_t i = 0; i < in.rows.size(); ++i)
      if (shown[in.listPlace[i]]) kept.push_back(in.rows[i]);
  } else {
    NamePlaces shown(products.size());
    for (std::uint32_t row : index->keys.matching(key))
      if (onSale(index->sale[row], products[row], session)) shown.mark(index->namePlace[row]);
    shown.walk(*index, state.sort, [&](std::uint32_t row) { kept.push_back(row); });
  }

  auto result = std::make_shared<const ProductRows>(state.products, std::move(kept));
  derived.filtered = Derived::Filtered{state.products, state.category,   state.filter, state.sort,
                                       session.shopId, session.timeZone, result};
  return result;
}

SharedList<Category> ProductStateExt::categoriesByMenu(const ProductState& state,
                                                       const PriceSession& session) {
  if (!state.menu) return state.categories;
  Derived& derived = state.derived();
  if (const auto& m = derived.byMenu; m && m->categories == state.categories &&
                                      m->menu == state.menu && m->shopId == session.shopId)
    return m->result;
  const QSet<QString> ids(state.menu->categoryIds.begin(), state.menu->categoryIds.end());
  std::vector<Category> chosen;
  for (const Category& c : *state.categories)
    if (ids.contains(c.id.value_or(QString()))) chosen.push_back(c);
  auto result = makeSharedList(sortCategories(std::move(chosen), session));
  derived.byMenu = Derived::ByMenu{state.categories, state.menu, session.shopId, result};
  return result;
}

SharedList<Category> ProductStateExt::sortedCategories(const ProductState& state,
                                                       const PriceSession& session) {
  Derived& derived = state.derived();
  if (const auto& s = derived.sorted;
      s && s->categories == state.categories && s->shopId == session.shopId)
    return s->result;
  auto result = makeSharedList(sortCategories(*state.categories, session));
  derived.sorted = Derived::ByMenu{state.categories, std::nullopt, session.shopId, result};
  return result;
}

CategoryGroups ProductStateExt::mapCategories(const ProductState& state) {
  Derived& derived = state.derived();
  if (const auto& g = derived.groups;
      g && g->categories == state.categories && g->categoryFilter == state.categoryFilter)
    return g->result;
  const QString key = PhoneNumberStringExt::clean(state.categoryFilter);
  std::vector<CategoryGroup> groups;
  for (const Category& c : *state.categories) {
    const QString name = c.name.value_or(QString());
    if (!PhoneNumberStringExt::clean(name).contains(key)) continue;
    const QString initial = StringUtils::getFirstCharacter(name);
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const CategoryGroup& g) { return g.key == initial; });
    if (group == groups.end()) {
      groups.push_back({initial, {}});
      group = std::prev(groups.end());
    }
    if (std::find(group->categories.begin(), group->categories.end(), c) == group->categories.end())
      group->categories.push_back(c);
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const CategoryGroup& a, const CategoryGroup& b) {
                     return PhoneNumberStringExt::compare(a.key, b.key) < 0;
                   });
  auto result = std::make_shared<const std::vector<CategoryGroup>>(std::move(groups));
  derived.groups = Derived::Groups{state.categories, state.categoryFilter, result};
  return result;
}

}  // namespace zelmora
