#include "platform/standard_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace platform {
namespace {

Bytes hex(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(StandardMessageCodec, EncodesEveryTypeExactly) {
  struct Case {
    const char* name;
    EncodableValue value;
    Bytes bytes;
  };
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
    EXPECT_EQ(StandardMessageCodec::decode(c.bytes), c.value);
  }
}

TEST(StandardMessageCodec, AlignsFloatsFromTheStartOfTheMessage) {
  // A double after a one-byte-long prefix inside a list: list(2) + true at offset 2,
  // float type at offset 3, padding to 8, value at 8..15.
  EncodableValue value(EncodableList{EncodableValue(true), EncodableValue(2.5)});
  Bytes bytes = StandardMessageCodec::encode(value);
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes[3], 0x06);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(bytes[i], 0) << i;
  double d;
  std::memcpy(&d, bytes.data() + 8, 8);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(StandardMessageCodec::decode(bytes), value);

  // Already aligned: no padding.
  Bytes inner = StandardMessageCodec::encode(EncodableValue(
      EncodableList{EncodableValue(int32_t{0}), EncodableValue(int32_t{0}), EncodableValue(1.0)}));
  // 0C 02? no: list of 3 -> 0C 03, int32 5 bytes at 2..6, int32 at 7..11, float type at 12,
  // pad 13..15, value 16..23
  EXPECT_EQ(inner.size(), 24u);
  EXPECT_EQ(inner[12], 0x06);
}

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
    ASSERT_EQ(bytes.size(), c.prefix.size() + c.size);
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin()));
    EXPECT_EQ(StandardMessageCodec::decode(bytes), EncodableValue(data));
  }
}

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

  const std::vector<MethodResponse> responses = {
      MethodResponse::success(EncodableValue(int32_t{0})),
      MethodResponse::error("code", std::nullopt, EncodableValue()),
      MethodResponse::error("code", std::string("message"), EncodableValue(int64_t{7})),
      MethodResponse::notImplemented(),
  };
  for (const auto& r : responses) {
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeResponse(r)), r);
  }
  EXPECT_EQ(StandardMethodCodec::encodeResponse(MethodResponse::notImplemented()), Bytes{});
}

TEST(StandardMessageCodec, MalformedInputIsAnErrorNeverACrash) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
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
  for (int i = 0; i < 100000; ++i) {
    deep.push_back(0x0C);
    deep.push_back(0x01);
  }
  deep.push_back(0x00);
  EXPECT_THROW(StandardMessageCodec::decode(deep), CodecError);
}

TEST(StandardMethodCodec, MalformedCallsAndEnvelopes) {
  EXPECT_THROW(StandardMethodCodec::decodeMethodCall(hex({0x03, 1, 0, 0, 0, 0x00})), CodecError);
  EXPECT_THROW(StandardMethodCodec::decodeMethodCall(hex({0x07, 0x03, 'a'})), CodecError);
  EXPECT_THROW(StandardMethodCodec::decodeEnvelope(hex({0x02, 0x00})), CodecError);
  EXPECT_THROW(StandardMethodCodec::decodeEnvelope(hex({0x01, 0x03, 1, 0, 0, 0, 0x00, 0x00})),
               CodecError);
  EXPECT_THROW(StandardMethodCodec::decodeEnvelope(hex({0x00})), CodecError);
}

}  // namespace
}  // namespace platform
