#pragma once

// The menus of the settings screen and the arguments that open it at one of their entries.
// The indices travel in the arguments, so their order is fixed.

#include <QtCore/QString>
#include <optional>
#include <vector>

// SettingScreenArgs, the argument of "/setting".
#include "app/presentation/routes/route_args.h"

namespace zelmora {

struct PaymentMethodModel;

enum class SettingMenu { general = 0, hardware = 1 };
enum class HardwareMenu { devices = 0, printers = 1, terminal_online = 2 };
enum class GeneralMenu {
  language = 0,
  notificationVoice = 1,
  notificationSound = 2,
  orientation = 3,
  defaultPhoneCountry = 4,
};

// "general" or "hardware": the side-menu entry's id.
QString settingMenuId(SettingMenu menu);
// Title in the table in force.
QString settingMenuName(SettingMenu menu);
QString hardwareMenuName(HardwareMenu menu);

// The "Connect and manage" entries: printers always, then the payment terminal when one of the
// shop's methods pays on an online terminal. Device name has its own section.
std::vector<HardwareMenu> hardwareMenus(const std::vector<PaymentMethodModel>& paymentMethods);

// The side menu: General, then Hardware when the user may change the hardware.
std::vector<SettingMenu> settingMenusFor(bool hardwareAllowed);

std::optional<GeneralMenu> generalMenuAt(std::optional<int> index);
std::optional<HardwareMenu> hardwareMenuAt(std::optional<int> index);

}  // namespace zelmora
