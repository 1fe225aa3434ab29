#include "app/common/di/program_settings.h"

#include <optional>

namespace zelmora {

ProgramSettings ProgramSettings::fromArguments(const QStringList& arguments,
                                               QStringList* rejected) {
  ProgramSettings settings;
  const QString option = QString::fromLatin1(kRelayPortOption);
  const QString joined = option + QLatin1Char('=');
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    std::optional<QString> value;
    QString given;
    if (arguments[i] == option) {
      given = arguments[i];
      if (i + 1 < arguments.size()) {
        value = arguments[++i];
        given += QLatin1Char(' ') + *value;
      }
    } else if (arguments[i].startsWith(joined)) {
      given = arguments[i];
      value = arguments[i].mid(joined.size());
    } else {
      continue;
    }
    bool number = false;
    const uint port = value ? value->toUInt(&number) : 0;
    if (number && port >= 1 && port <= 65535) {
      settings.relayPort = static_cast<quint16>(port);
    } else if (rejected) {
      *rejected << given;
    }
  }
  return settings;
}

}  // namespace zelmora
