#pragma once

// The category sheet of the wide layout ("View all"): a search over the categories, their
// groups by initial as two-column tiles, and "Confirm". A tile selects its category (or
// deselects the selected one) and closes the sheet; an unavailable tile does nothing.

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/category.h"
#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/row_pieces.h"

class QVBoxLayout;

namespace zelmora {

class CustomTextFormField;
class ProductBloc;
class SheetContent;
class ThemedLabel;

// One tile of a group: orange border and fill when selected, grey otherwise.
class CategorySheetTile : public FocusTapTarget {
  Q_OBJECT

 public:
  static constexpr QRgb kSelectedBorder = 0xFFFB7331;
  static constexpr QRgb kSelectedFace = 0xFFFFF2EB;
  static constexpr QRgb kBorder = 0xFFD3D6D9;
  static constexpr QRgb kFace = 0xFFF4F5F5;

  CategorySheetTile(const Category& category, bool selected, std::function<void()> onTap,
                    QWidget* parent = nullptr);
  bool isSelected() const { return selected_; }
  QColor borderColor() const { return color(selected_ ? kSelectedBorder : kBorder); }
  ThemedLabel* label() const { return label_; }

 private:
  bool selected_;
  ThemedLabel* label_;
};

// A group: its title, then its categories two by two; nothing without categories.
class CategorySessionWidget : public QWidget {
  Q_OBJECT

 public:
  CategorySessionWidget(const QString& title, const std::vector<Category>& categories,
                        const std::optional<QString>& selectedId,
                        std::function<void(const Category&)> onTap, QWidget* parent = nullptr);
  QString title() const { return title_; }
  std::vector<CategorySheetTile*> tiles() const { return tiles_; }

 private:
  QString title_;
  std::vector<CategorySheetTile*> tiles_;
};

class CategoryBottomSheet : public QWidget {
  Q_OBJECT

 public:
  explicit CategoryBottomSheet(std::shared_ptr<ProductBloc> products, QWidget* parent = nullptr);
  ~CategoryBottomSheet() override;

  CustomTextFormField* search() const { return search_; }
  std::vector<CategorySessionWidget*> groups() const;
  QWidget* emptyPicture() const;
  QWidget* confirmButton() const { return confirm_; }

 private:
  void render(const ProductState& state);
  void choose(const Category& category);
  void close();

  std::shared_ptr<ProductBloc> products_;
  CustomTextFormField* search_;
  std::unique_ptr<SheetContent> content_;
  QWidget* confirm_;
  CategoryGroups shown_;
  std::optional<QString> shownSelected_;
  bool rendered_ = false;
};

}  // namespace zelmora
