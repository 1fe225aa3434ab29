#pragma once

// The customer relationship view's gates and ways in.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include "app/data/models/customer.h"
#include "app/presentation/common/user/user_cubit.h"

namespace zelmora {

// The switch is on and someone is signed in who is not kitchen-only.
bool crmEntryEnabled(const UserState& session, bool crmSwitch);
// The entry of the side menu: crmEntryEnabled, and a shift is open.
bool crmDrawerEntryEnabled(const UserState& session, bool crmSwitch);
// Pushes the customer list ("/crm").
void openCrmCustomerList();
// Pushes a customer's detail ("/crmDetail") with the id as given; the route checks it.
void openCrmCustomerDetail(const QString& customerId);
// The sale's customer sheet over the shared holders, on its overview (0) or edit (1) tab.
QCoro::Task<> openSaleCustomerSheet(QWidget* context, Customer customer, int initialIndex);

}  // namespace zelmora
