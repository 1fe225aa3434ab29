/*
 * Ties a lazily obtained cubit to a widget by living as its direct QObject child, where a walk up
 * the parents can find it.
 */
#include "app/presentation/features/inventory/shell/inventory_cubit_scope.h"

#include <QtWidgets/QWidget>

#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/kit/screen_base.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

InventoryCubitScope::InventoryCubitScope(std::function<std::shared_ptr<InventoryCubit>()> cubit,
                                         QWidget* scope)
    : QObject(scope), make_(std::move(cubit)) {
  setObjectName(u"inventoryCubitScope"_s);
}

std::shared_ptr<InventoryCubit> InventoryCubitScope::of(const QWidget* widget) {
  // The walk starts at the widget itself, so the innermost scope wins.
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (auto* scope = w->findChild<InventoryCubitScope*>(QString(), Qt::FindDirectChildrenOnly))
      return scope->cubit();
  return nullptr;
}

std::shared_ptr<InventoryCubit> InventoryCubitScope::cubit() {
  if (!cubit_) cubit_ = make_();
  if (!started_ && cubit_) {
    // Set before init, which starts running at once, so a nested lookup cannot start it twice.
    started_ = true;
    // The shared holder outlives the section; a load still running when it closes ends quietly.
    runReporting(cubit_->init(), u"InventoryCubit.init"_s);
  }
  return cubit_;
}

}  // namespace zelmora
