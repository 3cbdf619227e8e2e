// The POSIX calls behind the Windows Sockets stand-in.
#include "standin/win/ws2_32/winsock_host.h"

#include <arpa/inet.h>
#include <linux/icmp.h>
#include <netdb.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace standin::win::sockets {
namespace {

// Windows Sockets error numbers (win/winsock.h, which cannot be included
// beside the C library's socket headers).
constexpr int kNotEnoughMemory = 8;
constexpr int kInterrupted = 10004;
constexpr int kAccess = 10013;
constexpr int kFault = 10014;
constexpr int kInvalid = 10022;
constexpr int kTooManyFiles = 10024;
constexpr int kWouldBlock = 10035;
constexpr int kNotSocket = 10038;
constexpr int kMessageSize = 10040;
constexpr int kProtocolType = 10041;
constexpr int kProtocolNotSupported = 10043;
constexpr int kSocketTypeNotSupported = 10044;
constexpr int kAddressFamilyNotSupported = 10047;
constexpr int kAddressNotAvailable = 10049;
constexpr int kNetworkDown = 10050;
constexpr int kNetworkUnreachable = 10051;
constexpr int kNoBuffers = 10055;
constexpr int kHostUnreachable = 10065;
constexpr int kTypeNotFound = 10109;
constexpr int kHostNotFound = 11001;
constexpr int kTryAgain = 11002;
constexpr int kNoRecovery = 11003;
constexpr int kNoData = 11004;

// Several errno values share one result, so the mapping cannot be reversed. An unlisted value
// becomes kInvalid and then looks the same as a real EINVAL.
int fromErrno(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
      return kAccess;
    case EFAULT:
      return kFault;
    case EINVAL:
      return kInvalid;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    // EWOULDBLOCK has the same value on Linux, so a second label for it would not compile.
    case EAGAIN:
      return kWouldBlock;
    case EINTR:
      return kInterrupted;
    case ENOTSOCK:
    case EBADF:
      return kNotSocket;
    case EMSGSIZE:
      return kMessageSize;
    case EPROTOTYPE:
      return kProtocolType;
    case EPROTONOSUPPORT:
      return kProtocolNotSupported;
    case ESOCKTNOSUPPORT:
      return kSocketTypeNotSupported;
    case EAFNOSUPPORT:
      return kAddressFamilyNotSupported;
    case EADDRNOTAVAIL:
      return kAddressNotAvailable;
    case ENETDOWN:
      return kNetworkDown;
    case ENETUNREACH:
      return kNetworkUnreachable;
    case EHOSTUNREACH:
      return kHostUnreachable;
    case ENOBUFS:
    case ENOMEM:
      return kNoBuffers;
    default:
      return kInvalid;
  }
}

// Takes the return value of getaddrinfo, which is a numbering of its own and must not be passed to
// fromErrno.
int fromGaiError(int e) {
  switch (e) {
    case EAI_NONAME:
      return kHostNotFound;
    case EAI_AGAIN:
      return kTryAgain;
    case EAI_FAIL:
      return kNoRecovery;
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
      return kNoData;
    case EAI_MEMORY:
      return kNotEnoughMemory;
    case EAI_FAMILY:
      return kAddressFamilyNotSupported;
    case EAI_SOCKTYPE:
      return kSocketTypeNotSupported;
    case EAI_SERVICE:
      return kTypeNotFound;
    case EAI_BADFLAGS:
      return kInvalid;
    // Here the real cause is in errno, so this function has to run before another library call can
    // overwrite it; hostResolve calls it straight after getaddrinfo.
    case EAI_SYSTEM:
      return fromErrno(errno);
    default:
      return kNoRecovery;
  }
}

// Fills s for the address's family and returns the length of that family's structure, not of the
// whole storage. The port is copied without htons because HostAddress already keeps it in network
// byte order.
socklen_t toSockaddr(const HostAddress& a, sockaddr_storage& s) {
  std::memset(&s, 0, sizeof s);
  if (a.v6) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(s);
    in6.sin6_family = AF_INET6;
    in6.sin6_port = a.port;
    in6.sin6_flowinfo = a.flowInfo;
    std::memcpy(&in6.sin6_addr, a.bytes.data(), 16);
    in6.sin6_scope_id = a.scopeId;
    return sizeof(sockaddr_in6);
  }
  auto& in4 = reinterpret_cast<sockaddr_in&>(s);
  in4.sin_family = AF_INET;
  in4.sin_port = a.port;
  std::memcpy(&in4.sin_addr, a.bytes.data(), 4);
  return sizeof(sockaddr_in);
}

// The reverse of toSockaddr. The target is reset first, so after a false return it holds an
// all-zero IPv4 address and nothing from an earlier use.
bool fromSockaddr(const sockaddr* s, HostAddress& a) {
  a = HostAddress{};
  if (s->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(s);
    a.v6 = true;
    a.port = in6->sin6_port;
    a.flowInfo = in6->sin6_flowinfo;
    std::memcpy(a.bytes.data(), &in6->sin6_addr, 16);
    a.scopeId = in6->sin6_scope_id;
    return true;
  }
  if (s->sa_family == AF_INET) {
    const auto* in4 = reinterpret_cast<const sockaddr_in*>(s);
    a.port = in4->sin_port;
    std::memcpy(a.bytes.data(), &in4->sin_addr, 4);
    return true;
  }
  return false;
}

// Echo requests that reach this machine are the system's to answer: a raw
// ICMP socket does not see them, as on Windows.
void filterEchoRequests(int fd, bool v6) {
  if (v6) {
    icmp6_filter filter;
    // This filter starts from passing everything and then blocks one type, so echo replies and
    // error messages still arrive.
    ICMP6_FILTER_SETPASSALL(&filter);
    ICMP6_FILTER_SETBLOCK(ICMP6_ECHO_REQUEST, &filter);
    setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter);
  } else {
    icmp_filter filter{};
    // In the IPv4 filter a set bit means that the type is dropped. ICMP_ECHO is 8, so the mask is
    // 0x100 and the other types pass.
    filter.data = 1u << ICMP_ECHO;
    setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
  }
}

}  // namespace

// INET6_ADDRSTRLEN is large enough for the text of both families. The zeroed buffer yields an
// empty string if inet_ntop writes nothing.
std::string addressText(const HostAddress& address) {
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(address.v6 ? AF_INET6 : AF_INET, address.bytes.data(), text, sizeof text);
  return text;
}

// Tries IPv4 first and then IPv6, so "::1" fails the first test and passes the second. After a
// false return the address is left marked as v6 and should not be used.
bool parseAddress(const std::string& text, HostAddress& address) {
  address = HostAddress{};
  if (inet_pton(AF_INET, text.c_str(), address.bytes.data()) == 1) return true;
  address.v6 = true;
  return inet_pton(AF_INET6, text.c_str(), address.bytes.data()) == 1;
}

// The close-on-exec flag is added only in the call, so type keeps its plain value for the
// comparison with SOCK_RAW below. error is written on failure only.
int hostSocket(bool v6, int type, int protocol, int& error) {
  int fd = ::socket(v6 ? AF_INET6 : AF_INET, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    error = fromErrno(errno);
    return -1;
  }
  if (type == SOCK_RAW && (protocol == IPPROTO_ICMP || protocol == IPPROTO_ICMPV6)) filterEchoRequests(fd, v6);
  return fd;
}

void hostClose(int fd) { ::close(fd); }

int hostSendTo(int fd, const void* data, int length, const HostAddress& to, int& error) {
  sockaddr_storage s;
  socklen_t size = toSockaddr(to, s);
  ssize_t sent = ::sendto(fd, data, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(&s), size);
  if (sent < 0) {
    error = fromErrno(errno);
    return -1;
  }
  return static_cast<int>(sent);
}

int hostRecvFrom(int fd, void* data, int length, HostAddress& from, int& error) {
  sockaddr_storage s{};
  socklen_t size = sizeof s;
  // With MSG_TRUNC the result is the datagram's real length, while at most length bytes are
  // stored: a 40-byte datagram read into 16 bytes returns 40. A caller must compare the result
  // with its buffer size before using it as a count of valid bytes.
  ssize_t got = ::recvfrom(fd, data, static_cast<size_t>(length), MSG_TRUNC, reinterpret_cast<sockaddr*>(&s), &size);
  if (got < 0) {
    error = fromErrno(errno);
    return -1;
  }
  fromSockaddr(reinterpret_cast<sockaddr*>(&s), from);
  return static_cast<int>(got);
}

// The poll entries are built in the order of fds, so an index put in ready refers to the same
// position in the caller's list. When poll itself fails, ready keeps its old content.
int hostWaitReadable(const std::vector<int>& fds, int timeoutMs, std::vector<size_t>& ready, int& error) {
  std::vector<pollfd> polls;
  for (int fd : fds) polls.push_back({fd, POLLIN, 0});
  int n = ::poll(polls.data(), polls.size(), timeoutMs < 0 ? -1 : timeoutMs);
  if (n < 0) {
    error = fromErrno(errno);
    return -1;
  }
  ready.clear();
  for (size_t i = 0; i < polls.size(); ++i) {
    // Errors and hang-ups count as readable even without POLLIN, so the caller goes on to read and
    // receives the error there instead of waiting on.
    if (polls[i].revents & (POLLIN | POLLERR | POLLHUP)) ready.push_back(i);
  }
  return static_cast<int>(ready.size());
}

int hostResolve(const char* name, int family, std::vector<HostAddress>& addresses) {
  addrinfo hints{};
  hints.ai_family = family == 4 ? AF_INET : family == 6 ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;  // one entry per address
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(name, nullptr, &hints, &list);
  // On failure there is no list to free, and addresses is left as the caller passed it.
  if (rc != 0) return fromGaiError(rc);
  addresses.clear();
  for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    HostAddress a;
    // Entries of a family other than IPv4 and IPv6 are skipped, which is how a successful lookup
    // can still end in kNoData below.
    if (ai->ai_addr != nullptr && fromSockaddr(ai->ai_addr, a)) addresses.push_back(a);
  }
  ::freeaddrinfo(list);
  return addresses.empty() ? kNoData : 0;
}

// Connecting a datagram socket makes the system pick a route and bind a local address, which
// getsockname then reads back. The socket serves only this question and is closed on both
// outcomes.
bool hostRouteSource(const HostAddress& destination, HostAddress& source, int& error) {
  int fd = ::socket(destination.v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = fromErrno(errno);
    return false;
  }
  HostAddress to = destination;
  if (to.port == 0) to.port = htons(9);  // any port: connecting a datagram socket sends nothing
  sockaddr_storage s;
  socklen_t size = toSockaddr(to, s);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&s), size) == 0;
  if (ok) {
    sockaddr_storage local{};
    socklen_t localSize = sizeof local;
    ok = ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
         fromSockaddr(reinterpret_cast<sockaddr*>(&local), source);
    // The system also bound a temporary port, which means nothing once this socket is closed.
    if (ok) source.port = 0;
  }
  if (!ok) error = fromErrno(errno);
  ::close(fd);
  return ok;
}

}  // namespace standin::win::sockets
