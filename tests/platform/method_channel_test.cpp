/*
 * Runs method channels and the plugin registry inside one process. Client and server channels
 * share a BinaryMessenger, so a call is encoded, delivered by channel name, handled, and its reply
 * decoded into a MethodResponse. Replies arrive later through the Qt event loop, so the tests wait
 * before they read one. Raw bytes sent straight through the messenger reach the decoding failures
 * that a channel would not produce itself.
 */
#include "platform/method_channel.h"

#include <gtest/gtest.h>
#include <QtTest/QTest>

#include "platform/plugin_registrar.h"

namespace platform {
namespace {

// Turns the reply callback into a return value by running the event loop for up to 2 seconds. On a
// timeout it records a failure and returns an empty optional, so callers assert on the result
// before they dereference it.
std::optional<MethodResponse> invokeAndWait(MethodChannel& channel, const std::string& method,
                                            const EncodableValue& args) {
  std::optional<MethodResponse> response;
  channel.invokeMethod(method, args, [&](const MethodResponse& r) { response = r; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 2000));
  return response;
}

TEST(MethodChannel, RoundTripThroughTheMessenger) {
  BinaryMessenger messenger;
  MethodChannel server(&messenger, "test/channel");
  std::vector<std::string> seen;
  server.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
    seen.push_back(call.method);
    if (call.method == "echo") {
      result.success(call.arguments);
    } else if (call.method == "fail") {
      result.error("bad", std::string("it failed"), EncodableValue(int32_t{3}));
    } else if (call.method == "silent") {
      // Never answers: the messenger must still reply once, as not implemented.
    } else {
      result.notImplemented();
    }
  });

  MethodChannel client(&messenger, "test/channel");
  // 2^40 does not fit in 32 bits, so an echo that narrowed the number would not compare equal.
  EncodableValue args(EncodableMap{{EncodableValue("k"), EncodableValue(int64_t{1} << 40)}});

  // The handler never runs inside invokeMethod itself.
  bool returned = false;
  // returned becomes true only after invokeMethod comes back, so a callback run inside the call
  // would still see false and fail.
  client.invokeMethod("echo", args, [&](const MethodResponse&) { EXPECT_TRUE(returned); });
  returned = true;

  auto echo = invokeAndWait(client, "echo", args);
  ASSERT_TRUE(echo);
  EXPECT_EQ(*echo, MethodResponse::success(args));

  auto fail = invokeAndWait(client, "fail", EncodableValue());
  ASSERT_TRUE(fail);
  EXPECT_EQ(*fail,
            MethodResponse::error("bad", std::string("it failed"), EncodableValue(int32_t{3})));

  auto silent = invokeAndWait(client, "silent", EncodableValue());
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->kind, MethodResponse::Kind::notImplemented);

  auto other = invokeAndWait(client, "other", EncodableValue());
  ASSERT_TRUE(other);
  EXPECT_EQ(other->kind, MethodResponse::Kind::notImplemented);

  // Nothing handles this name, yet the call must still complete, with the same kind of response as
  // an unknown method.
  MethodChannel nobody(&messenger, "no/handler");
  auto none = invokeAndWait(nobody, "x", EncodableValue());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->kind, MethodResponse::Kind::notImplemented);
}

TEST(MethodChannel, MalformedMessagesGetAnErrorReply) {
  BinaryMessenger messenger;
  MethodChannel server(&messenger, "test/channel");
  bool called = false;
  server.setMethodCallHandler([&](const MethodCall&, MethodResult r) {
    called = true;
    r.success();
  });
  std::optional<Bytes> reply;
  // 0x07 starts a string and 0x09 announces nine bytes, but one follows, so the method name cannot
  // be decoded and the handler must not run.
  messenger.send("test/channel", Bytes{0x07, 0x09, 'x'}, [&](const Bytes& b) { reply = b; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 2000));
  EXPECT_FALSE(called);
  auto response = StandardMethodCodec::decodeEnvelope(*reply);
  EXPECT_EQ(response.kind, MethodResponse::Kind::error);
  EXPECT_EQ(response.errorCode, "malformed_call");

  // Arguments nested in lists that each announce the rest of the message: the codec's error
  // reaches the caller as the same reply.
  Bytes call = StandardMethodCodec::encodeMethodCall(MethodCall{"m", EncodableValue()});
  // Removes the encoded null argument, so the lists appended below take its place after the method
  // name.
  call.pop_back();
  for (int level = 0; level < 200; ++level) {
    // Each header takes 6 bytes, so level 0 announces 199 * 6 + 1000000 = 1001194 elements,
    // exactly the bytes that follow it. The marker 255 says that a 32-bit count comes next, low
    // byte first.
    const auto rest = static_cast<uint32_t>((199 - level) * 6 + 1000000);
    call.insert(call.end(), {StandardMessageCodec::kList, 255, static_cast<uint8_t>(rest),
                             static_cast<uint8_t>(rest >> 8), static_cast<uint8_t>(rest >> 16),
                             static_cast<uint8_t>(rest >> 24)});
  }
  call.resize(call.size() + 1000000, StandardMessageCodec::kNull);
  // Without this the wait below would end at once on the earlier reply.
  reply.reset();
  messenger.send("test/channel", std::move(call), [&](const Bytes& b) { reply = b; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 2000));
  EXPECT_FALSE(called);
  EXPECT_EQ(StandardMethodCodec::decodeEnvelope(*reply).errorCode, "malformed_call");

  // A reply that is not an envelope reaches the caller as an error, not an exception.
  messenger.setMessageHandler("raw", [](const Bytes&, BinaryReply r) { r(Bytes{0x09}); });
  MethodChannel raw(&messenger, "raw");
  auto bad = invokeAndWait(raw, "m", EncodableValue());
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->errorCode, "malformed_reply");
}

TEST(PluginRegistry, OneRegistrarPerNameOwningItsPlugins) {
  // Static because the member functions of a local struct cannot use an automatic variable of the
  // enclosing function.
  static int alive = 0;
  struct Counted : Plugin {
    Counted() { ++alive; }
    ~Counted() override { --alive; }
  };
  BinaryMessenger messenger;
  {
    PluginRegistry registry(&messenger);
    auto* a = registry.registrarForPlugin("A");
    EXPECT_EQ(registry.registrarForPlugin("A"), a);
    EXPECT_EQ(a->messenger(), &messenger);
    EXPECT_EQ(PluginRegistrar::fromRef(a->ref()), a);
    a->addPlugin(std::make_unique<Counted>());
    registry.registrarForPlugin("B")->addPlugin(std::make_unique<Counted>());
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(registry.registeredNames(), (std::vector<std::string>{"A", "B"}));
  }
  // The registry has gone out of scope while the messenger still lives, so both plugins must have
  // been destroyed with their registrars.
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace platform
