/*
 * Lays out the phone's menu page, an app bar over the menu widget that takes the remaining height,
 * and offers the first menu item for the initial focus. The menu gets the section it was built
 * into, so its entries move that section's navigator.
 */
#include "app/presentation/features/inventory/shell/screens/inventory_home_screen.h"

#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

InventoryHomeScreen::InventoryHomeScreen(InventorySection section, QWidget* parent)
    : ScreenBase(parent) {
  setObjectName(u"inventoryHomeScreen"_s);
  // Without this the window colour set below would not be painted by a plain child widget.
  setAutoFillBackground(true);
  QPalette face = palette();
  face.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(face);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The back pops the application's navigator: the whole section goes.
  bar_ = new TabletAppBar(t().inventory().invSidebarInventory(),
                          {.onBack = [] { AppNavigate::pop(); }});
  column->addWidget(bar_);
  menu_ = new InventoryMenuWidget(section);
  column->addWidget(menu_, 1);
}

QWidget* InventoryHomeScreen::firstFocus() {
  return menu_->items().empty() ? nullptr : menu_->items().front();
}

}  // namespace zelmora
