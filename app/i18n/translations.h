#pragma once

// The text tables: typed access by namespace and key (t.common().inputPassword()), and the flat
// lookup by "namespace.key" (t[u"common.inputPassword"]). A table is created on the UI thread and
// lives as long as the locale settings keep it; its namespace objects are made on first access
// and kept for the life of the table.

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <initializer_list>
#include <memory>

#include "app/i18n/app_locale.h"
#include "app/i18n/text_arg.h"
#include "app/i18n/text_entry.h"
#include "i18n_generated/text_namespaces.h"

namespace zelmora {

namespace i18n_detail {
struct LocaleTexts;
}

// The English table; TranslationsVi overrides every text. Code that does not know the locale
// holds a `const Translations&`.
class Translations {
 public:
  Translations();
  virtual ~Translations();
  Translations(const Translations&) = delete;
  Translations& operator=(const Translations&) = delete;

  AppLocale locale() const;

  const CartTexts& cart() const;
  const CommonTexts& common() const;
  const CrmTexts& crm() const;
  const InventoryTexts& inventory() const;
  const KdsTexts& kds() const;
  const MainTexts& main() const;
  const OnboardingTexts& onboarding() const;
  const PaymentTexts& payment() const;
  const PayoutTexts& payout() const;
  const PosOrderTexts& posOrder() const;
  const ServingOrderTexts& servingOrder() const;
  const SettingTexts& setting() const;
  const ShiftTexts& shift() const;
  const ShiftManagementTexts& shiftManagement() const;
  const TableTexts& table() const;
  const TableOrderTexts& tableOrder() const;

  // The entry of a flat key such as "common.inputPassword", or nothing for a key the table does
  // not hold. The Vietnamese table falls back to the English entries.
  TextEntry operator[](QStringView flatKey) const;

  // For the namespace objects: the text of key number `id` of this table.
  QString plainText(int id) const;
  QString buildText(int id, std::initializer_list<const TextArg*> args) const;

 protected:
  Translations(const i18n_detail::LocaleTexts& own, const i18n_detail::LocaleTexts* fallback);

 private:
  struct Namespaces;
  const i18n_detail::LocaleTexts* own_;
  const i18n_detail::LocaleTexts* fallback_;
  std::unique_ptr<Namespaces> namespaces_;
};

// The Vietnamese table; constructing it throws std::logic_error while the Vietnamese texts are
// not available yet (see build in app_locale.h).
class TranslationsVi final : public Translations {
 public:
  TranslationsVi();
};

}  // namespace zelmora
