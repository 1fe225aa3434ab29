/*
 * Holds the folded state of the sidebar as a child object of a widget, which lets a control find
 * it by walking up its parents and looking at the direct children of each.
 */
#include "app/presentation/features/inventory/shell/inventory_sidebar_notifier.h"

#include <QtWidgets/QWidget>

namespace zelmora {

InventorySidebarNotifier::InventorySidebarNotifier(QWidget* scope, bool unfolded)
    : QObject(scope), value_(unfolded) {
  setObjectName(QStringLiteral("inventorySidebarNotifier"));
}

InventorySidebarNotifier* InventorySidebarNotifier::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (auto* found =
            w->findChild<InventorySidebarNotifier*>(QString(), Qt::FindDirectChildrenOnly))
      return found;
  return nullptr;
}

void InventorySidebarNotifier::setValue(bool unfolded) {
  // Setting the same value again emits nothing.
  if (value_ == unfolded) return;
  value_ = unfolded;
  emit changed(value_);
}

}  // namespace zelmora
