// The guard every test process runs under: nothing it does reaches past this machine, and an
// attempt fails the test that made it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QtNetwork/QHostInfo>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>

#include "tests/support/network_guard.h"

namespace {

// Makes real socket and resolver calls and checks that each forbidden one fails with its own error
// and also raises a test failure naming the operation and its target. Attempts run inside
// failuresOf(), which catches those failures and returns their text, so an expected refusal does
// not fail the test that provokes it. The first two tests begin with a harmless or narrow attempt
// under ASSERT and stop there if the guard is not at work. The last test runs without
// failuresOf(), so a refusal of loopback traffic fails it directly.
sockaddr_in ipv4(const char* address, int port) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address, &in.sin_addr);
  return in;
}

// A datagram socket's connect() only names the peer: even unguarded it sends nothing.
int connectDatagram(const char* address, int port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  const sockaddr_in to = ipv4(address, port);
  const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // close() may overwrite errno, so the value left by connect() is kept and put back for the
  // caller to read.
  const int error = errno;
  ::close(fd);
  errno = error;
  return result;
}

// The test failures that `attempt` caused, on any thread, held back from this test.
std::string failuresOf(const std::function<void()>& attempt) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    // The reporter intercepts failures just while it is in scope, so work the attempt starts has
    // to be finished when it returns.
    attempt();
  }
  // Messages are joined without a separator; an empty string means that the attempt caused no
  // failure.
  std::string texts;
  for (int i = 0; i < results.size(); ++i) texts += results.GetTestPartResult(i).message();
  return texts;
}

TEST(NetworkGuard, RefusesWhatWouldLeaveTheMachineAndFailsTheTestThatTried) {
  // Starts at the value of success, so the check below cannot pass unless the attempt ran and was
  // refused.
  int result = 0;
  int error = 0;
  const std::string failed = failuresOf([&] {
    result = connectDatagram("10.0.0.1", 9);
    error = errno;
  });
  // Checked before anything that would send a packet unguarded.
  ASSERT_EQ(result, -1);
  EXPECT_EQ(error, ENETUNREACH);
  EXPECT_NE(failed.find("refused connect to 10.0.0.1:9"), std::string::npos) << failed;

  const struct {
    const char* name;
    std::function<bool()> attempt;  // true: it failed, as refused
    const char* noted;
  } cases[] = {
      {"a stream connection through Qt",
       [] {
         QTcpSocket socket;
         // The address is numeric, so no look-up comes first. Connecting is asynchronous; the wait
         // keeps the refusal inside the attempt, for two seconds at most.
         socket.connectToHost(QHostAddress(QStringLiteral("192.0.2.7")), 443);
         return !socket.waitForConnected(2000);
       },
       "connect to 192.0.2.7:443"},
      {"a datagram",
       [] {
         const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
         const sockaddr_in to = ipv4("198.51.100.3", 53);
         // The socket is not connected: the peer is named in the send itself, so a check on
         // connect() alone would miss it.
         const ssize_t sent =
             ::sendto(fd, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
         ::close(fd);
         return sent == -1;
       },
       "datagram to 198.51.100.3:53"},
      {"a name look-up",
       [] {
         addrinfo* found = nullptr;
         const int status = ::getaddrinfo("example.com", "443", nullptr, &found);
         if (found) ::freeaddrinfo(found);
         return status == EAI_NONAME;
       },
       "look-up of example.com"},
      {"a re-entrant look-up",
       [] {
         hostent entry{};
         // Starts non-null, so finding it null afterwards proves that the call cleared it.
         hostent* found = &entry;
         char buffer[1024];
         int error = 0;
         const int status =
             ::gethostbyname_r("example.net", &entry, buffer, sizeof buffer, &found, &error);
         return status != 0 && !found && error == HOST_NOT_FOUND;
       },
       "look-up of example.net"},
      {"a look-up by family", [] { return ::gethostbyname2("example.org", AF_INET6) == nullptr; },
       "look-up of example.org"},
      {"a resolver query, even of localhost",
       [] {
         unsigned char answer[512];
         // res_query() asks a name server and does not consult the hosts file, so even this name
         // would leave the machine.
         return ::res_query("localhost", 1 /* IN */, 1 /* A */, answer, sizeof answer) == -1;
       },
       "look-up of localhost"},
      {"the name of an address",
       [] {
         const sockaddr_in at = ipv4("192.0.2.9", 80);
         char host[256];
         // Without NI_NAMEREQD an address with no known name comes back as numeric text and a
         // success, which would hide the refusal.
         return ::getnameinfo(reinterpret_cast<const sockaddr*>(&at), sizeof at, host, sizeof host,
                              nullptr, 0, NI_NAMEREQD) == EAI_NONAME;
       },
       "look-up of the name of 192.0.2.9:80"},
      {"datagrams sent together",
       [] {
         const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
         sockaddr_in to = ipv4("203.0.113.4", 53);
         char byte = 'x';
         iovec part{&byte, 1};
         mmsghdr message{};
         // The peer's address sits inside the message header here, not in an argument of the call.
         message.msg_hdr.msg_name = &to;
         message.msg_hdr.msg_namelen = sizeof to;
         message.msg_hdr.msg_iov = &part;
         message.msg_hdr.msg_iovlen = 1;
         const int sent = ::sendmmsg(fd, &message, 1, 0);
         ::close(fd);
         return sent == -1;
       },
       "datagram to 203.0.113.4:53"},
      {"a name look-up on Qt's look-up thread",
       [] {
         // fromName() blocks until the look-up has ended, so its failure falls within the attempt.
         return QHostInfo::fromName(QStringLiteral("pos-api.zelmora.example")).error() !=
                QHostInfo::NoError;
       },
       "look-up of pos-api.zelmora.example"},
  };
  for (const auto& c : cases) {
    bool refused = false;
    // Both halves are needed: the caller must see an error, and the text must name this target, so
    // that an unrelated network error does not count as a refusal.
    const std::string noted = failuresOf([&] { refused = c.attempt(); });
    EXPECT_TRUE(refused) << c.name;
    EXPECT_NE(noted.find(c.noted), std::string::npos) << c.name << ": " << noted;
  }
  // The guard keeps its own list of refusals as well, and holding a failure back from the test
  // does not keep it off that list.
  const auto noted = zelmora_test::networkGuardRefusals();
  EXPECT_NE(std::find(noted.begin(), noted.end(), "look-up of example.com"), noted.end());
}

// No test listens on the network: a bind to another interface's address is refused, and so is
// one to every interface, or a listen before any bind.
TEST(NetworkGuard, RefusesToListenAnywhereButLoopback) {
  int result = 0;
  int error = 0;
  const std::string failed = failuresOf([&] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in at = ipv4("10.0.0.1", 0);
    result = ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    error = errno;
    ::close(fd);
  });
  ASSERT_EQ(result, -1);
  EXPECT_EQ(error, EADDRNOTAVAIL);
  // Checked before anything that would listen on every interface unguarded.
  ASSERT_NE(failed.find("refused bind to 10.0.0.1:0"), std::string::npos) << failed;

  // A documentation address is on no interface: its bind fails as the kernel's would, and the
  // tests of a chosen address that is gone may use one.
  const std::string documentation = failuresOf([&] {
    // Same result and errno as the refused bind above; the difference is that no test failure is
    // raised, hence the empty text.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in at = ipv4("192.0.2.7", 0);
    result = ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    error = errno;
    ::close(fd);
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(error, EADDRNOTAVAIL);
  EXPECT_EQ(documentation, "");

  // Listening with no bind first: the kernel would bind every interface.
  const std::string unbound = failuresOf([&] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // This refusal carries EADDRINUSE, unlike the binds above, which report EADDRNOTAVAIL.
    result = ::listen(fd, 1);
    error = errno;
    ::close(fd);
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(error, EADDRINUSE);
  EXPECT_NE(unbound.find("refused listen on 0.0.0.0:0"), std::string::npos) << unbound;

  const struct {
    QHostAddress address;
    const char* noted;
  } everyInterface[] = {{QHostAddress(QHostAddress::AnyIPv4), "bind to 0.0.0.0:0"},
                        {QHostAddress(QHostAddress::Any), "bind to [::]:0"}};
  for (const auto& c : everyInterface) {
    // Starts as true, so the check fails unless listen() ran and returned false.
    bool listening = true;
    const std::string refused = failuresOf([&] {
      QTcpServer server;
      listening = server.listen(c.address, 0);
    });
    EXPECT_FALSE(listening) << c.noted;
    EXPECT_NE(refused.find(c.noted), std::string::npos) << refused;
  }
}

TEST(NetworkGuard, LetsThisMachineThrough) {
  QTcpServer server;
  // With no port given the system picks a free one, which serverPort() reports below.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  QTcpSocket socket;
  // Connecting by name covers the look-up of localhost as well as the connection.
  socket.connectToHost(QStringLiteral("localhost"), server.serverPort());
  EXPECT_TRUE(socket.waitForConnected(5000)) << socket.errorString().toStdString();
  // A loopback address other than the usual one has to pass too. Nothing needs to listen there, as
  // connecting a datagram socket sends nothing.
  EXPECT_EQ(connectDatagram("127.3.4.5", 9), 0);

  addrinfo* found = nullptr;
  EXPECT_EQ(::getaddrinfo("127.0.0.1", "80", nullptr, &found), 0);
  if (found) ::freeaddrinfo(found);
}

}  // namespace
