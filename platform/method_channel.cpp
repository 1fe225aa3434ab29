/*
 * Translates between method calls and the byte messages of the messenger. An incoming message is
 * decoded and passed to the handler with a MethodResult, which encodes the answer; an outgoing
 * call is encoded and sent, and its reply decoded for the callback. Neither lambda captures the
 * channel object, so a registered handler stays in place after the channel is gone, until an empty
 * handler is set.
 */
#include "platform/method_channel.h"

namespace platform {

MethodResult::MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}

void MethodResult::success(const EncodableValue& result) {
  if (!reply_) return;
  auto reply = std::move(reply_);
  // A moved-from std::function has no specified state, so it is cleared explicitly. Doing this
  // before the call makes answered() true while the reply runs.
  reply_ = nullptr;
  reply(StandardMethodCodec::encodeSuccessEnvelope(result));
}

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const EncodableValue& details) {
  if (!reply_) return;
  auto reply = std::move(reply_);
  reply_ = nullptr;
  reply(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented() {
  if (!reply_) return;
  auto reply = std::move(reply_);
  reply_ = nullptr;
  reply({});
}

MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
  if (!handler) {
    messenger_->setMessageHandler(name_, {});
    return;
  }
  messenger_->setMessageHandler(
      name_, [handler = std::move(handler)](const Bytes& message, BinaryReply reply) {
        MethodCall call;
        try {
          call = StandardMethodCodec::decodeMethodCall(message);
        } catch (const CodecError& e) {
          // The reply is still owned here, because it is moved into a MethodResult after decoding
          // has succeeded.
          reply(StandardMethodCodec::encodeErrorEnvelope("malformed_call", e.what(), {}));
          return;
        }
        handler(call, MethodResult(std::move(reply)));
      });
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 MethodResponseCallback onResponse) {
  // Encoding happens before the send, so a CodecError from it reaches the caller directly, not the
  // callback.
  Bytes message = StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments});
  messenger_->send(name_, std::move(message),
                   [onResponse = std::move(onResponse)](const Bytes& reply) {
                     if (!onResponse) return;
                     MethodResponse response;
                     try {
                       response = StandardMethodCodec::decodeEnvelope(reply);
                     } catch (const CodecError& e) {
                       response = MethodResponse::error("malformed_reply", e.what());
                     }
                     onResponse(response);
                   });
}

}  // namespace platform
