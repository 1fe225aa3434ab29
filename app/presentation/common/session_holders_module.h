#pragma once

namespace zelmora {

class ServiceLocator;

// Registers the session holders and their interactors: language, connectivity, idle, user,
// tables, settings, payment facade, payment terminals, notifications (singletons, built at first
// lookup) and the notification sound (a new one for every lookup). Added to BlocModule when this
// layer is linked.
void provideSessionHolders(ServiceLocator& locator);

}  // namespace zelmora
