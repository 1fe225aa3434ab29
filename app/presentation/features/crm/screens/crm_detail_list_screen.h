#pragma once

// "See all" of a customer: every recent order under its date captions, or every favourite with
// its share of purchases, page after page, over the route's own list holder. The list is one
// model of captions and rows painted by a delegate; under it the footer says all is loaded, or
// offers Retry after a failed page.

#include <QtCore/QAbstractListModel>

#include <functional>
#include <memory>

#include "app/data/models/crm_records.h"
#include "app/presentation/kit/screen_base.h"

class QListView;
class QStackedLayout;

namespace zelmora {

class ButtonContainer;
class CrmCustomerDetailBloc;
class CrmCustomerListBloc;
class CrmDetailListCubit;
class CrmErrorView;
class MainAppBar;
class PullToRefresh;
class RouteTable;
class ThemedLabel;
struct CrmDetailListState;

// One line of the list: a date caption, an order or a favourite (with its share).
struct CrmDetailEntry {
  enum class Kind { caption, order, favorite };
  Kind kind = Kind::caption;
  QString id;
  QString caption;
  CrmOrderSummary order;
  bool hideDate = false;
  CrmFavoriteProduct favorite;
  int position = 0;
  int share = 0;
  bool operator==(const CrmDetailEntry&) const = default;
};

// The lines of a state: the orders grouped, or the favourites with their shares.
std::vector<CrmDetailEntry> crmDetailEntries(const CrmDetailListState& state);

class CrmDetailListScreen final : public ScreenBase {
  Q_OBJECT

 public:
  explicit CrmDetailListScreen(std::shared_ptr<CrmDetailListCubit> cubit,
                               QWidget* parent = nullptr);
  ~CrmDetailListScreen() override;

  MainAppBar* appBar() const { return bar_; }
  QListView* list() const { return list_; }
  QAbstractListModel* model() const;
  PullToRefresh* contentRefresher() const { return contentPull_; }
  PullToRefresh* emptyRefresher() const { return emptyPull_; }
  CrmErrorView* initialError() const { return error_; }
  QWidget* progress() const { return progress_; }
  ThemedLabel* emptyText() const { return emptyText_; }
  ThemedLabel* allLoaded() const { return allLoaded_; }
  ButtonContainer* retryPage() const { return retryPage_; }
  // Which body shows: "loading", "error", "empty" or "content".
  QString body() const;

 protected:
  QWidget* firstFocus() override;

 private:
  void render(const CrmDetailListState& state);
  QCoro::Task<> onLoading();
  QCoro::Task<> onRefresh(PullToRefresh* refresher);
  void loadMoreAtEnd();

  std::shared_ptr<CrmDetailListCubit> cubit_;
  class Model;
  Model* model_ = nullptr;
  MainAppBar* bar_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  QWidget* progress_ = nullptr;
  CrmErrorView* error_ = nullptr;
  PullToRefresh* emptyPull_ = nullptr;
  ThemedLabel* emptyText_ = nullptr;
  QWidget* content_ = nullptr;
  QListView* list_ = nullptr;
  PullToRefresh* contentPull_ = nullptr;
  ThemedLabel* allLoaded_ = nullptr;
  ButtonContainer* retryPage_ = nullptr;
  bool loadingMore_ = false;
};

// What the routes ask of the application; none: the session holder and the feature switch, and
// the service locator's list and detail holders.
struct CrmRouteDeps {
  std::function<bool()> entryEnabled;
  std::function<std::shared_ptr<CrmDetailListCubit>()> makeList;
  std::function<std::shared_ptr<CrmCustomerDetailBloc>()> makeDetail;
  std::function<std::shared_ptr<CrmCustomerListBloc>()> makeCustomers;
};

// "/crm", "/crmDetail" and "/crmDetailList": a session that may use the customer views (and for
// the last two a customer id that is not blank), then a holder of the page's own, loaded at once
// and closed with the page.
void registerCrmRoutes(RouteTable& table, CrmRouteDeps deps = {});

}  // namespace zelmora
