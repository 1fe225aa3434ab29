// The printer transports that need the host: the spooler plug-in's channel and the built-in
// printer. Installed once at start, before anything prints.
#pragma once

namespace platform {
class BinaryMessenger;
}

namespace zelmora {

void installPrinterTransports(platform::BinaryMessenger* messenger);

}  // namespace zelmora
