// Fails the run when a program started by these tests reached for anything off this machine
// (see guarded_program.h).
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include "tests/host/guarded_program.h"

namespace {

class ProgramsStayOnThisMachine : public ::testing::Environment {
 public:
  void SetUp() override { QFile::remove(zelmora_test::networkGuardLog()); }
  void TearDown() override {
    QFile log(zelmora_test::networkGuardLog());
    if (!log.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : log.readAll().split('\n')) {
#ifndef ZELMORA_LOCAL_FLAVOUR
      // The production flavour's connectivity check of the shop's server (these programs make
      // no call to it before a sign-in).
      if (line == "refused look-up of pos-api.zelmora.example") continue;
#endif
      if (!line.isEmpty()) ADD_FAILURE() << "a program under test " << line.constData();
    }
    log.remove();
  }
};

[[maybe_unused]] ::testing::Environment* const kRegistered =
    ::testing::AddGlobalTestEnvironment(new ProgramsStayOnThisMachine);

}  // namespace
