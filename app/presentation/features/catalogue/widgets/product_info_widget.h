#pragma once

// The category-based catalogue panel of the wide sale screen: the header, the missing-printer
// banner while the screen asks for it, and in cart mode the product grid over the category
// strip. Gift-card mode shows the gift-card list in their place; coming back to cart mode builds
// grid and strip anew, the grid at its top.

#include <QtWidgets/QWidget>

#include <functional>

#include "app/presentation/features/catalogue/widgets/catalogue_panel.h"
#include "app/presentation/features/catalogue/widgets/catalogue_view_deps.h"
#include "app/presentation/features/home/widgets/home_product_header.h"

class QVBoxLayout;

namespace zelmora {

class CategoryListWidget;
class NoPrinterConnectionWidget;
class ProductListWidget;

struct ProductInfoDeps {
  HomeProductHeaderDeps header;
  CatalogueViewDeps catalogue;
  // The category sheet of "View all" (MainModal::showCategoryModal).
  std::function<void(QWidget* context)> openCategorySheet;
};

// What both wide catalogue panels share: the header, the missing-printer banner under it while
// the screen asks for it, and a body rebuilt on each home mode.
class ProductInfoPanel : public CataloguePanel {
 public:
  // The screen's warning flag changed (its hide callback clears it).
  void setShowPrinterWarning(bool show) override;

  HomeProductHeader* header() const override { return header_; }
  NoPrinterConnectionWidget* banner() const override { return banner_; }

 protected:
  ProductInfoPanel(ProductInfoDeps deps, bool showPrinterWarning, std::function<void()> onHideNoti,
                   QWidget* parent);

  // Shows the current home mode and follows it; the last step of a subclass's constructor, as
  // showMode is virtual.
  void followMode();
  virtual void showMode(HomeScreenMode mode) = 0;

  ProductInfoDeps deps_;
  QVBoxLayout* column_;

 private:
  std::function<void()> onHideNoti_;
  HomeProductHeader* header_;
  NoPrinterConnectionWidget* banner_ = nullptr;
};

class ProductInfoWidget : public ProductInfoPanel {
  Q_OBJECT

 public:
  ProductInfoWidget(ProductInfoDeps deps, bool showPrinterWarning, std::function<void()> onHideNoti,
                    QWidget* parent = nullptr);

  ProductListWidget* productList() const { return products_; }
  CategoryListWidget* categoryList() const { return categories_; }
  QWidget* giftCardList() const override { return giftCards_; }

 private:
  void showMode(HomeScreenMode mode) override;

  QWidget* body_ = nullptr;
  ProductListWidget* products_ = nullptr;
  CategoryListWidget* categories_ = nullptr;
  QWidget* giftCards_ = nullptr;
};

}  // namespace zelmora
