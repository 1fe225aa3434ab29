#pragma once

// What the sale screen asks of its catalogue panel, whichever layout it is: the category-based
// panel or the menu-based one.
//
// The sale catalogue (the feature's entry). Where things are:
// - product/bloc/product_bloc.h: ProductBloc, app-wide: cache-first loads through
//   ProductInteractor, a 500 ms throttle on product loads whose every callback is answered once,
//   live changes of the shop's topic written to the cache, a re-emit at the minutes of
//   AppConstants::refreshProductSchedule through CronScheduler. The derived lists are
//   ProductStateExt (product_state_ext.h), computed once per state and kept with it; search keys
//   once per product list.
// - bloc/home_config_cubit.h: HomeConfigCubit, the grid density in "homeGridCount" (small 5, large
//   4, larger 3 columns); each "/home" route makes its own.
// - catalogue_holders_module.cpp: registers the catalogue holders and the cart's CatalogueFeed.
// - sheets/main_modal.h: MainModal, the sale screens' dialog hub (shared holders in SaleHolders,
//   created holders closed with their sheet); MainModal::forCart is the cart views' SaleModals.
// - widgets/product_info_widget.h: the category-based wide panel (header,
//   NoPrinterConnectionWidget, the grid ProductListWidget, a RecordListModel of row pointers into
//   filterProducts painted by ProductTileDelegate inside the kit's PullToRefresh; the strip
//   CategoryListWidget; CategoryBottomSheet of MainModal::showCategoryModal). widgets/menu/ holds
//   the menu-based panel, widgets/new_receipt_widget.h the receipt choice after a payment.
// - customer/, gift_card/, product/ and cart/: the sale's customer picker and detail, the gift-card
//   grid and cart, the product detail, the cart panel beside the catalogue; each with its bloc/ and
//   widgets/.

#include <QtWidgets/QWidget>

namespace zelmora {

class HomeProductHeader;
class NoPrinterConnectionWidget;

class CataloguePanel : public QWidget {
 public:
  using QWidget::QWidget;

  // The screen's warning flag changed (its hide callback clears it).
  virtual void setShowPrinterWarning(bool show) = 0;
  virtual HomeProductHeader* header() const = 0;
  virtual NoPrinterConnectionWidget* banner() const = 0;
  // The gift-card list in gift-card mode, else none.
  virtual QWidget* giftCardList() const = 0;
};

}  // namespace zelmora
