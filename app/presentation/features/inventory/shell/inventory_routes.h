#pragma once

// The inventory section's own route table and the moves of its navigator. Every page is
// registered with setPage in registerInventoryPages; a known name without a page shows the "not
// available yet" page that names it, and an unknown name the error page. "/" is the phone
// layout's menu page (the error page on the desktop layout).
// A page is built into one opening of the section (InventorySection): its navigator and this
// table, which the page moves with.

#include <QCoro/QCoroTask>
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

class InventoryRoutes;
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

// One opening of the section as its pages see it: the section's navigator and the table its
// pages come from, both outliving the pages. Without either (a page built alone) nothing moves.
struct InventorySection {
  Navigator* navigator = nullptr;
  const InventoryRoutes* routes = nullptr;

  // The page of `settings` on top, without waiting for it.
  void open(RouteSettings settings) const;
  // The page of `settings` as the only one.
  void resetTo(RouteSettings settings) const;
  // The page of `settings` on top; ends with its result when it closes, with none at once
  // when nothing moves.
  template <typename T>
  QCoro::Task<std::optional<T>> push(RouteSettings settings) const;
};

using InventoryPageBuilder =
    std::function<QWidget*(const InventorySection& section, const RouteSettings&)>;

class InventoryRoutes {
 public:
  // The sixteen names, in table order.
  static const QStringList& names();

  // False (nothing changes) for a name outside the table. A builder that returns nullptr
  // shows the error page.
  bool setPage(const QString& name, InventoryPageBuilder builder);
  // A page with a holder of its own: a new one from the locator's factory at every build,
  // closed when the page goes.
  template <class Holder>
  bool setPage(const QString& name,
               std::function<QWidget*(std::shared_ptr<Holder>, const InventorySection&,
                                      const RouteSettings&)>
                   build,
               ServiceLocator& locator = ServiceLocator::instance()) {
    return setPage(name, withHolder<Holder>(std::move(build), locator));
  }
  // The builder of a page with a holder of its own, as setPage<Holder> registers it.
  template <class Holder>
  static InventoryPageBuilder withHolder(
      std::function<QWidget*(std::shared_ptr<Holder>, const InventorySection&,
                             const RouteSettings&)>
          build,
      ServiceLocator& locator = ServiceLocator::instance()) {
    return [build = std::move(build), &locator](const InventorySection& section,
                                                const RouteSettings& s) -> QWidget* {
      auto holder = locator.get<Holder>();
      QWidget* page = build(holder, section, s);
      if (!page) {
        holder->close();
        return nullptr;
      }
      QObject::connect(page, &QObject::destroyed, [holder] { holder->close(); });
      return page;
    };
  }
  bool hasPage(const QString& name) const { return pages_.count(name) > 0; }

  // The page of one request in the section of `navigator` (none: a page that moves nowhere);
  // never null.
  QWidget* buildPage(const RouteSettings& settings, Navigator* navigator = nullptr) const;
  std::unique_ptr<Route> generateRoute(const RouteSettings& settings, Navigator* navigator) const;

 private:
  std::map<QString, InventoryPageBuilder> pages_;
};

template <typename T>
QCoro::Task<std::optional<T>> InventorySection::push(RouteSettings settings) const {
  if (!navigator || !routes)
    return []() -> QCoro::Task<std::optional<T>> { co_return std::nullopt; }();
  return navigator->push<T>(routes->generateRoute(settings, navigator));
}

}  // namespace zelmora
