/*
 * Opens the sheets, popups and full-screen views of the sale screens and hands them the shared
 * holders they work on. The usual path is to fill the options, build the view, start the show call
 * and await it, so what the coroutine's frame owns lives as long as the view is open. Results come
 * back through callbacks or as the value the navigator pops. A holder made for one sheet is closed
 * by a CloseWhenDone in the same frame. CartModals offers these functions through the SaleModals
 * interface with a stored set of holders, and chipSheets() bundles a smaller set as plain
 * functions.
 */
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_detail_widget.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/utils_context.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/confirm_remove_item_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/discount_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"
#include "app/presentation/features/cart/widgets/extra_fee_bottom_sheet.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_widget.h"
#include "app/presentation/features/catalogue/widgets/category_bottom_sheet.h"
#include "app/presentation/features/catalogue/widgets/product_recipe_bottom_sheet.h"
#include "app/presentation/features/home/widgets/create_quick_sale_widget.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/choose_table_bottom_sheet.h"
#include "app/presentation/widgets/order/create_discount_bottom_sheet.h"
#include "app/presentation/widgets/order/create_discount_item_bottom_sheet.h"
#include "app/presentation/widgets/order/float_button_group_info_mobile_widget.h"
#include "app/presentation/widgets/order/order_info_bottom_sheet.h"
#include "app/presentation/widgets/sheets/input_bottom_sheets.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Height limits of the compact layout; the wide layouts take none.
void phoneHeights(SheetOptions& options, double minFraction, double maxFraction) {
  if (!kitIsSmallDevice()) return;
  // Both arguments are fractions of the screen height: 0.5 and 0.8 on a screen 800 high give
  // limits of 400 and 640. A minimum of 0 sets no lower limit.
  BoxConstraints limits;
  limits.minHeight = Scale::sh(minFraction);
  limits.maxHeight = Scale::sh(maxFraction);
  options.boxConstraints = limits;
}

// No user holder, no current shop and a shop without an id all give the same empty string. The
// state is read on each call, so a lambda that calls this later sees the shop of that moment.
QString shopIdOf(const std::shared_ptr<UserCubit>& user) {
  if (!user) return {};
  const auto& shop = user->state().currentShop;
  return shop && shop->shopId ? *shop->shopId : QString();
}

DiscountSheetContext discountContext(const SaleHolders& holders) {
  DiscountSheetContext context;
  context.shopId = shopIdOf(holders.user);
  context.currency = UtilsContext::current().currency();
  return context;
}

// A product detail holder made for one sheet; none without the factory.
std::shared_ptr<ProductDetailBloc> newDetail(const SaleHolders& holders) {
  // Callers must test the result. showProductModal() and showProductRecipeModal() open nothing
  // without a holder, while showDiscountItemModal() still opens and just lacks the edit step.
  return holders.newProductDetail ? holders.newProductDetail() : nullptr;
}

// Closes a holder made for one sheet once the sheet has gone, however the await ends.
template <typename Holder>
struct CloseWhenDone {
  // Use this as a named local declared before the await. A temporary would be destroyed at the end
  // of its own statement and close the holder before the sheet opened.
  std::shared_ptr<Holder> holder;
  ~CloseWhenDone() {
    if (holder) holder->close();
  }
};

}  // namespace

QCoro::Task<> MainModal::showChooseTableModal(QWidget* context, SaleHolders holders,
                                              OnTableChanged onChanged,
                                              std::optional<QString> disableId,
                                              std::optional<QString> selectedId) {
  // The sheet has nothing to list without the tables holder, so nothing opens and onChanged is not
  // called.
  if (!holders.tables) co_return;
  // The selection holder belongs to this one sheet: it starts from the disabled and selected ids,
  // is shared with the sheet, and is closed by the closer when the coroutine ends.
  auto selectTable =
      std::make_shared<SelectTableCubit>(std::move(disableId), std::move(selectedId));
  const CloseWhenDone<SelectTableCubit> closer{selectTable};
  SheetOptions options;
  options.title = kitText("main.chooseTable");
  phoneHeights(options, 0.5, 0.8);
  auto user = holders.user;
  // The shop id goes in as a function, so it is looked up when the sheet asks and not fixed at
  // opening. The lambda's copy of the user holder keeps that holder alive for as long as the sheet
  // keeps the function.
  auto* sheet = new ChooseTableBottomSheet(std::move(onChanged), holders.tables, selectTable,
                                           [user] { return shopIdOf(user); });
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showChooseTicketModal(QWidget* context, SaleHolders holders,
                                               std::function<void(qint64)> onSelected,
                                               std::function<void()> onRemoved,
                                               std::optional<qint64> ticketNumber) {
  SheetOptions options;
  options.title = kitText("main.inputTicketNumber");
  phoneHeights(options, 0.5, 0.7);
  auto user = holders.user;
  auto* sheet =
      new InputTicketBottomSheet(ticketNumber, std::move(onSelected), std::move(onRemoved), [user] {
        // A missing user holder counts as a shop without ticket numbers, and so does a missing
        // shop below.
        if (!user) return false;
        const auto& shop = user->state().currentShop;
        return shop && shop->setting.hasTicketNumber;
      });
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showCustomerInfoModal(
    QWidget* context, std::function<void(std::optional<Customer>)> onEntered) {
  SheetOptions options;
  options.title = kitText("main.addCustomerInfo");
  phoneHeights(options, 0.5, 0.9);
  // The entered customer comes back through onEntered alone; the value the sheet closes with is
  // dropped. CartModals::showCustomerInfoModal() relies on this and collects the customer in its
  // own callback.
  auto* sheet = new InputCustomerInfoBottomSheet(std::move(onEntered));
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showOrderInformationModal(QWidget* context, OrderInformation info) {
  SheetOptions options;
  options.title = kitText("main.information");
  options.allowBottomInset = false;
  phoneHeights(options, 0.5, 0.75);
  // The two structs name some figures differently: orderDiscount becomes discountAmount and
  // itemDiscount becomes itemDiscountAmount. chipSheets() does the same mapping the other way
  // round, so a figure added here has to be added there too, or it is lost on the way from the
  // chips.
  OrderInfoBottomSheet::Params params;
  params.customer = info.customerInfo;
  params.note = info.note;
  params.discountAmount = info.orderDiscount;
  params.extraFee = info.extraFee;
  params.itemDiscountAmount = info.itemDiscount;
  params.subTotal = info.subTotal;
  params.taxAmount = info.taxAmount;
  params.totalAmount = info.totalAmount;
  params.taxIncluded = info.taxIncluded;
  auto* sheet = new OrderInfoBottomSheet(std::move(params));
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showCreateDiscountModal(QWidget* context, SaleHolders holders,
                                                 std::optional<QString> approvedById) {
  // The opening widget may be destroyed while the sheet is up. The QPointer turns null in that
  // case, which the check after the await depends on.
  QPointer<QWidget> guard(context);
  OrderDiscountTargets targets;
  targets.discounts = holders.discount;
  targets.cart = holders.cart;
  // With an order holder the sheet can ask whether a placed order is being edited and can select
  // the new discount on it. Without one both functions stay unset, and the sheet is left with the
  // discount and cart holders.
  if (auto order = holders.order) {
    // Evaluated when the sheet calls it, so it reflects the order state of that moment and not of
    // the opening.
    targets.editsPlacedOrder = [order] { return order->state().order.has_value(); };
    targets.selectOnOrder = [order](const Discount& discount) {
      order->add(UpdateSelectDiscountEvent{discount});
    };
  }
  const DiscountSheetContext session = discountContext(holders);
  auto shown = CreateDiscountBottomSheet::show(context, std::move(approvedById), std::move(targets),
                                               session);
  const bool applied = co_await std::move(shown);
  // The toast needs both a discount that was applied and a widget that still exists to show it on.
  // A dismissed sheet ends silently.
  if (applied && guard)
    ToastContainer::showSuccess(guard, kitText("common.createDiscountSuccess"),
                                kitText("common.notification"));
}

namespace {

// The part of the holders that the cart's own sheets take. The discount and extra fee sheets both
// go through here, so a dependency added to CartViewDeps needs filling in one place.
CartViewDeps viewDepsOf(const SaleHolders& holders) {
  CartViewDeps deps;
  deps.cart = holders.cart;
  deps.user = holders.user;
  deps.discount = holders.discount;
  deps.order = holders.order;
  deps.pinPrompt = holders.pinPrompt;
  return deps;
}

}  // namespace

QCoro::Task<> MainModal::showDiscountModal(QWidget* context, SaleHolders holders) {
  SheetOptions options;
  options.title = kitText("common.discount");
  options.allowBottomInset = false;
  phoneHeights(options, 0.5, 0.8);
  DiscountSheetDeps deps;
  deps.views = viewDepsOf(holders);
  // Captures a full copy of the holders, because the creation sheet is opened later from inside
  // this one and needs more than viewDepsOf() passes on. The widget given as `from` becomes the
  // context of that second sheet.
  deps.showCreateDiscount = [holders](QWidget* from, std::optional<QString> approvedById) {
    return MainModal::showCreateDiscountModal(from, holders, std::move(approvedById));
  };
  auto* sheet = new DiscountBottomSheet(std::move(deps));
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showExtraFeeModal(QWidget* context, SaleHolders holders,
                                           std::optional<OrderContext> orderContext,
                                           std::optional<bool> toGo) {
  SheetOptions options;
  options.title = kitText("main.addNewExtraFee");
  phoneHeights(options, 0.5, 0.6);
  // The sheet takes the to-go flag before the order context, the reverse of this function's
  // parameters. Both are absent when the fee is for the cart and set when showOrderExtraFeeModal()
  // calls for an order.
  auto* sheet = new ExtraFeeBottomSheet(viewDepsOf(holders), toGo, std::move(orderContext));
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showDiscountItemModal(QWidget* context, SaleHolders holders,
                                               std::optional<QString> approvedById, Product line) {
  std::shared_ptr<ProductDetailBloc> detail = newDetail(holders);
  const CloseWhenDone<ProductDetailBloc> closer{detail};
  ItemPriceActions actions;
  actions.cart = holders.cart;
  // Line prices are worked out under the cart's price session, read once at opening. Without a
  // cart the session keeps its default value.
  if (holders.cart) actions.session = holders.cart->priceSession();
  if (detail) {
    // The callbacks hold the detail weakly. The coroutine's frame owns it, and a strong reference
    // inside an event queued on the holder would let the holder keep itself alive.
    std::weak_ptr<ProductDetailBloc> weak = detail;
    // The product detail's edit step: load the updated line, answer with the line it makes.
    actions.editLine = [weak](Product updated, std::function<void(std::optional<Product>)> answer) {
      auto bloc = weak.lock();
      if (!bloc || bloc->isClosed()) {
        // Answering with nothing tells the sheet that no edited line is coming; a silent return
        // would leave it waiting.
        if (answer) answer(std::nullopt);
        return;
      }
      // Loading the line is a step of its own with a callback at the end, and the sheet may close
      // in between. The callback therefore locks the holder again and does not reuse `bloc`.
      bloc->add(
          EditProductCartEvent{std::move(updated), [weak, answer](std::optional<QString> error) {
                                 auto alive = weak.lock();
                                 if (!answer) return;
                                 if (error || !alive || alive->isClosed()) {
                                   answer(std::nullopt);
                                   return;
                                 }
                                 // Read only after the callback reported no error, since the cart
                                 // line is made from the product the event has just loaded.
                                 answer(alive->reduceProductToCart());
                               }});
    };
  }
  const DiscountSheetContext session = discountContext(holders);
  auto shown = CreateDiscountItemBottomSheet::show(
      context, std::move(line), std::move(approvedById), std::move(actions), session);
  co_await std::move(shown);
}

QCoro::Task<std::optional<bool>> MainModal::showVoidItemModal(QWidget* context, SaleHolders holders,
                                                              OrderItem line) {
  SheetOptions options;
  options.title = kitText("main.confirmVoidItem");
  phoneHeights(options, 0, 0.8);
  // The order holder is passed as it is, even when empty. The sheet's own answer is returned
  // unchanged, and an empty optional means it closed without giving one.
  auto* sheet = new ConfirmRemoveItemBottomSheet(std::move(line), holders.order);
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_return co_await std::move(shown);
}

QCoro::Task<> MainModal::showProductModal(QWidget* context, SaleHolders holders, Product product,
                                          bool isEdit) {
  // The phone's detail is the "/product" screen, over a holder of its own.
  if (kitIsSmallDevice() && AppNavigate::rootNavigator()) {
    // On this route the holders passed in are not handed on: just the product and the edit flag
    // travel, as route arguments.
    auto pushed = AppNavigate::pushNamed<bool>(RouteName::product,
                                               ProductDetailArgs{std::move(product), isEdit});
    co_await std::move(pushed);
    co_return;
  }
  // Reached on wide layouts, and also on a phone when there is no root navigator to push the
  // screen on.
  std::shared_ptr<ProductDetailBloc> detail = newDetail(holders);
  if (!detail) co_return;
  const CloseWhenDone<ProductDetailBloc> closer{detail};
  ProductDetailSheetDeps deps;
  deps.bloc = detail;
  deps.user = holders.user;
  deps.cart = holders.cart;
  deps.order = holders.order;
  deps.products = holders.products;
  deps.pinPrompt = holders.pinPrompt;
  deps.editNote = [](QWidget* from, QString note) {
    return MainModal::showNoteModal(from, std::move(note));
  };
  // The recipe sheet makes and closes a detail holder of its own through newDetail(), so closing
  // it leaves this sheet's holder open.
  deps.showRecipes = [holders](QWidget* from, Product item) {
    return MainModal::showProductRecipeModal(from, holders, std::move(item));
  };
  SheetOptions options;
  options.allowBottomInset = false;
  BoxConstraints limits;
  // Equal minimum and maximum fix the width at the larger of nine tenths of the screen and 800
  // design units. At scale 1 a screen 1280 wide gives 1152 against 800, so 1152; a screen 800 wide
  // gives 720 against 800, so 800.
  limits.minWidth = limits.maxWidth = std::max(Scale::sw(0.9), Scale::w(800));
  limits.minHeight = Scale::sh(1.0);
  options.boxConstraints = limits;
  auto* sheet = new ProductDetailWidget(std::move(deps), std::move(product), isEdit);
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showGiftCardModal(QWidget* context, SaleHolders holders, GiftCard card,
                                           bool isEdit) {
  SheetOptions options;
  // Read before the card is moved into the sheet below; after the move the name could be gone.
  options.title = card.name.value_or(QString());
  options.allowBottomInset = false;
  // Without the right the cart would fill unseen, for the next user: no confirm.
  bool canOrder = false;
  // The right is read once, at opening. No user holder, or nobody signed in, counts as not having
  // it.
  if (holders.user) {
    const auto& signedIn = holders.user->state().user;
    canOrder = signedIn && signedIn->canCreateOrder();
  }
  auto* sheet = new GiftCardDetailWidget(std::move(card), isEdit, holders.gcCart, canOrder, {});
  // The done callback has to refer to the sheet itself, so the sheet is built with an empty one
  // and given the real one here. The QPointer makes a late call harmless: once the sheet is
  // destroyed there is no navigator to look up and nothing is popped.
  QPointer<GiftCardDetailWidget> guard = sheet;
  sheet->setDone([guard] {
    if (auto* navigator = guard ? Navigator::of(guard) : nullptr) navigator->pop();
  });
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showMobileGiftCardDetailModal(QWidget* context, SaleHolders holders,
                                                       GiftCard card, bool isEdit) {
  SheetOptions options;
  options.title = card.name.value_or(QString());
  options.allowBottomInset = false;
  phoneHeights(options, 0, 0.85);
  // The same rule as in showGiftCardModal(); the two must change together, or the right to order
  // would depend on the layout.
  bool canOrder = false;
  if (holders.user) {
    const auto& signedIn = holders.user->state().user;
    canOrder = signedIn && signedIn->canCreateOrder();
  }
  // Differs from showGiftCardModal() in the widget and the phone height limit. The confirm and
  // closing steps are the same.
  auto* sheet =
      new GiftCardDetailMobileWidget(std::move(card), isEdit, holders.gcCart, canOrder, {});
  QPointer<GiftCardDetailWidget> guard = sheet;
  sheet->setDone([guard] {
    if (auto* navigator = guard ? Navigator::of(guard) : nullptr) navigator->pop();
  });
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showQuickSaleProductModal(QWidget* context, SaleHolders holders) {
  SheetOptions options;
  options.title = kitText("main.createQuicksaleItem");
  phoneHeights(options, 0.5, 0.9);
  QuickSaleDeps deps;
  deps.products = holders.products;
  deps.cart = holders.cart;
  deps.user = holders.user;
  // The setting holder's currency wins. The app-wide context is the fallback when the caller
  // passes no setting holder.
  deps.currency =
      holders.setting ? holders.setting->state().currency : UtilsContext::current().currency();
  auto* sheet = new CreateQuickSaleWidget(std::move(deps));
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showCategoryModal(QWidget* context, SaleHolders holders) {
  // The category sheet works on the products holder directly, so without one nothing opens.
  if (!holders.products) co_return;
  SheetOptions options;
  options.title = kitText("main.categories");
  options.allowBottomInset = false;
  auto* sheet = new CategoryBottomSheet(holders.products);
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showProductRecipeModal(QWidget* context, SaleHolders holders,
                                                Product product) {
  std::shared_ptr<ProductDetailBloc> detail = newDetail(holders);
  // The recipe is loaded through a detail holder, so without the factory there is no sheet.
  if (!detail) co_return;
  const CloseWhenDone<ProductDetailBloc> closer{detail};
  SheetOptions options;
  options.title = kitText("main.recipe");
  options.allowBottomInset = false;
  phoneHeights(options, 0.5, 0.8);
  auto* sheet = new ProductRecipeBottomSheet(detail, std::move(product));
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<std::optional<QString>> MainModal::showNoteModal(QWidget* context,
                                                             std::optional<QString> note) {
  SheetOptions options;
  options.title = kitText("common.note");
  phoneHeights(options, 0.5, 0.7);
  auto* sheet = new NoteBottomSheet(note.value_or(QString()));
  auto shown = BaseBottomSheet::show<NoteResult>(context, sheet, std::move(options));
  const std::optional<NoteResult> result = co_await std::move(shown);
  // A dismissed sheet gives no value, while a confirmed empty note gives an empty string. Callers
  // can thus tell "leave the note alone" from "clear the note".
  if (!result) co_return std::nullopt;
  QString text = result->note;
  co_return text;
}

QCoro::Task<> MainModal::showNewReceipt(
    QWidget* context, std::function<void()> onClose,
    std::function<void(DisplayReceiptType, std::optional<QString>)> onChoice,
    ReceiptAmounts amounts) {
  SheetOptions options;
  options.isFullScreen = true;
  // The view cannot be dismissed from outside, and the cross just calls onClose. The caller's
  // onClose must therefore take the view down itself.
  options.isDismissible = false;
  options.titleWidget = new CloseFullModalButton(onClose);
  auto* widget = new NewReceiptWidget(amounts.total, amounts.received, amounts.change, onClose, {});
  // The entry sheet opens from the receipt widget: the choice is set once it exists.
  QPointer<NewReceiptWidget> receipt(widget);
  // Printing needs no further input and is reported at once. Other kinds first open the entry
  // sheet and are reported with the value typed there.
  auto choose = [receipt, onChoice](DisplayReceiptType type) {
    if (type == DisplayReceiptType::print) {
      if (onChoice) onChoice(type, std::nullopt);
      return;
    }
    if (!receipt) return;
    // The coroutine takes its data as parameters and captures nothing. Parameters are copied into
    // the coroutine's frame, whereas captures would live in this local lambda, which is gone once
    // `choose` returns while the entry sheet is still open.
    auto asked = [](QPointer<NewReceiptWidget> from, DisplayReceiptType kind,
                    std::function<void(DisplayReceiptType, std::optional<QString>)> choice)
        -> QCoro::Task<> {
      if (!from) co_return;
      // No onEntered is passed because the value is taken from the awaited result; passing both
      // would report it twice. Dismissing the entry sheet gives no value, and the receipt view
      // stays ready for another choice.
      auto entry = MainModal::showReceiptTypeValueModal(from, {}, kind);
      const std::optional<QString> value = co_await std::move(entry);
      if (value && choice) choice(kind, *value);
    };
    // `choose` is a plain callback and cannot await, so the coroutine is left to run on its own.
    unawaited(asked(receipt, type, onChoice));
  };
  widget->setOnChoice(std::move(choose));
  auto shown = BaseBottomSheet::show<bool>(context, widget, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<std::optional<QString>> MainModal::showReceiptTypeValueModal(
    QWidget* context, std::function<void(QString)> onEntered, DisplayReceiptType type) {
  SheetOptions options;
  options.title = QString();
  auto* sheet = new ReceiptTypeValueInputWidget(type, {});
  QPointer<ReceiptTypeValueInputWidget> guard(sheet);
  // The value leaves by two ways: the optional callback, then the value popped to whoever awaits
  // this function.
  sheet->setOnConfirm([guard, onEntered](QString value) {
    // The callback gets a copy and runs first, because the pop below moves the value away. The
    // guard is tested after it, since the callback may itself have removed the sheet.
    if (onEntered) onEntered(value);
    if (guard)
      if (auto* navigator = Navigator::of(guard)) navigator->pop(std::move(value));
  });
  auto shown = BaseBottomSheet::show<QString>(context, sheet, std::move(options));
  co_return co_await std::move(shown);
}

QCoro::Task<std::optional<bool>> MainModal::showInputPaxModal(
    QWidget* context, SaleHolders holders, std::int64_t count,
    std::function<void(std::int64_t)> onConfirm) {
  SheetOptions options;
  options.title = kitText("main.paxSheetTitle");
  // On wide layouts the sheet has to be left through its own controls; on a phone it may also be
  // dismissed, which returns without a count being confirmed.
  options.isDismissible = kitIsSmallDevice();
  phoneHeights(options, 0.5, 0.75);
  auto* sheet = new EditOrderMemberWidget(count, std::move(onConfirm), holders.cart);
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_return co_await std::move(shown);
}

QCoro::Task<> MainModal::printTimerDialog(QWidget* context) {
  PopupOptions options;
  options.hasIconClose = false;
  auto shown = BasePopup::show<bool>(context, new PrintTimerWidget, options);
  co_await std::move(shown);
}

// --- the cart views' hub ---------------------------------------------------------------------

namespace {

class CartModals final : public SaleModals {
 public:
  // The holders are copied in. The methods that need them pass them by value to MainModal, so an
  // open sheet works on its own copy.
  explicit CartModals(SaleHolders holders) : holders_(std::move(holders)) {}

  QCoro::Task<> showProductModal(QWidget* context, Product line, bool isEdit) override {
    // A productModal function among the holders replaces the standard product detail completely,
    // for the cart's edit and add calls alike.
    if (holders_.productModal) {
      auto shown = holders_.productModal(context, std::move(line), isEdit);
      co_await std::move(shown);
      co_return;
    }
    auto shown = MainModal::showProductModal(context, holders_, std::move(line), isEdit);
    co_await std::move(shown);
  }
  QCoro::Task<> showDiscountItemModal(QWidget* context, std::optional<QString> approvedById,
                                      Product line) override {
    auto shown = MainModal::showDiscountItemModal(context, holders_, std::move(approvedById),
                                                  std::move(line));
    co_await std::move(shown);
  }
  QCoro::Task<> showInputPaxModal(QWidget* context, std::int64_t count,
                                  std::function<void(std::int64_t)> onConfirm) override {
    auto shown = MainModal::showInputPaxModal(context, holders_, count, std::move(onConfirm));
    co_await std::move(shown);
  }
  QCoro::Task<> showExtraFeeModal(QWidget* context) override {
    // Leaves the order context and the to-go flag at their defaults, which marks the fee as one
    // for the cart.
    auto shown = MainModal::showExtraFeeModal(context, holders_);
    co_await std::move(shown);
  }
  QCoro::Task<> showOrderExtraFeeModal(QWidget* context, bool toGo,
                                       OrderContext orderContext) override {
    auto shown = MainModal::showExtraFeeModal(context, holders_, std::move(orderContext), toGo);
    co_await std::move(shown);
  }
  QCoro::Task<std::optional<Customer>> showCustomerInfoModal(QWidget* context) override {
    // The callback writes into a shared slot, so it stays valid for as long as the sheet keeps it.
    // The slot starts empty: dismissing the sheet and entering no customer give the caller the
    // same answer.
    auto entered = std::make_shared<std::optional<Customer>>();
    auto shown = MainModal::showCustomerInfoModal(
        context, [entered](std::optional<Customer> customer) { *entered = std::move(customer); });
    co_await std::move(shown);
    co_return *entered;
  }
  QCoro::Task<> showDiscountModal(QWidget* context) override {
    auto shown = MainModal::showDiscountModal(context, holders_);
    co_await std::move(shown);
  }
  QCoro::Task<std::optional<QString>> showNoteModal(QWidget* context, QString note) override {
    auto shown = MainModal::showNoteModal(context, std::move(note));
    co_return co_await std::move(shown);
  }
  QCoro::Task<std::optional<Customer>> showCustomerModal(
      QWidget* context, std::optional<QString> selectedKey) override {
    auto shown = MainModal::showCustomerModal(context, holders_, std::move(selectedKey));
    co_return co_await std::move(shown);
  }
  QCoro::Task<> showOrderInformationModal(QWidget* context, OrderInformation info) override {
    auto shown = MainModal::showOrderInformationModal(context, std::move(info));
    co_await std::move(shown);
  }
  QCoro::Task<> showChooseTableModal(QWidget* context, std::optional<QString> selectedId,
                                     std::function<void(const TableInfo&)> onChosen) override {
    // The empty optional is the disabled table id: from the cart no table is barred, and the
    // selected one is passed after it.
    auto shown = MainModal::showChooseTableModal(context, holders_, std::move(onChosen),
                                                 std::nullopt, std::move(selectedId));
    co_await std::move(shown);
  }
  QCoro::Task<> showChooseTicketModal(QWidget* context,
                                      std::function<void(std::int64_t)> onSelected,
                                      std::function<void()> onRemoved,
                                      std::optional<std::int64_t> ticketNumber) override {
    auto shown = MainModal::showChooseTicketModal(
        context, holders_, [onSelected = std::move(onSelected)](qint64 n) { onSelected(n); },
        std::move(onRemoved), ticketNumber);
    co_await std::move(shown);
  }
  QCoro::Task<> showVoidItemModal(QWidget* context, OrderItem line) override {
    auto shown = MainModal::showVoidItemModal(context, holders_, std::move(line));
    co_await std::move(shown);
  }
  QCoro::Task<bool> showApplyItemDiscountModal(QWidget* context, OrderItem line, QString orderId,
                                               std::optional<QString> approvedById) override {
    // Works on a copy, so the fallback below is set up for this one sheet and the stored actions
    // stay as they were given.
    ItemDiscountActions actions = holders_.itemDiscount;
    // An action supplied with the holders takes precedence. The fallback sends the request to the
    // order holder; with neither, the action stays unset.
    if (!actions.applyItemDiscountQty && holders_.order) {
      // Held weakly so that an open sheet does not prolong the order holder's life.
      std::weak_ptr<OrderBloc> weak = holders_.order;
      actions.applyItemDiscountQty = [weak](ApplyItemDiscountQtyRequest request, Completion done) {
        auto order = weak.lock();
        if (!order || order->isClosed()) {
          // Reports a failure when the holder is gone or closed, because no event will be handled
          // that could call `done` later.
          if (done) done(QStringLiteral("error"));
          return;
        }
        // `done` travels with the event, so it is now up to the order holder to report the
        // outcome.
        order->add(ApplyItemDiscountQtyEvent{.orderId = std::move(request.orderId),
                                             .orderItemId = std::move(request.orderItemId),
                                             .discountId = std::move(request.discountId),
                                             .discountQty = request.discountQty,
                                             .reason = std::move(request.reason),
                                             .approvedById = std::move(request.approvedById),
                                             .callback = std::move(done)});
      };
    }
    const DiscountSheetContext session = discountContext(holders_);
    auto shown =
        ApplyItemDiscountBottomSheet::show(context, std::move(line), std::move(orderId),
                                           std::move(approvedById), std::move(actions), session);
    co_return co_await std::move(shown);
  }
  QCoro::Task<bool> confirmDiscardOrderEdit(QWidget* context) override {
    // Capturing this local by reference works because the coroutine's frame, and the flag in it,
    // stays in place while the dialog is awaited. Closing the dialog in another way than
    // confirming leaves the answer false.
    bool confirmed = false;
    auto asked = handleConfirmDialog(context, kitText("main.confirmDiscardOrderEdit"),
                                     [&confirmed] { confirmed = true; });
    co_await std::move(asked);
    co_return confirmed;
  }
  void closeSheet(QWidget* context) override {
    // Pops the top entry of the root navigator; `context` serves to find that navigator and does
    // not pick the sheet. Call it while the sheet to close is on top.
    if (auto* navigator = rootNavigatorOf(context)) navigator->pop();
  }

 private:
  SaleHolders holders_;
};

}  // namespace

std::shared_ptr<SaleModals> MainModal::forCart(SaleHolders holders) {
  return std::make_shared<CartModals>(std::move(holders));
}

ChipSheets MainModal::chipSheets(SaleHolders holders) {
  ChipSheets sheets;
  // Captures its own copy of the holders, so the returned functions stay usable after the caller's
  // copy is gone. The other two sheets need no holders.
  sheets.customer = [holders](QWidget* context, std::optional<QString> customerId) {
    return MainModal::showMobileCustomerModal(context, holders, std::move(customerId));
  };
  sheets.note = [](QWidget* context, std::optional<QString> note) {
    return MainModal::showNoteModal(context, std::move(note));
  };
  sheets.information = [](QWidget* context, OrderInfoBottomSheet::Params figures) {
    // The reverse of the mapping in showOrderInformationModal(), which turns these figures back
    // into the sheet's parameters. A field missed here reaches the sheet at its default value.
    OrderInformation info;
    info.customerInfo = figures.customer;
    info.note = figures.note;
    info.orderDiscount = figures.discountAmount;
    info.extraFee = figures.extraFee;
    info.itemDiscount = figures.itemDiscountAmount;
    info.subTotal = figures.subTotal;
    info.taxAmount = figures.taxAmount;
    info.totalAmount = figures.totalAmount;
    info.taxIncluded = figures.taxIncluded;
    return MainModal::showOrderInformationModal(context, std::move(info));
  };
  return sheets;
}

// --- small views -----------------------------------------------------------------------------

CloseFullModalButton::CloseFullModalButton(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"closeFullModalButton"_s);
  // Padding on each side of the 24-unit icon, in design units that are scaled to pixels below. It
  // belongs to the icon inside the tap widget, so it enlarges the area that can be tapped.
  const double margin = kitIsSmallDevice() ? 8 : 12;
  SvgIcon::Options look;
  look.width = look.height = 24;
  const int pad = Scale::px(Scale::w(margin));
  look.padding = QMargins(pad, pad, pad, pad);
  look.tint = color(AppColors::text);
  auto* tap = new InkwellWidget(
      new SvgIcon(u"assets/icons/ic_multiply.svg"_s, look),
      [onTap = std::move(onTap)] {
        if (onTap) onTap();
      },
      {}, 8, this);
  tap->setObjectName(u"closeFull"_s);
  // The cross is a picture without text, so assistive tools need this name to announce it.
  tap->setAccessibleName(kitText("common.close"));
  // Escape on a sheet that cannot be dismissed leaves it the way this cross does.
  tap->setProperty("backControl", true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // The stretch takes the free width and pushes the cross to the end of the row.
  row->addStretch(1);
  row->addWidget(tap);
}

PrintTimerWidget::PrintTimerWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(u"printTimerWidget"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(16)));
  auto* picture = new QLabel;
  picture->setObjectName(u"printTimerPicture"_s);
  // The side of the square the picture must fit into, 100 design units on a phone and 200
  // elsewhere. The aspect ratio is kept, so a 400 by 300 image with a side of 200 becomes 200 by
  // 150.
  const int side = Scale::px(Scale::w(kitIsSmallDevice() ? 100 : 200));
  picture->setPixmap(QPixmap(assetPath(u"assets/images/print_timer.png"_s))
                         .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  auto* text = new ThemedLabel(kitText("main.receiptWillBeAvailable"), TextRole::titleMedium);
  text->setObjectName(u"printTimerText"_s);
  text->setAlignment(Qt::AlignCenter);
  // Without wrapping, a long translation would set the minimum width of the popup.
  text->setWordWrap(true);
  column->addWidget(text);
}

}  // namespace zelmora
