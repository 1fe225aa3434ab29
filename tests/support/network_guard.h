// Keeps every test process on this machine. A connection or datagram to an address outside
// 127.0.0.0/8 and ::1, a bind to any other address (every interface included; a documentation
// address, on no interface, only fails as the kernel fails it), a listen on a socket not bound
// to loopback, and a look-up of any name but
// "localhost" (this machine's name service
// would ask a server elsewhere), are refused where they start: the call fails as if the
// network were down, nothing leaves, and the attempt fails the test that made it (or the run,
// when it came outside a test). Linked into every test executable: the process's own calls
// and Qt's reach these definitions before the C library's.
#pragma once

#include <string>
#include <vector>

namespace zelmora_test {

// Every attempt refused so far, in order ("look-up of example.com", "connect to 10.0.0.1:80").
std::vector<std::string> networkGuardRefusals();
// Those made while no test ran (suite set-up, a singleton's start): they fail the run.
std::vector<std::string> networkGuardRefusalsOutsideTests();

}  // namespace zelmora_test
