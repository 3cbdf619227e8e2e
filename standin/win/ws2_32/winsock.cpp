// Windows Sockets over POSIX sockets: start-up counting, a table of sockets
// (host descriptors, or simulated raw ICMP sockets), datagrams, waiting,
// name resolution and the routing-interface query, with the test
// interface's faults, records and simulated echo peer.
#include "win/winsock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "standin/common/text.h"
#include "standin/win/testing_network.h"
#include "standin/win/ws2_32/winsock_echo.h"
#include "standin/win/ws2_32/winsock_host.h"
#include "win/system.h"

namespace {

using standin::win::sockets::HostAddress;
using standin::win::test::SocketCall;

// A message waiting in a simulated socket's inbox; recvfrom also uses one as its working copy, and
// for a host socket fills only the sender.
struct Datagram {
  std::vector<uint8_t> bytes;
  HostAddress from;
};

// Either simulated, with fd left at -1, or the owner of a host descriptor. Code that closes or
// uses fd must test simulated first.
struct Socket {
  bool simulated = false;
  int fd = -1;
  bool v6 = false;
  std::deque<Datagram> inbox;  // simulated sockets only
};

// The error to hand out and how many more calls receive it; takeFault erases the entry when the
// count runs out.
struct Fault {
  int error = 0;
  int count = 0;
};

// Everything the calls share, guarded by stateMutex. The last error is kept apart because it
// belongs to a thread.
struct State {
  int startups = 0;
  // Handles are numbers of their own, not host descriptors: 0x100, then 0x104, 0x108 and so on.
  SOCKET next = 0x100;
  std::map<SOCKET, Socket> sockets;
  std::map<SocketCall, Fault> faults;
  // Searched from the front, so the first entry added for a name wins over later duplicates.
  std::vector<std::pair<std::u16string, std::string>> hostNames;  // upper-case name, address
  std::vector<standin::win::test::SentDatagram> sent;
  bool simulate = false;
  // Keyed by the text addressText gives; an address without an entry gets no reply.
  std::map<std::string, standin::win::test::EchoAnswer> answers;
};

// Not recursive: the helpers below that touch the state take no lock themselves and rely on the
// caller holding it.
std::mutex stateMutex;
State& state() {
  static State s;
  return s;
}

// One value per thread, as on Windows, so it needs no lock. Successful calls leave it alone, and
// so does resetWinsock.
thread_local int lastError = 0;

// A requested version carries the major number in the low byte and the minor number in the high
// byte.
BYTE lowByte(WORD w) { return static_cast<BYTE>(w & 0xFF); }
BYTE highByte(WORD w) { return static_cast<BYTE>(w >> 8); }

// Returns SOCKET_ERROR so that a caller can set the error and leave in one statement.
int failWith(int error) {
  lastError = error;
  return SOCKET_ERROR;
}

// A pending fault of the test interface; the caller holds the lock.
bool takeFault(SocketCall call, int& error) {
  auto& faults = state().faults;
  auto it = faults.find(call);
  if (it == faults.end()) return false;
  error = it->second.error;
  // A fault queued with count 2 drops to 1 on the first call and is erased on the second. Without
  // a fault, error keeps its value.
  if (--it->second.count <= 0) faults.erase(it);
  return true;
}

// The pointer holds only while the lock is held, since another thread may close the socket
// afterwards. Callers that unlock copy the descriptor first.
Socket* find(SOCKET s) {
  auto it = state().sockets.find(s);
  return it == state().sockets.end() ? nullptr : &it->second;
}

// Closes the host descriptors before dropping the table, which is the only place they are kept.
// Used by the last WSACleanup and by resetWinsock.
void closeAll() {
  for (auto& [handle, socket] : state().sockets) {
    if (!socket.simulated) standin::win::sockets::hostClose(socket.fd);
  }
  state().sockets.clear();
}

// Windows address to neutral form; 0 or the error.
int fromWindows(const winsock::sockaddr* address, int size, HostAddress& out) {
  // The size must cover a plain sockaddr before the family can be read; each family then checks
  // for its own full structure.
  if (address == nullptr || size < static_cast<int>(sizeof(winsock::sockaddr))) return WSAEFAULT;
  out = HostAddress{};
  if (address->sa_family == AF_INET) {
    if (size < static_cast<int>(sizeof(winsock::sockaddr_in))) return WSAEFAULT;
    winsock::sockaddr_in in4;
    // Copying into a local structure avoids assuming that the caller's buffer is aligned for it.
    std::memcpy(&in4, address, sizeof in4);
    // The port is carried over unchanged, in network byte order; toWindows puts it back the same
    // way.
    out.port = in4.sin_port;
    std::memcpy(out.bytes.data(), &in4.sin_addr, 4);
    return 0;
  }
  if (address->sa_family == AF_INET6) {
    if (size < static_cast<int>(sizeof(winsock::sockaddr_in6))) return WSAEFAULT;
    winsock::sockaddr_in6 in6;
    std::memcpy(&in6, address, sizeof in6);
    out.v6 = true;
    out.port = in6.sin6_port;
    out.flowInfo = in6.sin6_flowinfo;
    std::memcpy(out.bytes.data(), &in6.sin6_addr, 16);
    out.scopeId = in6.sin6_scope_id;
    return 0;
  }
  return WSAEAFNOSUPPORT;
}

int windowsSize(const HostAddress& a) {
  return a.v6 ? static_cast<int>(sizeof(winsock::sockaddr_in6)) : static_cast<int>(sizeof(winsock::sockaddr_in));
}

// Writes windowsSize(a) bytes, so the caller must have checked that out has that much room. The
// structure starts zeroed, which leaves no stray bytes in its padding.
void toWindows(const HostAddress& a, void* out) {
  if (a.v6) {
    winsock::sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = a.port;
    in6.sin6_flowinfo = a.flowInfo;
    std::memcpy(&in6.sin6_addr, a.bytes.data(), 16);
    in6.sin6_scope_id = a.scopeId;
    std::memcpy(out, &in6, sizeof in6);
  } else {
    winsock::sockaddr_in in4{};
    in4.sin_family = AF_INET;
    in4.sin_port = a.port;
    std::memcpy(&in4.sin_addr, a.bytes.data(), 4);
    std::memcpy(out, &in4, sizeof in4);
  }
}

// One node of a getaddrinfo list: the entry and the address it points to.
struct AddrInfoNode {
  // Must stay the first member: freeaddrinfo turns a pointer to it back into a pointer to the
  // whole node.
  winsock::addrinfo info;
  winsock::sockaddr_storage address;
};

}  // namespace

// Errors are returned directly and not stored as the last error. A refused or faulted call does
// not raise the start-up count, so it needs no WSACleanup.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  std::lock_guard lock(stateMutex);
  int error = 0;
  if (takeFault(SocketCall::Startup, error)) return error;
  if (lpWSAData == nullptr) return WSAEFAULT;
  if (lowByte(wVersionRequested) < 1) return WSAVERNOTSUPPORTED;
  std::memset(lpWSAData, 0, sizeof *lpWSAData);
  const WORD highest = MAKEWORD(2, 2);
  // Requests above 2.2 are answered with 2.2, others with the version asked for: 1.1 stays 1.1,
  // while 2.3 and 3.0 both become 2.2.
  const bool above =
      lowByte(wVersionRequested) > 2 || (lowByte(wVersionRequested) == 2 && highByte(wVersionRequested) > 2);
  lpWSAData->wVersion = above ? highest : wVersionRequested;
  lpWSAData->wHighVersion = highest;
  std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  ++state().startups;
  return 0;
}

int WSACleanup() {
  std::lock_guard lock(stateMutex);
  if (state().startups == 0) return failWith(WSANOTINITIALISED);
  // After two start-ups the first cleanup only lowers the count; the second reaches 0 and closes
  // every socket still open.
  if (--state().startups == 0) closeAll();
  return 0;
}

int WSAGetLastError() { return lastError; }
void WSASetLastError(int iError) { lastError = iError; }

int WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer, LPVOID lpvOutBuffer,
             DWORD cbOutBuffer, LPDWORD lpcbBytesReturned, LPVOID lpOverlapped, LPVOID lpCompletionRoutine) {
  // Copied out under the lock so that the route query below can run without it.
  bool simulated = false;
  bool v6 = false;
  {
    std::lock_guard lock(stateMutex);
    if (state().startups == 0) return failWith(WSANOTINITIALISED);
    Socket* socket = find(s);
    if (socket == nullptr) return failWith(WSAENOTSOCK);
    simulated = socket->simulated;
    v6 = socket->v6;
  }
  if (lpOverlapped != nullptr || lpCompletionRoutine != nullptr) return failWith(WSAEOPNOTSUPP);
  if (dwIoControlCode != SIO_ROUTING_INTERFACE_QUERY) return failWith(WSAEOPNOTSUPP);
  HostAddress destination;
  if (int error =
          fromWindows(static_cast<const winsock::sockaddr*>(lpvInBuffer), static_cast<int>(cbInBuffer), destination))
    return failWith(error);
  if (destination.v6 != v6) return failWith(WSAEAFNOSUPPORT);
  HostAddress source;
  int error = 0;
  // A simulated socket has no descriptor or real route, so the loopback address of its family
  // stands for the source.
  if (simulated) {
    source = standin::win::sockets::loopbackAddress(v6);
  } else if (!standin::win::sockets::hostRouteSource(destination, source, error)) {
    return failWith(error);
  }
  const int size = windowsSize(source);
  // Checked before anything is written; on failure both the output buffer and the returned byte
  // count stay untouched.
  if (lpvOutBuffer == nullptr || cbOutBuffer < static_cast<DWORD>(size)) return failWith(WSAEFAULT);
  toWindows(source, lpvOutBuffer);
  if (lpcbBytesReturned != nullptr) *lpcbBytesReturned = static_cast<DWORD>(size);
  return 0;
}

namespace winsock {

SOCKET socket(int af, int type, int protocol) {
  std::lock_guard lock(stateMutex);
  // Counterpart of failWith for a function that reports failure as INVALID_SOCKET.
  auto invalid = [](int error) {
    lastError = error;
    return INVALID_SOCKET;
  };
  if (state().startups == 0) return invalid(WSANOTINITIALISED);
  int error = 0;
  if (takeFault(SocketCall::Socket, error)) return invalid(error);
  if (af != AF_INET && af != AF_INET6) return invalid(WSAEAFNOSUPPORT);
  if (type != SOCK_DGRAM && type != SOCK_RAW) return invalid(WSAESOCKTNOSUPPORT);
  Socket socket;
  socket.v6 = af == AF_INET6;
  // The protocol has to belong to the family: ICMPv6 on an IPv4 socket does not count and goes to
  // the host.
  const bool icmp = protocol == (socket.v6 ? IPPROTO_ICMPV6 : IPPROTO_ICMP);
  // Decided once, at creation. Switching the simulation on or off later does not change sockets
  // that already exist.
  if (state().simulate && type == SOCK_RAW && icmp) {
    socket.simulated = true;
  } else {
    socket.fd = standin::win::sockets::hostSocket(socket.v6, type, protocol, error);
    if (socket.fd < 0) return invalid(error);
  }
  SOCKET handle = state().next;
  state().next += 4;
  state().sockets.emplace(handle, std::move(socket));
  return handle;
}

int closesocket(SOCKET s) {
  std::lock_guard lock(stateMutex);
  if (state().startups == 0) return failWith(WSANOTINITIALISED);
  auto it = state().sockets.find(s);
  if (it == state().sockets.end()) return failWith(WSAENOTSOCK);
  if (!it->second.simulated) standin::win::sockets::hostClose(it->second.fd);
  state().sockets.erase(it);
  return 0;
}

int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
  std::unique_lock lock(stateMutex);
  if (state().startups == 0) return failWith(WSANOTINITIALISED);
  Socket* socket = find(s);
  if (socket == nullptr) return failWith(WSAENOTSOCK);
  if ((buf == nullptr && len != 0) || len < 0) return failWith(WSAEFAULT);
  if (flags != 0) return failWith(WSAEOPNOTSUPP);
  HostAddress destination;
  if (int error = fromWindows(to, tolen, destination)) return failWith(error);
  if (destination.v6 != socket->v6) return failWith(WSAEAFNOSUPPORT);
  std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(buf), reinterpret_cast<const uint8_t*>(buf) + len);
  const std::string address = standin::win::sockets::addressText(destination);
  // Recorded after the argument checks but before the fault is taken, so a call with bad arguments
  // leaves no record while an injected failure does.
  state().sent.push_back({address, bytes});
  int error = 0;
  if (takeFault(SocketCall::SendTo, error)) return failWith(error);
  if (socket->simulated) {
    // The lookup works because setEchoAnswer stores its keys in the same addressText form.
    auto answer = state().answers.find(address);
    std::vector<uint8_t> reply;
    if (answer != state().answers.end() &&
        standin::win::sockets::simulatedEchoAnswer(socket->v6, bytes, destination, answer->second, reply)) {
      // The reply appears to come from the address the request was sent to, and waits here for
      // select and recvfrom.
      socket->inbox.push_back({std::move(reply), destination});
    }
    // The send succeeds in full whether or not a reply was queued; silence shows only when the
    // caller waits for one.
    return len;
  }
  // Taken while the lock still protects the table entry; the host call then runs unlocked and does
  // not hold up other threads.
  const int fd = socket->fd;
  lock.unlock();
  int sent = standin::win::sockets::hostSendTo(fd, buf, len, destination, error);
  return sent < 0 ? failWith(error) : sent;
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
  std::unique_lock lock(stateMutex);
  if (state().startups == 0) return failWith(WSANOTINITIALISED);
  Socket* socket = find(s);
  if (socket == nullptr) return failWith(WSAENOTSOCK);
  int error = 0;
  if (takeFault(SocketCall::RecvFrom, error)) return failWith(error);
  if (buf == nullptr || len <= 0 || (from != nullptr && fromlen == nullptr)) return failWith(WSAEFAULT);
  if (flags != 0) return failWith(WSAEOPNOTSUPP);
  Datagram datagram;
  int full = 0;
  if (socket->simulated) {
    // A simulated socket with nothing to read cannot block for ever.
    if (socket->inbox.empty()) return failWith(WSAEWOULDBLOCK);
    datagram = std::move(socket->inbox.front());
    socket->inbox.pop_front();
    full = static_cast<int>(datagram.bytes.size());
    // Copies what fits. For a 100-byte datagram and a 60-byte buffer, 60 bytes are copied, the
    // rest is dropped and the call ends in WSAEMSGSIZE.
    std::memcpy(buf, datagram.bytes.data(), static_cast<size_t>(std::min(full, len)));
  } else {
    const int fd = socket->fd;
    // The host receive may block, and holding the lock meanwhile would stop every other socket
    // call.
    lock.unlock();
    full = standin::win::sockets::hostRecvFrom(fd, buf, len, datagram.from, error);
    if (full < 0) return failWith(error);
  }
  if (from != nullptr) {
    const int size = windowsSize(datagram.from);
    if (*fromlen < size) return failWith(WSAEFAULT);
    toWindows(datagram.from, from);
    *fromlen = size;
  }
  // Tested last, so the caller has the sender's address and the first len bytes even when the
  // datagram was too long.
  if (full > len) return failWith(WSAEMSGSIZE);
  return full;
}

int select(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout) {
  std::unique_lock lock(stateMutex);
  if (state().startups == 0) return failWith(WSANOTINITIALISED);
  int error = 0;
  if (takeFault(SocketCall::Select, error)) return failWith(error);
  auto count = [](const fd_set* set) { return set == nullptr ? 0u : set->fd_count; };
  // The counts come from the caller and are bounded before any loop indexes fd_array.
  if (count(readfds) > 64 || count(writefds) > 64 || count(exceptfds) > 64) return failWith(WSAEINVAL);
  if (count(readfds) + count(writefds) + count(exceptfds) == 0) return failWith(WSAEINVAL);
  if (timeout != nullptr && (timeout->tv_sec < 0 || timeout->tv_usec < 0)) return failWith(WSAEINVAL);
  // Every handle is checked before any set is changed. The read loop below depends on this, still
  // under the same lock, when it uses find without a null test.
  for (const fd_set* set : {readfds, writefds, exceptfds}) {
    for (unsigned i = 0; i < count(set); ++i) {
      if (find(set->fd_array[i]) == nullptr) return failWith(WSAENOTSOCK);
    }
  }
  // Datagram sockets can always be written to; nothing is ever exceptional.
  if (exceptfds != nullptr) exceptfds->fd_count = 0;
  const unsigned writable = count(writefds);

  // hostSockets and fds run in parallel: an index reported for a descriptor picks the Windows
  // handle at the same position.
  std::vector<SOCKET> ready, hostSockets;
  std::vector<int> fds;
  for (unsigned i = 0; i < count(readfds); ++i) {
    Socket* socket = find(readfds->fd_array[i]);
    if (socket->simulated) {
      if (!socket->inbox.empty()) ready.push_back(readfds->fd_array[i]);
    } else {
      hostSockets.push_back(readfds->fd_array[i]);
      fds.push_back(socket->fd);
    }
  }
  // With something ready already, host sockets are only polled, not waited for.
  const bool immediate = !ready.empty() || writable > 0;
  // No timeout becomes -1, a wait without limit; 1 second and 500000 microseconds become 1500.
  // Fractions of a millisecond are cut off.
  const int waitMs = timeout == nullptr ? -1 : static_cast<int>(timeout->tv_sec * 1000 + timeout->tv_usec / 1000);
  lock.unlock();
  if (!fds.empty()) {
    std::vector<size_t> readyIndexes;
    if (standin::win::sockets::hostWaitReadable(fds, immediate ? 0 : waitMs, readyIndexes, error) < 0)
      return failWith(error);
    for (size_t index : readyIndexes) ready.push_back(hostSockets[index]);
  } else if (!immediate) {
    // Only simulated sockets, none with data: the time-out passes on the
    // replaceable clock.
    if (waitMs < 0) return failWith(WSAEINVAL);
    Sleep(static_cast<DWORD>(waitMs));
  }
  if (readfds != nullptr) {
    readfds->fd_count = static_cast<unsigned>(ready.size());
    // ready holds only handles taken from this set, so it fits. Simulated sockets come first, so
    // the order may differ from the caller's.
    std::copy(ready.begin(), ready.end(), readfds->fd_array);
  }
  // Counts sockets over both sets: two readable and one writable give 3, and a time-out gives 0.
  return static_cast<int>(ready.size() + writable);
}

// Builds one list entry per address. Errors are the return value and the last error is not set;
// *res stays null on every failure after the first check.
int getaddrinfo(const char* nodename, const char* servname, const addrinfo* hints, addrinfo** res) {
  if (res == nullptr) return WSAEINVAL;
  *res = nullptr;
  std::vector<std::pair<std::u16string, std::string>> names;
  {
    std::lock_guard lock(stateMutex);
    if (state().startups == 0) return WSANOTINITIALISED;
    int error = 0;
    if (takeFault(SocketCall::GetAddrInfo, error)) return error;
    // Copied so that the host lookup, which may take long, runs without the lock.
    names = state().hostNames;
  }
  if (nodename == nullptr || nodename[0] == 0) return WSAHOST_NOT_FOUND;
  int family = 0;
  if (hints != nullptr) {
    if (hints->ai_family == AF_INET) {
      family = 4;
    } else if (hints->ai_family == AF_INET6) {
      family = 6;
    } else if (hints->ai_family != AF_UNSPEC) {
      return WSAEAFNOSUPPORT;
    }
  }
  USHORT port = 0;
  if (servname != nullptr && servname[0] != 0) {
    char* end = nullptr;
    unsigned long value = std::strtoul(servname, &end, 10);
    // Only decimal port numbers are accepted: "http" stops the conversion at its first letter and
    // is refused, as is 65536.
    if (*end != 0 || value > 0xFFFF) return WSATYPE_NOT_FOUND;
    // Swaps the two bytes into network order: 80 is 0x0050 and becomes 0x5000.
    port = static_cast<USHORT>((value >> 8) | ((value & 0xFF) << 8));
  }

  std::vector<HostAddress> addresses;
  const std::u16string wanted = standin::upper(standin::fromUtf8(nodename));
  auto named = std::find_if(names.begin(), names.end(), [&](const auto& entry) { return entry.first == wanted; });
  if (named != names.end()) {
    HostAddress a;
    if (!standin::win::sockets::parseAddress(named->second, a)) return WSANO_RECOVERY;
    // A registered name whose address is of the other family fails here; the host is not asked
    // instead.
    if ((family == 4 && a.v6) || (family == 6 && !a.v6)) return WSANO_DATA;
    addresses.push_back(a);
  } else if (int rc = standin::win::sockets::hostResolve(nodename, family, addresses)) {
    return rc;
  }

  addrinfo* head = nullptr;
  // Points at the link to fill next, first head and then each ai_next, so entries keep their order
  // and the first needs no special case.
  addrinfo** tail = &head;
  for (HostAddress& a : addresses) {
    a.port = port;
    auto* node = new AddrInfoNode{};
    node->info.ai_family = a.v6 ? AF_INET6 : AF_INET;
    node->info.ai_socktype = hints != nullptr ? hints->ai_socktype : 0;
    node->info.ai_protocol = hints != nullptr ? hints->ai_protocol : 0;
    node->info.ai_addrlen = static_cast<size_t>(windowsSize(a));
    toWindows(a, &node->address);
    // The address lies inside the node itself, so deleting the node frees both.
    node->info.ai_addr = reinterpret_cast<sockaddr*>(&node->address);
    *tail = &node->info;
    tail = &node->info.ai_next;
  }
  *res = head;
  return 0;
}

void freeaddrinfo(addrinfo* ai) {
  while (ai != nullptr) {
    // Read before the node is deleted. A null list is accepted and does nothing.
    addrinfo* next = ai->ai_next;
    delete reinterpret_cast<AddrInfoNode*>(ai);
    ai = next;
  }
}

}  // namespace winsock

namespace standin::win::test {

void failNextSocketCall(SocketCall call, int error, int count) {
  std::lock_guard lock(stateMutex);
  // A count of 0 or less cancels a pending fault; otherwise the new fault replaces the pending one
  // and the counts do not add up.
  if (count <= 0) {
    state().faults.erase(call);
    return;
  }
  state().faults[call] = {error, count};
}

void addHostName(std::string_view name, std::string_view address) {
  std::lock_guard lock(stateMutex);
  state().hostNames.emplace_back(standin::upper(standin::fromUtf8(name)), std::string(address));
}

std::vector<SentDatagram> sentDatagrams() {
  std::lock_guard lock(stateMutex);
  return state().sent;
}

void useSimulatedEcho(bool on) {
  std::lock_guard lock(stateMutex);
  state().simulate = on;
}

void setEchoAnswer(std::string_view address, EchoAnswer answer) {
  HostAddress parsed;
  std::string text(address);
  // Brings different spellings of an address to the form sendto looks up; text that does not parse
  // is stored as given.
  if (standin::win::sockets::parseAddress(text, parsed)) text = standin::win::sockets::addressText(parsed);
  std::lock_guard lock(stateMutex);
  state().answers[text] = answer;
}

void resetWinsock() {
  std::lock_guard lock(stateMutex);
  // Must come before the state is replaced, or the host descriptors would be lost while still
  // open.
  closeAll();
  State fresh;
  // Numbering continues across a reset, so a handle kept from before fails with WSAENOTSOCK and
  // does not reach a newer socket.
  fresh.next = state().next;
  state() = std::move(fresh);
}

}  // namespace standin::win::test
