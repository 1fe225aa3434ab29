#pragma once

// The option rules of a printer station without widgets: the apply-for choice of its scope,
// how the choice is derived from a setting, the edits the option lists make, and the check of
// the option screen's "Complete".

#include <QtCore/QString>

#include <optional>
#include <string_view>
#include <variant>

#include "app/data/models/pos_printer_device.h"

namespace zelmora {

// How the scope is chosen on screen; never stored, derived from the setting.
enum class ApplyPrinterForType { category, product, both };

// "Category", "Product", "Category & Product".
QString getName(ApplyPrinterForType type);
// "ApplyPrinterForType.category", ...
QString applyForText(ApplyPrinterForType type);

// Products with categories (or all of them): both; products alone: product; else category.
ApplyPrinterForType deriveApplyFor(const PosPrinterSetting& setting);
// Label stations know no `both`: product when products are chosen, else category.
ApplyPrinterForType deriveLabelApplyFor(const PosPrinterSetting& setting);

// The bill types with `type` appended (on, when missing) or removed (off); else unchanged.
std::vector<BillType> withBillType(const std::vector<BillType>& types, BillType type, bool on);

// The scope a change of the options list's apply-for choice leaves: category empties the
// products; product empties the categories and stops applying all; both changes nothing.
PosPrinterSetting withApplyFor(const PosPrinterSetting& setting, ApplyPrinterForType type);
// The label list's change: both lists emptied, all categories applied only for category.
PosPrinterSetting withLabelApplyFor(const PosPrinterSetting& setting, ApplyPrinterForType type);

// What "Complete" of the option screen makes of a setting: the normalised setting, or the text
// key of the error toast when a required choice is missing.
struct ScopeRefusal {
  const char* messageKey;
  // By text: the same key spelt in two units need not be one address.
  bool operator==(const ScopeRefusal& other) const {
    return std::string_view(messageKey) == std::string_view(other.messageKey);
  }
};
std::variant<PosPrinterSetting, ScopeRefusal> checkScope(const PosPrinterSetting& setting,
                                                         ApplyPrinterForType type);
// The label editor's normalising, without a check: product keeps only products; otherwise the
// products go, and the categories too while all of them apply.
PosPrinterSetting normaliseLabelScope(const PosPrinterSetting& setting, ApplyPrinterForType type);

}  // namespace zelmora
