/*
 * Keeps the label and note it was given so that refresh() can build the runs at construction and
 * again on each language change.
 */
#include "app/presentation/widgets/order/item_note_widget.h"

#include <QtCore/QEvent>

#include "app/presentation/theme/scale.h"

namespace zelmora {

ItemNoteWidget::ItemNoteWidget(std::optional<QString> label, std::optional<QString> note,
                               bool isDeleted, QWidget* parent)
    : RunsLabel(parent), label_(std::move(label)), note_(std::move(note)), isDeleted_(isDeleted) {
  setObjectName(QStringLiteral("itemNote"));
  setContentsMargins(0, Scale::px(Scale::w(2)), 0, 0);
  refresh();
}

void ItemNoteWidget::refresh() {
  // Takes only members, so every rebuild keeps the same struck and grey look that isDeleted_ fixed
  // at construction.
  setRuns(order_line_texts::labelledNote(label_, note_),
          {.struck = isDeleted_, .grey = isDeleted_});
}

void ItemNoteWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) refresh();
  RunsLabel::changeEvent(event);
}

}  // namespace zelmora
