#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/encodable_value.h"
#include "platform/export.h"

namespace platform {

// Thrown for any buffer that is not a well-formed message; never reads out of bounds.
class PLATFORM_EXPORT CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;

// The standard binary message codec: one type byte, then the payload, little-endian.
class PLATFORM_EXPORT StandardMessageCodec {
 public:
  enum Type : uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
  };

  static Bytes encode(const EncodableValue& value);
  // The whole buffer must be exactly one value.
  static EncodableValue decode(const Bytes& bytes);
  static EncodableValue decode(const uint8_t* data, size_t size);

  // Building blocks shared with the method codec.
  static void writeValue(Bytes& out, const EncodableValue& value);
  static void writeSize(Bytes& out, size_t size);
};

struct PLATFORM_EXPORT MethodCall {
  std::string method;
  EncodableValue arguments;
  bool operator==(const MethodCall&) const = default;
};

struct PLATFORM_EXPORT MethodResponse {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  EncodableValue result;  // success
  std::string errorCode;  // error
  std::optional<std::string> errorMessage;
  EncodableValue errorDetails;

  static MethodResponse success(EncodableValue value);
  static MethodResponse error(std::string code, std::optional<std::string> message = std::nullopt,
                              EncodableValue details = {});
  static MethodResponse notImplemented();
  bool operator==(const MethodResponse&) const = default;
};

// Method calls and reply envelopes on top of the message codec.
class PLATFORM_EXPORT StandardMethodCodec {
 public:
  static Bytes encodeMethodCall(const MethodCall& call);
  static MethodCall decodeMethodCall(const Bytes& bytes);

  static Bytes encodeSuccessEnvelope(const EncodableValue& result);
  static Bytes encodeErrorEnvelope(const std::string& code,
                                   const std::optional<std::string>& message,
                                   const EncodableValue& details);
  static Bytes encodeResponse(const MethodResponse& response);
  // An empty buffer is the not-implemented reply.
  static MethodResponse decodeEnvelope(const Bytes& bytes);
};

}  // namespace platform
