#pragma once

// The LAN print relay's key of each shop. It belongs to the shop's stations, not to whoever is
// signed in, so it rests in its own owner-only file beside the preferences, which sign-out and
// clearing the preferences leave alone. It never reaches the log: the key of the shop in use is
// handed to the log's mask.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <optional>

namespace zelmora {

class DataManager;

class RelayShopKeys : public std::enable_shared_from_this<RelayShopKeys> {
 public:
  static constexpr const char* kFileName = "relay_shop_keys.json";

  // Reads the keys stored at `path`; a missing or unreadable file holds none.
  explicit RelayShopKeys(QString path);

  std::optional<QByteArray> key(const QString& shopId) const;
  // The key as the sharing station shows it: lower-case hex.
  std::optional<QString> keyText(const QString& shopId) const;

  // The shop's key, made and stored when it has none; none when it could not be stored.
  std::optional<QByteArray> ensureKey(const QString& shopId);

  // A key typed on another station from the sharing station's text: 64 hex digits (spaces
  // ignored, either case). False when the text is no key or it could not be stored.
  bool enterKey(const QString& shopId, const QString& text);

  // Saves the station ids this station shares ("proxyPrintSharedPrinterIds") for the shop in
  // use; the first station it shares for the shop gives the shop its key. False when the key
  // could not be stored (the marks are saved all the same).
  bool saveSharedIds(DataManager& prefs, const QString& shopId, const QStringList& ids);

  // From now on the relay client and server sign and check with `shopId`'s key, as it is at
  // each request (a key entered later counts at once). The store must be held by a shared_ptr;
  // once it is gone the relay has no key.
  void useShop(const QString& shopId);

 private:
  bool store(const QString& shopId, const QByteArray& key);
  void publishCurrent() const;

  QString path_;
  QHash<QString, QByteArray> keys_;
  QString currentShop_;
};

}  // namespace zelmora
