/*
 * Turns an asynchronous method-channel call into a blocking one whose reply a test can compare
 * directly, and holds the two integer replies most often expected.
 */
#pragma once

#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <optional>
#include <string>

#include "platform/method_channel.h"

namespace printer_plugin {

inline const platform::MethodResponse kOne =
    platform::MethodResponse::success(platform::EncodableValue(int32_t{1}));
inline const platform::MethodResponse kZero =
    platform::MethodResponse::success(platform::EncodableValue(int32_t{0}));

// One call over the channel, waited for on the event loop (bounded).
inline platform::MethodResponse call(platform::MethodChannel& channel, const std::string& method,
                                     const platform::EncodableValue& arguments,
                                     int timeoutMs = 5000) {
  std::optional<platform::MethodResponse> response;
  channel.invokeMethod(method, arguments, [&](const platform::MethodResponse& r) { response = r; });
  // Waiting this way keeps processing events, so a reply posted to this thread's loop can still
  // arrive.
  EXPECT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, timeoutMs)) << method;
  // After a timeout the caller gets an error reply, not an exception from an empty optional.
  return response.value_or(platform::MethodResponse::error("no reply"));
}

}  // namespace printer_plugin
