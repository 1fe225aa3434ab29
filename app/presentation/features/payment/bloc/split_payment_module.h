#pragma once

namespace zelmora {

class ServiceLocator;

// Registers the split payment holder as a factory: each payment route gets a fresh one over the
// payment interactor, the shop's settings and the station's terminal choice. Added to BlocModule
// when this layer is linked.
void provideSplitPayment(ServiceLocator& locator);

}  // namespace zelmora
