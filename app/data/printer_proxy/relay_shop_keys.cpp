#include "app/data/printer_proxy/relay_shop_keys.h"

#include <QtCore/QFile>

#include "app/common/json/json_codec.h"
#include "app/common/utils/secret_registry.h"
#include "app/data/datasources/local/atomic_file.h"
#include "app/data/datasources/local/data_manager.h"
#include "printer_bridge/src/utils/relay_signature.h"

namespace zelmora {

namespace sig = printer_bridge::relay_signature;

namespace {

QHash<QString, QByteArray> readKeys(const QString& path) {
  QHash<QString, QByteArray> keys;
  if (!QFile::exists(path)) return keys;
  const auto bytes = readWholeFile(path);
  if (!bytes) return keys;
  Json json;
  try {
    json = parseJson(std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())));
  } catch (const JsonError&) {
    return keys;
  }
  if (!json.is_object()) return keys;
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (!it->is_string()) continue;
    const QByteArray key = QByteArray::fromHex(QByteArray::fromStdString(it->get<std::string>()));
    if (key.size() == sig::kKeyBytes) keys.insert(QString::fromStdString(it.key()), key);
  }
  return keys;
}

}  // namespace

RelayShopKeys::RelayShopKeys(QString path) : path_(std::move(path)), keys_(readKeys(path_)) {}

std::optional<QByteArray> RelayShopKeys::key(const QString& shopId) const {
  const auto it = keys_.constFind(shopId);
  if (it == keys_.constEnd()) return std::nullopt;
  return *it;
}

std::optional<QString> RelayShopKeys::keyText(const QString& shopId) const {
  const auto k = key(shopId);
  if (!k) return std::nullopt;
  return QString::fromLatin1(k->toHex());
}

std::optional<QByteArray> RelayShopKeys::ensureKey(const QString& shopId) {
  if (auto existing = key(shopId)) return existing;
  if (shopId.isEmpty()) return std::nullopt;
  const QByteArray made = sig::newKey();
  if (!store(shopId, made)) return std::nullopt;
  return made;
}

bool RelayShopKeys::enterKey(const QString& shopId, const QString& text) {
  if (shopId.isEmpty()) return false;
  QString digits = text;
  digits.remove(u' ');
  if (digits.size() != sig::kKeyBytes * 2) return false;
  for (const QChar c : digits)
    if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) return false;
  return store(shopId, QByteArray::fromHex(digits.toLatin1()));
}

bool RelayShopKeys::saveSharedIds(DataManager& prefs, const QString& shopId,
                                  const QStringList& ids) {
  const QStringList before = prefs.getProxyPrintSharedPrinterIds();
  prefs.saveProxyPrintSharedPrinterIds(ids);
  for (const QString& id : ids)
    if (!before.contains(id)) return ensureKey(shopId).has_value();
  return true;
}

void RelayShopKeys::useShop(const QString& shopId) {
  currentShop_ = shopId;
  publishCurrent();
  sig::setShopKeyProvider([weak = weak_from_this(), shopId]() -> std::optional<QByteArray> {
    const auto keys = weak.lock();
    return keys ? keys->key(shopId) : std::nullopt;
  });
}

// The file is written before memory changes, so a key in use is always one that survives a
// restart.
bool RelayShopKeys::store(const QString& shopId, const QByteArray& key) {
  QHash<QString, QByteArray> next = keys_;
  next.insert(shopId, key);
  Json json = Json::object();
  for (auto it = next.constBegin(); it != next.constEnd(); ++it)
    json[it.key().toStdString()] = it.value().toHex().toStdString();
  if (!writeFileAtomically(path_, QByteArray::fromStdString(json.dump()),
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return false;
  keys_ = std::move(next);
  if (shopId == currentShop_) publishCurrent();
  return true;
}

void RelayShopKeys::publishCurrent() const {
  SecretRegistry::set(SecretRegistry::Slot::relayShopKey, keyText(currentShop_));
}

}  // namespace zelmora
