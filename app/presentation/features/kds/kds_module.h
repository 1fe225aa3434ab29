#pragma once

namespace zelmora {

class ServiceLocator;

// Registers the kitchen display's holders over the registered KdsRepository: the order and
// history holders as factories (each opening of the kitchen display owns and closes its own),
// the settings holder once for the process, over the preferences store. Added to BlocModule
// when this layer is linked.
void provideKds(ServiceLocator& locator);

}  // namespace zelmora
