#pragma once

// The phone sale screens' search headers, placed in a PinnedHeaderList:
// - `ProductSearchField`: the trimmed text goes to `ProductBloc` as `SetFilterEvent` 300 ms after
//   the last key, under the debouncer key "products-filter" (a newer key replaces the pending
//   one);
// - `CategoryInfoHeaderWidget`: the selected category's name (else "All") in a grey box; a tap
//   opens the category choice, its close icon clears the search and deselects the category;
// - `HomeAppBarHeaderWidget` (classic): the category box beside the search; while the search has
//   the focus the box gives way over 300 ms (a tween from 100 to 0, the box gone below 20), and
//   it comes back as the focus leaves;
// - `MenuAppBarHeaderWidget` (menu layout): the search alone.
// The debouncer belongs to the screen, outside the headers.

#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/shared_list.h"

class QLineEdit;
class QHBoxLayout;
class QVariantAnimation;

namespace zelmora {

class CustomTextFormField;
class ElidedLabel;
class InkwellWidget;
class KeyedDebouncer;
class ProductBloc;
struct Category;

class ProductSearchField : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDelay{300};

  ProductSearchField(std::shared_ptr<ProductBloc> products,
                     std::shared_ptr<KeyedDebouncer> debouncer, QWidget* parent = nullptr);
  CustomTextFormField* field() const { return field_; }
  QLineEdit* input() const;
  // Empties the text and sends nothing, nor a search still waiting (the category choice sends
  // its own event).
  void clear();

 private:
  std::shared_ptr<ProductBloc> products_;
  std::shared_ptr<KeyedDebouncer> debouncer_;
  CustomTextFormField* field_;
};

class CategoryInfoHeaderWidget : public QWidget {
  Q_OBJECT

 public:
  // `openCategories` gets the sorted categories and the current one.
  using OpenCategories =
      std::function<void(SharedList<Category> categories, std::optional<Category> current)>;
  CategoryInfoHeaderWidget(std::shared_ptr<ProductBloc> products, std::function<void()> onClear,
                           OpenCategories openCategories, QWidget* parent = nullptr);
  ~CategoryInfoHeaderWidget() override;

  QString shownName() const;
  InkwellWidget* box() const { return box_; }
  // Shown only with a current category.
  InkwellWidget* closeIcon() const { return close_; }

 private:
  void render();

  std::shared_ptr<ProductBloc> products_;
  std::function<void()> onClear_;
  OpenCategories openCategories_;
  InkwellWidget* box_;
  ElidedLabel* name_;
  QWidget* arrow_;
  InkwellWidget* close_;
  std::unique_ptr<Category> current_;
};

class HomeAppBarHeaderWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDurationMs = 300;

  HomeAppBarHeaderWidget(std::shared_ptr<ProductBloc> products,
                         std::shared_ptr<KeyedDebouncer> debouncer,
                         CategoryInfoHeaderWidget::OpenCategories openCategories,
                         QWidget* parent = nullptr);

  CategoryInfoHeaderWidget* categoryBox() const { return category_; }
  ProductSearchField* search() const { return search_; }
  // The tween's run; a test sets its current time to step it.
  QVariantAnimation* animation() const { return animation_; }
  int tween() const { return tween_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply(int value);

  CategoryInfoHeaderWidget* category_;
  ProductSearchField* search_;
  QWidget* gap_;
  QHBoxLayout* row_;
  QVariantAnimation* animation_;
  int tween_ = 100;
};

class MenuAppBarHeaderWidget : public QWidget {
  Q_OBJECT

 public:
  MenuAppBarHeaderWidget(std::shared_ptr<ProductBloc> products,
                         std::shared_ptr<KeyedDebouncer> debouncer, QWidget* parent = nullptr);
  ProductSearchField* search() const { return search_; }

 private:
  ProductSearchField* search_;
};

}  // namespace zelmora
