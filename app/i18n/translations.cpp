/*
 * Gives access to one locale's texts by key number or by flat key. Namespace objects are made
 * lazily and handed their table; plainText and buildText read only the table's own entries, while
 * the flat lookup can also try a fallback table. Flat keys are resolved through a hash index built
 * on first use for each catalog.
 */
#include "app/i18n/translations.h"

#include <QtCore/QHash>

#include <map>
#include <stdexcept>
#include <vector>

#include "app/i18n/text_catalog.h"
#include "app/i18n/text_format.h"

namespace zelmora {

using i18n_detail::LocaleTexts;

namespace {

// Flat key -> key number, over the keys of one locale's table.
const QHash<QStringView, int>& flatIndex(const LocaleTexts& texts) {
  // Indexes are kept by catalog address, so all tables over the same catalog share one. The hash
  // keys are views into the flatKey arrays, not copies, so those arrays must outlive the index.
  static std::map<const LocaleTexts*, QHash<QStringView, int>> indexes;
  QHash<QStringView, int>& index = indexes[&texts];
  if (index.isEmpty()) {
    const auto keys = i18n_detail::keyInfos();
    index.reserve(static_cast<qsizetype>(texts.order.size()));
    for (int id : texts.order)
      index.insert(QStringView(keys[static_cast<std::size_t>(id)].flatKey), id);
  }
  return index;
}

TextEntry lookup(const LocaleTexts& texts, QStringView flatKey) {
  const QHash<QStringView, int>& index = flatIndex(texts);
  const auto it = index.constFind(flatKey);
  if (it == index.constEnd()) return {};
  const auto id = static_cast<std::size_t>(*it);
  // The entry points into the catalog, not into a Translations object, and carries the locale of
  // the catalog that answered.
  return TextEntry(&i18n_detail::keyInfos()[id], &texts.entries[id], texts.locale);
}

}  // namespace

struct Translations::Namespaces {
  std::unique_ptr<CartTexts> cart;
  std::unique_ptr<CommonTexts> common;
  std::unique_ptr<CrmTexts> crm;
  std::unique_ptr<InventoryTexts> inventory;
  std::unique_ptr<KdsTexts> kds;
  std::unique_ptr<MainTexts> main;
  std::unique_ptr<OnboardingTexts> onboarding;
  std::unique_ptr<PaymentTexts> payment;
  std::unique_ptr<PayoutTexts> payout;
  std::unique_ptr<PosOrderTexts> posOrder;
  std::unique_ptr<ServingOrderTexts> servingOrder;
  std::unique_ptr<SettingTexts> setting;
  std::unique_ptr<ShiftTexts> shift;
  std::unique_ptr<ShiftManagementTexts> shiftManagement;
  std::unique_ptr<TableTexts> table;
  std::unique_ptr<TableOrderTexts> tableOrder;
};

Translations::Translations() : Translations(i18n_detail::englishTexts(), nullptr) {}

Translations::Translations(const LocaleTexts& own, const LocaleTexts* fallback)
    : own_(&own), fallback_(fallback), namespaces_(std::make_unique<Namespaces>()) {}

// Defined here because unique_ptr needs the complete Namespaces type to delete it.
Translations::~Translations() = default;

AppLocale Translations::locale() const {
  return own_->locale;
}

// Made on first access, then kept for the life of the table.
#define ZELMORA_TEXT_NAMESPACE(Type, member)                                       \
  const Type& Translations::member() const {                                       \
    if (!namespaces_->member) namespaces_->member = std::make_unique<Type>(*this); \
    return *namespaces_->member;                                                   \
  }
// The accessors can be const and still create objects, because constness of the unique_ptr does
// not extend to the Namespaces it points to. The test and creation take no lock.
ZELMORA_TEXT_NAMESPACE(CartTexts, cart)
ZELMORA_TEXT_NAMESPACE(CommonTexts, common)
ZELMORA_TEXT_NAMESPACE(CrmTexts, crm)
ZELMORA_TEXT_NAMESPACE(InventoryTexts, inventory)
ZELMORA_TEXT_NAMESPACE(KdsTexts, kds)
ZELMORA_TEXT_NAMESPACE(MainTexts, main)
ZELMORA_TEXT_NAMESPACE(OnboardingTexts, onboarding)
ZELMORA_TEXT_NAMESPACE(PaymentTexts, payment)
ZELMORA_TEXT_NAMESPACE(PayoutTexts, payout)
ZELMORA_TEXT_NAMESPACE(PosOrderTexts, posOrder)
ZELMORA_TEXT_NAMESPACE(ServingOrderTexts, servingOrder)
ZELMORA_TEXT_NAMESPACE(SettingTexts, setting)
ZELMORA_TEXT_NAMESPACE(ShiftTexts, shift)
ZELMORA_TEXT_NAMESPACE(ShiftManagementTexts, shiftManagement)
ZELMORA_TEXT_NAMESPACE(TableTexts, table)
ZELMORA_TEXT_NAMESPACE(TableOrderTexts, tableOrder)
#undef ZELMORA_TEXT_NAMESPACE

TextEntry Translations::operator[](QStringView flatKey) const {
  TextEntry entry = lookup(*own_, flatKey);
  // An entry found in the fallback keeps the fallback's locale, so its plural form is chosen by
  // that language's rule. With no fallback, as in the English table, an unknown key stays null.
  if (entry.isNull() && fallback_) entry = lookup(*fallback_, flatKey);
  return entry;
}

// The id is not range-checked, and forms[0] is returned as it stands, with placeholders unfilled.
QString Translations::plainText(int id) const {
  return QString::fromUtf16(own_->entries[static_cast<std::size_t>(id)].forms[0]);
}

// Values are matched by position alone, so args must follow the key's parameter order and hold one
// pointer per parameter; the name checks of TextEntry do not run here.
QString Translations::buildText(int id, std::initializer_list<const TextArg*> args) const {
  const auto index = static_cast<std::size_t>(id);
  return i18n_detail::formatEntry(i18n_detail::keyInfos()[index], own_->entries[index],
                                  own_->locale, std::data(args));
}

namespace {
const LocaleTexts& availableVietnamese() {
  if (!vietnameseTextsAvailable())
    throw std::logic_error("the Vietnamese texts are not available yet; build them first");
  return i18n_detail::vietnameseTexts();
}
}  // namespace

// The availability check runs while the base's arguments are evaluated, so it throws before any
// part of the table is constructed.
TranslationsVi::TranslationsVi()
    : Translations(availableVietnamese(), &i18n_detail::englishTexts()) {}

}  // namespace zelmora
