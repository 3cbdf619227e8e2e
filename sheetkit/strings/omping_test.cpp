/*
 * Checks the checksum functions on known words, then the request bytes and result codes of ping
 * against a simulated network, and last against the machine's own loopback. The simulation records
 * what was sent and can make a chosen socket call fail. The tick checks are exact, so they need a
 * clock that moves by the simulated waits and not by the test's own running time.
 */
#include "sheetkit/strings/omping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sheetkit/strings/sheet_fixture.h"
#include "standin/win/testing.h"
#include "win/system.h"

namespace {

namespace test = standin::win::test;

// Empty when nothing was sent, so a caller's size assertion fails before a byte is indexed.
std::vector<unsigned char> lastSent() {
  const auto sent = test::sentDatagrams();
  return sent.empty() ? std::vector<unsigned char>() : sent.back().bytes;
}

// Low byte first, as the identifier, sequence number and tick count are stored; the checksum's
// bytes go the other way round.
unsigned word(const std::vector<unsigned char>& b, size_t at) { return b[at] | b[at + 1] << 8; }
// The top byte is made unsigned first, because 128 or more shifted left by 24 does not fit an int.
unsigned long32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24;
}

TEST(OmPingChecksum, TheWorkedExampleOfTheInternetChecksum) {
  // RFC 1071, section 3: the one's complement sum of these words is 0xDDF2.
  const BYTE words[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
  EXPECT_EQ(internetChecksum(words, sizeof words), 0x220D);
  // An odd last byte is the high byte of a word padded with zero.
  const BYTE odd[] = {0x00, 0x01, 0xF2};
  EXPECT_EQ(internetChecksum(odd, sizeof odd), static_cast<USHORT>(~0xF201 & 0xFFFF));
  // A message that carries its checksum sums to zero.
  BYTE message[] = {0x08, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56};
  // Bytes 2 and 3 are still zero here, as they must be while the checksum is taken. Seven bytes
  // bring in the padded case too.
  const USHORT checksum = internetChecksum(message, sizeof message);
  message[2] = static_cast<BYTE>(checksum >> 8);
  message[3] = static_cast<BYTE>(checksum);
  EXPECT_EQ(internetChecksum(message, sizeof message), 0);
}

TEST(OmPingRequest, TheIpv4RequestCarriesItsFieldsAndAValidChecksum) {
  OmPing ping;
  const DWORD now = GetTickCount();
  ASSERT_EQ(ping.ping(u"192.0.2.7"), OmPing::kReplied);
  const auto request = lastSent();
  ASSERT_EQ(request.size(), 45u);
  EXPECT_EQ(test::sentDatagrams().back().address, "192.0.2.7");
  EXPECT_EQ(request[0], 8);
  EXPECT_EQ(request[1], 0);
  EXPECT_EQ(word(request, 4), GetCurrentProcessId() & 0xFFFF);
  EXPECT_EQ(word(request, 6), now & 0xFFFF);
  EXPECT_EQ(request[8], 0);
  EXPECT_EQ(long32(request, 9), now);
  EXPECT_EQ(std::vector<unsigned char>(request.begin() + 13, request.end()), std::vector<unsigned char>(32, '4'));
  EXPECT_EQ(internetChecksum(request.data(), request.size()), 0);
}

TEST(OmPingRequest, TheIpv6RequestIsCheckedOverThePseudoHeader) {
  test::addHostName("six", "2001:db8::7");
  test::setEchoAnswer("2001:db8::7", test::EchoAnswer::Reply);
  OmPing ping;
  // Registered in lower case and pinged in upper case, so the lookup has to ignore case.
  ASSERT_EQ(ping.ping(u"SIX"), OmPing::kReplied);
  const auto request = lastSent();
  ASSERT_EQ(request.size(), 40u);
  EXPECT_EQ(test::sentDatagrams().back().address, "2001:db8::7");
  EXPECT_EQ(request[0], 128);
  EXPECT_EQ(word(request, 4), GetCurrentProcessId() & 0xFFFF);
  EXPECT_EQ(std::vector<unsigned char>(request.begin() + 8, request.end()), std::vector<unsigned char>(32, '6'));
  IN6_ADDR source{}, destination{};
  source.u.Byte[15] = 1;  // the simulated routing query's local address
  const BYTE to[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7};
  std::memcpy(destination.u.Byte, to, 16);
  // Zero shows that ping used this same source address; with the unspecified one the sum would
  // differ by the 1 in the last byte.
  EXPECT_EQ(icmpv6Checksum(source, destination, request.data(), request.size()), 0);
}

TEST(OmPingAnswers, SilenceIsTwoWaitsOfOneSecondWithNewSequenceNumbers) {
  OmPing ping;
  // The later count is relative to this one, so datagrams recorded earlier do not matter.
  const size_t before = test::sentDatagrams().size();
  const DWORD start = GetTickCount();
  EXPECT_EQ(ping.ping(u"QUIET"), OmPing::kNoReply);
  EXPECT_EQ(GetTickCount() - start, 2000u);
  const auto sent = test::sentDatagrams();
  ASSERT_EQ(sent.size(), before + 2);
  EXPECT_EQ(word(sent[before].bytes, 6), start & 0xFFFF);
  EXPECT_EQ(word(sent[before + 1].bytes, 6), (start + 1000) & 0xFFFF);
  // The checksum has to be renewed along with the sequence number; the first request's value would
  // not bring this sum to zero.
  EXPECT_EQ(internetChecksum(sent[before + 1].bytes.data(), 45), 0);
}

TEST(OmPingAnswers, AnAnswerThatIsNotAnEchoReplyIsRefused) {
  test::setEchoAnswer("192.0.2.20", test::EchoAnswer::NotEchoReply);
  OmPing ping;
  EXPECT_EQ(ping.ping(u"192.0.2.20"), OmPing::kBadReply);
}

// The results are written as numbers, which pins the enumerators' values along with the mapping.
// WSAEACCES appears twice because the failing call decides: 2 from socket, 16 from sendto.
TEST(OmPingAnswers, FailuresGiveTheirResultCodes) {
  struct Case {
    test::SocketCall call;
    int error;
    int result;
  } cases[] = {
      {test::SocketCall::GetAddrInfo, WSANOTINITIALISED, 7},
      {test::SocketCall::GetAddrInfo, WSAHOST_NOT_FOUND, 9},
      {test::SocketCall::GetAddrInfo, WSATRY_AGAIN, 10},
      {test::SocketCall::GetAddrInfo, WSANO_RECOVERY, 11},
      {test::SocketCall::GetAddrInfo, WSANO_DATA, 12},
      {test::SocketCall::GetAddrInfo, WSAEINVAL, 17},
      {test::SocketCall::GetAddrInfo, WSAEAFNOSUPPORT, 30},
      {test::SocketCall::GetAddrInfo, WSA_NOT_ENOUGH_MEMORY, 34},
      {test::SocketCall::GetAddrInfo, WSATYPE_NOT_FOUND, 35},
      {test::SocketCall::GetAddrInfo, WSAESOCKTNOSUPPORT, 36},
      {test::SocketCall::GetAddrInfo, WSAENETDOWN, 1},
      {test::SocketCall::Socket, WSAEACCES, 2},
      {test::SocketCall::SendTo, WSAEACCES, 16},
      {test::SocketCall::Select, WSAENETDOWN, 3},
      {test::SocketCall::RecvFrom, WSAENETDOWN, 6},
      {test::SocketCall::Startup, WSASYSNOTREADY, 1},
  };
  for (const auto& c : cases) {
    test::failNextSocketCall(c.call, c.error);
    // A new object for each case, so that WSAStartup is called again and its failure can show.
    OmPing ping;
    EXPECT_EQ(ping.ping(u"192.0.2.7"), c.result) << static_cast<int>(c.call) << " " << c.error;
    test::failNextSocketCall(c.call, 0, 0);
  }
  // A send that fails otherwise is not reported: the wait decides.
  test::failNextSocketCall(test::SocketCall::SendTo, WSAENETUNREACH, 2);
  // WSAENETUNREACH is not the send error on which ping returns at once, so both attempts go on to
  // their wait and end in silence.
  OmPing ping;
  EXPECT_EQ(ping.ping(u"192.0.2.7"), OmPing::kNoReply);
  EXPECT_EQ(ping.ping(nullptr), OmPing::kFailed);
}

// The repeats share one started object, each with a new socket; the last one leaves by an error
// path after its socket is open.
TEST(OmPingAnswers, OneObjectPingsAgainAndLeavesNoSocketOpen) {
  OmPing ping;
  EXPECT_EQ(ping.ping(u"192.0.2.7"), OmPing::kReplied);
  EXPECT_EQ(ping.ping(u"192.0.2.7"), OmPing::kReplied);
  test::failNextSocketCall(test::SocketCall::RecvFrom, WSAENETDOWN);
  EXPECT_EQ(ping.ping(u"192.0.2.7"), OmPing::kBadReply);
}

// Whether this machine lets the process open a raw socket of a family.
bool rawSocketsAllowed(int family) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  SOCKET s = winsock::socket(family, SOCK_RAW, family == AF_INET6 ? IPPROTO_ICMPV6 : IPPROTO_ICMP);
  if (s != INVALID_SOCKET) winsock::closesocket(s);
  WSACleanup();
  return s != INVALID_SOCKET;
}

// Real raw sockets: loopback answers where the machine allows them; where it
// does not, the socket cannot be made (2).
TEST(OmPingLoopback, AnEchoToLoopbackIsAnsweredWhereRawSocketsAreAllowed) {
  test::useSimulatedEcho(false);
  struct Case {
    const WCHAR* host;
    int family;
  } cases[] = {{u"127.0.0.1", AF_INET}, {u"::1", AF_INET6}};
  for (const auto& c : cases) {
    // Asked for each family, as a machine may allow one and refuse the other.
    const bool allowed = rawSocketsAllowed(c.family);
    OmPing ping;
    EXPECT_EQ(ping.ping(c.host), allowed ? OmPing::kReplied : OmPing::kNoSocket) << u8(c.host);
  }
  // Brings the simulation back for tests that run afterwards. The loop uses EXPECT, which does not
  // return early, so a mismatch still reaches this line.
  test::useSimulatedEcho(true);
}

}  // namespace
