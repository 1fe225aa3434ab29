// Built twice: into every test executable, and (ZELMORA_NETWORK_GUARD_PRELOAD) as a library
// that tests preload into the programs they start, which write what they were refused to the
// file named by ZELMORA_NETWORK_GUARD_LOG.
#include "tests/support/network_guard.h"

#ifndef ZELMORA_NETWORK_GUARD_PRELOAD
#include <gtest/gtest.h>
#endif

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

#ifdef ZELMORA_NETWORK_GUARD_PRELOAD

void refuse(const std::string& what) {
  const std::string line = "refused " + what + "\n";
  (void)!::write(STDERR_FILENO, "[network guard] ", 16);
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  const char* log = std::getenv("ZELMORA_NETWORK_GUARD_LOG");
  if (!log || !*log) return;
  const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

#else

std::mutex& guardMutex() {
  static std::mutex m;
  return m;
}

std::vector<std::string>& refusals() {
  static std::vector<std::string> list;
  return list;
}
std::vector<std::string>& refusalsOutsideTests() {
  static std::vector<std::string> list;
  return list;
}

// Noted, told on standard error at once, and a failure of the running test (from any thread);
// outside a test, kept for the test main to fail the run.
void refuse(const std::string& what) {
  const bool inTest = ::testing::UnitTest::GetInstance()->current_test_info() != nullptr;
  {
    std::lock_guard lock(guardMutex());
    refusals().push_back(what);
    if (!inTest) refusalsOutsideTests().push_back(what);
  }
  const std::string line = "[network guard] refused " + what + ": tests stay on 127.0.0.1\n";
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  if (inTest) ADD_FAILURE() << "refused " << what << ": tests stay on 127.0.0.1";
}

#endif

bool isLoopback(const sockaddr* address, socklen_t length) {
  if (!address || length < static_cast<socklen_t>(sizeof(sa_family_t))) return true;
  switch (address->sa_family) {
    case AF_INET: {
      const auto* in = reinterpret_cast<const sockaddr_in*>(address);
      return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    case AF_INET6: {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
      if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
      return IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127;
    }
    default:
      return true;  // local sockets and the kernel's own families stay on the machine
  }
}

std::string describe(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (address->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(in->sin_port));
  }
  const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
  ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
  return "[" + std::string(text) + "]:" + std::to_string(ntohs(in6->sin6_port));
}

// A look-up that this machine answers itself: "localhost", or an address written out.
bool answeredHere(const char* name) {
  if (!name) return true;
  if (::strcasecmp(name, "localhost") == 0 || ::strcasecmp(name, "localhost.") == 0) return true;
  unsigned char address[sizeof(in6_addr)];
  return ::inet_pton(AF_INET, name, address) == 1 || ::inet_pton(AF_INET6, name, address) == 1;
}

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int connect(int fd, const struct sockaddr* address, socklen_t length) {
  if (!isLoopback(address, length)) {
    refuse("connect to " + describe(address));
    errno = ENETUNREACH;
    return -1;
  }
  static const auto next = real<int (*)(int, const sockaddr*, socklen_t)>("connect");
  return next(fd, address, length);
}

// An IPv4 documentation address (192.0.2.0/24, 198.51.100.0/24, 203.0.113.0/24): no
// interface ever has one.
bool isDocumentationAddress(const sockaddr* address, socklen_t length) {
  if (!address || length < static_cast<socklen_t>(sizeof(sockaddr_in)) ||
      address->sa_family != AF_INET)
    return false;
  const uint32_t host = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
  const uint32_t net = host & 0xFFFFFF00u;
  return net == 0xC0000200u || net == 0xC6336400u || net == 0xCB007100u;
}

// Listening stays on loopback too: an address of another interface, or every interface
// (0.0.0.0, ::), would take connections from the network. A documentation address is on no
// interface: its bind fails as the kernel fails it, and the test that wants that failure may
// have it.
int bind(int fd, const struct sockaddr* address, socklen_t length) {
  if (isDocumentationAddress(address, length)) {
    errno = EADDRNOTAVAIL;
    return -1;
  }
  if (!isLoopback(address, length)) {
    refuse("bind to " + describe(address));
    errno = EADDRNOTAVAIL;
    return -1;
  }
  static const auto next = real<int (*)(int, const sockaddr*, socklen_t)>("bind");
  return next(fd, address, length);
}

// A socket that listens without a bind is bound by the kernel to every interface.
int listen(int fd, int backlog) {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  const auto* address = reinterpret_cast<const sockaddr*>(&local);
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
      !isLoopback(address, length)) {
    refuse("listen on " + describe(address));
    errno = EADDRINUSE;  // as when the kernel finds no port to bind it to
    return -1;
  }
  static const auto next = real<int (*)(int, int)>("listen");
  return next(fd, backlog);
}

ssize_t sendto(int fd, const void* buffer, size_t size, int flags, const struct sockaddr* address,
               socklen_t length) {
  if (!isLoopback(address, length)) {
    refuse("datagram to " + describe(address));
    errno = ENETUNREACH;
    return -1;
  }
  static const auto next =
      real<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>("sendto");
  return next(fd, buffer, size, flags, address, length);
}

ssize_t sendmsg(int fd, const struct msghdr* message, int flags) {
  if (message &&
      !isLoopback(static_cast<const sockaddr*>(message->msg_name), message->msg_namelen)) {
    refuse("datagram to " + describe(static_cast<const sockaddr*>(message->msg_name)));
    errno = ENETUNREACH;
    return -1;
  }
  static const auto next = real<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
  return next(fd, message, flags);
}

int getaddrinfo(const char* __restrict name, const char* __restrict service,
                const struct addrinfo* __restrict hints, struct addrinfo** __restrict result) {
  if (!answeredHere(name)) {
    refuse("look-up of " + std::string(name));
    return EAI_NONAME;
  }
  static const auto next =
      real<int (*)(const char*, const char*, const addrinfo*, addrinfo**)>("getaddrinfo");
  return next(name, service, hints, result);
}

struct hostent* gethostbyname(const char* name) {
  if (!answeredHere(name)) {
    refuse("look-up of " + std::string(name));
    h_errno = HOST_NOT_FOUND;
    return nullptr;
  }
  static const auto next = real<hostent* (*)(const char*)>("gethostbyname");
  return next(name);
}

// The re-entrant and family forms of the old look-up: each asks a name server itself.
int gethostbyname_r(const char* __restrict name, struct hostent* __restrict entry,
                    char* __restrict buffer, size_t size, struct hostent** __restrict result,
                    int* __restrict error) {
  if (!answeredHere(name)) {
    refuse("look-up of " + std::string(name));
    if (result) *result = nullptr;
    if (error) *error = HOST_NOT_FOUND;
    return ENOENT;
  }
  static const auto next =
      real<int (*)(const char*, hostent*, char*, size_t, hostent**, int*)>("gethostbyname_r");
  return next(name, entry, buffer, size, result, error);
}

struct hostent* gethostbyname2(const char* name, int family) {
  if (!answeredHere(name)) {
    refuse("look-up of " + std::string(name));
    h_errno = HOST_NOT_FOUND;
    return nullptr;
  }
  static const auto next = real<hostent* (*)(const char*, int)>("gethostbyname2");
  return next(name, family);
}

// A resolver query always goes to a name server, whatever the name ("localhost" too). The
// header names it __res_query; newer C libraries export both names.
int __res_query(const char* name, int, int, unsigned char*, int) {
  refuse("look-up of " + std::string(name ? name : "?"));
  h_errno = HOST_NOT_FOUND;
  return -1;
}
int res_query(const char* name, int kind, int type, unsigned char* answer, int size) {
  return __res_query(name, kind, type, answer, size);
}

// The name of an address other than loopback is a question for a name server.
int getnameinfo(const struct sockaddr* __restrict address, socklen_t length, char* __restrict host,
                socklen_t hostSize, char* __restrict service, socklen_t serviceSize, int flags) {
  if (host && hostSize > 0 && !(flags & NI_NUMERICHOST) && address &&
      !isLoopback(address, length)) {
    refuse("look-up of the name of " + describe(address));
    return EAI_NONAME;
  }
  static const auto next =
      real<int (*)(const sockaddr*, socklen_t, char*, socklen_t, char*, socklen_t, int)>(
          "getnameinfo");
  return next(address, length, host, hostSize, service, serviceSize, flags);
}

int sendmmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags) {
  for (unsigned int i = 0; messages && i < count; ++i) {
    const msghdr& message = messages[i].msg_hdr;
    if (!isLoopback(static_cast<const sockaddr*>(message.msg_name), message.msg_namelen)) {
      refuse("datagram to " + describe(static_cast<const sockaddr*>(message.msg_name)));
      errno = ENETUNREACH;
      return -1;
    }
  }
  static const auto next = real<int (*)(int, mmsghdr*, unsigned int, int)>("sendmmsg");
  return next(fd, messages, count, flags);
}

}  // extern "C"

#ifndef ZELMORA_NETWORK_GUARD_PRELOAD
namespace zelmora_test {

std::vector<std::string> networkGuardRefusals() {
  std::lock_guard lock(guardMutex());
  return refusals();
}

std::vector<std::string> networkGuardRefusalsOutsideTests() {
  std::lock_guard lock(guardMutex());
  return refusalsOutsideTests();
}

}  // namespace zelmora_test
#endif
