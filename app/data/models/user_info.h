#pragma once

// The signed-in employee, their rights and the checks that gate guarded actions.

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/user_role.h"

namespace zelmora {

// Rights the server grants. A right text the client does not know becomes `unknown`, which no
// check tests.
enum class UserPermissionEnum {
  kiosk_create_order,
  kiosk_void_order,
  kiosk_cancel_order,
  kiosk_refund_order,
  kiosk_approval_reject_order,
  kiosk_kitchen,
  kiosk_adjust_tip,
  kiosk_discount,
  kiosk_manager,
  kiosk_hardware_setting,
  kiosk_change_time_service,
  pos_report_list,
  kiosk_by_pass_verify_pin,
  kiosk_close_batch,
  kiosk_recall_payment,
  kiosk_staff_bank,
  kiosk_edit_order_after_payment,
  kiosk_disable_account_switch_timeout,
  tax_list,
  paygate_list,
  inventory_list,
  kiosk_payment,
  unknown,
};

template <>
struct EnumWire<UserPermissionEnum> {
  using enum UserPermissionEnum;
  static constexpr WireEntry<UserPermissionEnum> table[] = {
      {kiosk_create_order, "kiosk_create_order"},
      {kiosk_void_order, "kiosk_void_order"},
      {kiosk_cancel_order, "kiosk_cancel_order"},
      {kiosk_refund_order, "kiosk_refund_order"},
      {kiosk_approval_reject_order, "kiosk_approval_reject_order"},
      {kiosk_kitchen, "kiosk_kitchen"},
      {kiosk_adjust_tip, "kiosk_adjust_tip"},
      {kiosk_discount, "kiosk_discount"},
      {kiosk_manager, "kiosk_manager"},
      {kiosk_hardware_setting, "kiosk_hardware_setting"},
      {kiosk_change_time_service, "kiosk_change_time_service"},
      {pos_report_list, "pos_report_list"},
      {kiosk_by_pass_verify_pin, "kiosk_by_pass_verify_pin"},
      {kiosk_close_batch, "kiosk_close_batch"},
      {kiosk_recall_payment, "kiosk_recall_payment"},
      {kiosk_staff_bank, "kiosk_staff_bank"},
      {kiosk_edit_order_after_payment, "kiosk_edit_order_after_payment"},
      {kiosk_disable_account_switch_timeout, "kiosk_disable_account_switch_timeout"},
      {tax_list, "tax_list"},
      {paygate_list, "paygate_list"},
      {inventory_list, "inventory_list"},
      {kiosk_payment, "kiosk_payment"},
      {unknown, "unknown"},
  };
};

struct UserInfo {
  std::optional<QString> id;
  std::optional<QString> firstname;
  std::optional<QString> lastname;
  std::optional<QString> phoneNumber;
  std::optional<QString> tenantId;
  std::optional<QString> shopId;
  std::vector<UserPermissionEnum> rights;
  UserRole role = UserRole::unknown;

  bool operator==(const UserInfo&) const = default;

  static UserInfo fromJson(const Json& json);
  Json toJson() const;

  bool hasRight(UserPermissionEnum right) const;

  // The manager override: role manager or admin, or the kiosk_manager right.
  bool isKioskManager() const;

  // The override passes these whatever the rights.
  bool canCreateOrder() const { return overrideOr(UserPermissionEnum::kiosk_create_order); }
  bool canPayment() const { return overrideOr(UserPermissionEnum::kiosk_payment); }
  bool canDiscount() const { return overrideOr(UserPermissionEnum::kiosk_discount); }
  bool canVoidOrder() const { return overrideOr(UserPermissionEnum::kiosk_void_order); }
  bool canCancelOrder() const { return overrideOr(UserPermissionEnum::kiosk_cancel_order); }
  bool canRefundOrder() const { return overrideOr(UserPermissionEnum::kiosk_refund_order); }
  bool canApprovalRejectOrder() const {
    return overrideOr(UserPermissionEnum::kiosk_approval_reject_order);
  }
  bool canAdjustTip() const { return overrideOr(UserPermissionEnum::kiosk_adjust_tip); }
  bool canRecallPayment() const { return overrideOr(UserPermissionEnum::kiosk_recall_payment); }
  bool canEditOrderAfterPayment() const {
    return overrideOr(UserPermissionEnum::kiosk_edit_order_after_payment);
  }
  bool canEditBillableTime() const {
    return overrideOr(UserPermissionEnum::kiosk_change_time_service);
  }
  bool canCloseBatch() const { return overrideOr(UserPermissionEnum::kiosk_close_batch); }
  bool canViewKitchen() const { return overrideOr(UserPermissionEnum::kiosk_kitchen); }
  bool canUseHardwareSetting() const {
    return overrideOr(UserPermissionEnum::kiosk_hardware_setting);
  }
  bool canViewReport() const { return overrideOr(UserPermissionEnum::pos_report_list); }
  bool canByPassPIN() const { return overrideOr(UserPermissionEnum::kiosk_by_pass_verify_pin); }
  bool canEditCustomer() const { return isKioskManager(); }

  // These need the right itself; the override does not pass them.
  bool isStaffBank() const { return hasRight(UserPermissionEnum::kiosk_staff_bank); }
  bool canByPassAccountSwitchTimeout() const {
    return hasRight(UserPermissionEnum::kiosk_disable_account_switch_timeout);
  }
  bool canViewPaygate() const {
    return hasRight(UserPermissionEnum::paygate_list) || hasRight(UserPermissionEnum::tax_list);
  }
  bool canViewInventory() const { return hasRight(UserPermissionEnum::inventory_list); }

  // A kitchen-only user, by the rights alone: exactly [kiosk_kitchen], or exactly kiosk_kitchen
  // and kiosk_hardware_setting in either order.
  bool onlyViewKitchen() const;

  // Whether `createdBy` names this user. An absent or empty id on either side never matches:
  // nobody acts on a record by both being unknown.
  bool isCreator(const std::optional<QString>& createdBy) const;

  // "first last" trimmed; else the trimmed phone number; else empty.
  QString name() const;

 private:
  bool overrideOr(UserPermissionEnum right) const { return isKioskManager() || hasRight(right); }
};

// A check asked about a missing user is false: userPasses(user, &UserInfo::canPayment).
inline bool userPasses(const std::optional<UserInfo>& user, bool (UserInfo::*check)() const) {
  return user && std::invoke(check, *user);
}

}  // namespace zelmora
