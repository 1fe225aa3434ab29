/*
 * Sums up the lines newly added to an order on a single floating button. The constructor binds
 * render() to the addOrderItems slice of the order state, and a language change calls it too.
 * Nothing is cached between calls: each one walks the list again with the pricing session of that
 * moment.
 */
#include "app/presentation/widgets/order/order_edit_floating_action_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/data/models/product_ext.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/floating_bars.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

OrderEditFloatingActionWidget::OrderEditFloatingActionWidget(std::shared_ptr<OrderBloc> order,
                                                             std::function<void()> onTap,
                                                             QWidget* parent)
    : QWidget(parent), order_(std::move(order)) {
  setObjectName(u"orderEditFloatingAction"_s);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  button_ = new FloatingBarButton(u"assets/icons/bag.svg"_s, std::move(onTap));
  layout->addWidget(button_);
  bindSlice(
      this, *order_, [](const OrderState& s) { return s.addOrderItems; },
      [this](const SharedItemList<Product>&) { render(); });
}

void OrderEditFloatingActionWidget::render() {
  const SharedItemList<Product>& added = order_->state().addOrderItems;
  const PriceSession session = order_->pricing().price;
  std::int64_t units = 0;
  double amount = 0;
  // The list may be null, which counts as no lines: units and amount stay 0 and the button is
  // still filled in.
  if (added) {
    for (const Product& line : *added) {
      units += line.quantity;
      // The unit price is multiplied by the quantity here: 2 units at 30 and 1 at 15 give 3 units
      // and an amount of 75.
      amount +=
          ProductExt::totalPriceAndBillable(line, session) * static_cast<double>(line.quantity);
    }
  }
  button_->setTitle(t().main().added());
  button_->setSubtitle(t().common().countItem({.n = units}));
  button_->setAmount(formatCurrency(amount));
}

void OrderEditFloatingActionWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) render();
}

}  // namespace zelmora
