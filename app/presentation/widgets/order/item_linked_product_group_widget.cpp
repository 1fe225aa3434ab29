/*
 * Turns each linked product group into one struck or plain RunsLabel in a flow layout, and finds
 * those labels again through the widget's direct children instead of a list of its own.
 */
#include "app/presentation/widgets/order/item_linked_product_group_widget.h"

#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/flow_layout.h"
#include "app/presentation/widgets/order/runs_label.h"

namespace zelmora {

ItemLinkedProductGroupWidget::ItemLinkedProductGroupWidget(
    std::vector<OrderLinkedProductGroup> linkedProductGroups, bool isDeleted, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("itemLinkedGroups"));
  auto* flow = new FlowLayout(this, Scale::px(Scale::w(4)));
  int shown = 0;
  for (const OrderLinkedProductGroup& group : linkedProductGroups) {
    TextRuns runs = order_line_texts::linkedGroup(group);
    if (runs.empty()) continue;
    flow->addWidget(new RunsLabel(std::move(runs), {.struck = isDeleted}));
    ++shown;
  }
  // Labels are counted, not groups: two groups that both yield no runs leave shown at 0, and the
  // widget takes no space.
  if (shown == 0) setFixedSize(0, 0);
}

std::vector<RunsLabel*> ItemLinkedProductGroupWidget::items() const {
  const auto found = findChildren<RunsLabel*>(Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

}  // namespace zelmora
