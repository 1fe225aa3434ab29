// The running program writes its daily log file under the application data folder.
#include <gtest/gtest.h>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <csignal>

#include "tests/host/guarded_program.h"
#include "tests/host/terminate_process.h"
#include "tests/support/test_paths.h"

namespace {

using zelmora_test::terminateRunning;

TEST(AppLogFile, AppearsUnderTheDataFolderWithTheStartLines) {
  QTemporaryDir home;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", home.path());
  env.insert("XDG_DATA_HOME", home.filePath("share"));
  // The configuration fetch at start goes to a closed loopback port, and no keyring is reached.
  for (const char* name :
       {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
    env.insert(name, "http://127.0.0.1:9");
  env.remove("no_proxy");
  env.remove("NO_PROXY");
  env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zelmora-test-bus");
  zelmora_test::guardNetwork(env);
  QProcess p;
  p.setProcessEnvironment(env);
  const QDate day = QDate::currentDate();
  // The two that keep its relay on loopback.
  p.start(zelmora_test::binDir() + "/zelmora", zelmora_test::loopbackRelayArguments());
  ASSERT_TRUE(p.waitForStarted(5000));
  QByteArray out;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        out += p.readAllStandardOutput();
        return out.contains("[APP] services registered") || p.state() == QProcess::NotRunning;
      },
      20000))
      << out.constData();
  terminateRunning(p);
  ASSERT_TRUE(p.waitForFinished(10000));

  const QDir logs(home.filePath("share/zelmora/zelmora/logs"));
  const QStringList files = logs.entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1) << logs.path().toStdString();
  EXPECT_TRUE(files[0] == day.toString("yyyy-MM-dd") + ".log" ||
              files[0] == day.addDays(1).toString("yyyy-MM-dd") + ".log")
      << files[0].toStdString();
  QFile file(logs.filePath(files[0]));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // One plain line per event: a time, the level, the message.
  const QRegularExpression started(
      QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3} INFO  \[APP\] started with 2 argument\(s\)$)"),
      QRegularExpression::MultilineOption);
  EXPECT_TRUE(started.match(QString::fromUtf8(text)).hasMatch()) << text.constData();
  EXPECT_TRUE(text.contains(" INFO  [APP] services registered\n")) << text.constData();
  EXPECT_FALSE(text.contains('\x1b')) << text.constData();
}

}  // namespace
