#pragma once

// The inventory section's own route table and the moves of its navigator. A page issue
// registers its page with setPage; until then a known name shows the "not available yet" page
// that names it, and an unknown name (and "/" on this layout) the error page.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/common/di/service_locator.h"
#include "app/presentation/kit/navigator.h"

namespace zelmora {

struct RequestTransactionModel;  // the request record, with the request pages
struct RequestTransactionDetailModel;

namespace InventoryRouteName {
inline const QString home = QStringLiteral("/");  // the phone layout's menu page
inline const QString dashboard = QStringLiteral("/dashboard");
inline const QString audit = QStringLiteral("/audit");
inline const QString auditDetail = QStringLiteral("/audit/detail");
inline const QString auditModify = QStringLiteral("/audit/modify");
inline const QString inbound = QStringLiteral("/inbound");
inline const QString inboundDetail = QStringLiteral("/inbound/detail");
inline const QString inboundModify = QStringLiteral("/inbound/modify");
inline const QString lostGoods = QStringLiteral("/lostGoods");
inline const QString inOut = QStringLiteral("/inOut");
inline const QString ingredientStock = QStringLiteral("/ingredientStock");
inline const QString warningStock = QStringLiteral("/warningStock");
inline const QString units = QStringLiteral("/units");
inline const QString vendors = QStringLiteral("/vendors");
inline const QString warehouses = QStringLiteral("/warehouses");
inline const QString materials = QStringLiteral("/materials");
}  // namespace InventoryRouteName

struct InventoryAuditDetailArgs {
  QString id;
};
struct InventoryAuditModifyArgs {
  std::optional<QString> id;  // none: a new audit
};
struct RequestInboundDetailArgs {
  QString id;
  QString code;
};
struct RequestInboundModifyArgs {
  std::shared_ptr<const RequestTransactionDetailModel> transactionDetail;  // none: a new request
  std::optional<QString> transactionType;                                  // the wire text
};

using InventoryPageBuilder = std::function<QWidget*(const RouteSettings&)>;

class InventoryRoutes {
 public:
  // The table the section uses; the page issues register into it at start.
  static InventoryRoutes& instance();
  // The sixteen names, in table order.
  static const QStringList& names();

  // False (nothing changes) for a name outside the table. A builder that returns nullptr
  // shows the error page.
  bool setPage(const QString& name, InventoryPageBuilder builder);
  // A page with a holder of its own: a new one from the locator's factory at every build,
  // closed when the page goes.
  template <class Holder>
  bool setPage(const QString& name,
               std::function<QWidget*(std::shared_ptr<Holder>, const RouteSettings&)> build,
               ServiceLocator& locator = ServiceLocator::instance()) {
    return setPage(name, [build = std::move(build), &locator](const RouteSettings& s) -> QWidget* {
      auto holder = locator.get<Holder>();
      QWidget* page = build(holder, s);
      if (!page) {
        holder->close();
        return nullptr;
      }
      QObject::connect(page, &QObject::destroyed, [holder] { holder->close(); });
      return page;
    });
  }
  bool hasPage(const QString& name) const { return pages_.count(name) > 0; }

  // The page of one request: never null.
  QWidget* buildPage(const RouteSettings& settings) const;
  std::unique_ptr<Route> generateRoute(const RouteSettings& settings) const;

 private:
  std::map<QString, InventoryPageBuilder> pages_;
};

namespace InventoryNavigate {
// Both act on the inventory navigator while the section is shown, else do nothing.
void navigateTo(const QString& name);
void pushNamedAndRemoveUntil(const QString& name);
}  // namespace InventoryNavigate

class RouteTable;
// "/inventory" on the application's table.
void registerInventoryRoutes(RouteTable& table);

}  // namespace zelmora
