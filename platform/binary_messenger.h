#pragma once

// The platform library (namespace platform), our stand-in for the UI engine's services: the
// standard message codec (standard_codec.h), this messenger, method channels (method_channel.h) and
// the plug-in registrar (plugin_registrar.h), through which the application reaches the printer
// plug-in. Platform services are an interface with a Linux implementation (DeviceIdService: an
// application-specific id derived from the machine id, never the machine id itself); their failures
// are PlatformException. The headers must also compile with clang (test
// platform.headers_with_clang).

#include <QtCore/QObject>
#include <functional>
#include <map>
#include <string>

#include "platform/export.h"
#include "platform/standard_codec.h"

namespace platform {

// Called exactly once per message; an empty reply means "no handler / not implemented".
using BinaryReply = std::function<void(const Bytes& reply)>;
using BinaryMessageHandler = std::function<void(const Bytes& message, BinaryReply reply)>;

// Routes messages by channel name. Handlers and replies always run on the thread that owns
// the messenger (the UI thread), never inside the caller's send().
class PLATFORM_EXPORT BinaryMessenger : public QObject {
  Q_OBJECT
 public:
  explicit BinaryMessenger(QObject* parent = nullptr);
  ~BinaryMessenger() override;

  // An empty handler removes the channel's handler.
  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler);
  bool hasHandler(const std::string& channel) const;

  // Delivers the message to the channel's handler; the reply comes back later.
  void send(const std::string& channel, Bytes message, BinaryReply reply = {});

 private:
  void dispatch(const std::string& channel, const Bytes& message, BinaryReply reply);

  std::map<std::string, BinaryMessageHandler> handlers_;
};

}  // namespace platform
