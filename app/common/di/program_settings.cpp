/*
 * Turns the command line into settings in one pass, starting from the defaults. Each argument is
 * tried against the known options; a match with a bad value leaves the setting alone and is
 * reported in the caller's list, if one was given. Arguments that match nothing are skipped
 * silently.
 */
#include "app/common/di/program_settings.h"

#include <QtNetwork/QHostAddress>

#include <optional>

namespace zelmora {

namespace {

// The value of `option` at `i` ("--option V" or "--option=V"), with the text as given; nullopt
// when the argument is another one. A missing value is an empty one.
std::optional<std::pair<QString, QString>> valueOf(const QStringList& arguments, qsizetype& i,
                                                   const QString& option) {
  if (arguments[i] == option) {
    QString given = arguments[i];
    QString value;
    // The next argument is taken as the value whatever it looks like, and moving `i` keeps the
    // caller's loop from reading it again. "--relay-port --compact" thus yields the value
    // "--compact", which is rejected as a port, and the compact flag is not set.
    if (i + 1 < arguments.size()) {
      value = arguments[++i];
      given += QLatin1Char(' ') + value;
    }
    return std::pair{value, given};
  }
  const QString joined = option + QLatin1Char('=');
  if (arguments[i].startsWith(joined))
    return std::pair{arguments[i].mid(joined.size()), arguments[i]};
  return std::nullopt;
}

}  // namespace

ProgramSettings ProgramSettings::fromArguments(const QStringList& arguments,
                                               QStringList* rejected) {
  ProgramSettings settings;
  const QString portOption = QString::fromLatin1(kRelayPortOption);
  const QString addressOption = QString::fromLatin1(kRelayAddressOption);
  const QString compactOption = QString::fromLatin1(kCompactOption);
  const QString compactJoined = compactOption + QLatin1Char('=');
  bool compactRefused = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == compactOption) {
      settings.compact = true;
    } else if (arguments[i].startsWith(compactJoined)) {
      compactRefused = true;
      if (rejected) *rejected << arguments[i];
    } else if (const auto port = valueOf(arguments, i, portOption)) {
      bool number = false;
      // An empty or non-numeric text clears `number`; 70000 parses but fails the range check.
      const uint value = port->first.toUInt(&number);
      if (number && value >= 1 && value <= 65535) {
        settings.relayPort = static_cast<quint16>(value);
      } else if (rejected) {
        *rejected << port->second;
      }
    } else if (const auto address = valueOf(arguments, i, addressOption)) {
      // Comparing with the normalised text admits only the plain dotted form: "127.1" is refused,
      // since no address prints that way.
      const QHostAddress host(address->first);
      if (host.protocol() == QAbstractSocket::IPv4Protocol && host != QHostAddress::AnyIPv4 &&
          host.toString() == address->first) {
        settings.relayAddress = address->first;
      } else if (rejected) {
        *rejected << address->second;
      }
    }
  }
  // Applied after the loop so that order does not matter: "--compact=1 --compact" leaves the flag
  // off too.
  if (compactRefused) settings.compact = false;
  return settings;
}

}  // namespace zelmora
