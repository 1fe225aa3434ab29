/*
 * Tests the JSON codec in both directions: text through parseJson and JsonReader into records, and
 * records through JsonWriter and dumpJson back into text. Two sample records and two enums with
 * wire tables serve as the types under test. Failures arrive as JsonError, and the tests compare
 * its kind, the path to the bad value and the message. A separate group holds the nesting limit on
 * reading, copying and writing, using helpers that build deep input without recursing.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/common/json/json_codec.h"

namespace zelmora {
namespace {

enum class LineKind { food, drink, gift_card };
enum class SampleStatus { draft, refund_failed };

}  // namespace

// A specialization has to stand in a namespace that encloses its template, so the unnamed
// namespace is closed above and opened again below. It also has to come before the first use of
// the enum in a record.
template <>
struct EnumWire<LineKind> {
  using enum LineKind;
  // Each row pairs an enumerator with its exact text, and both directions use this one table.
  static constexpr WireEntry<LineKind> table[] = {
      {food, "food"}, {drink, "drink"}, {gift_card, "gift_card"}};
};
template <>
struct EnumWire<SampleStatus> {
  using enum SampleStatus;
  static constexpr WireEntry<SampleStatus> table[] = {{draft, "draft"},
                                                      {refund_failed, "refund_failed"}};
};

namespace {

// Only the name is required; the other fields fall back to a default or stay empty.
struct Line {
  QString name;
  double price = 0;
  int qty = 1;
  // Empty for an absent key, for null and for a text outside the table. An unknown text is
  // therefore lost on a round trip and written back as null.
  std::optional<LineKind> kind;
  bool operator==(const Line&) const = default;

  static Line fromJson(const Json& json) {
    const JsonReader r(json);
    Line l;
    // require throws when the key is absent, while get below takes its second argument for an
    // absent key and for null.
    l.name = r.require<QString>("name");
    l.price = r.get<double>("price", 0.0);
    l.qty = r.get<int>("qty", 1);
    l.kind = r.opt<LineKind>("kind");
    return l;
  }
  // Keys appear in the output in the order of these calls.
  Json toJson() const {
    return JsonWriter()
        .put("name", name)
        .put("price", price)
        .put("qty", qty)
        .put("kind", kind)
        .take();
  }
};

// Brings together the field kinds that the tests need: plain values, optionals, a nested record,
// lists, a shared list and raw Json.
struct Sample {
  std::optional<QString> id;
  int pax = 1;
  double total = 0;
  std::int64_t big = 0;
  bool flag = false;
  std::optional<DateTime> at;
  std::optional<SampleStatus> status;
  std::optional<Line> main;
  std::vector<Line> lines;
  std::vector<QString> tags;
  // Starts as an empty list and not as a null pointer, because the comparison below dereferences
  // both sides.
  std::shared_ptr<const std::vector<int>> seats = std::make_shared<const std::vector<int>>();
  Json extra;
  std::optional<QString> approvedById;
  // Written by hand because a defaulted comparison would compare the seats pointers, and two
  // records decoded separately would then differ. A new field has to be added to both ties, or the
  // tests would not notice a difference in it.
  bool operator==(const Sample& o) const {
    return std::tie(id, pax, total, big, flag, at, status, main, lines, tags, extra,
                    approvedById) == std::tie(o.id, o.pax, o.total, o.big, o.flag, o.at, o.status,
                                              o.main, o.lines, o.tags, o.extra, o.approvedById) &&
           *seats == *o.seats;
  }

  // Fields are looked up by key, so their order in the text does not matter and unknown keys are
  // passed over.
  static Sample fromJson(const Json& json) {
    const JsonReader r(json);
    Sample s;
    s.id = r.opt<QString>("id");
    s.pax = r.get<int>("pax", 1);
    s.total = r.get<double>("total", 0.0);
    s.big = r.get<std::int64_t>("big", 0);
    s.flag = r.get<bool>("flag", false);
    s.at = r.opt<DateTime>("at");
    s.status = r.opt<SampleStatus>("status");
    s.main = r.opt<Line>("main");
    s.lines = r.list<Line>("lines");
    s.tags = r.list<QString>("tags");
    s.seats = r.sharedList<int>("seats");
    // Taken over as it is, without a type; absent and null both give a null Json.
    s.extra = r.get<Json>("extra", Json());
    s.approvedById = r.opt<QString>("approvedById");
    return s;
  }
  // put writes an empty optional as null, while putIfPresent leaves the key out altogether.
  Json toJson() const {
    return JsonWriter()
        .put("id", id)
        .put("pax", pax)
        .put("total", total)
        .put("big", big)
        .put("flag", flag)
        .put("at", at)
        .put("status", status)
        .put("main", main)
        .put("lines", lines)
        .put("tags", tags)
        .put("seats", seats)
        .put("extra", extra)
        .putIfPresent("approvedById", approvedById)
        .take();
  }
};

TEST(JsonCodec, DecodesAFullRecordAndWritesItBackInDeclarationOrder) {
  // The keys come in another order than the fields and include one that no field reads, so the
  // output compared below cannot simply echo the input.
  const std::string text =
      R"({"unknown":true,"lines":[{"name":"Phở bò","price":12500,"qty":2.9,"kind":"food"},)"
      R"({"name":"Trà","price":12.5,"kind":"tea"}],"id":"o-1","pax":3,"total":1250000.0,)"
      R"("big":9223372036854775807,"flag":true,"at":"2024-03-01T17:15:30.5+07:00",)"
      R"("status":"refund_failed","main":{"name":"Cà phê","qty":-2.5},"tags":["a","b"],)"
      R"("seats":[1,2],"extra":{"z":1,"a":[null]},"approvedById":"m-9"})";
  const Sample s = decodeJsonText<Sample>(text);

  EXPECT_EQ(s.id, "o-1");
  EXPECT_EQ(s.pax, 3);
  EXPECT_EQ(s.big, 9223372036854775807);
  ASSERT_EQ(s.lines.size(), 2u);
  // The UTF-8 bytes are spelled out, so this check does not depend on how the source file is
  // encoded.
  EXPECT_EQ(s.lines[0].name.toUtf8(), QByteArray("Ph\xe1\xbb\x9f b\xc3\xb2"));
  EXPECT_EQ(s.lines[0].qty, 2);              // a real truncates towards zero
  EXPECT_EQ(s.lines[1].kind, std::nullopt);  // "tea" is not in the table
  // -2.5 becomes -2; rounding down would give -3.
  EXPECT_EQ(s.main->qty, -2);
  EXPECT_EQ(s.main->price, 0.0);
  EXPECT_EQ(s.status, SampleStatus::refund_failed);
  EXPECT_EQ(*s.seats, (std::vector<int>{1, 2}));

  // The output is normalised: 17:15:30.5+07:00 becomes 10:15:30.500Z, the unknown "tea" becomes
  // null, and a whole real keeps its ".0".
  EXPECT_EQ(dumpJson(s.toJson()),
            R"({"id":"o-1","pax":3,"total":1250000.0,"big":9223372036854775807,"flag":true,)"
            R"("at":"2024-03-01T10:15:30.500Z","status":"refund_failed",)"
            R"("main":{"name":"Cà phê","price":0.0,"qty":-2,"kind":null},)"
            R"("lines":[{"name":"Phở bò","price":12500.0,"qty":2,"kind":"food"},)"
            R"({"name":"Trà","price":12.5,"qty":1,"kind":null}],"tags":["a","b"],"seats":[1,2],)"
            R"("extra":{"z":1,"a":[null]},"approvedById":"m-9"})");
  EXPECT_EQ(Sample::fromJson(s.toJson()), s);
}

TEST(JsonCodec, AbsentAndNullTakeTheDefaultsAndEveryKeyIsWritten) {
  const Sample fromEmpty = decodeJsonText<Sample>("{}");
  const Sample fromNulls = decodeJsonText<Sample>(
      R"({"id":null,"pax":null,"total":null,"big":null,"flag":null,"at":null,"status":null,)"
      R"("main":null,"lines":null,"tags":null,"seats":null,"extra":null,"approvedById":null})");
  EXPECT_EQ(fromEmpty, Sample{});
  EXPECT_EQ(fromNulls, Sample{});
  // Each field is written even when it holds its default, except approvedById, which goes through
  // putIfPresent.
  EXPECT_EQ(dumpJson(fromEmpty.toJson()),
            R"({"id":null,"pax":1,"total":0.0,"big":0,"flag":false,"at":null,"status":null,)"
            R"("main":null,"lines":[],"tags":[],"seats":[],"extra":null})");
}

// One bad field fails the whole decode, however deep it lies. The path joins keys with dots and
// adds list positions from zero, so "lines[1].price" is the price of the second line; a bad root
// has an empty path.
TEST(JsonCodec, WrongTypesFailTheWholeDecodeNamingThePath) {
  using Kind = JsonError::Kind;
  // The kinds separate similar mistakes. A date that is a number is a type error, an impossible
  // date a format error. 1e12 is a valid number but too large for an int, and 1e19 and
  // 18446744073709551615 are beyond a signed 64-bit integer, so these are range errors.
  const struct {
    const char* text;
    const char* path;
    Kind kind;
    const char* message;
  } cases[] = {
      {R"({"pax":"1"})", "pax", Kind::type,
       "JSON decode error at pax: expected a number, got a string"},
      {R"({"lines":[{"name":"a"},{"name":"b","price":"x"}]})", "lines[1].price", Kind::type,
       "JSON decode error at lines[1].price: expected a number, got a string"},
      {R"({"lines":[{"price":1}]})", "lines[0].name", Kind::missing,
       "JSON decode error at lines[0].name: required value is absent"},
      {R"({"lines":[7]})", "lines[0]", Kind::type,
       "JSON decode error at lines[0]: expected an object, got a number"},
      {R"({"lines":{}})", "lines", Kind::type,
       "JSON decode error at lines: expected a list, got an object"},
      {R"({"main":{"name":"a","qty":1e12}})", "main.qty", Kind::range,
       "JSON decode error at main.qty: number 1000000000000.0 is out of range"},
      {R"({"big":1e19})", "big", Kind::range,
       "JSON decode error at big: number 1e+19 is out of range"},
      {R"({"big":18446744073709551615})", "big", Kind::range,
       "JSON decode error at big: number 18446744073709551615 is out of range"},
      {R"({"at":"yesterday"})", "at", Kind::format,
       "JSON decode error at at: expected an ISO-8601 date-time, got \"yesterday\""},
      {R"({"at":"2024-02-30T10:00:00Z"})", "at", Kind::format,
       "JSON decode error at at: expected an ISO-8601 date-time, got \"2024-02-30T10:00:00Z\""},
      {R"({"at":"+275761-01-01T00:00:00Z"})", "at", Kind::format,
       "JSON decode error at at: expected an ISO-8601 date-time, got \"+275761-01-01T00:00:00Z\""},
      {R"({"at":1709251200000})", "at", Kind::type,
       "JSON decode error at at: expected an ISO-8601 text, got a number"},
      {R"({"tags":["a",1]})", "tags[1]", Kind::type,
       "JSON decode error at tags[1]: expected a string, got a number"},
      {R"({"flag":1})", "flag", Kind::type,
       "JSON decode error at flag: expected a boolean, got a number"},
      {R"({"status":3})", "status", Kind::type,
       "JSON decode error at status: expected a string, got a number"},
      {R"({"id":{}})", "id", Kind::type,
       "JSON decode error at id: expected a string, got an object"},
      {R"([])", "", Kind::type, "JSON decode error: expected an object, got a list"},
  };
  for (const auto& c : cases) {
    try {
      decodeJsonText<Sample>(c.text);
      // Not fatal, so the remaining rows still run.
      ADD_FAILURE() << "decoded " << c.text;
    } catch (const JsonError& e) {
      EXPECT_EQ(e.path(), c.path) << c.text;
      EXPECT_EQ(e.kind(), c.kind) << c.text;
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

TEST(JsonCodec, MalformedTextIsASyntaxErrorWithoutEchoingIt) {
  // The last text is complete JSON, but its string holds a byte that is not valid in UTF-8. The
  // empty text is an error too, not a null value.
  const char* bad[] = {
      "", "{", R"({"a":})", "[1,]", "{\"pin\":\"1234\"", "nul", "{\"a\":\"\xff\"}"};
  for (const char* text : bad) {
    try {
      parseJson(text);
      ADD_FAILURE() << "parsed " << text;
    } catch (const JsonError& e) {
      EXPECT_EQ(e.kind(), JsonError::Kind::syntax);
      EXPECT_TRUE(std::string(e.what()).starts_with("JSON decode error: malformed JSON near byte "))
          << e.what();
      // The message gives a byte position and must not repeat the content, here the value in the
      // unclosed object.
      EXPECT_EQ(std::string(e.what()).find("1234"), std::string::npos);
    }
  }
  try {
    // Well-formed text, but beyond the largest double of about 1.8e308, so it is a range error and
    // not a syntax error.
    parseJson(R"({"total":1e400})");
    ADD_FAILURE() << "parsed an overflowing number";
  } catch (const JsonError& e) {
    EXPECT_EQ(e.kind(), JsonError::Kind::range);
    EXPECT_STREQ(e.what(), "JSON decode error: number out of range in JSON text");
  }
  // Writing is lenient where reading is strict: the invalid byte is replaced by U+FFFD, whose
  // UTF-8 form is EF BF BD.
  EXPECT_EQ(dumpJson(Json(std::string("a\xff"))), "\"a\xef\xbf\xbd\"");
}

// nestedText(2) is "[[]]", or "[[" when left open.
std::string nestedText(size_t levels, bool closed = true) {
  std::string text(levels, '[');
  if (closed) text.append(levels, ']');
  return text;
}

// Built in place: every step moves, nothing recurses.
Json nestedValue(size_t levels) {
  // This array is the first level, so the loop starts at 1: nestedValue(3) wraps twice and dumps
  // as "[[[]]]".
  Json value = Json::array();
  for (size_t i = 1; i < levels; ++i) {
    Json outer = Json::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

// The path is empty by default because a limit hit in a text or in a whole value belongs to no
// field.
void expectTooDeep(const std::function<void()>& action, const char* path = "") {
  try {
    action();
    ADD_FAILURE() << "accepted a value nested too deeply";
  } catch (const JsonError& e) {
    EXPECT_EQ(e.kind(), JsonError::Kind::depth);
    EXPECT_EQ(e.path(), path);
    EXPECT_EQ(e.reason(), "arrays and objects nested deeper than 256 levels");
  }
}

// Several texts here are never closed and would also be syntax errors. The depth error has to win,
// which means that the limit acts during the reading and not after it.
TEST(JsonCodec, TextNestedDeeperThanTheLimitIsRefused) {
  std::string objects;
  for (int i = 0; i < 20000; ++i) objects += R"({"a":)";
  // The last two are one level over, at 257. The final one has a sibling after the deep part, so
  // the deepest point counts, not the depth at the end.
  const std::string refused[] = {nestedText(20000, false), nestedText(20000), objects,
                                 nestedText(kMaxJsonDepth + 1),
                                 "[" + nestedText(kMaxJsonDepth) + ",1]"};
  for (const std::string& text : refused) {
    SCOPED_TRACE(text.substr(0, 40));
    expectTooDeep([&] { parseJson(text); });
  }
  expectTooDeep([&] { decodeJsonText<Sample>(R"({"extra":)" + nestedText(20000) + "}"); });

  // Exactly 256 levels are accepted, and they survive a round trip.
  EXPECT_EQ(dumpJson(parseJson(nestedText(kMaxJsonDepth))), nestedText(kMaxJsonDepth));
  // Brackets inside strings are text, escaped quotes included.
  const std::string inString = R"(["\"\\)" + nestedText(300, false) + R"(", {"k": "}}]"}])";
  // The 300 brackets exceed the limit, so counting them would refuse this text. The escaped quote
  // must not end the string early, and the closing brackets in the second string must not lower
  // the count.
  EXPECT_EQ(parseJson(inString)[0], Json("\"\\" + nestedText(300, false)));
}

TEST(JsonCodec, ValuesNestedDeeperThanTheLimitAreNeitherCopiedNorWritten) {
  // (Only moved here: a copy of the test's own would overflow the stack before the code runs.)
  expectTooDeep([] { dumpJson(nestedValue(70000)); });
  Json holder = Json::object();
  // Assigned from a temporary, so the deep value is moved in and not copied.
  holder["extra"] = nestedValue(70000);
  // The limit is hit while one field is being read, so the error carries that field's name.
  expectTooDeep([&] { Sample::fromJson(holder); }, "extra");  // an optional Json field
  Sample sample;
  sample.extra = nestedValue(70000);
  // Writing a record has to refuse the deep value as well, before any recursive copy of it is
  // made.
  expectTooDeep([&] { sample.toJson(); });

  const Json atLimit = nestedValue(kMaxJsonDepth);
  EXPECT_EQ(dumpJson(atLimit), nestedText(kMaxJsonDepth));
  holder["extra"] = atLimit;
  // The holder adds a level of its own, 257 in all, yet this passes: the depth is counted from the
  // field's value and not from the root.
  EXPECT_EQ(Sample::fromJson(holder).extra, atLimit);
  Json overLimit = Json::array();
  // One array around 256 levels makes 257, the smallest depth that is refused.
  overLimit.push_back(nestedValue(kMaxJsonDepth));
  expectTooDeep([&] { dumpJson(overLimit); });
}

// A real stays a real and an integer stays an integer when written, so 12500.0 and 12500 remain
// distinct in the text.
TEST(JsonCodec, NumbersKeepTheirKindOnTheWire) {
  const Json j = JsonWriter()
                     .put("double", 12500.0)
                     .put("int", 12500)
                     .put("real", 12.5)
                     .put("big", std::int64_t{9007199254740993})
                     .put("text", "x")
                     .put("none", std::optional<double>())
                     .take();
  EXPECT_EQ(
      dumpJson(j),
      R"({"double":12500.0,"int":12500,"real":12.5,"big":9007199254740993,"text":"x","none":null})");
  const JsonReader r(j);
  // 9007199254740993 is 2^53 + 1, the first whole number that a double cannot hold; a detour
  // through one would give 9007199254740992.
  EXPECT_EQ(r.get<std::int64_t>("big", 0), 9007199254740993);  // not squeezed through a double
  EXPECT_EQ(r.get<double>("int", 0.0), 12500.0);
  // Number kinds convert on reading: an integer is accepted for a real, and 12.5 read as an
  // integer is cut to 12.
  EXPECT_EQ(r.get<int>("real", 0), 12);
  EXPECT_EQ(r.get<unsigned>("real", 0u), 12u);
}

TEST(JsonCodec, EnumWireTablesMapBothWays) {
  EXPECT_EQ(toJson(LineKind::gift_card), "gift_card");
  EXPECT_EQ(fromJson<LineKind>("drink"), LineKind::drink);
  // The match is case-sensitive, and an unknown text gives no value instead of an error.
  EXPECT_EQ(fromJson<LineKind>("Drink"), std::nullopt);
  EXPECT_EQ(fromJson<LineKind>(""), std::nullopt);
  const Json j = parseJson(R"({"a":"drink","b":"nope","list":["food","nope"]})");
  const JsonReader r(j);
  // The caller decides what an unknown text means: get falls back to its default, a list of
  // optionals keeps an empty entry in that position, and require below throws.
  EXPECT_EQ(r.get<LineKind>("b", LineKind::food), LineKind::food);
  EXPECT_EQ(r.list<std::optional<LineKind>>("list"),
            (std::vector<std::optional<LineKind>>{LineKind::food, std::nullopt}));
  try {
    r.require<LineKind>("b");
    ADD_FAILURE() << "unknown value accepted";
  } catch (const JsonError& e) {
    EXPECT_STREQ(e.what(), "JSON decode error at b: expected a known value, got \"nope\"");
  }
}

}  // namespace
}  // namespace zelmora
