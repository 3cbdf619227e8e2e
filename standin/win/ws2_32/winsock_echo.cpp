// The simulated echo peer: echo replies and destination-unreachable answers
// to the echo requests sent over simulated raw ICMP sockets.
#include "standin/win/ws2_32/winsock_echo.h"

#include <algorithm>

namespace standin::win::sockets {
namespace {

constexpr uint8_t kEchoRequest4 = 8, kEchoReply4 = 0, kUnreachable4 = 3;
constexpr uint8_t kEchoRequest6 = 128, kEchoReply6 = 129, kUnreachable6 = 1;

// Adds the bytes to a running sum as big-endian 16-bit words. An odd last byte counts as the high
// half of a word: 61 62 63 adds 0x6162 and 0x6300. When calls are chained over one message, the
// earlier piece must have an even length, or the word boundaries shift.
uint32_t addWords(uint32_t sum, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
  if (size % 2 != 0) sum += static_cast<uint32_t>(bytes[size - 1] << 8);
  return sum;
}

// Carries go back into the low half until none is left, which can take two rounds: 0x1FFFF becomes
// 0x10000, then 1, and the result is 0xFFFE. A message that already holds its right checksum sums
// to 0xFFFF, so the result is 0.
uint16_t fold(uint32_t sum) {
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum & 0xFFFF);
}

void storeChecksum(std::vector<uint8_t>& message, uint16_t checksum) {
  message[2] = static_cast<uint8_t>(checksum >> 8);
  message[3] = static_cast<uint8_t>(checksum);
}

// The IPv4 header of a datagram from `from` to this machine.
std::vector<uint8_t> ipHeader(const HostAddress& from, size_t payload) {
  std::vector<uint8_t> h(20, 0);
  const size_t total = 20 + payload;
  h[0] = 0x45;
  h[2] = static_cast<uint8_t>(total >> 8);
  h[3] = static_cast<uint8_t>(total);
  h[8] = 64;  // time to live
  h[9] = 1;   // ICMP
  std::copy_n(from.bytes.begin(), 4, h.begin() + 12);
  HostAddress self = loopbackAddress(false);
  std::copy_n(self.bytes.begin(), 4, h.begin() + 16);
  // Bytes 10 and 11 must still be zero here, because the checksum field counts as zero in its own
  // sum.
  uint16_t checksum = internetChecksum(h.data(), h.size());
  h[10] = static_cast<uint8_t>(checksum >> 8);
  h[11] = static_cast<uint8_t>(checksum);
  return h;
}

}  // namespace

HostAddress loopbackAddress(bool v6) {
  HostAddress a;
  a.v6 = v6;
  if (v6) {
    a.bytes[15] = 1;
  } else {
    a.bytes[0] = 127;
    a.bytes[3] = 1;
  }
  return a;
}

uint16_t internetChecksum(const uint8_t* bytes, size_t size) { return fold(addWords(0, bytes, size)); }

uint16_t icmpv6Checksum(const HostAddress& source, const HostAddress& destination, const uint8_t* bytes, size_t size) {
  uint8_t pseudo[40] = {};
  std::copy_n(source.bytes.begin(), 16, pseudo);
  std::copy_n(destination.bytes.begin(), 16, pseudo + 16);
  pseudo[32] = static_cast<uint8_t>(size >> 24);
  pseudo[33] = static_cast<uint8_t>(size >> 16);
  pseudo[34] = static_cast<uint8_t>(size >> 8);
  pseudo[35] = static_cast<uint8_t>(size);
  pseudo[39] = 58;
  // The pseudo-header's 40 bytes are an even length, so the message's words follow it without a
  // shift.
  return fold(addWords(addWords(0, pseudo, sizeof pseudo), bytes, size));
}

bool simulatedEchoAnswer(bool v6, const std::vector<uint8_t>& request, const HostAddress& to, test::EchoAnswer answer,
                         std::vector<uint8_t>& reply) {
  // The size check guards the reads of request[0] below and guarantees the eight header bytes that
  // both kinds of answer copy.
  if (answer == test::EchoAnswer::Silent || request.size() < 8) return false;
  const HostAddress self = loopbackAddress(v6);
  // The request travelled from self to the peer, so the pseudo-header is summed in that direction;
  // the answer below swaps the two.
  const bool wellFormed =
      v6 ? request[0] == kEchoRequest6 && icmpv6Checksum(self, to, request.data(), request.size()) == 0
         : request[0] == kEchoRequest4 && internetChecksum(request.data(), request.size()) == 0;
  if (!wellFormed) return false;

  std::vector<uint8_t> message;
  if (answer == test::EchoAnswer::Reply) {
    message = request;
    message[0] = v6 ? kEchoReply6 : kEchoReply4;
  } else {
    // Destination unreachable: type, code, checksum, four unused bytes, then
    // the start of the datagram that could not be delivered.
    message = {v6 ? kUnreachable6 : kUnreachable4, v6 ? uint8_t{4} : uint8_t{3}, 0, 0, 0, 0, 0, 0};
    message.insert(message.end(), request.begin(), request.begin() + std::min<size_t>(request.size(), 8));
  }
  // A reply is a copy that still carries the request's checksum, which must not enter the new sum.
  // Changing type 8 to 0 turns a checksum of 0x2104 into 0x2904.
  storeChecksum(message, 0);
  storeChecksum(message, v6 ? icmpv6Checksum(to, self, message.data(), message.size())
                            : internetChecksum(message.data(), message.size()));
  if (v6) {
    reply = message;
  } else {
    reply = ipHeader(to, message.size());
    reply.insert(reply.end(), message.begin(), message.end());
  }
  return true;
}

}  // namespace standin::win::sockets
