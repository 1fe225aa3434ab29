/*
 * Builds, signs and encodes the deduct and message requests, and decodes the answers. A request is
 * filled first, then bindToken() returns a copy carrying the time and token, and toForm() encodes
 * that copy. fieldText() fixes the text that is signed, and generateToken() digests it together
 * with the key. The number format is shared between the form and the signed text, so both show the
 * same total.
 */
#include "app/data/models/zuzu_request.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QStringList>

#include "app/common/json/json_codec.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/log_redactor.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/pos_order.h"

namespace zelmora {
namespace {

QString md5Hex(const QString& text) {
  return QString::fromLatin1(
      QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// An absent value is signed as the word "null", though the form sends it as a bare key; a present
// but empty text adds nothing between its separators.
QString orNull(const std::optional<QString>& text) {
  return text ? *text : QStringLiteral("null");
}

// The text form of a scalar in the form and in the signed text alike.
std::string scalarText(const Json& value) {
  // Taken directly because dump() would add quotes and escapes.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number_float()) return formatDouble(value.get<double>());
  return value.dump();  // integers; nested values do not occur in these forms
}

// Works on the UTF-8 bytes, not on characters: "é" is the bytes C3 A9 and becomes "%C3%A9". The
// loop variable is unsigned so that the shift of a byte above 7F gives an index from 0 to 15; a
// negative char would index outside kHex.
void appendEncoded(QByteArray& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const unsigned char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '*';
    if (plain) {
      out.append(static_cast<char>(c));
    } else if (c == ' ') {
      out.append('+');
    } else {
      out.append('%');
      out.append(kHex[c >> 4]);
      out.append(kHex[c & 0x0F]);
    }
  }
}

// Works on its own copy, so the request keeps its real token. A null token stays null, which lets
// a log line show that the request was not signed yet.
Json withoutToken(Json json) {
  if (!json["tk"].is_null()) json["tk"] = LogRedactor::mask().toStdString();
  return json;
}

}  // namespace

QByteArray formEncode(const Json& object) {
  QByteArray out;
  bool first = true;
  for (const auto& [key, value] : object.items()) {
    if (!first) out.append('&');
    first = false;
    appendEncoded(out, key);
    // The key is already written, so {"a": null, "b": "x y"} gives "a&b=x+y".
    if (value.is_null()) continue;
    out.append('=');
    appendEncoded(out, scalarText(value));
  }
  return out;
}

// 1,999,999 microseconds give 1.
std::int64_t signingSeconds(const Clock& clock) {
  return clock.nowMicroseconds() / 1'000'000;
}

// ---- DeductRequest -------------------------------------------------------------------------

DeductRequest DeductRequest::forOrder(const PosOrder& order, std::int64_t mode) {
  DeductRequest r;
  if (order.incrementId) r.orderid = QString::number(*order.incrementId);
  // An order without a grand total asks for 0. Without external data, user, pcn, pcip and tid stay
  // absent and are signed as "null".
  r.total = order.grandTotal ? convertDollar(*order.grandTotal) : 0.0;
  if (const auto& external = order.externalData) {
    r.user = external->username;
    r.pcn = external->pcName;
    r.pcip = external->ipPC;
    r.tid = external->tenantId;
  }
  r.m = mode;
  return r;
}

Json DeductRequest::toJson() const {
  return JsonWriter()
      .put("orderid", orderid)
      .put("total", total)
      .put("user", user)
      .put("pcn", pcn)
      .put("pcip", pcip)
      .put("pdn", pdn)
      .put("tid", tid)
      .put("ts", ts)
      .put("tk", tk)
      .put("m", m)
      .take();
}

Json DeductRequest::toLogJson() const {
  return withoutToken(toJson());
}

QByteArray DeductRequest::toForm() const {
  return formEncode(toJson());
}

// The order of the fields is part of the signature, so moving one changes the token. Time 100,
// order "7", total 50000, mode kDeduct and no café data give
// "100|7|50000.0|null|null|null|zelmora|null|1".
QString DeductRequest::fieldText(std::int64_t signingTime) const {
  const QStringList fields = {QString::number(signingTime),
                              orNull(orderid),
                              QString::fromStdString(formatDouble(total)),
                              orNull(user),
                              orNull(pcn),
                              orNull(pcip),
                              pdn,
                              orNull(tid),
                              QString::number(m)};
  return fields.join(QLatin1Char('|'));
}

// The inner digest joins the key as hex text, not as raw bytes. The time comes from the argument;
// the ts member is not read.
QString DeductRequest::generateToken(const QString& key, std::int64_t signingTime) const {
  return md5Hex(key + md5Hex(fieldText(signingTime)));
}

DeductRequest DeductRequest::bindToken(const QString& key, const Clock& clock) const {
  // One reading serves both ts and the token; two readings could fall on either side of a second
  // and disagree. Bind last, since changing a signed field afterwards leaves a token that no
  // longer matches.
  const std::int64_t now = signingSeconds(clock);
  DeductRequest result = *this;
  result.ts = now;
  result.tk = generateToken(key, now);
  return result;
}

// ---- ZuzuMessRequest -----------------------------------------------------------------------

Json ZuzuMessRequest::toJson() const {
  return JsonWriter()
      .put("content", content)
      .put("sender", sender)
      .put("pcn", pcn)
      .put("pcip", pcip)
      .put("user", user)
      .put("sender_detail", sender_detail)
      .put("ts", ts)
      .put("tk", tk)
      .take();
}

Json ZuzuMessRequest::toLogJson() const {
  return withoutToken(toJson());
}

QByteArray ZuzuMessRequest::toForm() const {
  return formEncode(toJson());
}

QString ZuzuMessRequest::fieldText(std::int64_t signingTime) const {
  const QStringList fields = {
      QString::number(signingTime), sender, orNull(user), orNull(pcn), orNull(pcip), content};
  return fields.join(QLatin1Char('|'));
}

// sender_detail enters here, between the key and the inner digest, so changing it changes the
// token even though fieldText() leaves it out.
QString ZuzuMessRequest::generateToken(const QString& key, std::int64_t signingTime) const {
  return md5Hex(key + sender_detail + md5Hex(fieldText(signingTime)));
}

// Signing an already signed request is possible: the old ts and tk are not part of the signed text
// and are replaced.
ZuzuMessRequest ZuzuMessRequest::bindToken(const QString& key, const Clock& clock) const {
  const std::int64_t now = signingSeconds(clock);
  ZuzuMessRequest result = *this;
  result.ts = now;
  result.tk = generateToken(key, now);
  return result;
}

// ---- answers -------------------------------------------------------------------------------

ZuzuDeductRes ZuzuDeductRes::fromJson(const Json& json) {
  const JsonReader r(json);
  ZuzuDeductRes res;
  res.data = r.opt<QString>("data");
  res.error = r.opt<QString>("error");
  res.message = r.opt<QString>("message");
  res.status = r.opt<QString>("status");
  return res;
}

Json ZuzuDeductRes::toJson() const {
  return JsonWriter()
      .put("data", data)
      .put("error", error)
      .put("message", message)
      .put("status", status)
      .take();
}

bool ZuzuInfo::operator==(const ZuzuInfo& other) const {
  return rd == other.rd && ver == other.ver;
}

ZuzuInfo ZuzuInfo::fromJson(const Json& json) {
  const JsonReader r(json);
  ZuzuInfo info;
  // Both values are kept as Json without being interpreted, and toJson() writes them back under
  // the same keys.
  info.rd = r.opt<Json>("rd");
  info.ver = r.opt<Json>("ver");
  return info;
}

Json ZuzuInfo::toJson() const {
  return JsonWriter().put("rd", rd).put("ver", ver).take();
}

}  // namespace zelmora
