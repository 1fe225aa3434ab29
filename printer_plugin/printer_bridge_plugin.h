#pragma once

// The printer plug-in (namespace printer_plugin): local printers and raw spooler jobs behind the
// channel "com.quellix.printer_bridge/usb". The spooler is spooler.h's interface, CUPS on Linux
// (cups_spooler.h) and the Windows spooler under _WIN32. Every spooler call runs, in arrival order,
// on one thread the plug-in keeps for it (the CUPS client library keeps its connection per thread),
// and the answers come back on the loop, so a stalled spooler never freezes the window. Tests
// inject a spooler through createPrinterBridgePlugin (plugin_factory.h).

#include "platform/export.h"
#include "platform/plugin_registrar.h"

// The plug-in's one export: registers the printer channel with the host's registrar.
extern "C" PLATFORM_EXPORT void PrinterBridgePluginRegisterWithRegistrar(
    PlatformPluginRegistrarRef registrar);
