#pragma once

#include <QtCore/QProcess>

#include <sys/types.h>
#include <csignal>

namespace zelmora_test {

// SIGTERM to a program still running, as a window manager's close would. A process that has
// already ended has no id (0), and kill(0, ...) would end the test's own process group.
inline void terminateRunning(const QProcess& process) {
  const auto pid = static_cast<pid_t>(process.processId());
  if (process.state() != QProcess::NotRunning && pid > 0) ::kill(pid, SIGTERM);
}

}  // namespace zelmora_test
