#pragma once

namespace zelmora {

class ServiceLocator;

// The shift interactor and the holders of the shift screen, shift management and the cash
// count; BlocModule runs it at start-up.
void provideShiftHolders(ServiceLocator& locator);

}  // namespace zelmora
