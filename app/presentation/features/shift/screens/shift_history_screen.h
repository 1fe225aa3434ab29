#pragma once

// Shift management's clock-in/out history "/history": the header's date range with its picker
// sheet, the cards of the range (two thirds) beside the report of the selected one (one third)
// with its print. The page's holder is its own and closes with it.

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QStringList>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/shift_model.h"
#include "app/presentation/features/shift/widgets/shift_summary_report_widget.h"
#include "app/presentation/kit/list_rows.h"

class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class MainAppBar;
class RangeCalendar;
class ShiftHistoryCubit;
class ThemedLabel;

// A range of days from the picker; none: dismissed.
using DateRangePick =
    std::function<QCoro::Task<std::optional<std::vector<QDate>>>(QWidget*, std::vector<QDate>)>;

// The picker sheet's content: the range calendar from 1 January 1970 to today and the button
// that hands on two dates ("Select dd MMM" for one day, "Select dd MMM - dd MMM").
class SelectDateFilterContentWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SelectDateFilterContentWidget(std::vector<QDate> initial, QWidget* parent = nullptr);
  RangeCalendar* calendar() const { return calendar_; }
  ButtonContainer* selectButton() const { return select_; }
  QString buttonText() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  RangeCalendar* calendar_;
  ThemedLabel* label_;
  ButtonContainer* select_;
};

// "Select Date Range" over the box with the start and end dates; a tap opens the picker, and a
// range handed back reloads the list.
class HeaderDateFilterWidget : public QWidget {
  Q_OBJECT

 public:
  HeaderDateFilterWidget(std::shared_ptr<ShiftHistoryCubit> holder, DateRangePick pick,
                         QWidget* parent = nullptr);
  QWidget* box() const { return box_; }
  QString rangeText() const;
  void open();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  std::shared_ptr<ShiftHistoryCubit> holder_;
  DateRangePick pick_;
  QWidget* box_;
  ThemedLabel* caption_;
  ThemedLabel* range_;
  bool picking_ = false;
};

// The card of a record: orange with white text when selected, white with a thin border
// otherwise; the report's number larger than the rest. The phone's cards (`compact`) stand in one
// column with a rule between them, their number bold, and an empty line takes 16 units.
class ShiftHistoryItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit ShiftHistoryItemDelegate(bool compact, QObject* parent = nullptr);
  static constexpr int SelectedRole = Qt::UserRole + 40;
  static QFont numberFont(bool compact);
  // A card's height with the 20 between cards.
  static int cellHeight(bool compact);
  bool compact() const { return compact_; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  bool compact_;
};

using ShiftHistoryModel = RecordListModel<ShiftClockInOutHistory>;

// A spinner while loading, the empty picture without records, else the cards two by two.
class ShiftHistoryListWidget : public QWidget {
  Q_OBJECT

 public:
  ShiftHistoryListWidget(std::shared_ptr<ShiftHistoryCubit> holder, QWidget* parent = nullptr);
  QListView* view() const { return view_; }
  ShiftHistoryModel* model() const { return model_; }
  // Shown now: "spinner", "empty" or "cards".
  QString shown() const;
  // A card's lines, as painted; on a phone an empty line stands for a missing check-out.
  static QStringList cardLines(const ShiftClockInOutHistory& record, bool compact = false);
  // Selects the record of a row unless it is selected already or has no id.
  void choose(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render();

  std::shared_ptr<ShiftHistoryCubit> holder_;
  QStackedWidget* stack_;
  QListView* view_;
  ShiftHistoryModel* model_;
};

// The selected record's report: bars while it loads, the empty picture without one, else the
// card with "Print summary".
class ShiftHistoryReportWidget : public QWidget {
  Q_OBJECT

 public:
  ShiftHistoryReportWidget(std::shared_ptr<ShiftHistoryCubit> holder,
                           std::function<QString()> shopName, SummaryPrintDeps print,
                           QWidget* parent = nullptr);
  // "title value" per line, as read.
  QStringList lineTexts() const;
  QString shown() const;  // "loading", "empty" or "report"
  ButtonContainer* printButton() const { return print_; }
  void printSummary();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  std::shared_ptr<ShiftHistoryCubit> holder_;
  std::function<QString()> shopName_;
  SummaryPrintDeps printDeps_;
  QStackedWidget* stack_;
  QWidget* lines_;
  QVBoxLayout* column_;
  ButtonContainer* print_;
  bool printing_ = false;
};

struct ShiftHistoryPageDeps {
  std::shared_ptr<ShiftHistoryCubit> holder;  // the page's; closed with it
  std::function<QString()> shopName;
  SummaryPrintDeps print;
  DateRangePick pick;  // none: the picker sheet
};

class ShiftHistoryScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ShiftHistoryScreen(ShiftHistoryPageDeps deps, QWidget* parent = nullptr);
  ~ShiftHistoryScreen() override;
  HeaderDateFilterWidget* dateFilter() const { return filter_; }
  ShiftHistoryListWidget* list() const { return list_; }
  ShiftHistoryReportWidget* report() const { return report_; }

 private:
  ShiftHistoryPageDeps deps_;
  HeaderDateFilterWidget* filter_;
  ShiftHistoryListWidget* list_;
  ShiftHistoryReportWidget* report_;
};

// "/history" on a phone: the app bar "Clock In/Out History" with its back, the range without its
// caption, and the records in one column; a tap selects one. No report beside them.
class ShiftHistoryMobileScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ShiftHistoryMobileScreen(ShiftHistoryPageDeps deps, QWidget* parent = nullptr);
  ~ShiftHistoryMobileScreen() override;
  MainAppBar* appBar() const { return appBar_; }
  HeaderDateFilterWidget* dateFilter() const { return filter_; }
  ShiftHistoryListWidget* list() const { return list_; }

 private:
  ShiftHistoryPageDeps deps_;
  MainAppBar* appBar_;
  HeaderDateFilterWidget* filter_;
  ShiftHistoryListWidget* list_;
};

namespace ShiftManagementModal {
// The picker sheet titled "Select Date Range", starting at [start, end].
QCoro::Task<std::optional<std::vector<QDate>>> showSelectDateFilterModal(
    QWidget* context, std::vector<QDate> initial);
}  // namespace ShiftManagementModal

}  // namespace zelmora
