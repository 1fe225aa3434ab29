#pragma once

// The LAN print relay's key of each shop. It belongs to the shop's stations, not to whoever is
// signed in, so it rests in a keyring slot of its own per shop, which sign-out leaves alone. It
// never reaches the log: the key of the shop in use is handed to the log's mask.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

namespace zelmora {

class DataManager;
class SecretSlots;

class RelayShopKeys : public std::enable_shared_from_this<RelayShopKeys> {
 public:
  // Where earlier versions kept the keys in a plain owner-only file; moved into the keyring and
  // removed on first use.
  static constexpr const char* kLegacyFileName = "relay_shop_keys.json";
  static constexpr const char* kSlotPrefix = "relay_shop_key:";

  // A shop's key as the keyring gave it. `error` is set when a key may be stored but could not be
  // read or written: then no key is made in its place.
  struct Result {
    std::optional<QByteArray> key;
    std::optional<QString> error;
  };

  // `vault` null: no keyring on this system, so no key can be kept. `legacyPath` empty: nothing
  // to move.
  explicit RelayShopKeys(std::shared_ptr<SecretSlots> vault, QString legacyPath = {});

  // The key as last loaded, without waiting.
  std::optional<QByteArray> key(const QString& shopId) const;
  // The key as the sharing station shows it: lower-case hex.
  std::optional<QString> keyText(const QString& shopId) const;

  // The shop's stored key, if any.
  QCoro::Task<Result> load(QString shopId);
  // The shop's key, made and stored when the keyring holds none.
  QCoro::Task<Result> ensureKey(QString shopId);

  // A key typed on another station from the sharing station's text: 64 hex digits (spaces
  // ignored, either case). False when the text is no key or it could not be stored.
  QCoro::Task<bool> enterKey(QString shopId, QString text);

  // Saves the station ids this station shares ("proxyPrintSharedPrinterIds") for the shop in
  // use; the first station it shares for the shop gives the shop its key. False when the key
  // could not be had (the marks are saved all the same).
  QCoro::Task<bool> saveSharedIds(DataManager& prefs, QString shopId, QStringList ids);

  // From now on the relay client and server sign and check with `shopId`'s key, as it is at
  // each request; the key is loaded in the background. The store must be held by a shared_ptr;
  // once it is gone the relay has no key.
  void useShop(const QString& shopId);
  // The shop last given to useShop.
  const QString& currentShop() const { return currentShop_; }

 private:
  struct Turn;
  Turn turn();
  void endTurn();

  QCoro::Task<Result> loadLocked(const QString& shopId);
  QCoro::Task<bool> store(const QString& shopId, const QByteArray& key);
  QCoro::Task<> moveLegacyFile();
  void remember(const QString& shopId, const QByteArray& key);
  void publishCurrent() const;

  std::shared_ptr<SecretSlots> vault_;
  QString legacyPath_;
  QHash<QString, QByteArray> keys_;
  QString currentShop_;
  // One keyring operation at a time, so two callers never make two keys for one shop.
  bool busy_ = false;
  std::vector<std::coroutine_handle<>> waiting_;
};

}  // namespace zelmora
