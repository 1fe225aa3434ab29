#pragma once

// "/product": the phone product detail of a ProductDetailArgs over a holder of its own, closed
// with the page; any other argument shows the error page (the route slides either way).

#include <functional>

#include "app/presentation/features/catalogue/product/widgets/product_detail_widget.h"

namespace zelmora {

class RouteTable;

// The page's collaborators around a new holder; none: from the service locator.
using ProductDetailPageDeps = std::function<ProductDetailSheetDeps()>;

ProductDetailSheetDeps productDetailDepsFromLocator();

void registerProductDetailRoutes(RouteTable& table, ProductDetailPageDeps makeDeps = {});

}  // namespace zelmora
