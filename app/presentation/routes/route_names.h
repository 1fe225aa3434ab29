#pragma once

// The names of the top-level routes. Screens and AppNavigate refer to routes only by these.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace zelmora::RouteName {

inline const QString root = QStringLiteral("/");
inline const QString init = QStringLiteral("init");
inline const QString home = QStringLiteral("/home");
inline const QString onboarding = QStringLiteral("/onboarding");
inline const QString payment = QStringLiteral("/payment");
inline const QString table = QStringLiteral("/table");
inline const QString tableOrder = QStringLiteral("/tableOrder");
inline const QString servingOrder = QStringLiteral("/servingOrder");
inline const QString kds = QStringLiteral("/kds");
inline const QString kdsSetting = QStringLiteral("/kdsSetting");
inline const QString splitOrder = QStringLiteral("/splitOrder");
inline const QString posOrder = QStringLiteral("/posOrder");
inline const QString startShift = QStringLiteral("/startShift");
inline const QString shift = QStringLiteral("/shift");
inline const QString shiftManagement = QStringLiteral("/shift-management");
inline const QString setting = QStringLiteral("/setting");
inline const QString cart = QStringLiteral("/cart");
inline const QString giftCard = QStringLiteral("/giftCard");
inline const QString editOrder = QStringLiteral("/editOrder");
inline const QString addNewOrderItem = QStringLiteral("/addNewOrderItem");
inline const QString chooseProduct = QStringLiteral("/chooseProduct");
inline const QString report = QStringLiteral("/report");
inline const QString config = QStringLiteral("/config");
inline const QString payout = QStringLiteral("/payout");
inline const QString inventory = QStringLiteral("/inventory");
inline const QString invoice = QStringLiteral("/invoice");
// The customer-relationship sub-table.
inline const QString crm = QStringLiteral("/crm");
inline const QString crmDetail = QStringLiteral("/crmDetail");
inline const QString crmDetailList = QStringLiteral("/crmDetailList");
// Always opened with the slide transition; not in the named table.
inline const QString product = QStringLiteral("/product");
inline const QString posOrderDetail = QStringLiteral("/posOrderDetail");

// The named table in its order: the 26 names, then the three of the sub-table.
inline QStringList namedTable() {
  return {root,          init,       home,         onboarding,   payment,
          table,         tableOrder, servingOrder, kds,          kdsSetting,
          splitOrder,    posOrder,   startShift,   shift,        shiftManagement,
          setting,       cart,       giftCard,     editOrder,    addNewOrderItem,
          chooseProduct, report,     config,       payout,       inventory,
          invoice,       crm,        crmDetail,    crmDetailList};
}

// Every name a request may carry: the named table and the slide routes.
inline QStringList all() {
  QStringList names = namedTable();
  names << product << posOrderDetail;
  return names;
}

}  // namespace zelmora::RouteName
