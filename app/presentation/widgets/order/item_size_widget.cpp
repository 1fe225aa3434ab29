/*
 * Shows a size as runs built by order_line_texts::size(), and keeps the size and the deleted flag
 * so that a language change can build the same runs again.
 */
#include "app/presentation/widgets/order/item_size_widget.h"

#include <QtCore/QEvent>

namespace zelmora {

ItemSizeWidget::ItemSizeWidget(const QString& size, bool isDeleted, QWidget* parent)
    : RunsLabel(order_line_texts::size(size), {.struck = isDeleted}, parent),
      size_(size),
      isDeleted_(isDeleted) {
  setObjectName(QStringLiteral("itemSize"));
}

void ItemSizeWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    setRuns(order_line_texts::size(size_), {.struck = isDeleted_});
  RunsLabel::changeEvent(event);
}

}  // namespace zelmora
