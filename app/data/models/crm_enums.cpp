/*
 * Renders the customer view's enums as text, for the screen in the case of tier labels and for the
 * log otherwise. Each function holds a table of names in enumerator order, and the log functions
 * pass theirs to one shared template that picks the entry by the enum's numeric value.
 */
#include "app/data/models/crm_enums.h"

#include <iterator>

namespace zelmora {
namespace {

// N is deduced from the table, so a value past its end logs as "unknown" instead of reading
// outside it. CrmDetailSection::favorites has index 2 and gives "CrmDetailSection.favorites". An
// enumerator inserted mid-list without its name shifts the later names.
template <class E, std::size_t N>
QString named(const char* type, const char* const (&names)[N], E value) {
  const auto index = static_cast<std::size_t>(value);
  return QString::fromLatin1(type) + u'.' +
         QString::fromLatin1(index < N ? names[index] : "unknown");
}

}  // namespace

QString crmTierLabel(CrmTier tier) {
  static const char* const kLabels[] = {"Silver", "Gold", "Platinum", "VIP"};
  // Indexed directly, without the bound that named applies, so a new tier needs its label here.
  return QString::fromLatin1(kLabels[static_cast<std::size_t>(tier)]);
}

QString logText(CrmTier value) {
  static const char* const kNames[] = {"silver", "gold", "platinum", "vip"};
  return named("CrmTier", kNames, value);
}
QString logText(CrmCustomerFilter value) {
  static const char* const kNames[] = {"all"};
  return named("CrmCustomerFilter", kNames, value);
}
QString logText(CrmCustomerSort value) {
  static const char* const kNames[] = {"recent", "spend", "points", "name"};
  return named("CrmCustomerSort", kNames, value);
}
QString logText(CrmListStatus value) {
  static const char* const kNames[] = {"initial", "loading", "success", "failure"};
  return named("CrmListStatus", kNames, value);
}
QString logText(CrmLoadStatus value) {
  static const char* const kNames[] = {"initial", "loading", "success", "failure"};
  return named("CrmLoadStatus", kNames, value);
}
QString logText(CrmDetailSection value) {
  static const char* const kNames[] = {"loyalty", "stats", "favorites", "orders", "notes"};
  return named("CrmDetailSection", kNames, value);
}
QString logText(CrmDetailListKind value) {
  static const char* const kNames[] = {"favorites", "orders"};
  return named("CrmDetailListKind", kNames, value);
}
QString logText(CrmDetailListStatus value) {
  static const char* const kNames[] = {"initial", "loading", "loaded", "failure"};
  return named("CrmDetailListStatus", kNames, value);
}
QString logText(CrmFormStatus value) {
  static const char* const kNames[] = {"idle"};
  return named("CrmFormStatus", kNames, value);
}

}  // namespace zelmora
