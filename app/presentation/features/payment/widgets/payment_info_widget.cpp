/*
 * Lays out the order header as one row and fills it from each payment state. The constructor
 * builds every part once, both the dine-in and the to-go place included, and binds render last;
 * render then only shows, hides and writes to them. The id of the order is kept from the latest
 * render, so that a tap on the edit button passes on the order on display.
 */
#include "app/presentation/features/payment/widgets/payment_info_widget.h"

#include <QtWidgets/QHBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/i18n/translations.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

namespace {

// Fills `host` with the row that both place widgets share and hands the label back through `text`,
// which the caller keeps to write to. The label takes all the spare width, so a long name has as
// much room as there is before it's cut short.
QHBoxLayout* placeRow(QWidget* host, ElidedLabel*& text) {
  auto* row = new QHBoxLayout(host);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  auto* icon = new SvgIcon(assetPath(QStringLiteral("assets/icons/ic_table.svg")),
                           SvgIcon::Options{.width = 32, .height = 32});
  icon->setObjectName(QStringLiteral("tableIcon"));
  row->addWidget(icon);
  text = new ElidedLabel({}, TextRole::titleLarge, color(AppColors::text));
  text->setObjectName(QStringLiteral("place"));
  row->addWidget(text, 1);
  return row;
}

}  // namespace

OrderDineInWidget::OrderDineInWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("orderDineIn"));
  placeRow(this, text_);
}

// Hides the label alone when the name is missing or empty; the icon beside it isn't touched.
void OrderDineInWidget::setTableName(const std::optional<QString>& name) {
  text_->setFullText(name.value_or(QString()));
  text_->setVisible(name && !name->isEmpty());
}

OrderToGoWidget::OrderToGoWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("orderToGo"));
  placeRow(this, text_);
}

void OrderToGoWidget::setTicketNumber(const std::optional<std::int64_t>& ticket) {
  QString text = kitText("common.toGo");
  // Tests whether there is a ticket, not its value, so ticket 0 would be shown too. The number
  // goes through the translated ticket text and is then put in brackets after the to-go text.
  if (ticket) text += QStringLiteral(" (") + t().common().ticketNumber({.value = *ticket}) + u')';
  text_->setFullText(text);
}

PaymentInfoWidget::PaymentInfoWidget(std::shared_ptr<PaymentBloc> bloc, PaymentInfoOptions options,
                                     QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("paymentInfo"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  ButtonOptions face;
  face.height = Theme::kMobileButtonHeight;
  face.radius = 12;
  face.compact = true;
  face.padding = QMargins(Scale::px(Scale::w(24)), 0, Scale::px(Scale::w(24)), 0);
  edit_ = new ButtonContainer(
      kitText("payment.voidOrder"),
      [this] {
        if (options_.onEditOrder) options_.onEditOrder(orderId_);
      },
      face);
  edit_->setObjectName(QStringLiteral("editOrderButton"));
  row->addWidget(edit_);
  // A widget of its own and not layout spacing, so that render can hide the gap together with the
  // button.
  editGap_ = new QWidget;
  editGap_->setFixedWidth(Scale::px(Scale::w(36)));
  row->addWidget(editGap_);
  dineIn_ = new OrderDineInWidget;
  toGo_ = new OrderToGoWidget;
  // Both places get the same stretch, but render shows just one at a time, and that one fills the
  // middle of the row.
  row->addWidget(dineIn_, 1);
  row->addWidget(toGo_, 1);
  total_ = new ThemedLabel({}, TextRole::displaySmall, color(AppColors::primary));
  total_->setObjectName(QStringLiteral("grandTotal"));
  total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(total_);
  bindState(this, *bloc, [this](const PaymentState& s) { render(s); });
}

void PaymentInfoWidget::render(const PaymentState& s) {
  // Needs all three: an order, one that isn't for a gift card, and a callback to run.
  const bool withEdit = s.order && !s.isGiftCardOrder() && options_.onEditOrder;
  edit_->setVisible(withEdit);
  editGap_->setVisible(withEdit);
  orderId_ = s.order ? s.order->id.value_or(QString()) : QString();
  // Without canEdit the button stays active. With no order there's nothing to ask about, and the
  // button is hidden anyway.
  if (s.order) edit_->setInactive(options_.canEdit && !options_.canEdit(*s.order));
  // The header lines up with the summary column, wider by the edit button when it has one.
  const int width =
      PaymentSummaryWidget::kWidth + (s.order && !s.isGiftCardOrder() ? kEditWidth : 0);
  setFixedWidth(Scale::px(Scale::w(width)));
  // An order whose toGo isn't set counts as dine-in, and so does a state with no order, which then
  // has no table name either.
  const bool toGo = s.order && s.order->toGo.value_or(false);
  toGo_->setVisible(toGo);
  dineIn_->setVisible(!toGo);
  if (toGo)
    toGo_->setTicketNumber(s.order->ticketNumber);
  else
    dineIn_->setTableName(s.order ? s.order->tableName : std::nullopt);
  // Shows a zero total until there is an order.
  total_->setText(formatCurrency(s.order ? s.order->grandTotal : 0));
}

}  // namespace zelmora
