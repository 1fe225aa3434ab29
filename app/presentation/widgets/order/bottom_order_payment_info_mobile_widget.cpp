/*
 * Builds the stacked money rows of an order from one fixed set of parameters. A static function
 * decides which rows appear and in what order, and the rebuild step walks that list and makes one
 * piece of content for each entry. The two are tied together: the rebuild reads optional values
 * without testing them, because a row is listed only when its value is there. The parameters are
 * set once in the constructor, so a language change is the only later cause of a rebuild. The row
 * texts are read back from the built widgets, not from the parameters.
 */
#include "app/presentation/widgets/order/bottom_order_payment_info_mobile_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/note_widget.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "app/presentation/widgets/order/order_panel_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kBoxBorder = 0xFFD3D6D9;

// An empty list of paid amounts counts the same as no list, so the box then depends on the method
// name alone. The payment box in rebuild() relies on this: without paid amounts it reads
// paymentMethod unchecked.
bool showsMethods(const BottomOrderPaymentInfoMobileWidget::Params& p) {
  const bool paid = p.paidAmounts && !p.paidAmounts->empty();
  return paid || p.paymentMethod.has_value();
}

}  // namespace

// The order of the pushes is the order on screen. For example, a tip of 150 and two refunds, with
// nothing else set, give extraFee, discount, subTotal, tax, tip, refund, refund and grossTotal.
// Loosening a condition here means adding a check in rebuild(), which dereferences the same
// optionals.
std::vector<BottomOrderPaymentInfoMobileWidget::Row>
BottomOrderPaymentInfoMobileWidget::visibleRows(const Params& p) {
  // These four rows appear even when their values are unset; rebuild() then shows them as 0.
  std::vector<Row> rows{Row::extraFee, Row::discount, Row::subTotal, Row::tax};
  if (p.tip.value_or(0) > 0) rows.push_back(Row::tip);
  if (p.showUnpaidAmount && p.unpaidAmount.value_or(0) > 0) rows.push_back(Row::unpaid);
  if (showsMethods(p)) rows.push_back(Row::paymentMethods);
  // One entry for each refunded method, so an empty list adds none.
  if (p.refundAmounts) rows.insert(rows.end(), p.refundAmounts->size(), Row::refund);
  // The change row depends on the received amount, so it is shown even when the change is 0.
  if (p.cashPayment && p.cashPayment->first > 0) {
    rows.push_back(Row::cashReceived);
    rows.push_back(Row::change);
  }
  rows.push_back(Row::grossTotal);
  if (p.note && !p.note->isEmpty()) rows.push_back(Row::note);
  return rows;
}

BottomOrderPaymentInfoMobileWidget::BottomOrderPaymentInfoMobileWidget(Params params,
                                                                       QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
  setObjectName(u"bottomOrderPaymentInfo"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout must be in place by now, since rebuild() adds its content to it.
  rebuild();
}

void BottomOrderPaymentInfoMobileWidget::changeEvent(QEvent* event) {
  // The labels hold texts already translated when they were made, so a new language needs new
  // rows.
  if (event->type() == QEvent::LanguageChange) rebuild();
  QWidget::changeEvent(event);
}

void BottomOrderPaymentInfoMobileWidget::rebuild() {
  // On the first call this is null and deleting it does nothing. Later it destroys the old rows
  // with their parent, which also takes them out of the layout.
  delete content_;
  const Params& p = params_;
  const auto& texts = t().common();
  const QColor grey = color(AppColors::secondaryText);
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const auto money = [](QString label, QString amount, MoneyRowOptions options) {
    // Rows that name no height get 28; the gross total passes its own 36.
    if (!options.height) options.height = 28;
    return new MoneyRow(std::move(label), std::move(amount), std::move(options));
  };
  const MoneyRowOptions plain{.labelColor = grey};
  // Matches the nth refund row with the nth refund amount. It stays in range because visibleRows()
  // lists exactly as many refund rows as there are amounts.
  size_t refundIndex = 0;
  for (Row row : visibleRows(p)) {
    switch (row) {
      case Row::extraFee:
        column->addWidget(money(texts.extraFee(), formatCurrency(p.extraFee.value_or(0)),
                                {.icon = u"assets/icons/ic_extra_fee.svg"_s}));
        break;
      case Row::discount:
        column->addWidget(money(
            texts.discount(), negatedMoney(p.discount.value_or(0)),
            {.icon = u"assets/icons/ic_discount.svg"_s, .amountColor = color(AppColors::success)}));
        break;
      case Row::subTotal:
        column->addWidget(money(texts.subTotal(), formatCurrency(p.subTotal), plain));
        break;
      case Row::tax:
        column->addWidget(money(texts.tax(), formatCurrency(p.tax.value_or(0)), plain));
        break;
      case Row::tip:
        column->addWidget(money(texts.tip(), formatCurrency(*p.tip), plain));
        break;
      case Row::unpaid:
        column->addWidget(money(texts.unpaidAmount(), formatCurrency(*p.unpaidAmount), plain));
        break;
      case Row::paymentMethods: {
        auto* box = new RoundedBox(
            {.fill = color(AppColors::disabled), .radius = 8, .border = color(kBoxBorder)});
        box->setObjectName(u"paymentMethodsBox"_s);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(10, 8, 10, 8);
        inner->setSpacing(0);
        inner->addWidget(
            new ThemedLabel(t().payment().paymentMethods(), TextRole::headlineSmall, grey));
        inner->addSpacing(Scale::px(Scale::w(8)));
        // The same test as in showsMethods(), so the other branch is reached only when
        // paymentMethod has a value.
        if (p.paidAmounts && !p.paidAmounts->empty()) {
          for (const auto& [name, amount] : *p.paidAmounts) {
            // With 4 above and 4 below each row, two neighbouring methods stand 8 apart.
            inner->addSpacing(4);
            inner->addWidget(money(name, formatCurrency(amount), {}));
            inner->addSpacing(4);
          }
        } else {
          auto* line = new QWidget;
          line->setFixedHeight(Scale::px(Scale::w(28)));
          auto* l = new QHBoxLayout(line);
          l->setContentsMargins(0, 0, 0, 0);
          l->setSpacing(Scale::px(Scale::w(16)));
          l->addWidget(new ThemedLabel(texts.printerCurrent(), TextRole::titleMedium, grey));
          auto* name = new ElidedLabel(*p.paymentMethod, TextRole::headlineMedium, 1);
          name->setObjectName(u"currentMethod"_s);
          name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
          // The stretch gives the name all the width the caption leaves, so it can sit at the
          // right edge.
          l->addWidget(name, 1);
          inner->addWidget(line);
        }
        column->addSpacing(8);
        column->addWidget(box);
        column->addSpacing(8);
        break;
      }
      case Row::refund: {
        const auto& [name, amount] = (*p.refundAmounts)[refundIndex++];
        column->addWidget(
            money(texts.refundAmountMethod({.method = name}), formatCurrency(amount), plain));
        break;
      }
      case Row::cashReceived:
        column->addWidget(
            money(texts.paymentCashReceived(), formatCurrency(p.cashPayment->first), plain));
        break;
      case Row::change:
        column->addWidget(
            money(texts.changeAmount(), formatCurrency(p.cashPayment->second), plain));
        break;
      case Row::grossTotal: {
        const QString label =
            p.itemCount ? texts.grossTotalValue({.value = *p.itemCount}) : texts.grossTotal();
        column->addWidget(
            money(label, formatCurrency(p.total),
                  {.labelColor = grey, .amountRole = TextRole::displayMedium, .height = 36}));
        break;
      }
      case Row::note:
        column->addSpacing(Scale::px(Scale::w(8)));
        column->addWidget(new NoteWidget(*p.note));
        column->addSpacing(Scale::px(Scale::w(4)));
        break;
    }
  }
  layout()->addWidget(content_);
}

std::vector<std::pair<QString, QString>> BottomOrderPaymentInfoMobileWidget::rowTexts() const {
  std::vector<std::pair<QString, QString>> out;
  // The search goes through all levels, so the paid amounts inside the payment box are found too.
  // The current-method line is no MoneyRow and is left out.
  for (const MoneyRow* row : content_->findChildren<MoneyRow*>())
    out.emplace_back(row->labelText(), row->amountText());
  return out;
}

}  // namespace zelmora
