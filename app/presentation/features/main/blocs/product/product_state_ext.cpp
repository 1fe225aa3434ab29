/*
 * Turns a product state into the lists to show: products filtered and sorted, categories ranked by
 * priority or narrowed to a menu, and categories grouped under an initial. Computed results are
 * kept in state.derived() with the inputs they came from, and the same object is returned while
 * those are unchanged. Lower-cased names and search keys depend on the product list alone, so they
 * are cached apart, per list object, and serve different filters.
 */
#include "app/presentation/features/main/blocs/product/product_state_ext.h"

#include <QtCore/QSet>

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "app/common/utils/string_utils.h"
#include "app/data/models/product_utils.h"

namespace zelmora {

namespace {

using product_state_detail::Derived;

bool isAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The search keys and sort names of one product list, built once per list object.
struct SearchIndex {
  // The three vectors run parallel to the product list: position i belongs to products[i]. A
  // missing name or SKU is stored as an empty string to keep them aligned.
  std::vector<QString> nameKeys;
  std::vector<QString> lowerNames;
  std::vector<QString> lowerSkus;
};

std::shared_ptr<const SearchIndex> buildIndex(const std::vector<Product>& products) {
  auto index = std::make_shared<SearchIndex>();
  index->nameKeys.reserve(products.size());
  index->lowerNames.reserve(products.size());
  index->lowerSkus.reserve(products.size());
  for (const Product& p : products) {
    const QString name = p.name.value_or(QString());
    index->lowerNames.push_back(name.toLower());
    index->nameKeys.push_back(ProductStateExt::searchKey(name));
    index->lowerSkus.push_back(p.skuCode ? p.skuCode->toLower() : QString());
  }
  return index;
}

// Keyed by the list's identity; an entry whose list is gone is dropped at the next lookup.
std::shared_ptr<const SearchIndex> indexFor(const SharedList<Product>& products) {
  struct Entry {
    // Held weakly, so the cache doesn't keep an old product list alive.
    std::weak_ptr<const std::vector<Product>> list;
    std::shared_ptr<const SearchIndex> index;
  };
  static std::unordered_map<const void*, Entry> cache;
  for (auto it = cache.begin(); it != cache.end();)
    it = it->second.list.expired() ? cache.erase(it) : std::next(it);
  const auto found = cache.find(products.get());
  // An address can be used again after its list is freed, so a matching address isn't enough:
  // lock() has to give this very list.
  if (found != cache.end() && found->second.list.lock() == products) return found->second.index;
  auto index = buildIndex(*products);
  cache[products.get()] = Entry{products, index};
  return index;
}

std::optional<double> asRank(std::optional<std::int64_t> priority) {
  if (!priority) return std::nullopt;
  return static_cast<double>(*priority);
}

// By the point-of-sale priority for the shop (none last), then by lower-cased name.
std::vector<Category> sortCategories(std::vector<Category> categories,
                                     const PriceSession& session) {
  // Rank and name are worked out once per category instead of in each comparison.
  struct Keyed {
    double rank;
    QString name;
    Category category;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(categories.size());
  for (Category& c : categories) {
    const auto priority = ProductStateExt::categoryPriority(c, session);
    // A braced list is evaluated left to right, so c.name is read before c is moved from. Putting
    // the category first would break this.
    keyed.push_back(
        {priority ? static_cast<double>(*priority) : std::numeric_limits<double>::infinity(),
         c.name.value_or(QString()).toLower(), std::move(c)});
  }
  // A missing priority is infinity and so sorts after the rest; two of them compare equal and fall
  // through to the name.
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

// "Iced Tea" becomes "icedtea", so spaces and case play no part in a match. Product names and the
// typed filter both have to pass through here to be comparable.
QString ProductStateExt::searchKey(const QString& text) {
  if (isAscii(text)) {
    QString key;
    key.reserve(text.size());
    for (QChar c : text)
      if (c != u' ') key += c.toLower();
    return key;
  }
  // Composing first turns a letter and its combining mark into one character where one exists, so
  // both spellings reach removeDiacritics alike.
  QString compact = text.normalized(QString::NormalizationForm_C);
  compact.remove(u' ');
  return StringUtils::removeDiacritics(compact.toLower());
}

std::optional<std::int64_t> ProductStateExt::categoryPriority(const Category& category,
                                                              const PriceSession& session) {
  // The first point-of-sale entry for the session's shop decides, even if a later one matches too.
  for (const CategoryPriority& p : category.jsonPriority)
    if (p.channel == ChannelEnum::pos && p.shopId == session.shopId) return p.priority;
  return std::nullopt;
}

FilteredProducts ProductStateExt::filterProducts(const ProductState& state,
                                                 const PriceSession& session) {
  Derived& derived = state.derived();
  // An input added to the filter has to join this test and the entry stored below, or an outdated
  // result comes back.
  if (const auto& f = derived.filtered;
      f && f->products == state.products && f->category == state.category &&
      f->filter == state.filter && f->sort == state.sort && f->shopId == session.shopId &&
      f->timeZone == session.timeZone)
    return f->result;

  const std::vector<Product>& products = *state.products;
  const auto index = indexFor(state.products);
  const QString key = searchKey(state.filter);

  QSet<QString> inCategory;
  if (state.category)
    for (const QString& id : state.category->itemIds) inCategory.insert(id);

  std::vector<std::uint32_t> kept;
  for (std::size_t i = 0; i < products.size(); ++i) {
    const Product& p = products[i];
    if (state.category && !inCategory.contains(p.id.value_or(QString()))) continue;
    // An empty key lets each product through; otherwise the name or the SKU has to contain it.
    if (!key.isEmpty() && !index->nameKeys[i].contains(key) &&
        (index->lowerSkus[i].isEmpty() || !index->lowerSkus[i].contains(key)))
      continue;
    if (!ProductExt::isValidProduct(p, session)) continue;
    kept.push_back(static_cast<std::uint32_t>(i));
  }

  const bool desc = state.sort == Sort::desc;
  std::vector<std::optional<double>> ranks;
  // ranks is indexed by position in the full product list, like nameKeys, but filled just for the
  // kept rows.
  if (state.category) {
    ranks.resize(products.size());
    for (std::uint32_t i : kept)
      ranks[i] = asRank(ProductExt::productPriority(products[i], state.category->id, session));
  }
  std::stable_sort(kept.begin(), kept.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (state.category) {
      const int c = ProductUtils::comparePriority(ranks[a], ranks[b], state.sort);
      if (c != 0) return c < 0;
    }
    const QString& x = index->lowerNames[a];
    const QString& y = index->lowerNames[b];
    // Descending order swaps the operands instead of negating the result, so equal names still
    // compare as neither smaller, as stable_sort requires.
    return desc ? y < x : x < y;
  });

  auto result = std::make_shared<const ProductRows>(state.products, std::move(kept));
  derived.filtered = Derived::Filtered{state.products, state.category,   state.filter, state.sort,
                                       session.shopId, session.timeZone, result};
  return result;
}

SharedList<Category> ProductStateExt::categoriesByMenu(const ProductState& state,
                                                       const PriceSession& session) {
  // Without a menu the state's own list is returned in its given order, unsorted.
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
  // The entry type is shared with the menu lookup, so the menu is left unset here.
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
    // Filter and names go through the same cleaning. A key that comes out empty is contained in
    // every name and keeps all categories.
    if (!PhoneNumberStringExt::clean(name).contains(key)) continue;
    const QString initial = StringUtils::getFirstCharacter(name);
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const CategoryGroup& g) { return g.key == initial; });
    if (group == groups.end()) {
      groups.push_back({initial, {}});
      // push_back may move the vector's storage and invalidates the end iterator, so it is taken
      // again.
      group = std::prev(groups.end());
    }
    if (std::find(group->categories.begin(), group->categories.end(), c) == group->categories.end())
      group->categories.push_back(c);
  }
  // Sorts by group key alone; inside a group the categories keep the order of the state's list.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const CategoryGroup& a, const CategoryGroup& b) {
                     return PhoneNumberStringExt::compare(a.key, b.key) < 0;
                   });
  auto result = std::make_shared<const std::vector<CategoryGroup>>(std::move(groups));
  derived.groups = Derived::Groups{state.categories, state.categoryFilter, result};
  return result;
}

}  // namespace zelmora
