// The inventory master-data records and repositories over the inventory client, against a
// server on 127.0.0.1 that answers as the endpoint would.
#include <gtest/gtest.h>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/datasources/remote/inventory/gql_operation.h"
#include "app/data/repositories/inventory/inventory_read_error.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/data/repositories/inventory/inventory_writes.h"
#include "app/data/repositories/inventory/unit_repository.h"
#include "app/data/repositories/inventory/vendor_repository.h"
#include "app/data/repositories/inventory/warehouse_repository.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace inventory_repositories_test {

// Drives the unit, vendor and warehouse repositories through one shared GqlClient against a local
// server that gives canned GraphQL answers. A test installs an answer for the single POST path,
// runs a repository call to its end, and then checks the decoded value, the text logged to stdout
// or the variables of the last recorded request. An installed answer stays until the next one
// replaces it, so it must be in place before the call that needs it, and several calls may share
// it. Reads raise when they fail, while the unit writes checked here turn a server error into
// false. The record codecs are checked on their own, without a request.
constexpr const char* kPath = "/inventory/graphql";

// The literals hold Vietnamese names, so they have to be read as UTF-8; a Latin-1 reading would
// turn "Thùng" into other characters.
QString q(const char* text) {
  return QString::fromUtf8(text);
}

class InventoryRepositoriesTest : public NetworkFixture {
 protected:
  // The operations share one path, so the body decides what a call gets back. One body may hold
  // the fields of several operations, and each call reads its own field.
  void answer(const QByteArray& body) {
    server.route("POST", kPath, CannedResponse::json(200, body));
  }
  // Call this after the request under test: it takes the latest recorded POST, and back() needs at
  // least one to exist.
  Json lastVariables() {
    return parseJson(server.requestsTo("POST", kPath).back().body.toStdString())["variables"];
  }
  // Members are initialised in declaration order, so the client has to stand above the four
  // repositories that are built from it. The server and tokens come from the base class and exist
  // before either.
  std::shared_ptr<GqlClient> client = std::make_shared<GqlClient>(
      GqlClient::Options{.endpoint = server.baseUrl() + QLatin1String(kPath),
                         .tokens = tokens,
                         .defaultTenant = {},
                         .refreshBaseUrl = server.baseUrl(),
                         .shared = shared});
  InventoryRepositoryImpl inventory{client};
  UnitRepositoryImpl units{client};
  VendorRepositoryImpl vendors{client};
  WarehouseRepositoryImpl warehouses{client};
};

TEST_F(InventoryRepositoriesTest, MasterDataListsDecodeInOrderAndAFailureRaisesWithItsLine) {
  answer(R"({"data":{"getAllUnit":[
    {"id":"u1","name":"Kilogram","code":"kg","type":"default","canDelete":false,"__typename":"Unit"},
    {"id":"u2","name":"Thùng","code":"thung","type":"create_manual","canDelete":true,"__typename":"Unit"},
    {"id":"u3","name":"Pound","code":"lb","type":"imperial","canDelete":true,"__typename":"Unit"}],
    "__typename":"Query"}})");
  // Capturing has to begin before the read, because the unknown unit type is logged while the
  // answer is being decoded.
  StdoutCapture capture;
  const std::vector<UnitModel> list = runTask(inventory.getAllUnits());
  const QByteArray log = capture.stop();
  // Stops the test here on a wrong count, since the checks below index up to list[2].
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (UnitModel{.id = q("u1"),
                                .name = q("Kilogram"),
                                .code = q("kg"),
                                .type = TypeUnitEnum::defaultValue,
                                .canDelete = false}));
  EXPECT_EQ(list[1].type, TypeUnitEnum::createManual);
  // Writing the unit back gives the wire word create_manual again, shows fields the answer lacked
  // (symbol, conversionFactor, deletedAt) as null, and drops __typename.
  EXPECT_EQ(dumpJson(list[1].toJson()),
            R"({"id":"u2","name":"Thùng","code":"thung","symbol":null,"type":"create_manual",)"
            R"("conversionFactor":null,"deletedAt":null,"canDelete":true})");
  // A type word that is not known costs the unit its type but not its place in the list:
  // "imperial" leaves the field empty and is logged once.
  EXPECT_FALSE(list[2].type);
  EXPECT_EQ(log.count("Unknown unit type \"imperial\""), 1);

  // A failure raises (an empty list would read as a shop without any) and logs its line.
  struct Failure {
    const char* name;
    QByteArray body;
    // Kept as a callable so that the answer and the capture are set up before the read starts.
    std::function<void()> read;
    const char* line;
    bool readError;  // InventoryReadError; else the answer's check
  };
  // The rows cover three sources of the message. With an errors array the server's own text is
  // used, with null data and no errors the text is "No data available", and a record that lacks a
  // required field is reported by its path, here index 0 of getAllWarehouses.
  const std::vector<Failure> failures = {
      {"errors", R"({"data":null,"errors":[{"message":"permission_denied"}]})",
       [&] { runTask(inventory.getAllUnits()); }, "Failed to load units: permission_denied", true},
      {"no data", R"({"data":null})", [&] { runTask(inventory.getAllVendors()); },
       "Failed to load vendors: No data available", true},
      {"a warehouse without its name",
       R"({"data":{"getAllWarehouses":[{"phoneNumber":"1","__typename":"W"}],"__typename":"Query"}})",
       [&] { runTask(inventory.getAllWarehouses()); },
       "getAllWarehouses[0].name: a required field is missing", false},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    answer(f.body);
    StdoutCapture lines;
    // EXPECT_THROW takes its exception type at compile time, so the flag has to choose between two
    // assertions.
    if (f.readError)
      EXPECT_THROW(f.read(), InventoryReadError);
    else
      EXPECT_THROW(f.read(), inventory_gql::GqlParseError);
    EXPECT_TRUE(lines.stop().contains(f.line));
  }
}

TEST_F(InventoryRepositoriesTest, RecordsKeepTheirFieldsThroughTheirCodecs) {
  // A whole number in the JSON is accepted for a fractional field, and this codec lets a unit come
  // without id, name or code.
  EXPECT_EQ(UnitModel::fromJson(parseJson(R"({"conversionFactor":2})")).conversionFactor, 2.0);
  EXPECT_EQ(
      dumpJson(VendorModel{.id = q("v1"), .name = q("Vina")}.toJson()),
      R"({"id":"v1","name":"Vina","code":null,"phoneNumber":null,"location":null,"deletedAt":null})");
  // A field of the wrong type is an error, unlike an absent one: the number 5 is not turned into
  // the text "5".
  EXPECT_THROW(VendorModel::fromJson(parseJson(R"({"name":5})")), JsonError);

  // The round trip must give back the same JSON, with the nulls kept as keys and deletedAt keeping
  // its milliseconds and its Z.
  const Json stored = parseJson(
      R"({"id":"w1","name":"Kho","code":null,"phoneNumber":"028","type":null,"status":null,"location":null,"deletedAt":"2024-03-05T10:20:30.000Z"})");
  EXPECT_EQ(WarehouseModel::fromJson(stored).toJson(), stored);

  // The same place with and without __typename must decode to equal records, so the type names of
  // the GraphQL answer play no part in comparisons.
  const Json withTypes = parseJson(
      R"({"country":{"name":"Việt Nam","value":"VN","__typename":"LocationData"},"ward":{"name":"Bến Nghé","value":"1","__typename":"LocationData"},"address":"12 Lê Lợi","__typename":"Location"})");
  const Json without = parseJson(
      R"({"country":{"name":"Việt Nam","value":"VN"},"ward":{"name":"Bến Nghé","value":"1"},"address":"12 Lê Lợi"})");
  const LocationModel location = LocationModel::fromJson(withTypes);
  EXPECT_EQ(location, LocationModel::fromJson(without));
  // Changes nothing but the name of the nested ward, which proves that warehouse equality looks
  // inside the location. The arrow needs a ward to be present, and the JSON above supplies one.
  LocationModel otherWard = location;
  otherWard.ward->name = q("Đa Kao");
  EXPECT_FALSE((WarehouseModel{.location = location}) == (WarehouseModel{.location = otherWard}));

  struct Address {
    LocationModel location;
    const char* shown;
  };
  // The shown address runs from the narrowest part to the widest, joined by a comma and a space,
  // and uses the names, not the values. Absent and empty parts are skipped without a stray comma:
  // with an empty address and an empty ward name, "Quận 1" and "Hồ Chí Minh" give "Quận 1, Hồ Chí
  // Minh".
  const std::vector<Address> addresses = {
      {location, "12 Lê Lợi, Bến Nghé, Việt Nam"},
      {LocationModel{.country = LocationDataModel{q("Việt Nam"), q("VN")}}, "Việt Nam"},
      {LocationModel{.city = LocationDataModel{q("Hồ Chí Minh"), q("79")},
                     .district = LocationDataModel{q("Quận 1"), q("760")},
                     .ward = LocationDataModel{q(""), q("1")},
                     .address = q("")},
       "Quận 1, Hồ Chí Minh"},
      {LocationModel{}, ""},
  };
  for (const Address& a : addresses) EXPECT_EQ(a.location.displayAddress(), q(a.shown));

  // The status is compared as a whole word without regard to case, so "Sync" counts while
  // "syncing" and an absent status do not.
  for (const auto& [status, sync] : std::vector<std::pair<std::optional<QString>, bool>>{
           {q("SYNC"), true}, {q("Sync"), true}, {q("syncing"), false}, {std::nullopt, false}})
    EXPECT_EQ(WarehouseModel{.status = status}.isSyncStatus(), sync);
}

TEST_F(InventoryRepositoriesTest, AWarehousePageSendsItsFilterAsGivenAndKeepsTheServersTotal) {
  answer(R"({"data":{"getWarehouses":{"data":[
    {"id":"w1","name":"Kho Trung Tâm","code":"KHO-TT","phoneNumber":"028","type":"dry","status":"active","location":null,"__typename":"Warehouse"}],
    "total":11,"__typename":"WarehousePage"},"__typename":"Query"}})");
  // The arguments are filter, limit and start. Without a filter the key is left out of the
  // variables. The total of 11 comes from the server although the page holds one row, so it must
  // not be derived from the row count.
  WarehouseListResult page = runTask(warehouses.getWarehouses(std::nullopt, 10, 0));
  EXPECT_EQ(dumpJson(lastVariables()), R"({"start":0,"limit":10,"sort":"name:asc"})");
  ASSERT_EQ(page.warehouses.size(), 1u);
  EXPECT_EQ(page.total, 11);
  EXPECT_EQ(page.warehouses[0].type, q("dry"));
  EXPECT_FALSE(page.warehouses[0].deletedAt);

  // An empty filter is still a filter: it is sent as "", unlike the absent one above. The 20 goes
  // out as start.
  page = runTask(warehouses.getWarehouses(QString(""), 10, 20));
  EXPECT_EQ(dumpJson(lastVariables()), R"({"start":20,"limit":10,"sort":"name:asc","filter":""})");

  answer(
      R"({"data":{"getWarehouses":{"data":[{"id":"w1","phoneNumber":"028","type":"dry","status":"active","__typename":"Warehouse"}],"total":1,"__typename":"P"},"__typename":"Query"}})");
  // A failed read raises: an empty page would read as a shop without warehouses.
  StdoutCapture capture;
  EXPECT_ANY_THROW(runTask(warehouses.getWarehouses(std::nullopt, 10, 0)));
  // The log names the broken field by its path, row 0 and name, and does so once.
  EXPECT_EQ(capture.stop().count("getWarehouses.data[0].name"), 1);

  // A failure at the HTTP level reaches the caller as the same error type as a GraphQL failure.
  server.route("POST", kPath, CannedResponse::json(500, "{}"));
  EXPECT_THROW(runTask(warehouses.getWarehouses(std::nullopt, 10, 0)), InventoryReadError);
}

TEST_F(InventoryRepositoriesTest, WritesSendTheConvertedInputsAndAnswerTheServersBoolean) {
  // Holds a result for each of the five mutations in the table, so the cases run without a new
  // answer in between.
  answer(
      R"({"data":{"createUnit":true,"updateUnit":true,"createWarehouse":true,"updateWarehouse":true,"createVendor":true,"__typename":"Mutation"}})");
  struct Case {
    const char* name;
    std::function<bool()> write;
    const char* sent;
  };
  // Covers three kinds of incomplete part. The country has a name and no value and is sent with
  // the value "", the state is empty in both and is left out, and the city keeps its name beside
  // an empty value.
  const LocationModel nameOnly{.country = LocationDataModel{q("Việt Nam"), std::nullopt},
                               .state = LocationDataModel{q(""), q("")},
                               .city = LocationDataModel{q("Hà Nội"), q("")},
                               .postalCode = q("100000")};
  // Expected variables show how gaps are filled. A unit's missing name, code or id becomes "", a
  // warehouse without a status is sent as active, a missing warehouse or vendor code is omitted,
  // and a missing location becomes a country with an empty value. The id of a unit goes inside
  // request, that of a warehouse beside it.
  const std::vector<Case> cases = {
      {"unit without name and code", [&] { return runTask(units.createUnit(UnitModel{})); },
       R"({"request":{"name":"","code":""}})"},
      {"unit update without id",
       [&] { return runTask(units.updateUnit(UnitModel{.name = q("Hộp"), .code = q("hop")})); },
       R"({"request":{"name":"Hộp","code":"hop","id":""}})"},
      {"warehouse without status, code or location",
       [&] {
         return runTask(
             warehouses.createWarehouse(WarehouseModel{.name = q("Kho"), .phoneNumber = q("028")}));
       },
       R"({"request":{"name":"Kho","phoneNumber":"028","status":"active","location":{"country":{"value":""}}}})"},
      {"warehouse update with a name-only place",
       [&] {
         return runTask(warehouses.updateWarehouse(WarehouseModel{.id = q("w1"),
                                                                  .name = q("Kho"),
                                                                  .code = q("KHO"),
                                                                  .phoneNumber = q("028"),
                                                                  .status = q("inactive"),
                                                                  .location = nameOnly}));
       },
       R"({"request":{"name":"Kho","phoneNumber":"028","status":"inactive","code":"KHO","location":{"country":{"value":"","name":"Việt Nam"},"city":{"value":"","name":"Hà Nội"},"postalCode":"100000"},"id":"w1"}})"},
      {"vendor without code",
       [&] {
         return runTask(
             vendors.createVendor(VendorModel{.name = q("Vina"), .phoneNumber = q("09")}));
       },
       R"({"request":{"location":{"country":{"value":""}},"name":"Vina","phoneNumber":"09"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.write());
    // Compares the serialised text, so the order of the keys counts as well as their values.
    EXPECT_EQ(dumpJson(lastVariables()), c.sent);
  }

  answer(
      R"({"data":{"deleteUnit":false,"deleteVendor":false,"syncWarehouse":false,"__typename":"Mutation"}})");
  // A false from the server is a normal answer and is passed on without raising.
  EXPECT_FALSE(runTask(units.deleteUnit(q("u1"))));
  EXPECT_FALSE(runTask(vendors.deleteVendor(q("v1"))));
  EXPECT_FALSE(runTask(warehouses.syncWarehouses()));
  // Writes differ from reads here: an errors answer gives false instead of an exception. The
  // duplicate check does the same, so its false can mean a unique code or a failed request.
  answer(R"({"data":null,"errors":[{"message":"code_already_exists"}]})");
  EXPECT_FALSE(runTask(units.createUnit(UnitModel{.name = q("Kg"), .code = q("KG")})));
  EXPECT_FALSE(runTask(units.isDuplicateCode(q("KG"))));
  answer(
      R"({"data":{"getDuplicateCode":{"isDuplicate":true,"__typename":"D"},"__typename":"Query"}})");
  EXPECT_TRUE(runTask(units.isDuplicateCode(q("KG"))));
  // The code to look up travels in a variable called id.
  EXPECT_EQ(dumpJson(lastVariables()), R"({"id":"KG"})");
}

}  // namespace inventory_repositories_test
