#pragma once

// The customer-relationship entry of the side menu.

#include "app/presentation/common/user/user_cubit.h"

namespace zelmora {

// The switch is on, someone is signed in who is not kitchen-only, and a shift is open.
bool crmDrawerEntryEnabled(const UserState& session, bool crmSwitch);
// Pushes the customer list ("/crm").
void openCrmCustomerList();

}  // namespace zelmora
