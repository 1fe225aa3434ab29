#pragma once

namespace zelmora {

class ServiceLocator;

// Registers the order history's interactor, list holder, order-detail holder and change-of-owner
// holder as factories: every lookup makes a new one. Added to BlocModule when this layer is linked.
void providePosOrder(ServiceLocator& locator);

}  // namespace zelmora
