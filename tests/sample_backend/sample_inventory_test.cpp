// The sample shop's inventory endpoint: who may call it, the master-data resolvers' rules, and
// the client's own operations against it on 127.0.0.1.
#include <gtest/gtest.h>

#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/data/repositories/inventory/unit_repository.h"
#include "app/data/repositories/inventory/vendor_repository.h"
#include "app/data/repositories/inventory/warehouse_repository.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "sample_inventory_fixture.h"

namespace zelmora_test {
namespace {

// Each row spoils one thing in an otherwise good call, so its status and key belong to that one
// check. The same manager token then passes, and fails again once the clock has run past its life.
TEST_F(SampleInventoryTest, OnlyALiveTokenOfTheTenantWithTheRightGetsIn) {
  // The cashier has a live token for the same tenant, so only the missing right can cause the 403.
  const QByteArray cashier = signIn("0901000002", "222222");
  const Json units = {{"query", gql::GetUnits::operation().document()}};
  struct Case {
    const char* name;
    QByteArray token;
    // std::nullopt and an empty value are separate cases, and both must end in tenant_not_allowed.
    std::optional<QByteArray> tenant;
    Json body;
    int status;
    const char* key;
  };
  const std::vector<Case> cases = {
      {"no token", {}, QByteArray("tenant-zelcafe"), units, 401, "unauthorized"},
      {"unknown token", "abc", QByteArray("tenant-zelcafe"), units, 401, "unauthorized"},
      {"no tenant", manager, std::nullopt, units, 403, "tenant_not_allowed"},
      {"empty tenant", manager, QByteArray(""), units, 403, "tenant_not_allowed"},
      {"another tenant", manager, QByteArray("tenant-other"), units, 403, "tenant_not_allowed"},
      {"without the right", cashier, QByteArray("tenant-zelcafe"), units, 403, "permission_denied"},
      {"no query",
       manager,
       QByteArray("tenant-zelcafe"),
       {{"variables", Json::object()}},
       400,
       "invalid_request"},
  };
  for (const Case& c : cases) {
    // All rows share the same two EXPECT lines, so the trace is what tells which row failed.
    SCOPED_TRACE(c.name);
    const HttpResponse response = post(c.body, c.token, c.tenant);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(json(response)["errors"][0]["message"], c.key);
  }
  EXPECT_EQ(post(units, manager).status, 200);
  EXPECT_EQ(shop->lastOperation(), "GetUnits");
  // nowMs counts milliseconds and the lifetime seconds. One second past the end makes the token
  // that was just accepted fail with token_expired, a different key from the unauthorized that an
  // unknown token gets.
  nowMs += (kLifetimeSeconds + 1) * 1000;
  const HttpResponse expired = post(units, manager);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(json(expired)["errors"][0]["message"], "token_expired");
}

TEST_F(SampleInventoryTest, TheInventoryIsOnAndTheManagerAloneMayOpenIt) {
  const auto data = sampleData();
  EXPECT_EQ(data.featureConfig["featureConfig"]["inventory"], true);
  std::vector<QString> allowed;
  for (const auto& user : data.users)
    if (user.user.canViewInventory()) allowed.push_back(*user.user.id);
  // Comparing the whole list also fails when a second user gains the right, which a check on the
  // manager alone would miss.
  EXPECT_EQ(allowed, std::vector<QString>{QStringLiteral("user-manager")});
}

TEST_F(SampleInventoryTest, AccessTokensAreJwtShapedWithTheUsersClaims) {
  const QList<QByteArray> parts = manager.split('.');
  // Stops the test here because the indexes below need all three parts.
  ASSERT_EQ(parts.size(), 3);
  const auto decode = [](const QByteArray& part) {
    return QByteArray::fromBase64(part, QByteArray::Base64UrlEncoding);
  };
  // Compared as exact bytes, so key order and spacing in the header count too.
  EXPECT_EQ(decode(parts[0]), R"({"alg":"none","typ":"JWT"})");
  const Json claims = zelmora::parseJson(decode(parts[1]).toStdString());
  EXPECT_EQ(claims["sub"], "user-manager");
  EXPECT_EQ(claims["tenantId"], "tenant-zelcafe");
  EXPECT_EQ(claims["shopId"], "shop-hcm");
  // The clock runs in milliseconds while iat and exp are in whole seconds, hence the division by
  // 1000.
  EXPECT_EQ(claims["iat"], kStart / 1000);
  EXPECT_EQ(claims["exp"], kStart / 1000 + kLifetimeSeconds);
  EXPECT_EQ(decode(parts[2]).size(), 32);
  // The clock has not moved since the first token, so two sign-ins with equal times must still
  // give different tokens.
  EXPECT_NE(signIn(), manager);
}

// Refusals come first and must leave nothing behind. SKU BM-1 appears in three refused rows and is
// then accepted in the last call, which would end in sku_already_exists if one of those rows had
// stored it.
TEST_F(SampleInventoryTest, WritesFollowAServersRules) {
  const auto unit = [](const char* name, const char* code) {
    return Json{{"request", {{"name", name}, {"code", code}}}};
  };
  const Json vendor = {{"request", {{"name", "Nhà cung cấp mới"}, {"phoneNumber", " "}}}};
  // The cost is taken as Json so that one helper can send both whole and fractional numbers. The
  // empty recipeMeasures list is valid, as the accepted call at the end shows.
  const auto material = [](Json cost, const char* sku, const char* unitCode = "kg") {
    return Json{{"request",
                 {{"name", "Bột mì"},
                  {"purchaseMeasureCode", unitCode},
                  {"costPerUnit", std::move(cost)},
                  {"sku", sku},
                  {"recipeMeasures", Json::array()}}}};
  };
  // Each row gives a label, the operation, its variables and the expected error key. Codes and
  // SKUs are compared without regard to case: "KG" collides with "kg", and "nl-0001" is already
  // taken. A text of only spaces counts as missing. A default unit is refused with the same key as
  // a unit in use.
  expectRefusals({
      {"duplicate unit code in another case", gql::CreateUnit::operation(), unit("Ký", "KG"),
       "code_already_exists"},
      {"blank unit name", gql::CreateUnit::operation(), unit(" ", "new"), "invalid_request"},
      {"default unit", gql::DeleteUnit::operation(), {{"id", "hcm-unit-kg"}}, "unit_in_use"},
      {"unit in use", gql::DeleteUnit::operation(), {{"id", "hcm-unit-thung"}}, "unit_in_use"},
      {"unknown unit",
       gql::UpdateUnit::operation(),
       {{"request", {{"name", "x"}, {"code", "x"}, {"id", "nope"}}}},
       "unit_not_found"},
      {"blank phone", gql::CreateVendor::operation(), vendor, "invalid_request"},
      {"vendor used by a request",
       gql::DeleteVendor::operation(),
       {{"id", "hcm-vendor-4"}},
       "vendor_in_use"},
      {"synced warehouse",
       gql::DeleteWarehouse::operation(),
       {{"id", "hcm-warehouse-5"}},
       "warehouse_synced"},
      {"duplicate SKU", gql::CreateIngredient::operation(), material(100000, "nl-0001"),
       "sku_already_exists"},
      {"cost not in whole cents", gql::CreateIngredient::operation(), material(1250.5, "BM-1"),
       "invalid_amount"},
      {"negative cost", gql::CreateIngredient::operation(), material(-100, "BM-1"),
       "invalid_amount"},
      {"unknown purchase unit", gql::CreateIngredient::operation(), material(100000, "BM-1", "tấn"),
       "unit_not_found"},
      {"material with stock",
       gql::DeleteIngredient::operation(),
       {{"id", "hcm-material-1"}},
       "ingredient_in_use"},
  });

  // True for a write that took effect, false for one that changed nothing.
  EXPECT_EQ(run(gql::CreateUnit::operation(), unit("Khay", "khay"))["data"]["createUnit"], true);
  // The values sent equal the stored ones, so the answer is false without an error. This has to
  // run before the next call deletes the unit.
  EXPECT_EQ(run(gql::UpdateUnit::operation(),
                {{"request",
                  {{"name", "Bó"}, {"code", "bó"}, {"id", "hcm-unit-bo"}}}})["data"]["updateUnit"],
            false);
  EXPECT_EQ(run(gql::DeleteUnit::operation(), {{"id", "hcm-unit-bo"}})["data"]["deleteUnit"], true);
  // This vendor is already marked deleted, so deleting it again changes nothing and gives false,
  // not an error.
  EXPECT_EQ(run(gql::DeleteVendor::operation(), {{"id", "hcm-vendor-5"}})["data"]["deleteVendor"],
            false);
  // 1250 is a whole number of cents and passes, where 1250.5 was refused above.
  EXPECT_EQ(
      run(gql::CreateIngredient::operation(), material(1250, "BM-1"))["data"]["createIngredient"],
      true);
}

TEST_F(SampleInventoryTest, PagesSortByNameAndFilterWithoutAccents) {
  // start is an offset in records, not a page number: with start 2 and limit 2 the page holds the
  // third and fourth names in order. total counts all matches, not the page.
  const Json page =
      run(gql::GetWarehousesPaginated::operation(),
          {{"start", 2}, {"limit", 2}, {"sort", "name:asc"}})["data"]["getWarehouses"];
  EXPECT_EQ(page["total"], 11);  // the deleted one is not listed
  ASSERT_EQ(page["data"].size(), 2u);
  EXPECT_EQ(page["data"][0]["name"], "Kho Bình Thạnh");
  EXPECT_EQ(page["data"][1]["name"], "Kho ERP");

  const Json filtered =
      run(gql::GetWarehousesPaginated::operation(),
          {{"start", 0}, {"limit", 10}, {"filter", "kho-t"}})["data"]["getWarehouses"];
  ASSERT_EQ(filtered["total"], 2);

  // Capitals without accents must find "Cà phê hạt", so both case and accents are dropped before
  // comparing.
  const Json coffee =
      run(gql::GetIngredients::operation(),
          {{"start", 0}, {"limit", 10}, {"filter", "CA PHE"}})["data"]["getIngredients"];
  ASSERT_EQ(coffee["total"], 2);
  EXPECT_EQ(coffee["data"][0]["name"], "Cà phê hạt");
  // Amounts are scaled by 100 in either currency: 250,000 × 100 = 25,000,000 here, and 10 × 100 =
  // 1000 for the dollar shop below.
  EXPECT_EQ(coffee["data"][0]["costPerUnit"], 25'000'000);  // 250.000 ₫ in cents

  // The same user signs in to another shop. The request itself names no shop, so the token decides
  // whose materials come back.
  const auto dollars = signIn("0901000001", "111111", "shop-sf");
  const HttpResponse sf = post({{"query", gql::GetIngredients::operation().document()},
                                {"variables", {{"start", 0}, {"limit", 1}}}},
                               dollars);
  EXPECT_EQ(json(sf)["data"]["getIngredients"]["data"][0]["costPerUnit"], 1000);  // $10.00
}

// The calls share one set of records and build on each other, so their order matters: the counts
// of units, warehouses and materials are read before the calls that add or remove some.
TEST_F(SampleInventoryClientTest, EveryMasterDataOperationPassesTheClientsParse) {
  using zelmora::inventory_gql::GqlField;
  const auto q = [](const char* text) { return QString::fromUtf8(text); };
  EXPECT_EQ(parsed<gql::GetUnits>()["getAllUnit"].size(), 11u);
  // The stored code is "l", so this also checks that the duplicate test ignores case.
  EXPECT_EQ(parsed<gql::GetDuplicateCode>(
                gql::GetDuplicateCodeVariables{q("L")})["getDuplicateCode"]["isDuplicate"],
            true);
  EXPECT_EQ(parsed<gql::CreateUnit>(gql::CreateUnitVariables{{q("Khay"), q("khay")}})["createUnit"],
            true);
  EXPECT_EQ(parsed<gql::GetVendors>()["getAllVendors"].size(), 5u);
  const gql::CreateLocationDto hanoi{
      .country = {.value = q("VN"), .name = q("Việt Nam")},
      .city = gql::CreateLocationData{.value = q("01"), .name = q("Hà Nội")}};
  EXPECT_EQ(
      parsed<gql::CreateVendor>(gql::CreateVendorVariables{
          {.location = hanoi, .name = q("Bánh Hà Nội"), .phoneNumber = q("0243")}})["createVendor"],
      true);
  // The list is read again because createVendor answers only true. The new vendor is at the end,
  // and the deleted one keeps its place at index 4 with its deletedAt set.
  const Json vendors = parsed<gql::GetVendors>()["getAllVendors"];
  EXPECT_EQ(vendors.back()["location"]["city"]["name"], "Hà Nội");
  EXPECT_EQ(vendors[4]["deletedAt"], "2026-11-02T03:00:00.000Z");
  // The full list has 12 warehouses including the deleted one, while the paginated query below
  // counts 11 without it.
  EXPECT_EQ(parsed<gql::GetWarehouses>()["getAllWarehouses"].size(), 12u);
  EXPECT_EQ(parsed<gql::GetWarehousesPaginated>(gql::GetWarehousesPaginatedVariables{
                .start = 0, .limit = 10, .sort = q("name:asc")})["getWarehouses"]["total"],
            11);
  EXPECT_EQ(parsed<gql::SyncWarehouse>()["syncWarehouse"], true);
  EXPECT_EQ(parsed<gql::CreateWarehouse>(
                gql::CreateWarehouseVariables{{.name = q("Kho mới"),
                                               .phoneNumber = q("028"),
                                               .status = q("active")}})["createWarehouse"],
            true);
  EXPECT_EQ(parsed<gql::UpdateWarehouse>(
                gql::UpdateWarehouseVariables{{.name = q("Kho lạnh 2"),
                                               .phoneNumber = q("028"),
                                               .status = q("active"),
                                               .id = q("hcm-warehouse-2")}})["updateWarehouse"],
            true);
  EXPECT_EQ(parsed<gql::DeleteWarehouse>(
                gql::DeleteWarehouseVariables{q("hcm-warehouse-3")})["deleteWarehouse"],
            true);
  // The limit of 100 is above the total of 35, so one page could hold them all. This must run
  // before hcm-material-33 is deleted.
  const Json page =
      parsed<gql::GetIngredients>(gql::GetIngredientsVariables{.start = 0, .limit = 100});
  EXPECT_EQ(page["getIngredients"]["total"], 35);
  EXPECT_EQ(page["getIngredients"]["data"][0]["recipeMeasures"][1]["ratio"], 1000.0);
  EXPECT_EQ(parsed<gql::GetDuplicateSku>(
                gql::GetDuplicateSkuVariables{q("NL-0002")})["getDuplicateSku"]["isDuplicate"],
            true);
  EXPECT_EQ(parsed<gql::UpdateIngredient>(gql::UpdateIngredientVariables{
                {.name = q("Sữa tươi"),
                 .purchaseMeasureCode = q("l"),
                 .costPerUnit = 3'300'000,
                 .recipeMeasures = {{.measureUnitCode = q("ml"), .ratio = 1000}},
                 .id = q("hcm-material-3")}})["updateIngredient"],
            true);
  // A material without stock or requests goes; one with them stays.
  EXPECT_EQ(parsed<gql::DeleteIngredient>(
                gql::DeleteIngredientVariables{q("hcm-material-33")})["deleteIngredient"],
            true);
  // Run directly because a failure is expected here. The refusal arrives as an exception held in
  // the result, and its text is the server's error key.
  const auto kept = runTask(gql::run<gql::DeleteIngredient>(
      *client, gql::DeleteIngredientVariables{q("hcm-material-2")}));
  ASSERT_TRUE(kept.hasException());
  EXPECT_EQ(kept.exception()->toString(), "ingredient_in_use");
}

TEST_F(SampleInventoryClientTest, TheTenantComesFromTheTokenAndAnExpiredOneIsRenewedOnce) {
  // Once the clock moves, this string is past its life as an access token, yet the exchange must
  // still accept it.
  tokens->refresh = tokens->access;                 // the shop exchanges an access token too
  EXPECT_FALSE(parsed<gql::GetUnits>().is_null());  // no default tenant: the claim alone
  nowMs += (kLifetimeSeconds + 1) * 1000;
  EXPECT_EQ(parsed<gql::GetUnits>()["getAllUnit"].size(), 11u);
  // One write means that one renewal was enough: the expired call was repeated with the new token
  // and returned the units without the caller noticing.
  ASSERT_EQ(tokens->accessWrites.size(), 1u);
  EXPECT_NE(tokens->accessWrites[0].toLatin1(), manager);
}

// The repositories answer with a bool where the raw operations fail with an exception. False
// covers both a refusal, such as a unit in use, and a write that changed nothing, so a caller
// cannot tell the two apart from the result.
TEST_F(SampleInventoryClientTest, TheMasterDataRepositoriesReadAndWriteTheShopsRecords) {
  using namespace zelmora;
  const auto q = [](const char* text) { return QString::fromUtf8(text); };
  InventoryRepositoryImpl inventory(client);
  UnitRepositoryImpl units(client);
  VendorRepositoryImpl vendors(client);
  WarehouseRepositoryImpl warehouses(client);

  const std::vector<UnitModel> before = runTask(inventory.getAllUnits());
  ASSERT_EQ(before.size(), 11u);
  EXPECT_EQ(before[0].type, TypeUnitEnum::defaultValue);
  EXPECT_TRUE(runTask(units.createUnit(UnitModel{.name = q("Khay"), .code = q("khay")})));
  EXPECT_TRUE(runTask(units.isDuplicateCode(q("KHAY"))));
  EXPECT_FALSE(runTask(units.createUnit(UnitModel{.name = q("Khay 2"), .code = q("Khay")})));
  // Read back because createUnit returns no id. The new unit is last in the list, and the update
  // and delete below use its id.
  const std::vector<UnitModel> after = runTask(inventory.getAllUnits());
  ASSERT_EQ(after.size(), 12u);
  EXPECT_EQ(after.back().type, TypeUnitEnum::createManual);
  UnitModel renamed = after.back();
  renamed.name = q("Khay nhựa");
  EXPECT_TRUE(runTask(units.updateUnit(renamed)));
  EXPECT_FALSE(runTask(units.updateUnit(renamed)));              // nothing changed
  EXPECT_FALSE(runTask(units.deleteUnit(q("hcm-unit-thung"))));  // in use
  EXPECT_TRUE(runTask(units.deleteUnit(*renamed.id)));
  EXPECT_TRUE(runTask(warehouses.syncWarehouses()));

  // LocationDataModel takes the name first and the code second. Both are strings, so swapping them
  // would still compile.
  const LocationModel hanoi{.country = LocationDataModel{q("Việt Nam"), q("VN")},
                            .city = LocationDataModel{q("Hà Nội"), q("01")},
                            .address = q("5 Tràng Tiền")};
  ASSERT_TRUE(runTask(vendors.createVendor(
      VendorModel{.name = q("Bánh Hà Nội"), .phoneNumber = q("0243"), .location = hanoi})));
  VendorModel vendor = runTask(inventory.getAllVendors()).back();
  EXPECT_EQ(vendor.location, hanoi);
  vendor.phoneNumber = q("0244");
  EXPECT_TRUE(runTask(vendors.updateVendor(vendor)));
  EXPECT_TRUE(runTask(vendors.deleteVendor(*vendor.id)));
  // Deleting only marks the record: the vendor is still last in the full list, with the phone
  // number from the update and a deletion time taken from the test clock.
  const VendorModel gone = runTask(inventory.getAllVendors()).back();
  EXPECT_EQ(gone.phoneNumber, q("0244"));
  EXPECT_EQ(gone.deletedAt, q("2026-01-01T00:00:00.000Z"));

  ASSERT_TRUE(runTask(warehouses.createWarehouse(
      WarehouseModel{.name = q("Kho Hà Nội"), .phoneNumber = q("0245"), .location = hanoi})));
  // The filter comes first here, then limit and start, whereas getIngredients takes limit and
  // start first.
  const WarehouseListResult found = runTask(warehouses.getWarehouses(q("ha noi"), 10, 0));
  ASSERT_EQ(found.total, 1);
  WarehouseModel warehouse = found.warehouses[0];
  // The status was not set when creating, so "active" is the default a new warehouse gets.
  EXPECT_EQ(warehouse.status, q("active"));
  EXPECT_EQ(warehouse.location->displayAddress(), q("5 Tràng Tiền, Hà Nội, Việt Nam"));
  warehouse.status = q("inactive");
  EXPECT_TRUE(runTask(warehouses.updateWarehouse(warehouse)));
  EXPECT_TRUE(runTask(warehouses.deleteWarehouse(*warehouse.id)));
  EXPECT_FALSE(runTask(warehouses.deleteWarehouse(*warehouse.id)));         // already deleted
  EXPECT_FALSE(runTask(warehouses.deleteWarehouse(q("hcm-warehouse-5"))));  // synced
  const WarehouseModel listed = runTask(inventory.getAllWarehouses()).back();
  EXPECT_EQ(listed.name, q("Kho Hà Nội"));
  ASSERT_TRUE(listed.deletedAt);
  // The warehouse model holds a parsed time, where the vendor model keeps the text, so this
  // compares milliseconds.
  EXPECT_EQ(listed.deletedAt->millisecondsSinceEpoch(), kStart);
  // The same filter found the warehouse before, so zero shows that paginated results leave out
  // deleted records while the full list keeps them.
  EXPECT_EQ(runTask(warehouses.getWarehouses(q("ha noi"), 10, 0)).total, 0);
}

TEST_F(SampleInventoryClientTest, TheSharedStateAndTheMaterialRepositoryWorkOnTheShopsRecords) {
  using namespace zelmora;
  const auto q = [](const char* text) { return QString::fromUtf8(text); };
  auto materials = std::make_shared<IngredientRepositoryImpl>(client);
  auto cubit = std::make_shared<InventoryCubit>(std::make_shared<InventoryRepositoryImpl>(client),
                                                materials);
  std::vector<std::string> order;
  // Notes which operation the server saw last at each state change. Three entries in this order
  // mean that init loads the lists one after another and emits once per list; parallel loading or
  // an extra loading state would change the sequence.
  auto subscription = cubit->listen(
      [&](const InventoryState&) { order.push_back(shop->lastOperation().toStdString()); });
  runTask(cubit->init());
  EXPECT_EQ(order, (std::vector<std::string>{"GetUnits", "GetWarehouses", "GetVendors"}));
  EXPECT_EQ(cubit->state().units->size(), 11u);
  EXPECT_EQ(cubit->state().warehouses->size(), 12u);
  EXPECT_EQ(cubit->state().vendors->size(), 5u);

  // "đ" is a letter of its own and does not decompose into "d" plus a mark, so stripping accents
  // alone would not make "duong" match.
  runTask(cubit->getAllIngredientsPaginated(q("duong"), 10, 0));  // finds "Đường …"
  // Without this the loop below would pass on an empty list and prove nothing.
  ASSERT_GE(cubit->state().ingredientsTotal, 2);
  for (const IngredientModel& m : *cubit->state().ingredients)
    EXPECT_TRUE(m.name->startsWith(q("Đường"))) << m.name->toStdString();
  // Starting at 30 of 35 leaves 5 for the last page, although the limit is 10.
  runTask(cubit->getAllIngredientsPaginated(std::nullopt, 10, 30));
  EXPECT_EQ(cubit->state().ingredientsTotal, 35);
  EXPECT_EQ(cubit->state().ingredients->size(), 5u);

  const inventory_gql::CreateIngredientRequest create{
      .name = q("Hạt điều rang"),
      .purchaseMeasureCode = q("kg"),
      .costPerUnit = 21'000'000.0,
      .sku = q("NL-0900"),
      .recipeMeasures = {{.measureUnitCode = q("g"), .ratio = 1000}}};
  EXPECT_TRUE(runTask(materials->createIngredient(create)));
  EXPECT_TRUE(runTask(materials->isDuplicateSku(q("NL-0900"))));
  EXPECT_FALSE(runTask(materials->isDuplicateSku(q("NL-0901"))));
  EXPECT_FALSE(runTask(materials->createIngredient(create)));  // the SKU is taken
  const IngredientListModel found = runTask(materials->getIngredients(10, 0, q("hat dieu")));
  ASSERT_EQ(found.total, 1);
  const IngredientModel made = found.data[0];
  EXPECT_EQ(made.costPerUnit, 21'000'000.0);
  // The update sends the SKU the material already has, which must not count as a duplicate of
  // itself.
  EXPECT_TRUE(runTask(materials->updateIngredient({.name = q("Hạt điều rang muối"),
                                                   .purchaseMeasureCode = q("kg"),
                                                   .costPerUnit = 22'000'000.0,
                                                   .sku = q("NL-0900"),
                                                   .id = *made.id})));
  // Searching by the added words shows that the new name was stored along with the new cost.
  EXPECT_EQ(runTask(materials->getIngredients(10, 0, q("rang muoi"))).data[0].costPerUnit,
            22'000'000.0);
  EXPECT_FALSE(runTask(materials->deleteIngredient(q("hcm-material-1"))));  // in use
  EXPECT_TRUE(runTask(materials->deleteIngredient(*made.id)));
  // The renamed material still contains "Hạt điều", so zero results come from the deletion and not
  // from the rename.
  EXPECT_EQ(runTask(materials->getIngredients(10, 0, q("hat dieu"))).total, 0);
}

}  // namespace
}  // namespace zelmora_test
