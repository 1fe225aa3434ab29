#pragma once

namespace zelmora {

class ServiceLocator;

// Registers the serving screen's interactor once for the process, over the registered serving
// and order repositories, and its holder as a factory: each opening of the serving screen owns
// and closes its own. Added to BlocModule when this layer is linked.
void provideServingOrder(ServiceLocator& locator);

}  // namespace zelmora
