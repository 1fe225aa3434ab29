/*
 * Fixes two arguments of ItemNoteICWidget, the colour and an unset font size that becomes 14
 * there, then replaces the object name set by the base.
 */
#include "app/presentation/widgets/order/order_edit_note_widget.h"

#include "app/presentation/theme/theme.h"

namespace zelmora {

OrderEditNoteWidget::OrderEditNoteWidget(const std::optional<QString>& note, bool isDeleted,
                                         QWidget* parent)
    : ItemNoteICWidget(note, isDeleted, color(AppColors::secondaryLabel), std::nullopt, parent) {
  setObjectName(QStringLiteral("orderEditNote"));
}

}  // namespace zelmora
