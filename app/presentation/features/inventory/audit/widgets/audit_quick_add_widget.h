#pragma once

// The panel that adds materials to a list another screen owns: the scan row (reader, typed
// SKU, camera), and the search over the candidates by name or SKU with a tile per candidate
// that picks or removes it. It holds no list of its own: the owner passes the candidates and
// the chosen ids again after each pick or removal (update()).

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/audit_models.h"
#include "app/presentation/features/inventory/audit/bloc/audit_quick_add_rules.h"
#include "app/presentation/kit/list_rows.h"

class QListView;

namespace zelmora {

class BarcodeFrameSource;
class BarcodeKeyboardListener;
class ButtonContainer;
class CustomTextFormField;
class FadeReveal;
class ScanPanel;
class SvgIcon;
class ThemedLabel;
class TimedAnimation;
class TimerScheduler;

struct QuickAddTileRow {
  const IngredientQuantityModel* line = nullptr;
  QString id;
  bool chosen = false;
  bool operator==(const QuickAddTileRow&) const = default;
};
using QuickAddTileModel = RecordListModel<QuickAddTileRow>;

struct AuditQuickAddOptions {
  SharedList<IngredientQuantityModel> ingredientQuantities;
  QSet<QString> selectedIngredientIds;
  std::function<void(const QString&)> onSelectIngredient;
  std::function<void(const QString&)> onRemoveIngredient;
  bool showSearchPanel = true;
  std::function<void()> onOpenIngredientList;  // none: no list button
  // The scanner sheet's frames; none: the camera.
  std::function<std::unique_ptr<BarcodeFrameSource>()> frameSource;
  std::shared_ptr<TimerScheduler> timers;  // the panel's animations; none: Qt timers
};

class AuditQuickAddWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kTileHeight = 64;      // .w
  static constexpr double kTileGap = 6;          // .w
  static constexpr double kListMaxHeight = 260;  // .w
  static constexpr std::chrono::milliseconds kToggleColour{180};
  static constexpr std::chrono::milliseconds kSearchFade{220};
  static constexpr std::chrono::milliseconds kTileFade{150};

  explicit AuditQuickAddWidget(AuditQuickAddOptions options, QWidget* parent = nullptr);
  ~AuditQuickAddWidget() override;

  // The owner's rebuild. Another candidate list object empties the search and shows all of it.
  void update(SharedList<IngredientQuantityModel> candidates, QSet<QString> selectedIds);
  void onSkuScanned(const QString& code);
  void onSearch(const QString& text);
  void setSearchExpanded(bool expanded);
  // Off: reader bursts outside a text input are left to another panel (one open over this).
  void setScanning(bool on) { scanning_ = on; }
  bool searchExpanded() const { return expanded_; }
  // Picks or removes the candidate shown at `row` of the tiles.
  void toggleTile(int row);

  ScanPanel* scanPanel() const { return scan_; }
  BarcodeKeyboardListener* listener() const { return listener_; }
  QWidget* header() const { return header_; }
  ThemedLabel* candidateBadge() const { return candidateBadge_; }
  ButtonContainer* searchToggle() const { return searchToggle_; }
  ButtonContainer* arrowToggle() const { return arrowToggle_; }
  QWidget* searchPanel() const { return searchPanel_; }
  CustomTextFormField* searchField() const { return search_; }
  ThemedLabel* countLine() const { return count_; }
  ThemedLabel* emptyLine() const { return empty_; }
  QListView* tiles() const { return tiles_; }
  QuickAddTileModel* tileModel() const { return model_; }
  FadeReveal* searchReveal() const { return searchReveal_; }
  // The search toggle's face now: grey folded, orange open, blended while it changes.
  QColor searchToggleColour() const;
  // How far the tile at `row` is drawn chosen: 0 plain, 1 chosen, between while it changes.
  double tileMixAt(int row) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void showTiles();
  double tileMix(const QuickAddTileRow& row) const;
  void restyleToggles();
  void retranslate();

  AuditQuickAddOptions options_;
  QuickAddIndex index_;
  std::vector<int> filtered_;
  bool expanded_ = true;
  bool scanning_ = true;
  BarcodeKeyboardListener* listener_ = nullptr;
  ScanPanel* scan_ = nullptr;
  QWidget* header_ = nullptr;
  ThemedLabel* title_ = nullptr;
  ThemedLabel* candidateBadge_ = nullptr;
  ButtonContainer* searchToggle_ = nullptr;
  ButtonContainer* arrowToggle_ = nullptr;
  QWidget* searchFace_ = nullptr;
  SvgIcon* searchGlyph_ = nullptr;
  SvgIcon* arrowGlyph_ = nullptr;
  QWidget* searchPanel_ = nullptr;
  CustomTextFormField* search_ = nullptr;
  ThemedLabel* count_ = nullptr;
  ThemedLabel* empty_ = nullptr;
  QListView* tiles_ = nullptr;
  QuickAddTileModel* model_ = nullptr;
  TimedAnimation* toggleColour_ = nullptr;
  FadeReveal* searchReveal_ = nullptr;
  // The tiles' chosen faces: the state each shown tile was last drawn in, and where each
  // changing one started from.
  TimedAnimation* tileFade_ = nullptr;
  QHash<QString, bool> drawnChosen_;
  QHash<QString, double> tileFrom_;
};

}  // namespace zelmora
