#pragma once

// The size and option selectors of the product detail. They keep no selection of their own: a
// tap is an event on the detail holder, and each view redraws from its slice of the state
// (the size grid when the size list is replaced or the chosen size changes, the option list
// when the option type list is replaced). Cells are named "size_<id>", chips "option_<id>".

#include <QtCore/QString>

#include <functional>
#include <memory>

#include "app/data/models/product.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_view_parts.h"

namespace zelmora {

class ProductDetailBloc;

// The header of an option type: its name, then in grey "(Multi-choices allowance)" and
// " (Max: n)" for a multi-choice type, or a red "*" for a single-choice one. Named
// "optionTypeHeader_<key>".
QWidget* optionTypeHeader(const ProductOptionType& type, const QString& key);

// One option chip: its name, dark while selected, dimmed and deaf while `disabled`; a combo
// item's chip is a white pill. A tap reports the negation of its selected flag.
ChoiceCell* optionChip(const ProductOption& option, bool disabled, bool pill, const QString& name,
                       std::function<void(bool isSelected)> onChanged);

// Not selected, and the type is full or the option is hidden or unavailable.
bool optionDisabled(const ProductOptionType& type, const ProductOption& option);

// "Size *" over a grid of sizes, three a row. A cell reads "name (price)", with the list price
// struck after the price while the size is discounted; a tap on another size chooses it, a tap
// on the chosen one does nothing.
class ProductSizeWidget : public RedrawnView {
  Q_OBJECT

 public:
  explicit ProductSizeWidget(std::shared_ptr<ProductDetailBloc> bloc, QWidget* parent = nullptr);

 protected:
  void redraw() override;

 private:
  std::shared_ptr<ProductDetailBloc> bloc_;
};

// One option type: its header over a grid of chips, three a row.
class ProductOptionTypeWidget : public QWidget {
  Q_OBJECT

 public:
  ProductOptionTypeWidget(std::shared_ptr<ProductDetailBloc> bloc, ProductOptionType type,
                          QWidget* parent = nullptr);
};

// The option types that have options, one under another.
class ProductOptionTypeListWidget : public RedrawnView {
  Q_OBJECT

 public:
  explicit ProductOptionTypeListWidget(std::shared_ptr<ProductDetailBloc> bloc,
                                       QWidget* parent = nullptr);

 protected:
  void redraw() override;

 private:
  std::shared_ptr<ProductDetailBloc> bloc_;
};

// "Modifiers" over the size selector (not for a configurable item, whose size follows its
// options) and the option types; nothing for an item with neither sizes nor option types.
class ProductOptionSizeGroupWidget : public QWidget {
  Q_OBJECT

 public:
  ProductOptionSizeGroupWidget(std::shared_ptr<ProductDetailBloc> bloc, const Product& product,
                               QWidget* parent = nullptr);

  ProductSizeWidget* sizes() const { return sizes_; }
  ProductOptionTypeListWidget* options() const { return options_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  RowLabel* title_ = nullptr;
  ProductSizeWidget* sizes_ = nullptr;
  ProductOptionTypeListWidget* options_ = nullptr;
};

}  // namespace zelmora
