#pragma once

// The phone sale screen's two sheets:
// - CategoryListBottomContent ("Categories"): one row per category, the selected one bold with a
//   check mark; a tap closes the sheet, then reports the row's category (an unavailable row
//   is dimmed and takes no tap);
// - ProductItemsAddedBottomSheet (titled with the item's name): the active cart's lines of one
//   item, following the cart while open, each an ItemAddedMobileWidget that opens the line for
//   editing, and "Choose again", which configures another line of the item.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_items.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/category.h"
#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"

class QVBoxLayout;

namespace zelmora {

class CartBloc;
class ElidedLabel;
class FocusTapTarget;
class ProductBloc;

class CategoryListBottomContent : public QWidget {
  Q_OBJECT

 public:
  CategoryListBottomContent(SharedList<Category> categories, std::optional<Category> selected,
                            std::function<void(const Category&)> onSelected,
                            QWidget* parent = nullptr);

  std::vector<FocusTapTarget*> rows() const { return rows_; }
  // The row's name label and whether it carries the check mark.
  ElidedLabel* nameOf(int row) const;
  bool checkedAt(int row) const;

 private:
  void choose(const Category& category);

  std::function<void(const Category&)> onSelected_;
  std::vector<FocusTapTarget*> rows_;
  std::vector<ElidedLabel*> names_;
  std::vector<QWidget*> checks_;
};

// The line total and, while the line is discounted, the struck total before the discount.
struct AddedItemPrices {
  QString price;
  std::optional<QString> struck;
  static AddedItemPrices of(const Product& line, const PriceSession& session);
};

// One cart line: picture, "name (quantity)", size, option types, linked groups and the prices.
class ItemAddedMobileWidget : public QWidget {
  Q_OBJECT

 public:
  ItemAddedMobileWidget(const Product& line, const PriceSession& session,
                        std::function<void()> onTap, QWidget* parent = nullptr);
  QString titleText() const;
  QString priceText() const;
  QString struckText() const;  // empty without a struck price
  FocusTapTarget* tapArea() const { return tap_; }

 private:
  FocusTapTarget* tap_;
  ElidedLabel* title_;
  ElidedLabel* price_;
  ElidedLabel* struck_ = nullptr;
};

class ProductItemsAddedBottomSheet : public QWidget {
  Q_OBJECT

 public:
  // `openLine` gets a cart line, `chooseAgain` configures a new one; each replaces the sheet.
  ProductItemsAddedBottomSheet(std::shared_ptr<CartBloc> cart,
                               std::shared_ptr<ProductBloc> products, Product product,
                               std::function<void(const Product& line)> openLine,
                               std::function<void()> chooseAgain, QWidget* parent = nullptr);

  std::vector<ItemAddedMobileWidget*> lines() const { return lines_; }
  QWidget* chooseAgainButton() const { return chooseAgain_; }

 private:
  void render();

  std::shared_ptr<CartBloc> cart_;
  std::shared_ptr<ProductBloc> products_;
  Product product_;
  std::function<void(const Product&)> openLine_;
  QVBoxLayout* list_;
  QWidget* chooseAgain_;
  std::vector<ItemAddedMobileWidget*> lines_;
  SharedItemList<Product> shownItems_;
};

}  // namespace zelmora
