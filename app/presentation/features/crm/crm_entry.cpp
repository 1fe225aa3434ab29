#include "app/presentation/features/crm/crm_entry.h"

#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"

namespace zelmora {

bool crmEntryEnabled(const UserState& session, bool crmSwitch) {
  return crmSwitch && session.user && !session.user->onlyViewKitchen();
}

bool crmDrawerEntryEnabled(const UserState& session, bool crmSwitch) {
  return crmEntryEnabled(session, crmSwitch) && session.currentShift.has_value();
}

void openCrmCustomerList() {
  AppNavigate::openNamed(RouteName::crm);
}

void openCrmCustomerDetail(const QString& customerId) {
  AppNavigate::openNamed(RouteName::crmDetail, customerId);
}

}  // namespace zelmora
