#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/binary_messenger.h"
#include "platform/export.h"
#include "platform/standard_codec.h"

namespace platform {

// The answer to one incoming call. Only the first answer counts.
class PLATFORM_EXPORT MethodResult {
 public:
  explicit MethodResult(BinaryReply reply);
  void success(const EncodableValue& result = EncodableValue());
  void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
             const EncodableValue& details = EncodableValue());
  void notImplemented();
  bool answered() const { return !reply_; }

 private:
  BinaryReply reply_;
};

using MethodCallHandler = std::function<void(const MethodCall& call, MethodResult result)>;
using MethodResponseCallback = std::function<void(const MethodResponse& response)>;

// A named channel speaking the standard method codec over a messenger.
class PLATFORM_EXPORT MethodChannel {
 public:
  MethodChannel(BinaryMessenger* messenger, std::string name);

  const std::string& name() const { return name_; }

  // A malformed incoming call is answered with the error code "malformed_call".
  void setMethodCallHandler(MethodCallHandler handler);

  // A reply that cannot be decoded is reported as the error code "malformed_reply".
  void invokeMethod(const std::string& method, const EncodableValue& arguments,
                    MethodResponseCallback onResponse = {});

 private:
  BinaryMessenger* messenger_;
  std::string name_;
};

}  // namespace platform
