// The sample printer: a ready printer's status answers (one query written in two parts) and one
// job file per connection.

#include "sample_backend/sample_printer.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

namespace zelmora_test {
namespace {

// Talks to a printer on a free loopback port as a print client would: it sends status queries,
// waits for the answer bytes, then ends the connection and reads the job file back. A second test
// has two printers compete for one port.
TEST(SamplePrinter, AnswersAsReadyAndKeepsEachConnectionAsAJob) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString jobs = dir.filePath(QStringLiteral("print-jobs"));
  sample_backend::SamplePrinter printer(jobs);
  ASSERT_TRUE(printer.listen(0)) << printer.errorString().toStdString();

  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, printer.port());
  ASSERT_TRUE(socket.waitForConnected(3000));
  QByteArray answers;
  // Answers pile up over the whole connection, so count is the total so far and not the number of
  // new bytes.
  const auto waitAnswers = [&](int count) {
    return QTest::qWaitFor(
        [&] {
          answers += socket.readAll();
          return answers.size() >= count;
        },
        5000);
  };
  socket.write(QByteArray::fromHex("100401"));
  ASSERT_TRUE(waitAnswers(1));
  EXPECT_EQ(answers, QByteArray::fromHex("16"));
  // DLE EOT 4 split after its first two bytes.
  socket.write(QByteArray::fromHex("1b401004"));
  // Pushes the unfinished query out before its last byte is written, so the printer has to
  // remember where it was.
  ASSERT_TRUE(socket.waitForBytesWritten(3000));
  socket.write(QByteArray::fromHex("04") + QByteArrayLiteral("Pho bo\n"));
  ASSERT_TRUE(waitAnswers(2));
  EXPECT_EQ(answers, QByteArray::fromHex("1612"));
  socket.disconnectFromHost();

  const QString job = QDir(jobs).filePath(QStringLiteral("%1-1.bin").arg(printer.port()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(job); }, 5000));
  QFile file(job);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The job holds the queries too, byte for byte in the order sent, not just the printable text.
  EXPECT_EQ(file.readAll(),
            QByteArray::fromHex("1004011b40100404") + QByteArrayLiteral("Pho bo\n"));
  EXPECT_EQ(printer.jobsWritten(), 1);
}

TEST(SamplePrinter, RefusesAPortInUse) {
  QTemporaryDir dir;
  sample_backend::SamplePrinter first(dir.path());
  ASSERT_TRUE(first.listen(0));
  sample_backend::SamplePrinter second(dir.path());
  EXPECT_FALSE(second.listen(first.port()));
}

}  // namespace
}  // namespace zelmora_test
