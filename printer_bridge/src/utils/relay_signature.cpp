/*
 * Signs relay requests, checks those signatures and looks up the shop's key. sign() joins the
 * request's fields into one text, and verify() rebuilds it through the same function, so the two
 * ends must agree on every field and its order. The key comes from one process-wide provider,
 * which setShopKeyProvider() replaces and currentShopKey() asks afresh on each call.
 */
#include "printer_bridge/src/utils/relay_signature.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QRandomGenerator>

namespace printer_bridge::relay_signature {

QByteArray sign(const QByteArray& key, const SignedFields& fields) {
  const QByteArray bodyHash =
      QCryptographicHash::hash(fields.body, QCryptographicHash::Sha256).toHex();
  const QByteArray message = fields.method + '\n' + fields.path + '\n' + fields.printerId + '\n' +
                             fields.jobId + '\n' + QByteArray::number(fields.unixSeconds) + '\n' +
                             bodyHash;
  return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex();
}

bool verify(const QByteArray& key, const SignedFields& fields, const QByteArray& signature,
            qint64 nowUnixSeconds) {
  if (key.isEmpty()) return false;
  // Either sign counts: with the limit of 600, a request stamped 1000 passes at 1600 and is
  // refused at 1601.
  const qint64 skew = nowUnixSeconds - fields.unixSeconds;
  if (skew > kMaxSkew.count() || skew < -kMaxSkew.count()) return false;
  const QByteArray expected = sign(key, fields);
  if (signature.size() != expected.size()) return false;
  // Collects the differing bits of all bytes instead of leaving at the first mismatch.
  unsigned char diff = 0;
  for (qsizetype i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i] ^ signature[i]);
  return diff == 0;
}

namespace {
ShopKeyProvider& provider() {
  static ShopKeyProvider instance;
  return instance;
}
}  // namespace

void setShopKeyProvider(ShopKeyProvider next) {
  provider() = std::move(next);
}

std::optional<QByteArray> currentShopKey() {
  const ShopKeyProvider& provide = provider();
  if (!provide) return std::nullopt;
  std::optional<QByteArray> key = provide();
  if (key && key->isEmpty()) return std::nullopt;
  return key;
}

QByteArray newKey() {
  QByteArray key(kKeyBytes, '\0');
  // Filled as eight 32-bit words, so kKeyBytes must stay a multiple of four.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()),
                                        kKeyBytes / sizeof(quint32));
  return key;
}

}  // namespace printer_bridge::relay_signature
