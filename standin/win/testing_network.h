// Test interface of the network, shell-folder and Windows Sockets stand-ins:
// this computer's shares, network drives, special folders, name resolution,
// a simulated echo peer, recording and fault injection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace standin::win::test {

// Shares of this computer. Publishes an existing folder (Windows path) as
// the share \\<computer name>\<share>: the share table maps the share to the
// folder, and the computer's share enumeration and NetShareGetInfo list it.
// An empty folder withdraws the share. False (nothing changed) for a share
// name that is not one plain name or a folder that does not exist.
bool publishShare(std::u16string_view share, std::u16string_view localFolder);

// Connects a drive letter to a share of the share table ("\\server\share"):
// the letter reaches the share's folder and is a network drive (DRIVE_REMOTE,
// WNetGetUniversalNameW). The connection holds while the letter stays mapped
// to that folder. An empty share disconnects and unmaps the letter. False
// when the share is not mapped or the name is malformed.
bool mapNetworkDrive(char16_t letter, std::u16string_view share);

enum class NetworkCall { GetUniversalName, OpenEnum, EnumResource, ShareGetInfo };
// The next `count` calls of that function fail with `error`.
void failNextNetworkCall(NetworkCall call, DWORD error, int count = 1);

// Withdraws the published shares, disconnects and unmaps the network drives
// and drops pending faults.
void resetNetwork();

// Special folders. The folder (Windows path) that SHGetSpecialFolderLocation
// and SHGetFolderPathW give for a CSIDL value; empty: this machine has none.
// By default the profile (the home folder), its Documents, Desktop,
// AppData\Roaming and AppData\Local, the Windows and the system folder exist.
void setSpecialFolder(int csidl, std::u16string_view folder);
void resetSpecialFolders();

// Windows Sockets.
enum class SocketCall { Startup, Socket, SendTo, Select, RecvFrom, GetAddrInfo };
// The next `count` calls fail with the Windows Sockets error `error`
// (getaddrinfo and WSAStartup return it, the others set it as last error).
void failNextSocketCall(SocketCall call, int error, int count = 1);

// A name getaddrinfo resolves (without regard to case) to a numeric address
// ("127.0.0.1", "::1") before the system is asked.
void addHostName(std::string_view name, std::string_view address);

// Every datagram given to sendto since the last reset, with its destination
// in numeric form; recorded also when sending then fails.
struct SentDatagram {
  std::string address;
  std::vector<unsigned char> bytes;
};
std::vector<SentDatagram> sentDatagrams();

// A simulated echo peer. While it is on, raw ICMP sockets stay inside the
// process and need no permission: an echo request with a right checksum sent
// to an address set to answer Reply is answered with an echo reply (after a
// 20-byte IP header for IPv4), NotEchoReply answers with a destination-
// unreachable message, and Silent (the default) answers nothing. A select
// that finds nothing to read lets the time-out pass on the replaceable clock
// (Sleep) and returns 0, so tests use the manual clock. The routing query
// gives the loopback address of the family.
enum class EchoAnswer { Reply, Silent, NotEchoReply };
void useSimulatedEcho(bool on);
void setEchoAnswer(std::string_view address, EchoAnswer answer);

// No faults, host names, records or simulation; every socket closed and the
// start-up count back to 0.
void resetWinsock();

}  // namespace standin::win::test
