/*
 * Builds the rows a scope popup offers, each with its search key made once, and works out the
 * results of typing and tapping. The rows come from scopeEntries, may be ordered by
 * sortScopeProducts, and are then searched by filterScope, whose result is positions in the list
 * it was given: sort first, or the positions point at other rows. Names and queries pass through
 * the same folding, so that a plain substring test can compare them. The functions take their
 * input and return new values; the only lasting state is the folding table.
 */
#include "app/presentation/features/settings/bloc/printer_scope.h"

#include <algorithm>
#include <numeric>

#include "app/common/utils/string_utils.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"

namespace zelmora {
namespace {

// Reads the bloc's state at each call, so a later call sees a catalogue loaded in between. It
// shares ownership of the bloc; a null one gives empty lists.
class ProductBlocCatalogue final : public PrinterScopeCatalogue {
 public:
  explicit ProductBlocCatalogue(std::shared_ptr<ProductBloc> products)
      : products_(std::move(products)) {}
  SharedList<Category> categories() const override {
    return products_ ? products_->state().categories : makeSharedList<Category>();
  }
  std::vector<Category> defaultCategories() const override {
    return products_ ? products_->defaultCategories() : std::vector<Category>();
  }
  SharedList<Product> products() const override {
    return products_ ? products_->state().products : makeSharedList<Product>();
  }

 private:
  std::shared_ptr<ProductBloc> products_;
};

// A missing name becomes "" and so does its key: such a row shows for a blank query and matches no
// other. A missing id stays missing.
template <class T>
std::vector<ScopeEntry> entriesOf(const std::vector<T>& items) {
  std::vector<ScopeEntry> out;
  out.reserve(items.size());
  for (const T& item : items) {
    const QString name = item.name.value_or(QString());
    out.push_back({item.id, name, scopeNameKey(name)});
  }
  return out;
}

// Latin letters fold one character at a time, through a table made once from the shared
// diacritics removal; anything outside the Latin blocks goes through it whole. The result is
// the same: a Latin base letter never composes with the letter after it.
constexpr char16_t kSlow = 0xFFFF;
// The character folds to nothing. U+FFFE and U+FFFF are noncharacters in Unicode, so neither
// marker is mistaken for a folded letter.
constexpr char16_t kDropped = 0xFFFE;

char16_t foldedLatin(char16_t c) {
  static const std::vector<char16_t> table = [] {
    // Slots outside the three filled ranges stay kSlow, for example Greek U+03B1, which is below
    // 0x1F00 but in none of them.
    std::vector<char16_t> t(0x1F00, kSlow);
    const auto fill = [&t](char16_t from, char16_t to) {
      for (char16_t u = from; u <= to; ++u) {
        const QString folded = StringUtils::removeDiacritics(QString(QChar(u)));
        // A slot holds one UTF-16 unit, so a character that folds to two or more has to take the
        // slow way.
        t[u] = folded.isEmpty() ? kDropped : folded.size() == 1 ? folded[0].unicode() : kSlow;
      }
    };
    fill(0x0000, 0x024F);  // Basic Latin to Latin Extended-B
    fill(0x0300, 0x036F);  // combining marks
    fill(0x1E00, 0x1EFF);  // Latin Extended Additional (Vietnamese)
    return t;
  }();
  return c < table.size() ? table[c] : kSlow;
}

QString removeMarks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t folded = foldedLatin(c.unicode());
    // One such character discards what was gathered so far and folds the whole text again.
    if (folded == kSlow) return StringUtils::removeDiacritics(text);
    if (folded != kDropped) out += QChar(folded);
  }
  return out;
}

// Compares with ASCII digits, so a sign, a space or another script's digits are refused. The
// length limit also keeps the later toLongLong far from overflow.
bool hasDigitsOnly(const QString& text, int maxDigits) {
  if (text.isEmpty() || text.size() > maxDigits) return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

std::shared_ptr<PrinterScopeCatalogue> productBlocCatalogue(std::shared_ptr<ProductBloc> products) {
  return std::make_shared<ProductBlocCatalogue>(std::move(products));
}

// "Cà Phê" becomes "CàPhê", then "càphê", then "caphe". Other white space, such as a tab, is not
// removed here.
QString scopeNameKey(const QString& name) {
  QString compact = name;
  compact.remove(u' ');
  return removeMarks(compact.toLower());
}

// The trim takes off the tabs or line breaks that scopeNameKey leaves at the ends; a query of
// nothing else becomes blank.
QString scopeQueryKey(const QString& query) {
  return scopeNameKey(query).trimmed();
}

std::vector<ScopeEntry> scopeEntries(const std::vector<Category>& categories) {
  return entriesOf(categories);
}

std::vector<ScopeEntry> scopeEntries(const std::vector<Product>& products) {
  return entriesOf(products);
}

void sortScopeProducts(std::vector<ScopeEntry>& entries) {
  // Lower-cased once per entry, not once per comparison.
  std::vector<QString> lower;
  lower.reserve(entries.size());
  for (const ScopeEntry& e : entries) lower.push_back(e.name.toLower());
  // Sorts positions instead of rows, so that lower[i] goes on belonging to entries[i]. Names b, A,
  // a give the order 1, 2, 0; the stable sort leaves A before a, as they came.
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&lower](std::size_t a, std::size_t b) { return lower[a] < lower[b]; });
  std::vector<ScopeEntry> sorted;
  sorted.reserve(entries.size());
  // Each position occurs once in the order, so no row is moved from twice.
  for (std::size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

std::vector<int> filterScope(const std::vector<ScopeEntry>& offered, const QString& query) {
  const QString key = scopeQueryKey(query);
  std::vector<int> shown;
  shown.reserve(offered.size());
  for (std::size_t i = 0; i < offered.size(); ++i)
    if (key.isEmpty() || offered[i].key.contains(key)) shown.push_back(static_cast<int>(i));
  return shown;
}

// Removal takes out all duplicates, and adding puts the id last: toggling a in {a, b, a} gives
// {b}, and toggling it again gives {b, a}.
std::vector<QString> toggleScopeId(const std::vector<QString>& ids,
                                   const std::optional<QString>& id) {
  const QString value = id.value_or(QString());
  if (std::find(ids.begin(), ids.end(), value) != ids.end()) return withoutScopeId(ids, value);
  std::vector<QString> out = ids;
  out.push_back(value);
  return out;
}

std::vector<QString> withoutScopeId(const std::vector<QString>& ids, const QString& id) {
  std::vector<QString> out = ids;
  std::erase(out, id);
  return out;
}

std::int64_t copiesShown(const PrinterNumberConsecutive& counts, BillType type) {
  std::int64_t count = 0;
  switch (type) {
    case BillType::customer_receipt:
      count = counts.customerReceipt;
      break;
    case BillType::food_service_counter_receipt:
      count = counts.foodServiceCounterReceipt;
      break;
    case BillType::shift_receipt:
      count = counts.shiftReceipt;
      break;
    case BillType::after_serving_the_dish_receipt:
      count = counts.afterServingTheDishReceipt;
      break;
    case BillType::unknown:
      break;
  }
  // A negative count read from an old station or a profile is shown, and then kept, as none.
  return std::max<std::int64_t>(count, 0);
}

// Empty text gives none, not 0, so a caller can tell a cleared field from a typed zero. "007"
// gives 7.
std::optional<std::int64_t> parseCopies(const QString& text) {
  if (!hasDigitsOnly(text, kMaxCopiesDigits)) return std::nullopt;
  return text.toLongLong();
}

std::optional<std::int64_t> parseWholeNumber(const QString& text) {
  if (!hasDigitsOnly(text, kMaxWholeNumberDigits)) return std::nullopt;
  return text.toLongLong();
}

}  // namespace zelmora
