#pragma once

// The customer-360 page of "/crmDetail": the hero with identity, tier and points, the four
// purchase statistics with the recency bar, the points tile, favourite products and recent
// orders with their "See all" lists, and editing through the sale's customer sheet. Each
// section shows its own placeholder, content or failure box. Phones get the same sections in
// CrmDetailMobileLayout's two tabs.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/crm_enums.h"
#include "app/data/models/crm_records.h"
#include "app/data/models/customer.h"
#include "app/presentation/kit/screen_base.h"

class QStackedLayout;

namespace zelmora {

class ButtonContainer;
class CrmCustomerDetailBloc;
class CrmDetailMobileLayout;
class CrmErrorView;
class MainAppBar;
class ThemedLabel;
struct CrmCustomerDetailState;
struct CrmDetailListArgs;

// The last purchase's recency: 1 − min(max(days ÷ 90, 0), 1); none without a date or for a
// later day.
std::optional<double> crmRecencyFraction(const std::optional<DateTime>& lastPurchase);

// A section by its status: a placeholder of `placeholderHeight` units, the content, or a box
// saying "Couldn't load". Owns `content`.
class CrmSection : public QWidget {
  Q_OBJECT

 public:
  CrmSection(CrmLoadStatus status, QWidget* content, double placeholderHeight,
             QWidget* parent = nullptr);
  // "placeholder", "content" or "failure".
  QString shown() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString shown_;
};

struct CrmStatCellText {
  QString label;
  QString value;              // "—" when unknown
  QString subValue;           // empty: none
  std::optional<double> bar;  // none: no bar
  bool operator==(const CrmStatCellText&) const = default;
};

// Total spent, orders, average order and last purchase, amounts in full (else short).
std::vector<CrmStatCellText> crmStatCells(const CrmStats& stats, bool full = true);

// One row of four cells; on phones a grid of two columns with compact amounts.
class CrmStatsStrip : public QWidget {
  Q_OBJECT

 public:
  explicit CrmStatsStrip(const CrmStats& stats, QWidget* parent = nullptr);
  const std::vector<QWidget*>& cells() const { return cells_; }

 private:
  std::vector<QWidget*> cells_;
};

// The points tile: one while the loyalty holds current points, else nothing.
class CrmQuickTiles : public QWidget {
  Q_OBJECT

 public:
  CrmQuickTiles(const CrmLoyalty& loyalty, bool compactLabels, QWidget* parent = nullptr);
  const std::vector<QWidget*>& tiles() const { return tiles_; }

 private:
  std::vector<QWidget*> tiles_;
};

// The page's sections for either layout, each a `CrmSection` named after it ("stats",
// "quickTiles", "favorites", "orders", "notes") showing its part's status in `state`. Reads the
// state while it builds: use it while that state lives.
class CrmDetailSections {
 public:
  // A list's "See all" for its length; none: no action.
  using SeeAll = std::function<std::function<void()>(CrmDetailListKind kind, std::size_t count)>;
  CrmDetailSections(const CrmCustomerDetailState& state, const CrmCustomerDetail& detail,
                    SeeAll seeAll);
  const CrmCustomerDetail& detail() const { return detail_; }
  CrmSection* stats() const;
  CrmSection* quickTiles(bool compactLabels = false) const;
  CrmSection* favorites(bool balancedPreview = false) const;
  CrmSection* orders(bool balancedPreview = false, bool showTotals = false) const;
  CrmSection* notes(std::function<void()> onEdit) const;

 private:
  CrmSection* named(CrmDetailSection part, QWidget* content, const char* name) const;
  const CrmCustomerDetailState& state_;
  const CrmCustomerDetail& detail_;
  SeeAll seeAll_;
};

struct CrmDetailScreenDeps {
  // Opens the sale's customer sheet on its edit tab and completes when it closes; none: the
  // sale's sheet over the application's holders.
  std::function<QCoro::Task<>(QWidget* context, Customer customer)> editCustomer;
  // Opens a "See all" list; none: pushes "/crmDetailList" on the root navigator.
  std::function<void(const CrmDetailListArgs&)> openList;
};

class CrmCustomerDetailScreen : public ScreenBase {
  Q_OBJECT

 public:
  CrmCustomerDetailScreen(std::shared_ptr<CrmCustomerDetailBloc> bloc,
                          CrmDetailScreenDeps deps = {}, QWidget* parent = nullptr);

  // "loading", "content" or "error".
  QString body() const;
  MainAppBar* appBar() const { return bar_; }
  ButtonContainer* editButton() const { return edit_; }
  CrmErrorView* errorView() const { return error_; }
  QWidget* content() const { return content_; }
  // A section's box by name ("stats", "quickTiles", "favorites", "orders", "notes").
  CrmSection* section(const QString& name) const;
  // The phone layout while the page shows a customer; none on a desktop.
  CrmDetailMobileLayout* phoneLayout() const { return phoneLayout_; }
  // "See all" of a list: none for five entries or fewer or without a customer id.
  std::function<void()> seeAll(CrmDetailListKind kind, std::size_t count) const;
  QCoro::Task<> editFlow();

 private:
  void render(const CrmCustomerDetailState& state);
  QWidget* buildLayout(const CrmDetailSections& sections);
  QWidget* buildHero(const CrmCustomerDetail& detail);
  void dropContent();

  std::shared_ptr<CrmCustomerDetailBloc> bloc_;
  CrmDetailScreenDeps deps_;
  MainAppBar* bar_ = nullptr;
  ButtonContainer* edit_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  QWidget* progress_ = nullptr;
  CrmErrorView* error_ = nullptr;
  QWidget* contentHost_ = nullptr;
  QWidget* content_ = nullptr;
  bool phone_ = false;  // the small-device flag, read once
  CrmDetailMobileLayout* phoneLayout_ = nullptr;
};

}  // namespace zelmora
