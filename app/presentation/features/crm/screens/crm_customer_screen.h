#pragma once

// The customer relationship list of "/crm" (wide layout): the sidebar with the way back and the
// branch, the header with the totals and "Add customer", the search and the tier chips, and the
// customers as a painted table paged from the list holder, with pull-down refresh and load more
// at the end. A row opens the customer's 360 page; its edit button the sale's customer sheet.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/crm_records.h"
#include "app/data/models/customer.h"
#include "app/presentation/kit/screen_base.h"

class QAbstractItemModel;
class QListView;
class QStackedLayout;

class QHBoxLayout;
class QVBoxLayout;
class QResizeEvent;

namespace zelmora {

class AppBarIconButton;
class ButtonContainer;
class CrmCustomerListBloc;
class CrmKpiStrip;
class CustomTextFormField;
class LoadMoreFooter;
class PullToRefresh;
class RouteTable;
class UserCubit;
struct CrmCustomerListState;

// A chip's label: "New" for a name that is "new" or "new_sign" in any case (not trimmed), else
// the name; empty for none.
QString crmTierChipLabel(const std::optional<QString>& name);

// What a table row shows, as painted.
struct CrmCustomerRowText {
  QString name;       // empty when none
  QString tier;       // as stored, "—" when none
  QString phone;      // as stored, "—" when none
  QString email;      // empty when none
  QString points;     // plain digits, none as 0
  QString spending;   // the short amount, none as 0
  QString lastVisit;  // the short date, "—" when none
  QString initials;
  bool operator==(const CrmCustomerRowText&) const = default;
};
CrmCustomerRowText crmCustomerRowText(const CrmCustomer& customer);

// What a phone card shows, as painted. The list records carry no visit count, so the contact
// line has none either.
struct CrmCustomerCardText {
  QString name;           // empty when none
  QString points;         // "120 pts", none as 0
  bool showTier = false;  // a tier name that is set and not empty (blanks count)
  QString tier;           // trimmed, "New" for new and new_sign
  QString contact;        // the formatted phone, empty when none
  QString spending;       // the short amount, none as 0
  QString email;          // empty when blank
  bool showBirthday = false;
  bool operator==(const CrmCustomerCardText&) const = default;
};
CrmCustomerCardText crmCustomerCardText(const CrmCustomer& customer);

struct CrmCustomerScreenDeps {
  std::shared_ptr<UserCubit> user;  // the sidebar's shop and staff; none: nothing there
  // "Add customer": the customer form sheet; none: the relationship view's form sheet.
  std::function<QCoro::Task<std::optional<CrmCustomer>>(QWidget* context)> createCustomer;
  // A row's edit: the sale's customer sheet at its first tab; none: the sale's sheet over the
  // application's holders.
  std::function<QCoro::Task<>(QWidget* context, Customer customer)> editCustomer;
  // Opens a customer's 360 page; none: pushes "/crmDetail".
  std::function<void(const QString& id)> openCustomer;
};

class CrmCustomerScreen : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr double kSidebarWidth = 104;
  static constexpr double kEditWidth = 52;

  CrmCustomerScreen(std::shared_ptr<CrmCustomerListBloc> bloc, CrmCustomerScreenDeps deps = {},
                    QWidget* parent = nullptr);
  ~CrmCustomerScreen() override;

  // "shimmer", "error", "empty" or "rows".
  QString body() const;
  QListView* table() const { return table_; }
  QAbstractItemModel* model() const;
  CustomTextFormField* searchField() const { return search_; }
  const std::vector<QWidget*>& chips() const { return chips_; }
  ButtonContainer* addButton() const { return add_; }
  // Phones: the app bar's add icon and the empty view's "Add customer" (shown only after a
  // search that is not blank).
  AppBarIconButton* phoneAddButton() const { return phoneAdd_; }
  QWidget* emptyAddButton() const { return emptyAdd_; }
  bool isPhone() const { return phone_; }
  QWidget* backButton() const { return back_; }
  CrmKpiStrip* kpiStrip() const { return kpi_; }
  LoadMoreFooter* footer() const;
  PullToRefresh* refresher() const { return pull_; }
  QWidget* sidebar() const { return sidebar_; }
  // The row's painted control at `pos` inside a row of `row` size: "edit" over the last 52
  // units, else "open".
  static QString controlAt(const QRect& row, const QPoint& pos);
  // A phone card's control: "edit" over its 52-unit side part, "open" over the rest, empty in
  // the side insets.
  static QString cardControlAt(const QRect& row, const QPoint& pos);

  QCoro::Task<> create();
  QCoro::Task<> editCustomer(CrmCustomer customer);
  void openCustomer(const QString& id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Model;
  void render(const CrmCustomerListState& state);
  void renderChips(const CrmCustomerListState& state);
  void renderSidebarFoot();
  void loadNextPage();
  void reloadFirstPage();
  QCoro::Task<> onRefresh();
  void onRowActivated(int row, const QString& control);
  void placeKpi(bool inHeader);
  void buildSidebar(QHBoxLayout* row);
  QWidget* buildPhoneEmpty(QWidget* parent);

  std::shared_ptr<CrmCustomerListBloc> bloc_;
  CrmCustomerScreenDeps deps_;
  bool phone_ = false;  // the small-device flag, read once
  AppBarIconButton* phoneAdd_ = nullptr;
  QWidget* emptyAdd_ = nullptr;
  QWidget* sidebar_ = nullptr;
  QWidget* sidebarFoot_ = nullptr;
  QWidget* back_ = nullptr;
  ButtonContainer* add_ = nullptr;
  CrmKpiStrip* kpi_ = nullptr;
  QHBoxLayout* header_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  bool kpiInHeader_ = true;
  CustomTextFormField* search_ = nullptr;
  QWidget* chipRow_ = nullptr;
  std::vector<QWidget*> chips_;
  QStackedLayout* stack_ = nullptr;
  QWidget* shimmer_ = nullptr;
  QWidget* error_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* rows_ = nullptr;
  QListView* table_ = nullptr;
  Model* model_ = nullptr;
  PullToRefresh* pull_ = nullptr;
  std::optional<std::pair<QString, QString>> sidebarKey_;
};

// "/crm": a session that may use the customer views, then a list holder of the page's own sent
// the first page and the tiers, closed with the page.
void registerCrmListRoute(RouteTable& table, std::function<bool()> entryEnabled = {},
                          std::function<std::shared_ptr<CrmCustomerListBloc>()> makeList = {});

}  // namespace zelmora
