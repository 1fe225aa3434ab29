#pragma once

// The refund type tabs of the first refund step: one equal-width button per offered type, the
// selected one dark. A tap reports its type, the selected one included; the page shows the
// choice through setSelected.

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

#include "app/data/models/order_transaction.h"

namespace zelmora {

class InkwellWidget;

class RefundTabWidget : public QWidget {
  Q_OBJECT

 public:
  RefundTabWidget(RefundTypeEnum selected, std::function<void(RefundTypeEnum)> onChanged,
                  std::vector<RefundTypeEnum> types, QWidget* parent = nullptr);

  void setSelected(RefundTypeEnum selected);
  RefundTypeEnum selected() const { return selected_; }
  const std::vector<RefundTypeEnum>& types() const { return types_; }
  // The button of `type`; none when it is not offered.
  InkwellWidget* button(RefundTypeEnum type) const;

 private:
  void render();

  RefundTypeEnum selected_;
  std::vector<RefundTypeEnum> types_;
  std::vector<InkwellWidget*> buttons_;
};

// "Items" or "Amount".
QString refundTypeName(RefundTypeEnum type);

}  // namespace zelmora
