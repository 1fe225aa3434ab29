#pragma once

// The right-hand panel of the sale screen in gift-card mode: the gift-card cart's lines above
// its footer (the buyer, "Clear order" and "Place order" with the count and total). It places
// the order through the app-wide GCCartBloc and follows only the outcome: the overlay while it
// runs, then payment of the new order (the cart emptied once payment has opened) or the error
// toast with the lines and buyer kept.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/gift_card.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/widgets/order/bottom_order_info_records.h"

class QVBoxLayout;

namespace zelmora {

class BottomOrderInfoWidgetV2;
class GCCartBloc;
class GCCartItemWidget;
class SaleModals;
class TransparentScrollArea;
enum class GCCartStatus;
struct GCCartState;

struct GiftCardPanelDeps {
  std::shared_ptr<GCCartBloc> cart;
  // The customer picker of the buyer button; none: the button picks nobody.
  std::shared_ptr<SaleModals> modals;
  // Opens the card's sheet to edit a line; none: a tap on a line does nothing.
  std::function<void(QWidget*, const GiftCard&)> openLine;
  // Opens "/payment"; none: on the root navigator.
  std::function<void(PaymentArgs)> openPayment;
};

// The footer: the buyer button, "Clear order" and "Place order", both disabled while the cart is
// empty; no fee, discount, note or information controls.
class GiftCardBottomInfoWidget : public QWidget {
 public:
  explicit GiftCardBottomInfoWidget(GiftCardPanelDeps deps, QWidget* parent = nullptr);

  BottomOrderInfoWidgetV2* panel() const { return panel_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // What the panel shows; an unchanged one leaves the panel (and the focus) alone.
  struct Shown {
    OrderInfo info;
    QString customer;
    bool canPlace = false;
    bool operator==(const Shown&) const = default;
  };
  void render();
  static QCoro::Task<> onAddCustomer(QPointer<GiftCardBottomInfoWidget> self);

  GiftCardPanelDeps deps_;
  BottomOrderInfoWidgetV2* panel_;
  std::optional<Shown> shown_;
};

class GiftCardInfoWidget : public ScreenBase {
 public:
  explicit GiftCardInfoWidget(GiftCardPanelDeps deps, QWidget* parent = nullptr);

  const std::vector<GCCartItemWidget*>& lines() const { return lines_; }
  GiftCardBottomInfoWidget* footer() const { return footer_; }

 private:
  void renderLines(const SharedList<GiftCard>& items);
  void onStatusChanged(const GCCartState& state);

  GiftCardPanelDeps deps_;
  TransparentScrollArea* scroll_;
  QWidget* list_ = nullptr;
  std::vector<GCCartItemWidget*> lines_;
  GiftCardBottomInfoWidget* footer_;
  std::optional<GCCartStatus> status_;
};

}  // namespace zelmora
