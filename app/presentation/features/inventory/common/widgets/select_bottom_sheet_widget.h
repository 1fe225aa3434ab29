#pragma once

// The option picker of the inventory pages: a closed field that shows the chosen option's
// label and opens a sheet of labelled options (warehouses, units, statuses, types alike).

#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/basekit/text_controller.h"
#include "app/common/utils/keyed_timers.h"
#include "app/presentation/kit/list_rows.h"

class QListView;

namespace zelmora {

class InkwellWidget;
class SearchInputWidget;
class SvgIcon;
class ThemedLabel;
class TimerScheduler;

// One choice; `value` is compared by equality (an id text, a unit code, an enum's wire text).
// The flag is carried for the callers; the pickers do not read it.
struct SelectOption {
  QString label;
  QVariant value;
  bool flag = false;
  bool operator==(const SelectOption&) const = default;
};

// The label of the first option whose value equals `value`; none for no value or no match.
std::optional<QString> selectedOptionLabel(const std::vector<SelectOption>& options,
                                           const QVariant& value);

// Whether the label, in lower case, contains `query` in lower case: untrimmed and
// accent-sensitive; an empty query keeps every option.
bool selectOptionMatches(const SelectOption& option, const QString& query);

struct SelectBottomSheetOptions {
  QString hintText;
  std::vector<SelectOption> options;
  QVariant value;  // invalid: none chosen
  bool showSearch = false;
  std::optional<QString> searchHint;
  double height = 40;                              // .w
  QMargins fieldPadding = QMargins(16, 0, 16, 0);  // .w
  bool clearable = false;
  // The chosen value; an invalid one when cleared.
  std::function<void(const QVariant&)> onChanged;
};

// The warehouse field of the inventory's forms: searchable, clearable, 48 units tall, showing
// `chosen`; `onChosen` gets the picked id, none once cleared.
SelectBottomSheetOptions warehouseFieldOptions(
    std::vector<SelectOption> warehouses, const std::optional<QString>& chosen,
    std::function<void(std::optional<QString>)> onChosen);

class SelectBottomSheetWidget : public QWidget {
  Q_OBJECT

 public:
  using Options = SelectBottomSheetOptions;
  explicit SelectBottomSheetWidget(Options options, QWidget* parent = nullptr);

  const std::optional<QString>& selectedLabel() const { return selectedLabel_; }
  InkwellWidget* field() const { return field_; }
  ThemedLabel* text() const { return text_; }
  // The close icon while a value is set and the field is clearable.
  InkwellWidget* clearButton() const { return clear_; }
  SvgIcon* arrow() const { return arrow_; }
  bool showsHint() const { return !selectedLabel_.has_value(); }
  // Opens the option sheet as a tap does.
  void open();

 private:
  Options options_;
  std::optional<QString> selectedLabel_;
  InkwellWidget* field_;
  ThemedLabel* text_;
  SvgIcon* arrow_ = nullptr;
  InkwellWidget* clear_ = nullptr;
};

// A row of the option sheet.
struct SelectOptionRow {
  int index = 0;  // in the sheet's whole list: the stable id
  SelectOption option;
  bool selected = false;
  bool operator==(const SelectOptionRow&) const = default;
};

enum SelectOptionRole { SelectOptionSelectedRole = Qt::UserRole + 20 };

class SelectOptionDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 52;  // .w
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

struct SelectOptionBottomContentOptions {
  std::vector<SelectOption> options;
  QVariant selectedValue;
  bool showSearch = false;
  std::optional<QString> searchHint;
  std::function<void(const QVariant&)> onSelected;
  std::shared_ptr<TimerScheduler> timers;  // the search's wait; none: Qt timers
};

// The sheet's body: the search box (a 500 ms wait after the last edit), then the options, the
// chosen one bold and checked. A pick closes the sheet, then reports, the chosen one too.
class SelectOptionBottomContent : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSearchWaitMs = 500;
  using Options = SelectOptionBottomContentOptions;
  using Model = RecordListModel<SelectOptionRow>;
  explicit SelectOptionBottomContent(Options options, QWidget* parent = nullptr);

  SearchInputWidget* search() const { return search_; }
  QListView* list() const { return list_; }
  Model* model() const { return model_; }
  void choose(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyQuery(const QString& query);

  Options options_;
  TextController query_;
  KeyedDebouncer debouncer_;
  SearchInputWidget* search_ = nullptr;
  QListView* list_;
  Model* model_;
  bool chosen_ = false;
};

}  // namespace zelmora
