#pragma once

// The one place that knows every page of the inventory section: the pages include the shell's
// route table, never the other way round.

namespace zelmora {

class InventoryRoutes;
class RouteTable;

// Every inventory page, into `routes`.
void registerInventoryPages(InventoryRoutes& routes);
// "/inventory" on the application's table, over one table of every inventory page for the
// process.
void registerInventoryRoutes(RouteTable& table);

}  // namespace zelmora
