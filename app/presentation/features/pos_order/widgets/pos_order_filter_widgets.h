#pragma once

// The order history's header and filter bar: the status tabs and Refresh in the app bar, and
// under it the type tabs, the search, the one-day date filter, the advanced-filter button and
// the tags of the advanced filters in force. Every control reloads the first page with the one
// filter it changes; the others stay as the history state holds them.

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/utils/currency.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/shift.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_state.h"
#include "app/presentation/kit/buttons.h"

class QHBoxLayout;
class QVariantAnimation;
class QVBoxLayout;

class QScrollArea;

namespace zelmora {

class CustomTextFormField;
class KeyedDebouncer;
class PosOrderCubit;
class PosOrderInteractor;
class SvgIcon;
class ThemedLabel;
class TimerScheduler;

// What the header and the filter bar read and call. The functions are read anew at each use.
struct PosOrderViews {
  std::shared_ptr<PosOrderCubit> cubit;
  std::shared_ptr<PosOrderInteractor> interactor;  // the shift's employees
  std::function<QString()> shopId;                 // the chosen shop's id, "" without one
  std::function<Currency()> currency;              // the shop currency: the date pattern
  std::function<TableState()> tables;              // the shop's table groups and tables
  // The date picker: the picked day, none when dismissed. None: CustomDatePicker.
  std::function<QCoro::Task<std::optional<QDate>>(QWidget* context, QDate initial, QDate last)>
      pickDate;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers

  QString currentShopId() const { return shopId ? shopId() : QString(); }
  Currency currentCurrency() const { return currency ? currency() : Currency::usd; }
  TableState currentTables() const { return tables ? tables() : TableState{}; }
};

// Colours of the history's chips. The design's accents are deepened where text or a border
// would read below 4.5:1 (3:1 for borders) on its face.
namespace pos_order_colors {
inline constexpr QRgb kDark = 0xFF22313F;
inline constexpr QRgb kGreyFace = 0xFFF4F5F5;
inline constexpr QRgb kNewOrderOnGrey = 0xFFA63D09;  // the design's #EE6227, deepened
inline constexpr QRgb kNewOrderOnDark = 0xFFFF9B6B;  // the same accent, lightened for the fill
inline constexpr QRgb kAllText = 0xFF4E5A65;
inline constexpr QRgb kDineInText = 0xFF7A5400;  // the design's #FFC226, deepened
inline constexpr QRgb kDineInFace = 0xFFFFF9E9;
inline constexpr QRgb kToGoText = 0xFFA63D09;  // the design's #EE6227, deepened
inline constexpr QRgb kToGoFace = 0xFFFDEFE9;
inline constexpr QRgb kFilterMarkFace = 0xFFFEE3D6;
inline constexpr QRgb kFilterMarkIcon = 0xFFB0400A;  // the design's #FB7331, deepened
inline constexpr QRgb kTagFace = 0xFFFFF2EB;
inline constexpr QRgb kTagBorder = 0xFFFEE3D6;
inline constexpr QRgb kTagText = 0xFFA63D09;  // the design's #FB7331, deepened
}  // namespace pos_order_colors

// A rounded face with a label, tapped as one: the tabs.
class PosOrderChip : public InkwellWidget {
  Q_OBJECT

 public:
  PosOrderChip(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);
  void setLook(QColor face, QColor text, std::optional<QColor> border, bool bold);
  void setText(const QString& text);
  ThemedLabel* label() const { return label_; }
  QColor face() const { return face_; }
  std::optional<QColor> border() const { return border_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedLabel* label_;
  QColor face_;
  std::optional<QColor> border_;
};

// While active, pointer input aimed at the covered widget or anything inside it is dropped
// (the controls a loading first page would race with); keys still work.
class PointerBarrier : public QObject {
  Q_OBJECT

 public:
  explicit PointerBarrier(QWidget* covered);
  ~PointerBarrier() override;
  void setActive(bool active);
  bool isActive() const { return active_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> covered_;
  bool active_ = false;
};

// The six status tabs ("statusTab_<value>"), scrolling sideways when they do not fit.
class PosOrderStatusListWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PosOrderStatusListWidget(PosOrderViews views, QWidget* parent = nullptr);
  PosOrderChip* tab(PosOrderStatusEnum status) const;

  // Room for every tab.
  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render(const PosOrderState& state);
  void changeStatus(PosOrderStatusEnum status);
  void fitHeight();

  PosOrderViews views_;
  std::vector<std::pair<PosOrderStatusEnum, PosOrderChip*>> tabs_;
  PointerBarrier* barrier_;
  QWidget* strip_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

// The three type tabs ("typeTab_<value>").
class PosOrderTypeWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PosOrderTypeWidget(PosOrderViews views, QWidget* parent = nullptr);
  PosOrderChip* tab(PosOrderTypeEnum type) const;

  static QColor accent(PosOrderTypeEnum type);
  static QColor background(PosOrderTypeEnum type);

 private:
  void render(const PosOrderState& state);
  void onChangeTab(PosOrderTypeEnum type);

  PosOrderViews views_;
  std::vector<std::pair<PosOrderTypeEnum, PosOrderChip*>> tabs_;
};

// The app bar's end: the status tabs, then Refresh ("refreshOrders").
class PosOrderHeaderWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTurnMs = 300;
  static constexpr int kStopDelayMs = 500;

  explicit PosOrderHeaderWidget(PosOrderViews views, QWidget* parent = nullptr);
  ~PosOrderHeaderWidget() override;

  bool isTurning() const;
  PosOrderStatusListWidget* statusTabs() const { return status_; }

 private:
  void refreshOrder();
  void stopTurningLater();

  PosOrderViews views_;
  PosOrderStatusListWidget* status_;
  SvgIcon* icon_;
  QVariantAnimation* rotation_;
  std::shared_ptr<bool> alive_;
};

// The one-day date filter: calendar icon, the day or the pattern, a close icon
// ("dateFilterClear") only with a date in force.
class DateFilterWidget : public InkwellWidget {
  Q_OBJECT

 public:
  DateFilterWidget(std::function<void()> onTap, std::function<void()> onClear,
                   QWidget* parent = nullptr);
  void setDate(const QString& dateText, Currency currency);
  QString labelText() const;
  InkwellWidget* clearControl() const { return clear_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedLabel* label_;
  InkwellWidget* clear_;
};

// One tag of an advanced filter: the label and an x ("<name>Remove"), which alone reacts.
class FilterTag : public QWidget {
  Q_OBJECT

 public:
  FilterTag(const QString& text, std::function<void()> onRemove, QWidget* parent = nullptr);
  QString text() const;
  InkwellWidget* removeControl() const { return remove_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedLabel* label_;
  InkwellWidget* remove_;
};

// The tags of the advanced filters in force, in order: group, table, creator, manager.
struct FilterTagSpec {
  enum class Kind { tableGroup, table, creator, manager };
  Kind kind;
  QString text;
};
std::vector<FilterTagSpec> activeFilterTags(const PosOrderState& state, const TableState& tables,
                                            const std::vector<ShiftEmployee>& employees);

// The filter bar: type tabs, search ("posOrderSearch"), date filter ("dateFilter") and the
// advanced-filter button ("advancedFilter") on one line from 800 logical pixels up, the type
// tabs on a line of their own when narrower; the tags ("filterTags") under them while
// advanced filters are in force.
class PosOrderTabWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kOneLineWidth = 800;
  static constexpr int kSearchDelayMs = 500;
  static inline const QString kSearchKey = QStringLiteral("pos_order_search");

  explicit PosOrderTabWidget(PosOrderViews views, QWidget* parent = nullptr);
  ~PosOrderTabWidget() override;

  bool isOneLine() const { return oneLine_; }
  const std::vector<ShiftEmployee>& employees() const { return employees_; }
  PosOrderTypeWidget* typeTabs() const { return types_; }
  DateFilterWidget* dateFilter() const { return date_; }

  // The history's tags as the bar shows them now.
  std::vector<FilterTagSpec> shownTags() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fixTabOrder();
  void render(const PosOrderState& state);
  void renderTags(const PosOrderState& state);
  void arrange(bool oneLine);
  void onSearch(const QString& text);
  QCoro::Task<> handleOpenDatePicker(QString currentDate);
  QCoro::Task<> loadEmployees();
  QCoro::Task<> openFilterSheet();
  void removeTag(FilterTagSpec::Kind kind);

  PosOrderViews views_;
  std::unique_ptr<KeyedDebouncer> debouncer_;
  QVBoxLayout* column_;
  QHBoxLayout* typeLine_;
  QHBoxLayout* mainLine_;
  QWidget* bar_;
  PosOrderTypeWidget* types_;
  CustomTextFormField* search_;
  DateFilterWidget* date_;
  InkwellWidget* filterButton_;
  QWidget* filterFace_;
  SvgIcon* filterIcon_;
  QWidget* tags_;
  QHBoxLayout* tagRow_;
  PointerBarrier* barrier_;
  std::vector<ShiftEmployee> employees_;
  bool oneLine_ = true;
  bool arranged_ = false;
  std::shared_ptr<bool> alive_;
};

}  // namespace zelmora
