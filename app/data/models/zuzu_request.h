#pragma once

// The records exchanged with the net-café service on the shop's LAN: the deduct and message
// requests with their signing, the service's answer and its info record. The requests travel as
// a form, not as JSON; the signing key is a shop secret and never leaves these functions except
// inside a digest.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

#include "app/common/json/json_codec.h"
#include "app/common/utils/clock.h"

namespace zelmora {

struct PosOrder;

// Pairs in key order joined by "&": key=value with form encoding (a space is "+"), a null value
// as the bare key. Texts go as they are, integers as digits, doubles in their shortest
// round-trip text with a fractional part ("50000.0"), booleans as true/false.
QByteArray formEncode(const Json& object);

// Signing time of a request: whole seconds since the epoch, truncated.
std::int64_t signingSeconds(const Clock& clock = Clock::instance());

struct DeductRequest {
  static constexpr std::int64_t kCheck = 0;  // asks whether the deduction can be made
  static constexpr std::int64_t kDeduct = 1;

  std::optional<QString> orderid;
  double total = 0;  // whole currency units, two decimals
  std::optional<QString> user;
  std::optional<QString> pcn;
  std::optional<QString> pcip;
  QString pdn = QStringLiteral("zelmora");
  std::optional<QString> tid;
  std::optional<std::int64_t> ts;
  std::optional<QString> tk;
  std::int64_t m = kCheck;

  bool operator==(const DeductRequest&) const = default;

  // The unsigned request for an order: its short number, its grand total in units, and the
  // café user, PC and tenant of its external data.
  static DeductRequest forOrder(const PosOrder& order, std::int64_t mode);

  Json toJson() const;
  // toJson without the token; the form of a log line.
  Json toLogJson() const;
  QByteArray toForm() const;

  // "ts|orderid|total|user|pcn|pcip|pdn|tid|m", an absent value as "null".
  QString fieldText(std::int64_t signingTime) const;
  // md5(key + md5(fieldText)), both as lower-case hex.
  QString generateToken(const QString& key, std::int64_t signingTime) const;
  // A copy with "ts" read once from the clock and "tk" made from it; nothing else changes.
  DeductRequest bindToken(const QString& key, const Clock& clock = Clock::instance()) const;
};

struct ZuzuMessRequest {
  QString content;
  QString sender = QStringLiteral("ZELMORA");
  std::optional<QString> pcn;
  std::optional<QString> pcip;
  std::optional<QString> user;
  QString sender_detail;
  std::optional<std::int64_t> ts;
  std::optional<QString> tk;

  bool operator==(const ZuzuMessRequest&) const = default;

  Json toJson() const;
  Json toLogJson() const;
  QByteArray toForm() const;

  // "ts|sender|user|pcn|pcip|content": not the form's order, and without sender_detail.
  QString fieldText(std::int64_t signingTime) const;
  // md5(key + sender_detail + md5(fieldText)).
  QString generateToken(const QString& key, std::int64_t signingTime) const;
  ZuzuMessRequest bindToken(const QString& key, const Clock& clock = Clock::instance()) const;
};

// The service's answer to a deduct or message request.
struct ZuzuDeductRes {
  std::optional<QString> data;
  std::optional<QString> error;
  std::optional<QString> message;
  std::optional<QString> status;

  bool operator==(const ZuzuDeductRes&) const = default;

  static ZuzuDeductRes fromJson(const Json& json);
  Json toJson() const;

  // Only the text "1" is a success; the number 1 does not even decode.
  bool isSuccess() const { return status == QStringLiteral("1"); }
};

// The answer of the info call; only its arrival matters.
struct ZuzuInfo {
  std::optional<Json> rd;
  std::optional<Json> ver;

  bool operator==(const ZuzuInfo&) const;

  static ZuzuInfo fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
