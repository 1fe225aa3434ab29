/*
 * Turns the events of the product detail into new states and computes validity, prices, tax and
 * the cart line from the current one. A loaded item and a line to edit both go through withItem,
 * which swaps the item and the choices that depend on it together. An option chosen in a
 * configurable item takes two steps: onReduceOptionType emits the new flags, then adds an event
 * that sets the matching size or clears it. The lists in a state are shared, so handlers copy a
 * list, change the copy and emit that. After a wait, a successful load builds on state() read
 * anew, because other events may have changed it meanwhile.
 */
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "app/common/json/number_text.h"
#include "app/common/utils/logger.h"
#include "app/data/models/product_ext.h"
#include "app/data/models/product_utils.h"
#include "app/presentation/common/cart/cart_sources.h"
#include "app/presentation/features/catalogue/product/bloc/product_interactor.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Outcome given to the callback both for an unknown visibility name and for a response without
// success; an exception gives its own text instead.
const QString kUpdateVisibilityFailed = u"update_visibility_failed"_s;

// Amounts are held in cents, so rounding to zero decimals leaves whole cents.
double roundCents(double amount) {
  return roundHalfAway(amount, 0);
}

// False without an item, so isCombo and isConfigurableType can be asked while the state is still
// empty.
bool hasType(const std::optional<Product>& product, ProductType type) {
  return product && product->type == type;
}

// A missing id becomes an empty string, and buildConfigureOptionType uses an empty id to mean that
// the type has no current option.
QString optionIdOf(const ProductOption& option) {
  return option.optionId.value_or(QString());
}

// A missing visibility counts as visible.
ItemVisibilityEnum visibilityOf(const ProductSize& size) {
  return size.visibility.value_or(ItemVisibilityEnum::visible);
}

// Works on its own copy, so the flag is set without touching the item's list the size came from.
ProductSize selected(ProductSize size) {
  size.isSelected = true;
  return size;
}

// Equal as multisets; a failure counts as not equal.
bool compareConfigures(QStringList a, QStringList b) {
  // The lists are taken by value because they are sorted here; the callers' order stays. [red, S]
  // equals [S, red], while [S, S, red] and [S, red, red] differ although both hold three ids.
  try {
    if (a.size() != b.size()) return false;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
  } catch (...) {
    return false;
  }
}

// Returns the first match as a pointer into sizes, so it is valid only while that vector lives
// unchanged; null when no size has exactly these options.
const ProductSize* sizeWithConfigure(const std::vector<ProductSize>& sizes,
                                     const QStringList& configure) {
  for (const ProductSize& size : sizes)
    if (compareConfigures(ProductSizeExt::configureOptions(size), configure)) return &size;
  return nullptr;
}

// Each option is selected when it belongs to the size, and shows the visibility of the size
// that choosing it would lead to (visible when it leads to none). Nothing is selected for a size
// that cannot be sold.
std::vector<ProductOptionType> buildConfigureOptionType(const Product& item,
                                                        const ProductSize& size) {
  const QStringList configure = ProductSizeExt::configureOptions(size);
  const bool sellable = !invalid(visibilityOf(size));
  std::vector<ProductOptionType> types;
  types.reserve(item.productOptionTypes.size());
  for (const ProductOptionType& type : item.productOptionTypes) {
    const std::vector<ProductOption> options =
        type.productOptions.value_or(std::vector<ProductOption>{});
    // The option of this type that the size is made of. It stays empty when the size uses none of
    // them, and then no other size is looked up below.
    QString currentId;
    for (const ProductOption& option : options) {
      if (configure.contains(optionIdOf(option))) {
        currentId = optionIdOf(option);
        break;
      }
    }
    std::vector<ProductOption> rebuilt;
    rebuilt.reserve(options.size());
    for (ProductOption option : options) {
      const QString oid = optionIdOf(option);
      const ProductSize* target = nullptr;
      // Swaps this type's current option for the one at hand and looks for a size with the result.
      // With a size of [red, S], the option blue is tried as [blue, S] and takes the visibility of
      // that size. The current option itself has no target and shows as visible.
      if (!currentId.isEmpty() && currentId != oid) {
        QStringList candidate = configure;
        std::replace(candidate.begin(), candidate.end(), currentId, oid);
        target = sizeWithConfigure(item.productSizes, candidate);
      }
      option.isSelected = sellable && oid == currentId;
      option.visibility = target ? visibilityOf(*target) : ItemVisibilityEnum::visible;
      rebuilt.push_back(std::move(option));
    }
    // A type without an option list is passed on as it is, so a missing list does not turn into an
    // empty one.
    types.push_back(type.productOptions ? type.withOptions(std::move(rebuilt)) : type);
  }
  return types;
}

// The option takes the flag; choosing in a single-choice type deselects the others.
std::vector<ProductOptionType> buildProductOptionTypes(std::vector<ProductOptionType> types,
                                                       const ProductOption& option, bool flag) {
  // With A selected in a single-choice type, selecting B sets B and clears A. In a multi-choice
  // type A would stay, and clearing B leaves the others alone in both kinds. Types are matched by
  // the option's productOptionTypeId, so equal option ids in other types are not touched.
  for (ProductOptionType& type : types) {
    if (type.id != option.productOptionTypeId || !type.productOptions) continue;
    for (ProductOption& each : *type.productOptions) {
      if (each.id == option.id)
        each.isSelected = flag;
      else if (flag && !type.isMultiChoice)
        each.isSelected = false;
    }
  }
  return types;
}

// Modifier quantities chosen in the size before carry over to the same modifier in the new one;
// add-ons start afresh.
std::vector<LinkedProductGroup> mergeModifierQuantities(
    std::vector<LinkedProductGroup> next, const std::vector<LinkedProductGroup>& current) {
  for (LinkedProductGroup& group : next) {
    // Groups that are not modifiers keep the quantities the new size came with.
    if (group.type != LinkedProductType::modifiers) continue;
    const auto before = std::find_if(current.begin(), current.end(), [&](const auto& g) {
      return g.id == group.id && g.type == LinkedProductType::modifiers;
    });
    if (before == current.end()) continue;
    for (LinkedProduct& item : group.linkedProducts) {
      const auto was = std::find_if(before->linkedProducts.begin(), before->linkedProducts.end(),
                                    [&](const LinkedProduct& e) { return e.id == item.id; });
      // Only a quantity above 0 is carried. A modifier at 2 before is set to 2 here; one at 0
      // before keeps the quantity the new size gives it.
      if (was != before->linkedProducts.end() && was->quantity > 0) item.quantity = was->quantity;
    }
  }
  return next;
}

// No size and a size without groups both give an empty list, so callers need not tell them apart.
std::vector<LinkedProductGroup> groupsOfSize(const std::optional<ProductSize>& size) {
  if (!size || !size->linkedProductGroups) return {};
  return *size->linkedProductGroups;
}

// A combo item's extra: its extraPrice when above 0, else nothing.
double comboExtra(const LinkedProduct& item) {
  const double extra = item.extraPrice.value_or(0);
  return extra > 0 ? extra : 0;
}

// A combo group that cannot hold the quantities: no maximum, more than it, or one item above the
// per-item limit. Modifier groups take anything.
bool overComboLimits(const LinkedProductGroup& group) {
  if (group.type == LinkedProductType::modifiers) return false;
  // The missing maximum is tested first because the next test dereferences it. A selection of 4
  // against a maximum of 3 is over, and exactly 3 still passes this part.
  return !group.maxTopping || group.quantitySelection() > *group.maxTopping ||
         !group.validateSelection();
}

// A loaded item or line replaces the item, its size (also with none), groups, option types and
// sizes; the note, the recipe and its status stay.
ProductDetailState withItem(ProductDetailState next, const Product& item,
                            std::optional<ProductSize> size, std::vector<LinkedProductGroup> groups,
                            std::vector<ProductOptionType> types) {
  // next comes in as a copy of the caller's current state, so a field not set here keeps its
  // value. A new field that depends on the item has to be replaced here, or it would survive from
  // the item before.
  next.product = item;
  next.status = ProductStatus::success;
  next.sizeSelected = std::move(size);
  next.linkedProductGroups = makeSharedList(std::move(groups));
  next.productOptionTypes = makeSharedList(std::move(types));
  // This list is copied from the item as it is; the current choice is held in sizeSelected, and
  // reduceProductToCart brings the two together.
  next.productSizes = makeSharedList(item.productSizes);
  return next;
}

// An outcome of none means success, and an empty callback is skipped.
void complete(const Completion& callback, std::optional<QString> outcome) {
  if (callback) callback(std::move(outcome));
}

}  // namespace

ProductDetailBloc::ProductDetailBloc(std::shared_ptr<CartSettings> settings,
                                     std::shared_ptr<ProductInteractor> interactor)
    : Bloc(ProductDetailState{}),
      settings_(std::move(settings)),
      interactor_(std::move(interactor)) {
  // No event type is named in this list: a handler's first parameter ties it to its event. A new
  // event needs a handler of the same shape and a line here.
  on(&ProductDetailBloc::getProduct);
  on(&ProductDetailBloc::setProductSize);
  on(&ProductDetailBloc::onReduceLinkedProduct);
  on(&ProductDetailBloc::onReduceProduct);
  on(&ProductDetailBloc::onEditNote);
  on(&ProductDetailBloc::onReduceOptionType);
  on(&ProductDetailBloc::onEditProduct);
  on(&ProductDetailBloc::getProductRecipes);
  on(&ProductDetailBloc::onResetSelectedSize);
  on(&ProductDetailBloc::onReduceLinkedProductOptions);
  on(&ProductDetailBloc::onUpdateProductVisibility);
}

ProductDetailBloc::~ProductDetailBloc() = default;

QCoro::Task<> ProductDetailBloc::getProduct(const GetProductByIdEvent& event,
                                            Emitter<ProductDetailState> out) {
  // Loading starts from an empty state, which drops the previous item, choices, note and recipe.
  // The same object is emitted again with the failure status if the load brings nothing.
  ProductDetailState fresh;
  fresh.status = ProductStatus::loading;
  out(fresh);
  // A local owner keeps the interactor alive while the coroutine is suspended in the call.
  const std::shared_ptr<ProductInteractor> interactor = interactor_;
  std::exception_ptr failure;
  try {
    auto response = co_await interactor->getProductById(event.productId, event.shopId);
    if (!response.data) {
      fresh.status = ProductStatus::failure;
      out(fresh);
      co_return;
    }
    const Product& item = *response.data;
    // When toppings belong to sizes, the groups come from the first size, and an item without
    // sizes gets none; otherwise the item's own groups are used.
    std::vector<LinkedProductGroup> groups =
        !item.applyToppingBySize
            ? item.linkedProductGroups
            : (item.productSizes.empty() ? std::vector<LinkedProductGroup>{}
                                         : groupsOfSize(item.productSizes.front()));
    std::optional<ProductSize> size;
    if (!item.productSizes.empty()) size = selected(item.productSizes.front());
    std::vector<ProductOptionType> types = item.productOptionTypes;
    // A configurable item starts on its first visible size instead of simply the first: with
    // hidden, visible, visible, the second is taken. If none is visible, no size is set, the
    // option types stay as loaded, and validate() rejects an item that has sizes until one is
    // chosen.
    if (item.type == ProductType::configurable) {
      size.reset();
      for (const ProductSize& each : item.productSizes) {
        if (visibilityOf(each) == ItemVisibilityEnum::visible) {
          size = selected(each);
          break;
        }
      }
      if (size) types = buildConfigureOptionType(item, *size);
    }
    // Reads state() after the wait, so a note or recipe that arrived during the load is kept.
    out(withItem(state(), item, std::move(size), std::move(groups), std::move(types)));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  logger().e(u"Loading the product detail failed"_s, ErrorHandlerMixin::failureText(failure));
  fresh.status = ProductStatus::failure;
  out(fresh);
}

QCoro::Task<> ProductDetailBloc::onEditProduct(const EditProductCartEvent& event,
                                               Emitter<ProductDetailState> out) {
  std::optional<QString> outcome;
  try {
    const Product& line = event.product;
    std::optional<ProductSize> size;
    // The line carries its choice as the isSelected flag that reduceProductToCart sets. Without a
    // flagged size the first one is taken and flagged; without sizes there is none.
    const auto chosen = std::find_if(line.productSizes.begin(), line.productSizes.end(),
                                     [](const ProductSize& s) { return s.isSelected; });
    if (chosen != line.productSizes.end())
      size = *chosen;
    else if (!line.productSizes.empty())
      size = selected(line.productSizes.front());
    // Groups and option types must be worked out before withItem below, because size is moved into
    // that call.
    std::vector<LinkedProductGroup> groups =
        line.applyToppingBySize ? groupsOfSize(size) : line.linkedProductGroups;
    std::vector<ProductOptionType> types = line.productOptionTypes;
    if (line.type == ProductType::configurable && size)
      types = buildConfigureOptionType(line, *size);
    ProductDetailState next =
        withItem(state(), line, std::move(size), std::move(groups), std::move(types));
    // withItem leaves the note alone, so the line's own note is put in separately; a line without
    // one keeps the note already in the state.
    if (line.note) next.note = *line.note;
    out(std::move(next));
  } catch (...) {
    outcome = ErrorHandlerMixin::failureText(std::current_exception());
    logger().e(u"Loading the line to edit failed"_s, outcome);
  }
  // Placed after the try block so that the callback runs once for success and failure alike, after
  // the state was emitted, and an exception it throws is not reported as a failed load.
  complete(event.callback, std::move(outcome));
  co_return;
}

QCoro::Task<> ProductDetailBloc::setProductSize(const SetProductSizeEvent& event,
                                                Emitter<ProductDetailState> out) {
  const ProductDetailState& current = state();
  ProductDetailState next = current;
  // The visibility shown on an option depends on the size it would lead to from here, so the
  // option types are rebuilt for the new size.
  if (hasType(current.product, ProductType::configurable))
    next.productOptionTypes =
        makeSharedList(buildConfigureOptionType(*current.product, event.size));
  // Only toppings kept per size change with it; groups of the item itself stay with their
  // quantities. A size without groups leaves an empty list.
  if (current.product && current.product->applyToppingBySize) {
    std::vector<LinkedProductGroup> groups = groupsOfSize(event.size);
    if (!groups.empty())
      groups = mergeModifierQuantities(std::move(groups), *current.linkedProductGroups);
    next.linkedProductGroups = makeSharedList(std::move(groups));
  }
  next.sizeSelected = selected(event.size);
  out(std::move(next));
  co_return;
}

QCoro::Task<> ProductDetailBloc::onResetSelectedSize(const ResetSelectedSize&,
                                                     Emitter<ProductDetailState> out) {
  const ProductDetailState& current = state();
  // Groups that came from the size go away with it, while groups of the item itself stay.
  const bool bySize = current.product && current.product->applyToppingBySize;
  out(current.copyWithoutSelectedSized(bySize ? makeSharedList<LinkedProductGroup>()
                                              : current.linkedProductGroups));
  co_return;
}

QCoro::Task<> ProductDetailBloc::onReduceOptionType(const ReduceOptionTypeEvent& event,
                                                    Emitter<ProductDetailState> out) {
  const bool configurable = isConfigurableType();
  // A configuration can be switched, never emptied.
  if (configurable && !event.isSelected) co_return;
  const ProductDetailState& current = state();
  std::vector<ProductOptionType> types =
      buildProductOptionTypes(*current.productOptionTypes, event.option, event.isSelected);
  // Collected across all types from the new flags, before types is moved into the state below.
  // With red and S chosen, picking M gives [red, M].
  QStringList chosen;
  for (const ProductOptionType& type : types)
    if (type.productOptions)
      for (const ProductOption& option : *type.productOptions)
        if (option.isSelected) chosen.push_back(optionIdOf(option));
  out(current.copyWith({.productOptionTypes = makeSharedList(std::move(types))}));
  if (!configurable) co_return;
  // Read from state() again because the emit above has replaced the state.
  const std::optional<Product>& item = state().product;
  const ProductSize* size = item ? sizeWithConfigure(item->productSizes, chosen) : nullptr;
  // The size's own handler then sets the size, options and groups, so that work is not repeated
  // here. The event takes a copy of the size, as the pointer leads into the state that the handler
  // replaces. With no matching size the reset leaves none chosen, and validate() refuses the item
  // if it has sizes.
  if (size)
    add(SetProductSizeEvent{*size});
  else
    add(ResetSelectedSize{});
}

QCoro::Task<> ProductDetailBloc::onReduceLinkedProductOptions(
    const ReduceLinkedProductOptionsEvent& event, Emitter<ProductDetailState> out) {
  const ProductDetailState& current = state();
  // A working copy, since the list in the state is shared. The option then follows the same
  // single-choice and multi-choice rule as the options of the main item.
  std::vector<LinkedProductGroup> groups = *current.linkedProductGroups;
  for (LinkedProductGroup& group : groups) {
    if (group.id != event.groupId) continue;
    for (LinkedProduct& item : group.linkedProducts)
      if (item.id == event.linkedProductId)
        item.productOptionTypes = buildProductOptionTypes(std::move(item.productOptionTypes),
                                                          event.option, event.isSelected);
  }
  out(current.copyWith({.linkedProductGroups = makeSharedList(std::move(groups))}));
  co_return;
}

QCoro::Task<> ProductDetailBloc::onReduceLinkedProduct(const ReduceLinkedProductEvent& event,
                                                       Emitter<ProductDetailState> out) {
  const ProductDetailState& current = state();
  // A step down from 0 arrives as -1 and is stored as 0.
  const std::int64_t quantity = std::max<std::int64_t>(event.quantity, 0);
  std::vector<LinkedProductGroup> groups = *current.linkedProductGroups;
  for (LinkedProductGroup& group : groups) {
    if (group.id != event.group.id) continue;
    for (LinkedProduct& item : group.linkedProducts)
      if (item.id == event.linkedProduct.id) item.quantity = quantity;
  }
  // The quantity is tried on the copy first, so leaving here keeps the state as it was. In a combo
  // group with a maximum of 2 and both places taken, a third gives 3 and is dropped. Items other
  // than combos are not limited here; validate() judges their groups.
  if (isCombo() && std::any_of(groups.begin(), groups.end(), overComboLimits)) co_return;
  out(current.copyWith({.linkedProductGroups = makeSharedList(std::move(groups))}));
}

QCoro::Task<> ProductDetailBloc::onReduceProduct(const ReduceProductEvent& event,
                                                 Emitter<ProductDetailState> out) {
  const ProductDetailState& current = state();
  // A negative quantity is ignored rather than raised to 0, unlike that of a group item. 0 is
  // accepted, and finalPrice then gives 0.
  if (!current.product || event.quantity < 0) co_return;
  // A time-billed service is sold once per line.
  if (current.product->type == ProductType::billable && event.quantity > 1) co_return;
  Product item = *current.product;
  item.quantity = event.quantity;
  out(current.copyWith({.product = std::move(item)}));
}

QCoro::Task<> ProductDetailBloc::onEditNote(const EditNoteEvent& event,
                                            Emitter<ProductDetailState> out) {
  out(state().copyWith({.note = event.note}));
  co_return;
}

QCoro::Task<> ProductDetailBloc::getProductRecipes(const GetProductRecipesEvent& event,
                                                   Emitter<ProductDetailState> out) {
  // The recipe has its own status, so loading it or failing to do so leaves the item, its status
  // and the choices as they are.
  out(state().copyWith({.statusRecipes = ProductStatus::loading}));
  const std::shared_ptr<ProductInteractor> interactor = interactor_;
  std::exception_ptr failure;
  try {
    auto response = co_await interactor->getProductRecipes(event.productId);
    if (!response.data) {
      out(state().copyWith({.statusRecipes = ProductStatus::failure}));
    } else {
      ProductDetailChanges changes;
      changes.productRecipes = makeSharedList(std::move(*response.data));
      changes.statusRecipes = ProductStatus::success;
      // state() is read again after the wait; a copy taken before it would undo choices made in
      // the meantime.
      out(state().copyWith(changes));
    }
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  logger().e(u"Loading the product recipe failed"_s, ErrorHandlerMixin::failureText(failure));
  out(state().copyWith({.statusRecipes = ProductStatus::failure}));
}

// Emits no state, so the item held here keeps its old visibility; the result goes only to the
// callback, once on each path.
QCoro::Task<> ProductDetailBloc::onUpdateProductVisibility(
    const UpdateProductVisibilityEvent& event, Emitter<ProductDetailState>) {
  // The name is checked before the request, so an unknown one fails at once without reaching the
  // interactor.
  const std::optional<ItemVisibilityEnum> visibility =
      fromJson<ItemVisibilityEnum>(event.visibility.toStdString());
  if (!visibility) {
    complete(event.callback, kUpdateVisibilityFailed);
    co_return;
  }
  const std::shared_ptr<ProductInteractor> interactor = interactor_;
  std::optional<QString> outcome;
  try {
    auto response = co_await interactor->updateProductVisibility(
        event.approvedById, event.productId, event.shopId, *visibility);
    // A response without success raises no exception, so it has to be turned into an outcome here.
    if (!response.isSuccess) outcome = kUpdateVisibilityFailed;
  } catch (...) {
    outcome = ErrorHandlerMixin::failureText(std::current_exception());
    logger().e(u"Changing the product visibility failed"_s, outcome);
  }
  complete(event.callback, std::move(outcome));
}

bool ProductDetailBloc::isCombo() const {
  return hasType(state().product, ProductType::bundle);
}

bool ProductDetailBloc::isConfigurableType() const {
  return hasType(state().product, ProductType::configurable);
}

bool ProductDetailBloc::validate() const {
  const ProductDetailState& s = state();
  if (!s.product) return true;
  if (s.product->visibility == ItemVisibilityEnum::unavailable) return false;
  // An item without sizes passes, while one with sizes needs a choice; this is what blocks a
  // configurable item after ResetSelectedSize.
  if (!s.product->productSizes.empty() && !s.sizeSelected) return false;
  for (const ProductOptionType& type : *s.productOptionTypes)
    if (!type.validate()) return false;
  // Combo groups are checked by validateCombo, other groups by validate. One incomplete group is
  // enough to refuse the whole configuration.
  const bool combo = isCombo();
  for (const LinkedProductGroup& group : *s.linkedProductGroups)
    if (!(combo ? group.validateCombo() : group.validate())) return false;
  return true;
}

double ProductDetailBloc::subTotalPrice() const {
  const ProductDetailState& s = state();
  if (!s.product) return 0;
  // Taken once, so the base and the extras are priced with the same settings and the same clock.
  const PriceSession session = settings_->priceSession();
  const bool combo = isCombo();
  double extras = 0;
  for (const LinkedProductGroup& group : *s.linkedProductGroups)
    for (const LinkedProduct& item : group.linkedProducts)
      extras += (combo ? comboExtra(item) : LinkedProductExt::basePrice(item, session)) *
                static_cast<double>(item.quantity);
  // The price of a chosen size replaces the item's price and is not added to it.
  const double base = s.sizeSelected ? ProductSizeExt::getBasePriceWithDynamic(
                                           *s.sizeSelected, s.product->settingPrices, session)
                                     : ProductExt::basePrice(*s.product, session);
  // The extras are rounded before they are added: a base of 100.4 with extras of 0.4 gives 100,
  // where one rounding of 100.8 would give 101. priceWithoutDiscount uses the same order, so
  // rounding does not set the two apart.
  return roundCents(base + roundCents(extras));
}

// Follows subTotalPrice step by step but reads the plain price fields without a session. A change
// to how extras or sizes count there belongs here too.
double ProductDetailBloc::priceWithoutDiscount() const {
  const ProductDetailState& s = state();
  if (!s.product) return 0;
  const bool combo = isCombo();
  double extras = 0;
  for (const LinkedProductGroup& group : *s.linkedProductGroups)
    for (const LinkedProduct& item : group.linkedProducts)
      extras += (combo ? comboExtra(item) : item.price) * static_cast<double>(item.quantity);
  const double base = s.sizeSelected ? s.sizeSelected->price : s.product->price;
  return roundCents(base + roundCents(extras));
}

double ProductDetailBloc::taxAmount() const {
  const ProductDetailState& s = state();
  if (!s.product) return 0;
  const PriceSession session = settings_->priceSession();
  const bool included = session.isPriceIncludedTax;
  // A combo is sold at one price while its items may have different tax rates, so the tax comes
  // from allocating that price over the chosen items. Items with no quantity are left out, and
  // with none chosen the tax is 0.
  if (isCombo()) {
    std::vector<BundleAllocationLine> lines;
    double extras = 0;
    for (const LinkedProductGroup& group : *s.linkedProductGroups) {
      for (const LinkedProduct& item : group.linkedProducts) {
        if (item.quantity <= 0) continue;
        extras += comboExtra(item) * static_cast<double>(item.quantity);
        lines.push_back(
            {.price = LinkedProductExt::taxBasePrice(item, session) + item.extraPrice.value_or(0),
             .qty = static_cast<int>(item.quantity),
             .taxRate = item.tax.value_or(0)});
      }
    }
    if (lines.empty()) return 0;
    // The amount to allocate is the combo's base price plus the extras for all chosen quantities.
    return BundleAllocationUtils::calculate(included, lines,
                                            ProductExt::basePrice(*s.product, session) + extras)
        .totalTax;
  }
  // Outside a combo the item and its extras are taxed separately and added up: an extra with a tax
  // of 10 at quantity 2 adds 20.
  double groupsTax = 0;
  for (const LinkedProductGroup& group : *s.linkedProductGroups)
    for (const LinkedProduct& item : group.linkedProducts)
      groupsTax +=
          LinkedProductExt::taxAmount(item, included, session) * static_cast<double>(item.quantity);
  if (!s.sizeSelected) return ProductExt::taxAmountValue(*s.product, included, session) + groupsTax;
  // The size is priced with its own settings but taxed at the rate of the item.
  return ProductSizeExt::taxAmountWithDynamic(*s.sizeSelected, included, s.product->settingPrices,
                                              ProductExt::taxRate(s.product->tax, session),
                                              session) +
         groupsTax;
}

double ProductDetailBloc::finalPrice() const {
  const ProductDetailState& s = state();
  if (!s.product || s.product->quantity <= 0) return 0;
  // The unit price is rounded before it is multiplied: 333.4 becomes 333, and three of them cost
  // 999, not 1000. The line total thus agrees with the unit price shown.
  return subTotalPrice() * static_cast<double>(s.product->quantity);
}

PriceSession ProductDetailBloc::priceSession() const {
  return settings_->priceSession();
}

Currency ProductDetailBloc::currency() const {
  return settings_->currency();
}

std::optional<Product> ProductDetailBloc::reduceProductToCart() const {
  const ProductDetailState& s = state();
  if (!s.product) return std::nullopt;
  Product line = *s.product;
  line.productOptionTypes = *s.productOptionTypes;
  // The state's sizes do not carry the current choice, so it is written back by id and the flag is
  // cleared on the others. onEditProduct finds the choice again by that flag.
  std::vector<ProductSize> sizes = *s.productSizes;
  for (ProductSize& size : sizes) {
    if (s.sizeSelected && size.id == s.sizeSelected->id) {
      size = selected(*s.sizeSelected);
      // The chosen quantities go into the size as well as the line, because onEditProduct reads
      // the groups from the size when toppings belong to sizes.
      if (line.applyToppingBySize) size.linkedProductGroups = *s.linkedProductGroups;
    } else {
      size.isSelected = false;
    }
  }
  line.productSizes = std::move(sizes);
  line.linkedProductGroups = *s.linkedProductGroups;
  line.note = s.note;
  // These three amounts are for one unit; the line quantity stays in the item's own quantity
  // field.
  line.totalPrice = subTotalPrice();
  line.priceWithoutDiscount = priceWithoutDiscount();
  line.taxAmount = taxAmount();
  return line;
}

}  // namespace zelmora
