#pragma once

// What the shared helpers read of the running application: the stored currency, the language
// of the current translations, the content host's base address and the error-tracking service.
// The default instance answers the built-in defaults (usd, "vi", no base address, tracking that
// does nothing); the composition root installs one backed by the real store, and tests install
// fakes.

#include <QtCore/QString>

#include <optional>

#include "app/common/utils/currency.h"

namespace zelmora {

class UtilsContext {
 public:
  virtual ~UtilsContext() = default;

  // The stored currency (usd when nothing usable is stored).
  virtual Currency currency() const { return Currency::usd; }
  // Language code of the current translations: "en" or "vi".
  virtual QString languageCode() const { return QStringLiteral("vi"); }
  // Base address of images and other content (the environment record's resource address).
  virtual QString resourceUrl() const { return {}; }
  // Hands an event to the error-tracking service. Throws when the service cannot be reached.
  virtual void captureError(const QString& message) { (void)message; }
  // Error-level log line; the default writes to the process logger.
  virtual void logError(const QString& message, const std::optional<QString>& error = std::nullopt);

  // English texts when the language is English, Vietnamese otherwise.
  bool isEnglish() const { return languageCode() == QLatin1String("en"); }

  static UtilsContext& current();
  // Not owned; nullptr restores the default instance.
  static void setCurrent(UtilsContext* context);
};

}  // namespace zelmora
