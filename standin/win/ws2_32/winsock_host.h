// The POSIX side of the Windows Sockets stand-in, in neutral types, so that
// the Windows declarations and the C library's socket headers never meet in
// one file. Errors are Windows Sockets error numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace standin::win::sockets {

struct HostAddress {
  bool v6 = false;
  std::array<uint8_t, 16> bytes{};  // IPv4 in the first four
  uint16_t port = 0;                // network byte order
  uint32_t flowInfo = 0;
  uint32_t scopeId = 0;
};

// "127.0.0.1", "::1".
std::string addressText(const HostAddress& address);
// Numeric text only; false for anything else.
bool parseAddress(const std::string& text, HostAddress& address);

// A datagram or raw socket; -1 with the error. A raw ICMP socket is not
// given echo requests (see win/winsock.h).
int hostSocket(bool v6, int type, int protocol, int& error);
void hostClose(int fd);
int hostSendTo(int fd, const void* data, int length, const HostAddress& to, int& error);
// The datagram's full length even when it was cut to `length`.
int hostRecvFrom(int fd, void* data, int length, HostAddress& from, int& error);
// Waits until one of the descriptors can be read: ready receives their
// indexes. timeoutMs < 0 waits without limit. The number ready, 0 after the
// time-out, -1 with the error.
int hostWaitReadable(const std::vector<int>& fds, int timeoutMs, std::vector<size_t>& ready, int& error);
// The addresses a name has (one per address); family 4, 6 or 0 (either);
// 0 or the error.
int hostResolve(const char* name, int family, std::vector<HostAddress>& addresses);
// The local address the system would send from to reach a destination.
bool hostRouteSource(const HostAddress& destination, HostAddress& source, int& error);

}  // namespace standin::win::sockets
