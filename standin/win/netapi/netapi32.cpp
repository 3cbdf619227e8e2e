// The network library "netapi32.dll": share information over the shares this
// computer publishes (the network stand-in's tables).
#include <cstdlib>
#include <cstring>
#include <string>

#include "standin/common/text.h"
#include "standin/win/mpr/wnet_tables.h"
#include "win/errors.h"
#include "win/lmshare.h"
#include "win/system.h"
#include "win/winnetwk.h"

namespace {

bool isSep(WCHAR c) { return c == u'\\' || c == u'/'; }

// False also when the computer name cannot be read.
bool isThisComputer(std::u16string_view name) {
  WCHAR self[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(self, &size) && standin::equalNoCase(std::u16string_view(self, size), name);
}

}  // namespace

extern "C" {

NET_API_STATUS NetShareGetInfo(LMSTR servername, LMSTR netname, DWORD level, LPBYTE* bufptr) {
  DWORD fault = 0;
  // The fault code is returned directly as the status; the last error is not set here.
  if (standin::win::network::takeFault(standin::win::test::NetworkCall::ShareGetInfo, fault)) return fault;
  if (netname == nullptr || bufptr == nullptr) return ERROR_INVALID_PARAMETER;
  *bufptr = nullptr;
  if (level != 2) return ERROR_INVALID_LEVEL;

  WCHAR self[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD selfSize = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(self, &selfSize)) return ERROR_BAD_NETPATH;
  std::u16string_view server(self, selfSize);
  // A null or empty server means this computer. Leading separators are dropped, so "\\pc" and "PC"
  // both match a computer named PC.
  if (servername != nullptr && servername[0] != 0) {
    std::u16string_view given(servername);
    while (!given.empty() && isSep(given.front())) given.remove_prefix(1);
    if (!isThisComputer(given)) return ERROR_BAD_NETPATH;
  }

  for (const auto& share : standin::win::network::sharesOf(server)) {
    if (!standin::equalNoCase(share.name, netname)) continue;
    // One block: the record, then the name, an empty remark and the path.
    const size_t nameUnits = share.name.size() + 1, pathUnits = share.localFolder.size() + 1;
    // For "Data" in T:\data the texts take 5 + 1 + 8 = 14 units, so the block is the record plus
    // 28 bytes.
    const size_t size = sizeof(SHARE_INFO_2) + (nameUnits + 1 + pathUnits) * sizeof(WCHAR);
    // The zero fill matters: the single unit left between the name and the path is not written
    // below and serves as the empty remark. The caller owns the block, and one NetApiBufferFree
    // call releases the record and its texts together.
    auto* block = static_cast<unsigned char*>(std::calloc(1, size));
    if (block == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    auto* text = reinterpret_cast<WCHAR*>(block + sizeof(SHARE_INFO_2));
    auto* info = reinterpret_cast<SHARE_INFO_2*>(block);
    std::memcpy(text, share.name.c_str(), nameUnits * sizeof(WCHAR));
    info->shi2_netname = text;
    info->shi2_remark = text + nameUnits;
    std::memcpy(text + nameUnits + 1, share.localFolder.c_str(), pathUnits * sizeof(WCHAR));
    info->shi2_path = text + nameUnits + 1;
    info->shi2_type = STYPE_DISKTREE;
    info->shi2_permissions = 0;
    // All bits set means that the number of connections is unlimited.
    info->shi2_max_uses = static_cast<DWORD>(-1);
    info->shi2_current_uses = 0;
    info->shi2_passwd = nullptr;
    *bufptr = block;
    return NERR_Success;
  }
  // Also reached when this computer has published nothing.
  return NERR_NetNameNotFound;
}

NET_API_STATUS NetApiBufferFree(LPVOID Buffer) {
  // Pairs with the calloc in NetShareGetInfo, so both must change together if the allocator does.
  std::free(Buffer);
  return NERR_Success;
}

}  // extern "C"
