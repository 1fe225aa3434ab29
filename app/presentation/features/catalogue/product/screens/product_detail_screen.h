#pragma once

// The phone product detail on "/product": a second view over the holder and the add steps of
// the tablet sheet (ProductDetailWidget). The app bar closes and, once an item is loaded, shows
// its visibility pill and, for a recipe-tracking item, the recipe button; the page scrolls the
// photo, then the selectors of the loaded item and the note; the bar at the bottom (quantity
// and the add or update button) rises in once an item is loaded. A failed load leaves only the
// photo. The quantity of an edited line goes down to 0, and confirming then removes the line
// from the cart while the screen stays.

#include <QtCore/QPointer>

#include <memory>
#include <optional>

#include "app/data/models/product.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_widget.h"
#include "app/presentation/kit/screen_base.h"

class QVBoxLayout;

namespace zelmora {

class AppBarIconButton;
class ButtonContainer;
class FloatingBarFrame;
class MainAppBar;
class ThemedLabel;
class TransparentScrollArea;

class ProductDetailScreen : public ScreenBase {
  Q_OBJECT

 public:
  ProductDetailScreen(ProductDetailSheetDeps deps, Product product, bool isEdit,
                      QWidget* parent = nullptr);
  ~ProductDetailScreen() override;

  // The add, update or remove step and the visibility change, also reached by their controls.
  void addProductToCart();
  void toggleVisibility();

  const std::shared_ptr<ProductDetailBloc>& bloc() const { return deps_.bloc; }
  bool isEdit() const { return isEdit_; }
  FloatingBarFrame* bottomBar() const { return bar_; }

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  void render(const ProductDetailState& state);
  void buildLoaded(const ProductDetailState& state);
  void renderBar(const ProductDetailState& state);
  void stepQuantity(int by);
  void close();

  ProductDetailSheetDeps deps_;
  Product product_;
  bool isEdit_;
  MainAppBar* appBar_ = nullptr;
  QWidget* rightActions_ = nullptr;
  QWidget* body_ = nullptr;
  TransparentScrollArea* scroll_ = nullptr;
  QVBoxLayout* content_ = nullptr;
  QPointer<QWidget> loaded_;
  FloatingBarFrame* bar_ = nullptr;
  ThemedLabel* quantityTitle_ = nullptr;
  ThemedLabel* quantity_ = nullptr;
  ButtonContainer* add_ = nullptr;
  ThemedLabel* addTitle_ = nullptr;
  ThemedLabel* addPrice_ = nullptr;
  ThemedLabel* addLabel_ = nullptr;
  std::optional<std::optional<QString>> loadedId_;
  bool submitting_ = false;  // an add or update waits on the cart
};

}  // namespace zelmora
