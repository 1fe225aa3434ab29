#pragma once

// "Size (Large)" of an order line; nothing for an empty size.

#include "app/presentation/widgets/order/runs_label.h"

namespace zelmora {

class ItemSizeWidget : public RunsLabel {
  Q_OBJECT

 public:
  ItemSizeWidget(const QString& size, bool isDeleted, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QString size_;
  bool isDeleted_;
};

}  // namespace zelmora
