/*
 * Runs the logger against a captured console and a temporary folder and compares the exact text
 * that comes out. The two layout tests hand events straight to the printer; the fixture tests go
 * through a Logger, collect its console bytes in a string and read its file back from disk. Fixed
 * time and elapsed values make whole lines comparable. Much of the rest turns on when buffered
 * events reach the file: an error or fatal event writes at once, while lower levels wait for the
 * timer, a full buffer or an explicit flush.
 */
#include "app/common/utils/logger.h"
#include "tests/support/qt_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using zelmora::AdvancedFileOutput;
using zelmora::LogEvent;
using zelmora::Logger;
using zelmora::LogLevel;
using zelmora::LogPrinter;

namespace {

// One corner or tee plus 119 strokes makes each border 120 characters wide; the layout tests
// compare whole lines, so the width must match exactly.
const QString kTop = QStringLiteral("┌") + QString(119, u'─');
const QString kDivider = QStringLiteral("├") + QString(119, u'┄');
const QString kBottom = QStringLiteral("└") + QString(119, u'─');

// Colours each line separately, so every line carries its own start code and reset: with colour
// 12, "a" becomes ESC[38;5;12m, a, ESC[0m. The list is taken by value, which leaves the caller's
// lines plain.
QStringList coloured(int colour, QStringList lines) {
  for (QString& line : lines)
    line = QStringLiteral("\x1b[38;5;%1m").arg(colour) + line + QStringLiteral("\x1b[0m");
  return lines;
}

// One info event with two frames of its given stack.
QStringList expectedInfoBlock() {
  // 3,723,000,045 microseconds is 3723 seconds and 45 microseconds, hence +1:02:03.000045. Without
  // an error text the frames follow the top border directly.
  return coloured(12,
                  {kTop, "│ #0   main (a.cpp:1)", "│ #1   run (b.cpp:2)", kDivider,
                   "│ 09:05:03.007 (+1:02:03.000045)", kDivider, "│ 💡 [AUTH] signed in", kBottom});
}

// The input is uneven, and the info block tidies it: the blanks after a frame number become three,
// the empty line disappears and the third frame is cut.
const QString kInfoStack = QStringLiteral("#0      main (a.cpp:1)\n\n#1   run (b.cpp:2)\n#2 third");

TEST(LogPrinterLayout, InfoEventBlock) {
  LogPrinter printer;
  // Time of day and elapsed time are passed in, so the block depends on no running clock.
  const auto lines = printer.render(
      LogEvent{LogLevel::info, QStringLiteral("[AUTH] signed in"), std::nullopt, kInfoStack},
      QTime(9, 5, 3, 7), std::chrono::microseconds(3'723'000'045LL));
  EXPECT_EQ(lines, expectedInfoBlock());
}

TEST(LogPrinterLayout, ErrorEventBlockShowsErrorAndEightFrames) {
  QStringList frames;
  // Frames 0 to 8 are nine, one more than the block shows, so f8 must be missing from the result.
  // A single arg() call fills every %1, giving "#3      f3 (x.cpp:3)" for i = 3.
  for (int i = 0; i < 9; ++i) frames << QStringLiteral("#%1      f%1 (x.cpp:%1)").arg(i);
  LogPrinter printer;
  const auto lines =
      printer.render(LogEvent{LogLevel::error, QStringLiteral("[PRINTER] print failed\nretry off"),
                              QStringLiteral("socket closed\nat connect"), frames.join('\n')},
                     QTime(23, 59, 59, 999), std::chrono::microseconds(5));
  // The error text comes above the stack and is split at its line break, each part behind its own
  // bar.
  QStringList expected{kTop, "│ socket closed", "│ at connect", kDivider};
  for (int i = 0; i < 8; ++i) expected << QStringLiteral("│ #%1   f%1 (x.cpp:%1)").arg(i);
  // Every line of the message repeats the level's sign, and 5 microseconds still fill six
  // decimals.
  expected << kDivider << "│ 23:59:59.999 (+0:00:00.000005)" << kDivider
           << "│ ⛔ [PRINTER] print failed"
           << "│ ⛔ retry off" << kBottom;
  EXPECT_EQ(lines, coloured(196, expected));
}

// Asks the filter directly, where the limit lies between debug and info;
// DebugReachesNeitherConsoleNorFile checks the same limit through a whole Logger.
TEST(AppLogFilter, KeepsInfoAndAbove) {
  zelmora::AppLogFilter filter;
  EXPECT_FALSE(filter.shouldLog(LogLevel::trace));
  EXPECT_FALSE(filter.shouldLog(LogLevel::debug));
  EXPECT_TRUE(filter.shouldLog(LogLevel::info));
  EXPECT_TRUE(filter.shouldLog(LogLevel::warning));
  EXPECT_TRUE(filter.shouldLog(LogLevel::error));
  EXPECT_TRUE(filter.shouldLog(LogLevel::fatal));
}

// Loggers made here hold callbacks that capture the fixture, so they must be gone before it is.
// The tests keep them in local variables, which end first.
class LoggerFixture : public testing::Test {
 protected:
  // The one-hour default keeps the timer from firing during a test, so a write seen there was
  // caused by the events themselves. An empty supportDir selects the temporary folder.
  std::unique_ptr<Logger> makeLogger(QDate day, std::chrono::milliseconds interval = 1h,
                                     QString supportDir = {}) {
    Logger::Options options;
    // The clock stays at 09:05:03.007 whichever day is asked for. Lines carry only the time; the
    // date in the file name comes from the today callback below.
    options.now = [] { return QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3, 7)); };
    options.elapsed = [] { return std::chrono::microseconds(3'723'000'045LL); };
    options.console = [this](const QByteArray& bytes) { console_ += bytes; };
    options.file.supportDir = supportDir.isEmpty() ? dir_.path() : supportDir;
    // Evaluated at each call, so a test can move the date under a running logger by setting
    // today_.
    options.file.today = [this, day] { return today_.value_or(day); };
    options.file.flushInterval = interval;
    return std::make_unique<Logger>(options);
  }

  // Returns "<missing>" when the file can't be opened, so a test can tell an absent file from one
  // that exists but is still empty because its events are buffered.
  QByteArray fileBytes(const QString& name) {
    QFile file(QDir(dir_.path()).filePath(QStringLiteral("logs/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir dir_;
  QByteArray console_;
  // Overrides the day given to makeLogger while set; when empty, that day applies.
  std::optional<QDate> today_;
};

TEST_F(LoggerFixture, FileIsNamedByTheStartDayAndKeptForTheProcess) {
  // The folder must not exist yet, so the files found later show that the logger creates it.
  ASSERT_FALSE(QDir(dir_.path()).exists("logs"));
  auto first = makeLogger(QDate(2025, 3, 7));
  EXPECT_EQ(first->fileOutput().logFile(), dir_.path() + "/logs/2025-03-07.log");
  first->e(QStringLiteral("[AUTH] signed in"), std::nullopt, kInfoStack);
  today_ = QDate(2025, 3, 8);  // past midnight the running process keeps its file
  first->e(QStringLiteral("[AUTH] signed in"), std::nullopt, kInfoStack);
  // The event logged under the new date must not have opened a second file.
  EXPECT_EQ(fileBytes("2025-03-08.log"), "<missing>");
  // Without this the override would still answer 8 March, and the later logger for 7 March would
  // pick the wrong file.
  today_.reset();
  first.reset();

  auto nextDay = makeLogger(QDate(2025, 3, 8));
  EXPECT_EQ(nextDay->fileOutput().logFile(), dir_.path() + "/logs/2025-03-08.log");
  nextDay->e(QStringLiteral("next"));
  EXPECT_NE(fileBytes("2025-03-08.log"), "<missing>");
  nextDay.reset();

  // A second start on the first day appends; the earlier content stays.
  const QByteArray before = fileBytes("2025-03-07.log");
  auto again = makeLogger(QDate(2025, 3, 7));
  again->e(QStringLiteral("again"), std::nullopt, QStringLiteral("f"));
  const QByteArray after = fileBytes("2025-03-07.log");
  // The old bytes as a prefix rule out truncation; the larger size below shows that the new event
  // was really added.
  EXPECT_TRUE(after.startsWith(before));
  EXPECT_GT(after.size(), before.size());
  EXPECT_EQ(QDir(dir_.path() + "/logs").entryList(QDir::Files),
            QStringList({"2025-03-07.log", "2025-03-08.log"}));
}

TEST_F(LoggerFixture, ErrorFlushesAtOnceWithEverythingBeforeItInOrder) {
  auto logger = makeLogger(QDate(2025, 3, 7));
  logger->i(QStringLiteral("[AUTH] signed in"));
  logger->w(QStringLiteral("[SHIFT] late"));
  // Empty rather than "<missing>": the file is already there, but both events are still in the
  // buffer.
  EXPECT_EQ(fileBytes("2025-03-07.log"), "");
  logger->e(QStringLiteral("[PRINTER] failed"), QStringLiteral("timeout"));
  const QString text = QString::fromUtf8(fileBytes("2025-03-07.log"));
  const auto auth = text.indexOf("[AUTH] signed in");
  const auto shift = text.indexOf("[SHIFT] late");
  const auto printer = text.indexOf("[PRINTER] failed");
  // indexOf gives -1 for a text that isn't found, so auth >= 0 together with the rising order
  // proves that all three are present.
  EXPECT_TRUE(auth >= 0 && auth < shift && shift < printer) << text.toStdString();
  EXPECT_EQ(logger->fileOutput().buffered(), 0);
}

TEST_F(LoggerFixture, TheFileGetsOnePlainLinePerEventAndOnlyAnErrorIsBoxedOnTheConsole) {
  auto logger = makeLogger(QDate(2025, 3, 7));
  // The info event is given a stack on purpose of the check below: neither its console line nor
  // its file line may show it.
  logger->log(LogLevel::info, QStringLiteral("[AUTH] signed in"), std::nullopt, kInfoStack);
  logger->w(QStringLiteral("[SHIFT] late\n  by ten minutes"));
  logger->e(QStringLiteral("[PRINTER] failed"), QStringLiteral("socket closed\nat connect"),
            kInfoStack);
  const QByteArray file = fileBytes("2025-03-07.log");
  // Level names are padded to five characters so the messages line up. Line breaks and the blanks
  // after them shrink to one blank, and the error's frames lose their numbers and are joined by "
  // < ", including the third.
  EXPECT_EQ(file,
            "09:05:03.007 INFO  [AUTH] signed in\n"
            "09:05:03.007 WARN  [SHIFT] late by ten minutes\n"
            "09:05:03.007 ERROR [PRINTER] failed | error: socket closed at connect | at: main "
            "(a.cpp:1) < run (b.cpp:2) < third\n");
  for (const char* art : {"\x1b", "\xe2\x94\x82", "\xe2\x94\x8c", "\r"})  // ESC, │, ┌, CR
    EXPECT_FALSE(file.contains(art)) << art;
  // The console: ordinary events one line each, without box or stack; the error its block.
  const QString console = QString::fromUtf8(console_);
  // Continuation lines are indented by 13 blanks, the 12 characters of the time plus one, so the
  // signs stand below each other. Only the start is compared because the error's block follows.
  EXPECT_TRUE(console.startsWith(
      coloured(12, {"09:05:03.007 💡 [AUTH] signed in"}).join('\n') + '\n' +
      coloured(208, {"09:05:03.007 ⚠️ [SHIFT] late", "             ⚠️   by ten minutes"})
          .join('\n') +
      '\n'))
      << console.toStdString();
  EXPECT_EQ(console.count(kTop), 1);
  EXPECT_TRUE(console.contains("│ #0   main (a.cpp:1)")) << "the error keeps its stack";
}

TEST_F(LoggerFixture, OrdinaryEventsCarryNoStackAndTheFileIsTheOwnersAlone) {
  // A file an earlier version left readable by others is narrowed too.
  ASSERT_TRUE(QDir(dir_.path()).mkpath("logs"));
  const QString earlier = dir_.filePath("logs/2025-03-08.log");
  {
    // Creates the file for 8 March with mode 0644, so the second round of the loop meets an
    // existing file while the first has to create its own.
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
  }
  for (const QDate day : {QDate(2025, 3, 7), QDate(2025, 3, 8)}) {
    SCOPED_TRACE(day.toString().toStdString());
    // Drops the previous round's output so the checks see this logger alone.
    console_.clear();
    auto logger = makeLogger(day);
    logger->i(QStringLiteral("[APP] started"));
    EXPECT_FALSE(console_.contains("#0")) << console_.data();
    EXPECT_FALSE(console_.contains("\xe2\x94\x8c")) << console_.data();  // ┌
    struct stat info {};
    ASSERT_EQ(::stat(qPrintable(logger->fileOutput().logFile()), &info), 0);
    // The mask keeps the nine permission bits and removes the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

TEST_F(LoggerFixture, The2001stEventForcesAFlush) {
  auto logger = makeLogger(QDate(2025, 3, 7));
  // 2000 events fill the buffer without a write; the next one writes all 2001, itself included.
  for (int i = 0; i < 2000; ++i) logger->i(QStringLiteral("event %1").arg(i));
  EXPECT_EQ(fileBytes("2025-03-07.log"), "");
  EXPECT_EQ(logger->fileOutput().buffered(), 2000);
  logger->i(QStringLiteral("event 2000"));
  EXPECT_EQ(logger->fileOutput().buffered(), 0);
  EXPECT_EQ(QString::fromUtf8(fileBytes("2025-03-07.log")).count(QStringLiteral("INFO  event ")),
            2001);
}

TEST_F(LoggerFixture, TheTimerFlushesOrdinaryEvents) {
  auto logger = makeLogger(QDate(2025, 3, 7), 20ms);
  logger->i(QStringLiteral("[SHIFT] opened"));
  EXPECT_EQ(fileBytes("2025-03-07.log"), "");
  // qWaitFor keeps processing events while it waits and returns as soon as the text appears, so
  // the 2000 ms are only an upper limit.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return fileBytes("2025-03-07.log").contains("[SHIFT] opened"); }, 2000));
}

TEST_F(LoggerFixture, DebugReachesNeitherConsoleNorFile) {
  auto logger = makeLogger(QDate(2025, 3, 7));
  logger->d(QStringLiteral("noise"));
  // The error empties the buffer to disk, so a missing "noise" means the event was dropped and
  // isn't merely waiting.
  logger->e(QStringLiteral("flush"));
  EXPECT_FALSE(console_.contains("noise"));
  EXPECT_FALSE(fileBytes("2025-03-07.log").contains("noise"));
  EXPECT_TRUE(console_.contains("flush"));
}

TEST_F(LoggerFixture, SecretsInMessagesAreMasked) {
  auto logger = makeLogger(QDate(2025, 3, 7));
  // Covers three forms at once: a token= pair, a Bearer value and a quoted JSON field. The last
  // one sits in the error text, which has to be masked like the message.
  logger->e(QStringLiteral("[AUTH] refresh failed token=abc123 header Bearer eyJx.y.z"),
            QStringLiteral("{\"pin\":\"1234\"}"));
  const QByteArray file = fileBytes("2025-03-07.log");
  EXPECT_TRUE(file.contains("[AUTH] refresh failed token=*** header Bearer ***")) << file.data();
  EXPECT_TRUE(file.contains("{\"pin\":\"***\"}"));
  EXPECT_FALSE(file.contains("abc123"));
  EXPECT_FALSE(zelmora_test::containsWord(QString::fromUtf8(file), QStringLiteral("1234")));
}

TEST_F(LoggerFixture, MapAndListMessagesAreJsonIndentedByTwoBlanksAndMasked) {
  auto logger = makeLogger(QDate(2025, 3, 7));
  // ordered_json keeps the keys in the order written, which the expected block relies on. Secrets
  // occur as a top-level key, as a key nested in a list and inside an ordinary string value.
  const auto map = nlohmann::ordered_json::parse(
      R"({"shop":"s1","pin":"1234","items":[1,{"accessToken":"abc123"}],"note":"Bearer eyJx.y.z"})");
  logger->log(LogLevel::info, map, std::nullopt, kInfoStack);
  const QString in(13, u' ');
  const QStringList mapBlock =
      coloured(12, {"09:05:03.007 💡 {", in + "💡   \"shop\": \"s1\",", in + "💡   \"pin\": \"***\",",
                    in + "💡   \"items\": [", in + "💡     1,", in + "💡     {",
                    in + "💡       \"accessToken\": \"***\"", in + "💡     }", in + "💡   ],",
                    in + "💡   \"note\": \"Bearer ***\"", in + "💡 }"});
  EXPECT_EQ(console_, mapBlock.join('\n').toUtf8() + '\n');

  console_.clear();
  const auto list = nlohmann::ordered_json::parse(R"(["a",{"password":"hunter2"}])");
  // Being an error, this also flushes the info event before it, so the file can be checked for the
  // map folded onto one line.
  logger->e(list, QStringLiteral("failed"), QStringLiteral("f"));
  EXPECT_TRUE(console_.contains("│ ⛔ [\x1b[0m\n"));
  EXPECT_TRUE(console_.contains("│ ⛔   \"a\",\x1b[0m\n"));
  EXPECT_TRUE(console_.contains("│ ⛔     \"password\": \"***\"\x1b[0m\n")) << console_.data();
  EXPECT_TRUE(console_.contains("│ ⛔ ]\x1b[0m\n"));
  const QByteArray file = fileBytes("2025-03-07.log");
  EXPECT_TRUE(file.contains("INFO  { \"shop\": \"s1\", \"pin\": \"***\", \"items\": ["))
      << file.data();
  for (const char* secret : {"1234", "abc123", "eyJx", "hunter2"}) {
    EXPECT_FALSE(console_.contains(secret)) << secret;
    EXPECT_FALSE(file.contains(secret)) << secret;
  }

  // A JSON text is written as its text, not quoted; a plain text message is unchanged.
  console_.clear();
  logger->i(nlohmann::ordered_json("[AUTH] token=abc123"));
  // Text that merely looks like JSON isn't parsed or indented; it stays on one line as given.
  logger->i(QStringLiteral("{\"a\":1}"));
  EXPECT_TRUE(console_.contains("💡 [AUTH] token=***\x1b[0m\n")) << console_.data();
  EXPECT_TRUE(console_.contains("💡 {\"a\":1}\x1b[0m\n")) << console_.data();
}

TEST_F(LoggerFixture, NoFolderMeansConsoleOnlyAndBufferedEvents) {
  // A plain file stands where the support folder should be, so no logs folder can be created
  // beneath it.
  const QString blocker = dir_.filePath("not-a-dir");
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  auto logger = makeLogger(QDate(2025, 3, 7), 1h, blocker);
  EXPECT_EQ(logger->fileOutput().logFile(), "");
  logger->e(QStringLiteral("still on console"));
  EXPECT_TRUE(console_.contains("still on console"));
  // Even an error, which otherwise empties the buffer at once, stays there when no file is
  // available.
  EXPECT_EQ(logger->fileOutput().buffered(), 1);
}

TEST_F(LoggerFixture, FailedWritesKeepTheEventsBuffered) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("logs"));
  // On Linux every write to /dev/full fails as if the disk were full, so the link lets the path
  // exist while the flush fails.
  ASSERT_EQ(::symlink("/dev/full", qPrintable(dir_.filePath("logs/2025-03-07.log"))), 0);
  auto logger = makeLogger(QDate(2025, 3, 7));
  logger->i(QStringLiteral("one"));
  logger->e(QStringLiteral("two"));
  // The error triggered a flush that failed, and both events must still be held rather than lost.
  EXPECT_EQ(logger->fileOutput().buffered(), 2);
  EXPECT_TRUE(console_.contains("two"));
}

TEST_F(LoggerFixture, ErrorAndFatalWriteAtOnceLowerLevelsWaitForTheTimer) {
  const struct {
    LogLevel level;
    bool atOnce;
  } cases[] = {{LogLevel::info, false},
               {LogLevel::warning, false},
               {LogLevel::error, true},
               {LogLevel::fatal, true}};
  auto logger = makeLogger(QDate(2025, 3, 7));
  for (const auto& c : cases) {
    // The level's number makes each message unique, so the file check can't match a line from an
    // earlier round.
    const QString message = QStringLiteral("level %1").arg(static_cast<int>(c.level));
    SCOPED_TRACE(message.toStdString());
    logger->log(c.level, message, std::nullopt, kInfoStack);
    EXPECT_EQ(logger->fileOutput().buffered(), c.atOnce ? 0 : 1);
    EXPECT_EQ(fileBytes("2025-03-07.log").contains(message.toUtf8()), c.atOnce);
    // Empties the buffer for the next round; otherwise the warning would be counted on top of the
    // info event and give 2.
    logger->fileOutput().flushBuffer();
  }
}

TEST_F(LoggerFixture, WithoutAnIntervalGivenTheTimerFlushesAfterTwoSeconds) {
  // Built by hand because makeLogger always sets a flush interval, and here the default must
  // apply.
  Logger::Options options;
  options.console = [](const QByteArray&) {};
  options.file.supportDir = dir_.path();
  options.file.today = [] { return QDate(2025, 3, 7); };
  Logger logger(options);
  logger.i(QStringLiteral("[SHIFT] opened"));
  const auto written = [&] { return fileBytes("2025-03-07.log").contains("[SHIFT] opened"); };
  // Nothing may be written in the first 1.8 seconds; the next wait allows 3 more, so the write has
  // to fall between about 1.8 and 4.8 seconds.
  EXPECT_FALSE(QTest::qWaitFor(written, 1800));
  EXPECT_TRUE(QTest::qWaitFor(written, 3000));
}

}  // namespace
