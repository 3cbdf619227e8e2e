// The network provider: universal names on network drives and the
// enumeration of a computer's disk shares, over the network tables.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "standin/common/text.h"
#include "standin/win/mpr/wnet_tables.h"
#include "win/errors.h"
#include "win/system.h"
#include "win/winnetwk.h"

namespace {

using standin::win::network::takeFault;
using standin::win::test::NetworkCall;

// Reports one code both ways, as the return value and as the last error. Success goes through here
// too and sets the last error to NO_ERROR.
DWORD result(DWORD error) {
  SetLastError(error);
  return error;
}

bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isSep(char16_t c) { return c == u'\\' || c == u'/'; }

// An open enumeration: the remote names still to be given.
struct ShareEnum {
  std::vector<std::u16string> remoteNames;
  // Index of the first name not yet given. It moves only after records were written, so a call
  // that fails for lack of room can be repeated without losing an entry.
  size_t next = 0;
};

// Guards the table and the ShareEnum objects in it. WNetEnumResourceW holds it for its whole run,
// so a concurrent WNetCloseEnum cannot destroy the state being read.
std::mutex enumMutex;
// The open enumerations, keyed by the address of the ShareEnum each entry owns. Use the returned
// reference only with enumMutex held.
std::map<HANDLE, std::unique_ptr<ShareEnum>>& enums() {
  static std::map<HANDLE, std::unique_ptr<ShareEnum>> table;
  return table;
}

// Copies a record into a caller's buffer that may not be aligned for it.
template <typename T>
void put(void* at, const T& value) {
  std::memcpy(at, &value, sizeof value);
}

}  // namespace

DWORD WNetGetUniversalNameW(LPCWSTR lpLocalPath, DWORD dwInfoLevel, LPVOID lpBuffer, LPDWORD lpBufferSize) {
  DWORD error = 0;
  // A pending fault comes before the argument checks, so even a call with bad arguments uses one
  // up.
  if (takeFault(NetworkCall::GetUniversalName, error)) return result(error);
  if (lpLocalPath == nullptr || lpBufferSize == nullptr) return result(ERROR_INVALID_PARAMETER);
  if (dwInfoLevel == REMOTE_NAME_INFO_LEVEL) return result(ERROR_NOT_SUPPORTED);
  if (dwInfoLevel != UNIVERSAL_NAME_INFO_LEVEL) return result(ERROR_INVALID_LEVEL);
  std::u16string_view path(lpLocalPath);
  // Anything that does not start with a letter and a colon ends here, including a path already in
  // "\\server\share" form.
  if (path.size() < 2 || !isLetter(path[0]) || path[1] != u':') return result(ERROR_BAD_DEVICE);
  std::u16string share = standin::win::network::networkDriveShare(path[0]);
  if (share.empty()) return result(ERROR_NOT_CONNECTED);

  std::u16string name = share;
  std::u16string_view rest = path.substr(2);
  // Share and rest need a separator between them: "Z:a" gains one, "Z:\a" brings its own, and a
  // bare "Z:" gives the share with nothing added.
  if (!rest.empty() && !isSep(rest[0])) name += u'\\';
  for (char16_t c : rest) name += c == u'/' ? u'\\' : c;

  // In bytes: the record, then the name with its terminator. The name \\OTHER\pub\a has 13
  // characters, so its text takes 28 bytes.
  const DWORD needed = static_cast<DWORD>(sizeof(UNIVERSAL_NAME_INFOW) + (name.size() + 1) * sizeof(WCHAR));
  if (lpBuffer == nullptr || *lpBufferSize < needed) {
    *lpBufferSize = needed;
    return result(ERROR_MORE_DATA);
  }
  auto* bytes = static_cast<unsigned char*>(lpBuffer);
  // The text goes right behind the record, and the record points to it. The pointer therefore
  // leads into the caller's own buffer and is good only as long as that buffer stays in place.
  auto* text = reinterpret_cast<WCHAR*>(bytes + sizeof(UNIVERSAL_NAME_INFOW));
  std::memcpy(text, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  put(bytes, UNIVERSAL_NAME_INFOW{text});
  return result(NO_ERROR);
}

DWORD WNetOpenEnumW(DWORD dwScope, DWORD dwType, DWORD dwUsage, LPNETRESOURCEW lpNetResource, LPHANDLE lphEnum) {
  DWORD error = 0;
  if (takeFault(NetworkCall::OpenEnum, error)) return result(error);
  if (lphEnum == nullptr) return result(ERROR_INVALID_PARAMETER);
  *lphEnum = nullptr;
  (void)dwUsage;
  // Only the shares of one computer are offered.
  if (dwScope != RESOURCE_GLOBALNET || lpNetResource == nullptr || lpNetResource->lpRemoteName == nullptr)
    return result(ERROR_NOT_SUPPORTED);
  std::u16string_view root(lpNetResource->lpRemoteName);
  // At least one character must follow the two separators.
  if (root.size() < 3 || !isSep(root[0]) || !isSep(root[1])) return result(ERROR_BAD_NETPATH);
  std::u16string_view server = root.substr(2);
  // One trailing separator is accepted, so "\\PC\" equals "\\PC". A separator left after that
  // means a share or path was given, which is refused.
  if (!server.empty() && isSep(server.back())) server.remove_suffix(1);
  if (server.empty() || server.find_first_of(u"\\/") != std::u16string_view::npos) return result(ERROR_BAD_NETPATH);
  if (dwType != RESOURCETYPE_ANY && dwType != RESOURCETYPE_DISK && dwType != RESOURCETYPE_PRINT)
    return result(ERROR_INVALID_PARAMETER);

  auto shares = standin::win::network::sharesOf(server);
  WCHAR self[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  bool isThisComputer = GetComputerNameW(self, &size) && standin::equalNoCase(std::u16string_view(self, size), server);
  // This computer can be enumerated even with nothing published; the enumeration is then empty.
  // Another name is known only through shares published under it.
  if (shares.empty() && !isThisComputer) return result(ERROR_BAD_NETPATH);

  auto state = std::make_unique<ShareEnum>();
  // The published shares are disk shares, so a request for printers opens normally but has no
  // entries.
  if (dwType != RESOURCETYPE_PRINT) {
    // The names are a snapshot taken now; later publishing does not change an open enumeration.
    // They repeat the server as the caller spelled it: "\\pc" gives "\\pc\Data".
    for (const auto& share : shares)
      state->remoteNames.push_back(u"\\\\" + std::u16string(server) + u"\\" + share.name);
  }
  // The handle is the address of the heap object. It must be read before the move empties the
  // pointer; the object itself stays where it is.
  HANDLE handle = state.get();
  std::lock_guard lock(enumMutex);
  enums()[handle] = std::move(state);
  *lphEnum = handle;
  return result(NO_ERROR);
}

DWORD WNetEnumResourceW(HANDLE hEnum, LPDWORD lpcCount, LPVOID lpBuffer, LPDWORD lpBufferSize) {
  DWORD error = 0;
  if (takeFault(NetworkCall::EnumResource, error)) return result(error);
  std::lock_guard lock(enumMutex);
  // The handle is only looked up, not dereferenced, so a closed or invented one fails cleanly.
  auto it = enums().find(hEnum);
  if (it == enums().end()) return result(ERROR_INVALID_HANDLE);
  if (lpcCount == nullptr || lpBufferSize == nullptr) return result(ERROR_INVALID_PARAMETER);
  ShareEnum& state = *it->second;
  const DWORD wanted = *lpcCount;
  *lpcCount = 0;
  if (state.next >= state.remoteNames.size()) return result(ERROR_NO_MORE_ITEMS);
  if (wanted == 0) return result(ERROR_INVALID_PARAMETER);

  // Records first, their texts from the end of the buffer downwards.
  auto room = [](size_t records, size_t textUnits) {
    return records * sizeof(NETRESOURCEW) + textUnits * sizeof(WCHAR);
  };
  // An odd size is rounded down, 513 to 512, because the texts are placed backwards from this end.
  const size_t usable = *lpBufferSize & ~static_cast<size_t>(1);  // texts stay WCHAR-aligned
  size_t count = 0, textUnits = 0;
  // Finds how many entries fit before anything is written. With \\PC\Data and \\PC\Sets, each text
  // has 10 units with its terminator, so both need two records plus 40 bytes. A count of
  // 0xFFFFFFFF thus means as many as fit.
  while (state.next + count < state.remoteNames.size() && count < wanted) {
    size_t units = textUnits + state.remoteNames[state.next + count].size() + 1;
    if (lpBuffer == nullptr || room(count + 1, units) > usable) break;
    textUnits = units;
    ++count;
  }
  // Names remain and at least one was wanted, so zero means the next entry had no room or no
  // buffer was given. The size reported is for that one entry, not for the whole list.
  if (count == 0) {
    *lpBufferSize = static_cast<DWORD>(room(1, state.remoteNames[state.next].size() + 1));
    return result(ERROR_MORE_DATA);
  }
  auto* bytes = static_cast<unsigned char*>(lpBuffer);
  size_t textEnd = usable;
  for (size_t i = 0; i < count; ++i) {
    const std::u16string& name = state.remoteNames[state.next + i];
    const size_t textBytes = (name.size() + 1) * sizeof(WCHAR);
    // The sizing loop above ensures that the texts growing down do not reach the records growing
    // up.
    textEnd -= textBytes;
    auto* text = reinterpret_cast<WCHAR*>(bytes + textEnd);
    std::memcpy(text, name.c_str(), textBytes);
    NETRESOURCEW record{RESOURCE_GLOBALNET,
                        RESOURCETYPE_DISK,
                        RESOURCEDISPLAYTYPE_SHARE,
                        RESOURCEUSAGE_CONNECTABLE,
                        nullptr,
                        text,
                        nullptr,
                        nullptr};
    put(bytes + i * sizeof(NETRESOURCEW), record);
  }
  state.next += count;
  *lpcCount = static_cast<DWORD>(count);
  return result(NO_ERROR);
}

DWORD WNetCloseEnum(HANDLE hEnum) {
  std::lock_guard lock(enumMutex);
  // Erasing the entry also destroys its ShareEnum, so closing the same handle again finds nothing
  // and fails.
  if (enums().erase(hEnum) == 0) return result(ERROR_INVALID_HANDLE);
  return result(NO_ERROR);
}
