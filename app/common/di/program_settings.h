#pragma once

// What the program is started with on its command line. A station runs on the defaults; tests
// give free ports so that several programs on one machine do not meet.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace zelmora {

struct ProgramSettings {
  static constexpr quint16 kDefaultRelayPort = 19100;
  static constexpr const char* kRelayPortOption = "--relay-port";
  static constexpr const char* kRelayAddressOption = "--relay-address";
  static constexpr const char* kCompactOption = "--compact";

  // The LAN print relay's port: this station's relay serves on it, and the printers of another
  // station are searched and reached on it.
  quint16 relayPort = kDefaultRelayPort;
  // The address the relay binds while staff have chosen none; empty: the station's only private
  // LAN address. Tests keep their relays on loopback with it, whatever the machine's network.
  QString relayAddress;
  // The phone layout instead of the desktop one, for the whole run.
  bool compact = false;

  // "--relay-port N" or "--relay-port=N", "--relay-address A" or "--relay-address=A"; other
  // arguments belong to others; the last of each counts. A port that is not from 1 to 65535, or
  // an address that is not one IPv4 address (0.0.0.0, every interface, included) is left out
  // (the setting stays as it was) and lands in `rejected` as the program was given it.
  // "--compact" takes no value: given one ("--compact=1") it is rejected the same way and the
  // flag stays off, so a mistyped option never half-enables the phone layout.
  static ProgramSettings fromArguments(const QStringList& arguments,
                                       QStringList* rejected = nullptr);
};

}  // namespace zelmora
