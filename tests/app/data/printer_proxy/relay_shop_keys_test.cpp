// The relay's shop keys: made once, kept in the keyring across sign-out and restart, never
// replaced when the keyring does not answer, entered from the sharing station's text, kept out of
// the log, and moved out of the old plain file.

#include "app/data/printer_proxy/relay_shop_keys.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "app/common/utils/log_redactor.h"
#include "app/common/utils/secret_registry.h"
#include "app/data/datasources/local/data_manager.h"
#include "printer_bridge/src/utils/relay_signature.h"
#include "tests/support/memory_secret_slots.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using zelmora_test::MemorySecretSlots;
using zelmora_test::runTask;

const QString kShop = QStringLiteral("s1");

class RelayShopKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    SharedPreferences::releaseAll();
  }
  void TearDown() override {
    printer_bridge::relay_signature::setShopKeyProvider({});
    SecretRegistry::set(SecretRegistry::Slot::relayShopKey, std::nullopt);
    SharedPreferences::releaseAll();
  }

  // A fresh process over the same folder.
  std::shared_ptr<DataManagerImpl> startData() {
    SharedPreferences::releaseAll();
    auto data = runTask(DataManagerImpl::create(PreferencesFiles{tmp.path()}, tmp.path() + "/boxes",
                                                QStringLiteral("vi"), false));
    runTask(data->init());
    return data;
  }
  std::shared_ptr<RelayShopKeys> startKeys() {
    return std::make_shared<RelayShopKeys>(keyring, legacyPath());
  }
  QString legacyPath() const { return tmp.filePath(RelayShopKeys::kLegacyFileName); }
  std::optional<QByteArray> ensure(RelayShopKeys& keys, const QString& shop) {
    return runTask(keys.ensureKey(shop)).key;
  }
  bool save(RelayShopKeys& keys, DataManager& data, const QStringList& ids) {
    return runTask(keys.saveSharedIds(data, kShop, ids));
  }

  QTemporaryDir tmp;
  std::shared_ptr<MemorySecretSlots> keyring = std::make_shared<MemorySecretSlots>();
};

TEST_F(RelayShopKeysTest, TheFirstSharedStationMakesTheKeyOnceAndItOutlivesSignOutAndRestart) {
  auto data = startData();
  auto keys = startKeys();
  EXPECT_TRUE(save(*keys, *data, {}));
  EXPECT_FALSE(keys->key(kShop)) << "nothing shared, no key";

  ASSERT_TRUE(save(*keys, *data, {QStringLiteral("bar")}));
  EXPECT_EQ(data->preferences().getProxyPrintSharedPrinterIds(),
            QStringList{QStringLiteral("bar")});
  const std::optional<QByteArray> made = keys->key(kShop);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->size(), 32);
  EXPECT_EQ(keyring->entries.value(QStringLiteral("relay_shop_key:s1")),
            QString::fromLatin1(made->toHex()));
  EXPECT_FALSE(QFile::exists(legacyPath())) << "no key in a plain file";

  // Sharing more, unsharing all and sharing again keeps the one key the other stations hold.
  save(*keys, *data, {QStringLiteral("bar"), QStringLiteral("kitchen")});
  save(*keys, *data, {});
  save(*keys, *data, {QStringLiteral("kitchen")});
  EXPECT_EQ(keys->key(kShop), made);
  EXPECT_FALSE(keys->key(QStringLiteral("s2"))) << "a key per shop";

  // Sign-out clears the preferences and the session tokens, not the shop's key.
  runTask(data->writeAccessToken(QStringLiteral("access-1")));
  data->deleteAccessToken();
  data->clearAll();
  EXPECT_EQ(keys->key(kShop), made);

  keys.reset();
  data.reset();
  data = startData();
  keys = startKeys();
  EXPECT_FALSE(keys->key(kShop)) << "loaded only when asked for";
  EXPECT_EQ(runTask(keys->load(kShop)).key, made);
  EXPECT_TRUE(data->preferences().getProxyPrintSharedPrinterIds().isEmpty());
  save(*keys, *data, {QStringLiteral("bar")});
  EXPECT_EQ(keys->key(kShop), made) << "a restart does not make a second key";
}

// A keyring that does not answer, or a slot that holds no key, is an error: the stored key may be
// the one the other stations hold, so no new key takes its place.
TEST_F(RelayShopKeysTest, AKeyThatCannotBeReadIsReportedNotReplaced) {
  ASSERT_TRUE(ensure(*startKeys(), kShop));
  const QHash<QString, QString> stored = keyring->entries;
  auto data = startData();

  keyring->failing = true;
  auto keys = startKeys();
  const RelayShopKeys::Result silent = runTask(keys->ensureKey(kShop));
  EXPECT_FALSE(silent.key);
  EXPECT_TRUE(silent.error);
  EXPECT_FALSE(save(*keys, *data, {QStringLiteral("bar")}));
  keyring->failing = false;
  EXPECT_EQ(keyring->entries, stored) << "nothing was written in its place";

  keyring->entries[QStringLiteral("relay_shop_key:s1")] = QStringLiteral("garbled");
  const int writes = keyring->writes;
  EXPECT_TRUE(runTask(startKeys()->ensureKey(kShop)).error);
  EXPECT_EQ(keyring->writes, writes);

  // Without a keyring no key can be kept, and that is said too.
  auto none = std::make_shared<RelayShopKeys>(nullptr);
  const RelayShopKeys::Result unkept = runTask(none->ensureKey(kShop));
  EXPECT_FALSE(unkept.key);
  EXPECT_TRUE(unkept.error);
  EXPECT_FALSE(runTask(none->enterKey(kShop, QString(64, u'a'))));

  // Once it answers again the stored key is back.
  keyring->entries = stored;
  EXPECT_EQ(QString::fromLatin1(ensure(*startKeys(), kShop)->toHex()),
            stored.value(QStringLiteral("relay_shop_key:s1")));
}

// Keys from the old plain file move into their slots and the file goes; a slot that already holds
// a key keeps it, and a file that cannot be moved yet stays for the next try.
TEST_F(RelayShopKeysTest, TheOldPlainFileMovesIntoTheKeyring) {
  const QString a(64, u'a'), b(64, u'b'), c(64, u'c');
  auto writeLegacy = [&] {
    QFile file(legacyPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"s1": "%1", "s2": "%2", "bad": "zz"})").arg(a, b).toUtf8());
  };
  writeLegacy();
  keyring->entries[QStringLiteral("relay_shop_key:s2")] = c;

  keyring->failing = true;
  EXPECT_TRUE(runTask(startKeys()->load(kShop)).error);
  EXPECT_TRUE(QFile::exists(legacyPath())) << "kept while the keyring does not answer";
  keyring->failing = false;

  auto keys = startKeys();
  EXPECT_EQ(runTask(keys->load(kShop)).key, QByteArray::fromHex(a.toLatin1()));
  EXPECT_FALSE(QFile::exists(legacyPath()));
  EXPECT_EQ(keyring->entries.value(QStringLiteral("relay_shop_key:s1")), a);
  EXPECT_EQ(keyring->entries.value(QStringLiteral("relay_shop_key:s2")), c);
  EXPECT_FALSE(keyring->entries.contains(QStringLiteral("relay_shop_key:bad")));

  // A file that is no JSON holds no key to move: it goes too.
  QFile broken(legacyPath());
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("{not json");
  broken.close();
  EXPECT_FALSE(runTask(startKeys()->load(QStringLiteral("s9"))).key);
  EXPECT_FALSE(QFile::exists(legacyPath()));
}

TEST_F(RelayShopKeysTest, AnEnteredKeyIsTakenOnlyWhenItIsOne) {
  const QByteArray bytes =
      QByteArray::fromHex("00112233445566778899aabbccddeeff0123456789abcdef0f1e2d3c4b5a6978");
  const QString hex = QString::fromLatin1(bytes.toHex());
  struct Case {
    QString text;
    bool taken;
  };
  const std::vector<Case> cases = {
      {hex, true},
      {hex.toUpper(), true},
      {hex.left(16) + " " + hex.mid(16, 16) + " " + hex.mid(32), true},
      {hex.left(63), false},
      {hex + "0", false},
      {hex.left(63) + "g", false},
      {QString(), false},
  };
  for (const Case& c : cases) {
    auto keyringOfCase = std::make_shared<MemorySecretSlots>();
    auto keys = std::make_shared<RelayShopKeys>(keyringOfCase);
    EXPECT_EQ(runTask(keys->enterKey(kShop, c.text)), c.taken) << c.text.toStdString();
    EXPECT_EQ(keys->key(kShop), c.taken ? std::optional(bytes) : std::nullopt);
    if (c.taken) {
      EXPECT_EQ(keys->keyText(kShop), hex);
      EXPECT_EQ(runTask(std::make_shared<RelayShopKeys>(keyringOfCase)->load(kShop)).key, bytes)
          << "an entered key is stored";
    }
  }

  // A bad text leaves the key in use as it was.
  auto keys = startKeys();
  ASSERT_TRUE(runTask(keys->enterKey(kShop, hex)));
  EXPECT_FALSE(runTask(keys->enterKey(kShop, QStringLiteral("not a key"))));
  EXPECT_EQ(keys->key(kShop), bytes);
}

TEST_F(RelayShopKeysTest, TheProviderFollowsTheShopInUseAndTheLogMasksItsKey) {
  auto keys = startKeys();
  const QByteArray first = *ensure(*keys, kShop);
  const QByteArray second = *ensure(*keys, QStringLiteral("s2"));
  namespace sig = printer_bridge::relay_signature;

  keys->useShop(kShop);
  EXPECT_EQ(sig::currentShopKey(), first);
  const QString line = QStringLiteral("relay key ") + QString::fromLatin1(first.toHex());
  EXPECT_FALSE(LogRedactor::scrubText(line).contains(QString::fromLatin1(first.toHex())));

  keys->useShop(QStringLiteral("s2"));
  EXPECT_EQ(sig::currentShopKey(), second);
  EXPECT_FALSE(LogRedactor::scrubText(QString::fromLatin1(second.toHex()))
                   .contains(QString::fromLatin1(second.toHex())));

  // A shop without a key signs nothing until one is entered, which counts at once.
  keys->useShop(QStringLiteral("s3"));
  EXPECT_FALSE(sig::currentShopKey());
  ASSERT_TRUE(runTask(keys->enterKey(QStringLiteral("s3"), QString::fromLatin1(first.toHex()))));
  EXPECT_EQ(sig::currentShopKey(), first);
  EXPECT_FALSE(LogRedactor::scrubText(QString::fromLatin1(first.toHex()))
                   .contains(QString::fromLatin1(first.toHex())));

  // After a restart the key of the shop in use is loaded in the background.
  keys = startKeys();
  keys->useShop(kShop);
  EXPECT_TRUE(QTest::qWaitFor([] { return sig::currentShopKey().has_value(); }, 5000));
  EXPECT_EQ(sig::currentShopKey(), first);

  keys.reset();
  EXPECT_FALSE(sig::currentShopKey()) << "a provider outliving its store has no key";
}

}  // namespace
}  // namespace zelmora
