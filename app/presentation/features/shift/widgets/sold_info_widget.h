#pragma once

// Shift management's sold-info card: the products sold by category with the items' total, the
// add-ons sold, and the stock, one at a time above a tab bar; all three stay alive. The
// products and add-ons are models painted by delegates.

#include <QtCore/QString>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/presentation/features/shift/shift_types.h"
#include "app/presentation/kit/list_rows.h"

class QLabel;
class QStackedWidget;

namespace zelmora {

class ShiftManagementCubit;
class StockManagementWidget;
class TabPrimaryWidget;
class ThemedLabel;
class TimerScheduler;
struct ShiftCategory;
struct ShiftProduct;

// One painted line: a category's name over its products, or one sold product or add-on.
struct SoldRow {
  enum class Kind { category, product };
  Kind kind = Kind::product;
  QString id;
  QString name;
  std::int64_t quantity = 0;

  bool operator==(const SoldRow&) const = default;
  QString quantityText() const;  // "x" and the quantity
};

// A category without products gives no lines; a missing name or quantity reads "" or 0.
std::vector<SoldRow> soldRowsOf(const std::vector<ShiftCategory>& categories);
std::vector<SoldRow> soldRowsOf(const std::vector<ShiftProduct>& toppings);

using SoldRowModel = RecordListModel<SoldRow>;
SoldRowModel* makeSoldRowModel(QObject* parent);

// Paints a category's name, or a light tile with the name and a white square of "x"+quantity.
class SoldRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kSquare = 48;  // .w
  static constexpr double kGap = 6;      // .w below each line
  // Tiles of a grid (the add-ons): names on up to two lines, no gap below.
  explicit SoldRowDelegate(bool tiles, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  bool tiles_;
};

// The pieces of the sold lists, the shift screen's too: six placeholder tiles, the empty-cart
// picture, a list of painted rows (a two-column grid of tiles 3.2 times as wide as high, 16
// between columns and 12 between rows, when `tiles`) and the grid's fit to the list's width.
QWidget* makeSoldPlaceholders(QWidget* parent);
QLabel* makeSoldEmptyPicture(QWidget* parent);
QListView* makeSoldList(bool tiles, SoldRowModel*& model, QWidget* parent);
void fitSoldTiles(QListView* list);

// A tab's body: six placeholder tiles while loading, the empty picture, or the list.
class SoldListWidget : public QWidget {
  Q_OBJECT

 public:
  SoldListWidget(SoldType type, std::shared_ptr<ShiftManagementCubit> holder,
                 QWidget* parent = nullptr);

  QListView* list() const { return list_; }
  QWidget* placeholders() const { return placeholders_; }
  QLabel* emptyPicture() const { return empty_; }
  ThemedLabel* badge() const { return badge_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void fitGrid();

  SoldType type_;
  std::shared_ptr<ShiftManagementCubit> holder_;
  QWidget* placeholders_;
  QLabel* empty_;
  QWidget* header_ = nullptr;
  ThemedLabel* title_ = nullptr;
  ThemedLabel* badge_ = nullptr;
  QListView* list_;
  SoldRowModel* model_;
};

class SoldInfoWidget : public QWidget {
  Q_OBJECT

 public:
  SoldInfoWidget(std::shared_ptr<ShiftManagementCubit> holder,
                 std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);

  SoldType selected() const { return selected_; }
  TabPrimaryWidget* tabs() const { return tabs_; }
  SoldListWidget* products() const { return products_; }
  SoldListWidget* toppings() const { return toppings_; }
  StockManagementWidget* stock() const { return stock_; }
  // The tab with this id ("0", "1", "2").
  void select(const QString& id);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  SoldType selected_ = SoldType::item;
  QStackedWidget* pages_;
  SoldListWidget* products_;
  SoldListWidget* toppings_;
  StockManagementWidget* stock_;
  TabPrimaryWidget* tabs_;
};

}  // namespace zelmora
