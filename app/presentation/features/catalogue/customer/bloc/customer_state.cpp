/*
 * Gives the customer list's state its comparison, its changed copies and its count, and turns
 * error types and genders into text. An error text is searched for the fixed name of a type, and
 * the type then picks the message in the current language. States are handled as values: copyWith
 * builds a new one that shares the group object unless the change brings another.
 */
#include "app/presentation/features/catalogue/customer/bloc/customer_state.h"

#include <algorithm>

#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// These names are searched for in error texts by customerErrorFromText, so they are not translated
// and must keep their exact spelling.
QString customerErrorName(CustomerErrorType type) {
  switch (type) {
    case CustomerErrorType::duplicate_phone_number:
      return u"duplicate_phone_number"_s;
    case CustomerErrorType::duplicate_email:
      return u"duplicate_email"_s;
    case CustomerErrorType::not_allowed_change_phone_number:
      return u"not_allowed_change_phone_number"_s;
  }
  return {};
}

// The search is case-sensitive and takes a part of the text: "400: duplicate_email" gives
// duplicate_email. A new type has to join the list below as well as the switches, or it is not
// found.
std::optional<CustomerErrorType> customerErrorFromText(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  for (CustomerErrorType type :
       {CustomerErrorType::duplicate_phone_number, CustomerErrorType::duplicate_email,
        CustomerErrorType::not_allowed_change_phone_number})
    if (text->contains(customerErrorName(type))) return type;
  return std::nullopt;
}

QString msg(CustomerErrorType type) {
  const auto& main = t().main();
  switch (type) {
    case CustomerErrorType::duplicate_phone_number:
      return main.customerDuplicatedPhone();
    case CustomerErrorType::duplicate_email:
      return main.customerDuplicatedEmail();
    case CustomerErrorType::not_allowed_change_phone_number:
      return main.customerPhoneNotChangeable();
  }
  // Reached only by a value outside the enumerators.
  return t().common().networkFailed();
}

QString toName(Gender gender) {
  const auto& common = t().common();
  switch (gender) {
    case Gender::male:
      return common.male();
    case Gender::female:
      return common.female();
    case Gender::other:
      return common.other();
  }
  return {};
}

bool CustomerState::operator==(const CustomerState& other) const {
  // Comparing the pointers first spares the deep comparison when the groups are shared, and covers
  // two null pointers. Separate objects with equal content still count as equal.
  const bool sameGroups =
      mapCustomers == other.mapCustomers ||
      (mapCustomers && other.mapCustomers && *mapCustomers == *other.mapCustomers);
  return sameGroups && status == other.status && page == other.page && pageSize == other.pageSize &&
         total == other.total && overallTotal == other.overallTotal &&
         hasReachMax == other.hasReachMax && filter == other.filter && sort == other.sort &&
         attributeDefinitions == other.attributeDefinitions &&
         dynamicSourcePresets == other.dynamicSourcePresets &&
         isAttributesLoading == other.isAttributesLoading;
}

CustomerState CustomerState::copyWith(Change change) const {
  CustomerState next = *this;
  // The outer test asks whether a change was given, the inner one drops a null pointer, so a
  // change cannot take the groups away.
  if (change.mapCustomers && *change.mapCustomers) next.mapCustomers = *change.mapCustomers;
  if (change.status) next.status = *change.status;
  if (change.page) next.page = *change.page;
  if (change.total) next.total = *change.total;
  if (change.overallTotal) next.overallTotal = *change.overallTotal;
  if (change.hasReachMax) next.hasReachMax = *change.hasReachMax;
  if (change.filter) next.filter = std::move(*change.filter);
  if (change.attributeDefinitions)
    next.attributeDefinitions = std::move(*change.attributeDefinitions);
  if (change.dynamicSourcePresets)
    next.dynamicSourcePresets = std::move(*change.dynamicSourcePresets);
  if (change.isAttributesLoading) next.isAttributesLoading = *change.isAttributesLoading;
  return next;
}

std::size_t CustomerState::customerCount() const {
  std::size_t count = 0;
  if (mapCustomers)
    for (const auto& [key, customers] : *mapCustomers) count += customers.size();
  return count;
}

}  // namespace zelmora
