/*
 * Checks the JSON reading and writing of tables, table groups and the table counts, and the small
 * rules built on a table: its place on the floor plan, its guest count and its status label. The
 * tests for the full table share kTableText and fullTable(), the same table as text and as an
 * object, and the two must be changed together. Wrongly typed values are expected to fail with the
 * path of the key, while unrecognised status and shape texts simply give no value.
 */
#include <gtest/gtest.h>

#include "app/common/network/base_response.h"
#include "app/data/models/model_texts.h"
#include "app/data/models/table_info.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// Must stay in the encoder's key order and number form, because the written table is compared with
// it as a whole. Rotation and amount therefore appear as 90.0 and 12500.0, while the counts are
// whole numbers.
constexpr const char* kTableText =
    R"({"id":"t7","name":"T7","pax":4,"status":"occupied","isHelp":true,"ratioX":0.25,)"
    R"("ratioY":0.5,"ratioWidth":0.1,"ratioHeight":0.2,"rotation":90.0,"isVisualize":true,)"
    R"("shape":"circle","seatTime":"2024-03-01T11:45:00.000Z","isPrinted":true,"totalAmount":12500.0,)"
    R"("lastAddedItem":"Pho","paxCount":3,"totalItems":5,"pendingItems":2,"tableGroupId":"g1"})";

TableInfo fullTable() {
  TableInfo t;
  t.id = qs("t7");
  t.name = qs("T7");
  t.pax = 4;
  t.status = TableStatusEnum::occupied;
  t.isHelp = true;
  t.ratioX = 0.25;
  t.ratioY = 0.5;
  t.ratioWidth = 0.1;
  t.ratioHeight = 0.2;
  t.rotation = 90;
  t.isVisualize = true;
  t.shape = TableShapeEnum::circle;
  // The Z in the text marks UTC, so the expected time is built with utc() and not with local().
  t.seatTime = DateTime::utc(2024, 3, 1, 11, 45);
  t.isPrinted = true;
  t.totalAmount = 12500;
  t.lastAddedItem = qs("Pho");
  t.paxCount = 3;
  t.totalItems = 5;
  t.pendingItems = 2;
  t.tableGroupId = qs("g1");
  return t;
}

TEST(TableInfoTest, DecodesTheServerTableAndWritesTheSameText) {
  const TableInfo table = TableInfo::fromJson(parseJson(kTableText));
  EXPECT_EQ(table, fullTable());
  EXPECT_EQ(dumpJson(table.toJson()), kTableText);
  EXPECT_EQ(TableInfo::fromJson(table.toJson()), table);
}

TEST(TableInfoTest, EmptyObjectGivesZerosAndNoValues) {
  const TableInfo table = TableInfo::fromJson(Json::object());
  // The position, size and rotation fall back to 0.0 and the flags to false, while the other
  // fields have no value and are written as null.
  EXPECT_EQ(table, TableInfo{});
  EXPECT_EQ(table.ratioX, 0.0);
  EXPECT_EQ(table.rotation, 0.0);
  EXPECT_FALSE(table.isVisualize);
  EXPECT_EQ(
      dumpJson(table.toJson()),
      R"({"id":null,"name":null,"pax":null,"status":null,"isHelp":false,"ratioX":0.0,)"
      R"("ratioY":0.0,"ratioWidth":0.0,"ratioHeight":0.0,"rotation":0.0,"isVisualize":false,)"
      R"("shape":null,"seatTime":null,"isPrinted":false,"totalAmount":null,"lastAddedItem":null,)"
      R"("paxCount":null,"totalItems":null,"pendingItems":null,"tableGroupId":null})");
}

TEST(TableInfoTest, FieldEdgeCases) {
  struct Case {
    const char* json;
    std::function<bool(const TableInfo&)> holds;
  };
  // Status texts match exactly: "needHelp" is known, "need_help" gives no status. Counts are cut
  // toward zero, so 6.9 becomes 6 and -1.5 becomes -1, not -2. A seat time without a zone is taken
  // as local time, unlike the Z form in kTableText.
  const Case cases[] = {
      {R"({"status":"needHelp"})",
       [](const TableInfo& t) { return t.status == TableStatusEnum::needHelp; }},
      {R"({"status":"need_help"})", [](const TableInfo& t) { return !t.status; }},
      {R"({"status":"printed"})",
       [](const TableInfo& t) { return t.status == TableStatusEnum::printed; }},
      {R"({"shape":"square"})", [](const TableInfo& t) { return !t.shape; }},
      {R"({"shape":"rectangle"})",
       [](const TableInfo& t) { return t.shape == TableShapeEnum::rectangle; }},
      {R"({"pax":6.9,"paxCount":-1.5})",
       [](const TableInfo& t) { return t.pax == 6 && t.paxCount == -1; }},
      {R"({"rotation":45,"ratioX":1})",
       [](const TableInfo& t) { return t.rotation == 45.0 && t.ratioX == 1.0; }},
      {R"({"seatTime":"2024-03-01 18:30"})",
       [](const TableInfo& t) { return t.seatTime == DateTime::local(2024, 3, 1, 18, 30); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_TRUE(c.holds(TableInfo::fromJson(parseJson(c.json))));
  }
}

TEST(TableInfoTest, WrongTypesFailWithTheKeyPath) {
  // A seat time that is a number fails by type, but "soon" is a text that cannot be read as a time
  // and fails by format. In the last case the path counts tables from zero, so [1] is the second
  // one.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"seatTime":1709293500})", "type at seatTime"},
      {R"({"seatTime":"soon"})", "format at seatTime"},
      {R"({"ratioX":"0.5"})", "type at ratioX"},
      {R"({"isHelp":1})", "type at isHelp"},
      {R"({"status":3})", "type at status"},
      {R"({"pax":"4"})", "type at pax"},
      {R"({"tables":[{"id":"a"},{"name":false}]})", "type at tables[1].name"},
  };
  for (const auto& [json, failure] : cases) {
    SCOPED_TRACE(json);
    const Json body = parseJson(json);
    // A body with a tables key is the list answer and goes through KioskTableManagement; the
    // others are single tables.
    if (body.contains("tables"))
      EXPECT_EQ(decodeFailure([&] { KioskTableManagement::fromJson(body); }), failure);
    else
      EXPECT_EQ(decodeFailure([&] { TableInfo::fromJson(body); }), failure);
  }
}

// A missing argument and std::nullopt both mean keep the present value. This call can therefore
// replace the group but not clear it: with no value passed, g1 stays.
TEST(TableInfoTest, CopyWithReplacesOnlyWhatIsGiven) {
  const TableInfo table = fullTable();
  TableInfo expected = table;
  expected.isHelp = false;
  EXPECT_EQ(table.copyWith(false), expected);
  expected.tableGroupId = qs("g2");
  EXPECT_EQ(table.copyWith(false, qs("g2")), expected);
  EXPECT_EQ(table.copyWith(std::nullopt, std::nullopt), table);
}

TEST(TableInfoTest, FloorPlanAndCartRules) {
  const TableInfo table = fullTable();
  // The ratios are scaled by the size of the area: x is 0.25 * 800 = 200, y is 0.5 * 600 = 300,
  // the width is 0.1 * 800 = 80 and the height is 0.2 * 600 = 120.
  EXPECT_EQ(table.floorRect(QSizeF(800, 600)), QRectF(200, 300, 80, 120));
  // Rotation is held in degrees and turned into full turns: 90 / 360 = 0.25.
  EXPECT_EQ(table.turns(), 0.25);
  // The result is the 4 of pax, not the 3 of paxCount.
  EXPECT_EQ(table.cartGuestCount(), 4);
  // A table without any numbers still counts one guest.
  EXPECT_EQ(TableInfo{}.cartGuestCount(), 1);
}

TEST(TableInfoTest, StatusLabelsByLanguage) {
  struct Case {
    TableStatusEnum status;
    const char* key;
    const char* english;
    const char* vietnamese;
  };
  // The keys do not all follow the names of the statuses: empty uses the key for free, while
  // needHelp and printed use general keys without the tableStatus prefix.
  const Case cases[] = {
      {TableStatusEnum::empty, "common.tableStatusFree", "Free", "Trống"},
      {TableStatusEnum::occupied, "common.tableStatusOccupied", "Occupied", "Đang ăn"},
      {TableStatusEnum::booked, "common.tableStatusBooked", "Booked", "Đặt trước"},
      {TableStatusEnum::done, "common.tableStatusDone", "Done", "Hoàn thành"},
      {TableStatusEnum::needHelp, "common.helpLabel", "Help", "Trợ giúp"},
      {TableStatusEnum::printed, "common.printed", "Printed", "Đã in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(textKey(c.status), c.key);
    {
      test::ScopedLanguage en("en");
      EXPECT_EQ(toName(c.status), qs(c.english));
    }
    test::ScopedLanguage vi("vi");
    EXPECT_EQ(toName(c.status), qs(c.vietnamese));
  }
  // The wire index order is fixed: stored copies rely on it.
  EXPECT_EQ(static_cast<int>(TableStatusEnum::needHelp), 4);
  // Inserting a value ahead of these, or reordering the enums, changes the numbers and makes these
  // checks fail.
  EXPECT_EQ(static_cast<int>(TableShapeEnum::rectangle), 1);
}

TEST(TableGroupTest, CodecAndDefaults) {
  const char* text = R"({"id":"g1","name":"Terrace","isVisualize":true})";
  const TableGroup group = TableGroup::fromJson(parseJson(text));
  EXPECT_EQ(group, (TableGroup{qs("g1"), qs("Terrace"), true}));
  EXPECT_EQ(dumpJson(group.toJson()), text);
  // A null flag is read as false, so this group equals the default one.
  EXPECT_EQ(TableGroup::fromJson(parseJson(R"({"isVisualize":null})")), TableGroup{});
  EXPECT_EQ(decodeFailure([] { TableGroup::fromJson(parseJson(R"({"isVisualize":"yes"})")); }),
            "type at isVisualize");
}

TEST(KioskTableManagementTest, CountsAndTablesOfTheListCall) {
  const char* text = R"({"freeTables":3,"occupiedTables":1,"bookedTables":0,"doneTables":2,)"
                     R"("tables":[{"id":"t1","status":"done"}]})";
  const KioskTableManagement m = KioskTableManagement::fromJson(parseJson(text));
  EXPECT_EQ(m.freeTables, 3);
  EXPECT_EQ(m.occupiedTables, 1);
  EXPECT_EQ(m.bookedTables, 0);
  EXPECT_EQ(m.doneTables, 2);
  // These two checks end the test before the first table is read from a list that may be absent or
  // empty.
  ASSERT_TRUE(m.tables.has_value());
  ASSERT_EQ(m.tables->size(), 1u);
  EXPECT_EQ((*m.tables)[0].status, TableStatusEnum::done);
  // Without equality of its own, the round trip is checked on the written text.
  EXPECT_EQ(dumpJson(KioskTableManagement::fromJson(m.toJson()).toJson()), dumpJson(m.toJson()));

  const KioskTableManagement empty = KioskTableManagement::fromJson(Json::object());
  // Tests whether the counts are present, not whether they are zero: a count of 0 would make this
  // fail.
  EXPECT_FALSE(empty.freeTables || empty.occupiedTables || empty.bookedTables || empty.doneTables);
  EXPECT_FALSE(empty.tables.has_value());
  EXPECT_EQ(
      dumpJson(empty.toJson()),
      R"({"freeTables":null,"occupiedTables":null,"bookedTables":null,"doneTables":null,"tables":null})");

  // Reads the same body wrapped in the general answer, to show that the data part goes through
  // this record's own decoder.
  const auto response = BaseResponse<KioskTableManagement>::fromJson(
      parseJson(std::string(R"({"isSuccess":true,"data":)") + text + "}"));
  EXPECT_EQ(response.data->tables->at(0).id, qs("t1"));
}

// Here a missing or null count becomes 0, while KioskTableManagement keeps a missing count as no
// value.
TEST(KioskCountTableByStatusTest, EmptyObjectGivesZeros) {
  EXPECT_EQ(KioskCountTableByStatus::fromJson(Json::object()),
            (KioskCountTableByStatus{0, 0, 0, 0}));
  const char* text = R"({"freeTables":4,"occupiedTables":2,"bookedTables":1,"doneTables":0})";
  // The fraction of 4.8 is cut to 4 and the null becomes 0, so the text written back differs from
  // the one read.
  const auto counts = KioskCountTableByStatus::fromJson(
      parseJson(R"({"freeTables":4.8,"occupiedTables":2,"bookedTables":1,"doneTables":null})"));
  EXPECT_EQ(counts, (KioskCountTableByStatus{4, 2, 1, 0}));
  EXPECT_EQ(dumpJson(counts.toJson()), text);
  EXPECT_EQ(
      decodeFailure([] { KioskCountTableByStatus::fromJson(parseJson(R"({"doneTables":[]})")); }),
      "type at doneTables");
}

}  // namespace
}  // namespace zelmora
