#pragma once

// The secrets in force right now (the session's two tokens), so that the log can mask them in
// whatever shape a server echoes them back: raw, percent-encoded, JSON-escaped or base64.
// The token store updates it whenever it saves or clears a token; a replaced or forgotten value
// (and every shape made from it) is overwritten and dropped at once, so nothing here outlives
// the store's own copy. The print relay's shop key in use is held here too.

#include <QtCore/QString>
#include <optional>

namespace zelmora {

class SecretRegistry {
 public:
  enum class Slot { accessToken, refreshToken, relayShopKey };

  // Shorter values are not remembered: masking them would cut ordinary words out of the log.
  static constexpr qsizetype kMinLength = 8;

  // The value now held in `slot`; none or empty forgets it.
  static void set(Slot slot, const std::optional<QString>& value);
  static void clear();

  // `text` with every shape of every remembered secret replaced by `mask`.
  static QString maskIn(const QString& text, const QString& mask);
};

}  // namespace zelmora
