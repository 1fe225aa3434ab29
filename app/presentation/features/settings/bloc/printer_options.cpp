/*
 * Decides what a printer station prints for, by categories, products or both, and keeps the
 * setting's lists in step with that choice. The choice is derived from the lists, a change of it
 * clears the lists it excludes, and a last step drops leftovers before the setting is used. Each
 * edit works on a copy and returns it, so the caller's setting stays as it was until the caller
 * stores the result.
 */
#include "app/presentation/features/settings/bloc/printer_options.h"

#include <algorithm>

#include "app/presentation/theme/kit_text.h"

namespace zelmora {

QString getName(ApplyPrinterForType type) {
  switch (type) {
    case ApplyPrinterForType::category:
      return kitText("common.category");
    case ApplyPrinterForType::product:
      return kitText("common.product");
    case ApplyPrinterForType::both:
      return kitText("setting.applyForBoth");
  }
  return {};
}

QString applyForText(ApplyPrinterForType type) {
  switch (type) {
    case ApplyPrinterForType::category:
      return QStringLiteral("ApplyPrinterForType.category");
    case ApplyPrinterForType::product:
      return QStringLiteral("ApplyPrinterForType.product");
    case ApplyPrinterForType::both:
      return QStringLiteral("ApplyPrinterForType.both");
  }
  return {};
}

ApplyPrinterForType deriveApplyFor(const PosPrinterSetting& setting) {
  // One product plus applyAllCategories gives both, even with an empty category list; the same
  // product without categories falls through to product, and an empty setting ends at category.
  if (!setting.productIds.empty() && (!setting.categoryIds.empty() || setting.applyAllCategories))
    return ApplyPrinterForType::both;
  if (!setting.productIds.empty()) return ApplyPrinterForType::product;
  return ApplyPrinterForType::category;
}

ApplyPrinterForType deriveLabelApplyFor(const PosPrinterSetting& setting) {
  return setting.productIds.empty() ? ApplyPrinterForType::category : ApplyPrinterForType::product;
}

std::vector<BillType> withBillType(const std::vector<BillType>& types, BillType type, bool on) {
  std::vector<BillType> out = types;
  // The check prevents a second entry when a type is switched on twice. A new type goes to the
  // end, so the list follows the order of switching on.
  const bool present = std::find(out.begin(), out.end(), type) != out.end();
  if (on && !present) out.push_back(type);
  if (!on && present) std::erase(out, type);
  return out;
}

PosPrinterSetting withApplyFor(const PosPrinterSetting& setting, ApplyPrinterForType type) {
  PosPrinterSetting out = setting;
  if (type == ApplyPrinterForType::category) {
    out.productIds.clear();
  } else if (type == ApplyPrinterForType::product) {
    out.applyAllCategories = false;
    out.categoryIds.clear();
  }
  return out;
}

PosPrinterSetting withLabelApplyFor(const PosPrinterSetting& setting, ApplyPrinterForType type) {
  PosPrinterSetting out = setting;
  // Choosing product leaves both lists empty and the flag off, which deriveLabelApplyFor still
  // reads as category. The caller must therefore remember the choice until a product is picked.
  out.applyAllCategories = type == ApplyPrinterForType::category;
  out.categoryIds.clear();
  out.productIds.clear();
  return out;
}

std::variant<PosPrinterSetting, ScopeRefusal> checkScope(const PosPrinterSetting& setting,
                                                         ApplyPrinterForType type) {
  PosPrinterSetting out = setting;
  switch (type) {
    case ApplyPrinterForType::product:
      // Checked before anything is cleared: a refusal carries only the text key, and the caller's
      // setting keeps its categories.
      if (out.productIds.empty()) return ScopeRefusal{"setting.selectProductsRequired"};
      out.categoryIds.clear();
      out.applyAllCategories = false;
      return out;
    case ApplyPrinterForType::category:
      out.productIds.clear();
      // With all categories applied the single picks are redundant, so they are dropped and an
      // empty list is accepted; without the flag at least one pick is needed.
      if (out.applyAllCategories)
        out.categoryIds.clear();
      else if (out.categoryIds.empty())
        return ScopeRefusal{"setting.selectCategoriesRequired"};
      return out;
    case ApplyPrinterForType::both:
      // Either side is enough: products alone pass here unchanged, and deriveApplyFor later reads
      // that setting as product.
      if (out.productIds.empty() && out.categoryIds.empty() && !out.applyAllCategories)
        return ScopeRefusal{"setting.selectCategoriesRequired"};
      return out;
  }
  return out;
}

PosPrinterSetting normaliseLabelScope(const PosPrinterSetting& setting, ApplyPrinterForType type) {
  PosPrinterSetting out = setting;
  if (type == ApplyPrinterForType::product) {
    out.categoryIds.clear();
    out.applyAllCategories = false;
  } else {
    // Both lands here too and is treated as category, so its products are lost.
    out.productIds.clear();
    if (out.applyAllCategories) out.categoryIds.clear();
  }
  return out;
}

}  // namespace zelmora
