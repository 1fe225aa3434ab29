/*
 * Matches an order's creator id against the signed-in employee's id to decide who may act on the
 * order, letting kiosk managers through first.
 */
#include "app/data/models/order_session.h"

namespace zelmora {

namespace {
bool sameEmployee(const std::optional<QString>& createdBy, const std::optional<UserInfo>& user) {
  if (!createdBy || createdBy->isEmpty() || !user || !user->id || user->id->isEmpty()) return false;
  return *createdBy == *user->id;
}
}  // namespace

bool OrderSession::mayActOnOrderOf(const std::optional<QString>& createdBy) const {
  if (user && user->isKioskManager()) return true;
  // Without a current shop the creator test is skipped, so even a session with no user passes.
  if (!currentShop || !currentShop->setting.getOrderByEmployee) return true;
  return sameEmployee(createdBy, user);
}

bool OrderSession::isCreatorOrManager(const std::optional<QString>& createdBy) const {
  if (user && user->isKioskManager()) return true;
  return sameEmployee(createdBy, user);
}

}  // namespace zelmora
