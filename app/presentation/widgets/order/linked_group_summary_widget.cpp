/*
 * Passes the runs of one linked group, built with the given factor, to the RunsLabel base, struck
 * through when voided, and stores neither argument.
 */
#include "app/presentation/widgets/order/linked_group_summary_widget.h"

namespace zelmora {

LinkedGroupSummaryWidget::LinkedGroupSummaryWidget(const OrderLinkedProductGroup& group,
                                                   bool isVoided, std::int64_t factor,
                                                   QWidget* parent)
    : RunsLabel(order_line_texts::linkedGroupSummary(group, factor), {.struck = isVoided}, parent) {
  setObjectName(QStringLiteral("linkedGroupSummary"));
}

}  // namespace zelmora
