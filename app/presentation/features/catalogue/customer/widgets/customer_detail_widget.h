#pragma once

// The sale's detail of one customer: the profile header above two tabs, the overview with the
// customer-360 figures, favourite products and recent orders, and the edit tab holding the
// customer form. The customer-360 holder is the widget's own and goes with it. On phones the
// header (name, tier, points, five profile items) is the overview's first item and scrolls
// with it.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/crm_enums.h"
#include "app/data/models/crm_records.h"
#include "app/data/models/customer.h"
#include "app/data/models/order.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_form_widget.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class CrmCustomerDetailBloc;
class CrmRecentOrders;
class CustomerFavoriteProductsCard;
class CustomerFigureCards;
class CustomerSaleActions;
class CustomerProfileCards;
class OrderBloc;
class ProductBloc;
struct Product;
class TabPrimaryWidget;
struct CrmCustomerDetailState;
struct CrmDetailListArgs;

struct CustomerDetailDeps {
  CustomerFormDeps form;  // the edit tab's holders
  // The customer-360 data; none: the reduced overview. Closed with the widget.
  std::shared_ptr<CrmCustomerDetailBloc> crm;
  std::shared_ptr<ProductBloc> products;  // none: no catalogue items for the favourites
  std::shared_ptr<OrderBloc> order;       // none: no order items for the favourites
  // Whether "/crmDetailList" may open; none: the signed-in session and the stored switch.
  std::function<bool()> seeAllEnabled;
  // Opens a "See all" list; none: pushes "/crmDetailList" on the root navigator.
  std::function<void(const CrmDetailListArgs&)> openList;
  // The product detail, for a favourite that needs choices.
  std::function<QCoro::Task<>(QWidget*, Product)> openProduct;
  // A past order by id for "Reorder"; none: the registered order repository's.
  std::function<QCoro::Task<std::optional<Order>>(QString id)> loadOrder;
};

class CustomerDetailWidget : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr int kOverviewTab = 0;
  static constexpr int kEditTab = 1;

  CustomerDetailWidget(CustomerDetailDeps deps, Customer customer, int initialIndex = kOverviewTab,
                       QWidget* parent = nullptr);
  ~CustomerDetailWidget() override;

  const Customer& customer() const { return customer_; }
  // The customer the edit tab works on: the one shown, completed from the customer-360 profile.
  Customer effectiveCustomer() const;
  int currentIndex() const { return index_; }
  void setCurrentIndex(int index);
  // A section's "See all"; none for no entries, a blank id or a refused route.
  std::function<void()> seeAll(CrmDetailListKind kind, std::size_t count) const;

  // "description", "loading" or "content".
  QString overviewBody() const;
  TabPrimaryWidget* tabBar() const { return tabs_; }
  CustomerFormWidget* form() const { return form_; }
  QWidget* nameEdit() const { return nameEdit_; }
  CustomerProfileCards* profileCards() const { return profileCards_; }
  QWidget* tierBadge() const { return tierBadge_; }
  CustomerFigureCards* figureCards() const { return figures_; }
  CustomerFavoriteProductsCard* favorites() const { return favorites_; }
  CrmRecentOrders* recentOrders() const { return recent_; }
  // What a favourite's tap and "Reorder" put into the sale.
  CustomerSaleActions& saleActions() const { return *sale_; }
  const std::shared_ptr<CrmCustomerDetailBloc>& crm() const { return deps_.crm; }

 private:
  void onCrmState(const CrmCustomerDetailState& state);
  void renderHeader();
  QWidget* phoneHeader(QWidget* parent);
  void renderOverview();
  void onCustomerSaved(const Customer& saved);
  void onCancelEdit();
  std::optional<CrmCustomerDetail> detail() const;
  std::vector<Product> favoriteCandidates() const;
  bool tabArrow(QObject* watched, QEvent* event);

  bool eventFilter(QObject* watched, QEvent* event) override;

  CustomerDetailDeps deps_;
  std::unique_ptr<CustomerSaleActions> sale_;
  Customer customer_;
  bool phone_ = false;
  int index_ = kOverviewTab;
  QVBoxLayout* headerHost_ = nullptr;
  QWidget* header_ = nullptr;
  TabPrimaryWidget* tabs_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QVBoxLayout* overviewHost_ = nullptr;
  QWidget* overview_ = nullptr;
  QString overviewBody_;
  CustomerFormWidget* form_ = nullptr;
  QWidget* nameEdit_ = nullptr;
  QWidget* tierBadge_ = nullptr;
  CustomerProfileCards* profileCards_ = nullptr;
  CustomerFigureCards* figures_ = nullptr;
  CustomerFavoriteProductsCard* favorites_ = nullptr;
  CrmRecentOrders* recent_ = nullptr;
  // What the header and the overview were last drawn from: equal input draws nothing.
  std::optional<std::pair<QString, std::vector<QString>>> headerKey_;
  std::optional<std::tuple<Customer, std::optional<CrmCustomerDetail>, int, bool>> overviewKey_;
};

}  // namespace zelmora
