/*
 * Wires the product route to a builder that runs when the route is opened, so the collaborators
 * are gathered per page and not at registration. They come from the service locator unless the
 * caller passes a source of its own.
 */
#include "app/presentation/features/catalogue/product/product_detail_routes.h"

#include "app/common/di/service_locator.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/screens/product_detail_screen.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/kit/holder_closer.h"
#include "app/presentation/routes/routes.h"

namespace zelmora {

ProductDetailSheetDeps productDetailDepsFromLocator() {
  ServiceLocator& l = ServiceLocator::instance();
  ProductDetailSheetDeps deps;
  deps.bloc = l.tryGet<ProductDetailBloc>();
  deps.user = l.tryGet<UserCubit>();
  deps.cart = l.tryGet<CartBloc>();
  deps.order = l.tryGet<OrderBloc>();
  deps.products = l.tryGet<ProductBloc>();
  deps.pinPrompt = l.tryGet<ManagerPinPrompt>();
  SaleHolders holders;
  holders.user = deps.user;
  // The locator is asked when a recipe view calls this, not while the collaborators are gathered.
  holders.newProductDetail = [] { return ServiceLocator::instance().get<ProductDetailBloc>(); };
  deps.showRecipes = [holders](QWidget* from, Product item) {
    return MainModal::showProductRecipeModal(from, holders, std::move(item));
  };
  return deps;
}

void registerProductDetailRoutes(RouteTable& table, ProductDetailPageDeps makeDeps) {
  if (!makeDeps) makeDeps = productDetailDepsFromLocator;
  // The holder and the cart are required. The user holder may be null: the screen then loads with
  // an empty shop id and keeps the add button inactive.
  table.setPage(RouteName::product, [makeDeps](const RouteSettings& settings) -> QWidget* {
    const auto* args = routeArgument<ProductDetailArgs>(settings);
    if (!args) return nullptr;
    ProductDetailSheetDeps deps = makeDeps();
    if (!deps.bloc || !deps.cart) return nullptr;
    // A second reference, taken because deps is moved into the page on the next line while
    // closeWithPage still needs the holder.
    auto bloc = deps.bloc;
    auto* page = new ProductDetailScreen(std::move(deps), args->product, args->isEdit);
    closeWithPage(std::move(bloc), page);
    return page;
  });
}

}  // namespace zelmora
