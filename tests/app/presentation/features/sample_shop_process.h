#pragma once

// The sample shop program on a free loopback port, without its broker; stopped at the end.

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace zelmora_test {

class SampleShopProcess {
 public:
  SampleShopProcess() {
    process_.setProgram(QStringLiteral(ZELMORA_BIN_DIR "/sample_backend"));
    process_.setArguments({QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--no-broker"), QStringLiteral("--state-dir"),
                           state_.path()});
    process_.start();
  }
  ~SampleShopProcess() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  // The base URL once the program says it is ready; empty when it did not within the bound.
  QString waitReady() {
    const QRegularExpression ready(QStringLiteral("ready: (http://127\\.0\\.0\\.1:\\d+)"));
    QString out;
    (void)QTest::qWaitFor(
        [&] {
          out += QString::fromUtf8(process_.readAllStandardOutput());
          return ready.match(out).hasMatch() || process_.state() == QProcess::NotRunning;
        },
        20000);
    const auto match = ready.match(out);
    return match.hasMatch() ? match.captured(1) : QString();
  }

 private:
  QTemporaryDir state_;
  QProcess process_;
};

}  // namespace zelmora_test
