#pragma once

namespace zelmora {

class ServiceLocator;

// KioskTableCubit, TableOrderInteractor and TableOrderCubit, each a factory.
void provideTableHolders(ServiceLocator& locator);

}  // namespace zelmora
