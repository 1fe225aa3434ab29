#pragma once

// The sale holders: CartBloc (cart/), DiscountBloc with DiscountInteractor (discount/; of
// overlapping loads only the last started is stored, every load answers its callback), GCCartBloc
// (gift_card_cart/), OrderBloc (order/). ExtraFeeBloc (extra_fee/) is built anew for each picker.
// OpenCartsStore (cart/open_carts_store.h) keeps the carts a sign-out leaves, per cashier and shop,
// and the next sign-in's InitCartEvent takes them back. States hold lists as SharedList<T>
// (app/common/bloc/shared_list.h), compared item by item.

namespace zelmora {

class ServiceLocator;

// Registers the sale holders and their interactors, one of each for the process, built at
// their first lookup: discounts, the sale cart, the gift-card cart and the order edit (which
// shares the cart and discount holders). Added to BlocModule when this layer is linked.
void provideSaleHolders(ServiceLocator& locator);

}  // namespace zelmora
