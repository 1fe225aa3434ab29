#pragma once

namespace zelmora {

class ServiceLocator;

// Registers the product detail holder as a factory: every opening of the detail, the recipe
// sheet, the added-items sheet and the line-discount sheet gets a fresh one over the catalogue
// interactor and the stored session. Added to BlocModule when this layer is linked.
void provideProductDetail(ServiceLocator& locator);

}  // namespace zelmora
