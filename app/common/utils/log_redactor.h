#pragma once

// Masks secrets before anything reaches the log: tokens, passwords, PINs and payment secrets
// in request and response bodies (JSON or form-encoded), headers, URLs and free text, and the
// session's current tokens (SecretRegistry) in any shape. Every pass is linear in the text and
// nothing recurses with the nesting of a body, so a hostile error body cannot stall or crash
// the caller.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json_fwd.hpp>

#include "app/common/json/json_limits.h"

class QUrl;

namespace zelmora {

class LogRedactor {
 public:
  // A body nested deeper than this is masked as plain text instead of as JSON.
  static constexpr int kMaxJsonDepth = static_cast<int>(zelmora::kMaxJsonDepth);
  // How much of a body a log line carries.
  static constexpr qsizetype kLoggedBodyBytes = 4096;

  // What a masked value is replaced by.
  static const QString& mask();

  // A key, form field, query item or header whose value is a secret: names containing token,
  // password, secret, authorization, cookie, api key, private key or credential; PIN fields
  // (pin, pinCode, managerPin, ...); passcode, otp, cvv/cvc, cardNumber. `extraKeys` adds
  // names that are secret for one caller only (compared the same way).
  static bool isSensitiveKey(const QString& key, const QStringList& extraKeys = {});

  // Every value under a sensitive key (at any depth) becomes the mask; strings elsewhere go
  // through scrubText. An object or list nested deeper than kMaxJsonDepth becomes the mask.
  static nlohmann::ordered_json json(const nlohmann::ordered_json& value,
                                     const QStringList& extraKeys = {});

  // A body as text safe to log: JSON is masked and written compactly in its key order,
  // a form-encoded body is masked field by field, anything else goes through scrubText.
  // A body that is not JSON, or nested too deeply, is masked as text.
  static QString body(const QByteArray& body, const QStringList& extraKeys = {});

  // What a log line carries of a body: the masked body cut to at most `maxBytes` of UTF-8 on a
  // character boundary (the cut comes after masking, so no secret is cut in half); when anything
  // was left out, it is "[cut; <size of the body> bytes in all]", a line break, the excerpt and
  // "…". A long JSON body is masked only as far as the excerpt needs.
  static QString bodyExcerpt(const QByteArray& body, qsizetype maxBytes = kLoggedBodyBytes,
                             const QStringList& extraKeys = {});

  // The value of a header safe to log: "Bearer ***" for credentials with a scheme, the mask
  // for other sensitive headers, the value itself otherwise.
  static QString header(const QString& name, const QString& value);

  // The URL without its password and with sensitive query items masked.
  static QString url(const QUrl& url);

  // Masks the current secrets of SecretRegistry, bearer/basic credentials, JWTs and
  // "key=value" / "key": "value" pairs whose key is sensitive inside free text. The logger
  // applies it to every message.
  static QString scrubText(const QString& text);
};

}  // namespace zelmora
