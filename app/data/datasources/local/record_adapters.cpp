/*
 * Translates the point-of-sale domain models (products, categories, discounts, shops, tables,
 * printer stations) to and from the binary form kept in local boxes. Each record adapter writes a
 * field count followed by numbered fields; on reading it first gathers the fields into a
 * RecordFields and then picks them out by number, choosing a default or an unset value for what is
 * absent. Enums travel as a single byte under their own type id, and records nest, so a product
 * reaches sizes, option types, linked groups and discounts through their adapters. Field numbers,
 * type ids and enum bytes are the stored format: changing one alters the meaning of data already
 * on disk. registerRecordAdapters is the entry point that hands all the adapters to a registry.
 */
#include "app/data/datasources/local/record_adapters.h"

#include <QtCore/QStringList>

#include <memory>

#include "app/data/datasources/local/box_codec.h"
#include "app/data/models/billable_metadata.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/category.h"
#include "app/data/models/discount.h"
#include "app/data/models/linked_product_group.h"
#include "app/data/models/opening_hour.h"
#include "app/data/models/order_type_config.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/models/product.h"
#include "app/data/models/product_option.h"
#include "app/data/models/shop.h"
#include "app/data/models/table_info.h"
#include "app/data/models/user_role.h"

namespace zelmora {

// Converts a model time to the box form, which holds whole milliseconds plus the UTC flag. Digits
// below a millisecond are dropped, so a value that goes through the store may come back slightly
// earlier. An unset time stays unset.
std::optional<BoxDateTime> toBoxDateTime(const std::optional<DateTime>& value) {
  if (!value) return std::nullopt;
  const int64_t us = value->microsecondsSinceEpoch();
  // Rounds down rather than toward zero, because C++ division truncates. For 1500 us this gives 1
  // ms; for -1500 us the quotient is -1 and the remainder -500, so one more is taken off and the
  // result is -2. An exact -2000 us has remainder 0 and stays at -2.
  const int64_t ms = us / 1000 - (us % 1000 < 0 ? 1 : 0);
  return BoxDateTime{ms, value->isUtc()};
}

// Reverse of toBoxDateTime. The UTC flag is passed on with the milliseconds, so a UTC time comes
// back as UTC and a local one as local.
std::optional<DateTime> fromBoxDateTime(const std::optional<BoxDateTime>& value) {
  if (!value) return std::nullopt;
  return DateTime::fromMillisecondsSinceEpoch(value->msSinceEpoch, value->isUtc);
}

namespace {

// Turns an absent list into an empty one for models whose list field is a plain vector. The
// optional is taken by value so that its contents can be moved out instead of copied. Callers lose
// the difference between "not stored" and "stored empty"; fields that need it skip this helper.
template <class T>
std::vector<T> orEmpty(std::optional<std::vector<T>> list) {
  return list ? std::move(*list) : std::vector<T>();
}

QStringList toStringList(const std::vector<QString>& texts) {
  return QStringList(texts.begin(), texts.end());
}

// Missing and empty lists both come back as an empty vector, so a reader of the model cannot tell
// them apart.
std::vector<QString> fromStringList(const std::optional<QStringList>& texts) {
  if (!texts) return {};
  return std::vector<QString>(texts->begin(), texts->end());
}

// An enum stored as the number of its value in declaration order; `Count` values, any other
// byte reads as `Fallback`.
template <class E, BoxTypeId Id, int Count, E Fallback>
class OrdinalEnumAdapter : public EnumAdapter<E> {
 public:
  uint8_t typeId() const final { return static_cast<uint8_t>(Id); }
  // The byte is the enumerator's numeric value, so the order of the enum is part of the stored
  // format. Inserting or reordering values would make old bytes mean something else; new values
  // belong at the end.
  uint8_t toByte(E value) const final { return static_cast<uint8_t>(value); }
  // The range check comes before the cast, so no value outside the declared ones is produced. With
  // Count 6, bytes 0 to 5 are cast and 6 to 255 give Fallback. Count has to grow together with the
  // enum: otherwise a newly added value is written correctly but reads back as Fallback.
  E fromByte(uint8_t byte) const final { return byte < Count ? static_cast<E>(byte) : Fallback; }
};

// Supplies the type id for record adapters, leaving only write and read to the derived class. The
// id is fixed at compile time from BoxTypeId, and `final` stops a derived adapter from reporting
// another one.
template <class T, BoxTypeId Id>
class TypedRecordAdapter : public RecordAdapter<T> {
 public:
  uint8_t typeId() const final { return static_cast<uint8_t>(Id); }
};

}  // namespace

// ---- enums ----------------------------------------------------------------------------------

class ItemVisibilityEnumAdapter final
    : public OrdinalEnumAdapter<ItemVisibilityEnum, BoxTypeId::ItemVisibilityEnum, 3,
                                ItemVisibilityEnum::visible> {};

// Unknown bytes read as `product`, unlike the record default `simple` for a missing field.
class ProductTypeAdapter final
    : public OrdinalEnumAdapter<ProductType, BoxTypeId::ProductType, 6, ProductType::product> {};

// Bytes 0 and 1 are the known values; from 2 upward the result is addons, which is also what
// LinkedProductGroupAdapter uses when the field is missing.
class LinkedProductTypeAdapter final
    : public OrdinalEnumAdapter<LinkedProductType, BoxTypeId::LinkedProductType, 2,
                                LinkedProductType::addons> {};

// Unknown bytes and a missing field agree here: CategoryAdapter also falls back to defaultType.
class CategoryTypeAdapter final : public OrdinalEnumAdapter<CategoryType, BoxTypeId::CategoryType,
                                                            2, CategoryType::defaultType> {};

// An unknown byte becomes pos, while a priority record that has no channel field keeps its channel
// unset. The two cases therefore differ after reading.
class ChannelEnumAdapter final
    : public OrdinalEnumAdapter<ChannelEnum, BoxTypeId::ChannelEnum, 2, ChannelEnum::pos> {};

// The dineIn fallback applies only to a byte that is present but unknown. OrderTypeConfigAdapter
// leaves the default order type unset when the field is missing.
class CartTypeAdapter final
    : public OrdinalEnumAdapter<CartType, BoxTypeId::CartType, 2, CartType::dineIn> {};

// A damaged or unknown role byte grants nothing: it reads as `unknown`, never as `admin`.
class UserRoleAdapter final
    : public OrdinalEnumAdapter<UserRole, BoxTypeId::UserRole, 6, UserRole::unknown> {};

// Six states, bytes 0 to 5. A byte from 6 up shows the table as empty, whereas a table stored
// without a status is read with the status unset.
class TableStatusEnumAdapter final
    : public OrdinalEnumAdapter<TableStatusEnum, BoxTypeId::TableStatusEnum, 6,
                                TableStatusEnum::empty> {};

// Byte 0 or 1 selects a shape and any higher byte gives circle; a missing shape stays unset in
// TableInfoAdapter.
class TableShapeEnumAdapter final
    : public OrdinalEnumAdapter<TableShapeEnum, BoxTypeId::TableShapeEnum, 2,
                                TableShapeEnum::circle> {};

// Bytes 0, 2 and 3; byte 1 is never written and reads, like any other, as fixed_amount.
class DiscountActionAdapter final : public EnumAdapter<DiscountAction> {
 public:
  uint8_t typeId() const override { return static_cast<uint8_t>(BoxTypeId::DiscountAction); }
  uint8_t toByte(DiscountAction value) const override {
    // The codes have a gap, so they come from storeCode instead of a cast of the enumerator. The
    // two mapping functions must stay inverse to each other, or a stored discount would change its
    // action on the next read.
    return static_cast<uint8_t>(storeCode(value));
  }
  DiscountAction fromByte(uint8_t byte) const override { return discountActionFromStoreCode(byte); }
};

// ---- product family -------------------------------------------------------------------------

class ProductOptionAdapter final
    : public TypedRecordAdapter<ProductOption, BoxTypeId::ProductOption> {
 public:
  void write(const ProductOption& v, BoxWriter& w) const override {
    // The leading byte is the number of fields that follow, not the highest field number. It has
    // to be changed whenever a write line is added or removed, since the fields carry no other
    // count in this method. Here fields 0 to 5 make 6.
    w.writeByte(6);
    w.writeString(0, v.id);
    w.writeString(1, v.productOptionTypeId);
    w.writeString(2, v.optionId);
    w.writeString(3, v.name);
    w.writeBool(4, v.isSelected);
    // A plain enum member is passed by address, while optional members are passed as they are.
    // This pattern repeats in the other adapters and shows at a glance which fields hold a value
    // at all times.
    w.writeRecord(5, &v.visibility);
  }
  ProductOption read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    ProductOption v;
    v.id = f.string(0);
    v.productOptionTypeId = f.string(1);
    v.optionId = f.string(2);
    v.name = f.string(3);
    v.isSelected = f.boolean(4).value_or(false);
    // An option stored without a visibility is shown. Product and ProductSize differ: they leave a
    // missing visibility unset.
    v.visibility = f.record<ItemVisibilityEnum>(5).value_or(ItemVisibilityEnum::visible);
    return v;
  }
};

class ProductOptionTypeAdapter final
    : public TypedRecordAdapter<ProductOptionType, BoxTypeId::ProductOptionType> {
 public:
  void write(const ProductOptionType& v, BoxWriter& w) const override {
    w.writeByte(7);
    w.writeString(0, v.id);
    w.writeString(1, v.productId);
    w.writeString(2, v.optionTypeId);
    w.writeString(3, v.name);
    w.writeBool(4, v.isMultiChoice);
    // The options are nested records, each written through ProductOptionAdapter in the order they
    // have in the model at this moment.
    w.writeRecords(5, v.productOptions);
    w.writeInteger(6, v.maximum);
  }
  ProductOptionType read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    ProductOptionType v;
    v.id = f.string(0);
    v.productId = f.string(1);
    v.optionTypeId = f.string(2);
    v.name = f.string(3);
    v.isMultiChoice = f.boolean(4).value_or(false);
    // Kept as an optional list, without orEmpty, so an option type stored with no list stays
    // distinct from one whose list is empty.
    v.productOptions = f.records<ProductOption>(5);
    v.maximum = f.integer(6);
    // The stored order is not relied on: the options are sorted again on each read. The call has
    // to come after productOptions is filled, because before that there is nothing to sort.
    v.sortOptions();
    return v;
  }
};

// Stores one size of a product, including its own linked groups and three separate discount
// fields: the single discount (5), the list of discounts (8) and the manual discount (10). They
// are independent on disk, and reading one does not derive it from another.
class ProductSizeAdapter final : public TypedRecordAdapter<ProductSize, BoxTypeId::ProductSize> {
 public:
  void write(const ProductSize& v, BoxWriter& w) const override {
    w.writeByte(11);
    w.writeString(0, v.id);
    w.writeString(1, v.productId);
    w.writeString(2, v.size);
    w.writeReal(3, v.price);
    w.writeRecords(4, v.linkedProductGroups);
    w.writeRecord(5, v.discount);
    w.writeString(6, v.sizeDescription);
    w.writeRecord(7, v.visibility);
    w.writeRecords(8, v.discounts);
    w.writeBool(9, v.isSelected);
    w.writeRecord(10, v.manualDiscount);
  }
  ProductSize read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    ProductSize v;
    v.id = f.string(0);
    v.productId = f.string(1);
    v.size = f.string(2);
    // A missing price becomes 0, so after reading it cannot be told from a price stored as 0.
    v.price = f.real(3).value_or(0);
    // Stays unset when absent, in contrast to the product's own linkedProductGroups, which become
    // an empty list. Code that reads sizes has to allow for both unset and empty.
    v.linkedProductGroups = f.records<LinkedProductGroup>(4);
    v.discount = f.record<DiscountModel>(5);
    v.sizeDescription = f.string(6);
    v.visibility = f.record<ItemVisibilityEnum>(7);
    v.discounts = orEmpty(f.records<DiscountModel>(8));
    v.isSelected = f.boolean(9).value_or(false);
    v.manualDiscount = f.record<DiscountModel>(10);
    return v;
  }
};

// The largest record of the catalogue. Besides the catalogue data it carries order-line state such
// as quantity, note, totals, uuid and orderItemId, so the same layout serves a product on the menu
// and one placed in an order. Changing a field number here affects both uses.
class ProductAdapter final : public TypedRecordAdapter<Product, BoxTypeId::Product> {
 public:
  void write(const Product& v, BoxWriter& w) const override {
    // Fields 0 to 36 give 37. A new field takes the next unused number, 37, and raises this count
    // to 38; older records then lack it, so read needs a sensible result for its absence.
    w.writeByte(37);
    w.writeString(0, v.id);
    w.writeString(1, v.name);
    w.writeReal(2, v.price);
    w.writeString(3, v.photo);
    w.writeRecord(4, v.visibility);
    w.writeString(5, v.description);
    w.writeBool(6, v.takeawayAllowance);
    w.writeBool(7, v.isTopping);
    w.writeReal(8, v.tax);
    w.writeString(9, v.thumbnail);
    w.writeBool(10, v.applyToppingBySize);
    w.writeBool(11, v.isPriceIncludedTax);
    w.writeRecords(12, v.productSizes);
    w.writeRecords(13, v.productOptionTypes);
    w.writeRecords(14, v.linkedProductGroups);
    w.writeInteger(15, v.quantity);
    w.writeString(16, v.note);
    w.writeReal(17, v.totalPrice);
    w.writeReal(18, v.priceWithoutDiscount);
    w.writeReal(19, v.taxAmount);
    w.writeString(20, v.uuid);
    w.writeString(21, v.orderItemId);
    w.writeRecord(22, v.discount);
    w.writeRecord(23, v.manualDiscount);
    w.writeBool(24, v.isDetail);
    // The type is written as a nested enum with its own type id, so ProductTypeAdapter decides the
    // byte. The model always has a type, hence the address.
    w.writeRecord(25, &v.type);
    w.writeBool(26, v.isCreateQuickly);
    w.writeRecord(27, v.metaData);
    w.writeBool(28, v.isInventoryTracking);
    w.writeRecords(29, v.openingHours);
    w.writeRecords(30, v.settingPrices);
    w.writeRecords(31, v.priority);
    w.writeRecords(32, v.discounts);
    w.writeString(33, v.skuCode);
    w.writeInteger(34, v.seat);
    w.writeString(35, v.backgroundColor);
    w.writeReal(36, v.fixedPrice);
  }
  Product read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    Product v;
    v.id = f.string(0);
    v.name = f.string(1);
    v.price = f.real(2).value_or(0);
    v.photo = f.string(3);
    v.visibility = f.record<ItemVisibilityEnum>(4);
    v.description = f.string(5);
    // This flag, isTopping and isPriceIncludedTax keep three states: true, false and not stored.
    // Adding value_or(false) to them would erase the third one.
    v.takeawayAllowance = f.boolean(6);
    v.isTopping = f.boolean(7);
    v.tax = f.real(8);
    v.thumbnail = f.string(9);
    v.applyToppingBySize = f.boolean(10).value_or(false);
    v.isPriceIncludedTax = f.boolean(11);
    // The list fields of a product collapse to empty vectors when absent, so callers can loop over
    // them without first checking for presence.
    v.productSizes = orEmpty(f.records<ProductSize>(12));
    v.productOptionTypes = orEmpty(f.records<ProductOptionType>(13));
    v.linkedProductGroups = orEmpty(f.records<LinkedProductGroup>(14));
    // A missing quantity means one item, whereas LinkedProductAdapter reads it as 0. A quantity
    // stored as 0 stays 0, as value_or acts only on an absent field.
    v.quantity = f.integer(15).value_or(1);
    v.note = f.string(16);
    // Totals are restored as stored and not worked out again from price, quantity and discounts.
    // If one of the amounts is missing it becomes 0, even when the product has a price.
    v.totalPrice = f.real(17).value_or(0);
    v.priceWithoutDiscount = f.real(18).value_or(0);
    v.taxAmount = f.real(19).value_or(0);
    v.uuid = f.string(20);
    v.orderItemId = f.string(21);
    v.discount = f.record<DiscountModel>(22);
    v.manualDiscount = f.record<DiscountModel>(23);
    v.isDetail = f.boolean(24).value_or(false);
    v.type = f.record<ProductType>(25).value_or(ProductType::simple);
    v.isCreateQuickly = f.boolean(26).value_or(false);
    // Unset for a product without billable time. When present it brings along the log, with its
    // time ranges and timed prices, through BillableProductMetadataAdapter.
    v.metaData = f.record<BillableProductMetadata>(27);
    v.isInventoryTracking = f.boolean(28).value_or(false);
    v.openingHours = orEmpty(f.records<OpeningHour>(29));
    v.settingPrices = orEmpty(f.records<ProductSettingPrice>(30));
    v.priority = orEmpty(f.records<ProductPriority>(31));
    v.discounts = orEmpty(f.records<DiscountModel>(32));
    v.skuCode = f.string(33);
    v.seat = f.integer(34);
    v.backgroundColor = f.string(35);
    v.fixedPrice = f.real(36);
    return v;
  }
};

// ---- linked product groups ------------------------------------------------------------------

class LinkedProductMetadataAdapter final
    : public TypedRecordAdapter<LinkedProductMetadata, BoxTypeId::LinkedProductMetadata> {
 public:
  void write(const LinkedProductMetadata& v, BoxWriter& w) const override {
    w.writeByte(3);
    w.writeReal(0, v.discountedPrice);
    w.writeReal(1, v.price);
    w.writeReal(2, v.taxAmount);
  }
  LinkedProductMetadata read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    // The values fill the struct by position, so their order must match the order in which its
    // members are declared. All three are optional reals: swapping two would still compile and
    // silently exchange, say, price and tax amount.
    return {f.real(0), f.real(1), f.real(2)};
  }
};

// Field 1 fell out of use: never written, ignored when read.
class LinkedProductAdapter final
    : public TypedRecordAdapter<LinkedProduct, BoxTypeId::LinkedProduct> {
 public:
  void write(const LinkedProduct& v, BoxWriter& w) const override {
    // The count is 17 although the highest field number is 17 too: fields 0 and 2 to 17 are
    // written, 1 + 16. Deriving the count as highest number plus one would give 18 and announce a
    // field that never comes.
    w.writeByte(17);
    w.writeString(0, v.id);
    w.writeString(2, v.productId);
    w.writeString(3, v.productSizeId);
    w.writeString(4, v.linkedProductId);
    w.writeString(5, v.linkedProductSizeId);
    w.writeString(6, v.name);
    w.writeReal(7, v.price);
    w.writeReal(8, v.tax);
    w.writeRecord(9, v.discount);
    w.writeRecord(10, &v.visibility);
    w.writeInteger(11, v.quantity);
    w.writeBool(12, v.isInventoryTracking);
    w.writeRecords(13, v.discounts);
    w.writeRecord(14, v.metaData);
    w.writeRecords(15, v.productOptionTypes);
    w.writeReal(16, v.originPrice);
    w.writeReal(17, v.extraPrice);
  }
  LinkedProduct read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    LinkedProduct v;
    v.id = f.string(0);
    // Numbers jump from 0 to 2 on purpose. Number 1 must not be given to a new field, because
    // older records may still hold a value of the former kind there.
    v.productId = f.string(2);
    v.productSizeId = f.string(3);
    v.linkedProductId = f.string(4);
    v.linkedProductSizeId = f.string(5);
    v.name = f.string(6);
    v.price = f.real(7).value_or(0);
    v.tax = f.real(8);
    v.discount = f.record<DiscountModel>(9);
    v.visibility = f.record<ItemVisibilityEnum>(10).value_or(ItemVisibilityEnum::visible);
    // Absent quantity reads as 0 here, not as 1 as it does for a product, so a linked product
    // without one counts as not chosen in any amount.
    v.quantity = f.integer(11).value_or(0);
    v.isInventoryTracking = f.boolean(12).value_or(false);
    v.discounts = orEmpty(f.records<DiscountModel>(13));
    v.metaData = f.record<LinkedProductMetadata>(14);
    v.productOptionTypes = orEmpty(f.records<ProductOptionType>(15));
    v.originPrice = f.real(16);
    v.extraPrice = f.real(17);
    return v;
  }
};

// Groups sit both directly on a product and on its sizes. Their linked products may in turn carry
// option types, so reading one group can go three record levels further down: linked product,
// option type, option.
class LinkedProductGroupAdapter final
    : public TypedRecordAdapter<LinkedProductGroup, BoxTypeId::LinkedProductGroup> {
 public:
  void write(const LinkedProductGroup& v, BoxWriter& w) const override {
    w.writeByte(7);
    w.writeString(0, v.id);
    w.writeString(1, v.name);
    w.writeInteger(2, v.maxTopping);
    w.writeBool(3, v.required);
    w.writeRecords(4, v.linkedProducts);
    w.writeInteger(5, v.minTopping);
    w.writeRecord(6, &v.type);
  }
  LinkedProductGroup read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    LinkedProductGroup v;
    v.id = f.string(0);
    v.name = f.string(1);
    // The maximum stays unset when absent, while the minimum two fields on becomes 0. An absent
    // upper bound is thus not confused with an upper bound of 0.
    v.maxTopping = f.integer(2);
    v.required = f.boolean(3).value_or(false);
    v.linkedProducts = orEmpty(f.records<LinkedProduct>(4));
    v.minTopping = f.integer(5).value_or(0);
    v.type = f.record<LinkedProductType>(6).value_or(LinkedProductType::addons);
    // Restores the group's own ordering after each read, so it does not depend on the order in
    // which the products were written. It must follow the assignment of linkedProducts.
    v.sortLinkedProducts();
    return v;
  }
};

// ---- categories, menus, priorities, timed prices --------------------------------------------

class CategoryPriorityAdapter final
    : public TypedRecordAdapter<CategoryPriority, BoxTypeId::CategoryPriority> {
 public:
  void write(const CategoryPriority& v, BoxWriter& w) const override {
    w.writeByte(3);
    w.writeString(0, v.shopId);
    w.writeRecord(1, v.channel);
    w.writeInteger(2, v.priority);
  }
  CategoryPriority read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    // Filled by position: shop id, channel, priority. A missing channel or priority is left unset
    // instead of being replaced by a default.
    return {f.string(0), f.record<ChannelEnum>(1), f.integer(2)};
  }
};

// Same first three fields as CategoryPriorityAdapter, with a category id added as field 3. The two
// have separate type ids, so a record of one kind is not interchangeable with the other.
class ProductPriorityAdapter final
    : public TypedRecordAdapter<ProductPriority, BoxTypeId::ProductPriority> {
 public:
  void write(const ProductPriority& v, BoxWriter& w) const override {
    w.writeByte(4);
    w.writeString(0, v.shopId);
    w.writeRecord(1, v.channel);
    w.writeInteger(2, v.priority);
    w.writeString(3, v.categoryId);
  }
  ProductPriority read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    return {f.string(0), f.record<ChannelEnum>(1), f.integer(2), f.string(3)};
  }
};

class CategoryAdapter final : public TypedRecordAdapter<Category, BoxTypeId::Category> {
 public:
  void write(const Category& v, BoxWriter& w) const override {
    w.writeByte(8);
    w.writeString(0, v.id);
    w.writeString(1, v.name);
    w.writeRecord(2, v.visibility);
    // The ids are always written, also when there are none, in which case an empty list is stored.
    // Only the ids are kept, not the products, so a category does not contain copies of its items.
    w.writeStrings(3, toStringList(v.itemIds));
    w.writeRecord(4, &v.type);
    w.writeRecords(5, v.jsonPriority);
    w.writeString(6, v.imageUrl);
    w.writeString(7, v.backgroundColor);
  }
  Category read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    Category v;
    v.id = f.string(0);
    v.name = f.string(1);
    v.visibility = f.record<ItemVisibilityEnum>(2);
    v.itemIds = fromStringList(f.strings(3));
    // The type has a default because the model holds a plain value; visibility, just above, may
    // stay unset.
    v.type = f.record<CategoryType>(4).value_or(CategoryType::defaultType);
    v.jsonPriority = orEmpty(f.records<CategoryPriority>(5));
    v.imageUrl = f.string(6);
    v.backgroundColor = f.string(7);
    return v;
  }
};

class HomeMenuAdapter final : public TypedRecordAdapter<HomeMenu, BoxTypeId::HomeMenu> {
 public:
  void write(const HomeMenu& v, BoxWriter& w) const override {
    w.writeByte(7);
    w.writeString(0, v.id);
    w.writeString(1, v.name);
    w.writeString(2, v.imageUrl);
    w.writeString(3, v.backgroundColor);
    w.writeInteger(4, v.priority);
    w.writeStrings(5, toStringList(v.categoryIds));
    w.writeRecord(6, v.visibility);
  }
  HomeMenu read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    HomeMenu v;
    v.id = f.string(0);
    v.name = f.string(1);
    v.imageUrl = f.string(2);
    v.backgroundColor = f.string(3);
    // A menu without a stored priority gets 0, unlike the priority records and discounts, where a
    // missing priority stays unset.
    v.priority = f.integer(4).value_or(0);
    v.categoryIds = fromStringList(f.strings(5));
    v.visibility = f.record<ItemVisibilityEnum>(6);
    return v;
  }
};

class SizePriceAdapter final : public TypedRecordAdapter<SizePrice, BoxTypeId::SizePrice> {
 public:
  void write(const SizePrice& v, BoxWriter& w) const override {
    w.writeByte(3);
    w.writeString(0, v.sizeId);
    w.writeReal(1, v.price);
    w.writeString(2, v.sizeName);
  }
  SizePrice read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    // Positional again: size id, price, size name. The two texts have the same type, so exchanging
    // fields 0 and 2 would go unnoticed by the compiler.
    return {f.string(0), f.real(1), f.string(2)};
  }
};

// A span of hours with a price of its own and optional prices per size. The hours are kept as text
// exactly as the model has them; nothing here parses them or checks that the start precedes the
// end.
class TimeRangeAdapter final : public TypedRecordAdapter<TimeRange, BoxTypeId::TimeRange> {
 public:
  void write(const TimeRange& v, BoxWriter& w) const override {
    w.writeByte(5);
    w.writeString(0, v.id);
    w.writeString(1, v.fromHour);
    w.writeString(2, v.toHour);
    w.writeReal(3, v.price);
    w.writeRecords(4, v.sizePrices);
  }
  TimeRange read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    // An unset price stays unset and is not turned into 0, so a range priced only through
    // sizePrices differs from one that is free.
    return {f.string(0), f.string(1), f.string(2), f.real(3), orEmpty(f.records<SizePrice>(4))};
  }
};

// Groups time ranges under a type and a name. It is shared by products, discounts and timed
// prices, so a change of its layout reaches all three.
class OpeningHourAdapter final : public TypedRecordAdapter<OpeningHour, BoxTypeId::OpeningHour> {
 public:
  void write(const OpeningHour& v, BoxWriter& w) const override {
    w.writeByte(3);
    // This type is written as an integer and not as an enum record, so no fallback applies:
    // whatever number is stored comes back as it is, and a missing one is unset.
    w.writeInteger(0, v.type);
    w.writeString(1, v.name);
    w.writeRecords(2, v.timeRanges);
  }
  OpeningHour read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    return {f.integer(0), f.string(1), orEmpty(f.records<TimeRange>(2))};
  }
};

class ProductSettingPriceAdapter final
    : public TypedRecordAdapter<ProductSettingPrice, BoxTypeId::ProductSettingPrice> {
 public:
  void write(const ProductSettingPrice& v, BoxWriter& w) const override {
    w.writeByte(5);
    w.writeString(0, v.id);
    w.writeString(1, v.name);
    // Start and end pass through toBoxDateTime, which cuts them to whole milliseconds. An
    // open-ended period simply has an unset end, and that state survives the round trip.
    w.writeDateTime(2, toBoxDateTime(v.startAt));
    w.writeDateTime(3, toBoxDateTime(v.endAt));
    w.writeRecords(4, v.jsonOpeningHourPrices);
  }
  ProductSettingPrice read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    // Start and end have the same type and are told apart only by position, so the field numbers 2
    // and 3 must stay in this order.
    return {f.string(0), f.string(1), fromBoxDateTime(f.dateTime(2)),
            fromBoxDateTime(f.dateTime(3)), orEmpty(f.records<OpeningHour>(4))};
  }
};

// ---- discounts and billable time ------------------------------------------------------------

class DiscountModelAdapter final
    : public TypedRecordAdapter<DiscountModel, BoxTypeId::DiscountModel> {
 public:
  void write(const DiscountModel& v, BoxWriter& w) const override {
    w.writeByte(6);
    w.writeString(0, v.id);
    w.writeReal(1, v.price);
    w.writeRecords(2, v.jsonOpeningHours);
    w.writeInteger(3, v.priority);
    w.writeRecord(4, v.discountAction);
    w.writeString(5, v.reason);
  }
  DiscountModel read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    DiscountModel v;
    v.id = f.string(0);
    // A missing amount reads as 0. The action is left unset when absent, but a stored byte that is
    // not known becomes fixed_amount, so only the first case can be recognised afterwards.
    v.price = f.real(1).value_or(0);
    v.jsonOpeningHours = orEmpty(f.records<OpeningHour>(2));
    v.priority = f.integer(3);
    v.discountAction = f.record<DiscountAction>(4);
    v.reason = f.string(5);
    return v;
  }
};

// History behind a timed charge: when it started and ended, the time ranges, the timed price
// settings and a note. It is reached through field 3 of BillableProductMetadata.
class BillableMetadataLogAdapter final
    : public TypedRecordAdapter<BillableMetadataLog, BoxTypeId::BillableMetadataLog> {
 public:
  void write(const BillableMetadataLog& v, BoxWriter& w) const override {
    w.writeByte(5);
    w.writeDateTime(0, toBoxDateTime(v.startTime));
    w.writeDateTime(1, toBoxDateTime(v.endTime));
    w.writeRecords(2, v.productSettingPrices);
    w.writeRecords(3, v.setting);
    w.writeString(4, v.note);
  }
  BillableMetadataLog read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    BillableMetadataLog v;
    v.startTime = fromBoxDateTime(f.dateTime(0));
    v.endTime = fromBoxDateTime(f.dateTime(1));
    // The name suggests ProductSettingPrice, but this list holds TimeRange records; the
    // ProductSettingPrice ones are in `setting`, field 3. Asking for the wrong type would not
    // match the records stored under that number.
    v.productSettingPrices = orEmpty(f.records<TimeRange>(2));
    v.setting = orEmpty(f.records<ProductSettingPrice>(3));
    v.note = f.string(4);
    return v;
  }
};

class BillableProductMetadataAdapter final
    : public TypedRecordAdapter<BillableProductMetadata, BoxTypeId::BillableProductMetadata> {
 public:
  void write(const BillableProductMetadata& v, BoxWriter& w) const override {
    w.writeByte(6);
    w.writeDateTime(0, toBoxDateTime(v.startTime));
    w.writeDateTime(1, toBoxDateTime(v.endTime));
    w.writeReal(2, v.price);
    w.writeRecord(3, v.log);
    w.writeReal(4, v.discountedPrice);
    w.writeReal(5, v.priceApplyManualDiscount);
  }
  BillableProductMetadata read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    BillableProductMetadata v;
    v.startTime = fromBoxDateTime(f.dateTime(0));
    v.endTime = fromBoxDateTime(f.dateTime(1));
    // The three prices in this record stay unset when absent, so "not computed" can be told from
    // an amount of 0. The product's own totals do not keep that difference.
    v.price = f.real(2);
    v.log = f.record<BillableMetadataLog>(3);
    v.discountedPrice = f.real(4);
    v.priceApplyManualDiscount = f.real(5);
    return v;
  }
};

// ---- shop and settings ----------------------------------------------------------------------

class OrderTypeConfigAdapter final
    : public TypedRecordAdapter<OrderTypeConfig, BoxTypeId::OrderTypeConfig> {
 public:
  void write(const OrderTypeConfig& v, BoxWriter& w) const override {
    w.writeByte(3);
    w.writeBool(0, v.dineIn);
    w.writeBool(1, v.toGo);
    w.writeRecord(2, v.orderDefault);
  }
  OrderTypeConfig read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    OrderTypeConfig v;
    // With both flags missing the result offers neither dine-in nor to-go; no order type is
    // switched on by default when reading.
    v.dineIn = f.boolean(0).value_or(false);
    v.toGo = f.boolean(1).value_or(false);
    v.orderDefault = f.record<CartType>(2);
    return v;
  }
};

class LayoutSettingAdapter final
    : public TypedRecordAdapter<LayoutSetting, BoxTypeId::LayoutSetting> {
 public:
  void write(const LayoutSetting& v, BoxWriter& w) const override {
    w.writeByte(1);
    w.writeBool(0, v.expandAddOnModifier);
  }
  LayoutSetting read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    LayoutSetting v;
    // A missing value reads as true here, although most flags in these adapters default to false.
    v.expandAddOnModifier = f.boolean(0).value_or(true);
    return v;
  }
};

class ShopSettingAdapter final : public TypedRecordAdapter<ShopSetting, BoxTypeId::ShopSetting> {
 public:
  void write(const ShopSetting& v, BoxWriter& w) const override {
    w.writeByte(12);
    w.writeBool(0, v.isCountGuest);
    w.writeBool(1, v.hasTicketNumber);
    w.writeRecord(2, &v.orderType);
    w.writeBool(3, v.payNow);
    w.writeBool(4, v.isAlcoholDistribution);
    // The list may contain null entries, which is why it uses the nullable variant of the string
    // list and not writeStrings. Going through toStringList would have no place for a null.
    w.writeNullableStrings(5, v.ipWhitelist);
    w.writeBool(6, v.isCheckIpWhitelist);
    w.writeRecord(7, &v.layout);
    w.writeBool(8, v.getOrderByEmployee);
    w.writeBool(9, v.isSeatingNumber);
    w.writeBool(10, v.isAutoGenerateTicketNumber);
    w.writeReal(11, v.accountSwitchTimeout);
  }
  ShopSetting read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    ShopSetting v;
    v.isCountGuest = f.boolean(0).value_or(false);
    v.hasTicketNumber = f.boolean(1).value_or(false);
    // If the whole nested record is absent, a default-constructed OrderTypeConfig is used, so its
    // in-class defaults apply and not the value_or defaults in OrderTypeConfigAdapter. The two
    // sets of defaults should be kept in step.
    v.orderType = f.record<OrderTypeConfig>(2).value_or(OrderTypeConfig{});
    v.payNow = f.boolean(3).value_or(false);
    v.isAlcoholDistribution = f.boolean(4).value_or(false);
    // A missing whitelist becomes an empty list. Whether the list is consulted at all is a
    // separate flag, field 6, which is false when missing.
    v.ipWhitelist = f.nullableStrings(5).value_or(std::vector<std::optional<QString>>());
    v.isCheckIpWhitelist = f.boolean(6).value_or(false);
    v.layout = f.record<LayoutSetting>(7).value_or(LayoutSetting{});
    v.getOrderByEmployee = f.boolean(8).value_or(false);
    v.isSeatingNumber = f.boolean(9).value_or(false);
    v.isAutoGenerateTicketNumber = f.boolean(10).value_or(false);
    // Left unset when absent, so "no timeout stored" is not the same as a timeout of 0.
    v.accountSwitchTimeout = f.real(11);
    return v;
  }
};

class ShopVisibilitySettingAdapter final
    : public TypedRecordAdapter<ShopVisibilitySetting, BoxTypeId::ShopVisibilitySetting> {
 public:
  void write(const ShopVisibilitySetting& v, BoxWriter& w) const override {
    w.writeByte(5);
    w.writeBool(0, v.showLooseItems);
    w.writeBool(1, v.enableHandedView);
    w.writeBool(2, v.enableSortView);
    w.writeBool(3, v.allowViewResizing);
    w.writeBool(4, v.showImages);
  }
  ShopVisibilitySetting read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    ShopVisibilitySetting v;
    v.showLooseItems = f.boolean(0).value_or(false);
    v.enableHandedView = f.boolean(1).value_or(false);
    // Sorting and resizing are on when their fields are missing, while the other three flags are
    // off. Settings saved before a field existed therefore take these values.
    v.enableSortView = f.boolean(2).value_or(true);
    v.allowViewResizing = f.boolean(3).value_or(true);
    v.showImages = f.boolean(4).value_or(false);
    return v;
  }
};

// Field 12 is the guest Wi-Fi password the receipts show; the store keeps it as the shop has it.
class ShopAdapter final : public TypedRecordAdapter<Shop, BoxTypeId::Shop> {
 public:
  void write(const Shop& v, BoxWriter& w) const override {
    w.writeByte(13);
    w.writeString(0, v.shopId);
    w.writeString(1, v.shopName);
    w.writeReal(2, v.tax);
    w.writeBool(3, v.isPriceIncludedTax);
    // Role, setting and visibilitySetting are plain members and are always written, each as a
    // nested record with its own adapter, so their layouts can grow without touching the field
    // numbers of the shop.
    w.writeRecord(4, &v.role);
    w.writeRecord(5, &v.setting);
    w.writeRecord(6, &v.visibilitySetting);
    w.writeString(7, v.timeZone);
    w.writeString(8, v.address);
    w.writeString(9, v.phone);
    w.writeString(10, v.taxCode);
    w.writeString(11, v.staticQrLink);
    w.writeString(12, v.passwordWifi);
  }
  Shop read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    Shop v;
    v.shopId = f.string(0);
    v.shopName = f.string(1);
    v.tax = f.real(2).value_or(0);
    v.isPriceIncludedTax = f.boolean(3).value_or(false);
    // A missing role gives the same result as an unknown byte in UserRoleAdapter, so neither path
    // yields a role with rights.
    v.role = f.record<UserRole>(4).value_or(UserRole::unknown);
    v.setting = f.record<ShopSetting>(5).value_or(ShopSetting{});
    v.visibilitySetting = f.record<ShopVisibilitySetting>(6).value_or(ShopVisibilitySetting{});
    v.timeZone = f.string(7);
    v.address = f.string(8);
    v.phone = f.string(9);
    v.taxCode = f.string(10);
    v.staticQrLink = f.string(11);
    v.passwordWifi = f.string(12);
    return v;
  }
};

// ---- tables ---------------------------------------------------------------------------------

class TableGroupAdapter final : public TypedRecordAdapter<TableGroup, BoxTypeId::TableGroup> {
 public:
  void write(const TableGroup& v, BoxWriter& w) const override {
    w.writeByte(3);
    w.writeString(0, v.id);
    w.writeString(1, v.name);
    w.writeBool(2, v.isVisualize);
  }
  TableGroup read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    TableGroup v;
    v.id = f.string(0);
    v.name = f.string(1);
    v.isVisualize = f.boolean(2).value_or(false);
    return v;
  }
};

// Mixes the fixed floor-plan data of a table (position, size, rotation, shape) with its current
// state (status, seat time, guests, items, amount). Both are stored in one record, so writing a
// change of state rewrites the layout values too.
class TableInfoAdapter final : public TypedRecordAdapter<TableInfo, BoxTypeId::TableInfo> {
 public:
  void write(const TableInfo& v, BoxWriter& w) const override {
    w.writeByte(20);
    w.writeString(0, v.id);
    w.writeString(1, v.name);
    w.writeInteger(2, v.pax);
    w.writeRecord(3, v.status);
    w.writeBool(4, v.isHelp);
    w.writeReal(5, v.ratioX);
    w.writeReal(6, v.ratioY);
    w.writeReal(7, v.ratioWidth);
    w.writeReal(8, v.ratioHeight);
    w.writeReal(9, v.rotation);
    w.writeBool(10, v.isVisualize);
    w.writeRecord(11, v.shape);
    w.writeDateTime(12, toBoxDateTime(v.seatTime));
    w.writeBool(13, v.isPrinted);
    w.writeReal(14, v.totalAmount);
    w.writeString(15, v.lastAddedItem);
    w.writeInteger(16, v.paxCount);
    w.writeInteger(17, v.totalItems);
    w.writeInteger(18, v.pendingItems);
    w.writeString(19, v.tableGroupId);
  }
  TableInfo read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    TableInfo v;
    v.id = f.string(0);
    v.name = f.string(1);
    v.pax = f.integer(2);
    v.status = f.record<TableStatusEnum>(3);
    v.isHelp = f.boolean(4).value_or(false);
    // Position, size and rotation each default to 0. A table stored without them thus has zero
    // width and height, not some standard size.
    v.ratioX = f.real(5).value_or(0);
    v.ratioY = f.real(6).value_or(0);
    v.ratioWidth = f.real(7).value_or(0);
    v.ratioHeight = f.real(8).value_or(0);
    v.rotation = f.real(9).value_or(0);
    v.isVisualize = f.boolean(10).value_or(false);
    v.shape = f.record<TableShapeEnum>(11);
    // An unset seat time stays unset; a stored one has millisecond precision after toBoxDateTime.
    v.seatTime = fromBoxDateTime(f.dateTime(12));
    v.isPrinted = f.boolean(13).value_or(false);
    // The amount and the item and guest counts remain unset when absent, so a table with nothing
    // known about its order differs from one with a total of 0.
    v.totalAmount = f.real(14);
    v.lastAddedItem = f.string(15);
    v.paxCount = f.integer(16);
    v.totalItems = f.integer(17);
    v.pendingItems = f.integer(18);
    v.tableGroupId = f.string(19);
    return v;
  }
};

// ---- printer stations -----------------------------------------------------------------------

// usb 0, tcp 1, blt 2, sunmi_internal 4, pos_proxy 5; 3 is never written and, like any other
// byte, reads as usb.
class ConnectionTypeAdapter final : public EnumAdapter<ConnectionType> {
 public:
  uint8_t typeId() const override { return static_cast<uint8_t>(BoxTypeId::ConnectionType); }
  // The codes are spelled out because 3 is skipped: a cast of the enumerator, as in
  // OrdinalEnumAdapter, could not guarantee that gap. A new type needs a case here and a matching
  // one in fromByte, or it would be read back as usb.
  uint8_t toByte(ConnectionType value) const override {
    switch (value) {
      case ConnectionType::usb:
        return 0;
      case ConnectionType::tcp:
        return 1;
      case ConnectionType::blt:
        return 2;
      case ConnectionType::sunmi_internal:
        return 4;
      case ConnectionType::pos_proxy:
        return 5;
    }
    // Reached only for a value outside the cases above; it is then stored as usb. With no default
    // label in the switch, compilers that check enum switches can point out a case that was
    // forgotten.
    return 0;
  }
  ConnectionType fromByte(uint8_t byte) const override {
    switch (byte) {
      case 1:
        return ConnectionType::tcp;
      case 2:
        return ConnectionType::blt;
      case 4:
        return ConnectionType::sunmi_internal;
      case 5:
        return ConnectionType::pos_proxy;
      // Covers 0, the real usb code, as well as 3 and everything above 5. Byte 4, for example,
      // gives sunmi_internal, while 6 gives usb.
      default:
        return ConnectionType::usb;
    }
  }
};

// Used for the list of bill types of a station. fromByte cannot reject a byte, so an unknown one
// in that list turns into customer_receipt.
class BillTypeAdapter final
    : public OrdinalEnumAdapter<BillType, BoxTypeId::BillType, 5, BillType::customer_receipt> {};

class POSDeviceTypeAdapter final
    : public OrdinalEnumAdapter<POSDeviceType, BoxTypeId::POSDeviceType, 2,
                                POSDeviceType::thermal> {};

class DeviceFontWeightAdapter final
    : public OrdinalEnumAdapter<DeviceFontWeight, BoxTypeId::DeviceFontWeight, 2,
                                DeviceFontWeight::small> {};

// Three sizes, bytes 0 to 2; a byte from 3 up gives mm76, the same value a station gets when its
// paper size is missing.
class DevicePaperSizeAdapter final
    : public OrdinalEnumAdapter<DevicePaperSize, BoxTypeId::DevicePaperSize, 3,
                                DevicePaperSize::mm76> {};

class DevicePrinterModeAdapter final
    : public OrdinalEnumAdapter<DevicePrinterMode, BoxTypeId::DevicePrinterMode, 2,
                                DevicePrinterMode::receipt> {};

class DPIAdapter final : public OrdinalEnumAdapter<DPI, BoxTypeId::DPI, 3, DPI::dpi200> {};

class PrinterNumberConsecutiveAdapter final
    : public TypedRecordAdapter<PrinterNumberConsecutive, BoxTypeId::PrinterNumberConsecutive> {
 public:
  void write(const PrinterNumberConsecutive& v, BoxWriter& w) const override {
    w.writeByte(4);
    w.writeInteger(0, v.customerReceipt);
    w.writeInteger(1, v.foodServiceCounterReceipt);
    w.writeInteger(2, v.shiftReceipt);
    w.writeInteger(3, v.afterServingTheDishReceipt);
  }
  PrinterNumberConsecutive read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    // Each missing number reads as 1, not 0. The four values are positional and all integers, so
    // their order has to follow the declaration of the struct.
    return {f.integer(0).value_or(1), f.integer(1).value_or(1), f.integer(2).value_or(1),
            f.integer(3).value_or(1)};
  }
};

// Unlike the JSON reader, a missing "apply to all categories" reads true whatever the lists.
class PosPrinterSettingAdapter final
    : public TypedRecordAdapter<PosPrinterSetting, BoxTypeId::PosPrinterSetting> {
 public:
  void write(const PosPrinterSetting& v, BoxWriter& w) const override {
    w.writeByte(23);
    w.writeStrings(0, toStringList(v.categoryIds));
    w.writeBool(1, v.applyAllCategories);
    w.writeBool(2, v.showLogo);
    w.writeBool(3, v.showPrice);
    w.writeRecord(4, &v.fontWeight);
    w.writeBool(5, v.printWhenPay);
    w.writeBool(6, v.autoPrintCustomer);
    w.writeStrings(7, toStringList(v.productIds));
    w.writeRecord(8, &v.numberConsecutive);
    w.writeBool(9, v.allowPrintOrderStation);
    w.writeBool(10, v.autoPrintShift);
    w.writeBool(11, v.separateItems);
    w.writeInteger(12, v.paperHeight);
    w.writeInteger(13, v.paperWidth);
    w.writeRecord(14, &v.dpi);
    w.writeBool(15, v.printWhenMoveTable);
    w.writeBool(16, v.printWhenCancelItem);
    w.writeBool(17, v.printPaxCount);
    w.writeBool(18, v.printWithdrawalReceipt);
    w.writeBool(19, v.autoPrintWithdrawal);
    w.writeBool(20, v.cutPerItem);
    w.writeBool(21, v.beepAlert);
    w.writeBool(22, v.splitComboItem);
  }
  PosPrinterSetting read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    PosPrinterSetting v;
    v.categoryIds = fromStringList(f.strings(0));
    // These defaults are chosen field by field: all categories, the logo, customer auto-print,
    // order station printing and withdrawal auto-print are on when missing, and the other flags
    // are off. Changing one alters the behaviour of stations already saved without that field.
    v.applyAllCategories = f.boolean(1).value_or(true);
    v.showLogo = f.boolean(2).value_or(true);
    v.showPrice = f.boolean(3).value_or(false);
    v.fontWeight = f.record<DeviceFontWeight>(4).value_or(DeviceFontWeight::small);
    v.printWhenPay = f.boolean(5).value_or(false);
    v.autoPrintCustomer = f.boolean(6).value_or(true);
    v.productIds = fromStringList(f.strings(7));
    // Without the nested record the struct's own defaults apply; with the record but without one
    // of its numbers, PrinterNumberConsecutiveAdapter supplies 1.
    v.numberConsecutive =
        f.record<PrinterNumberConsecutive>(8).value_or(PrinterNumberConsecutive{});
    v.allowPrintOrderStation = f.boolean(9).value_or(true);
    v.autoPrintShift = f.boolean(10).value_or(false);
    v.separateItems = f.boolean(11).value_or(false);
    // Fallback height 30 and width 50 are used only when the field is absent. A stored 0 is kept
    // and not corrected.
    v.paperHeight = f.integer(12).value_or(30);
    v.paperWidth = f.integer(13).value_or(50);
    v.dpi = f.record<DPI>(14).value_or(DPI::dpi200);
    v.printWhenMoveTable = f.boolean(15).value_or(false);
    v.printWhenCancelItem = f.boolean(16).value_or(false);
    v.printPaxCount = f.boolean(17).value_or(false);
    v.printWithdrawalReceipt = f.boolean(18).value_or(false);
    v.autoPrintWithdrawal = f.boolean(19).value_or(true);
    v.cutPerItem = f.boolean(20).value_or(false);
    v.beepAlert = f.boolean(21).value_or(false);
    v.splitComboItem = f.boolean(22).value_or(false);
    return v;
  }
};

// The id is required: a station stored without it fails the read (and its box is repaired).
class POSPrinterDeviceAdapter final
    : public TypedRecordAdapter<POSPrinterDevice, BoxTypeId::POSPrinterDevice> {
 public:
  void write(const POSPrinterDevice& v, BoxWriter& w) const override {
    w.writeByte(19);
    w.writeString(0, v.id);
    w.writeString(1, v.name);
    w.writeString(2, v.ip);
    w.writeRecord(3, &v.type);
    w.writeRecords(4, v.billTypes);
    w.writeRecord(5, &v.deviceType);
    w.writeInteger(6, v.port);
    w.writeString(7, v.vendorId);
    w.writeString(8, v.productId);
    w.writeRecord(9, &v.paperSize);
    w.writeString(10, v.modelName);
    w.writeString(11, v.modelSeries);
    w.writeRecord(12, &v.setting);
    w.writeRecord(13, &v.mode);
    w.writeString(14, v.portName);
    w.writeString(15, v.connectionName);
    w.writeBool(16, v.isSupportDevice);
    w.writeString(17, v.remotePrinterId);
    w.writeString(18, v.remotePrinterName);
  }
  POSPrinterDevice read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    const std::optional<QString> id = f.string(0);
    // Tests presence, not content: an id that is stored as an empty text passes. The exception
    // leaves before a device is built, so callers never see one that is only partly filled.
    if (!id) throw BoxError(QStringLiteral("A printer station is stored without its id"));
    POSPrinterDevice v;
    v.id = *id;
    v.name = f.string(1);
    v.ip = f.string(2);
    // A missing connection type means tcp, in line with the port default below, whereas an unknown
    // byte becomes usb in ConnectionTypeAdapter. The two fallbacks are different and should not be
    // merged.
    v.type = f.record<ConnectionType>(3).value_or(ConnectionType::tcp);
    v.billTypes = orEmpty(f.records<BillType>(4));
    v.deviceType = f.record<POSDeviceType>(5).value_or(POSDeviceType::thermal);
    // The port falls back to 9100 whatever the connection type, so a usb station also gets a
    // number here.
    v.port = f.integer(6).value_or(9100);
    v.vendorId = f.string(7);
    v.productId = f.string(8);
    v.paperSize = f.record<DevicePaperSize>(9).value_or(DevicePaperSize::mm76);
    v.modelName = f.string(10);
    v.modelSeries = f.string(11);
    // A station saved without settings gets a default-constructed PosPrinterSetting; the per-field
    // fallbacks in PosPrinterSettingAdapter come into play only when the nested record exists.
    v.setting = f.record<PosPrinterSetting>(12).value_or(PosPrinterSetting{});
    v.mode = f.record<DevicePrinterMode>(13).value_or(DevicePrinterMode::receipt);
    v.portName = f.string(14);
    v.connectionName = f.string(15);
    v.isSupportDevice = f.boolean(16).value_or(true);
    v.remotePrinterId = f.string(17);
    v.remotePrinterName = f.string(18);
    return v;
  }
};

// ---- registration ---------------------------------------------------------------------------

namespace {
// Creates one shared, const instance per adapter type and registers them from left to right
// through a comma fold. The adapters have no data members here, so a single instance can serve all
// reads and writes of its type.
template <class... Adapters>
void registerAll(AdapterRegistry& registry) {
  (registry.registerAdapter(std::make_shared<const Adapters>()), ...);
}
}  // namespace

// Enums and nested records are listed next to the top-level ones, since each has a type id of its
// own. A new adapter must be added to this list: defining the class alone compiles but leaves it
// unregistered.
void registerRecordAdapters(AdapterRegistry& registry) {
  registerAll<ProductAdapter, ProductOptionAdapter, ItemVisibilityEnumAdapter, ProductSizeAdapter,
              LinkedProductGroupAdapter, LinkedProductAdapter, DiscountModelAdapter,
              ProductOptionTypeAdapter, ProductTypeAdapter, BillableProductMetadataAdapter,
              OpeningHourAdapter, TimeRangeAdapter, ProductSettingPriceAdapter,
              ProductPriorityAdapter, ChannelEnumAdapter, DiscountActionAdapter,
              LinkedProductTypeAdapter, LinkedProductMetadataAdapter, BillableMetadataLogAdapter,
              SizePriceAdapter, CategoryAdapter, HomeMenuAdapter, CategoryTypeAdapter,
              CategoryPriorityAdapter, ShopAdapter, ShopSettingAdapter, OrderTypeConfigAdapter,
              LayoutSettingAdapter, ShopVisibilitySettingAdapter, UserRoleAdapter, CartTypeAdapter,
              TableGroupAdapter, TableInfoAdapter, TableStatusEnumAdapter, TableShapeEnumAdapter,
              POSPrinterDeviceAdapter, ConnectionTypeAdapter, BillTypeAdapter, POSDeviceTypeAdapter,
              DeviceFontWeightAdapter, DevicePaperSizeAdapter, PosPrinterSettingAdapter,
              DevicePrinterModeAdapter, PrinterNumberConsecutiveAdapter, DPIAdapter>(registry);
}

}  // namespace zelmora
