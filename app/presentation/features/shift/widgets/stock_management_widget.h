#pragma once

// The open shift's stock: "Start stock" over "Current stock", one row per ingredient with its
// name, a unit picker and the quantity in the chosen unit. Both shift holders show it through a
// StockSource. A panel shows 10 rows until "More"; the rows are a model painted by a delegate,
// whose one control, the measure cell, opens the ingredient's units. A unit chosen is written
// into the holder's stock-print row of the ingredient without a state, so a row made again
// (after "Less" and "More") keeps it, and the holder's next load drops it.

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/recipe.h"
#include "app/data/models/shift_model.h"
#include "app/presentation/kit/list_rows.h"

class QLabel;
class QMenu;
class QScrollArea;

namespace zelmora {

class ShiftCubit;
class ShiftManagementCubit;
class ShowMoreWidget;
class ThemedLabel;
class TimedAnimation;
class TimerScheduler;

// What the view reads and writes of a shift holder.
class StockSource {
 public:
  virtual ~StockSource() = default;
  virtual bool loading() const = 0;
  // The held shift's stock log; none without a shift or a log.
  virtual std::optional<StockLog> stockLog() const = 0;
  virtual const std::vector<IngredientStockToPrint>& stockPrint() const = 0;
  // In place, publishing nothing.
  virtual void replaceStockPrintRow(std::size_t index, IngredientStockToPrint row) = 0;
  // `changed` after every state the holder publishes, while `context` lives.
  virtual void listen(QObject* context, std::function<void()> changed) = 0;
};

std::shared_ptr<StockSource> stockSourceOf(std::shared_ptr<ShiftCubit> holder);
std::shared_ptr<StockSource> stockSourceOf(std::shared_ptr<ShiftManagementCubit> holder);

// One row as shown: the ingredient (shared, so a row copies cheaply), the picked detail and the
// quantity shown.
struct StockRow {
  std::shared_ptr<const IngredientStock> ingredient;
  std::optional<std::size_t> selected;  // into the ingredient's details
  double quantity = 0;

  bool operator==(const StockRow&) const = default;
  const std::vector<StockDetail>& details() const;
  QString name() const;
  QString unitName() const;  // empty without a pick
  QString quantityText() const;
};

// A row made for its panel: the quantity and unit of the ingredient's stock-print row (the
// current or the start side), else the first detail's amount and no unit; the pick is the
// detail of that unit, the first without a unit, none when nothing matches.
StockRow stockRowOf(std::shared_ptr<const IngredientStock> ingredient, bool isCurrent,
                    const std::vector<IngredientStockToPrint>& stockPrint);
// Picks detail `index` on `row`: nothing when its unit code is the current pick's; else the
// quantity becomes its amount (0 when absent) and the ingredient's stock-print row, when there
// is one, takes the unit and the amount on its side. True when the row changed.
bool chooseStockUnit(StockRow& row, std::size_t index, bool isCurrent, StockSource& source);

enum StockRole { StockUnitRole = Qt::UserRole + 20, StockQuantityRole };

using StockItemModel = RecordListModel<StockRow>;
StockItemModel* makeStockItemModel(QObject* parent);

// The column weights of the header, the rows and the placeholders.
inline constexpr std::array<int, 3> kStockColumnFlex{4, 3, 2};
inline constexpr std::array<int, 3> kMobileStockColumnFlex{7, 5, 4};
// The weights of the layout in use.
const std::array<int, 3>& stockColumnFlex();
inline const QString kStockMeasureControl = QStringLiteral("measure");

class StockItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 54;        // .w
  static constexpr double kMobileRowHeight = 48;  // .w, on a phone
  static constexpr double kGap = 8;               // .w below each row
  static constexpr double kPadding = 12;          // .w, also the header's
  static constexpr double kSpacing = 8;           // .w between cells

  using OnMeasure = std::function<void(int row)>;
  explicit StockItemDelegate(QObject* parent = nullptr);
  void setOnMeasure(OnMeasure onMeasure) { onMeasure_ = std::move(onMeasure); }

  // The three cells of a row's rectangle.
  static std::array<QRect, 3> cells(const QRect& row);
  // The measure control's face in a row's rectangle.
  static QRect measureRect(const QRect& row);
  // The control at `point` of a row's rectangle, or the empty text.
  static QString controlAt(const QRect& row, QPoint point);
  static int rowPitch();
  // A row's face (and a placeholder box) in pixels, in the layout in use.
  static int rowHeight();

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  OnMeasure onMeasure_;
};

// A panel's rows at their full height (the view scrolls, not the list). Tab stops on the list,
// the arrows move between rows, Return or Space opens the current row's unit menu.
class StockItemList : public QListView {
  Q_OBJECT

 public:
  // A unit picked in a row's menu: the row and the detail's index.
  using OnPick = std::function<void(int row, std::size_t detail)>;
  explicit StockItemList(OnPick onPick, QWidget* parent = nullptr);

  StockItemModel* rows() const { return model_; }
  void setRows(std::shared_ptr<const std::vector<StockRow>> rows);
  QRect rowRect(int row) const { return visualRect(model_->index(row)); }
  // The centre of a row's measure control in the viewport.
  QPoint measureCentre(int row) const;
  // Opens a row's unit menu under its measure cell; the open menu, none after it closed.
  QMenu* openUnitMenu(int row);
  QMenu* unitMenu() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  StockItemModel* model_;
  StockItemDelegate* delegate_;
  OnPick onPick_;
  QPointer<QWidget> menu_;
};

// One titled panel: the header, then three placeholder rows while loading, the empty picture
// for an empty list, or the rows (10 until "More").
class StockPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::size_t kCollapsedRows = 10;
  static constexpr int kPlaceholderRows = 3;

  StockPanel(bool isCurrent, std::shared_ptr<StockSource> source, std::function<void()> onResized,
             QWidget* parent = nullptr);

  void showLoading();
  // `fresh`: rows made again from the stock-print rows, collapsed; else only when the list
  // differs from the one shown.
  void showStock(std::vector<IngredientStock> stock, bool fresh);
  // "More" / "Less".
  void toggleAll();
  // Detail `detail` picked in shown row `row`'s unit menu.
  void pickUnit(int row, std::size_t detail);

  bool isCurrent() const { return isCurrent_; }
  bool expanded() const { return expanded_; }
  StockItemList* list() const { return list_; }
  ShowMoreWidget* showMore() const { return showMore_; }
  const std::vector<StockRow>& shownRows() const;
  void retranslate();

 private:
  void fill();

  bool isCurrent_;
  std::shared_ptr<StockSource> source_;
  std::function<void()> onResized_;
  std::vector<std::shared_ptr<const IngredientStock>> stock_;
  bool expanded_ = false;
  ThemedLabel* title_;
  std::array<ThemedLabel*, 3> headers_{};
  QWidget* placeholders_;
  QLabel* empty_;
  StockItemList* list_;
  ShowMoreWidget* showMore_;
};

class StockManagementWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kResizeMs = 400;

  // `timers` none: Qt timers.
  explicit StockManagementWidget(std::shared_ptr<StockSource> source,
                                 std::shared_ptr<TimerScheduler> timers = {},
                                 QWidget* parent = nullptr);
  ~StockManagementWidget() override;

  StockPanel* startPanel() const { return start_; }
  StockPanel* currentPanel() const { return current_; }
  QLabel* emptyPicture() const { return empty_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The panels' box: its height follows theirs over kResizeMs.
  QWidget* panelsBox() const { return box_; }
  bool resizing() const;

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Mode { none, loading, panels, empty };
  void render();
  void refit(bool animate);
  void placePanels();

  std::shared_ptr<StockSource> source_;
  std::shared_ptr<TimerScheduler> timers_;
  Mode mode_ = Mode::none;
  QScrollArea* scroll_;
  QWidget* box_;
  QWidget* column_;
  StockPanel* start_;
  StockPanel* current_;
  QLabel* empty_;
  std::unique_ptr<TimedAnimation> resize_;
  int fromHeight_ = 0;
  int toHeight_ = 0;
};

}  // namespace zelmora
