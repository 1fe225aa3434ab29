/*
 * Stacks one RunsLabel per option type in a column, in the order of the vector, and hands them
 * back by searching its direct children.
 */
#include "app/presentation/widgets/order/item_option_type_vertical_widget.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/runs_label.h"

namespace zelmora {

ItemOptionTypeVerticalWidget::ItemOptionTypeVerticalWidget(std::vector<OrderOptionType> optionTypes,
                                                           bool isDeleted,
                                                           std::optional<double> fontSize,
                                                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("itemOptionTypesVertical"));
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(2));
  column->setContentsMargins(0, pad, 0, pad);
  column->setSpacing(Scale::px(Scale::w(4)));
  for (const OrderOptionType& type : optionTypes) {
    column->addWidget(
        new RunsLabel(order_line_texts::optionTypeRow(type),
                      {.struck = isDeleted, .grey = isDeleted, .fontSize = fontSize}));
  }
  // Without this the column's top and bottom margins would still give an empty widget a height of
  // twice pad.
  if (optionTypes.empty()) setFixedSize(0, 0);
}

std::vector<RunsLabel*> ItemOptionTypeVerticalWidget::rows() const {
  const auto found = findChildren<RunsLabel*>(Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

}  // namespace zelmora
