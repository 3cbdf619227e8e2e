// The simulated echo peer of the Windows Sockets stand-in: what an address
// answers to a datagram sent over a simulated raw ICMP socket.
#pragma once

#include <cstdint>
#include <vector>

#include "standin/win/testing_network.h"
#include "standin/win/ws2_32/winsock_host.h"

namespace standin::win::sockets {

// The loopback address of a family: the simulated local address.
HostAddress loopbackAddress(bool v6);

// The Internet checksum (RFC 1071) of bytes, with an optional IPv6
// pseudo-header (source, destination, upper-layer length, next header 58).
uint16_t internetChecksum(const uint8_t* bytes, size_t size);
uint16_t icmpv6Checksum(const HostAddress& source, const HostAddress& destination, const uint8_t* bytes, size_t size);

// The datagram the peer at `to` sends back for `request`, or false when it
// answers nothing (silent, or a request that is not a well-formed echo
// request with a right checksum). IPv4 answers begin with a 20-byte IP header.
bool simulatedEchoAnswer(bool v6, const std::vector<uint8_t>& request, const HostAddress& to, test::EchoAnswer answer,
                         std::vector<uint8_t>& reply);

}  // namespace standin::win::sockets
