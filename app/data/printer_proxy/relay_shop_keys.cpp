/*
 * Holds relay keys by shop in memory and keeps them as hex text in keyring slots named after the
 * shop. load, ensureKey and enterKey each take a turn before touching the keyring, so their steps
 * do not mix although they suspend; loadLocked, store and moveLegacyFile run inside that turn. A
 * key found or stored goes through remember, which fills the memory that key() reads and
 * republishes it for the current shop.
 */
#include "app/data/printer_proxy/relay_shop_keys.h"

#include <QtCore/QFile>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/secret_registry.h"
#include "app/data/datasources/local/atomic_file.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/token_vault.h"
#include "printer_bridge/src/utils/relay_signature.h"

namespace zelmora {

namespace sig = printer_bridge::relay_signature;

namespace {

const QString kNoKeyring = QStringLiteral("no keyring on this system");
const QString kUnreadable = QStringLiteral("the keyring did not give the shop key");
const QString kUnstored = QStringLiteral("the keyring did not store the shop key");

// Takes exactly two hex digits per key byte, in either case. A wrong letter is refused here
// because fromHex would skip it silently and give a shorter key.
std::optional<QByteArray> keyFromHex(const QString& text) {
  if (text.size() != sig::kKeyBytes * 2) return std::nullopt;
  for (const QChar c : text)
    if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) return std::nullopt;
  return QByteArray::fromHex(text.toLatin1());
}

QString slotOf(const QString& shopId) {
  return QString::fromLatin1(RelayShopKeys::kSlotPrefix) + shopId;
}

}  // namespace

// Awaiting it takes busy_ without suspending when the turn is free, and otherwise queues the
// coroutine in order of arrival. It is not reentrant: an operation that awaited a second turn
// while holding one would wait for itself.
struct RelayShopKeys::Turn {
  RelayShopKeys* keys;
  bool await_ready() noexcept {
    if (keys->busy_) return false;
    keys->busy_ = true;
    return true;
  }
  void await_suspend(std::coroutine_handle<> h) { keys->waiting_.push_back(h); }
  void await_resume() const noexcept {}
};

RelayShopKeys::RelayShopKeys(std::shared_ptr<SecretSlots> vault, QString legacyPath)
    : vault_(std::move(vault)), legacyPath_(std::move(legacyPath)) {}

RelayShopKeys::Turn RelayShopKeys::turn() {
  return Turn{this};
}

// busy_ stays true when someone waits, so a newcomer cannot slip in ahead. resume runs the next
// caller right here until it suspends or ends, so callers must be done with shared state.
void RelayShopKeys::endTurn() {
  if (waiting_.empty()) {
    busy_ = false;
    return;
  }
  const auto next = waiting_.front();
  waiting_.erase(waiting_.begin());
  next.resume();  // the turn passes straight to the next caller
}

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

QCoro::Task<RelayShopKeys::Result> RelayShopKeys::load(QString shopId) {
  co_await turn();
  const Result result = co_await loadLocked(shopId);
  endTurn();
  co_return result;
}

QCoro::Task<RelayShopKeys::Result> RelayShopKeys::ensureKey(QString shopId) {
  co_await turn();
  Result result = co_await loadLocked(shopId);
  // A key is made only when the slot is known to be free; an error may hide an existing key.
  // Looking and storing share one turn, so of two callers at once the second finds the first one's
  // key.
  if (!result.key && !result.error && !shopId.isEmpty()) {
    const QByteArray made = sig::newKey();
    if (co_await store(shopId, made))
      result.key = made;
    else
      result.error = vault_ ? kUnstored : kNoKeyring;
  }
  endTurn();
  co_return result;
}

QCoro::Task<bool> RelayShopKeys::enterKey(QString shopId, QString text) {
  if (shopId.isEmpty()) co_return false;
  // Allows a key typed in groups: "ab cd" is read as "abcd".
  text.remove(u' ');
  const auto entered = keyFromHex(text);
  if (!entered) co_return false;
  co_await turn();
  const bool stored = co_await store(shopId, *entered);
  endTurn();
  co_return stored;
}

QCoro::Task<bool> RelayShopKeys::saveSharedIds(DataManager& prefs, QString shopId,
                                               QStringList ids) {
  // Read before saving, or no id would look new. Going from a, b to b needs no key; going to b, c
  // does. The ids stay saved even when this answers false.
  const QStringList before = prefs.preferences().getProxyPrintSharedPrinterIds();
  prefs.preferences().saveProxyPrintSharedPrinterIds(ids);
  for (const QString& id : ids)
    if (!before.contains(id)) co_return (co_await ensureKey(shopId)).key.has_value();
  co_return true;
}

void RelayShopKeys::useShop(const QString& shopId) {
  currentShop_ = shopId;
  publishCurrent();
  // Looks only in memory, so it gives none until a load has finished. The object must be owned by
  // a shared pointer, as shared_from_this below requires.
  sig::setShopKeyProvider([weak = weak_from_this(), shopId]() -> std::optional<QByteArray> {
    const auto keys = weak.lock();
    return keys ? keys->key(shopId) : std::nullopt;
  });
  if (key(shopId) || shopId.isEmpty()) return;
  // The lambda captures nothing because it is gone after this statement; its parameters live in
  // the coroutine's frame, and self keeps the object alive.
  [](std::shared_ptr<RelayShopKeys> self, QString shop) -> QCoro::Task<> {
    const Result got = co_await self->load(shop);
    if (got.error)
      Logger::instance().w(QStringLiteral("[PROXY-PRINT] no relay key for shop %1").arg(shop),
                           got.error);
  }(shared_from_this(), shopId);
}

// Takes the turn for granted: called by the operations above once they hold it.
QCoro::Task<RelayShopKeys::Result> RelayShopKeys::loadLocked(const QString& shopId) {
  if (auto known = key(shopId)) co_return Result{known, std::nullopt};
  if (shopId.isEmpty()) co_return Result{};
  if (!vault_) co_return Result{std::nullopt, kNoKeyring};
  co_await moveLegacyFile();
  if (auto moved = key(shopId)) co_return Result{moved, std::nullopt};
  const SecretSlots::Read read = co_await vault_->read(slotOf(shopId));
  // Neither key nor error means a free slot, which is what lets ensureKey fill it.
  if (read.status == SecretSlots::Status::absent) co_return Result{};
  const auto stored =
      read.status == SecretSlots::Status::found ? keyFromHex(read.text) : std::nullopt;
  // A slot that holds something other than a key is no free slot either: never overwrite it.
  if (!stored) co_return Result{std::nullopt, kUnreadable};
  remember(shopId, *stored);
  co_return Result{stored, std::nullopt};
}

// The keyring is written before memory changes, so a key in use is always one that survives a
// restart.
QCoro::Task<bool> RelayShopKeys::store(const QString& shopId, const QByteArray& key) {
  if (!vault_) co_return false;
  // A failed move does not stop the write: a later attempt finds the slot filled and leaves the
  // new key alone.
  co_await moveLegacyFile();
  if (!co_await vault_->write(slotOf(shopId), QString::fromLatin1(key.toHex()))) co_return false;
  remember(shopId, key);
  co_return true;
}

// Keys of the old plain file go into their slots; a slot that already holds a key keeps it. The
// file goes only once every key in it is safe in the keyring.
QCoro::Task<> RelayShopKeys::moveLegacyFile() {
  if (legacyPath_.isEmpty() || !QFile::exists(legacyPath_)) co_return;
  const auto bytes = readWholeFile(legacyPath_);
  if (!bytes) co_return;
  Json json;
  try {
    json = parseJson(std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())));
  } catch (const JsonError&) {
    json = Json::object();  // holds no usable key: nothing to move
  }
  // Entries that are no key do not hold the file back; a failed read or write does, and ends the
  // loop. If the second of three fails, the next call finds the first slot filled and tries the
  // second again.
  bool moved = true;
  if (json.is_object()) {
    for (auto it = json.begin(); it != json.end() && moved; ++it) {
      if (!it->is_string()) continue;
      const auto key = keyFromHex(QString::fromStdString(it->get<std::string>()));
      if (!key) continue;
      const QString shopId = QString::fromStdString(it.key());
      const SecretSlots::Read there = co_await vault_->read(slotOf(shopId));
      if (there.status == SecretSlots::Status::failed)
        moved = false;
      else if (there.status == SecretSlots::Status::absent)
        moved = co_await vault_->write(slotOf(shopId), QString::fromLatin1(key->toHex()));
    }
  }
  if (moved && QFile::remove(legacyPath_)) {
    Logger::instance().i(QStringLiteral("[PROXY-PRINT] relay keys moved into the keyring"));
    co_return;
  }
  Logger::instance().w(QStringLiteral("[PROXY-PRINT] relay keys not yet moved into the keyring"));
}

void RelayShopKeys::remember(const QString& shopId, const QByteArray& key) {
  keys_.insert(shopId, key);
  // A load that ends after the shop was switched is still cached, but does not replace the current
  // shop's published key.
  if (shopId == currentShop_) publishCurrent();
}

void RelayShopKeys::publishCurrent() const {
  SecretRegistry::set(SecretRegistry::Slot::relayShopKey, keyText(currentShop_));
}

}  // namespace zelmora
