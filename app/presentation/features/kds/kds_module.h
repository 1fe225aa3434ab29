#pragma once

namespace zelmora {

class ServiceLocator;

// Registers the kitchen display's holders over the registered KdsRepository: the order holder
// as a factory (each opening of the kitchen display owns and closes its own). Added to
// BlocModule when this layer is linked.
void provideKds(ServiceLocator& locator);

}  // namespace zelmora
