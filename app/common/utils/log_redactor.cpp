#include "app/common/utils/log_redactor.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <nlohmann/json.hpp>

namespace zelmora {
namespace {

QString normalized(const QString& key) {
  QString out;
  out.reserve(key.size());
  for (const QChar c : key)
    if (c.isLetterOrNumber()) out += c.toLower();
  return out;
}

// "a=1&b=2" with the values of sensitive names masked; everything else kept as written.
QString maskPairs(const QString& text, const QStringList& extraKeys) {
  QStringList parts = text.split(QLatin1Char('&'));
  for (QString& part : parts) {
    const auto eq = part.indexOf(QLatin1Char('='));
    const QString rawName = eq < 0 ? part : part.left(eq);
    const QString name = QUrl::fromPercentEncoding(
        QString(rawName).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
    if (eq >= 0 && LogRedactor::isSensitiveKey(name, extraKeys))
      part = rawName + QLatin1Char('=') + LogRedactor::mask();
  }
  return parts.join(QLatin1Char('&'));
}

bool looksFormEncoded(const QString& text) {
  static const QRegularExpression form(QStringLiteral(R"(^[^=&\s]+=[^&\s]*(&[^=&\s]+=[^&\s]*)*$)"));
  return form.match(text).hasMatch();
}

}  // namespace

const QString& LogRedactor::mask() {
  static const QString value = QStringLiteral("***");
  return value;
}

bool LogRedactor::isSensitiveKey(const QString& key, const QStringList& extraKeys) {
  const QString k = normalized(key);
  if (k.isEmpty()) return false;
  static const char* const kContains[] = {"token",  "password",      "passwd",
                                          "secret", "authorization", "cookie",
                                          "apikey", "privatekey",    "credential"};
  for (const char* part : kContains)
    if (k.contains(QLatin1String(part))) return true;
  static const char* const kExact[] = {"pin", "pincode", "passcode", "pwd",       "otp",
                                       "cvv", "cvc",     "cvv2",     "cardnumber"};
  for (const char* name : kExact)
    if (k == QLatin1String(name)) return true;
  if (k.endsWith(QLatin1String("pin"))) return true;  // managerPin, newPin, ...
  for (const QString& extra : extraKeys)
    if (k == normalized(extra)) return true;
  return false;
}

nlohmann::ordered_json LogRedactor::json(const nlohmann::ordered_json& value,
                                         const QStringList& extraKeys) {
  if (value.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, item] : value.items()) {
      if (isSensitiveKey(QString::fromStdString(key), extraKeys))
        out[key] = item.is_null() ? item : nlohmann::ordered_json(mask().toStdString());
      else
        out[key] = json(item, extraKeys);
    }
    return out;
  }
  if (value.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : value) out.push_back(json(item, extraKeys));
    return out;
  }
  if (value.is_string())
    return scrubText(QString::fromStdString(value.get<std::string>())).toStdString();
  return value;
}

QString LogRedactor::body(const QByteArray& body, const QStringList& extraKeys) {
  if (body.isEmpty()) return {};
  const auto parsed = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
  if (!parsed.is_discarded())
    return QString::fromStdString(
        json(parsed, extraKeys)
            .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  const QString text = QString::fromUtf8(body);
  if (looksFormEncoded(text)) return maskPairs(text, extraKeys);
  return scrubText(text);
}

QString LogRedactor::header(const QString& name, const QString& value) {
  if (!isSensitiveKey(name)) return scrubText(value);
  static const QRegularExpression scheme(QStringLiteral(R"(^\s*(Bearer|Basic)\s+)"),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto match = scheme.match(value);
  if (match.hasMatch()) return match.captured(1) + QLatin1Char(' ') + mask();
  return mask();
}

QString LogRedactor::url(const QUrl& url) {
  QUrl copy(url);
  if (!copy.password().isEmpty()) copy.setPassword(mask());
  if (copy.hasQuery())
    copy.setQuery(maskPairs(copy.query(QUrl::FullyEncoded), {}), QUrl::TolerantMode);
  return copy.toString();
}

QString LogRedactor::scrubText(const QString& text) {
  if (text.isEmpty()) return text;
  static const QRegularExpression bearer(QStringLiteral(R"(\b(Bearer)\s+[A-Za-z0-9\-._~+/]+=*)"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression jwt(
      QStringLiteral(R"(eyJ[A-Za-z0-9_\-]{4,}\.[A-Za-z0-9_\-]{4,}\.[A-Za-z0-9_\-]*)"));
  static const QRegularExpression keyThenSeparator(
      QStringLiteral(R"((\\?["']?)([A-Za-z][A-Za-z0-9_\-]*)\1\s*[:=]\s*)"));
  static const QRegularExpression scheme(QStringLiteral(R"(^(Bearer|Basic)\s+)"),
                                         QRegularExpression::CaseInsensitiveOption);

  QString out = text;
  out.replace(bearer, QStringLiteral("\\1 ") + mask());
  out.replace(jwt, mask());

  // Mask the value after every sensitive "key:" or "key=".
  QString result;
  qsizetype from = 0;
  auto match = keyThenSeparator.match(out, 0);
  while (match.hasMatch()) {
    const qsizetype valueStart = match.capturedEnd();
    if (!isSensitiveKey(match.captured(2))) {
      result += QStringView(out).mid(from, valueStart - from);
      from = valueStart;
      match = keyThenSeparator.match(out, valueStart);
      continue;
    }
    result += QStringView(out).mid(from, valueStart - from);
    qsizetype end = valueStart;
    static const QString escapedQuote = QStringLiteral("\\\"");
    if (QStringView(out).mid(end).startsWith(escapedQuote)) {
      // JSON that was itself written into a string: {\"pin\":\"1234\"}
      const auto close = out.indexOf(escapedQuote, end + 2);
      end = close < 0 ? out.size() : close + 2;
      result += escapedQuote + mask() + escapedQuote;
    } else if (end < out.size() &&
               (out[end] == QLatin1Char('"') || out[end] == QLatin1Char('\''))) {
      const QChar quote = out[end];
      ++end;
      while (end < out.size() && out[end] != quote) end += out[end] == QLatin1Char('\\') ? 2 : 1;
      end = std::min<qsizetype>(end + 1, out.size());
      result += quote + mask() + quote;
    } else {
      const auto schemeMatch = scheme.match(QStringView(out).mid(valueStart));
      if (schemeMatch.hasMatch()) {
        result += schemeMatch.captured(0);
        end += schemeMatch.capturedLength(0);
      }
      const qsizetype tokenStart = end;
      static const QString stops = QStringLiteral("&,;}\"'");
      while (end < out.size() && !out[end].isSpace() && !stops.contains(out[end])) ++end;
      if (end > tokenStart) result += mask();
    }
    from = end;
    match = keyThenSeparator.match(out, end);
  }
  result += QStringView(out).mid(from);
  return result;
}

}  // namespace zelmora
