#pragma once

// The painted tiles of the menu-based wide catalogue: menu tiles and chips, category tiles and
// chips, and the product tile. Each delegate paints the entrance of its tile from the view's
// one EntranceClock. Non-visible menus and unavailable categories and products are painted at
// half opacity; the views keep them inert (products stay open to managers).

#include <QtCore/QRectF>
#include <QtWidgets/QStyledItemDelegate>

#include <optional>

#include "app/data/models/category.h"
#include "app/data/models/product.h"
#include "app/presentation/features/catalogue/widgets/menu/entrance_clock.h"
#include "app/presentation/features/catalogue/widgets/product_tile_delegate.h"
#include "app/presentation/kit/list_rows.h"

namespace zelmora {

using MenuTileModel = RecordListModel<HomeMenu>;
using CategoryTileModel = RecordListModel<Category>;

// The design's orange of selections and of the shimmer; text and outlines take the theme's
// deeper primary, which reads at 4.5:1 on the light faces.
inline constexpr QRgb kMenuOrange = 0xFFFB7331;
inline constexpr QRgb kMenuPanel = 0xFFFFF2EB;      // the product panel and selected pills
inline constexpr QRgb kProductBorder = 0xFFFDC7AD;  // the product tile's edge
inline constexpr QRgb kChipFace = 0xFFF4F5F5;       // grey chips and tiles
inline constexpr QRgb kChipOutline = 0xFFD3D6D9;
inline constexpr QRgb kTileBorder = 0xFFE3E5E8;  // the thin grey edge of menu tiles

// The colour of a catalogue colour text, or `fallback` when the text is not a colour.
QColor tileFace(const std::optional<QString>& colorText, QColor fallback);
// Dark text, or white on faces too dark for it: whichever reads better.
QColor inkOn(const QColor& face);

bool isInert(const HomeMenu& menu);      // not visible
bool isInert(const Category& category);  // unavailable

// What every tile delegate here shares: the cell size, the image mode and the entrance clock.
class MenuCatalogueDelegate : public QStyledItemDelegate {
 public:
  explicit MenuCatalogueDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  void setCellSize(QSize size) { cell_ = size; }
  QSize cellSize() const { return cell_; }
  void setShowImage(bool show) { showImage_ = show; }
  bool showImage() const { return showImage_; }
  void setClock(const EntranceClock* clock) { clock_ = clock; }
  const EntranceClock* clock() const { return clock_; }
  TileImages& images() const { return images_; }
  double gap() const;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return cell_; }

 protected:
  double opacityAt(int index) const { return clock_ ? clock_->opacity(index) : 1.0; }
  double slideAt(int index) const { return clock_ ? clock_->slide(index) : 1.0; }

  QSize cell_{160, 160};
  bool showImage_ = true;
  const EntranceClock* clock_ = nullptr;
  mutable TileImages images_;
};

// A square tile of the menu grid: the picture (with a small margin) and the name under it, or
// the menu's own colour and its name on up to two lines. Enters sliding from 50 pixels left.
class MenuTileDelegate : public MenuCatalogueDelegate {
 public:
  using MenuCatalogueDelegate::MenuCatalogueDelegate;
  void setRows(const MenuTileModel* rows) { rows_ = rows; }
  const HomeMenu* menuAt(const QModelIndex& index) const;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  const MenuTileModel* rows_ = nullptr;
};

// A menu chip of the strip: a pill with its name, orange with the return icon when selected.
// A chip selected when shown gets one orange shimmer sweep (1,200 ms). Enters sliding down
// from 20 pixels above.
class MenuChipDelegate : public MenuCatalogueDelegate {
 public:
  static constexpr std::chrono::milliseconds kShimmer{1200};
  static constexpr double kHeight = 48;  // .w
  using MenuCatalogueDelegate::MenuCatalogueDelegate;
  void setRows(const MenuTileModel* rows) { rows_ = rows; }
  void setSelectedId(std::optional<QString> id) { selected_ = std::move(id); }
  bool isSelected(const HomeMenu& menu) const;
  const HomeMenu* menuAt(const QModelIndex& index) const;
  // The chip's size for this menu.
  QSize chipSize(const HomeMenu& menu) const;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  // Where the shimmer band stands across the chip (0 to 1); none when it does not show.
  std::optional<double> shimmerAt(int index) const;

 private:
  const MenuTileModel* rows_ = nullptr;
  std::optional<QString> selected_;
};

// A square tile of the category grid: the picture covering it and the name under it, or the
// category's colour and its name on up to two lines. Enters sliding from 50 pixels left, then
// grows to 1.02.
class CategoryTileDelegate : public MenuCatalogueDelegate {
 public:
  using MenuCatalogueDelegate::MenuCatalogueDelegate;
  void setRows(const CategoryTileModel* rows) { rows_ = rows; }
  const Category* categoryAt(const QModelIndex& index) const;
  double scaleAt(int index) const;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  const CategoryTileModel* rows_ = nullptr;
};

// A category chip of the strip, twice as wide as high: the picture over the text row in image
// mode (the phone's chip is the text row alone); an orange border and the return icon when
// selected. Enters sliding down from 20 pixels.
class CategoryChipDelegate : public MenuCatalogueDelegate {
 public:
  static constexpr double kHeight = 84;    // .w
  static constexpr int kPhoneHeight = 42;  // logical pixels
  static int height();
  using MenuCatalogueDelegate::MenuCatalogueDelegate;
  void setRows(const CategoryTileModel* rows) { rows_ = rows; }
  void setSelectedId(std::optional<QString> id) { selected_ = std::move(id); }
  bool isSelected(const Category& category) const;
  const Category* categoryAt(const QModelIndex& index) const;
  // The phone's chip is as wide as its name (and the return icon) needs; the wide one is fixed.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  const CategoryTileModel* rows_ = nullptr;
  std::optional<QString> selected_;
};

// Where the parts of a wide product tile go inside its cell.
struct ProductTileV2Geometry {
  QRectF card;
  QRectF picture;  // image mode only
  QRectF typeLabel;
  QRectF badge;
  QRectF name;
  static ProductTileV2Geometry of(const QRectF& cell, double gap, bool isLarge, bool colorMode,
                                  bool phone = false);
};

// The wide product tile: a light-grey card with a light-orange edge; the picture (2:1 when
// large, else 1.375:1) with the type label and the manager's badge, and the bold name under it;
// or the item's colour with its name centred on up to six (large) or four lines. Enters
// sliding up from 30 pixels below.
class ProductTileDelegateV2 : public MenuCatalogueDelegate {
 public:
  using MenuCatalogueDelegate::MenuCatalogueDelegate;
  void setRows(const ProductTileModel* rows) { rows_ = rows; }
  // The phone's tile: a square picture beside the name of up to three lines.
  void setPhone(bool phone) { phone_ = phone; }
  bool isPhone() const { return phone_; }
  void setLarge(bool large) { large_ = large; }
  bool isLarge() const { return large_; }
  void setManager(bool manager) { manager_ = manager; }
  bool manager() const { return manager_; }
  bool colorMode() const { return !showImage_; }
  int nameLines() const { return phone_ ? 3 : colorMode() ? (large_ ? 6 : 4) : 1; }
  const Product* productAt(const QModelIndex& index) const;
  ProductTileV2Geometry geometry(const QRectF& cell) const;
  std::optional<QRectF> badgeRect(const QRectF& cell) const;
  QStringList nameLinesIn(const Product& product, const QRectF& cell) const;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  const ProductTileModel* rows_ = nullptr;
  bool large_ = true;
  bool manager_ = false;
  bool phone_ = false;
};

}  // namespace zelmora
