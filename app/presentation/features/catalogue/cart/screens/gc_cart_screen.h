#pragma once

// "/cart" in its gift-card form, on phones: the app-wide gift-card cart's lines (the first until
// "More"), its sub-total and total, the buyer chip floating over the page, and the footer with
// "Clear order" and "Place order". Placed, the order goes on to "/payment" (the gift-card flag
// set) with the routes above "/giftCard" closed, and the cart is emptied.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/data/models/gift_card.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/order/float_button_group_info_mobile_widget.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora {

class BottomOrderInfoMobileWidgetV2;
class GCCartBloc;
class GCCartItemMobileWidget;
class ListEndGap;
class MainAppBar;
class ShowMoreWidget;
class ThemedLabel;
struct GCCartState;
struct PaymentArgs;

struct GCCartScreenDeps {
  std::shared_ptr<GCCartBloc> gcCart;
  ChipSheets chipSheets;  // the phone customer picker for the buyer
  // A line's phone sheet for editing; none: a tap does nothing.
  std::function<void(QWidget*, const GiftCard&)> openLine;
  // The placed order's payment; none: "/payment" over "/giftCard" on this screen's navigator.
  std::function<void(QWidget*, const PaymentArgs&)> openPayment;
};

class GCCartScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit GCCartScreen(GCCartScreenDeps deps, QWidget* parent = nullptr);
  ~GCCartScreen() override;

  MainAppBar* appBar() const { return appBar_; }
  const std::vector<GCCartItemMobileWidget*>& lineRows() const { return rows_; }
  ShowMoreWidget* showMore() const { return more_; }
  QLabel* emptyPicture() const { return empty_; }
  FloatButtonGroupInfoMobileWidget* chips() const { return chips_; }
  BottomOrderInfoMobileWidgetV2* footer() const { return footer_; }
  QString subTotalText() const;
  QString totalText() const;

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeChips();
  void keepReadingOrder();
  void render(const GCCartState& state);
  void onStatus(const GCCartState& state);
  QCoro::Task<> addCustomer();

  GCCartScreenDeps deps_;
  bool showAll_ = false;
  bool statusSeen_ = false;
  MainAppBar* appBar_;
  ThemedLabel* cardTitle_;
  QVBoxLayout* linesColumn_;
  std::vector<GCCartItemMobileWidget*> rows_;
  QLabel* empty_;
  ShowMoreWidget* more_;
  QWidget* gap_;
  ThemedLabel* subTotalLabel_;
  ThemedLabel* subTotal_;
  ThemedLabel* totalLabel_;
  ThemedLabel* total_;
  FloatButtonGroupInfoMobileWidget* chips_;
  BottomOrderInfoMobileWidgetV2* footer_;
  QScrollArea* scroller_;
  QWidget* body_;
  std::unique_ptr<ListEndGap> chipsGap_;
};

}  // namespace zelmora
