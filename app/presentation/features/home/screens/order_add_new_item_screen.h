#pragma once

// "/addNewOrderItem" on the phone: the sale catalogue of the phone sale screen (the pinned search
// and category header over the product rows) under the app bar "Add new item", for the order
// being edited. A product goes into the edit's cart by the sale's own add; OrderBloc takes the
// cart's lines as the order's new lines. While there are new lines the "Added" bar floats over
// the rows; it and back return to the editor, keeping every line added.

#include <memory>

#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class FloatingBarFrame;
class HomeAppBarHeaderWidget;
class KeyedDebouncer;
class MainAppBar;
class MobileProductListWidget;
class OrderBloc;
class OrderEditFloatingActionWidget;

class OrderAddNewItemScreen : public ScreenBase {
  Q_OBJECT

 public:
  // `deps`: the phone sale screen's; its cart, tables and side menu are not used.
  OrderAddNewItemScreen(MobileHomeDeps deps, std::shared_ptr<OrderBloc> order,
                        QWidget* parent = nullptr);
  ~OrderAddNewItemScreen() override;

  MainAppBar* appBar() const { return appBar_; }
  HomeAppBarHeaderWidget* searchHeader() const { return header_; }
  MobileProductListWidget* productList() const { return list_; }
  FloatingBarFrame* addedBar() const { return bar_; }
  OrderEditFloatingActionWidget* addedButton() const { return button_; }

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  void close();

  MobileHomeDeps deps_;
  std::shared_ptr<OrderBloc> order_;
  MainAppBar* appBar_;
  HomeAppBarHeaderWidget* header_;
  MobileProductListWidget* list_;
  OrderEditFloatingActionWidget* button_;
  FloatingBarFrame* bar_;
};

}  // namespace zelmora
