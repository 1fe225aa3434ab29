// The shop key's signature on a LAN print relay request. A relay request can print anything,
// the cash drawer pulse included, so every request but the health check carries the time and an
// HMAC under the shop's key; the relay refuses a missing, wrong or stale one.
#pragma once

#include <QtCore/QByteArray>
#include <chrono>
#include <functional>
#include <optional>

namespace printer_bridge::relay_signature {

inline constexpr char kTimeHeader[] = "X-Relay-Time";
inline constexpr char kSignatureHeader[] = "X-Relay-Signature";
// How far a request's time may be from the relay's clock.
inline constexpr std::chrono::seconds kMaxSkew{600};
inline constexpr int kKeyBytes = 32;

struct SignedFields {
  QByteArray method;
  QByteArray path;       // as sent, still percent-encoded
  QByteArray printerId;  // "X-Printer-Id", empty when absent
  QByteArray jobId;      // "X-Job-Id", empty when absent
  qint64 unixSeconds = 0;
  QByteArray body;
};

// Lower-case hex HMAC-SHA-256 under `key` of method, path, printer id, job id, time and the
// lower-case hex SHA-256 of the body, joined by "\n".
QByteArray sign(const QByteArray& key, const SignedFields& fields);

// True when `signature` is the one of `fields` (compared in constant time) and the time is
// within kMaxSkew of `nowUnixSeconds`.
bool verify(const QByteArray& key, const SignedFields& fields, const QByteArray& signature,
            qint64 nowUnixSeconds);

// A new random shop key.
QByteArray newKey();

// The current shop's key, as the application provides it to the relay client and server; none
// while no provider is set or the shop has no key.
using ShopKeyProvider = std::function<std::optional<QByteArray>()>;
void setShopKeyProvider(ShopKeyProvider provider);
std::optional<QByteArray> currentShopKey();

}  // namespace printer_bridge::relay_signature
