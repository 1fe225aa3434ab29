#pragma once

// Where the first screen goes once its load has ended (and where an account switch lands).

#include <optional>

#include "app/data/models/shift.h"
#include "app/data/models/shop.h"
#include "app/data/models/user_info.h"
#include "app/presentation/kit/navigator.h"

namespace zelmora {

struct FirstScreenFacts {
  std::optional<UserInfo> user;  // the signed-in user's profile, none when signed out
  std::optional<Shop> shop;      // the stored current shop
  std::optional<Shift> shift;    // the open shift (loaded only for users who can create orders)
  bool onlyViewKitchen = false;  // of the session's user
  bool kdsEnabled = false;       // the feature switch "kds"
};

// Signed out or without shop: "/onboarding"; without shift: "/startShift"; a kitchen-only user:
// "/kds" (or "/servingOrder" without the kds switch) as the root screen; otherwise "/home" with
// its start-up flag.
RouteSettings chooseFirstScreen(const FirstScreenFacts& facts);

}  // namespace zelmora
