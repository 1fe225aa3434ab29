#pragma once

// The wide catalogue grid's tiles, painted rather than built: a product list of tens of
// thousands of items keeps one model row per item and paints only the tiles in view. A tile is
// a light-grey card 0.76 as wide as high: the picture square (or the item's plain colour when the
// shop shows colours), the type label at its top-left, the manager's visibility badge at its
// top-right, the name, the price and the struck price before discount. Unavailable items are
// painted at half opacity.

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"
#include "app/presentation/kit/list_rows.h"

namespace zelmora {

// One grid row: the product it points at lives in the list the grid holds.
struct ProductTileRow {
  const Product* product = nullptr;
  bool operator==(const ProductTileRow& other) const {
    return product == other.product || (product && other.product && *product == *other.product);
  }
};
using ProductTileModel = RecordListModel<ProductTileRow>;

// The badge colours, by visibility.
inline constexpr QRgb kBadgeVisible = 0xFF13CE66;
inline constexpr QRgb kBadgeUnavailable = 0xFFEE6227;
inline constexpr QRgb kBadgeHidden = 0xFFF33335;
inline constexpr QRgb kTileFace = 0xFFF4F5F5;
// The type label's faces: the design's orange and slate, opaque enough for white text.
inline constexpr QRgb kTypeBillable = 0xEBB0440F;
inline constexpr QRgb kTypeBundle = 0xE622313F;

struct TileBadge {
  enum class Icon { openEye, crossedEye, outlinedCrossedEye };
  Icon icon;
  QRgb color;
};
// The badge a manager sees for `visibility` (none counts as visible).
TileBadge tileBadge(std::optional<ItemVisibilityEnum> visibility);
// The type label's text and face; none for types without a label.
struct TileTypeLabel {
  QString text;
  QRgb face;
};
std::optional<TileTypeLabel> tileTypeLabel(ProductType type);

// Where the parts of a tile go inside its cell.
struct TileGeometry {
  QRectF card;
  QRectF picture;
  QRectF badge;
  QRectF typeLabel;
  QRectF name;
  QRectF prices;
  static TileGeometry of(const QRectF& cell, double gap, bool larger);
};

// What a tile says, computed from the item and the session (prices are cents).
struct TileTexts {
  QString name;
  QString price;
  std::optional<QString> struckPrice;
  static TileTexts of(const Product& product, const PriceSession& session);
};

// The name as drawn in `box`: at most `maxLines` lines (fewer when the box is shorter), the last
// one cut with an ellipsis.
QStringList tileNameLines(const QString& text, const QFont& font, const QRectF& box, int maxLines);

class TileImages;
// The parts every catalogue tile paints alike: the picture (or the placeholder while it loads),
// the type label and the manager's visibility badge.
void paintTilePicture(QPainter& p, TileImages& images, const QString& address, const QString& id,
                      const QRectF& box);
void paintTypeLabel(QPainter& p, const QRectF& box, const TileTypeLabel& label, double fontSize);
void paintTileBadge(QPainter& p, const QRectF& box, std::optional<ItemVisibilityEnum> visibility);

// Pictures for the tiles: never waits, asks the image cache once per address and tells which
// products' tiles to repaint when a picture arrives (or fails and stays the placeholder).
class TileImages {
 public:
  TileImages();
  ~TileImages();
  // The loaded picture; none while loading, after a failure or for an empty address (a load
  // starts on the first ask).
  const QImage* image(const QString& address, const QString& productId);
  std::function<void(const QSet<QString>& productIds)> onLoaded;

  // What the loads in flight share with the owner (the owner may go first).
  struct State;

 private:
  std::shared_ptr<State> state_;
};

class ProductTileDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit ProductTileDelegate(QObject* parent = nullptr);

  void setRows(const ProductTileModel* model) { model_ = model; }
  void setLarger(bool larger) { larger_ = larger; }
  void setManager(bool manager) { manager_ = manager; }
  void setColorMode(bool colorMode) { colorMode_ = colorMode; }
  void setSession(PriceSession session) { session_ = std::move(session); }
  void setCellSize(QSize size) { cell_ = size; }
  bool larger() const { return larger_; }
  bool manager() const { return manager_; }
  int nameLines() const { return larger_ ? 4 : 2; }
  double gap() const;
  TileImages& images() { return images_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The product of a row (none for a row out of range).
  const Product* productAt(const QModelIndex& index) const;
  // The name's lines on the tile in `cell`.
  QStringList nameLinesIn(const Product& product, const QRectF& cell) const;
  // The badge's rectangle of the tile in `cell`, when the badge shows (a manager's tile).
  std::optional<QRectF> badgeRect(const QRectF& cell) const;

 private:
  const ProductTileModel* model_ = nullptr;
  mutable TileImages images_;
  PriceSession session_;
  QSize cell_{160, 210};
  bool larger_ = false;
  bool manager_ = false;
  bool colorMode_ = false;
};

}  // namespace zelmora
