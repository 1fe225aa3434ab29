#pragma once

// "/posOrderDetail": the order detail of a PosOrderDetailNestedArgs over a holder of its own,
// for a caller that holds only an order id; any other argument shows the error page.

#include <functional>

#include "app/presentation/features/pos_order/widgets/pos_order_detail_widget.h"

namespace zelmora {

class RouteTable;

// Makes the page's collaborators around a new holder, which the page closes when it goes;
// none: a holder and the rest from the service locator.
using PosOrderDetailPageDeps = std::function<PosOrderDetailViewDeps()>;

void registerPosOrderDetailRoutes(RouteTable& table, PosOrderDetailPageDeps makeDeps = {});

}  // namespace zelmora
