/*
 * Shows four stock quantities side by side, each as a caption and a number. The labels are made
 * once in the constructor, and setQuantities only rewrites their texts, so it can be called again
 * whenever the figures change.
 */
#include "app/presentation/features/inventory/common/widgets/transaction_quantity_widget.h"

#include <QtWidgets/QHBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

TransactionQuantityWidget::TransactionQuantityWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(u"transactionQuantity"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(12)));
  // The loop variable is a reference to the pointer, so each new label is stored in figures_
  // itself.
  for (ThemedLabel*& figure : figures_) {
    figure = new ThemedLabel(QString(), TextRole::bodySmall, color(AppColors::disabledLabel));
    row->addWidget(figure);
  }
  row->addStretch(1);
  // Must come after the loop, because setQuantities writes to the labels through figures_.
  setQuantities({});
}

void TransactionQuantityWidget::setQuantities(
    const IngredientTransactionModel::Quantities& quantities) {
  // The captions are looked up at each call, and a label keeps its text until the next one.
  const auto& texts = t().inventory();
  // This order decides which label gets which figure, and so the order of texts() as well.
  const std::array<std::pair<QString, double>, 4> shown = {
      std::pair{texts.invStockInStock(), quantities.inStockQty},
      std::pair{texts.invStockRequested(), quantities.requestedQty},
      std::pair{texts.invStockLost(), quantities.lostQty},
      std::pair{texts.invStockDefective(), quantities.defectiveQty}};
  for (std::size_t i = 0; i < shown.size(); ++i)
    figures_[i]->setText(shown[i].first + u": "_s + InventoryUtil::formatQty(shown[i].second));
}

QStringList TransactionQuantityWidget::texts() const {
  QStringList out;
  for (const ThemedLabel* figure : figures_) out << figure->text();
  return out;
}

}  // namespace zelmora
