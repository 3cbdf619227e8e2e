// The network stand-in's tables: the shares this computer publishes and the
// drive letters connected to shares. The Windows functions of the network
// provider, GetDriveTypeW and the network library "netapi32.dll" read them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "standin/win/testing_network.h"
#include "win/types.h"

namespace standin::win::network {

struct PublishedShare {
  std::u16string server;       // the computer name it was published under
  std::u16string name;         // as published
  std::u16string localFolder;  // full Windows path, no trailing "\" unless a root
};

// "\\server\share" of a network drive, or empty when the letter is not one.
std::u16string networkDriveShare(char16_t letter);

// The shares published under a computer name (case-insensitive), in the
// order they were published.
std::vector<PublishedShare> sharesOf(std::u16string_view server);

// Whether a call must fail now (a pending fault of the test interface).
bool takeFault(test::NetworkCall call, DWORD& error);

}  // namespace standin::win::network
