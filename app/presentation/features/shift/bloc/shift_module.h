#pragma once

namespace zelmora {

class ServiceLocator;

// The shift interactor and the holders of the shift screen, shift management, the cash count,
// the close-batch sheet and both histories; BlocModule runs it at start-up.
void provideShiftHolders(ServiceLocator& locator);

}  // namespace zelmora
