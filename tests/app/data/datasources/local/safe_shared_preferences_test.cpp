/*
 * Drives the preferences opener over real files: each test writes chosen bytes as the main file
 * and its backup, reopens the store, then compares values, the bytes left on disk and captured
 * standard output. The backup plays both roles, as the copy a good open refreshes and as the
 * source a damaged main file is restored from. Files must be in place before `reopen()`, because a
 * store that is already open is handed out again without another read.
 */
#include "app/data/datasources/local/safe_shared_preferences.h"

#include <gmock/gmock.h>

#include "prefs_test_support.h"

namespace zelmora {
namespace {

using prefs_test::bytesOf;
using prefs_test::putBytes;
using ::testing::HasSubstr;
using ::testing::Not;

class SafeSharedPreferencesTest : public prefs_test::PrefsFolderTest {};

// "foreign" lacks the "zelmora." prefix, so `getKeys()` leaves it out, while the byte comparisons
// still cover it.
constexpr char kGood[] = R"({"foreign":true,"zelmora.language":"en","zelmora.homeGridCount":5})";
constexpr char kUnreadableBoth[] = "Preferences file and its backup are unreadable";

TEST_F(SafeSharedPreferencesTest, AGoodOpenRefreshesTheBackupToAByteCopy) {
  putBytes(main(), kGood);
  putBytes(backup(), R"({"zelmora.language":"old"})");
  SharedPreferences& prefs = reopen();
  EXPECT_EQ(prefs.getString("language"), QString("en"));
  EXPECT_EQ(prefs.getInt("homeGridCount"), 5);
  EXPECT_EQ(prefs.getKeys(), (QStringList{"language", "homeGridCount"}));
  EXPECT_EQ(bytesOf(backup()), kGood);

  // Later opens in the same run give the same store without reading the file again.
  putBytes(main(), "garbage");
  // Reading the file now would meet garbage, so getting the same address back shows that the open
  // store itself was returned.
  auto second = prefs_test::finish(safeSharedPreferences(files_));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->get(), &prefs);
}

TEST_F(SafeSharedPreferencesTest, ADamagedFileIsRestoredFromTheBackupOrStartsEmpty) {
  struct Case {
    const char* name;
    QByteArray mainFile;
    std::optional<QByteArray> backupFile;
    std::optional<QString> language;  // read after the open
    bool logsBothUnreadable;
  };
  // Thirty bytes end inside the second key, at `"zelmora.langu`. Quotes and letters remain, so as
  // a backup this passes the character check and fails only when parsed.
  const QByteArray truncated = QByteArray(kGood).left(30);
  // The brackets balance, so the text is well-formed and depth alone makes it unreadable. Had it
  // been accepted, the language would read "xx".
  const QByteArray tooDeep =
      R"({"zelmora.language":"xx","deep":)" + QByteArray(20000, '[') + QByteArray(20000, ']') + "}";
  // The last row sets the limit of a restore: `[1,2]` parses, so it doesn't count as damage. The
  // good backup is left unused, the store starts empty and nothing is logged.
  const Case cases[] = {
      {"main nested too deeply, good backup", tooDeep, QByteArray(kGood), QString("en"), false},
      {"main with a number beyond a double, good backup", R"({"zelmora.language":1e400})",
       QByteArray(kGood), QString("en"), false},
      {"truncated main, good backup", truncated, QByteArray(kGood), QString("en"), false},
      {"garbage main, good backup", "\x01\x02 not json", QByteArray(kGood), QString("en"), false},
      {"truncated main, backup without a quote", truncated, QByteArray("{ 12 }"), std::nullopt,
       true},
      {"truncated main, no backup", truncated, std::nullopt, std::nullopt, true},
      {"both truncated", truncated, truncated, std::nullopt, true},
      {"main not an object", "[1,2]", QByteArray(kGood), std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putBytes(main(), c.mainFile);
    // The row without a backup would otherwise find the one left by the row before it.
    QFile::remove(backup());
    if (c.backupFile) putBytes(backup(), *c.backupFile);

    // The message is written during the open, so the capture has to surround `reopen()`.
    testing::internal::CaptureStdout();
    SharedPreferences& prefs = reopen();
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(prefs.getString("language"), c.language);
    if (c.logsBothUnreadable) {
      EXPECT_THAT(log, HasSubstr(kUnreadableBoth));
      // The application goes on: the next change writes a fresh, readable file.
      EXPECT_TRUE(prefs.setString("language", "vi"));
      // The new key stands alone: nothing of the truncated text is carried into the rewritten
      // file.
      EXPECT_EQ(bytesOf(main()), R"({"zelmora.language":"vi"})");
    } else {
      EXPECT_THAT(log, Not(HasSubstr(kUnreadableBoth)));
    }
  }
}

TEST_F(SafeSharedPreferencesTest, ARestoredFileOpensWithTheBackupsBytes) {
  // Twelve bytes leave `{"foreign":t`, which can't parse, so the main file's final bytes can only
  // have come from the backup.
  putBytes(main(), QByteArray(kGood).left(12));
  putBytes(backup(), kGood);
  reopen();
  EXPECT_EQ(bytesOf(main()), kGood);
  EXPECT_EQ(bytesOf(backup()), kGood);
}

TEST_F(SafeSharedPreferencesTest, ClearingKeepsForeignMembersAndWritesOnlyTheOthers) {
  putBytes(main(), R"({"zelmora.a":"1","theirs":{"x":[1,2.5]},"zelmora.b":true})");
  SharedPreferences& prefs = reopen();
  EXPECT_TRUE(prefs.setStringList("list", {"p", "q"}));
  EXPECT_TRUE(prefs.setDouble("ratio", 0.5));
  EXPECT_EQ(prefs.getStringList("list"), (QStringList{"p", "q"}));
  EXPECT_EQ(prefs.getDouble("ratio"), 0.5);
  EXPECT_TRUE(prefs.clear());
  // "list" and "ratio", added during this run, go along with the loaded keys "a" and "b". The
  // foreign member keeps its nested array and its 2.5 unchanged.
  EXPECT_EQ(bytesOf(main()), R"({"theirs":{"x":[1,2.5]}})");
  EXPECT_TRUE(prefs.getKeys().isEmpty());
}

// Backups that would open cleanly if restored: each check decides alone. A refused backup leaves
// the main file deleted and the store empty.
TEST_F(SafeSharedPreferencesTest, ABackupIsRestoredOnlyWithADoubleQuoteAndALetter) {
  struct Case {
    const char* name;
    QByteArray backupFile;
    bool restored;
  };
  // The range runs from 'A' to 'z' in ASCII order, so '_' between the two cases passes. '@' sits
  // just before 'A' and '{' just after 'z', which makes those rows pin both ends.
  const Case cases[] = {
      {"quote, no letter", R"({"1":2})", false},
      {"letter, no quote", "[true]", false},
      {"quote and 'A'", R"({"A":1})", true},
      {"quote and 'z'", R"({"z":1})", true},
      {"quote and '_', inside the range, not a letter", R"({"_":1})", true},
      {"quote and '@' only", R"({"@":1})", false},
      {"quote and '{' only", R"({"{":1})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value is missing after the colon, so the main file fails in each row and the backup
    // alone decides the outcome.
    putBytes(main(), "{\"zelmora.language\":");
    putBytes(backup(), c.backupFile);

    testing::internal::CaptureStdout();
    SharedPreferences& prefs = reopen();
    const std::string log = testing::internal::GetCapturedStdout();

    // This holds for restored rows too, since no backup key here has the "zelmora." prefix. File
    // bytes and log are what tell the two outcomes apart.
    EXPECT_TRUE(prefs.getKeys().isEmpty());
    if (c.restored) {
      EXPECT_EQ(bytesOf(main()), c.backupFile);
      EXPECT_THAT(log, Not(HasSubstr(kUnreadableBoth)));
    } else {
      EXPECT_FALSE(QFile::exists(main()));
      EXPECT_THAT(log, HasSubstr(kUnreadableBoth));
    }
  }
}

}  // namespace
}  // namespace zelmora
