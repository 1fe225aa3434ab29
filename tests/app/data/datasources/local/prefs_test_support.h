/*
 * Runs coroutine tasks to their end inside synchronous tests and gives each preferences test a
 * temporary folder of its own. The `finish` overloads hand a task to a small driver coroutine and
 * spin the Qt event loop until the driver sets a shared flag. `PrefsFolderTest` calls `releaseAll`
 * before and after a test and again on each `reopen`.
 */
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/data/datasources/local/safe_shared_preferences.h"
#include "app/data/datasources/local/shared_preferences.h"

namespace zelmora::prefs_test {

template <typename T>
struct Result {
  std::optional<T> value;
  bool done = false;
};

// The result is shared because the task may end after the wait has timed out; the coroutine's own
// reference keeps the target alive for that late write.
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<Result<T>> out) {
  out->value.emplace(co_await task);
  out->done = true;
}

inline QCoro::Task<> driveVoid(QCoro::Task<> task, std::shared_ptr<bool> done) {
  co_await task;
  *done = true;
}

// Runs the task on the event loop until it ends (at most `ms`) and gives its value.
template <typename T>
std::optional<T> finish(QCoro::Task<T> task, int ms = 5000) {
  auto out = std::make_shared<Result<T>>();
  drive(std::move(task), out);
  // A timeout gives an empty result but does not cancel the task.
  if (!QTest::qWaitFor([&] { return out->done; }, ms)) return std::nullopt;
  return out->value;
}

inline bool finish(QCoro::Task<> task, int ms = 5000) {
  auto done = std::make_shared<bool>(false);
  driveVoid(std::move(task), done);
  return QTest::qWaitFor([&] { return *done; }, ms);
}

inline QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed assertion returns from this helper alone, so the caller goes on with the failure
// recorded.
inline void putBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

inline unsigned modeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  // Drops the file type bits: a regular file's 0100600 gives 0600.
  return info.st_mode & 0777;
}

// A temporary folder standing for the application support directory of one fresh process.
class PrefsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SharedPreferences::releaseAll();
    files_ = PreferencesFiles{dir_.path()};
  }
  void TearDown() override { SharedPreferences::releaseAll(); }

  // Opens the store as a new process would.
  SharedPreferences& reopen() {
    SharedPreferences::releaseAll();
    auto prefs = finish(safeSharedPreferences(files_));
    EXPECT_TRUE(prefs);
    return **prefs;
  }

  QString main() const { return files_.mainPath(); }
  QString backup() const { return files_.backupPath(); }
  QString tokenFile() const { return files_.tokenFilePath(); }

  QTemporaryDir dir_;
  PreferencesFiles files_;
};

}  // namespace zelmora::prefs_test
