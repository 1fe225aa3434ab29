#pragma once

#include "platform/export.h"
#include "platform/plugin_registrar.h"

// The plug-in's one export: registers the printer channel with the host's registrar.
extern "C" PLATFORM_EXPORT void PrinterBridgePluginRegisterWithRegistrar(
    PlatformPluginRegistrarRef registrar);
