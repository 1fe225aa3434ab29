/*
 * Shows the breakdown of a placed order as money rows above two buttons. figuresOf turns an order
 * into Params; the caller adds titles and actions and hands them to the constructor or setParams.
 * Both store them in params_ and call rebuild, which makes the whole content anew instead of
 * updating single labels. The part pointers therefore change with each rebuild and must not be
 * kept by callers across one.
 */
#include "app/presentation/widgets/order/bottom_order_info_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/data/models/order.h"
#include "app/data/models/order_summary.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/bottom_info_parts.h"
#include "app/presentation/widgets/order/fit_label.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "app/presentation/widgets/order/table_card_painter.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using bottom_info::kSecondFace;
using bottom_info::kSecondText;
using bottom_info::orNothing;

}  // namespace

// The amounts pass through OrderSummaryRows::of, so the rules for tax-inclusive prices stay in one
// place; only the item count is taken from the order directly. Amounts the order does not have go
// in as 0.
BottomOrderInfoWidget::Params BottomOrderInfoWidget::figuresOf(const std::optional<Order>& order,
                                                               bool pricesIncludeTax,
                                                               Currency currency) {
  Params p;
  // Without an order the defaults stand, which also leaves both buttons enabled; a caller that
  // wants them off sets the flags itself.
  if (!order) return p;
  const OrderSummaryRows rows =
      OrderSummaryRows::of({.lines = shownLinesAmount(order->orderItems, pricesIncludeTax),
                            .subTotal = order->subTotal.value_or(0),
                            .tax = order->taxAmount.value_or(0),
                            .extraFee = order->extraFee.value_or(0),
                            .discount = order->discountAmount.value_or(0),
                            .total = order->grandTotal,
                            .pricesIncludeTax = pricesIncludeTax,
                            .currency = currency});
  // Copied field by field because Params also holds titles, flags and actions that the summary
  // knows nothing about.
  p.subTotal = rows.subTotal;
  p.total = rows.total;
  p.tax = rows.tax;
  p.taxIncluded = rows.taxIncluded;
  p.itemCount = order->itemQuantity.value_or(0);
  p.extraFee = rows.extraFee;
  p.discount = rows.discount;
  return p;
}

// The outer layout has to exist before rebuild, which adds the content to layout().
BottomOrderInfoWidget::BottomOrderInfoWidget(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
  setObjectName(u"bottomOrderInfo"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void BottomOrderInfoWidget::setParams(Params params) {
  params_ = std::move(params);
  rebuild();
}

// The labels receive their texts when they are built, so a language change needs a full rebuild
// from the stored params_.
void BottomOrderInfoWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) rebuild();
  QWidget::changeEvent(event);
}

void BottomOrderInfoWidget::rebuild() {
  if (content_) {  // it may be running the tap that asked for this rebuild
    // Hidden at once, because deleteLater acts only when control returns to the event loop; the
    // layout gives a hidden widget no room, so the old and new content do not share the panel
    // meanwhile.
    content_->hide();
    content_->deleteLater();
  }
  const Params& p = params_;
  const auto& texts = t().common();
  content_ = new RoundedBox({.fill = Qt::white, .radius = 16, .allCorners = false}, this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(Scale::px(Scale::w(16)), Scale::px(Scale::w(24)),
                             Scale::px(Scale::w(16)), Scale::px(Scale::w(24)));
  column->setSpacing(Scale::px(Scale::w(8)));
  const QColor grey = color(AppColors::secondaryText);
  // The extra-fee and discount rows show the strip's arrow but do not react.
  extraFee_ = new MoneyRow(texts.extraFee(), formatCurrency(p.extraFee.value_or(0)),
                           {.icon = u"assets/icons/ic_extra_fee.svg"_s, .arrow = true});
  extraFee_->setObjectName(u"extraFeeRow"_s);
  // The discount is kept positive and negated only for display: 500 cents off reads as minus 500
  // cents. A missing discount shows as zero, so the row stays.
  discount_ = new MoneyRow(texts.discount(), negatedMoney(p.discount.value_or(0)),
                           {.icon = u"assets/icons/ic_discount.svg"_s,
                            .arrow = true,
                            .amountColor = color(AppColors::success)});
  discount_->setObjectName(u"discountRow"_s);
  subTotal_ = new MoneyRow(texts.subTotal(), formatCurrency(p.subTotal), {.labelColor = grey});
  subTotal_->setObjectName(u"subTotalRow"_s);
  // The flag changes only the label; the amount is p.tax in both cases.
  tax_ = new MoneyRow(p.taxIncluded ? texts.taxIncluded() : texts.tax(), formatCurrency(p.tax),
                      {.labelColor = grey});
  tax_->setObjectName(u"taxRow"_s);
  total_ = new MoneyRow(texts.totalAmount(), formatCurrency(p.total),
                        {.labelColor = grey, .amountRole = TextRole::displayLarge});
  total_->setObjectName(u"totalRow"_s);
  // This list sets the order of the rows from top to bottom.
  for (auto* row : {extraFee_, discount_, subTotal_, tax_, total_}) column->addWidget(row);
  column->addSpacing(Scale::px(Scale::w(8)));  // 16 with the row gap

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(Scale::px(Scale::w(16)));
  auto* secondLabel = new ThemedLabel(
      p.secondTitle, TextRole::headlineMedium,
      p.isSecondDisabled
          ? color(AppColors::disabledLabel)
          // the design's orange, deepened to read at 4.5:1
          : QColor::fromRgba(TableCardPainter::readableOn(kSecondText, bottom_info::kSecondFace)));
  ButtonOptions secondOptions;
  secondOptions.background = color(kSecondFace);
  secondOptions.disabled = p.isSecondDisabled;
  second_ = new ButtonContainer(secondLabel, orNothing(p.onSecondTap), secondOptions);
  second_->setObjectName(u"secondButton"_s);
  // Keeps the second button at its own size, so spare width goes to the main button, which is
  // added with stretch 1.
  second_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  // One colour for the caption, the count and the title, so the texts of the main button turn grey
  // together when it is disabled.
  const QColor onMain = p.isMainDisabled ? color(AppColors::disabledLabel) : QColor(Qt::white);
  auto* mainContent = new QWidget;
  auto* mainRow = new QHBoxLayout(mainContent);
  mainRow->setContentsMargins(0, 0, 0, 0);
  mainRow->setSpacing(Scale::px(Scale::w(8)));
  mainRow->addWidget(new BagIconBox(Theme::kIconButtonSmallSize, p.isMainDisabled));
  auto* figures = new QVBoxLayout;
  figures->setSpacing(0);
  auto* ordered = new FitLabel(texts.ordered(), TextRole::labelSmall, onMain, 10);
  ordered->setBaseSize(10);
  count_ = new FitLabel(texts.countItem({.n = p.itemCount}), TextRole::headlineSmall, onMain, 10);
  count_->setObjectName(u"itemCount"_s);
  figures->addWidget(ordered);
  figures->addWidget(count_);
  // The figures and the title both have stretch 1 and so compete equally for the width the bag
  // icon leaves.
  mainRow->addLayout(figures, 1);
  auto* title = new FitLabel(p.mainTitle, TextRole::headlineMedium, onMain, 1000, 2);
  title->setObjectName(u"mainTitle"_s);
  title->setAlignment(Qt::AlignCenter);
  mainRow->addWidget(title, 1);
  ButtonOptions mainOptions;
  mainOptions.disabled = p.isMainDisabled;
  mainOptions.padding = QMargins(Scale::px(Scale::w(8)), 0, Scale::px(Scale::w(16)), 0);
  main_ = new ButtonContainer(mainContent, orNothing(p.onMainTap), mainOptions);
  main_->setObjectName(u"mainButton"_s);
  fillButton(main_, mainContent);
  main_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  buttons->addWidget(second_);
  buttons->addWidget(main_, 1);
  // The buttons get their parent widget here: until now their row layout belonged to no widget.
  column->addLayout(buttons);
  layout()->addWidget(content_);
}

// Needs no null check: the constructor already runs rebuild, which sets count_ on every path.
QString BottomOrderInfoWidget::countText() const {
  return count_->fullText();
}

}  // namespace zelmora
