/*
 * Pins the message and method codecs to exact bytes in both directions, then feeds the decoder
 * input that is truncated, announces too much, nests too deeply or repeats map keys. Small helpers
 * assemble the byte strings, and rawMap writes pairs without building a map, so that repeated keys
 * reach the decoder. Malformed input has to end in CodecError. Two tests also bound the cost of
 * decoding: one by CPU time for a large map, the other by running the decode in a child process
 * under an address-space limit.
 */
#include "platform/standard_codec.h"
#include "tests/support/thread_cpu_time.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <string>

namespace platform {
namespace {

// Takes ints so that the tables can mix numbers and character literals without casts; each value
// is cut to its low eight bits.
Bytes hex(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Copies the string's bytes, not its characters, so the sizes beside it in the tables count UTF-8
// bytes: "Bàn" has three letters and a size of 4.
Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(StandardMessageCodec, EncodesEveryTypeExactly) {
  // bytes is both the expected encoding and the input to decode, so each row fixes the two
  // directions at once.
  struct Case {
    const char* name;
    EncodableValue value;
    Bytes bytes;
  };
  // Numbers go low byte first, so int32 -2 is FE FF FF FF. A lone int32 or int64 follows its type
  // byte directly, while floats and typed lists are padded to a multiple of their element size. In
  // the float64 list the type is at offset 0 and the count at 1, then six zero bytes lead to the
  // first element at 8.
  const std::vector<Case> cases = {
      {"null", EncodableValue(), hex({0x00})},
      {"true", EncodableValue(true), hex({0x01})},
      {"false", EncodableValue(false), hex({0x02})},
      {"int32", EncodableValue(int32_t{1}), hex({0x03, 0x01, 0x00, 0x00, 0x00})},
      {"int32 negative", EncodableValue(int32_t{-2}), hex({0x03, 0xFE, 0xFF, 0xFF, 0xFF})},
      {"int64", EncodableValue(int64_t{0x0102030405060708}),
       hex({0x04, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01})},
      // type byte, 7 bytes padding to offset 8, then the double
      {"float64", EncodableValue(1.0),
       hex({0x06, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F})},
      {"string", EncodableValue("name"), cat({hex({0x07, 0x04}), text("name")})},
      {"utf8 string", EncodableValue("Bàn"), cat({hex({0x07, 0x04}), text("Bàn")})},
      {"bytes", EncodableValue(std::vector<uint8_t>{1, 2, 3}), hex({0x08, 0x03, 1, 2, 3})},
      // type, size, pad to 4, elements
      {"int32 list", EncodableValue(std::vector<int32_t>{1, -1}),
       hex({0x09, 0x02, 0, 0, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"int64 list", EncodableValue(std::vector<int64_t>{2}),
       hex({0x0A, 0x01, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0})},
      {"float64 list", EncodableValue(std::vector<double>{1.0}),
       hex({0x0B, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"float32 list", EncodableValue(std::vector<float>{1.0f}),
       hex({0x0E, 0x01, 0, 0, 0x00, 0x00, 0x80, 0x3F})},
      {"empty list", EncodableValue(EncodableList{}), hex({0x0C, 0x00})},
      {"list", EncodableValue(EncodableList{EncodableValue(true), EncodableValue()}),
       hex({0x0C, 0x02, 0x01, 0x00})},
      {"map", EncodableValue(EncodableMap{{EncodableValue("a"), EncodableValue(false)}}),
       cat({hex({0x0D, 0x01, 0x07, 0x01}), text("a"), hex({0x02})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StandardMessageCodec::encode(c.value), c.bytes);
    // The comparison also covers the stored type, so an int32 that came back as an int64 would
    // fail here.
    EXPECT_EQ(StandardMessageCodec::decode(c.bytes), c.value);
  }
}

TEST(StandardMessageCodec, AlignsFloatsFromTheStartOfTheMessage) {
  // A double after a one-byte-long prefix inside a list: list(2) + true at offset 2,
  // float type at offset 3, padding to 8, value at 8..15.
  EncodableValue value(EncodableList{EncodableValue(true), EncodableValue(2.5)});
  Bytes bytes = StandardMessageCodec::encode(value);
  // Stops the test on a wrong size, since the reads below go up to offset 15.
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes[3], 0x06);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(bytes[i], 0) << i;
  double d;
  // The eight bytes are copied in the machine's own order, which matches the message on a
  // little-endian host.
  std::memcpy(&d, bytes.data() + 8, 8);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(StandardMessageCodec::decode(bytes), value);

  // Already aligned: no padding.
  Bytes inner = StandardMessageCodec::encode(EncodableValue(
      EncodableList{EncodableValue(int32_t{0}), EncodableValue(int32_t{0}), EncodableValue(1.0)}));
  // 0C 02? no: list of 3 -> 0C 03, int32 5 bytes at 2..6, int32 at 7..11, float type at 12,
  // pad 13..15, value 16..23
  EXPECT_EQ(inner.size(), 24u);
  // The header takes 2 bytes and the two int32 values 5 each, so the float type lands at 2 + 5 + 5
  // = 12.
  EXPECT_EQ(inner[12], 0x06);
}

// Covers both sides of each change in the size format. Up to 253 the size is a single byte; 254 is
// itself the marker for a 16-bit size and 255 the marker for a 32-bit one, so a size of 254
// already needs the longer form. 300 is 0x012C and becomes FE 2C 01; 70000 is 0x11170 and becomes
// FF 70 11 01 00.
TEST(StandardMessageCodec, SizeBoundaries) {
  struct Case {
    size_t size;
    Bytes prefix;
  };
  const std::vector<Case> cases = {
      {253, hex({0x08, 0xFD})},
      {254, hex({0x08, 0xFE, 0xFE, 0x00})},
      {300, hex({0x08, 0xFE, 0x2C, 0x01})},
      {65535, hex({0x08, 0xFE, 0xFF, 0xFF})},
      {65536, hex({0x08, 0xFF, 0x00, 0x00, 0x01, 0x00})},
      {70000, hex({0x08, 0xFF, 0x70, 0x11, 0x01, 0x00})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<uint8_t> data(c.size, 0xAB);
    Bytes bytes = StandardMessageCodec::encode(EncodableValue(data));
    // Has to hold before the prefix is compared, because std::equal reads prefix.size() bytes from
    // the message without checking its end.
    ASSERT_EQ(bytes.size(), c.prefix.size() + c.size);
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin()));
    EXPECT_EQ(StandardMessageCodec::decode(bytes), EncodableValue(data));
  }
}

// A call is the method name and the arguments as two values in a row. A success envelope is 00 and
// the result; an error envelope is 01 followed by code, message and details.
TEST(StandardMethodCodec, ByteExamples) {
  EXPECT_EQ(StandardMethodCodec::encodeMethodCall(
                {"connectPrinter",
                 EncodableValue(EncodableMap{{EncodableValue("name"), EncodableValue("POS-80")}})}),
            cat({hex({0x07, 0x0E}), text("connectPrinter"), hex({0x0D, 0x01, 0x07, 0x04}),
                 text("name"), hex({0x07, 0x06}), text("POS-80")}));
  EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"getUsbDevices", EncodableValue()}),
            cat({hex({0x07, 0x0D}), text("getUsbDevices"), hex({0x00})}));
  EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(int32_t{1})),
            hex({0x00, 0x03, 0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(false)), hex({0x00, 0x02}));
  EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(EncodableList{})),
            hex({0x00, 0x0C, 0x00}));
  EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope("E", std::string("m"), EncodableValue()),
            cat({hex({0x01, 0x07, 0x01}), text("E"), hex({0x07, 0x01}), text("m"), hex({0x00})}));
}

TEST(StandardMethodCodec, RoundTripsCallsAndEnvelopes) {
  MethodCall call{"printBytes",
                  EncodableValue(EncodableMap{{EncodableValue("name"), EncodableValue("Máy in")},
                                              {EncodableValue("bytes"),
                                               EncodableValue(std::vector<uint8_t>{0x1B, 0x40})}})};
  EXPECT_EQ(StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call)),
            call);

  // The second response has no message at all, and it must come back that way rather than as an
  // empty text.
  const std::vector<MethodResponse> responses = {
      MethodResponse::success(EncodableValue(int32_t{0})),
      MethodResponse::error("code", std::nullopt, EncodableValue()),
      MethodResponse::error("code", std::string("message"), EncodableValue(int64_t{7})),
      MethodResponse::notImplemented(),
  };
  for (const auto& r : responses) {
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeResponse(r)), r);
  }
  // Not implemented is a reply of zero bytes, which cannot be confused with an envelope because
  // those begin with 00 or 01.
  EXPECT_EQ(StandardMethodCodec::encodeResponse(MethodResponse::notImplemented()), Bytes{});
}

TEST(StandardMessageCodec, MalformedInputIsAnErrorNeverACrash) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Several rows announce far more than they hold: the bytes row claims 0x7FFFFFFF bytes with two
  // present, and the int64 list claims 0x1FFFFFFF elements, or 0xFFFFFFF8 bytes. The last row is a
  // complete null with one byte left over, so a decode must also use up the whole message.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"unknown type", hex({0x05})},
      {"unknown type 15", hex({0x0F})},
      {"truncated int32", hex({0x03, 0x01, 0x00})},
      {"truncated int64", hex({0x04, 0x01})},
      {"truncated float padding", hex({0x06, 0x00})},
      {"string beyond the end", hex({0x07, 0x05, 'a', 'b'})},
      {"bytes size beyond the end", hex({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2})},
      {"truncated 16-bit size", hex({0x08, 0xFE, 0x01})},
      {"int64 list beyond the end", hex({0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0, 0})},
      {"list count beyond the end", hex({0x0C, 0xFE, 0xFF, 0xFF, 0x00})},
      {"map missing value", hex({0x0D, 0x01, 0x00})},
      {"map key not decodable", hex({0x0D, 0x01, 0x05, 0x00})},
      {"trailing bytes", hex({0x00, 0x00})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(StandardMessageCodec::decode(c.bytes), CodecError);
  }
  // Deeply nested lists are refused instead of exhausting the stack.
  Bytes deep;
  // Each pair of bytes is a list of one element and the final null closes the innermost, so every
  // count is true and depth is the sole reason to refuse the message.
  for (int i = 0; i < 100000; ++i) {
    deep.push_back(0x0C);
    deep.push_back(0x01);
  }
  deep.push_back(0x00);
  EXPECT_THROW(StandardMessageCodec::decode(deep), CodecError);
}

// In order: a method name that is an int32, a name shorter than announced, an envelope whose first
// byte is neither 00 nor 01, an error code that is an int32, and a success envelope without a
// result.
TEST(StandardMethodCodec, MalformedCallsAndEnvelopes) {
  EXPECT_THROW(StandardMethodCodec::decodeMethodCall(hex({0x03, 1, 0, 0, 0, 0x00})), CodecError);
  EXPECT_THROW(StandardMethodCodec::decodeMethodCall(hex({0x07, 0x03, 'a'})), CodecError);
  EXPECT_THROW(StandardMethodCodec::decodeEnvelope(hex({0x02, 0x00})), CodecError);
  EXPECT_THROW(StandardMethodCodec::decodeEnvelope(hex({0x01, 0x03, 1, 0, 0, 0, 0x00, 0x00})),
               CodecError);
  EXPECT_THROW(StandardMethodCodec::decodeEnvelope(hex({0x00})), CodecError);
}

// A map message with the given pairs as they are, repeated keys included.
Bytes rawMap(const std::vector<EncodableMap::Entry>& entries) {
  // Writes through the codec's own primitives, because EncodableMap::set would merge the repeated
  // keys before they reached the message.
  Bytes out{StandardMessageCodec::kMap};
  StandardMessageCodec::writeSize(out, entries.size());
  for (const auto& [key, value] : entries) {
    StandardMessageCodec::writeValue(out, key);
    StandardMessageCodec::writeValue(out, value);
  }
  return out;
}

// The expected map comes from calling set with the same pairs in the same order, so the decoder
// has to merge just as set does. For the text keys a:1, b:1, a:3 that gives a:3, b:1, with a still
// in first place.
TEST(StandardMessageCodec, RepeatedMapKeysKeepTheirFirstPlaceAndTheirLastValue) {
  // one32 and one64 hold the same number in different types and must stay different keys, also
  // when they sit inside a key that is a map.
  const EncodableValue a("a"), b("b"), one32(int32_t{1}), one64(int64_t{1});
  const EncodableValue list12(EncodableList{one32, EncodableValue(int32_t{2})});
  const EncodableValue list1(EncodableList{one32});
  const EncodableValue mapKey(EncodableMap{{a, one32}});
  const EncodableValue otherMapKey(EncodableMap{{a, one64}});
  const struct {
    const char* name;
    std::vector<EncodableMap::Entry> entries;
  } cases[] = {
      {"text keys", {{a, one32}, {b, one32}, {a, EncodableValue(int32_t{3})}}},
      {"int32 and int64 are different keys", {{one32, a}, {one64, b}, {one32, b}}},
      {"zero and minus zero are one key", {{EncodableValue(0.0), a}, {EncodableValue(-0.0), b}}},
      {"list keys",
       {{list12, a},
        {list1, a},
        {EncodableValue(EncodableList{one32, EncodableValue(int32_t{2})}), b}}},
      {"map keys", {{mapKey, a}, {otherMapKey, a}, {EncodableValue(EncodableMap{{a, one32}}), b}}},
      {"typed list keys",
       {{EncodableValue(std::vector<int64_t>{1, 2}), a},
        {EncodableValue(std::vector<int64_t>{1}), a},
        {EncodableValue(std::vector<int64_t>{1, 2}), b}}},
      {"null and booleans",
       {{EncodableValue(), a}, {EncodableValue(true), a}, {EncodableValue(), b}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EncodableMap bySet;
    for (const auto& [key, value] : c.entries) bySet.set(key, value);
    const EncodableValue decoded = StandardMessageCodec::decode(rawMap(c.entries));
    // The next line dereferences this pointer, so a result that is not a map has to stop the test
    // here.
    ASSERT_NE(decoded.get<EncodableMap>(), nullptr);
    EXPECT_EQ(*decoded.get<EncodableMap>(), bySet);
    EXPECT_LT(bySet.size(), c.entries.size());  // every case repeats a key
  }

  // NaN equals nothing, itself included: every NaN key stays a pair of its own.
  const double nan = std::nan("");
  // The last two keys are lists holding a NaN. Lists compare element by element, so such a list is
  // not equal to itself either, and all four pairs must survive.
  const EncodableValue decoded =
      StandardMessageCodec::decode(rawMap({{EncodableValue(nan), a},
                                           {EncodableValue(nan), b},
                                           {EncodableValue(std::vector<double>{nan}), a},
                                           {EncodableValue(std::vector<double>{nan}), b}}));
  const EncodableMap& map = *decoded.get<EncodableMap>();
  ASSERT_EQ(map.size(), 4u);
  // The second pair still carries its own value, so it was neither merged into the first nor
  // dropped.
  EXPECT_EQ((map.begin() + 1)->second, b);
}

TEST(StandardMessageCodec, ALargeMapDecodesInLinearTime) {
  constexpr int32_t kKeys = 100000;
  EncodableMap source;
  std::vector<EncodableMap::Entry> entries;
  entries.reserve(kKeys);
  for (int32_t i = 0; i < kKeys; ++i)
    entries.emplace_back(EncodableValue("key-" + std::to_string(i)), EncodableValue(i));
  const Bytes message = rawMap(entries);
  ASSERT_GT(message.size(), 600000u);

  // Sorting the keys takes about 1.5 s unoptimised on a busy machine; a decode that compared
  // each key with those before it would take minutes.
  const auto start = zelmora_test::threadCpuTime();
  const EncodableValue decoded = StandardMessageCodec::decode(message);
  // The bound is on thread CPU time rather than elapsed time, so waiting for a processor does not
  // count against the decode.
  EXPECT_LT(zelmora_test::threadCpuTime() - start, zelmora_test::cpuBound(std::chrono::seconds(6)));

  const EncodableMap& map = *decoded.get<EncodableMap>();
  ASSERT_EQ(map.size(), static_cast<size_t>(kKeys));
  EXPECT_EQ(map.begin()->first, EncodableValue("key-0"));
  EXPECT_EQ((map.end() - 1)->first, EncodableValue("key-99999"));
  // A key from the middle checks that merging left each number with its own key, not just at the
  // two ends.
  EXPECT_EQ(*map.find(std::string("key-54321")), EncodableValue(int32_t{54321}));
}

// 200 lists, each announcing as many elements as bytes follow its header, around 10 MB of
// nulls: a real message cannot hold that many elements at every level.
Bytes nestedListsClaimingTheRest() {
  constexpr size_t kLevels = 200;
  constexpr size_t kHeader = 6;  // type, 255, 32-bit count
  constexpr size_t kPayload = 10 * 1024 * 1024;
  Bytes out;
  out.reserve(kLevels * kHeader + kPayload);
  for (size_t level = 0; level < kLevels; ++level) {
    out.push_back(StandardMessageCodec::kList);
    out.push_back(255);
    // Level 0 announces 199 * 6 + 10485760 = 10486954 elements, exactly the bytes after its
    // header. At one byte per element each count looks possible on its own, so comparing a count
    // with the bytes left does not refuse it. Reserving at all 200 levels would ask for room for
    // about two billion elements.
    const auto count = static_cast<uint32_t>((kLevels - level - 1) * kHeader + kPayload);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(count >> (8 * i)));
  }
  out.resize(out.size() + kPayload, StandardMessageCodec::kNull);
  return out;
}

// Linux gives VmSize in kB, hence the factor 1024; stoul skips the blanks before the number and
// stops at the unit. Returns 0 when the line cannot be found.
size_t virtualMemoryBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  return 0;
}

// Exits 0 when the decode fails with the codec's error under the address-space limit.
[[noreturn]] void decodeUnderLimitAndExit(const Bytes& message, size_t limit) {
  const rlimit cap{limit, limit};
  // Lowers the hard limit as well, which an unprivileged process cannot raise again, so this must
  // run in a process that is about to end.
  setrlimit(RLIMIT_AS, &cap);
  try {
    StandardMessageCodec::decode(message);
  } catch (const CodecError&) {
    // _Exit runs no exit handlers or static destructors, so the status tells just how the decode
    // ended: 0 for the codec's error, 2 for bad_alloc and 3 for no exception.
    std::_Exit(0);
  } catch (const std::bad_alloc&) {
    std::_Exit(2);
  }
  std::_Exit(3);
}

TEST(StandardMessageCodec, NestedListCountsCannotReserveBeyondTheMessage) {
  const Bytes message = nestedListsClaimingTheRest();
  EXPECT_THROW(StandardMessageCodec::decode(message), CodecError);

  // Under a memory limit (1 GiB above what the process holds) the decode must still end in the
  // codec's own error, not in std::bad_alloc escaping to the caller.
  const size_t limit = virtualMemoryBytes() + (size_t{1} << 30);
  // If VmSize could not be read the limit would be exactly 1 GiB, unrelated to what the process
  // already holds, so the test stops here.
  ASSERT_GT(limit, size_t{1} << 30);
  // EXPECT_EXIT runs the call in a child process, which keeps the lowered limit away from the
  // tests that follow.
  EXPECT_EXIT(decodeUnderLimitAndExit(message, limit), ::testing::ExitedWithCode(0), "");

  // Counts that the bytes can just hold still decode, however deep the lists.
  EncodableValue nested(std::vector<uint8_t>(300));
  // Each round wraps the value in a map inside a list, so 100 rounds put it 200 containers deep. A
  // guard against false counts that is too strict would refuse this valid message.
  for (int32_t i = 0; i < 100; ++i)
    nested = EncodableValue(EncodableList{EncodableValue(),
                                          EncodableValue(EncodableMap{{EncodableValue(i), nested}}),
                                          EncodableValue("x")});
  EXPECT_EQ(StandardMessageCodec::decode(StandardMessageCodec::encode(nested)), nested);
}

}  // namespace
}  // namespace platform
