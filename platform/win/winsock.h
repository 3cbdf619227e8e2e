// Windows Sockets 2: start-up, raw and datagram sockets, sending and
// receiving datagrams, waiting for data, name resolution and the
// routing-interface query.
//
// The calls and types whose names the C library also has (socket, select,
// sockaddr_in, timeval, fd_set, getaddrinfo, ...) are in namespace winsock;
// the WSA... calls and the upper-case type names are global. Constants have
// their Windows values (AF_INET6 is 23), so a file that includes this header
// must not include the C library's socket headers. An fd_set is filled
// directly (fd_count and fd_array); the FD_ macros are not provided.
//
// Raw sockets need the machine's permission: without it socket() fails with
// WSAEACCES. As on Windows, a raw ICMP socket is not given the echo requests
// that reach this machine (its own requests to a loopback address among
// them), only the other ICMP messages.
#pragma once

#include <cstddef>

#include "win/types.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET (~static_cast<SOCKET>(0))
#define SOCKET_ERROR (-1)

#ifndef MAKEWORD
#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
#endif

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  USHORT iMaxSockets;
  USHORT iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
typedef WSADATA* LPWSADATA;

// Address families, socket types and protocols.
#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define IPPROTO_ICMPV6 58

// WSAIoctl: the local address that would be used to reach a destination.
#define SIO_ROUTING_INTERFACE_QUERY 0xC8000014

// Errors (WSAGetLastError and the results of getaddrinfo).
#define WSA_NOT_ENOUGH_MEMORY 8
#define WSAEINTR 10004
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENOBUFS 10055
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSATYPE_NOT_FOUND 10109
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

namespace winsock {

struct in_addr {
  union {
    struct {
      BYTE s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    ULONG S_addr;  // network byte order
  } S_un;
};

struct in6_addr {
  union {
    BYTE Byte[16];
    USHORT Word[8];
  } u;
};

struct sockaddr {
  USHORT sa_family;
  char sa_data[14];
};

struct sockaddr_in {
  short sin_family;
  USHORT sin_port;  // network byte order
  in_addr sin_addr;
  char sin_zero[8];
};

struct sockaddr_in6 {
  short sin6_family;
  USHORT sin6_port;  // network byte order
  ULONG sin6_flowinfo;
  in6_addr sin6_addr;
  ULONG sin6_scope_id;
};

// Room for any address (128 bytes).
struct sockaddr_storage {
  short ss_family;
  char ss_pad1[6];
  LONGLONG ss_align;
  char ss_pad2[112];
};

struct addrinfo {
  int ai_flags;
  int ai_family;
  int ai_socktype;
  int ai_protocol;
  size_t ai_addrlen;
  char* ai_canonname;
  sockaddr* ai_addr;
  addrinfo* ai_next;
};

struct timeval {
  LONG tv_sec;
  LONG tv_usec;
};

// Sockets to wait on (at most 64).
struct fd_set {
  unsigned int fd_count;
  SOCKET fd_array[64];
};

// Sockets. A raw socket sends the data it is given after an IP header the
// system makes; what an IPv4 raw socket receives begins with the IP header,
// what an IPv6 one receives with the ICMPv6 message.
SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
// A datagram longer than len is cut and the call fails with WSAEMSGSIZE.
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
// nfds is ignored. On return each set holds only its ready sockets; the
// result is their number, 0 when the time-out passed (null: no time-out).
int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout);

// Name resolution. The result is 0 or an error number (the table above);
// with no hints each address is given once, with socket type and protocol 0.
// The list is freed with freeaddrinfo.
int getaddrinfo(const char* nodename, const char* servname, const addrinfo* hints, addrinfo** res);
void freeaddrinfo(addrinfo* ai);

}  // namespace winsock

typedef winsock::in_addr IN_ADDR;
typedef winsock::in6_addr IN6_ADDR;
typedef winsock::sockaddr SOCKADDR;
typedef winsock::sockaddr_in SOCKADDR_IN;
typedef winsock::sockaddr_in6 SOCKADDR_IN6;
typedef winsock::sockaddr_storage SOCKADDR_STORAGE;
typedef winsock::addrinfo ADDRINFOA;
typedef ADDRINFOA* PADDRINFOA;

extern "C++" {

// Start-up and clean-up are counted; each call of WSAStartup that succeeds is
// balanced by one WSACleanup, and the last one closes the sockets still open.
// WSAStartup returns 0 or an error number; WSACleanup 0 or SOCKET_ERROR.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int iError);

// Only SIO_ROUTING_INTERFACE_QUERY: lpvInBuffer holds the destination
// address, lpvOutBuffer receives the local address (lpcbBytesReturned its
// size). Overlapped use is not offered (the last two arguments must be null).
int WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer, LPVOID lpvOutBuffer,
             DWORD cbOutBuffer, LPDWORD lpcbBytesReturned, LPVOID lpOverlapped, LPVOID lpCompletionRoutine);

}  // extern "C++"
