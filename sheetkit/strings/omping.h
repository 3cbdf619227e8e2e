// OmPing: one ICMP echo test of a computer over a raw socket (IPv4 or IPv6,
// by the first address the name resolves to): up to two requests, each
// waited for one second.
#pragma once

#include <cstddef>

#include "win/types.h"
#include "win/winsock.h"

class OmPing {
 public:
  // Results of ping.
  enum Result {
    kReplied = 0,
    kFailed = 1,    // any other failure, also an address family other than IPv4 and IPv6
    kNoSocket = 2,  // the raw socket could not be created
    kWaitFailed = 3,
    kNoReply = 4,       // nothing within two waits of one second
    kBadReply = 6,      // reading failed, or the answer was not an echo reply
    kNotStarted = 7,    // name resolution: Windows Sockets not initialised
    kHostNotFound = 9,  // name resolution: 11001, 11002, 11003, 11004 give 9, 10, 11, 12
    kTryAgain = 10,
    kNoRecovery = 11,
    kNoData = 12,
    kSendingRefused = 16,  // no right to send (10013)
    kInvalidArgument = 17,
    kFamilyNotSupported = 30,
    kNoMemory = 34,
    kTypeNotFound = 35,
    kSocketTypeNotSupported = 36,
  };

  OmPing() = default;
  // Cleans Windows Sockets up when this object started it.
  virtual ~OmPing();
  OmPing(const OmPing&) = delete;
  OmPing& operator=(const OmPing&) = delete;

  // Name (ANSI code page) or numeric address of the computer.
  int ping(const WCHAR* hostName);

 private:
  bool mStarted = false;
  bool mIpv6 = false;
  SOCKET mSocket = INVALID_SOCKET;
};

// The Internet checksum (RFC 1071) of bytes, an odd last byte padded with a
// zero byte; the value's high byte goes first into a message.
USHORT internetChecksum(const BYTE* bytes, size_t size);
// The ICMPv6 checksum: the Internet checksum over the pseudo-header (source,
// destination, the message's length as 32 bits, three zero bytes and next
// header 58) and the message.
USHORT icmpv6Checksum(const IN6_ADDR& source, const IN6_ADDR& destination, const BYTE* message, size_t size);
