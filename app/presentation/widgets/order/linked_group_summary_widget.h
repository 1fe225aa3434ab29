#pragma once

// The linked-group summary of a phone order line: "Toppings Pearl (x4), Jelly (x2)", each
// quantity times the line's remaining units (at least one); struck through when voided.

#include <cstdint>

#include "app/presentation/widgets/order/runs_label.h"

namespace zelmora {

class LinkedGroupSummaryWidget : public RunsLabel {
  Q_OBJECT

 public:
  LinkedGroupSummaryWidget(const OrderLinkedProductGroup& group, bool isVoided, std::int64_t factor,
                           QWidget* parent = nullptr);
};

}  // namespace zelmora
