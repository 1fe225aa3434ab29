#pragma once

// The waiter's serving screen of "/servingOrder". Where things are:
// - bloc/serving_order_interactor.h: ServingOrderInteractor, one for the process over the serving
//   and order repositories.
// - bloc/serving_order_bloc.h: ServingOrderBloc, the by-order, by-table and by-item views with each
//   view's server delayed count, served units counted up and pruned, announced orders merged into
//   the current view only, syncs one at a time, the five-minute reload of the current tab on a
//   CronScheduler. A factory: the "/servingOrder" route owns and closes it. The display sorts
//   return copies, never the state's own lists.
// - serving_order_realtime.h: ServingOrderRealtime, what the screen does with its order topic's
//   messages (every message of a delivery; another topic, more than 64 KiB or a payload that does
//   not decode is dropped with an error line).
// - screens/serving_order_screen.h and widgets/: the screen, its three tabs and the table sheet.

namespace zelmora {

class ServiceLocator;

// Registers the serving screen's interactor once for the process, over the registered serving
// and order repositories, and its holder as a factory: each opening of the serving screen owns
// and closes its own. Added to BlocModule when this layer is linked.
void provideServingOrder(ServiceLocator& locator);

}  // namespace zelmora
