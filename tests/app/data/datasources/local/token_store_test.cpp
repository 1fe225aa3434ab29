/*
 * Checks where session tokens live: in the keyring when it answers, otherwise in an owner-only
 * file, and not in the preference files. A fake keyring whose answers can be switched off stands
 * behind the token store, and dropping one store and building another over the same files plays
 * the part of a new run. The fake's contents sit in a shared object that outlives each store, so a
 * later run sees what an earlier one left there. Writes to the keyring may land after the caller's
 * task has finished, which is why several checks wait on a condition instead of reading at once.
 */
#include "app/data/datasources/local/app_secure.h"

#include "app/common/utils/log_redactor.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcessEnvironment>
#include <coroutine>

#include "prefs_test_support.h"

namespace zelmora {
namespace {

using prefs_test::bytesOf;
using prefs_test::finish;
using prefs_test::modeOf;
using prefs_test::putBytes;
using std::chrono::milliseconds;

// An in-memory keyring that can fall silent: its calls then get no answer until `release`.
class FakeKeyring : public TokenVault {
 public:
  // Shared between the test and the fakes built on it, so the same contents can serve two
  // successive token stores.
  struct Store {
    SessionTokens tokens;
    // Consulted when a call starts waiting. Setting it back to true lets later calls through but
    // doesn't wake those already parked; `release` does that.
    bool answers = true;
    std::vector<std::coroutine_handle<>> unanswered;

    // Lets the calls that got no answer run to their end (after their waiters gave up).
    void release() {
      // The list is moved out first because a resumed call may start another silent one, which
      // would append to the vector while it was being walked.
      auto calls = std::move(unanswered);
      for (auto h : calls) h.resume();
    }
  };
  // Awaited at the start of each fake call. With `answers` true, `await_ready` lets the coroutine
  // run straight on; otherwise its handle is parked in the store and nothing resumes it until
  // `release`.
  struct Silence {
    Store* store;
    bool await_ready() const noexcept { return store->answers; }
    void await_suspend(std::coroutine_handle<> h) const { store->unanswered.push_back(h); }
    void await_resume() const noexcept {}
  };

  explicit FakeKeyring(std::shared_ptr<Store> store) : store_(std::move(store)) {}

  QCoro::Task<std::optional<SessionTokens>> load() override {
    // The copy lives in the coroutine frame, so a parked call can finish even after the keyring
    // object that started it is gone. Code after the wait must use this copy and not `store_`.
    auto store = store_;
    co_await Silence{store.get()};
    co_return store->tokens;
  }
  QCoro::Task<bool> save(SessionTokens tokens) override {
    auto store = store_;
    co_await Silence{store.get()};
    // Runs after the wait, so a silent save changes nothing until it is released.
    store->tokens = tokens;
    co_return true;
  }

 private:
  std::shared_ptr<Store> store_;
};

// What a read gives once it has completed.
std::optional<std::optional<QString>> held(std::optional<QString> token) {
  return std::optional<std::optional<QString>>(std::in_place, std::move(token));
}

constexpr char kAccess[] = "acc-SECRET-1";
constexpr char kRefresh[] = "ref-SECRET-2";

class TokenStoreTest : public prefs_test::PrefsFolderTest {
 protected:
  // Looks for the key names as well as the values, so a token entry left behind with an empty or
  // different value is caught too.
  void expectNoTokenInPreferenceFiles() {
    for (const QString& path : {main(), backup()}) {
      const QByteArray bytes = bytesOf(path);
      SCOPED_TRACE(path.toStdString());
      EXPECT_FALSE(bytes.contains(kAccess));
      EXPECT_FALSE(bytes.contains(kRefresh));
      EXPECT_FALSE(bytes.contains("access_token"));
      EXPECT_FALSE(bytes.contains("refresh_token"));
    }
  }

  // Parked calls are resumed while the fixture's folder still stands, hence before the base
  // teardown. The same keyring may be listed twice; its second release finds no parked calls.
  void TearDown() override {
    for (auto& keyring : keyrings_) keyring->release();
    PrefsFolderTest::TearDown();
  }

  // A null `keyring` builds a store without any keyring vault. Otherwise the store owns a new fake
  // over the shared contents, and 100 ms is the bound it is given for an answer.
  std::unique_ptr<WebLocalImpl> storeWith(SharedPreferences& prefs,
                                          std::shared_ptr<FakeKeyring::Store> keyring) {
    // Remembered here because the test's own pointer is gone by the time `TearDown` has to release
    // the parked calls.
    if (keyring) keyrings_.push_back(keyring);
    return std::make_unique<WebLocalImpl>(
        prefs, keyring ? std::make_unique<FakeKeyring>(keyring) : nullptr, tokenFile(),
        milliseconds(100));
  }

  std::vector<std::shared_ptr<FakeKeyring::Store>> keyrings_;
};

TEST_F(TokenStoreTest, WithoutAnAnsweringKeyringTokensLiveInAnOwnerOnlyFile) {
  putBytes(main(), R"({"theirs":1,"zelmora.language":"en"})");
  auto silent = std::make_shared<FakeKeyring::Store>();
  silent->answers = false;
  auto store = storeWith(reopen(), silent);

  // Calls made before the keyring question is settled keep their order.
  QElapsedTimer elapsed;
  elapsed.start();
  { auto dropped = store->writeAccessToken("early"); }
  // The write before it was dropped without being awaited, yet it still counts as made first. If
  // the order were lost, the read below could return "early".
  store->deleteAccessToken();
  EXPECT_EQ(finish(store->readAccessToken()), held(std::nullopt));
  EXPECT_LT(elapsed.elapsed(), 2000);  // the silent keyring cost one bounded wait
  EXPECT_FALSE(store->usesKeyring());

  ASSERT_TRUE(finish(store->writeAccessToken(kAccess)));
  ASSERT_TRUE(finish(store->writeRefreshToken(kRefresh)));
  EXPECT_EQ(bytesOf(tokenFile()),
            R"({"access_token":"acc-SECRET-1","refresh_token":"ref-SECRET-2"})");
  EXPECT_EQ(modeOf(tokenFile()), 0600u);
  expectNoTokenInPreferenceFiles();

  // The next run finds them.
  store.reset();
  // No keyring is passed this time, so the tokens can only come from the file.
  auto next = storeWith(reopen(), nullptr);
  EXPECT_EQ(finish(next->readAccessToken()), held(QString(kAccess)));
  EXPECT_EQ(finish(next->readRefreshToken()), held(QString(kRefresh)));
  expectNoTokenInPreferenceFiles();

  // The returned task isn't awaited; the reads that follow must already see the deletion.
  next->deleteRefreshToken();
  EXPECT_EQ(finish(next->readAccessToken()), held(QString(kAccess)));
  EXPECT_EQ(finish(next->readRefreshToken()), held(std::nullopt));
  EXPECT_EQ(bytesOf(tokenFile()), R"({"access_token":"acc-SECRET-1"})");
  EXPECT_EQ(modeOf(tokenFile()), 0600u);

  next->clearAll();
  EXPECT_EQ(finish(next->readAccessToken()), held(std::nullopt));
  // Clearing leaves an empty object in place instead of removing the file.
  EXPECT_EQ(bytesOf(tokenFile()), "{}");
  // `clearAll` reaches the preferences as well: the language goes, the foreign member stays.
  EXPECT_EQ(bytesOf(main()), R"({"theirs":1})");
  expectNoTokenInPreferenceFiles();
}

TEST_F(TokenStoreTest, AnAnsweringKeyringHoldsTheTokensAndTakesOverTheFile) {
  // A run without keyring left the tokens in the file.
  ASSERT_TRUE(FileTokenVault(tokenFile()).write({QString(kAccess), QString(kRefresh)}));
  auto keyring = std::make_shared<FakeKeyring::Store>();
  // Both places now hold a refresh token, and the read below shows that the file's one wins over
  // "stale".
  keyring->tokens.refreshToken = "stale";
  auto store = storeWith(reopen(), keyring);

  EXPECT_EQ(finish(store->readRefreshToken()), held(QString(kRefresh)));
  EXPECT_TRUE(store->usesKeyring());
  // The file is removed some time after the read has completed. Once it is gone, the keyring must
  // already hold both tokens, or they would exist nowhere on disk.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(tokenFile()); }, 2000));
  EXPECT_EQ(keyring->tokens, (SessionTokens{QString(kAccess), QString(kRefresh)}));

  ASSERT_TRUE(finish(store->writeAccessToken("acc-SECRET-3")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return keyring->tokens.accessToken == "acc-SECRET-3"; }, 2000));
  EXPECT_FALSE(QFile::exists(tokenFile()));

  store->clearAll();
  ASSERT_TRUE(QTest::qWaitFor([&] { return keyring->tokens.isEmpty(); }, 2000));
  expectNoTokenInPreferenceFiles();

  // A keyring that stops answering: the token goes to the owner-only file instead of being lost.
  keyring->answers = false;
  ASSERT_TRUE(finish(store->writeAccessToken(kAccess)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tokenFile()); }, 2000));
  // The refresh token is absent because `clearAll` had emptied the store before the keyring fell
  // silent.
  EXPECT_EQ(bytesOf(tokenFile()), R"({"access_token":"acc-SECRET-1"})");
  EXPECT_EQ(modeOf(tokenFile()), 0600u);
  EXPECT_FALSE(store->usesKeyring());
  expectNoTokenInPreferenceFiles();
}

TEST_F(TokenStoreTest, ALogoutWhileTheKeyringWasSilentHoldsWhenItIsBack) {
  auto keyring = std::make_shared<FakeKeyring::Store>();
  keyring->tokens = {QString(kAccess), QString(kRefresh)};
  keyring->answers = false;
  auto offline = storeWith(reopen(), keyring);
  offline->deleteAccessToken();
  offline->deleteRefreshToken();
  // The keyring still holds both tokens, so this file is the trace of the logout that the next run
  // goes by. Dropping the store before it exists would leave that run nothing to tell it of the
  // logout.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tokenFile()); }, 2000));
  offline.reset();

  keyring->answers = true;
  auto online = storeWith(reopen(), keyring);
  EXPECT_EQ(finish(online->readAccessToken()), held(std::nullopt));
  EXPECT_EQ(finish(online->readRefreshToken()), held(std::nullopt));
  // The logout has been carried into the keyring, after which the file is no longer needed.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return keyring->tokens.isEmpty() && !QFile::exists(tokenFile()); }, 2000));
}

TEST_F(TokenStoreTest, TokensOfAnOldPreferencesFileMoveOutOfItAndItsBackup) {
  const QByteArray old = R"({"zelmora.language":"en","zelmora.access_token":"acc-SECRET-1",)"
                         R"("zelmora.refresh_token":"ref-SECRET-2","zelmora.homeGridCount":3})";
  struct Case {
    const char* name;
    QByteArray mainFile;
  };
  // Forty bytes end at `"zelmora.access`, before any token value. In the second row the tokens can
  // therefore come only from the backup.
  const Case cases[] = {
      {"readable old file", old},
      {"damaged file, old backup", old.left(40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store opened by the previous row is let go before its files are replaced underneath it.
    SharedPreferences::releaseAll();
    // A token file left by the previous row would satisfy the reads below even if nothing had been
    // moved.
    QFile::remove(tokenFile());
    putBytes(main(), c.mainFile);
    putBytes(backup(), old);

    SharedPreferences& prefs = reopen();
    // These checks run before any token store is built, so opening the preferences has to do the
    // whole move: strip both files and write the token file.
    expectNoTokenInPreferenceFiles();
    EXPECT_EQ(bytesOf(main()), R"({"zelmora.language":"en","zelmora.homeGridCount":3})");
    EXPECT_EQ(bytesOf(backup()), bytesOf(main()));
    EXPECT_EQ(modeOf(tokenFile()), 0600u);

    auto store = storeWith(prefs, nullptr);
    EXPECT_EQ(finish(store->readAccessToken()), held(QString(kAccess)));
    EXPECT_EQ(finish(store->readRefreshToken()), held(QString(kRefresh)));
    EXPECT_EQ(prefs.getString("language"), QString("en"));
  }
}

// The log masks exactly the tokens the store holds now: loaded, written, and no longer once
// replaced or cleared.
TEST_F(TokenStoreTest, TheLogMasksTheTokensTheStoreHoldsNow) {
  ASSERT_TRUE(FileTokenVault(tokenFile()).write({QString(kAccess), QString(kRefresh)}));
  const QString echo = QStringLiteral("seen %1 and %2").arg(kAccess, kRefresh);
  auto store = storeWith(reopen(), nullptr);
  EXPECT_EQ(finish(store->readAccessToken()), held(QString(kAccess)));
  // Scrubbing comes after an awaited read, so the tokens have been loaded from the file by then.
  EXPECT_EQ(LogRedactor::scrubText(echo), "seen *** and ***");

  ASSERT_TRUE(finish(store->writeAccessToken("acc-SECRET-3")));
  // The replaced access token shows in clear again, while the refresh token and the new access
  // token are masked.
  EXPECT_EQ(LogRedactor::scrubText(echo + " acc-SECRET-3"),
            QStringLiteral("seen %1 and *** ***").arg(kAccess));

  store->clearAll();
  EXPECT_EQ(LogRedactor::scrubText(echo), echo);

  ASSERT_TRUE(finish(store->writeRefreshToken(kRefresh)));
  // The refresh token is still in the file, but destroying the store ends its masking.
  store.reset();
  EXPECT_EQ(LogRedactor::scrubText(echo), echo);
}

TEST(KeyringTokenVaultTest, AnAbsentKeyringServiceIsDecidedWithinTheBound) {
  KeyringTokenVault vault("zelmora-test", milliseconds(500));
  QElapsedTimer elapsed;
  elapsed.start();
  // The 5000 ms limit turns a call that never settles into a failed assertion instead of a hung
  // test; the vault's own bound is 500 ms.
  auto answer = finish(vault.load(), 5000);
  ASSERT_TRUE(answer) << "the keyring question was not settled in time";
  EXPECT_LT(elapsed.elapsed(), 3000);
  // With a session bus the answer depends on the machine, so just the time limit is checked there.
  if (QProcessEnvironment::systemEnvironment().value("DBUS_SESSION_BUS_ADDRESS").isEmpty()) {
    EXPECT_EQ(*answer, std::nullopt);  // no session bus, so no keyring service
  }
}

}  // namespace
}  // namespace zelmora
