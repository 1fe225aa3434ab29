/*
 * Puts one label per option type into a flow layout, struck through for a deleted line, and
 * collapses to zero size when there are no types.
 */
#include "app/presentation/widgets/order/item_option_type_widget.h"

#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/flow_layout.h"
#include "app/presentation/widgets/order/runs_label.h"

namespace zelmora {

ItemOptionTypeWidget::ItemOptionTypeWidget(std::vector<OrderOptionType> optionTypes, bool isDeleted,
                                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("itemOptionTypes"));
  auto* flow = new FlowLayout(this, Scale::px(Scale::w(4)));
  for (const OrderOptionType& type : optionTypes) {
    auto* label = new RunsLabel(order_line_texts::optionType(type), {.struck = isDeleted});
    // Without wrapping inside a label, a text such as "Sugar (50%)" stays whole and the flow
    // layout breaks only between labels.
    label->setWordWrap(false);
    flow->addWidget(label);
  }
  if (optionTypes.empty()) setFixedSize(0, 0);
}

std::vector<RunsLabel*> ItemOptionTypeWidget::items() const {
  const auto found = findChildren<RunsLabel*>(Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

}  // namespace zelmora
