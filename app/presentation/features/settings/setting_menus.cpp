/*
 * Maps the settings menus to their ids and titles, decides which entries a user or shop gets, and
 * turns optional indices from route arguments into enum values, giving none for an index out of
 * range.
 */
#include "app/presentation/features/settings/setting_menus.h"

#include <algorithm>

#include "app/data/models/payment_setting.h"
#include "app/presentation/theme/kit_text.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QString settingMenuId(SettingMenu menu) {
  return menu == SettingMenu::hardware ? u"hardware"_s : u"general"_s;
}

QString settingMenuName(SettingMenu menu) {
  return menu == SettingMenu::hardware ? kitText("setting.hardware") : kitText("common.general");
}

QString hardwareMenuName(HardwareMenu menu) {
  switch (menu) {
    case HardwareMenu::devices:
      return kitText("setting.deviceName");
    case HardwareMenu::printers:
      return kitText("common.printers");
    case HardwareMenu::terminal_online:
      return kitText("setting.paymentTerminalSelection");
  }
  return {};
}

std::vector<HardwareMenu> hardwareMenus(const std::vector<PaymentMethodModel>& paymentMethods) {
  // The device name entry is not offered here. However many methods use an online terminal, the
  // terminal entry is added once: three such methods still give printers and terminal_online.
  std::vector<HardwareMenu> menus{HardwareMenu::printers};
  if (std::any_of(paymentMethods.begin(), paymentMethods.end(), [](const PaymentMethodModel& m) {
        return m.terminalType() == PaymentTerminalType::online;
      }))
    menus.push_back(HardwareMenu::terminal_online);
  return menus;
}

std::vector<SettingMenu> settingMenusFor(bool hardwareAllowed) {
  if (!hardwareAllowed) return {SettingMenu::general};
  return {SettingMenu::general, SettingMenu::hardware};
}

std::optional<GeneralMenu> generalMenuAt(std::optional<int> index) {
  // The bound is the last enumerator, so 4 gives defaultPhoneCountry while 5 and -1 give none. An
  // entry added after it must become the new bound.
  if (!index || *index < 0 || *index > static_cast<int>(GeneralMenu::defaultPhoneCountry))
    return std::nullopt;
  return static_cast<GeneralMenu>(*index);
}

std::optional<HardwareMenu> hardwareMenuAt(std::optional<int> index) {
  // Accepts 0 to 2; the check comes before the cast, so no value without an enumerator gets out.
  if (!index || *index < 0 || *index > static_cast<int>(HardwareMenu::terminal_online))
    return std::nullopt;
  return static_cast<HardwareMenu>(*index);
}

}  // namespace zelmora
