/*
 * Lays out one row of label and amount and makes it act as a button when it has a callback. The
 * constructor applies everything the options decide; setTexts() later changes only the two
 * strings. Taps arrive by mouse release or by keyboard, and both lead to the same onTap.
 * negatedMoney() stands apart and only formats.
 */
#include "app/presentation/widgets/order/order_money_rows.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/fit_label.h"

namespace zelmora {

MoneyRow::MoneyRow(const QString& label, const QString& amount, MoneyRowOptions options,
                   QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(4)));
  if (!options_.icon.isEmpty()) {
    row->addWidget(
        new SvgIcon(options_.icon, {.width = options_.iconSize, .height = options_.iconSize}));
  }
  label_ = new ThemedLabel(label, options_.labelRole, options_.labelColor);
  row->addWidget(label_);
  if (options_.arrow) {
    row->addWidget(new SvgIcon(QStringLiteral("assets/icons/arrow_outline_right.svg"),
                               {.width = 16, .height = 16}));
  }
  row->addSpacing(Scale::px(Scale::w(8)));
  // A minimum far above the text size leaves no room to shrink, which is how 0 comes to mean a
  // fixed size.
  amount_ = new FitLabel(amount, options_.amountRole, options_.amountColor,
                         options_.minAmountSize > 0 ? options_.minAmountSize : 1000);
  amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The amount takes the spare width, so its right alignment puts it at the row's end.
  row->addWidget(amount_, 1);
  if (options_.fontSize) {
    label_->setDesignSize(*options_.fontSize);
    amount_->setBaseSize(*options_.fontSize);
  }
  if (options_.height) setFixedHeight(Scale::px(Scale::w(*options_.height)));
  if (options_.onTap) {
    setCursor(Qt::PointingHandCursor);
    activateByKeyboard(this, options_.onTap);
  }
}

void MoneyRow::setTexts(const QString& label, const QString& amount) {
  label_->setText(label);
  amount_->setFullText(amount);
}

QString MoneyRow::labelText() const {
  return label_->text();
}

QString MoneyRow::amountText() const {
  return amount_->fullText();
}

// Qt sends the release to the widget that accepted the press, so an ignored press would go to the
// parent and the tap would be lost.
void MoneyRow::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void MoneyRow::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Letting go outside the row cancels the tap.
  if (options_.onTap && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint()))
    options_.onTap();
}

// Both 0.0 and -0.0 compare equal to 0 and give 0.0; an amount of 5 is formatted as -5.
QString negatedMoney(double amount) {
  // No "-0": an absent discount shows the plain formatted zero.
  return formatCurrency(amount == 0 ? 0.0 : -amount);
}

}  // namespace zelmora
