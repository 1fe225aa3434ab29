#pragma once

// The category and product scope of a printer station's options, without widgets: the
// catalogue the choice is made from, the search keys, the id-list edits of the chip boxes and
// popups, and the copies count of a bill type.

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/category.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/models/product.h"

namespace zelmora {

class ProductBloc;

// What the scope is chosen from, read when needed and not watched.
class PrinterScopeCatalogue {
 public:
  virtual ~PrinterScopeCatalogue() = default;
  // Every category, groups included, in catalogue order.
  virtual SharedList<Category> categories() const = 0;
  // The categories that are not groups, in catalogue order.
  virtual std::vector<Category> defaultCategories() const = 0;
  virtual SharedList<Product> products() const = 0;
};

// The sale's catalogue holder as the source; none reads as an empty catalogue.
std::shared_ptr<PrinterScopeCatalogue> productBlocCatalogue(std::shared_ptr<ProductBloc> products);

// One row a popup offers: the entry's id (may be missing), its name as shown, and its search key.
struct ScopeEntry {
  std::optional<QString> id;
  QString name;
  QString key;
  bool operator==(const ScopeEntry&) const = default;
};

// A name's search key: U+0020 removed, lower-cased, diacritics removed (đ -> d).
QString scopeNameKey(const QString& name);
// A query's key: the name's key, trimmed.
QString scopeQueryKey(const QString& query);

std::vector<ScopeEntry> scopeEntries(const std::vector<Category>& categories);
std::vector<ScopeEntry> scopeEntries(const std::vector<Product>& products);
// Ascending by the lower-cased name in plain character-code order; diacritics are not folded.
void sortScopeProducts(std::vector<ScopeEntry>& entries);
// The indexes of the entries whose key contains the query's key, in offered order; a blank
// query gives all of them.
std::vector<int> filterScope(const std::vector<ScopeEntry>& offered, const QString& query);

// The popup's toggle: an entry without an id toggles ""; a present id is removed wherever it
// occurs, any other is appended.
std::vector<QString> toggleScopeId(const std::vector<QString>& ids,
                                   const std::optional<QString>& id);
// The list without any occurrence of `id`.
std::vector<QString> withoutScopeId(const std::vector<QString>& ids, const QString& id);

// The entries of `source` whose id is in `ids`, in source order: the chips of a box.
template <class T>
std::vector<T> resolveScope(const std::vector<T>& source, const std::vector<QString>& ids) {
  std::vector<T> out;
  if (ids.empty()) return out;
  for (const T& entry : source) {
    if (!entry.id) continue;
    for (const QString& id : ids) {
      if (id == *entry.id) {
        out.push_back(entry);
        break;
      }
    }
  }
  return out;
}

// The count of copies of a bill type as the field shows it: 0 for unknown, and never below 0.
std::int64_t copiesShown(const PrinterNumberConsecutive& counts, BillType type);
// The copies a text stands for: digits only, at most 9 of them; none otherwise.
std::optional<std::int64_t> parseCopies(const QString& text);
// A whole number of the label fields: digits only, at most 4 of them; none otherwise.
std::optional<std::int64_t> parseWholeNumber(const QString& text);

inline constexpr int kMaxCopiesDigits = 9;
inline constexpr int kMaxWholeNumberDigits = 4;

}  // namespace zelmora
