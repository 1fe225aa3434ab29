// Control commands of running sample shops: each shop of one user keeps its own state folder, so
// one shop that stops never takes another's control file with it.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>
#include "tests/support/test_paths.h"

namespace {

const QString kProgram = zelmora_test::binPath(u"sample_backend");

// The program with its temporary folder (where the state folders go by default) in `tmp`.
void useTemp(QProcess& process, const QString& tmp) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TMPDIR"), tmp);
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::SeparateChannels);
}

// A shop on a free port without its broker and without --state-dir; its port once ready, 0 when
// it did not say so within the bound.
quint16 startShop(QProcess& shop, const QString& tmp) {
  useTemp(shop, tmp);
  shop.start(kProgram,
             {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--no-broker")});
  const QRegularExpression ready(QStringLiteral("ready: http://127\\.0\\.0\\.1:(\\d+)"));
  QString out;
  (void)QTest::qWaitFor(
      [&] {
        out += QString::fromUtf8(shop.readAllStandardOutput());
        return ready.match(out).hasMatch() || shop.state() == QProcess::NotRunning;
      },
      20000);
  const auto match = ready.match(out);
  return match.hasMatch() ? match.captured(1).toUShort() : 0;
}

void stop(QProcess& shop) {
  shop.terminate();
  if (!shop.waitForFinished(5000)) shop.kill();
  shop.waitForFinished(5000);
}

// The exit code of a control command sent to the shop on `port`.
int control(const QString& tmp, quint16 port) {
  QProcess command;
  useTemp(command, tmp);
  command.start(kProgram, {QStringLiteral("--port"), QString::number(port),
                           QStringLiteral("--publish"), QStringLiteral("print-logs")});
  if (!command.waitForFinished(20000)) {
    command.kill();
    command.waitForFinished(5000);
    return -1;
  }
  return command.exitCode();
}

TEST(SampleShopControl, EachShopKeepsItsOwnStateFolder) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QProcess first, second;
  const quint16 firstPort = startShop(first, tmp.path());
  ASSERT_NE(firstPort, 0);
  const quint16 secondPort = startShop(second, tmp.path());
  ASSERT_NE(secondPort, 0);
  EXPECT_EQ(control(tmp.path(), firstPort), 0);
  EXPECT_EQ(control(tmp.path(), secondPort), 0);

  // The second shop goes: the first still takes commands, and only the second's file is gone.
  stop(second);
  EXPECT_EQ(control(tmp.path(), firstPort), 0);
  EXPECT_NE(control(tmp.path(), secondPort), 0);
  stop(first);
  EXPECT_NE(control(tmp.path(), firstPort), 0);
}

}  // namespace
