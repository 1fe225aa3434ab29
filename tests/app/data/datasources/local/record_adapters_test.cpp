/*
 * Checks the stored binary form of the app's records: the bytes written, the values read back, and
 * what damaged or sparse data turns into. The fixture fills a registry with the adapters, `encode`
 * writes a record through it, and `decode` reads one and expects no byte left over. `roundTrip`
 * joins the two, while `read` starts from hex text, so a test can describe data the writer would
 * not produce. In that hex a record is a tag byte, a field count, then for each field its number,
 * a value tag and the payload, with numbers little-endian.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/local/box_codec.h"
#include "app/data/datasources/local/record_adapters.h"
#include "app/data/models/category.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/models/product.h"
#include "app/data/models/shop.h"
#include "app/data/models/table_info.h"
#include "box_test_records.h"
#include "tests/support/test_paths.h"

using namespace zelmora;
using zelmora::box_test::bytes;
using zelmora::box_test::fromHex;

namespace {

class RecordAdapterTest : public ::testing::Test {
 protected:
  // Must run before a reader or writer is used, and once per registry, since a second pass throws.
  // GoogleTest builds a new fixture object for each test, so each one fills its own registry.
  void SetUp() override { registerRecordAdapters(registry); }

  template <class T>
  QByteArray encode(const T& value) {
    BoxWriter w(registry);
    w.writeObject(value);
    return bytes(w.bytes());
  }
  BoxValue decode(const QByteArray& data) {
    BoxReader r(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), registry);
    BoxValue v = r.readValue();
    // A leftover byte means a field was read with the wrong length, or the hex holds more than its
    // counts say.
    EXPECT_EQ(r.remaining(), 0u);
    return v;
  }
  template <class T>
  T roundTrip(const T& value) {
    const BoxValue v = decode(encode(value));
    const T* read = v.as<T>();
    // Throws because GoogleTest's ASSERT macros need a function that returns void; the exception
    // ends the test and is reported as its failure.
    if (!read) throw std::runtime_error("read back a value of another type");
    return *read;
  }
  template <class T>
  T read(const char* hex) {
    const BoxValue v = decode(fromHex(hex));
    const T* value = v.as<T>();
    if (!value) throw std::runtime_error("read a value of another type");
    return *value;
  }

  AdapterRegistry registry;
};

// A file that cannot be opened leaves the stream empty, so `parseJson` gets empty text and no file
// error is raised here.
Json fixture(const char* relative) {
  std::ifstream in(zelmora_test::fixturesDir().toStdString() + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return parseJson(text.str());
}

// Ids must run unbroken from 0 to `kMaxBoxTypeId`: a gap gives null and stops the test before the
// pointer is used. The id is printed as an int because a uint8_t would appear as a character.
TEST_F(RecordAdapterTest, EveryTypeIdIsTakenOnceAndASecondRegistrationIsRefused) {
  for (uint8_t id = 0; id <= kMaxBoxTypeId; ++id) {
    ASSERT_NE(registry.byId(id), nullptr) << int(id);
    EXPECT_EQ(registry.byId(id)->typeId(), id);
  }
  EXPECT_ANY_THROW(registerRecordAdapters(registry));
}

// One record of each family written by hand from its field numbers.
TEST_F(RecordAdapterTest, GoldenBytesFollowTheFieldNumbers) {
  ProductOption option;
  option.id = QStringLiteral("o");
  option.isSelected = true;
  option.visibility = ItemVisibilityEnum::hidden;

  DiscountModel discount;
  discount.discountAction = DiscountAction::fixed_percent;

  BillableProductMetadata running;
  running.startTime = DateTime::fromMillisecondsSinceEpoch(1000, true);

  OrderTypeConfig orderType;
  orderType.dineIn = true;
  orderType.orderDefault = CartType::toGo;

  TableGroup group;
  group.id = QStringLiteral("t");
  group.isVisualize = true;

  // Only the role is set, so the long expected text also pins the defaults of the nested settings:
  // changing one of them breaks this case.
  Shop shop;
  shop.role = UserRole::kitchen;

  // In the first case `21 06` is the tag and six fields. `00 04 01000000 6f` is field 0, a string
  // of length 1, "o"; `01 00` is field 1 as null; `04 03 01` is field 4, a true boolean; `05 22
  // 01` is field 5, an enum with its own tag and byte 1 for hidden. Unset fields are written as
  // nulls and still counted.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* hex;
  } cases[] = {
      {"option with its line state", encode(option),
       "21"
       "06"
       "0004010000006f"
       "0100"
       "0200"
       "0300"
       "040301"
       "052201"},
      {"linked product metadata", encode(LinkedProductMetadata{1.0, std::nullopt, 2.5}),
       "3b"
       "03"
       "0002000000000000f03f"
       "0100"
       "02020000000000000440"},
      {"category priority with its channel byte",
       encode(CategoryPriority{QStringLiteral("s"), ChannelEnum::web, 3}),
       "41"
       "03"
       "00040100000073"
       "013701"
       "02010000000000000840"},
      {"discount: fixed_percent is byte 2, an empty list a count of 0", encode(discount),
       "26"
       "06"
       "0000"
       "01020000000000000000"
       "020a00000000"
       "0300"
       "043802"
       "0500"},
      {"billing state with a UTC start", encode(running),
       "29"
       "06"
       "00120000000000408f4001"
       "0100"
       "0200"
       "0300"
       "0400"
       "0500"},
      {"order type with its cart type", encode(orderType),
       "44"
       "03"
       "000301"
       "010300"
       "024801"},
      {"table group", encode(group),
       "49"
       "03"
       "00040100000074"
       "0100"
       "020301"},
      {"shop: role byte and nested default settings", encode(shop),
       "42"
       "0d"
       "0000"
       "0100"
       "02020000000000000000"
       "030300"
       "044704"
       // ShopSetting: 12 fields, its order type and layout nested.
       "0543"
       "0c"
       "000300"
       "010300"
       "0244"
       "03"
       "000300"
       "010300"
       "0200"
       "030300"
       "040300"
       "050a00000000"
       "060300"
       "0745"
       "01"
       "000301"
       "080300"
       "090300"
       "0a0300"
       "0b00"
       // ShopVisibilitySetting: sort view and resizing on.
       "0646"
       "05"
       "000300"
       "010300"
       "020301"
       "030301"
       "040300"
       "0700"
       "0800"
       "0900"
       "0a00"
       "0b00"
       "0c00"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bytes.toHex(), fromHex(c.hex).toHex()) << c.name;
}

// Field 1 is not written, but its number stays taken, so data that holds it must be stepped over.
// In the hex below `01 04 01000000 78` is the string "x" in field 1; the reader has to consume all
// of it to reach field 11, `0b`, which holds 2.0.
TEST_F(RecordAdapterTest, LinkedProductSkipsFieldOneAndIgnoresItOnRead) {
  const QByteArray written = encode(LinkedProduct{});
  // Tag, 17 fields, then field 0 (null) followed directly by field 2.
  EXPECT_TRUE(
      written.startsWith(fromHex("2511"
                                 "0000"
                                 "0200")))
      << written.toHex().constData();
  // Field 1 from another layout, and quantity 2.
  const LinkedProduct v = read<LinkedProduct>(
      "25"
      "02"
      "010401000000"
      "78"
      "0b010000000000000040");
  EXPECT_EQ(v.quantity, 2);
  EXPECT_EQ(v.visibility, ItemVisibilityEnum::visible);
}

TEST_F(RecordAdapterTest, CatalogueRoundTripKeepsTheCartLineState) {
  // The fixture must supply a size, an option type with options, and an opening-hours entry, since
  // the `at(0)` calls below index into them.
  Product line = Product::fromJson(fixture("models/fixtures/catalogue/product_full.json"));
  line.note = QStringLiteral("no ice");
  line.uuid = QStringLiteral("line-1");
  line.orderItemId = QStringLiteral("oi-1");
  line.isDetail = true;
  line.manualDiscount = DiscountModel{.id = QStringLiteral("m"), .price = 100};
  line.productSizes.at(0).isSelected = true;
  line.productSizes.at(0).manualDiscount = DiscountModel{.id = QStringLiteral("ms")};
  (*line.productOptionTypes.at(0).productOptions).at(0).isSelected = true;
  BillableMetadataLog log;
  log.startTime = DateTime::local(2026, 12, 14, 9, 30);
  log.productSettingPrices = line.openingHours.at(0).timeRanges;
  log.setting = line.settingPrices;
  log.note = QStringLiteral("moved");
  // The values are positional. The second is `endTime`, left empty to check below that an unset
  // time does not come back as a real one.
  line.metaData = BillableProductMetadata{
      DateTime::utc(2026, 12, 14, 2, 30), std::nullopt, 1200.0, log, std::nullopt, 50.5};

  const Product back = roundTrip(line);
  EXPECT_EQ(back, line);
  EXPECT_FALSE(back.metaData->endTime.has_value());
  EXPECT_FALSE(back.metaData->log->startTime->isUtc());
  // The JSON form loses the same state.
  EXPECT_NE(Product::fromJson(line.toJson()), line);

  Category category;
  category.id = QStringLiteral("c1");
  // The ids are out of sorted order on purpose: id lists keep the caller's order, unlike the child
  // records that are sorted by name.
  category.itemIds = {QStringLiteral("p2"), QStringLiteral("p1")};
  category.type = CategoryType::group;
  category.jsonPriority = {CategoryPriority{QStringLiteral("s"), ChannelEnum::pos, std::nullopt}};
  category.visibility = ItemVisibilityEnum::unavailable;
  EXPECT_EQ(roundTrip(category), category);

  HomeMenu menu;
  menu.id = QStringLiteral("m1");
  menu.priority = 4;
  menu.categoryIds = {QStringLiteral("c2"), QStringLiteral("c1")};
  EXPECT_EQ(roundTrip(menu), menu);
}

TEST_F(RecordAdapterTest, ShopAndTablesRoundTrip) {
  Shop shop;
  shop.shopId = QStringLiteral("s1");
  shop.shopName = QStringLiteral("Cà phê");
  shop.tax = 8;
  shop.isPriceIncludedTax = true;
  shop.role = UserRole::manager;
  shop.setting.orderType = OrderTypeConfig{true, true, std::nullopt};
  shop.setting.ipWhitelist = {QStringLiteral("127.0.0.1"), std::nullopt};
  // This flag and the two visibility flags below are the opposite of what an absent field reads
  // as, so a field dropped by an adapter would come back as its default and break the equality.
  shop.setting.layout.expandAddOnModifier = false;
  shop.setting.accountSwitchTimeout = 1.5;
  shop.visibilitySetting.enableSortView = false;
  shop.visibilitySetting.showImages = true;
  shop.timeZone = QStringLiteral("Asia/Ho_Chi_Minh");
  shop.staticQrLink = QStringLiteral("qr");
  shop.passwordWifi = QStringLiteral("guest-wifi");
  EXPECT_EQ(roundTrip(shop), shop);

  TableInfo table;
  table.id = QStringLiteral("t1");
  table.pax = 4;
  table.status = TableStatusEnum::needHelp;
  table.shape = TableShapeEnum::rectangle;
  table.ratioX = 0.25;
  table.rotation = 90;
  table.seatTime = DateTime::local(2026, 12, 14, 18, 5, 7);
  table.totalAmount = 125000;
  table.paxCount = 3;
  table.tableGroupId = QStringLiteral("g1");
  EXPECT_EQ(roundTrip(table), table);
  EXPECT_EQ(roundTrip(TableInfo{}), TableInfo{});
}

// Defaults are reached in three ways: a field is absent, as in `2000` with its count of 0; it is
// present but null; or its enum byte is unknown. The results can differ for the same field, so
// keep the cases apart when changing an adapter.
TEST_F(RecordAdapterTest, MissingFieldsAndUnknownBytesReadAsTheirDefaults) {
  const Product bare = read<Product>("2000");
  EXPECT_EQ(bare, Product{});
  EXPECT_EQ(bare.quantity, 1);
  EXPECT_EQ(bare.type, ProductType::simple);
  // Field 25 with a byte outside the table: `product`, not the record default.
  EXPECT_EQ(read<Product>("2001"
                          "192809")
                .type,
            ProductType::product);
  // A size's groups and an option type's options stay none; product lists become empty.
  EXPECT_FALSE(read<ProductSize>("2300").linkedProductGroups.has_value());
  EXPECT_FALSE(read<ProductOptionType>("2700").productOptions.has_value());
  EXPECT_EQ(read<ProductOption>("2101"
                                "052207")
                .visibility,
            ItemVisibilityEnum::visible);

  const Shop shop = read<Shop>("4200");
  EXPECT_EQ(shop.role, UserRole::unknown);
  EXPECT_EQ(shop.setting, ShopSetting{});
  EXPECT_TRUE(shop.visibilitySetting.enableSortView);
  EXPECT_TRUE(shop.visibilitySetting.allowViewResizing);
  EXPECT_FALSE(shop.visibilitySetting.showImages);
  // A damaged role byte grants no rights.
  for (const char* role : {"4201"
                           "044706",
                           "4201"
                           "0447ff"})
    EXPECT_EQ(read<Shop>(role).role, UserRole::unknown) << role;
  // Byte 0 is admin, so a fallback to zero or to the first entry would turn a damaged role into
  // admin. That is why the bytes above must read as unknown.
  EXPECT_EQ(read<Shop>("4201"
                       "044700")
                .role,
            UserRole::admin);

  EXPECT_TRUE(read<LayoutSetting>("4501"
                                  "0000")
                  .expandAddOnModifier);
  EXPECT_EQ(read<DiscountModel>("2601"
                                "043801")
                .discountAction,
            DiscountAction::fixed_amount);
  EXPECT_EQ(read<DiscountModel>("2601"
                                "043803")
                .discountAction,
            DiscountAction::fixed_price);
  EXPECT_EQ(read<OrderTypeConfig>("4401"
                                  "024802")
                .orderDefault,
            CartType::dineIn);
  EXPECT_EQ(read<CategoryPriority>("4101"
                                   "013705")
                .channel,
            ChannelEnum::pos);
  EXPECT_EQ(read<TableInfo>("4a01"
                            "034b06")
                .status,
            TableStatusEnum::empty);
  EXPECT_EQ(read<TableInfo>("4a01"
                            "0b4c02")
                .shape,
            TableShapeEnum::circle);
  EXPECT_EQ(read<LinkedProductGroup>("2401"
                                     "063a01")
                .type,
            LinkedProductType::modifiers);
  EXPECT_EQ(read<Category>("3e01"
                           "044001")
                .type,
            CategoryType::group);
  EXPECT_TRUE(read<BillableMetadataLog>("3c00").setting.empty());
  // An integer stored as a real number truncates toward zero.
  EXPECT_EQ(read<HomeMenu>("3f01"
                           "04023333333333330740")
                .priority,
            2);
}

// Names decide the order of these children after a round trip, and the caller's order is lost. A
// test that compares a whole record should hold its children in that order already.
TEST_F(RecordAdapterTest, StoredChildListsComeBackInTheirFixedOrder) {
  LinkedProductGroup group;
  group.linkedProducts.resize(2);
  group.linkedProducts[0].name = QStringLiteral("Pearl");
  group.linkedProducts[1].name = QStringLiteral("Jelly");  // out of order on purpose
  const LinkedProductGroup back = roundTrip(group);
  ASSERT_EQ(back.linkedProducts.size(), 2u);
  EXPECT_EQ(back.linkedProducts[0].name, QStringLiteral("Jelly"));

  ProductOptionType type;
  type.productOptions = std::vector<ProductOption>(2);
  (*type.productOptions)[0].name = QStringLiteral("2");
  (*type.productOptions)[1].name = QStringLiteral("10");
  (*type.productOptions)[1].isSelected = true;
  const ProductOptionType typeBack = roundTrip(type);
  // "2" stays ahead of "10", so the names are ordered as numbers; text order would put "10" first.
  // Being selected does not move "10" forward either.
  EXPECT_EQ((*typeBack.productOptions)[0].name, QStringLiteral("2"));
  EXPECT_EQ((*typeBack.productOptions)[1].name, QStringLiteral("10"));
  (*type.productOptions)[0].name = QStringLiteral("30");
  EXPECT_EQ((*roundTrip(type).productOptions)[0].name, QStringLiteral("10"));
}

// An unknown enum byte falls back to a default, but a value of another kind ends the whole read
// with `BoxError`.
TEST_F(RecordAdapterTest, AValueOfTheWrongKindFailsTheRead) {
  // In the first entry `00 01` and eight bytes put the number 2.0 in field 0. In the second, `0c
  // 0a 01000000 2100` is field 12, a list of one element: an empty record tagged 21, an option,
  // where a size is tagged 23.
  const char* damaged[] = {
      "2001"
      "00010000000000000040",  // a product id stored as a number
      "2001"
      "0c0a01000000"
      "2100",  // a size list holding an option
      "4201"
      "050301",  // a shop setting stored as a boolean
      "4a01"
      "0c0400000000",  // a seat time stored as text
  };
  for (const char* hex : damaged) {
    const QByteArray data = fromHex(hex);
    EXPECT_THROW(
        {
          BoxReader r(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()),
                      registry);
          r.readValue();
        },
        BoxError)
        << hex;
  }
}

TEST_F(RecordAdapterTest, PrinterStationsKeepEveryFieldAndReadOldEntriesWithDefaults) {
  POSPrinterDevice station;
  station.id = QStringLiteral("st1");
  station.name = QStringLiteral("Kitchen");
  station.type = ConnectionType::pos_proxy;
  // The list repeats a type and holds `unknown`, so the equality also checks that duplicates,
  // order and the unknown entry survive.
  station.billTypes = {BillType::food_service_counter_receipt, BillType::unknown,
                       BillType::food_service_counter_receipt};
  station.deviceType = POSDeviceType::dot_matrix;
  station.port = 19100;
  station.paperSize = DevicePaperSize::mm58;
  station.mode = DevicePrinterMode::label;
  station.isSupportDevice = false;
  station.remotePrinterId = QStringLiteral("r1");
  station.setting.categoryIds = {QStringLiteral("c1")};
  station.setting.applyAllCategories = false;
  station.setting.fontWeight = DeviceFontWeight::medium;
  station.setting.dpi = DPI::dpi600;
  station.setting.numberConsecutive.shiftReceipt = 3;
  station.setting.beepAlert = true;
  EXPECT_EQ(roundTrip(station), station);

  // pos_proxy is byte 5, not its position.
  const QByteArray written = encode(station);
  EXPECT_TRUE(
      written.startsWith(fromHex("2a"
                                 "13"
                                 "000403000000"
                                 "737431")));
  // Field 3 is searched for instead of read at a fixed offset, because the id and name before it
  // vary in length.
  EXPECT_NE(written.indexOf(fromHex("032b05")), -1) << written.toHex().constData();

  // Fields 0 to 2 only: a TCP thermal printer with every default.
  const POSPrinterDevice old = read<POSPrinterDevice>(
      "2a03"
      "000402000000"
      "7331"
      "0100"
      "0204"
      "09000000"
      "3132372e302e302e31");
  POSPrinterDevice expected;
  expected.id = QStringLiteral("s1");
  expected.ip = QStringLiteral("127.0.0.1");
  EXPECT_EQ(old, expected);
  EXPECT_EQ(old.port, 9100);
  EXPECT_TRUE(old.isSupportDevice);

  // A stored setting with chosen categories and no field 1 still applies to all of them.
  const PosPrinterSetting setting = read<PosPrinterSetting>(
      "3001"
      "0009"
      "01000000"
      "02000000"
      "6331");
  // In the hex above, list tag 09 holds strings without tags of their own: count 1, then length 2
  // and "c1". Listing a category does not switch this flag off; field 1 has to say so.
  EXPECT_TRUE(setting.applyAllCategories);
  EXPECT_EQ(setting.numberConsecutive, PrinterNumberConsecutive{});
  EXPECT_EQ(read<PrinterNumberConsecutive>("3201"
                                           "02010000000000000840"),
            (PrinterNumberConsecutive{1, 1, 3, 1}));
  // The valid codes have gaps: 3 reads as usb although the higher 5 is pos_proxy, so a range check
  // would not be enough. The hex includes an id because a station without one fails the read.
  for (const char* byte : {"03", "06", "ff"})
    EXPECT_EQ(read<POSPrinterDevice>((std::string("2a02"
                                                  "00040100000078"
                                                  "032b") +
                                      byte)
                                         .c_str())
                  .type,
              ConnectionType::usb)
        << byte;
}

// A product reads from `2000` without an id, but a station needs one as text. The entries have no
// fields at all, a null id, and an id stored as the number 2.0.
TEST_F(RecordAdapterTest, AStationWithoutItsIdFailsTheRead) {
  for (const char* hex : {"2a00",
                          "2a01"
                          "0000",
                          "2a01"
                          "00010000000000000040"}) {
    const QByteArray data = fromHex(hex);
    BoxReader r(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), registry);
    EXPECT_THROW(r.readValue(), BoxError) << hex;
  }
}

// Storage keeps whole milliseconds, so 1'700'000'000'123'456 microseconds comes back ending in
// 123'000. The value -1500 is -1.5 milliseconds and is stored as -2, where plain integer division
// would give -1; rounding down keeps times in order across the epoch.
TEST(BoxDateTimeTest, MillisecondsKeepTheInstantAndTheUtcFlag) {
  const DateTime local = DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'123'456, false);
  const std::optional<BoxDateTime> stored = toBoxDateTime(local);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, (BoxDateTime{1'700'000'000'123, false}));
  EXPECT_EQ(*fromBoxDateTime(stored),
            DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'123'000, false));
  // Before the epoch the lost microseconds round toward the past, not toward zero.
  EXPECT_EQ(toBoxDateTime(DateTime::fromMicrosecondsSinceEpoch(-1500, true))->msSinceEpoch, -2);
  EXPECT_FALSE(toBoxDateTime(std::nullopt).has_value());
}

}  // namespace
