#include "printer_plugin/printer_bridge_plugin.h"

#include <memory>

#include "platform/method_channel.h"

namespace {

constexpr const char* kChannelName = "com.quellix.printer_bridge/usb";

class PrinterBridgePlugin : public platform::Plugin {
 public:
  explicit PrinterBridgePlugin(platform::BinaryMessenger* messenger)
      : channel_(messenger, kChannelName) {
    channel_.setMethodCallHandler(
        [](const platform::MethodCall&, platform::MethodResult result) { result.notImplemented(); });
  }
  ~PrinterBridgePlugin() override { channel_.setMethodCallHandler({}); }

 private:
  platform::MethodChannel channel_;
};

}  // namespace

void PrinterBridgePluginRegisterWithRegistrar(PlatformPluginRegistrarRef ref) {
  auto* registrar = platform::PluginRegistrar::fromRef(ref);
  if (!registrar) return;
  registrar->addPlugin(std::make_unique<PrinterBridgePlugin>(registrar->messenger()));
}
