/*
 * Sends ICMP echo requests to the first address a host name resolves to and turns the outcome into
 * a result code. One call of ping starts Windows Sockets if needed, resolves the name, opens a raw
 * socket, builds the request and then, up to twice, stamps, checksums, sends and waits. The
 * checksum comes last before sending because it covers the other fields. The started flag outlives
 * a call, while the socket is closed before ping returns.
 */
#include "sheetkit/strings/omping.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "sheetkit/strings/omstring.h"
#include "win/system.h"

namespace {

constexpr size_t kRequest4Size = 45;
constexpr size_t kRequest6Size = 40;
constexpr int kReply4Room = 321;
constexpr int kReply6Room = 296;

// Adds big-endian 16-bit words without folding, so several blocks can share one sum. A block
// followed by another must have an even size, or the padding would fall in the middle of the data.
uint32_t addWords(uint32_t sum, const BYTE* bytes, size_t size) {
  for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
  if (size % 2 != 0) sum += static_cast<uint32_t>(bytes[size - 1] << 8);
  return sum;
}

// Adds the carries back into the low 16 bits until none remain: 0x2DDF0 becomes 0xDDF0 + 2 =
// 0xDDF2, whose complement is 0x220D. One pass may not do, as 0x1FFFF first gives 0x10000.
USHORT fold(uint32_t sum) {
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<USHORT>(~sum & 0xFFFF);
}

// Little-endian, as the machine stores them.
void storeWord(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

void storeLong(BYTE* at, DWORD value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

int resolutionResult(int error) {
  switch (error) {
    case WSANOTINITIALISED:
      return OmPing::kNotStarted;
    case WSAHOST_NOT_FOUND:
      return OmPing::kHostNotFound;
    case WSATRY_AGAIN:
      return OmPing::kTryAgain;
    case WSANO_RECOVERY:
      return OmPing::kNoRecovery;
    case WSANO_DATA:
      return OmPing::kNoData;
    case WSAEINVAL:
      return OmPing::kInvalidArgument;
    case WSAEAFNOSUPPORT:
      return OmPing::kFamilyNotSupported;
    case WSA_NOT_ENOUGH_MEMORY:
      return OmPing::kNoMemory;
    case WSATYPE_NOT_FOUND:
      return OmPing::kTypeNotFound;
    case WSAESOCKTNOSUPPORT:
      return OmPing::kSocketTypeNotSupported;
    default:
      return OmPing::kFailed;
  }
}

// The echo request without sequence number and checksum.
std::vector<BYTE> echoRequest(bool ipv6) {
  const WORD identifier = static_cast<WORD>(GetCurrentProcessId());
  std::vector<BYTE> request(ipv6 ? kRequest6Size : kRequest4Size, 0);
  request[0] = ipv6 ? 128 : 8;
  storeWord(&request[4], identifier);
  if (ipv6) {
    std::memset(&request[8], '6', 32);
  } else {
    // The tick count starts at offset 9, behind a byte left zero; 13 + 32 filler bytes complete
    // the 45.
    storeLong(&request[9], GetTickCount());
    std::memset(&request[13], '4', 32);
  }
  return request;
}

// Frees the address list on every return of ping. Copying is disabled because two owners would
// free the same list twice.
class ResolvedAddresses {
 public:
  explicit ResolvedAddresses(ADDRINFOA* list) : mList(list) {}
  ~ResolvedAddresses() {
    if (mList != nullptr) winsock::freeaddrinfo(mList);
  }
  ResolvedAddresses(const ResolvedAddresses&) = delete;
  ResolvedAddresses& operator=(const ResolvedAddresses&) = delete;
  ADDRINFOA* first() const { return mList; }

 private:
  ADDRINFOA* mList;
};

}  // namespace

USHORT internetChecksum(const BYTE* bytes, size_t size) { return fold(addWords(0, bytes, size)); }

USHORT icmpv6Checksum(const IN6_ADDR& source, const IN6_ADDR& destination, const BYTE* message, size_t size) {
  // 40 is an even size, so the message's words line up behind the pseudo-header.
  BYTE pseudo[40] = {};
  std::memcpy(pseudo, source.u.Byte, 16);
  std::memcpy(pseudo + 16, destination.u.Byte, 16);
  // High byte first: a message of 40 bytes gives 0, 0, 0, 40.
  for (int i = 0; i < 4; ++i) pseudo[32 + i] = static_cast<BYTE>(size >> (24 - 8 * i));
  pseudo[39] = 58;
  return fold(addWords(addWords(0, pseudo, sizeof pseudo), message, size));
}

OmPing::~OmPing() {
  if (mSocket != INVALID_SOCKET) winsock::closesocket(mSocket);
  if (mStarted) WSACleanup();
}

int OmPing::ping(const WCHAR* hostName) {
  if (!mStarted) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return kFailed;
    // Set after success, so a failed start is tried again by the next call and a good one is
    // paired with one WSACleanup in the destructor.
    mStarted = true;
  }
  if (hostName == nullptr) return kFailed;
  OmString name(hostName);
  const char* ansiName = name.ansi();
  if (ansiName == nullptr) return kFailed;
  ADDRINFOA* list = nullptr;
  if (int error = winsock::getaddrinfo(ansiName, nullptr, nullptr, &list)) return resolutionResult(error);
  ResolvedAddresses addresses(list);
  // Points into the list, which must therefore live until the last sendto.
  const ADDRINFOA* target = addresses.first();
  if (target == nullptr || target->ai_addr == nullptr) return kFailed;
  if (target->ai_family != AF_INET && target->ai_family != AF_INET6) return kFailed;
  mIpv6 = target->ai_family == AF_INET6;

  // The socket is closed on every way out.
  struct SocketCloser {
    // A reference to the member, so the guard sees the socket opened after it; resetting it keeps
    // the destructor from closing the same handle again.
    SOCKET& socket;
    ~SocketCloser() {
      if (socket != INVALID_SOCKET) winsock::closesocket(socket);
      socket = INVALID_SOCKET;
    }
  } closer{mSocket};
  mSocket = winsock::socket(target->ai_family, SOCK_RAW, mIpv6 ? IPPROTO_ICMPV6 : IPPROTO_ICMP);
  if (mSocket == INVALID_SOCKET) return kNoSocket;

  std::vector<BYTE> request = echoRequest(mIpv6);
  IN6_ADDR source{}, destination{};
  if (mIpv6) {
    SOCKADDR_IN6 to{};
    std::memcpy(&to, target->ai_addr, std::min(sizeof to, target->ai_addrlen));
    destination = to.sin6_addr;
    // The pseudo-header needs the local address; without it the unspecified
    // address is used.
    SOCKADDR_STORAGE local{};
    DWORD returned = 0;
    if (WSAIoctl(mSocket, SIO_ROUTING_INTERFACE_QUERY, target->ai_addr, static_cast<DWORD>(target->ai_addrlen), &local,
                 sizeof local, &returned, nullptr, nullptr) == 0 &&
        local.ss_family == AF_INET6) {
      SOCKADDR_IN6 from;
      std::memcpy(&from, &local, sizeof from);
      source = from.sin6_addr;
    }
  }

  for (int attempt = 0; attempt < 2; ++attempt) {
    storeWord(&request[6], static_cast<WORD>(GetTickCount()));
    // The second attempt finds the first one's checksum here, and the field has to be zero while
    // the new sum is taken.
    request[2] = request[3] = 0;
    const USHORT checksum = mIpv6 ? icmpv6Checksum(source, destination, request.data(), request.size())
                                  : internetChecksum(request.data(), request.size());
    request[2] = static_cast<BYTE>(checksum >> 8);
    request[3] = static_cast<BYTE>(checksum);
    const int sent =
        winsock::sendto(mSocket, reinterpret_cast<const char*>(request.data()), static_cast<int>(request.size()), 0,
                        target->ai_addr, static_cast<int>(target->ai_addrlen));
    if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEACCES) return kSendingRefused;

    // select rewrites the set, so it is filled anew for each attempt.
    winsock::fd_set readable{};
    readable.fd_count = 1;
    readable.fd_array[0] = mSocket;
    const winsock::timeval oneSecond{1, 0};
    const int ready = winsock::select(0, &readable, nullptr, nullptr, &oneSecond);
    if (ready == SOCKET_ERROR) return kWaitFailed;
    if (ready == 0) continue;

    char answer[kReply4Room];
    SOCKADDR_STORAGE from{};
    int fromSize = sizeof from;
    const int received = winsock::recvfrom(mSocket, answer, mIpv6 ? kReply6Room : kReply4Room, 0,
                                           reinterpret_cast<SOCKADDR*>(&from), &fromSize);
    if (received == SOCKET_ERROR) return kBadReply;
    // A raw IPv4 socket delivers the IP header as well, so the ICMP type is read behind 20 bytes
    // and must be 0. IPv6 delivers the message alone, with type 129 in front.
    const bool echoReply = mIpv6 ? received >= 1 && static_cast<BYTE>(answer[0]) == 129
                                 : received > 20 && static_cast<BYTE>(answer[20]) == 0;
    return echoReply ? kReplied : kBadReply;
  }
  return kNoReply;
}
