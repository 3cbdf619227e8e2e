/*
 * Drives the Windows Sockets calls as a program would and checks their results, their error
 * numbers and the bytes that come back. Every test runs in a fixture that resets the simulation,
 * sets a manual clock and starts Windows Sockets once. Tests of the echo peer first turn the
 * simulation on, choose an answer for an address, and then send, wait and receive in that order.
 * Others inject a fault just before the call it should hit, or use sockets of the host system.
 */
#include "win/winsock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "standin/win/testing.h"
#include "win/system.h"

namespace {

namespace test = standin::win::test;

// Windows Sockets started, the manual clock, nothing simulated.
class Winsock : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset precedes WSAStartup so that the startup count begins at exactly one, which the
    // test of counted startups relies on.
    test::resetWinsock();
    test::useManualClock(0x01D0000000000000ULL, 5000);
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override {
    // Several tests end with a socket still open or without WSACleanup, so this reset is what
    // separates them from the next test.
    test::resetWinsock();
    test::useRealClock();
  }

  // Turns a numeric address into a structure by way of getaddrinfo, so Windows Sockets must be
  // started. The result is copied out before the list is freed. EXPECT is used because ASSERT
  // cannot return from a function with a value; after a failure the caller gets a zeroed
  // structure.
  static SOCKADDR_STORAGE address(const char* text) {
    ADDRINFOA* list = nullptr;
    EXPECT_EQ(winsock::getaddrinfo(text, nullptr, nullptr, &list), 0) << text;
    SOCKADDR_STORAGE result{};
    if (list != nullptr) std::memcpy(&result, list->ai_addr, list->ai_addrlen);
    winsock::freeaddrinfo(list);
    return result;
  }

  // An ICMP echo request of 12 bytes with a right checksum (RFC 1071 sum).
  static std::vector<unsigned char> echoRequest(unsigned char type) {
    std::vector<unsigned char> r = {type, 0, 0, 0, 0x12, 0x34, 0x00, 0x01, 'a', 'b', 'c', 'd'};
    // For type 8 the words 0800, 1234, 0001, 6162 and 6364 add up to 0xDEFB, so the stored
    // checksum is 0x2104. Another type would leave the field zero.
    if (type == 8) {
      uint32_t sum = 0;
      for (size_t i = 0; i < r.size(); i += 2) sum += static_cast<uint32_t>(r[i] << 8 | r[i + 1]);
      while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
      r[2] = static_cast<unsigned char>(~sum >> 8);
      r[3] = static_cast<unsigned char>(~sum);
    }
    return r;
  }

  static int send(SOCKET s, const std::vector<unsigned char>& bytes, const SOCKADDR_STORAGE& to) {
    // The length must match the family; SOCKADDR_STORAGE itself is larger than either structure.
    int size = to.ss_family == AF_INET6 ? sizeof(SOCKADDR_IN6) : sizeof(SOCKADDR_IN);
    return winsock::sendto(s, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                           reinterpret_cast<const SOCKADDR*>(&to), size);
  }

  // Returns 1 when the socket can be read, 0 after the time-out and SOCKET_ERROR on failure. The
  // set is rebuilt on each call because select overwrites it. Under the manual clock the second
  // passes without a real wait.
  static int waitOneSecond(SOCKET s) {
    winsock::fd_set set{};
    set.fd_count = 1;
    set.fd_array[0] = s;
    winsock::timeval second{1, 0};
    return winsock::select(0, &set, nullptr, nullptr, &second);
  }
};

TEST_F(Winsock, StartupIsCountedAndEveryCallNeedsIt) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  // A refused version must not raise the count. SetUp and the call above make it two, so two
  // cleanups succeed and the third fails.
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 0), &data), WSAVERNOTSUPPORTED);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(winsock::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  ADDRINFOA* list = nullptr;
  // getaddrinfo returns its error directly, unlike socket, which reports it through
  // WSAGetLastError.
  EXPECT_EQ(winsock::getaddrinfo("127.0.0.1", nullptr, nullptr, &list), WSANOTINITIALISED);
  EXPECT_EQ(list, nullptr);
  test::failNextSocketCall(test::SocketCall::Startup, WSASYSNOTREADY);
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), WSASYSNOTREADY);
}

// The names are registered as "OTHER" and "six" but looked up as "other" and "SIX", so the lookup
// has to ignore case.
TEST_F(Winsock, NamesResolveToOneEntryPerAddressWithWindowsFamilies) {
  test::addHostName("OTHER", "192.0.2.7");
  test::addHostName("six", "2001:db8::5");
  struct Case {
    const char* name;
    int family;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"127.0.0.1", AF_INET, {127, 0, 0, 1}},
      {"other", AF_INET, {192, 0, 2, 7}},
      {"::1", AF_INET6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"SIX", AF_INET6, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
  };
  for (const auto& c : cases) {
    ADDRINFOA* list = nullptr;
    ASSERT_EQ(winsock::getaddrinfo(c.name, nullptr, nullptr, &list), 0) << c.name;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ai_next, nullptr) << c.name;
    EXPECT_EQ(list->ai_family, c.family) << c.name;
    EXPECT_EQ(list->ai_socktype, 0);
    if (c.family == AF_INET) {
      SOCKADDR_IN in4;
      // The length is asserted before the copy, so that the copy cannot read past the returned
      // address.
      ASSERT_EQ(list->ai_addrlen, sizeof in4);
      std::memcpy(&in4, list->ai_addr, sizeof in4);
      EXPECT_EQ(in4.sin_family, AF_INET);
      EXPECT_EQ(std::memcmp(&in4.sin_addr, c.bytes.data(), 4), 0) << c.name;
    } else {
      SOCKADDR_IN6 in6;
      ASSERT_EQ(list->ai_addrlen, sizeof in6);
      std::memcpy(&in6, list->ai_addr, sizeof in6);
      EXPECT_EQ(in6.sin6_family, AF_INET6);
      EXPECT_EQ(std::memcmp(in6.sin6_addr.u.Byte, c.bytes.data(), 16), 0) << c.name;
    }
    winsock::freeaddrinfo(list);
  }
}

TEST_F(Winsock, ResolutionFailuresAreWindowsSocketsErrors) {
  ADDRINFOA* list = nullptr;
  // A missing name is reported as a host that was not found, while a missing place for the result,
  // below, is an invalid argument.
  EXPECT_EQ(winsock::getaddrinfo(nullptr, nullptr, nullptr, &list), WSAHOST_NOT_FOUND);
  EXPECT_EQ(winsock::getaddrinfo("127.0.0.1", nullptr, nullptr, nullptr), WSAEINVAL);
  ADDRINFOA hints{};
  hints.ai_family = 99;
  EXPECT_EQ(winsock::getaddrinfo("127.0.0.1", nullptr, &hints, &list), WSAEAFNOSUPPORT);
  EXPECT_EQ(winsock::getaddrinfo("127.0.0.1", "echo", nullptr, &list), WSATYPE_NOT_FOUND);
  for (int error : {WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY, WSANO_DATA}) {
    // An injected fault applies to one call, so it is set again in each round, for a name that
    // otherwise resolves.
    test::failNextSocketCall(test::SocketCall::GetAddrInfo, error);
    EXPECT_EQ(winsock::getaddrinfo("127.0.0.1", nullptr, nullptr, &list), error);
    EXPECT_EQ(list, nullptr);
  }
}

TEST_F(Winsock, SimulatedPeerAnswersAWellFormedEchoRequest) {
  test::useSimulatedEcho(true);
  test::setEchoAnswer("192.0.2.7", test::EchoAnswer::Reply);
  SOCKET s = winsock::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  ASSERT_NE(s, INVALID_SOCKET);
  const SOCKADDR_STORAGE to = address("192.0.2.7");
  const auto request = echoRequest(8);
  ASSERT_EQ(send(s, request, to), static_cast<int>(request.size()));
  ASSERT_EQ(waitOneSecond(s), 1);
  char answer[64];
  SOCKADDR_STORAGE from{};
  int fromSize = sizeof from;
  const int got = winsock::recvfrom(s, answer, sizeof answer, 0, reinterpret_cast<SOCKADDR*>(&from), &fromSize);
  // The raw IPv4 socket delivers the IP header as well: 20 bytes and the 12 of the echoed message
  // make 32.
  ASSERT_EQ(got, 20 + static_cast<int>(request.size()));
  EXPECT_EQ(answer[0], 0x45);                                     // IPv4 header first
  EXPECT_EQ(answer[20], 0);                                       // echo reply
  // Offset 24 skips the IP header and the type, code and checksum. The checksum is left out
  // because it changes with the type.
  EXPECT_EQ(std::memcmp(answer + 24, request.data() + 4, 8), 0);  // identifier, sequence and data
  EXPECT_EQ(fromSize, static_cast<int>(sizeof(SOCKADDR_IN)));
  EXPECT_EQ(std::memcmp(&reinterpret_cast<SOCKADDR_IN*>(&from)->sin_addr, "\xC0\x00\x02\x07", 4), 0);

  const auto sent = test::sentDatagrams();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].address, "192.0.2.7");
  EXPECT_EQ(sent[0].bytes, request);
  EXPECT_EQ(winsock::closesocket(s), 0);
  // The handle is no longer valid after the first close, so closing it again must fail instead of
  // succeeding quietly.
  EXPECT_EQ(winsock::closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(Winsock, SimulatedPeerIgnoresBadChecksumsAndSilentWaitsPassOnTheClock) {
  test::useSimulatedEcho(true);
  test::setEchoAnswer("192.0.2.7", test::EchoAnswer::Reply);
  SOCKET s = winsock::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  auto request = echoRequest(8);
  // Flipping one bit turns the checksum 0x2104 into 0x2105. The sum is then 0x10000, which folds
  // to 1 and gives 0xFFFE instead of 0, so the peer does not answer.
  request[3] ^= 1;
  // The send still reports all 12 bytes, since it is the peer that drops the request, not the
  // socket.
  ASSERT_EQ(send(s, request, address("192.0.2.7")), static_cast<int>(request.size()));
  const DWORD before = GetTickCount();
  EXPECT_EQ(waitOneSecond(s), 0);
  // The time-out moves the manual clock by exactly its own length, so the test can ask for
  // equality.
  EXPECT_EQ(GetTickCount() - before, 1000u);
  // A silent address (the default) answers nothing either.
  ASSERT_EQ(send(s, echoRequest(8), address("192.0.2.99")), 12);
  EXPECT_EQ(waitOneSecond(s), 0);
  char answer[64];
  // With nothing queued the read fails at once instead of blocking, which would hang the test.
  EXPECT_EQ(winsock::recvfrom(s, answer, sizeof answer, 0, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
}

TEST_F(Winsock, SimulatedUnreachableAnswerAndTruncatedReads) {
  test::useSimulatedEcho(true);
  test::setEchoAnswer("2001:db8::5", test::EchoAnswer::NotEchoReply);
  SOCKET s = winsock::socket(AF_INET6, SOCK_RAW, IPPROTO_ICMPV6);
  ASSERT_NE(s, INVALID_SOCKET);
  const SOCKADDR_STORAGE to = address("2001:db8::5");
  // The routing query gives the simulated local address ::1.
  SOCKADDR_STORAGE local{};
  DWORD returned = 0;
  // The input parameter of WSAIoctl is not const, hence the cast.
  ASSERT_EQ(WSAIoctl(s, SIO_ROUTING_INTERFACE_QUERY, const_cast<SOCKADDR_STORAGE*>(&to), sizeof(SOCKADDR_IN6), &local,
                     sizeof local, &returned, nullptr, nullptr),
            0);
  EXPECT_EQ(returned, sizeof(SOCKADDR_IN6));
  EXPECT_EQ(reinterpret_cast<SOCKADDR_IN6*>(&local)->sin6_addr.u.Byte[15], 1);
  // ICMPv6 checksum over the pseudo-header from ::1 to 2001:db8::5.
  std::vector<unsigned char> request = {128, 0, 0, 0, 0x12, 0x34, 0, 1};
  // The pseudo-header's non-zero words: the two addresses, the length 8 and the next header 58,
  // together 0x2E01. Adding the request's 8000, 1234 and 0001 gives 0xC036, so the checksum is
  // 0x3FC9.
  uint32_t sum = 0x2001 + 0x0db8 + 5 + 1 + 8 + 58;
  for (size_t i = 0; i < request.size(); i += 2) sum += static_cast<uint32_t>(request[i] << 8 | request[i + 1]);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  request[2] = static_cast<unsigned char>(~sum >> 8);
  request[3] = static_cast<unsigned char>(~sum);
  ASSERT_EQ(send(s, request, to), 8);
  ASSERT_EQ(waitOneSecond(s), 1);
  // The answer has 16 bytes, eight of header and eight quoted from the request. Reading it into
  // four must fail with WSAEMSGSIZE and still deliver the first four.
  char answer[4];
  EXPECT_EQ(winsock::recvfrom(s, answer, sizeof answer, 0, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  // ICMPv6 answers come without an IP header, so the type is at offset 0 and not at 20.
  EXPECT_EQ(static_cast<unsigned char>(answer[0]), 1);  // destination unreachable
}

TEST_F(Winsock, InjectedFaultsFailSocketSendWaitAndReceive) {
  test::useSimulatedEcho(true);
  test::failNextSocketCall(test::SocketCall::Socket, WSAEACCES);
  EXPECT_EQ(winsock::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEACCES);
  // The same call now succeeds, which shows that the fault was used up by the first one.
  SOCKET s = winsock::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  ASSERT_NE(s, INVALID_SOCKET);
  test::failNextSocketCall(test::SocketCall::SendTo, WSAEACCES);
  // address() resolves a name between setting the fault and sending; the fault is tied to SendTo,
  // so that lookup does not consume it.
  EXPECT_EQ(send(s, echoRequest(8), address("192.0.2.7")), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEACCES);
  EXPECT_EQ(test::sentDatagrams().size(), 1u);  // recorded all the same
  test::failNextSocketCall(test::SocketCall::Select, WSAENETDOWN);
  EXPECT_EQ(waitOneSecond(s), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENETDOWN);
  test::failNextSocketCall(test::SocketCall::RecvFrom, WSAENETDOWN);
  char answer[8];
  EXPECT_EQ(winsock::recvfrom(s, answer, sizeof answer, 0, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENETDOWN);
}

TEST_F(Winsock, BadArgumentsAreRefused) {
  EXPECT_EQ(winsock::socket(99, SOCK_RAW, IPPROTO_ICMP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  EXPECT_EQ(winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAESOCKTNOSUPPORT);
  SOCKET s = winsock::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(s, INVALID_SOCKET);
  SOCKADDR_STORAGE to = address("127.0.0.1");
  // A length of 4 is too short for an IPv4 address structure, although the pointer itself is good.
  EXPECT_EQ(winsock::sendto(s, "x", 1, 0, reinterpret_cast<SOCKADDR*>(&to), 4), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(winsock::sendto(s, "x", 1, 0, nullptr, 0), SOCKET_ERROR);
  // This handle was not given out by socket, so the call must fail on the handle even though the
  // address is valid.
  EXPECT_EQ(winsock::sendto(s + 4000, "x", 1, 0, reinterpret_cast<SOCKADDR*>(&to), sizeof(SOCKADDR_IN)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  winsock::fd_set none{};
  winsock::timeval zero{0, 0};
  // Waiting on no sockets is an error in Windows Sockets, whereas POSIX select would treat it as a
  // plain sleep.
  EXPECT_EQ(winsock::select(0, &none, nullptr, nullptr, &zero), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  winsock::fd_set bogus{};
  bogus.fd_count = 1;
  bogus.fd_array[0] = 12345;
  EXPECT_EQ(winsock::select(0, &bogus, nullptr, nullptr, &zero), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  // One more than the 64 sockets that a Windows fd_set holds by default; the count has to be
  // refused before the array is walked.
  bogus.fd_count = 65;
  EXPECT_EQ(winsock::select(0, &bogus, nullptr, nullptr, &zero), SOCKET_ERROR);
  EXPECT_EQ(WSAIoctl(s, 0x1234, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEOPNOTSUPP);
}

// The echo simulation is not turned on here, so the wait and the routing query concern a datagram
// socket of the host system.
TEST_F(Winsock, HostSocketsWaitAndAnswerTheRoutingQuery) {
  SOCKET s = winsock::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(s, INVALID_SOCKET);
  // Nothing to read: a wait of zero time returns at once with an empty set.
  winsock::fd_set set{};
  set.fd_count = 1;
  set.fd_array[0] = s;
  winsock::timeval zero{0, 0};
  EXPECT_EQ(winsock::select(0, &set, nullptr, nullptr, &zero), 0);
  // select rewrites the set to the sockets that are ready, so a time-out leaves it empty.
  EXPECT_EQ(set.fd_count, 0u);
  // The local address the system sends from to reach loopback.
  SOCKADDR_STORAGE loopback = address("127.0.0.1");
  SOCKADDR_STORAGE source{};
  DWORD returned = 0;
  ASSERT_EQ(WSAIoctl(s, SIO_ROUTING_INTERFACE_QUERY, &loopback, sizeof(SOCKADDR_IN), &source, sizeof source, &returned,
                     nullptr, nullptr),
            0);
  EXPECT_EQ(returned, sizeof(SOCKADDR_IN));
  EXPECT_EQ(std::memcmp(&reinterpret_cast<SOCKADDR_IN*>(&source)->sin_addr, "\x7F\x00\x00\x01", 4), 0);
  // An address of the other family does not fit the socket.
  SOCKADDR_STORAGE six = address("::1");
  EXPECT_EQ(WSAIoctl(s, SIO_ROUTING_INTERFACE_QUERY, &six, sizeof(SOCKADDR_IN6), &source, sizeof source, &returned,
                     nullptr, nullptr),
            SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  EXPECT_EQ(winsock::closesocket(s), 0);
}

// A real raw socket where the machine permits it; otherwise socket() gives a
// clear WSAEACCES.
TEST_F(Winsock, RawEchoToLoopbackIsAnsweredWhereRawSocketsAreAllowed) {
  SOCKET s = winsock::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (s == INVALID_SOCKET) {
    // Refusal is an accepted outcome, but only with this error: fromErrno turns both EPERM and
    // EACCES into it.
    EXPECT_EQ(WSAGetLastError(), WSAEACCES);
    GTEST_SKIP() << "raw sockets are not permitted here";
  }
  // The answer now comes from the real system, so the one-second wait has to run in real time and
  // not on the manual clock from SetUp.
  test::useRealClock();
  ASSERT_EQ(send(s, echoRequest(8), address("127.0.0.1")), 12);
  ASSERT_EQ(waitOneSecond(s), 1);
  char answer[128];
  const int got = winsock::recvfrom(s, answer, sizeof answer, 0, nullptr, nullptr);
  ASSERT_EQ(got, 32);
  // A request sent to loopback also arrives at this machine. Without the filter set in hostSocket,
  // the socket could read that request first, and the type here would be 8.
  EXPECT_EQ(answer[20], 0);  // the echo reply, not our own request
  // The literal is split because a hex escape takes in every hex digit that follows: joined, \x01
  // would swallow the letters abcd.
  EXPECT_EQ(std::memcmp(answer + 24,
                        "\x12\x34\x00\x01"
                        "abcd",
                        8),
            0);
  winsock::closesocket(s);
}

}  // namespace
