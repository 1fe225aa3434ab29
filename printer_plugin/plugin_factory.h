#pragma once

#include <memory>

#include "platform/binary_messenger.h"
#include "platform/export.h"
#include "platform/plugin_registrar.h"
#include "printer_plugin/spooler.h"

namespace printer_plugin {

// Builds the plug-in on the given spooler and attaches its channel handler to the messenger.
// The registration export uses the system spooler; tests hand in their own.
PLATFORM_EXPORT std::unique_ptr<platform::Plugin> createPrinterBridgePlugin(
    platform::BinaryMessenger* messenger, std::unique_ptr<Spooler> spooler);

}  // namespace printer_plugin
