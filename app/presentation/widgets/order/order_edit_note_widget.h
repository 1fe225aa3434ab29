#pragma once

// The note row of a phone order-edit line: the note icon and the trimmed note in label grey,
// struck through when the line is voided; nothing for a blank note.

#include "app/presentation/widgets/order/item_note_ic_widget.h"

namespace zelmora {

class OrderEditNoteWidget : public ItemNoteICWidget {
  Q_OBJECT

 public:
  OrderEditNoteWidget(const std::optional<QString>& note, bool isDeleted,
                      QWidget* parent = nullptr);
};

}  // namespace zelmora
