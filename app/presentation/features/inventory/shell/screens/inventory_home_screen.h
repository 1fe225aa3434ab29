#pragma once

// "/" on the phone layout: the section's menu as a page under the header "Inventory", whose
// back leaves the section. No entry is ever highlighted; an entry opens its page over this one.

#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class InventoryMenuWidget;
class TabletAppBar;

class InventoryHomeScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit InventoryHomeScreen(InventorySection section, QWidget* parent = nullptr);

  TabletAppBar* appBar() const { return bar_; }
  InventoryMenuWidget* menu() const { return menu_; }

 protected:
  QWidget* firstFocus() override;

 private:
  TabletAppBar* bar_;
  InventoryMenuWidget* menu_;
};

}  // namespace zelmora
