#pragma once

namespace zelmora {

class ServiceLocator;

// KioskTableCubit, TableOrderInteractor, TableOrderCubit and SplitOrderCubit, each a factory.
void provideTableHolders(ServiceLocator& locator);

}  // namespace zelmora
