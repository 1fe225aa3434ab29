#pragma once

namespace zelmora {

class ServiceLocator;

// Registers the sale holders and their interactors, one of each for the process, built at
// their first lookup: discounts, the sale cart, the gift-card cart and the order edit (which
// shares the cart and discount holders). Added to BlocModule when this layer is linked.
void provideSaleHolders(ServiceLocator& locator);

}  // namespace zelmora
