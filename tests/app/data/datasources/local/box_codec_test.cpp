/*
 * Pins down the binary box format from both sides: values are written and compared with literal
 * hex, and bytes, many made by hand, are read and compared with expected values or errors. The
 * fixture holds an adapter registry that the writer uses to find a record's encoder and the reader
 * to turn a type tag back into a record, so registration has to come before encoding or decoding.
 * Later tests wrap values in frames with a key, a length and a checksum, then scan several frames
 * in a row. Several tests run the writer and the reader over the same limits, so that neither
 * accepts what the other refuses.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

#include "app/common/utils/utf8.h"
#include "app/data/datasources/local/box_codec.h"
#include "app/data/datasources/local/box_frame.h"
#include "box_test_records.h"

using namespace zelmora;
using namespace zelmora::box_test;

namespace {

// GoogleTest builds a new fixture for each test, so an adapter that one test adds to the registry
// is gone in the next. The bad-bytes test relies on this: it needs type id 3 to have no adapter,
// while the nesting test registers one under that id.
class BoxCodecTest : public ::testing::Test {
 protected:
  void SetUp() override { registerTestAdapters(registry); }

  QByteArray encode(const BoxValue& v) {
    BoxWriter w(registry);
    w.writeValue(v);
    return bytes(w.bytes());
  }
  // Reads one value and expects it to use up the input, so a reader that stops early fails even
  // when the value looks right. The check is non-fatal and the value is still returned; a BoxError
  // from bad bytes passes through to the test.
  BoxValue decode(const QByteArray& data) {
    BoxReader r(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), registry);
    BoxValue v = r.readValue();
    EXPECT_EQ(r.remaining(), 0u);
    return v;
  }
  AdapterRegistry registry;
};

// One value with the bytes it must produce. The hex has to be lower case because it is compared
// with the output of toHex().
struct TagCase {
  const char* name;
  BoxValue value;
  const char* hex;
};

TEST_F(BoxCodecTest, EveryTagHasItsBytesAndRoundTrips) {
  // Lengths and counts are four bytes, least significant first, and integers are stored as
  // doubles: 5 is 0x4014000000000000, written as 0000000000001440. A registered type's tag is 32
  // plus its type id, so id 1 gives 0x21 and id 2 gives 0x22. A record then holds a field count
  // and, for each field, an index byte followed by a tagged value.
  const TagCase cases[] = {
      {"null", BoxValue(), "00"},
      {"integer", BoxValue::integer(5),
       "01"
       "0000000000001440"},
      {"negative integer", BoxValue::integer(-1),
       "01"
       "000000000000f0bf"},
      {"real", BoxValue::real(2.5),
       "02"
       "0000000000000440"},
      {"true", BoxValue::boolean(true), "0301"},
      {"false", BoxValue::boolean(false), "0300"},
      {"string", BoxValue::string("abc"),
       "04"
       "03000000"
       "616263"},
      {"utf-8 string", BoxValue::string(QString::fromUtf8("đ")),
       "04"
       "02000000"
       "c491"},
      {"string led by a byte-order mark", BoxValue::string(QString(QChar(0xFEFF)) + "A"),
       "04"
       "04000000"
       "efbbbf41"},
      {"empty string", BoxValue::string(""),
       "04"
       "00000000"},
      {"list of strings", BoxValue::stringList({"a", "bc"}),
       "09"
       "02000000"
       "01000000"
       "61"
       "02000000"
       "6263"},
      {"list", BoxValue::list({BoxValue(), BoxValue::integer(1)}),
       "0a"
       "02000000"
       "00"
       "01"
       "000000000000f03f"},
      {"empty list", BoxValue::list({}),
       "0a"
       "00000000"},
      {"map", BoxValue::map({{BoxValue::string("k"), BoxValue::boolean(true)}}),
       "0b"
       "01000000"
       "04"
       "01000000"
       "6b"
       "0301"},
      {"utc date-time", BoxValue::dateTime({1000, true}),
       "12"
       "0000000000408f40"
       "01"},
      {"local date-time", BoxValue::dateTime({1700000000123, false}),
       "12"
       "00b08756febc7842"
       "00"},
      {"enum", BoxValue::of(Shade::archived),
       "22"
       "02"},
      {"record", BoxValue::of(Part{QString("S"), 2.5}),
       "21"
       "02"
       "00"
       "04"
       "01000000"
       "53"
       "01"
       "02"
       "0000000000000440"},
      {"record with null field", BoxValue::of(Part{std::nullopt, 0}),
       "21"
       "02"
       "00"
       "00"
       "01"
       "02"
       "0000000000000000"},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Writing and reading are each held against the literal bytes. A plain round trip would still
    // pass if the writer and the reader shared the same mistake.
    EXPECT_EQ(encode(c.value).toHex(), QByteArray(c.hex));
    EXPECT_EQ(decode(fromHex(c.hex)), c.value);
  }
}

TEST_F(BoxCodecTest, NestedRecordRoundTrips) {
  const Item original = item("p1");
  const BoxValue v =
      decode(encode(BoxValue::list({BoxValue::of(original), BoxValue::of(item("p2", 7))})));
  // The as-functions give a pointer that is null when the value holds another type, so the fatal
  // checks must come before the dereferences below.
  ASSERT_TRUE(v.asList());
  ASSERT_EQ(v.asList()->size(), 2u);
  ASSERT_TRUE(v.asList()->at(0).as<Item>());
  EXPECT_EQ(*v.asList()->at(0).as<Item>(), original);
  EXPECT_EQ(v.asList()->at(1).as<Item>()->price, 7);
}

// Taking moves only what nobody else holds: a list or record shared with another value (the
// box's own copy, say) is copied and stays as it was.
TEST_F(BoxCodecTest, TakingMovesWhatOneValueHoldsAloneAndCopiesWhatIsShared) {
  BoxValue sole = BoxValue::of(item("p1"));
  // Moving a vector hands over its buffer while copying allocates a new one, so the address of the
  // first part shows which of the two happened. This tells something only while item() yields at
  // least one part.
  const Part* soleParts = sole.as<Item>()->parts.data();
  std::optional<Item> moved = sole.take<Item>();
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->parts.data(), soleParts);
  EXPECT_EQ(*moved, item("p1"));

  BoxValue held = BoxValue::list({BoxValue::of(item("p2"))});
  // From here two values share one list and the record in it. Both takeList() and the take<Item>()
  // on the element must therefore copy; moving at either level would empty what the other value
  // still shows.
  BoxValue other = held;
  const Part* heldParts = held.asList()->at(0).as<Item>()->parts.data();
  std::optional<BoxValue::List> list = held.takeList();
  ASSERT_TRUE(list);
  std::optional<Item> copied = list->at(0).take<Item>();
  ASSERT_TRUE(copied);
  EXPECT_NE(copied->parts.data(), heldParts);
  EXPECT_EQ(*copied, item("p2"));
  EXPECT_EQ(other, BoxValue::list({BoxValue::of(item("p2"))}));
  EXPECT_EQ(other.asList()->at(0).as<Item>()->parts.data(), heldParts);

  // Asking for a type the value does not hold gives nullopt rather than an exception.
  EXPECT_EQ(BoxValue::of(item("p3")).take<Part>(), std::nullopt);
  EXPECT_EQ(BoxValue::integer(1).take<Item>(), std::nullopt);
  EXPECT_EQ(BoxValue::integer(1).takeList(), std::nullopt);

  // A decoded list is nobody else's: its records move out of the decode.
  BoxValue decoded = decode(encode(BoxValue::list({BoxValue::of(item("p4"))})));
  const Part* decodedParts = decoded.asList()->at(0).as<Item>()->parts.data();
  std::optional<BoxValue::List> decodedList = decoded.takeList();
  ASSERT_TRUE(decodedList);
  EXPECT_EQ(decodedList->at(0).take<Item>()->parts.data(), decodedParts);
}

// Each case feeds hand-made field bytes to the Item adapter and compares the whole record, so a
// field that should have kept its default is checked along with the one that was set.
TEST_F(BoxCodecTest, RecordReadRules) {
  struct Case {
    const char* name;
    const char* hex;  // record bytes of an Item after its tag (0x20)
    Item expected;
  };
  Item defaults;
  Item older = defaults;
  older.id = "a";
  Item skipped = defaults;
  skipped.name = "n";
  Item truncated = defaults;
  truncated.quantity = 2;
  Item repeated = defaults;
  repeated.price = 3;
  Item fallback = defaults;
  fallback.shade = Shade::visible;
  Item mixedList = defaults;
  mixedList.tags = {"x"};
  // The first byte is the field count, followed by pairs of index and tagged value. In the
  // truncation case field 3 holds 2.9 (0x4007333333333333), which becomes 2. In the repeated case
  // field 2 comes first as the real 2.0 and then as the integer 3, so the price is 3 and either
  // number tag is accepted.
  const Case cases[] = {
      // an older layout with only field 0: the rest take their defaults
      {"fewer fields",
       "01"
       "00"
       "04"
       "01000000"
       "61",
       older},
      // field 40 is not in the table: skipped, the rest still reads
      {"unknown field",
       "02"
       "28"
       "0301"
       "01"
       "04"
       "01000000"
       "6e",
       skipped},
      // integer field stored as a real number truncates toward zero
      {"real into integer",
       "01"
       "03"
       "02"
       "3333333333330740",
       truncated},
      {"repeated number keeps the last",
       "02"
       "02"
       "02"
       "0000000000000040"
       "02"
       "01"
       "0000000000000840",
       repeated},
      // an enum byte outside the table reads as the fallback
      {"enum fallback",
       "01"
       "09"
       "22"
       "07",
       fallback},
      // null lists read as the field's default
      {"null list",
       "02"
       "07"
       "00"
       "08"
       "00",
       defaults},
      // a list field accepts tag 10 as well as tag 9
      {"tag-10 list of strings",
       "01"
       "07"
       "0a"
       "01000000"
       "04"
       "01000000"
       "78",
       mixedList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases leave out the type tag, so it is put in front here: 0x20 is 32 plus type id 0, the
    // Item adapter.
    const BoxValue v = decode(fromHex("20") + fromHex(c.hex));
    ASSERT_TRUE(v.as<Item>());
    EXPECT_EQ(*v.as<Item>(), c.expected);
  }
}

TEST_F(BoxCodecTest, NumbersAndDatesKeepTheirStoredPrecision) {
  // 2^53 + 1 is not a double: it reads back as 2^53.
  const int64_t big = (int64_t(1) << 53) + 1;
  EXPECT_EQ(*decode(encode(BoxValue::integer(big))).asInteger(), int64_t(1) << 53);
  // The largest integers become the double 2^63, one past the range; they read back as the
  // largest integer instead of making the value (and with it the whole box) unreadable.
  EXPECT_EQ(*decode(encode(BoxValue::integer(INT64_MAX))).asInteger(), INT64_MAX);
  // The smallest integer is exactly -2^63, which a double can hold, so it needs no clamping,
  // unlike the largest one above.
  EXPECT_EQ(*decode(encode(BoxValue::integer(INT64_MIN))).asInteger(), INT64_MIN);
  const BoxValue local = decode(encode(BoxValue::dateTime({-1500, false})));
  EXPECT_EQ(*local.asDateTime(), (BoxDateTime{-1500, false}));
  // A fractional millisecond from the file is dropped toward the earlier instant.
  EXPECT_EQ(*decode(fromHex("12"
                            "0000000000408f40"
                            "01")
                        .replace(1, 8, fromHex("0000000000488f40")))
                 .asDateTime(),
            (BoxDateTime{1001, true}));
}

TEST_F(BoxCodecTest, BadBytesFailTheRead) {
  // The huge counts claim 4294967295 elements with hardly a byte behind them, so a count must not
  // be trusted as an allocation size. The integer beyond 64 bits is 2^64 (0x43f0000000000000);
  // unlike 2^63, which reads as the largest integer, it is an error. Tag 77 would be type id 45,
  // one past the last id. In the list of another type, field 8 of an Item expects parts but finds
  // an enum with tag 0x22.
  const struct {
    const char* name;
    const char* hex;
  } cases[] = {
      {"empty", ""},
      {"short double",
       "01"
       "00000000"},
      {"string past the end",
       "04"
       "05000000"
       "6162"},
      {"huge list count",
       "0a"
       "ffffffff"
       "00"},
      {"huge string list count",
       "09"
       "ffffffff"},
      {"unknown tag", "05"},
      {"tag 77", "4d"},
      {"type id without adapter", "23"},
      {"invalid utf-8",
       "04"
       "02000000"
       "c328"},
      {"surrogate in utf-8",
       "04"
       "03000000"
       "eda080"},
      {"overlong utf-8",
       "04"
       "02000000"
       "c0af"},
      {"not-a-number integer",
       "01"
       "000000000000f87f"},
      {"integer beyond 64 bits",
       "01"
       "000000000000f043"},
      {"record cut short",
       "21"
       "02"
       "00"
       "04"
       "01000000"},
      {"string where a number is expected",
       "21"
       "01"
       "01"
       "04"
       "01000000"
       "61"},
      {"record of another type in a list",
       "20"
       "01"
       "08"
       "0a"
       "01000000"
       "2201"},
      {"date beyond any calendar",
       "12"
       "000000000000f07f"
       "01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray data = fromHex(c.hex);
    BoxReader r(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), registry);
    // All failures must surface as BoxError, since that is the type callers such as readable()
    // below catch; another exception would escape them.
    EXPECT_THROW(r.readValue(), BoxError);
  }
}

// A list long and large enough is read in parts on several threads; the values, their order
// and the first error (with its byte) are those of a plain read.
TEST_F(BoxCodecTest, ALongListReadInPartsGivesThePlainReadsValuesAndErrors) {
  BoxValue::List items;
  for (int i = 0; i < 3000; ++i) {
    Item v = item(QString("p%1").arg(i), i);
    // The zero-padded number makes a name such as "00007 nnn", which can be searched for in the
    // encoded bytes to find one particular record. The 400 letters bring the list over the size
    // checked below.
    v.name = QString("%1 ").arg(i, 5, 10, QChar('0')) + QString(400, 'n');
    items.push_back(BoxValue::of(v));
  }
  const BoxValue list = BoxValue::list(items);
  const QByteArray data = encode(list);
  // Guards the premise of the test: if the records shrank, the list could end up being read in one
  // go and the checks below would pass without trying the parts.
  ASSERT_GT(data.size(), 1 << 20);
  EXPECT_EQ(decode(data), list);

  // Returns the error text so that message and byte position can be compared together. The
  // position counts from the start of the whole input, also when the failing record lies in a
  // later part.
  const auto errorOf = [&](const QByteArray& bytes) -> std::string {
    BoxReader r(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                registry);
    try {
      r.readValue();
    } catch (const BoxError& e) {
      return e.what();
    }
    return "no error";
  };
  // Each search finds the first byte of a name's text. Five bytes precede it, the string tag and a
  // four-byte length, so late - 5 is the tag itself; overwriting it with 5 gives an unknown tag,
  // while 0xff at the text's start gives invalid UTF-8.
  const qsizetype early = data.indexOf("00007 n");
  const qsizetype late = data.indexOf("02990 n");
  ASSERT_GT(early, 0);
  ASSERT_GT(late, early);
  const struct {
    const char* name;
    std::vector<std::pair<qsizetype, char>> damage;
    std::string error;
  } cases[] = {
      {"bad text late in the list",
       {{late, '\xff'}},
       "Invalid UTF-8 at byte " + std::to_string(late)},
      {"unknown tag late in the list",
       {{late - 5, '\x05'}},
       "Unknown tag 5 at byte " + std::to_string(late - 5)},
      {"two damaged records: the first one's error",
       {{late - 5, '\x05'}, {early, '\xff'}},
       "Invalid UTF-8 at byte " + std::to_string(early)},
  };
  // In the case with two damaged records, a later part may well meet its error before the part
  // holding record 7 does. The expected error is still the earlier one, as a reader going front to
  // back would report it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray damaged = data;
    for (const auto& [at, byte] : c.damage) damaged[at] = byte;
    EXPECT_EQ(errorOf(damaged), c.error);
  }
  // Cutting ten bytes leaves the list's count at 3000 but its last record incomplete. Only the
  // presence of an error is checked here, not its text.
  EXPECT_NE(errorOf(data.left(data.size() - 10)), "no error");
}

// Where a part of a long list starts is guessed from the first record's leading bytes; texts
// that hold those bytes (and a whole record after them) must not change what is read, nor
// must the bytes after a long list inside a record.
TEST_F(BoxCodecTest, ALongListGivesThePlainReadsValuesWhereverItsPartsAreGuessed) {
  // Tag of an item, its nine fields all null, then the next item's leading bytes: valid UTF-8.
  const QByteArray fake = fromHex("2009000001000200030005000600070008000900") + fromHex("200900");
  // All these bytes are below 0x80, so they convert to text and back unchanged and appear in the
  // encoded names exactly as built.
  const QString fakeText = QString::fromUtf8(fake);
  BoxValue::List items;
  for (int i = 0; i < 3000; ++i) {
    Item v = item(QString("p%1").arg(i), i);
    v.name = QString::number(i) + fakeText.repeated(20) + QString(40, 'n');
    items.push_back(BoxValue::of(v));
  }
  const BoxValue list = BoxValue::list(items);
  const QByteArray data = encode(list);
  ASSERT_GT(data.size(), 1 << 20);
  // Proves that the misleading bytes really are in the encoded data: 3000 names with 20 copies
  // each give at least 60000 matches. Without them the comparison below would show nothing about
  // wrong guesses.
  ASSERT_GT(data.count(fake), 3000 * 20 - 1);
  EXPECT_EQ(decode(data), list);

  // Each item's id holds a whole item with one null field, which ends where the item does: a
  // part that starts there reads on in step with the true items, so only the check that each
  // part ends where the next begins tells the guess was wrong.
  const QByteArray inner = fromHex("20010000");
  QByteArray crafted = fromHex("0a");
  const uint32_t count = 100003;  // so that most parts' shares of the bytes begin inside an item
  for (int i = 0; i < 4; ++i) crafted += char(count >> (8 * i));
  // An element takes 12 bytes: Item tag, one field, index 0, string tag, length 4, then the four
  // inner bytes. With the 5-byte list header, 100003 elements come to 1200041 bytes, just over the
  // size checked below.
  const QByteArray element = fromHex("20010004") + fromHex("04000000") + inner;
  BoxValue::List expected;
  Item withInnerId;
  withInnerId.id = QString::fromUtf8(inner);
  // The crafted element stores no quantity, and the reader is expected to fill in 1 for the
  // missing field.
  withInnerId.quantity = 1;
  for (uint32_t i = 0; i < count; ++i) {
    crafted += element;
    expected.push_back(BoxValue::of(withInnerId));
  }
  ASSERT_GT(crafted.size(), 1 << 20);
  EXPECT_EQ(decode(crafted), BoxValue::list(expected));

  // A long list of parts inside a record, with a field after it.
  Item holder = item(QString("big"));
  holder.parts.clear();
  for (int i = 0; i < 5000; ++i)
    holder.parts.push_back(Part{QString("part %1 ").arg(i) + QString(300, 'x'), double(i)});
  // This is field 9, stored after the parts in field 8. If the long list left the reader at the
  // wrong byte, this field would be misread or the record would fail.
  holder.shade = Shade::archived;
  const BoxValue record = BoxValue::of(holder);
  const QByteArray recordBytes = encode(record);
  ASSERT_GT(recordBytes.size(), 1 << 20);
  const BoxValue back = decode(recordBytes);
  ASSERT_NE(back.as<Item>(), nullptr);
  EXPECT_EQ(*back.as<Item>(), holder);

  // The same list followed by another value of an outer list: both read, and nothing more.
  const BoxValue pair = BoxValue::list({list, BoxValue::string("after")});
  // The string comes through only if the inner list ends at its own last byte, and decode() also
  // checks that nothing is left over.
  EXPECT_EQ(decode(encode(pair)), pair);
}

// Text reads as the strict UTF-8 conversion reads it, whichever way it is converted (ASCII
// directly, short text through the pool, long text at once), and bad UTF-8 still fails.
TEST_F(BoxCodecTest, TextReadsAsStrictUtf8) {
  const auto utf8 = [](const char* s) { return QByteArray(s); };
  // The bytes with a nul need an explicit length, because utf8() stops at the first zero. Some
  // literals are split in two because a hex escape takes in all hex digits that follow: "\xaf"
  // directly followed by "a" would be read as one escape.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"ascii", utf8("p123-t0-o1")},
      {"ascii of a word's length", utf8("abcdefgh")},
      {"ascii past the pool's length", utf8("https://img.test/p123456789012345678.png")},
      {"control bytes and nul", QByteArray("a\0\t\x1f\x7f", 5)},
      {"latin-1", utf8("caf\xc3\xa9")},
      {"latin-1 at the end of a word", utf8("abcdefg\xc3\xa9")},
      {"vietnamese", utf8("C\xc3\xa0 ph\xc3\xaa s\xe1\xbb\xaf"
                          "a \xc4\x91\xc3\xa1")},
      {"emoji", utf8("\xf0\x9f\x8d\xb5 tea")},
      {"long, non-ascii at the end", QByteArray(40, 'a') + utf8("\xc4\x91")},
      {"byte-order mark first", utf8("\xef\xbb\xbf"
                                     "abc")},
      {"noncharacters", utf8("\xef\xbf\xbe\xef\xbf\xbf\xf4\x8f\xbf\xbf")},
      {"invalid", utf8("\xc3\x28")},
      {"invalid after ascii", utf8("abcdefghij\xff")},
      {"long, invalid", QByteArray(40, 'a') + utf8("\xc0\xaf")},
      {"cut-off sequence", utf8("ab\xe1\xbb")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray data = fromHex("04");
    const uint32_t n = uint32_t(c.bytes.size());
    // Writes the length with the least significant byte first, so the 42 bytes of the long
    // non-ASCII text give 2a 00 00 00.
    for (int i = 0; i < 4; ++i) data += char(n >> (8 * i));
    data += c.bytes;
    // The expected result comes from the strict conversion itself, and no value means the bytes
    // are invalid. The table therefore needs no expected text, and the two conversions cannot
    // drift apart unnoticed.
    const std::optional<QString> strict = decodeUtf8Strict(c.bytes);
    // Twice: the second read of a short text comes from the pool.
    for (int read = 0; read < 2; ++read) {
      BoxReader r(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()),
                  registry);
      if (!strict) {
        EXPECT_THROW(r.readValue(), BoxError);
        continue;
      }
      const BoxValue v = r.readValue();
      ASSERT_NE(v.asString(), nullptr);
      EXPECT_EQ(*v.asString(), *strict);
      EXPECT_EQ(v.asString()->size(), strict->size());
    }
  }
}

TEST_F(BoxCodecTest, DeepNestingIsRefusedNotOverflowed) {
  // Builds 100000 lists, each holding only the next, around a single null. The bytes are well
  // formed, so the depth limit alone stops the read; a reader recursing once per list without it
  // could exhaust the stack.
  QByteArray data;
  for (int i = 0; i < 100000; ++i) data += fromHex("0a01000000");
  data += fromHex("00");
  BoxReader r(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), registry);
  EXPECT_THROW(r.readValue(), BoxError);
}

// A record that uses the field writers the test records leave out.
struct Note {
  std::vector<std::optional<QString>> lines;
  std::optional<Part> part;
  bool operator==(const Note&) const = default;
};

class NoteAdapter : public RecordAdapter<Note> {
 public:
  // Id 3 gives tag 0x23, which the bad-bytes test uses as a tag without an adapter. Registering
  // this adapter in the shared setup would break that test.
  uint8_t typeId() const override { return 3; }
  void write(const Note& n, BoxWriter& w) const override {
    // The count must equal the number of fields written below. The reader takes that many index
    // and value pairs, so a wrong count would put it out of step with whatever follows the record.
    w.writeByte(4);
    w.writeNullableStrings(0, n.lines);
    w.writeRecord(1, n.part);
    w.writeRecords(2, std::optional<std::vector<Part>>());
    // The map holds a list that holds a null, so a Note nests several levels deep even when its
    // own members are empty. That makes the depth the writer counts inside a record matter.
    w.writeField(3, BoxValue::map({{BoxValue::string("k"), BoxValue::list({BoxValue()})}}));
  }
  Note read(BoxReader& r) const override {
    // Takes in all four fields, although only 0 and 1 are used below. Fields 2 and 3 still have to
    // be consumed so that the reader ends at the record's last byte.
    RecordFields f = RecordFields::read(r);
    return Note{f.nullableStrings(0).value_or(std::vector<std::optional<QString>>()),
                f.record<Part>(1)};
  }
};

// Whether the reader takes these bytes as one whole value.
bool readable(const QByteArray& data, const AdapterRegistry& registry) {
  try {
    BoxReader r(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), registry);
    r.readValue();
    // A valid value followed by spare bytes does not count as readable.
    return r.remaining() == 0;
  } catch (const BoxError&) {
    return false;
  }
}

// The writer's bytes, or none when it refuses the value.
std::optional<QByteArray> written(const BoxValue& value, const AdapterRegistry& registry) {
  try {
    BoxWriter w(registry);
    w.writeValue(value);
    return bytes(w.bytes());
  } catch (const BoxError&) {
    return std::nullopt;
  }
}

TEST_F(BoxCodecTest, WriterRefusesExactlyTheNestingTheReaderRefuses) {
  // Needed before the table is used, since Note values can be neither written nor read without it.
  registry.registerAdapter(std::make_shared<NoteAdapter>());
  const struct {
    const char* name;
    BoxValue inner;
  } cases[] = {
      {"null", BoxValue()},
      {"text list", BoxValue::stringList({"a"})},
      {"map", BoxValue::map({{BoxValue::list({BoxValue::integer(1)}), BoxValue::boolean(true)}})},
      {"record with records and an enum", BoxValue::of(item("x"))},
      {"record with nullable texts and absent records",
       BoxValue::of(Note{{QString("a"), std::nullopt}, std::nullopt})},
      {"record holding a record", BoxValue::of(Note{{}, Part{QString("p"), 1.5}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The inner value must be writable on its own; its bytes are the core around which the nested
    // input is built by hand.
    const QByteArray innerBytes = *written(c.inner, registry);
    bool accepted = false, refused = false;
    BoxValue value = c.inner;
    QByteArray wrapped = innerBytes;
    // Starts with no list around the value and adds one per round. The bytes are built apart from
    // the writer, so the reader can be asked about depths at which the writer gives no output.
    for (int lists = 0; lists <= kMaxBoxValueDepth; ++lists) {
      SCOPED_TRACE(lists);
      const std::optional<QByteArray> out = written(value, registry);
      EXPECT_EQ(out.has_value(), readable(wrapped, registry));
      if (out) {
        EXPECT_EQ(*out, wrapped);
      }
      (out ? accepted : refused) = true;
      // The value and its bytes grow in step: 0a01000000 is the header of a list with one element,
      // placed in front of what is there. If only one of them were wrapped, the next round would
      // compare different depths.
      value = BoxValue::list({value});
      wrapped.prepend(fromHex("0a01000000"));
    }
    // The loop must have seen both outcomes. If the limit were never reached, the two sides would
    // agree in each round and the boundary would go untested.
    EXPECT_TRUE(accepted && refused);
  }
}

TEST_F(BoxCodecTest, WriterRefusesDatesBeyondTheCalendarAsTheReaderDoes) {
  const int64_t limits[] = {kMaxBoxDateTimeMs,  kMaxBoxDateTimeMs + 1,
                            -kMaxBoxDateTimeMs, -kMaxBoxDateTimeMs - 1,
                            INT64_MAX,          INT64_MIN};
  for (const int64_t ms : limits) {
    SCOPED_TRACE(ms);
    // Puts the date together from single writes, which goes around the range check in
    // writeValue(). That yields bytes for dates the writer refuses, so the reader can be tested on
    // them.
    BoxWriter raw(registry);
    raw.writeByte(box_tag::dateTime);
    raw.writeDouble(static_cast<double>(ms));
    raw.writeByte(1);
    // The limit itself is allowed on both sides and one millisecond beyond it is not.
    const bool inRange = ms >= -kMaxBoxDateTimeMs && ms <= kMaxBoxDateTimeMs;
    EXPECT_EQ(readable(bytes(raw.bytes()), registry), inRange);
    const std::optional<QByteArray> out = written(BoxValue::dateTime({ms, true}), registry);
    EXPECT_EQ(out.has_value(), inRange);
    if (out) {
      EXPECT_EQ(*out, bytes(raw.bytes()));
    }

    // The same through a record field.
    Item record = item("x");
    record.updatedAt = BoxDateTime{ms, false};
    // Here the date is a local one, so the range holds whatever the UTC flag says, and a refused
    // field makes the whole record fail to write.
    EXPECT_EQ(written(BoxValue::of(record), registry).has_value(), inRange);
  }
}

TEST_F(BoxCodecTest, ValueWithoutAdapterCannotBeWritten) {
  struct Unregistered {
    bool operator==(const Unregistered&) const = default;
  };
  BoxWriter w(registry);
  // A type without an adapter has no type id and so no tag to write; the writer must throw rather
  // than leave a value out.
  EXPECT_THROW(w.writeValue(BoxValue::of(Unregistered{})), BoxError);
}

TEST(BoxAdapterRegistry, RefusesTakenIdsAndIdsOutOfRange) {
  AdapterRegistry registry;
  registry.registerAdapter(std::make_shared<ShadeAdapter>());
  EXPECT_EQ(registry.byId(2)->typeId(), 2);
  // Both lookups must lead to the same adapter, because writing starts from the C++ type and
  // reading from the id. An unused id gives null, as the next check shows.
  EXPECT_EQ(registry.byType(typeid(Shade)), registry.byId(2));
  EXPECT_EQ(registry.byId(0), nullptr);

  try {
    registry.registerAdapter(std::make_shared<ShadeAdapter>());
    FAIL() << "a second adapter under id 2 was accepted";
  } catch (const BoxError& e) {
    // The name in brackets belongs to id 2 in the box format, not to the C++ type Shade that the
    // test registers under it.
    EXPECT_EQ(e.message(), "There is already an adapter for type id 2 (ItemVisibilityEnum)");
  }
  class OutOfRange : public EnumAdapter<int> {
   public:
    // The last fixed id is 44, so 45 is the smallest id that must be refused.
    uint8_t typeId() const override { return 45; }
    uint8_t toByte(int v) const override { return uint8_t(v); }
    int fromByte(uint8_t b) const override { return b; }
  };
  EXPECT_THROW(registry.registerAdapter(std::make_shared<OutOfRange>()), BoxError);
  // Equality and hash go by the adapter, not the object: two separate instances are equal, and the
  // hash is that of the type id.
  EXPECT_TRUE(ShadeAdapter() == ShadeAdapter());
  EXPECT_FALSE(ShadeAdapter() == PartAdapter());
  EXPECT_EQ(ShadeAdapter().hash(), std::hash<int>()(2));
}

// These numbers are part of the stored format, since a record's tag is 32 plus its id. Renumbering
// one would make existing boxes decode as another type. An id outside the table gives an empty
// name.
TEST(BoxTypeIds, TableNamesTheFixedIds) {
  EXPECT_EQ(boxTypeName(0), "Product");
  EXPECT_EQ(boxTypeName(static_cast<uint8_t>(BoxTypeId::POSPrinterDevice)), "POSPrinterDevice");
  EXPECT_EQ(static_cast<int>(BoxTypeId::TableShapeEnum), 44);
  EXPECT_EQ(boxTypeName(30), "Category");
  EXPECT_EQ(boxTypeName(45), "");
}

// --- frames ---

TEST_F(BoxCodecTest, FramesHaveTheirExactBytes) {
  // text key of 3 bytes, value true: 4 + 1 + 1 + 3 + 2 + 4 = 15 bytes
  const BoxValue yes = BoxValue::boolean(true);
  // The leading length counts the whole frame, itself and the checksum included. The next byte is
  // the key type: 01 is text with a one-byte length, 00 an integer of four bytes. A null value
  // pointer makes a deletion, which carries no value bytes at all.
  const QByteArray frame = bytes(encodeBoxFrame(BoxKey("abc"), &yes, registry));
  EXPECT_EQ(frame.toHex(), QByteArray("0f000000"
                                      "01"
                                      "03"
                                      "616263"
                                      "0301"
                                      "694b5afb"));
  // deletion of integer key 5: 4 + 1 + 4 + 4 = 13 bytes
  const QByteArray deletion = bytes(encodeBoxFrame(BoxKey(5u), nullptr, registry));
  EXPECT_EQ(deletion.toHex(), QByteArray("0d000000"
                                         "00"
                                         "05000000"
                                         "cb039820"));
}

TEST_F(BoxCodecTest, ChecksumIsZlibCrc32OverTheFrame) {
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // 0xCBF43926 is the well-known CRC-32 result for the digits 1 to 9, so this fixes the variant
  // without relying on zlib.
  EXPECT_EQ(boxCrc32(check, sizeof check), 0xCBF43926u);
  const BoxValue v = BoxValue::of(item("p"));
  const std::string frame = encodeBoxFrame(BoxKey("shop-1"), &v, registry);
  const auto* p = reinterpret_cast<const uint8_t*>(frame.data());
  // Covers everything except the last four bytes, which hold the checksum itself. The length field
  // is included, so damage to it is noticed too.
  const uLong z = crc32(crc32(0L, Z_NULL, 0), p, uInt(frame.size() - 4));
  // The casts come before the shifts because a byte is promoted to a signed int, and shifting 0x80
  // or more left by 24 would not fit in one.
  const uint32_t stored = uint32_t(p[frame.size() - 4]) | uint32_t(p[frame.size() - 3]) << 8 |
                          uint32_t(p[frame.size() - 2]) << 16 | uint32_t(p[frame.size() - 1]) << 24;
  EXPECT_EQ(stored, static_cast<uint32_t>(z));
}

TEST_F(BoxCodecTest, TextKeysAreLimitedTo255BytesNeverTruncated) {
  const BoxValue v = BoxValue::integer(1);
  const QString fits = QString(85, QChar(0x1EA1));  // "ạ" is 3 bytes: 255 bytes
  // Adds up to 274 bytes: length, key type, key length, key, nine bytes for the integer's tag and
  // double, and checksum. The key length is a single byte, which is why 255 is the most it can
  // state.
  EXPECT_EQ(encodeBoxFrame(BoxKey(fits), &v, registry).size(), 4u + 1 + 1 + 255 + 9 + 4);
  try {
    encodeBoxFrame(BoxKey(fits + "a"), &v, registry);
    FAIL() << "a 256-byte key was accepted";
  } catch (const BoxError& e) {
    EXPECT_EQ(e.message(), "Key is 256 bytes long; at most 255 bytes of UTF-8 are allowed");
  }
}

TEST_F(BoxCodecTest, TextKeysWithALoneSurrogateAreRefused) {
  const BoxValue v = BoxValue::integer(1);
  const QChar high(0xD83D), low(0xDE00);  // the two halves of "😀"
  // Three ways for a half to stand alone: a high one at the end, a low one at the start, and both
  // present but separated by a letter. UTF-8 has no form for any of them.
  const QString lone[] = {QString("a") + high, QString(low) + "b", QString(high) + "x" + low};
  for (const QString& key : lone) {
    try {
      encodeBoxFrame(BoxKey(key), &v, registry);
      // Records the failure without leaving the test, so the remaining keys are still tried;
      // FAIL() would return here.
      ADD_FAILURE() << "a key with a lone surrogate was accepted";
    } catch (const BoxError& e) {
      EXPECT_EQ(e.message(), "Key is not valid text: it holds a lone UTF-16 surrogate");
    }
  }
  const std::string frame = encodeBoxFrame(BoxKey(QString(high) + low), &v, registry);
  // Skips the four length bytes and checks the key type, the length 4 and the bytes of the joined
  // pair, so a proper pair is still accepted.
  EXPECT_EQ(bytes(frame).mid(4, 6), fromHex("0104f09f9880"));
}

TEST(BoxKeyOrder, IntegersFirstThenTextsByUtf16Units) {
  std::vector<BoxKey> keys = {BoxKey("b"), BoxKey(QString::fromUtf8("😀")),
                              BoxKey(10u), BoxKey(QString::fromUtf8("\xef\xbd\xa1")),
                              BoxKey(2u),  BoxKey("a")};
  // The two non-ASCII keys tell the orders apart: compared as UTF-8, the emoji's leading f0 would
  // come after ef and reverse them.
  std::sort(keys.begin(), keys.end());
  // U+1F600 is the surrogate pair D83D DE00, which sorts before U+FF61 by code units.
  const std::vector<BoxKey> expected = {BoxKey(2u),
                                        BoxKey(10u),
                                        BoxKey("a"),
                                        BoxKey("b"),
                                        BoxKey(QString::fromUtf8("😀")),
                                        BoxKey(QString::fromUtf8("\xef\xbd\xa1"))};
  EXPECT_EQ(keys, expected);
}

TEST_F(BoxCodecTest, ScanStopsAtTheFirstBadFrameAndRejectsCheckedGarbage) {
  const BoxValue one = BoxValue::integer(1);
  const std::string a = encodeBoxFrame(BoxKey("a"), &one, registry);
  const std::string b = encodeBoxFrame(BoxKey(7u), &one, registry);
  // Two whole frames and the first five bytes of a third, as an interrupted write could leave
  // them. The frames take 20 and 22 bytes, so the second starts at 20 and the valid part ends at
  // 42; the torn rest is left out without an error.
  std::string file = a + b + b.substr(0, 5);
  BoxScan scan =
      scanBoxFrames(reinterpret_cast<const uint8_t*>(file.data()), file.size(), registry);
  ASSERT_EQ(scan.frames.size(), 2u);
  EXPECT_EQ(scan.validEnd, a.size() + b.size());
  EXPECT_EQ(scan.frames[1].key, BoxKey(7u));
  EXPECT_EQ(scan.frames[1].offset, a.size());

  // A frame with a good checksum but an unknown key type is bad data, not a torn tail.
  std::string bad("\x0e\x00\x00\x00\x02\x05\x00\x00\x00\x00", 10);
  // The ten bytes state a length of 14, which these ten and the checksum make up exactly. Length
  // and checksum are therefore both right, and only the key type 2, neither integer nor text, is
  // wrong.
  const uint32_t crc = boxCrc32(reinterpret_cast<const uint8_t*>(bad.data()), bad.size());
  for (int i = 0; i < 4; ++i) bad.push_back(char(crc >> (8 * i)));
  // The good frame in front does not rescue the file: the scan throws instead of returning the
  // frames before the bad one, so such data is not mistaken for a torn end.
  file = a + bad;
  EXPECT_THROW(scanBoxFrames(reinterpret_cast<const uint8_t*>(file.data()), file.size(), registry),
               BoxError);
}

}  // namespace
