#pragma once

// The request editor's material area: the picker (a header with the scan and search modes, the
// scan row or the search list) and the line column, in one of three placements. Every code read
// (a barcode reader's keys, the scan field's submit, the camera sheet) goes to `onSkuScanned`:
// a line of that SKU gets one more, else the material of that SKU is added.

#include <QCoro/QCoroTask>
#include <QtCore/QSet>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"
#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/inventory/inventory_util.h"
#include "app/presentation/features/inventory/inbound/bloc/request_material_picker_rules.h"
#include "app/presentation/kit/list_rows.h"

class QListView;
class QStackedLayout;

namespace zelmora {

class BarcodeFrameSource;
class BarcodeKeyboardListener;
class CustomTextFormField;
class InkwellWidget;
class RequestInboundEditBloc;
class SvgIcon;
class ThemedLabel;
class TimedAnimation;
struct RequestInboundEditState;

namespace request_form {

class TransactionIngredientColumn;

enum class RequestInboundMaterialDisplayMode { full, pickerOnly, scannerWithList };
enum class RequestInboundMaterialInitialMode { scan, search };
enum class Mode { scan, search };

// A square icon button filled with its colour while active (the change takes 180 ms), grey
// otherwise; a tap calls it also when active.
class ModeButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kChangeMs = 180;

  ModeButton(const QString& icon, QRgb activeColor, std::function<void()> onTap,
             std::shared_ptr<TimerScheduler> timers, QWidget* parent = nullptr);
  void setActive(bool active);
  bool isActive() const { return active_; }
  // 0 grey to 1 filled, as drawn now.
  double fill() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString icon_;
  QRgb activeColor_;
  bool active_ = false;
  TimedAnimation* animation_;
};

// "Material" with the candidates' count, the two mode buttons and the arrow.
class InlineHeader : public QWidget {
  Q_OBJECT

 public:
  InlineHeader(std::function<void(Mode)> onMode, std::function<void()> onToggle,
               std::shared_ptr<TimerScheduler> timers, QWidget* parent = nullptr);
  void setValues(int candidates, Mode mode, bool expanded);

  ThemedLabel* badge() const { return badge_; }
  ModeButton* scanButton() const { return scan_; }
  ModeButton* searchButton() const { return search_; }
  InkwellWidget* arrow() const { return arrow_; }
  bool arrowUp() const { return arrowUp_; }

 private:
  ThemedLabel* badge_;
  ModeButton* scan_;
  ModeButton* search_;
  InkwellWidget* arrow_;
  SvgIcon* arrowIcon_;
  bool arrowUp_ = true;
};

// The scan row: the field a reader types into (Return submits it), the camera button and,
// when given a list action, the list button with the candidates' count.
class ScanPanel : public QWidget {
  Q_OBJECT

 public:
  ScanPanel(std::function<void(const QString&)> onSubmit, std::function<void()> onCamera,
            std::function<void()> onList, QWidget* parent = nullptr);
  void setCount(int count);

  CustomTextFormField* field() const { return field_; }
  InkwellWidget* cameraButton() const { return camera_; }
  InkwellWidget* listButton() const { return list_; }
  ThemedLabel* listBadge() const { return badge_; }

 protected:
  // Return in the field submits its code and goes no further: a scanner's Enter saves no form.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QString&)> onSubmit_;
  CustomTextFormField* field_;
  InkwellWidget* camera_;
  InkwellWidget* list_ = nullptr;
  ThemedLabel* badge_ = nullptr;
};

// One candidate of the search list as its tile draws it.
struct PickerRow {
  IngredientModel material;
  bool chosen = false;
  std::optional<double> inStock;  // only for a warehouse source with a stock record
  bool operator==(const PickerRow&) const = default;
};

struct PickerTileTexts {
  QString name;
  QString sku;    // empty: no SKU line
  QString stock;  // "Stock: <qty>", empty: no stock line
};
PickerTileTexts pickerTileTexts(const PickerRow& row);

using PickerRowModel = RecordListModel<PickerRow>;

// The tile: check mark, name (bold when chosen), SKU line, stock line, plus or minus.
class IngredientPickerTileDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kTileHeight = 68;
  using QStyledItemDelegate::QStyledItemDelegate;
  // How chosen a tile looks now, 0 to 1 (its face and border change over a short time); none:
  // as the row says.
  std::function<double(const PickerRow& row)> chosenShown;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

// The search field, the count line and the tiles; a tap or Return/Space toggles a tile.
class SearchPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTileChangeMs = 150;

  SearchPanel(std::function<void(const QString&)> onSearch,
              std::function<void(const QString& id, bool chosen)> onTap,
              std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);
  void setRows(std::shared_ptr<const std::vector<PickerRow>> rows);
  // 0 (plain) to 1 (chosen): how the material's tile is drawn now.
  double chosenShown(const QString& id) const;

  CustomTextFormField* field() const { return field_; }
  ThemedLabel* countLine() const { return count_; }
  QListView* list() const { return list_; }
  ThemedLabel* emptyLabel() const { return empty_; }
  PickerRowModel* model() const { return model_; }
  // Toggles the tile at `row` as a tap does.
  void tap(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitList();

  std::function<void(const QString&, bool)> onTap_;
  std::shared_ptr<TimerScheduler> timers_;
  // Each material's chosen flag as last shown, and the tiles changing now (towards chosen or
  // not).
  std::map<QString, bool> chosen_;
  std::map<QString, TimedAnimation*> changing_;
  std::map<QString, double> shown_;
  CustomTextFormField* field_;
  ThemedLabel* count_;
  QListView* list_;
  ThemedLabel* empty_;
  PickerRowModel* model_;
};

struct MaterialListOptions {
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  // The camera of the scanner sheet; none: the machine's camera.
  std::function<std::unique_ptr<BarcodeFrameSource>()> cameraSource;
};

class RequestInboundMaterialListWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFadeMs = 220;

  RequestInboundMaterialListWidget(std::shared_ptr<RequestInboundEditBloc> bloc,
                                   RequestInboundMaterialDisplayMode displayMode,
                                   RequestInboundMaterialInitialMode initialMode,
                                   std::function<void()> openPicker = {},
                                   MaterialListOptions options = {}, QWidget* parent = nullptr);
  ~RequestInboundMaterialListWidget() override;

  Mode mode() const { return mode_; }
  bool isExpanded() const { return expanded_; }
  RequestInboundMaterialDisplayMode displayMode() const { return displayMode_; }

  void toggleMode(Mode mode);
  void toggleExpanded();
  void onSearch(const QString& query);
  void addIngredient(const IngredientModel& material);
  void onSkuScanned(const QString& code);
  QCoro::Task<> openQrScanner();

  // The materials that may be added, and those the search shows now.
  const SharedList<IngredientModel>& available() const { return index_.candidates(); }
  const std::vector<IngredientModel>& filtered() const { return filtered_; }

  InlineHeader* header() const { return header_; }
  ScanPanel* scanPanel() const;
  SearchPanel* searchPanel() const { return searchPanel_; }
  TransactionIngredientColumn* lines() const { return lines_; }
  BarcodeKeyboardListener* listener() const { return listener_; }

 private:
  void render(const RequestInboundEditState& state);
  void showPanel();
  void refreshSearchRows();

  std::shared_ptr<RequestInboundEditBloc> bloc_;
  RequestInboundMaterialDisplayMode displayMode_;
  std::function<void()> openPicker_;
  MaterialListOptions options_;
  Mode mode_;
  bool expanded_ = true;
  MaterialPickerIndex index_;
  const void* indexKey_[2] = {nullptr, nullptr};
  std::optional<inventory::TransactionTypeEnum> indexType_;
  bool indexNew_ = true;
  std::vector<IngredientModel> filtered_;
  QSet<QString> addedIds_;
  bool isFormWarehouse_ = false;
  IngredientTransactionMap stock_;
  BarcodeKeyboardListener* listener_ = nullptr;
  InlineHeader* header_ = nullptr;
  QWidget* panelBox_ = nullptr;
  ScanPanel* pickerScan_ = nullptr;  // the scan row of the picker column
  ScanPanel* barScan_ = nullptr;     // the scan bar above the lines
  SearchPanel* searchPanel_ = nullptr;
  TransactionIngredientColumn* lines_ = nullptr;
};

}  // namespace request_form
}  // namespace zelmora
