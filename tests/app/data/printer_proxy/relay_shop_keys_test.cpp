// The relay's shop keys: made once, kept across sign-out and restart, entered from the sharing
// station's text, kept out of the log.

#include "app/data/printer_proxy/relay_shop_keys.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/common/utils/log_redactor.h"
#include "app/common/utils/secret_registry.h"
#include "app/data/datasources/local/data_manager.h"
#include "printer_bridge/src/utils/relay_signature.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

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
    return std::make_shared<RelayShopKeys>(tmp.filePath(RelayShopKeys::kFileName));
  }

  QTemporaryDir tmp;
};

TEST_F(RelayShopKeysTest, TheFirstSharedStationMakesTheKeyOnceAndItOutlivesSignOutAndRestart) {
  auto data = startData();
  auto keys = startKeys();
  EXPECT_TRUE(keys->saveSharedIds(*data, kShop, {}));
  EXPECT_FALSE(keys->key(kShop)) << "nothing shared, no key";

  ASSERT_TRUE(keys->saveSharedIds(*data, kShop, {QStringLiteral("bar")}));
  EXPECT_EQ(data->getProxyPrintSharedPrinterIds(), QStringList{QStringLiteral("bar")});
  const std::optional<QByteArray> made = keys->key(kShop);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->size(), 32);
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther;
  EXPECT_FALSE(QFile::permissions(tmp.filePath(RelayShopKeys::kFileName)) & others)
      << "only its owner reads the key file";

  // Sharing more, unsharing all and sharing again keeps the one key the other stations hold.
  keys->saveSharedIds(*data, kShop, {QStringLiteral("bar"), QStringLiteral("kitchen")});
  keys->saveSharedIds(*data, kShop, {});
  keys->saveSharedIds(*data, kShop, {QStringLiteral("kitchen")});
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
  EXPECT_EQ(keys->key(kShop), made);
  EXPECT_TRUE(data->getProxyPrintSharedPrinterIds().isEmpty());
  keys->saveSharedIds(*data, kShop, {QStringLiteral("bar")});
  EXPECT_EQ(keys->key(kShop), made) << "a restart does not make a second key";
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
    QTemporaryDir dir;
    RelayShopKeys keys(dir.filePath(RelayShopKeys::kFileName));
    EXPECT_EQ(keys.enterKey(kShop, c.text), c.taken) << c.text.toStdString();
    EXPECT_EQ(keys.key(kShop), c.taken ? std::optional(bytes) : std::nullopt);
    if (c.taken) {
      EXPECT_EQ(keys.keyText(kShop), hex);
      EXPECT_EQ(RelayShopKeys(dir.filePath(RelayShopKeys::kFileName)).key(kShop), bytes)
          << "an entered key is stored";
    }
  }

  // A bad text leaves the key in use as it was.
  auto keys = startKeys();
  ASSERT_TRUE(keys->enterKey(kShop, hex));
  EXPECT_FALSE(keys->enterKey(kShop, QStringLiteral("not a key")));
  EXPECT_EQ(keys->key(kShop), bytes);
}

TEST_F(RelayShopKeysTest, TheProviderFollowsTheShopInUseAndTheLogMasksItsKey) {
  auto keys = startKeys();
  const QByteArray first = *keys->ensureKey(kShop);
  const QByteArray second = *keys->ensureKey(QStringLiteral("s2"));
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
  ASSERT_TRUE(keys->enterKey(QStringLiteral("s3"), QString::fromLatin1(first.toHex())));
  EXPECT_EQ(sig::currentShopKey(), first);
  EXPECT_FALSE(LogRedactor::scrubText(QString::fromLatin1(first.toHex()))
                   .contains(QString::fromLatin1(first.toHex())));

  keys.reset();
  EXPECT_FALSE(sig::currentShopKey()) << "a provider outliving its store has no key";
}

}  // namespace
}  // namespace zelmora
