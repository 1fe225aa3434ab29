#pragma once

// The category strip under the wide product grid: the back arrow, the chips of every category
// (the selected one dark), a divider, "View all" (the category sheet) and the forward arrow.
// The arrows move the strip by 300 logical pixels in 200 ms; strip and grid scroll
// independently, and neither the arrows nor a chip change the other.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/category.h"
#include "app/presentation/features/catalogue/widgets/catalogue_view_deps.h"
#include "app/presentation/widgets/order/row_pieces.h"

class QHBoxLayout;
class QScrollArea;

namespace zelmora {

struct ProductState;
class ThemedLabel;
class TimedAnimation;

// The dark chip with white text when selected, light grey otherwise; an unavailable category
// is dimmed and takes no taps.
class CategoryChip : public FocusTapTarget {
  Q_OBJECT

 public:
  static constexpr QRgb kSelectedFace = 0xFF22313F;
  static constexpr QRgb kFace = 0xFFE2E4E6;

  CategoryChip(const Category& category, bool selected, std::function<void()> onTap,
               QWidget* parent = nullptr);
  bool isSelected() const { return selected_; }
  ThemedLabel* label() const { return label_; }
  const Category& category() const { return category_; }

 private:
  Category category_;
  bool selected_;
  ThemedLabel* label_;
};

class CategoryListWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kStep = 300;  // logical pixels, not scaled
  static constexpr std::chrono::milliseconds kScrollTime{200};
  static constexpr QRgb kStripFace = 0xFFF1F2F3;

  // `openSheet` opens the category sheet (MainModal::showCategoryModal).
  CategoryListWidget(CatalogueViewDeps deps, std::function<void(QWidget*)> openSheet,
                     QWidget* parent = nullptr);
  ~CategoryListWidget() override;

  QScrollArea* strip() const { return scroll_; }
  std::vector<CategoryChip*> chips() const;
  FocusTapTarget* backArrow() const { return back_; }
  FocusTapTarget* forwardArrow() const { return forward_; }
  FocusTapTarget* viewAll() const { return viewAll_; }

  // Moves the strip one step forward (or back); nothing at its end (or start).
  void scrollCategory(bool isNext = true);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render(const ProductState& state);

  CatalogueViewDeps deps_;
  QScrollArea* scroll_;
  QWidget* chipRow_;
  QHBoxLayout* chipLayout_;
  FocusTapTarget* back_;
  FocusTapTarget* forward_;
  FocusTapTarget* viewAll_;
  SharedList<Category> shown_;
  std::optional<QString> shownSelected_;
  TimedAnimation* scrolling_ = nullptr;
};

}  // namespace zelmora
