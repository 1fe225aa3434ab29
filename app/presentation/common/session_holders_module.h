#pragma once

// The session holders, app-wide: UserCubit (sign-in, shop choice, shifts, account switch,
// requireActionPermission over a ManagerPinPrompt; the root's hooks behind UserSessionDelegate;
// IpWhitelistCheck signs out only on a definite "not on the list"), SettingCubit over
// AppInteractor, TableCubit (refresh at minute 0 of every second local hour, EveryNthHourSchedule)
// and SelectTableCubit, LanguageCubit, NotificationCubit, NotificationSoundCubit, IdleDetectorCubit
// (followShopIdleTimeout applies the shop's time-out), AppConnectivityCubit (a shop call without an
// answer, reported by ReachabilityInterceptor through ServerReachability, re-checks at once and
// every 5 s until the server is back), PaymentInteractor. Registered through
// BlocModule::addProvider, so a program without the presentation layer registers none.

namespace zelmora {

class ServiceLocator;

// Registers the session holders and their interactors: language, connectivity, idle, user,
// tables, settings, payment facade, payment terminals, notifications (singletons, built at first
// lookup) and the notification sound (a new one for every lookup). Added to BlocModule when this
// layer is linked.
void provideSessionHolders(ServiceLocator& locator);

}  // namespace zelmora
