/*
 * Turns values, method calls and replies into bytes and back. Encoding appends to one growing
 * buffer through writeValue(), which calls itself for lists and maps; decoding walks the bytes
 * with a Reader, whose readValue() mirrors it. Padding is measured from the start of the whole
 * message, so both sides must begin at the same byte, including any envelope flag. The public
 * decode functions run inside guarded(), and they refuse bytes left over at the end.
 */
#include "platform/standard_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace platform {
namespace {

// writeRaw() and readRaw() copy numbers as they lie in memory, so the host's byte order is the
// message's byte order.
static_assert(std::endian::native == std::endian::little, "the codec assumes a little-endian host");

// Deep nesting would exhaust the stack while decoding hostile input.
constexpr int kMaxDepth = 256;
// Elements reserved up front for a list or map; a longer one grows as its elements arrive, so
// memory follows what the message really holds rather than what it announces.
constexpr size_t kMaxReserve = 4096;

template <typename T>
void writeRaw(Bytes& out, T v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}

// Pads with zeros up to the next multiple, counted from the start of out: with 5 bytes written and
// an alignment of 4, three zeros are added.
void align(Bytes& out, size_t alignment) {
  while (out.size() % alignment != 0) out.push_back(0);
}

// The padding comes after the size, not before it. A list of one int32_t at the start of a message
// has its type at 0, its size at 1, padding at 2 and 3, and the number at 4 to 7.
template <typename T>
void writeTypedList(Bytes& out, uint8_t type, const std::vector<T>& list) {
  out.push_back(type);
  StandardMessageCodec::writeSize(out, list.size());
  align(out, sizeof(T));
  // An empty list still gets its padding, which readTypedList() skips before it looks at the
  // count.
  if (!list.empty()) {
    const auto* p = reinterpret_cast<const uint8_t*>(list.data());
    out.insert(out.end(), p, p + list.size() * sizeof(T));
  }
}

// A cursor over bytes it does not own, which must outlive it. Each read checks the length first,
// so pos_ never passes size_; the subtractions in remaining() and need() rely on that.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t position() const { return pos_; }
  bool atEnd() const { return pos_ == size_; }
  size_t remaining() const { return size_ - pos_; }

  uint8_t readByte() {
    need(1);
    return data_[pos_++];
  }

  template <typename T>
  T readRaw() {
    need(sizeof(T));
    T v;
    // Copied rather than cast, because the position may not be aligned for T: integers are written
    // without padding.
    std::memcpy(&v, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }

  // Reverses writeSize(): a first byte below 254 is the size itself, 254 announces a two-byte size
  // and 255 a four-byte one.
  size_t readSize() {
    const uint8_t b = readByte();
    if (b < 254) return b;
    if (b == 254) return readRaw<uint16_t>();
    return readRaw<uint32_t>();
  }

  // Moves to the next multiple of the alignment, from 5 to 8 for an alignment of 4. The skipped
  // bytes are not checked to be zero.
  void skipAlignment(size_t alignment) {
    const size_t mod = pos_ % alignment;
    if (mod != 0) {
      need(alignment - mod);
      pos_ += alignment - mod;
    }
  }

  const uint8_t* take(size_t n) {
    need(n);
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  template <typename T>
  std::vector<T> readTypedList() {
    const size_t count = readSize();
    skipAlignment(sizeof(T));
    // Checked before the vector is allocated, and by division, since count * sizeof(T) could
    // overflow where size_t is 32 bits wide.
    if (count > remaining() / sizeof(T))
      throw CodecError("list size beyond the end of the message");
    std::vector<T> list(count);
    if (count) std::memcpy(list.data(), take(count * sizeof(T)), count * sizeof(T));
    return list;
  }

  // Reads one value of any type, calling itself for the elements of lists and maps. The outermost
  // value has depth 0, so depth 256 is still accepted and 257 is refused.
  EncodableValue readValue(int depth = 0) {
    if (depth > kMaxDepth) throw CodecError("message nested too deeply");
    const uint8_t type = readByte();
    switch (type) {
      case StandardMessageCodec::kNull:
        return EncodableValue();
      case StandardMessageCodec::kTrue:
        return EncodableValue(true);
      case StandardMessageCodec::kFalse:
        return EncodableValue(false);
      case StandardMessageCodec::kInt32:
        return EncodableValue(readRaw<int32_t>());
      case StandardMessageCodec::kInt64:
        return EncodableValue(readRaw<int64_t>());
      case StandardMessageCodec::kFloat64:
        // Only doubles are padded among the single numbers; int32_t and int64_t follow their type
        // byte directly. This must match writeValue().
        skipAlignment(8);
        return EncodableValue(readRaw<double>());
      case StandardMessageCodec::kString: {
        const size_t n = readSize();
        if (n > remaining()) throw CodecError("string size beyond the end of the message");
        const auto* p = take(n);
        return EncodableValue(std::string(reinterpret_cast<const char*>(p), n));
      }
      case StandardMessageCodec::kUint8List: {
        const size_t n = readSize();
        if (n > remaining()) throw CodecError("byte list size beyond the end of the message");
        const auto* p = take(n);
        return EncodableValue(std::vector<uint8_t>(p, p + n));
      }
      case StandardMessageCodec::kInt32List:
        return EncodableValue(readTypedList<int32_t>());
      case StandardMessageCodec::kInt64List:
        return EncodableValue(readTypedList<int64_t>());
      case StandardMessageCodec::kFloat64List:
        return EncodableValue(readTypedList<double>());
      case StandardMessageCodec::kFloat32List:
        return EncodableValue(readTypedList<float>());
      case StandardMessageCodec::kList: {
        const size_t n = readSize();
        claim(n, 1, "list size beyond the end of the message");
        EncodableList list;
        list.reserve(std::min(n, kMaxReserve));
        for (size_t i = 0; i < n; ++i) {
          // The element is about to be read, so its byte is no longer held back. With 10 bytes
          // left, a list of 3 promises 3, then releases 1. If its first element is a list with a
          // one-byte size, 8 bytes are left and 2 promised, so that list may announce at most 6
          // elements.
          release(1);
          list.push_back(readValue(depth + 1));
        }
        return EncodableValue(std::move(list));
      }
      case StandardMessageCodec::kMap: {
        const size_t n = readSize();
        claim(n, 2, "map size beyond the end of the message");
        std::vector<EncodableMap::Entry> entries;
        entries.reserve(std::min(n, kMaxReserve));
        for (size_t i = 0; i < n; ++i) {
          release(2);
          // Key and value are read in separate statements because the order in which function
          // arguments are evaluated is not fixed.
          EncodableValue key = readValue(depth + 1);
          EncodableValue value = readValue(depth + 1);
          entries.emplace_back(std::move(key), std::move(value));
        }
        // Repeated keys in a message are merged here: the first place stays and the last value
        // wins.
        return EncodableValue(EncodableMap::fromEntries(std::move(entries)));
      }
      default:
        // The type byte has already been consumed, hence the offset one back.
        throw CodecError("unknown type byte " + std::to_string(type) + " at offset " +
                         std::to_string(pos_ - 1));
    }
  }

 private:
  // Every value takes at least one byte (a map entry two), and the elements that the lists and
  // maps being read still expect must all fit in what is left. So a count is checked against
  // the bytes not yet promised to an enclosing list or map: nested lists that each announce the
  // rest of the message are refused at the second one.
  void claim(size_t count, size_t bytesEach, const char* error) {
    const size_t left = remaining();
    // Strings and typed lists are checked against all that is left, so they can use up promised
    // bytes. Testing promised_ first keeps the subtraction from wrapping, and dividing avoids an
    // overflow in count * bytesEach.
    if (promised_ > left || count > (left - promised_) / bytesEach) throw CodecError(error);
    promised_ += count * bytesEach;
  }
  void release(size_t bytes) { promised_ -= bytes; }

  void need(size_t n) const {
    // Written as a subtraction because pos_ + n could wrap for a huge n.
    if (n > size_ - pos_) throw CodecError("message truncated at offset " + std::to_string(pos_));
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  size_t promised_ = 0;  // bytes that announced, unread list and map elements need at least
};

// Every failure of a decode is the codec's own error, a message too large for memory included.
template <typename F>
auto guarded(F&& decode) -> decltype(decode()) {
  try {
    return decode();
  } catch (const std::bad_alloc&) {
    throw CodecError("message too large to decode");
  } catch (const std::length_error&) {
    throw CodecError("message too large to decode");
  }
}

}  // namespace

// Sizes up to 253 take one byte, since 254 and 255 are markers. 300 is 0x012C and becomes the
// three bytes 254, 0x2C, 0x01; 65536 is the first size to need five bytes.
void StandardMessageCodec::writeSize(Bytes& out, size_t size) {
  if (size < 254) {
    out.push_back(static_cast<uint8_t>(size));
  } else if (size <= 0xFFFF) {
    out.push_back(254);
    writeRaw<uint16_t>(out, static_cast<uint16_t>(size));
  } else {
    if (size > std::numeric_limits<uint32_t>::max()) throw CodecError("value too large to encode");
    out.push_back(255);
    writeRaw<uint32_t>(out, static_cast<uint32_t>(size));
  }
}

// Appends to out without clearing it, so several values can follow one another in a message. If it
// throws, out is left partly written.
void StandardMessageCodec::writeValue(Bytes& out, const EncodableValue& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out.push_back(kNull);
        } else if constexpr (std::is_same_v<T, bool>) {
          out.push_back(v ? kTrue : kFalse);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          out.push_back(kInt32);
          writeRaw(out, v);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          out.push_back(kInt64);
          writeRaw(out, v);
        } else if constexpr (std::is_same_v<T, double>) {
          out.push_back(kFloat64);
          // The type byte counts towards the padding: a lone double has its type at 0, zeros at 1
          // to 7 and the number at 8 to 15.
          align(out, 8);
          writeRaw(out, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.push_back(kString);
          writeSize(out, v.size());
          out.insert(out.end(), v.begin(), v.end());
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
          out.push_back(kUint8List);
          writeSize(out, v.size());
          out.insert(out.end(), v.begin(), v.end());
        } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
          writeTypedList(out, kInt32List, v);
        } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
          writeTypedList(out, kInt64List, v);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          writeTypedList(out, kFloat64List, v);
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          writeTypedList(out, kFloat32List, v);
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          out.push_back(kList);
          writeSize(out, v.size());
          for (const auto& item : v) writeValue(out, item);
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          out.push_back(kMap);
          writeSize(out, v.size());
          // Entries go out in the map's insertion order, each key directly before its value, as
          // readValue() expects.
          for (const auto& [key, item] : v) {
            writeValue(out, key);
            writeValue(out, item);
          }
        }
      },
      static_cast<const EncodableValueVariant&>(value));
}

Bytes StandardMessageCodec::encode(const EncodableValue& value) {
  Bytes out;
  writeValue(out, value);
  return out;
}

EncodableValue StandardMessageCodec::decode(const uint8_t* data, size_t size) {
  return guarded([&] {
    Reader reader(data, size);
    EncodableValue value = reader.readValue();
    // The input must be exactly one value; anything after it is an error rather than ignored.
    if (!reader.atEnd()) throw CodecError("trailing bytes after the value");
    return value;
  });
}

EncodableValue StandardMessageCodec::decode(const Bytes& bytes) {
  return decode(bytes.data(), bytes.size());
}

MethodResponse MethodResponse::success(EncodableValue value) {
  MethodResponse r;
  r.kind = Kind::success;
  r.result = std::move(value);
  return r;
}

MethodResponse MethodResponse::error(std::string code, std::optional<std::string> message,
                                     EncodableValue details) {
  MethodResponse r;
  r.kind = Kind::error;
  r.errorCode = std::move(code);
  r.errorMessage = std::move(message);
  r.errorDetails = std::move(details);
  return r;
}

MethodResponse MethodResponse::notImplemented() {
  return MethodResponse{};
}

// Two values back to back with no count or separator: the name, then the arguments. Null arguments
// are still written, as a single type byte.
Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  Bytes out;
  StandardMessageCodec::writeValue(out, EncodableValue(call.method));
  StandardMessageCodec::writeValue(out, call.arguments);
  return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const Bytes& bytes) {
  return guarded([&] {
    Reader reader(bytes.data(), bytes.size());
    EncodableValue name = reader.readValue();
    const auto* method = name.get<std::string>();
    if (!method) throw CodecError("method name is not a string");
    MethodCall call;
    call.method = *method;
    // A call without arguments may also leave them out entirely.
    if (!reader.atEnd()) call.arguments = reader.readValue();
    if (!reader.atEnd()) throw CodecError("trailing bytes after the method call");
    return call;
  });
}

Bytes StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& result) {
  // The flag byte 0 marks success and shifts the padding: a double result has its type at 1, zeros
  // at 2 to 7 and the number at 8. Even a null result is therefore never an empty message, which
  // would mean "not implemented".
  Bytes out{0};
  StandardMessageCodec::writeValue(out, result);
  return out;
}

Bytes StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                               const std::optional<std::string>& message,
                                               const EncodableValue& details) {
  // The flag byte 1 is followed by exactly three values. A missing message is written as null so
  // that the details keep their position.
  Bytes out{1};
  StandardMessageCodec::writeValue(out, EncodableValue(code));
  StandardMessageCodec::writeValue(out, message ? EncodableValue(*message) : EncodableValue());
  StandardMessageCodec::writeValue(out, details);
  return out;
}

Bytes StandardMethodCodec::encodeResponse(const MethodResponse& response) {
  switch (response.kind) {
    case MethodResponse::Kind::success:
      return encodeSuccessEnvelope(response.result);
    case MethodResponse::Kind::error:
      return encodeErrorEnvelope(response.errorCode, response.errorMessage, response.errorDetails);
    case MethodResponse::Kind::notImplemented:
      break;
  }
  return {};
}

namespace {

// Expects at least the flag byte; decodeEnvelope() deals with empty input beforehand.
MethodResponse decodeEnvelopeBody(const Bytes& bytes) {
  Reader reader(bytes.data(), bytes.size());
  const uint8_t flag = reader.readByte();
  if (flag == 0) {
    EncodableValue result = reader.readValue();
    if (!reader.atEnd()) throw CodecError("trailing bytes after the reply");
    return MethodResponse::success(std::move(result));
  }
  if (flag != 1) throw CodecError("unknown reply envelope " + std::to_string(flag));
  // All three values are read before their types are checked, so a truncated reply is reported as
  // such even when the code has the wrong type.
  EncodableValue code = reader.readValue();
  EncodableValue message = reader.readValue();
  EncodableValue details = reader.readValue();
  if (!reader.atEnd()) throw CodecError("trailing bytes after the error reply");
  const auto* codeText = code.get<std::string>();
  if (!codeText) throw CodecError("error code is not a string");
  std::optional<std::string> messageText;
  if (const auto* m = message.get<std::string>()) {
    // Null means that no message was given, which is not the same as an empty string; any other
    // type is refused.
    messageText = *m;
  } else if (!message.isNull()) {
    throw CodecError("error message is not a string");
  }
  return MethodResponse::error(*codeText, messageText, std::move(details));
}

}  // namespace

MethodResponse StandardMethodCodec::decodeEnvelope(const Bytes& bytes) {
  // Must come before the body is decoded, where reading the flag of an empty reply would throw
  // "message truncated" instead.
  if (bytes.empty()) return MethodResponse::notImplemented();
  return guarded([&] { return decodeEnvelopeBody(bytes); });
}

}  // namespace platform
