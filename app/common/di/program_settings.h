#pragma once

// What the program is started with on its command line. A station runs on the defaults; tests
// give free ports so that several programs on one machine do not meet.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace zelmora {

struct ProgramSettings {
  static constexpr quint16 kDefaultRelayPort = 19100;
  static constexpr const char* kRelayPortOption = "--relay-port";

  // The LAN print relay's port: this station's relay serves on it, and the printers of another
  // station are searched and reached on it.
  quint16 relayPort = kDefaultRelayPort;

  // "--relay-port N" or "--relay-port=N"; other arguments belong to others. A value that is no
  // port from 1 to 65535 is left out (the port stays as it was, by default 19100) and lands in
  // `rejected` as the program was given it.
  static ProgramSettings fromArguments(const QStringList& arguments,
                                       QStringList* rejected = nullptr);
};

}  // namespace zelmora
