/*
 * Freezes an order edit at the moment of saving into the request and up to two kitchen tickets,
 * one for additions and one for removals. capture() pairs request rows with the products they came
 * from and removals with the order's rows, and gives each an identity and a printable item. Both
 * lists go through the print delta, and each side of its result becomes a ticket. Both kinds of
 * identity use the same text and size rules, so they can be compared. A mismatch between the
 * request and its sources throws.
 */
#include "app/presentation/common/order/edit_order_save_snapshot.h"

#include <algorithm>
#include <stdexcept>

#include "app/common/json/json_codec.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Throws out of capture(), so no half-built snapshot reaches the caller. `[[noreturn]]` tells the
// compiler that nothing after a failed check runs, such as the use of a null `line`.
[[noreturn]] void refuse(const char* message) {
  throw std::invalid_argument(message);
}

bool blank(const std::optional<QString>& text) {
  return !text || text->trimmed().isEmpty();
}

std::optional<QString> typeName(const std::optional<ProductType>& type) {
  if (!type) return std::nullopt;
  return QString::fromStdString(toJson(*type));
}

std::optional<QString> categoryOf(const EditOrderSaveInputs& in,
                                  const std::optional<QString>& productId) {
  // A product without an id or without an entry in the map has no category, which is not an error.
  if (!productId) return std::nullopt;
  const auto found = in.categoryOfProduct.find(*productId);
  if (found == in.categoryOfProduct.end()) return std::nullopt;
  return found->second;
}

std::vector<OptionTypePrint> requestOptions(const std::vector<OptionTypeRequest>& types) {
  std::vector<OptionTypePrint> out;
  for (const OptionTypeRequest& type : types) {
    if (type.options.empty()) continue;
    OptionTypePrint print;
    print.name = type.name;
    // An option without a name keeps its place as an empty string.
    for (const OptionRequest& option : type.options)
      print.options.push_back(option.name.value_or(QString()));
    out.push_back(std::move(print));
  }
  return out;
}

// Options are identified by id, so a renamed option keeps its identity. Types without options are
// skipped here and in orderOptionIdentity() alike; if only one did so, the same choice would give
// different groups.
std::vector<EditOrderOptionGroupIdentity> requestOptionIdentity(
    const std::vector<OptionTypeRequest>& types) {
  std::vector<EditOrderOptionGroupIdentity> out;
  for (const OptionTypeRequest& type : types) {
    if (type.options.empty()) continue;
    EditOrderOptionGroupIdentity group{type.id, {}};
    for (const OptionRequest& option : type.options) group.optionIds.push_back(option.id);
    out.push_back(std::move(group));
  }
  return out;
}

std::vector<EditOrderOptionGroupIdentity> orderOptionIdentity(
    const std::vector<OrderOptionType>& types) {
  std::vector<EditOrderOptionGroupIdentity> out;
  for (const OrderOptionType& type : types) {
    if (type.options.empty()) continue;
    EditOrderOptionGroupIdentity group{type.id, {}};
    for (const OrderOption& option : type.options) group.optionIds.push_back(option.id);
    out.push_back(std::move(group));
  }
  return out;
}

// Must stay in step with oldIdentity(): a field filled or normalised in only one of them would
// make equal lines differ. The row's quantity is left out, as it travels beside the identity in
// the candidate.
EditOrderPreparationIdentity newIdentity(const OrderItemRequest& row) {
  EditOrderPreparationIdentity id;
  id.productId = row.productId;
  id.productType = typeName(row.productType);
  id.size = EditOrderTicketText::size(row.productSizeId, row.productSizeName);
  id.note = EditOrderTicketText::note(row.note, row.metaData);
  id.seat = EditOrderTicketText::seat(row.seat);
  id.optionGroups =
      requestOptionIdentity(row.optionTypes.value_or(std::vector<OptionTypeRequest>{}));
  for (const auto& group :
       row.linkedProductGroups.value_or(std::vector<LinkedProductGroupRequest>{})) {
    if (group.linkedProducts.empty()) continue;
    EditOrderLinkedGroupIdentity linked;
    linked.id = group.id;
    // A child's quantity is part of the identity, so one and two of the same child are different
    // preparations.
    for (const LinkedProductRequest& child : group.linkedProducts)
      linked.children.push_back({child.linkedProductId,
                                 EditOrderTicketText::size(child.linkedProductSizeId, std::nullopt),
                                 child.qty, requestOptionIdentity(child.optionTypes)});
    id.linkedGroups.push_back(std::move(linked));
  }
  return id;
}

EditOrderPreparationIdentity oldIdentity(const OrderItem& line) {
  EditOrderPreparationIdentity id;
  id.productId = line.productId;
  id.productType = typeName(line.productType);
  id.size = EditOrderTicketText::size(line.productSizeId, line.productSizeName);
  id.note = EditOrderTicketText::note(line.note, line.metaData);
  id.seat = EditOrderTicketText::seat(line.seat);
  id.optionGroups = orderOptionIdentity(line.optionTypes.value_or(std::vector<OrderOptionType>{}));
  for (const auto& group :
       line.linkedProductGroups.value_or(std::vector<OrderLinkedProductGroup>{})) {
    if (group.linkedProducts.empty()) continue;
    EditOrderLinkedGroupIdentity linked;
    linked.id = group.id;
    for (const OrderLinkProduct& child : group.linkedProducts)
      linked.children.push_back(
          {child.linkedProductId,
           EditOrderTicketText::size(child.linkedProductSizeId, child.productSizeName),
           child.qty.value_or(0), orderOptionIdentity(child.optionTypes)});
    id.linkedGroups.push_back(std::move(linked));
  }
  return id;
}

// Takes texts, quantities and price from the request row, and tax and original price from the
// product. The two are checked against each other by position, so chosen groups and children must
// come in the same order in both.
OrderItemPrint newItem(const OrderItemRequest& row, const Product& product,
                       const std::optional<QString>& categoryId, const EditOrderSaveInputs& in) {
  const bool p = in.pricesIncludeTax;
  std::vector<LinkedProductGroup> groups;
  for (const LinkedProductGroup& group :
       ProductExt::crrLinkedProductGroups(product).value_or(std::vector<LinkedProductGroup>{})) {
    LinkedProductGroup selected = group;
    selected.linkedProducts.clear();
    for (const LinkedProduct& linked : group.linkedProducts)
      if (linked.quantity > 0) selected.linkedProducts.push_back(linked);
    if (!selected.linkedProducts.empty()) groups.push_back(std::move(selected));
  }
  const auto requestGroups =
      row.linkedProductGroups.value_or(std::vector<LinkedProductGroupRequest>{});
  if (groups.size() != requestGroups.size())
    refuse("Linked-group occurrences differ from captured request");

  double linkedTax = 0;
  std::vector<LinkedProductGroupPrint> groupPrints;
  for (size_t i = 0; i < groups.size(); ++i) {
    const LinkedProductGroup& group = groups[i];
    const LinkedProductGroupRequest& request = requestGroups[i];
    if (group.id.value_or(QString()) != request.id ||
        group.linkedProducts.size() != request.linkedProducts.size())
      refuse("Linked-group occurrence does not match captured source");
    LinkedProductGroupPrint groupPrint;
    groupPrint.name = request.name;
    groupPrint.type = LinkedProductType::addons;
    for (size_t j = 0; j < group.linkedProducts.size(); ++j) {
      const LinkedProduct& linked = group.linkedProducts[j];
      const LinkedProductRequest& child = request.linkedProducts[j];
      // Quantities must agree too, because the tax per piece comes from the product while the
      // quantity it is multiplied by comes from the request.
      if (linked.id.value_or(QString()) != child.id || linked.quantity != child.qty)
        refuse("Linked-product occurrence does not match captured source");
      const double t = LinkedProductExt::taxAmount(linked, p, in.session);
      const double base = LinkedProductExt::basePrice(linked, in.session);
      const auto q = static_cast<double>(child.qty);
      LinkedProductPrint print;
      print.name = child.name;
      print.qty = child.qty;
      // With tax included the printed unit price is net: base 5.50 with tax 0.50 prints as 5.00,
      // and 2 of them carry 1.00 tax.
      print.price = p ? base - t : base;
      print.taxAmount = q * t;
      print.isPriceIncludedTax = p;
      print.optionTypes = requestOptions(child.optionTypes);
      linkedTax += q * t;
      groupPrint.linkedProducts.push_back(std::move(print));
    }
    groupPrints.push_back(std::move(groupPrint));
  }

  // The product's tax is treated as covering its children, so their part is taken off: 3.00 less
  // 1.20 leaves 1.80. The floor keeps the rest from turning negative.
  const double ownTax = std::max(0.0, product.taxAmount - linkedTax);
  // A manual discount wins over `discountedPrice`, and either replaces the row's price.
  double unit = row.price;
  if (row.metaData && row.metaData->priceApplyManualDiscount)
    unit = *row.metaData->priceApplyManualDiscount;
  else if (row.metaData && row.metaData->discountedPrice)
    unit = *row.metaData->discountedPrice;
  const auto n = static_cast<double>(row.qty);

  OrderItemPrint item;
  item.id = row.id;
  item.productId = row.productId;
  item.productName = row.productName;
  item.productSizeName = row.productSizeName;
  item.productType = row.productType;
  item.seat = row.seat;
  item.qty = row.qty;
  // With tax included, `total` keeps the tax and `price` drops it: unit 11.00, own tax 1.00 and
  // quantity 2 give a total of 22.00 and a price of 10.00.
  item.total = unit * n;
  item.price = p ? unit - ownTax : unit;
  item.taxAmount = ownTax * n + linkedTax;
  item.originPrice = product.price;
  // The first selected size sets the original price; without one the product's own price stays.
  for (const ProductSize& size : product.productSizes)
    if (size.isSelected) {
      item.originPrice = size.price;
      break;
    }
  item.isPriceIncludedTax = p;
  item.categoryId = categoryId;
  item.note = EditOrderTicketText::note(row.note, row.metaData);
  item.metaData = row.metaData;
  item.optionTypes = requestOptions(row.optionTypes.value_or(std::vector<OptionTypeRequest>{}));
  item.linkedProductGroups = std::move(groupPrints);
  return item;
}

// Starts from the general print item of the line and overrides the note, tax flag and child names
// for the kitchen. The line's full quantity is set here; the ticket later prints the candidate's
// quantity instead.
OrderItemPrint oldItem(const OrderItem& line, const std::optional<QString>& categoryId, bool p) {
  OrderItemPrint item = orderItemPrintOf(line);
  item.qty = line.qty.value_or(0);
  item.note = EditOrderTicketText::note(line.note, line.metaData);
  item.categoryId = categoryId;
  item.isPriceIncludedTax = p;
  const auto groups = line.linkedProductGroups.value_or(std::vector<OrderLinkedProductGroup>{});
  // The same indexes are used on the item from orderItemPrintOf(), which must therefore keep every
  // group and child of the line in place, empty groups included.
  for (size_t g = 0; g < groups.size(); ++g)
    for (size_t c = 0; c < groups[g].linkedProducts.size(); ++c) {
      const OrderLinkProduct& child = groups[g].linkedProducts[c];
      LinkedProductPrint& print = item.linkedProductGroups[g].linkedProducts[c];
      print.name = EditOrderTicketText::childName(child.name ? child.name : child.productName,
                                                  child.productSizeName);
      print.qty = child.qty.value_or(0);
      print.isPriceIncludedTax = p;
    }
  return item;
}

// Table, ticket number and customer come from the request, so the ticket shows them as edited.
OrderPrint header(const Order& order, const VoidOrderRequest& request,
                  std::vector<OrderItemPrint> items, const DateTime& capturedAt) {
  OrderPrint print = orderPrintHeaderOf(order);
  print.toGo = request.toGo;
  print.tableName = request.tableName;
  print.ticketNumber = request.ticketNumber;
  print.customerName = request.customerName;
  print.customerPhone = request.customerPhone;
  print.orderItems = std::move(items);
  // An order without a creation time takes the capture time; the clock is not read here.
  print.createdAt = order.createdAt ? order.createdAt : std::optional(capturedAt);
  print.updatedAt = capturedAt;
  return print;
}

}  // namespace

// "no onion" and a log note "rush" give "no onion, rush". A blank part leaves no comma behind, and
// two blank parts give no note rather than an empty one.
std::optional<QString> EditOrderTicketText::note(
    const std::optional<QString>& note, const std::optional<BillableProductMetadata>& metadata) {
  QStringList parts;
  if (!blank(note)) parts << *note;
  const std::optional<QString> logNote =
      metadata && metadata->log ? metadata->log->note : std::nullopt;
  if (!blank(logNote)) parts << *logNote;
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(u", "_s);
}

// Trims, so " 3 " and "3" are the same seat; blank and "0" both mean none.
std::optional<QString> EditOrderTicketText::seat(const std::optional<QString>& seat) {
  if (blank(seat)) return std::nullopt;
  const QString trimmed = seat->trimmed();
  if (trimmed == u"0"_s) return std::nullopt;
  return trimmed;
}

std::optional<QString> EditOrderTicketText::childName(const std::optional<QString>& name,
                                                      const std::optional<QString>& sizeName) {
  if (blank(sizeName)) return name;
  const QString base = name.value_or(QString()).trimmed();
  const QString size = sizeName->trimmed();
  // Keeps the size from being named twice: "Tea L" or "Tea (L)" with size "L" stays as it is,
  // while "Tea" becomes "Tea L".
  if (base.endsWith(u" "_s + size) || base.endsWith(u"("_s + size + u")"_s)) return base;
  return (base + u" "_s + size).trimmed();
}

// Keeps three cases apart: a size id, only a name, and no size at all. When there is an id the
// name is ignored, so renaming a size does not change the identity.
EditOrderSizeIdentity EditOrderTicketText::size(const std::optional<QString>& id,
                                                const std::optional<QString>& name) {
  if (!blank(id)) return {id, true, true};
  if (!blank(name)) return {std::nullopt, false, false};
  return {std::nullopt, true, false};
}

EditOrderSaveSnapshot EditOrderSaveSnapshot::capture(const EditOrderSaveInputs& in) {
  if (in.request.orderId != in.order.id.value_or(QString()))
    refuse("The request and captured order must have the same ID");
  const auto& rows = in.request.orderItems;
  const size_t a = rows.size();
  const size_t b = in.addedProducts.size();
  // Additions are the last rows of the request, one per added product. With fewer rows than
  // products the unsigned `a - b` below would wrap.
  if (a < b) refuse("Missing request rows for captured additions");

  EditOrderSaveSnapshot snapshot;
  // The loops below read this copy, so the tickets describe exactly the request the snapshot
  // keeps.
  snapshot.request_ = in.request;
  const VoidOrderRequest& frozen = snapshot.request_;

  std::vector<EditOrderPrintCandidate> added;
  for (size_t i = 0; i < b; ++i) {
    // With 5 rows and 2 added products, rows 3 and 4 pair with products 0 and 1.
    const OrderItemRequest& row = frozen.orderItems[a - b + i];
    const Product& product = in.addedProducts[i];
    // Checked before the skip below, so a row that prints nothing must match its product too.
    if (row.productId != product.id.value_or(QString()) || row.qty != product.quantity)
      refuse("Request addition occurrence does not match its source");
    if (row.qty <= 0 || row.productType == ProductType::billable) continue;
    added.emplace_back(newIdentity(row), row.qty,
                       newItem(row, product, categoryOf(in, row.productId), in));
  }

  std::vector<EditOrderPrintCandidate> removed;
  for (const DeleteOrderItemRequest& removal : frozen.deleteOrderItems) {
    if (removal.qty < 1) continue;
    const OrderItem* line = nullptr;
    for (const OrderItem& item : in.order.orderItems)
      if (item.id == removal.id && !item.deletedAt) {
        line = &item;
        break;
      }
    if (!line) refuse("Requested removal has no captured order row");
    if (line->productType == ProductType::billable) continue;
    // The candidate carries the removed quantity, not the line's: taking 1 off a line of 3 gives
    // 1.
    removed.emplace_back(oldIdentity(*line), removal.qty,
                         oldItem(*line, categoryOf(in, line->productId), in.pricesIncludeTax));
  }

  const EditOrderPrintDelta delta = computeEditOrderPrintDelta(added, removed);
  // Prints what the delta returned, with its quantities rather than those of the request. A side
  // without candidates, or whose order canPrint() rejects, has no ticket, which is not an error.
  const auto ticket = [&](const std::vector<EditOrderPrintCandidate>& candidates)
      -> std::optional<PreparedKitchenPrint> {
    if (candidates.empty()) return std::nullopt;
    std::vector<OrderItemPrint> items;
    for (const auto& candidate : candidates)
      items.push_back(
          kitchenItemWithQuantity(candidate.item(), candidate.qty(), in.pricesIncludeTax));
    OrderPrint order = header(in.order, frozen, std::move(items), in.capturedAt);
    if (!OrderPrintExt::canPrint(order)) return std::nullopt;
    return PreparedKitchenPrint{std::move(order), in.staffName, in.currency};
  };
  snapshot.addedTicket_ = ticket(delta.added);
  snapshot.voidedTicket_ = ticket(delta.removed);
  return snapshot;
}

}  // namespace zelmora
