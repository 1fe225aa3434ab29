#pragma once

// The labelled note of a table-order line: "- Note: no ice", or "- Seat #3" with the label
// "Seat". Voided lines are struck through and label grey.

#include <optional>

#include "app/presentation/widgets/order/runs_label.h"

namespace zelmora {

class ItemNoteWidget : public RunsLabel {
  Q_OBJECT

 public:
  ItemNoteWidget(std::optional<QString> label, std::optional<QString> note, bool isDeleted,
                 QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  std::optional<QString> label_;
  std::optional<QString> note_;
  bool isDeleted_;
};

}  // namespace zelmora
