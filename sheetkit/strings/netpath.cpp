/*
 * Turns drive paths into UNC paths and back by asking the platform about shares and network
 * drives, and decides whether two paths name one file. The conversions clean their input first and
 * then choose a branch by its leading characters: this computer's shares go through
 * LocalDriveShareIterator, network drives through universalName. canonicalPath picks the direction
 * with isLocalPath, and pathsReferToSameFile falls back on canonicalPath when files cannot be
 * opened. A conversion empties its output before it reads its input, so the two arguments must be
 * different objects.
 */
#include "sheetkit/strings/netpath.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "sheetkit/strings/pathutil.h"
#include "sheetkit/strings/procaddress.h"
#include "sheetkit/strings/reachability.h"
#include "win/errors.h"
#include "win/fileapi.h"
#include "win/lmshare.h"
#include "win/sysinfo.h"
#include "win/system.h"
#include "win/winnetwk.h"
#include "win/wstring.h"

namespace {

const OmString kBackslash(u"\\");

// With no name or extension to add, makePath only tidies the path itself. A path too long for the
// buffer comes back empty, which the conversions report as kPathInvalid.
OmString normalized(const OmString& path) {
  WCHAR normal[kPathBufferSize];
  makePath(normal, path.c_str(), nullptr, nullptr);
  return OmString(normal);
}

// GetFullPathNameW's form, or empty when it cannot be had.
OmString absolute(const OmString& path) {
  WCHAR full[kPathBufferSize];
  const DWORD length = GetFullPathNameW(path.c_str(), kPathBufferSize, full, nullptr);
  // Zero means failure, and a length of kPathBufferSize or more is the size that would have been
  // needed, with no usable path in the buffer.
  return length > 0 && length < kPathBufferSize ? OmString(full) : OmString();
}

// Trimming before appending leaves exactly one backslash, so a prefix test can match only at a
// folder boundary: "D:\Data\" is no prefix of "D:\Datasets\x\".
OmString withBackslash(const OmString& path) { return path.trimRight(kBackslash, false).concat(kBackslash); }

OmString joined(const OmString& folder, const OmString& name) {
  WCHAR path[kPathBufferSize];
  makePath(path, folder.c_str(), name.c_str(), nullptr);
  return OmString(path);
}

// folder + rest; the folder alone when nothing is left, a bare drive ("Z:")
// then becoming its root ("Z:\") rather than the drive-relative form.
OmString joinedRest(const OmString& folder, const OmString& rest) {
  // The callers pass a rest cut from a path that ends in a backslash, so a rest of backslashes
  // alone counts as nothing left.
  if (!rest.trimRight(kBackslash, false).isEmpty()) return joined(folder, rest);
  return folder.right(1).compare(u":") == 0 ? folder.concat(kBackslash) : folder;
}

// The closing backslash keeps "\\PC\" from matching a computer whose name merely begins the same
// way, such as "\\PC2\x".
OmString thisComputerPrefix() {
  OmString prefix;
  prefix.format(u"\\\\%s\\", computerName().c_str());
  return prefix;
}

// The share functions of the network library, bound once per process. The
// library is loaded by its full path in the system folder, never found
// through a search.
struct ShareFunctions {
  decltype(&NetShareGetInfo) getInfo = nullptr;
  decltype(&NetApiBufferFree) bufferFree = nullptr;
};

// Either pointer can be null when the library or the function cannot be had, so callers must test
// both. The function-local statics are initialised in the order written, and a failed load is kept
// too: it is not tried again in this process.
const ShareFunctions& shareFunctions() {
  static const OmString library = systemLibraryPath(u"netapi32.dll");
  static const ProcAddressGetter getInfo(library.isEmpty() ? nullptr : library.c_str(), u"NetShareGetInfo");
  static const ProcAddressGetter bufferFree(library.isEmpty() ? nullptr : library.c_str(), u"NetApiBufferFree");
  static const ShareFunctions functions{reinterpret_cast<decltype(&NetShareGetInfo)>(getInfo.address()),
                                        reinterpret_cast<decltype(&NetApiBufferFree)>(bufferFree.address())};
  return functions;
}

// An access of 0 asks for the file's attributes only, which is all sameIdentity reads. Without the
// backup-semantics flag a folder cannot be opened this way, so folders end up compared by
// canonical form.
HANDLE openForIdentity(const OmString& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Both handles must still be open here, because a file index is sure to identify a file only while
// it is open. The volume number and index tell files apart; size and creation time must agree as
// well. If either query fails the answer is false.
bool sameIdentity(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!GetFileInformationByHandle(a, &ia) || !GetFileInformationByHandle(b, &ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow && ia.nFileSizeHigh == ib.nFileSizeHigh &&
         ia.nFileSizeLow == ib.nFileSizeLow && ia.ftCreationTime.dwLowDateTime == ib.ftCreationTime.dwLowDateTime &&
         ia.ftCreationTime.dwHighDateTime == ib.ftCreationTime.dwHighDateTime;
}

// pathsReferToSameFile's form of one path: normalised, expanded when the
// expansion is a valid path, absolute.
OmString comparable(const OmString& path) {
  WCHAR normal[kPathBufferSize];
  makePath(normal, path.c_str(), nullptr, nullptr);
  WCHAR expanded[kPathBufferSize];
  const DWORD size = ExpandEnvironmentStringsW(normal, expanded, kPathBufferSize);
  copyIfValidPath(normal, expanded, static_cast<int>(size));
  const OmString full = absolute(normal);
  return full.isEmpty() ? OmString(normal) : full;
}

// Only paths that begin with two backslashes are asked about over the network. A path with a drive
// letter counts as answering at once, even when the letter is a network drive.
bool answers(const OmString& path) {
  return !path.startsWith(u"\\\\", false) || netComputerCache().isReachable(path.c_str());
}

}  // namespace

OmString computerName() {
  WCHAR name[MAX_PATH];
  DWORD size = MAX_PATH;
  return GetComputerNameW(name, &size) ? OmString(name) : OmString();
}

bool isDrivePath(const OmString& path) { return path.matchWildcard(u"[a-z]:*,[A-Z]:*", false, false); }

// The length test keeps a lone letter such as "Z" from being looked up as a drive.
bool isNetworkDrive(const OmString& path) {
  if (path.length() < 2) return false;
  return GetDriveTypeW(path.left(2).c_str()) == DRIVE_REMOTE;
}

// A drive path is judged by its letter alone. Anything else is first made absolute, so "Data\x" is
// local or not depending on the current directory, which may itself be on a network share. Text
// that ends up neither a drive path nor UNC, such as an empty path, counts as local.
bool isLocalPath(const OmString& path) {
  if (isDrivePath(path)) return !isNetworkDrive(path);
  const OmString normal = normalized(path);
  OmString full = absolute(normal);
  if (full.isEmpty()) full = normal;
  if (isDrivePath(full)) return !isNetworkDrive(full);
  if (!full.startsWith(u"\\\\", false)) return true;
  return full.startsWith(thisComputerPrefix(), true);
}

PathConversionStatus universalName(const OmString& path, OmString& out) {
  out.empty();
  // The call writes the structure at the start of the buffer and the name it points to behind it.
  // The alignment suits the structure, and the name must be copied to out before the buffer goes
  // away.
  alignas(UNIVERSAL_NAME_INFOW) BYTE buffer[1032];
  DWORD size = sizeof buffer;
  const DWORD result = WNetGetUniversalNameW(path.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer, &size);
  switch (result) {
    case NO_ERROR: {
      UNIVERSAL_NAME_INFOW info;
      std::memcpy(&info, buffer, sizeof info);
      if (info.lpUniversalName != nullptr) out = info.lpUniversalName;
      return kPathConverted;
    }
    case ERROR_BAD_DEVICE:
      return kPathInvalid;
    case ERROR_CONNECTION_UNAVAIL:
    case ERROR_NO_NET_OR_BAD_PATH:
    case ERROR_NO_NETWORK:
    case ERROR_NOT_CONNECTED:
      return kPathNetworkUnavailable;
    default:
      return kPathLookupFailed;
  }
}

PathConversionStatus shareLocalPath(const OmString& share, OmString& out) {
  out.empty();
  WCHAR normal[kPathBufferSize];
  makePath(normal, share.c_str(), nullptr, nullptr);
  WCHAR name[kPathBufferSize];
  // The share's name is the last part of the cleaned path, so "\\PC\docs\" gives "docs". The
  // computer part is not looked at: the query below goes to this computer, and the caller must
  // know that the share is its own.
  const int length = splitFileName(normal, name);
  if (length == 0 || length > MAX_PATH) return kPathInvalid;
  const ShareFunctions& functions = shareFunctions();
  if (functions.getInfo == nullptr || functions.bufferFree == nullptr) return kPathNoShareFunction;
  LPBYTE record = nullptr;
  const NET_API_STATUS status = functions.getInfo(nullptr, name, 2, &record);
  if (status != NERR_Success) {
    // The record belongs to the network library and goes back through its own free function on
    // both the failing and the successful way out.
    if (record != nullptr) functions.bufferFree(record);
    return status == ERROR_ACCESS_DENIED ? kPathShareAccessDenied : kPathLookupFailed;
  }
  OmString folder;
  if (record != nullptr) {
    const auto* info = reinterpret_cast<const SHARE_INFO_2*>(record);
    // Copied before the record is freed, since shi2_path points into it.
    if (info->shi2_path != nullptr) folder = info->shi2_path;
    functions.bufferFree(record);
  }
  out = folder.trimRight(kBackslash, false);
  return kPathConverted;
}

// A failure in here is not reported. It leaves mEnum null, so next returns false at once and the
// conversions behave as if this computer had no shares: kPathNotShared from toUncPath,
// kPathLookupFailed from uncToLocalPath.
LocalDriveShareIterator::LocalDriveShareIterator() {
  OmString root;
  root.format(u"\\\\%s", computerName().c_str());
  mRoot = _wcsdup(root.c_str());
  if (mRoot == nullptr) return;
  NETRESOURCEW resource{};
  resource.dwScope = RESOURCE_GLOBALNET;
  resource.dwType = RESOURCETYPE_DISK;
  resource.lpRemoteName = mRoot;
  if (WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_DISK, 0, &resource, &mEnum) != NO_ERROR) mEnum = nullptr;
}

LocalDriveShareIterator::~LocalDriveShareIterator() {
  if (mEnum != nullptr) WNetCloseEnum(mEnum);
  std::free(mRoot);
}

bool LocalDriveShareIterator::next(OmString& share, OmString& localFolder) {
  if (mEnum == nullptr) return false;
  for (;;) {
    // The call overwrites both values, so they are set again on each pass. One entry is asked for
    // at a time, and its strings point into mBuffer, valid only until the next call.
    DWORD count = 1;
    DWORD size = sizeof mBuffer;
    if (WNetEnumResourceW(mEnum, &count, mBuffer, &size) != NO_ERROR || count == 0) return false;
    NETRESOURCEW entry;
    std::memcpy(&entry, mBuffer, sizeof entry);
    if (entry.lpRemoteName == nullptr) continue;
    OmString folder;
    if (entry.lpLocalName != nullptr && entry.lpLocalName[0] != 0) {
      // A local name given by the enumeration is taken as it is; otherwise the share's folder is
      // looked up. A failed lookup skips that one share and the walk goes on.
      folder = entry.lpLocalName;
    } else if (shareLocalPath(entry.lpRemoteName, folder) != kPathConverted) {
      continue;
    }
    if (folder.isEmpty()) continue;
    share = OmString(entry.lpRemoteName).trimRight(kBackslash, false);
    localFolder = folder.trimRight(kBackslash, false);
    return true;
  }
}

PathConversionStatus toUncPath(const OmString& path, OmString& out) {
  out.empty();
  const OmString full = absolute(normalized(path));
  if (full.isEmpty() || validatePath(full.c_str(), 0) != 0) return kPathInvalid;
  if (full.startsWith(u"\\\\", false)) {
    out = full;
    return kPathConverted;
  }
  if (!isDrivePath(full)) return kPathInvalid;
  const UINT type = GetDriveTypeW(pathRootString(full.c_str()).c_str());
  if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) return kPathNoDriveRoot;
  if (type == DRIVE_REMOTE) return universalName(full, out);

  // The added backslash lets the shared folder itself match: "d:\data" becomes "d:\data\", which
  // starts with "D:\Data\" when case is ignored.
  const OmString key = withBackslash(full);
  LocalDriveShareIterator shares;
  OmString share, folder;
  // The first share that holds the path wins, not the one with the longest folder. For
  // "D:\Users\a\Documents\x.dst" the prefix "D:\Data\" fails and "D:\Users\a\Documents\" fits,
  // leaving "x.dst\" to be joined to "\\PC\Docs".
  while (shares.next(share, folder)) {
    const OmString prefix = folder.concat(kBackslash);
    if (!key.startsWith(prefix, true)) continue;
    const OmString result = joined(share, key.mid(prefix.length(), -1));
    if (result.isEmpty()) return kPathInvalid;
    out = result;
    return kPathConverted;
  }
  return kPathNotShared;
}

PathConversionStatus uncToLocalPath(const OmString& path, OmString& out) {
  out.empty();
  const OmString normal = normalized(path);
  if (normal.isEmpty() || validatePath(normal.c_str(), 0) != 0) return kPathInvalid;
  const OmString work = withBackslash(normal);
  // A drive path is only cleaned here. Unlike toUncPath, this function does not make its input
  // absolute, so a relative path is refused just below.
  if (isDrivePath(work)) {
    out = normalized(work);
    return kPathConverted;
  }
  if (!work.startsWith(u"\\\\", false)) return kPathInvalid;

  if (work.startsWith(thisComputerPrefix(), true)) {
    LocalDriveShareIterator shares;
    OmString share, folder;
    while (shares.next(share, folder)) {
      const OmString key = withBackslash(share);
      // Compares equal lengths, both ending in a backslash. With "\\PC\Docs\x\" the key
      // "\\PC\Docs\" has 10 characters, and the rest "x\" is joined to the share's folder.
      if (work.left(key.length()).collateNoCase(key) != 0) continue;
      out = joinedRest(folder, work.mid(key.length(), -1));
      return out.isEmpty() ? kPathInvalid : kPathConverted;
    }
    // A path on this computer that fits none of its shares ends here; the network drives are not
    // tried for it.
    return kPathLookupFailed;
  }

  // Another computer: the network drives, from the last letter to the first.
  WCHAR drives[256];
  const DWORD length = GetLogicalDriveStringsW(256, drives);
  if (length == 0 || length >= 256) return kPathLookupFailed;
  std::vector<OmString> letters;
  // The buffer holds roots such as "C:\" one after another, each ended by a zero, with an empty
  // string closing the list. The first two characters are kept, giving the bare "C:" that
  // joinedRest expects.
  for (const WCHAR* d = drives; *d != 0; d += wcslen(d) + 1) letters.push_back(OmString(d).left(2));
  for (auto it = letters.rbegin(); it != letters.rend(); ++it) {
    if (!isNetworkDrive(*it)) continue;
    OmString unc;
    const PathConversionStatus status = universalName(*it, unc);
    // A network drive whose name cannot be had ends the whole search with its status, even if a
    // drive still to come would match.
    if (status != kPathConverted) return status;
    const OmString key = withBackslash(unc);
    if (!work.startsWith(key, true)) continue;
    out = joinedRest(*it, work.mid(key.length(), -1));
    return out.isEmpty() ? kPathInvalid : kPathConverted;
  }
  return kPathLookupFailed;
}

OmString canonicalPath(const OmString& path) {
  OmString current = normalized(path);
  WCHAR expanded[kPathBufferSize];
  const DWORD size = ExpandEnvironmentStringsW(current.c_str(), expanded, kPathBufferSize);
  // The size counts the closing zero, so a value equal to the buffer size still fits; a larger one
  // means the expansion did not.
  if (size >= 1 && size <= kPathBufferSize) {
    const OmString candidate = normalized(expanded);
    if (!candidate.isEmpty() && validatePath(candidate.c_str(), 0) == 0) current = expanded;
  }
  WCHAR full[kPathBufferSize];
  const DWORD length = GetFullPathNameW(current.c_str(), kPathBufferSize, full, nullptr);
  if (length > 0 && length < kPathBufferSize) {
    // Works in place on the buffer, replacing it with the long form as stored on disk, so
    // "Z:\F.TXT" can become "Z:\f.txt" before the conversion.
    longPathCache().lookup(full);
    current = full;
  }
  if (current.isEmpty()) return current;
  OmString converted;
  // Local paths go towards a drive letter and the others towards UNC, so two spellings of one file
  // meet in one text: "Z:\f.txt" and "\\OTHER\s\f.txt" both end as the latter.
  const PathConversionStatus status =
      isLocalPath(current) ? uncToLocalPath(current, converted) : toUncPath(current, converted);
  return status == kPathConverted ? converted : current;
}

// The tests run from cheap to costly, and each one runs only if those before it left the question
// open: the given texts, their absolute forms, the open files, and last the canonical forms.
bool pathsReferToSameFile(const WCHAR* a, const WCHAR* b) {
  const OmString first(a), second(b);
  if (first.isEmpty() || second.isEmpty()) return false;
  if (first.collateNoCase(second) == 0) return true;
  const OmString fullFirst = comparable(first), fullSecond = comparable(second);
  // A path too long for a path buffer has no comparable form.
  if (fullFirst.isEmpty() || fullSecond.isEmpty()) return false;
  if (fullFirst.collateNoCase(fullSecond) == 0) return true;

  // Kept for both later steps, so a computer that does not answer is neither opened nor handed to
  // canonicalPath.
  const bool firstAnswers = answers(fullFirst), secondAnswers = answers(fullSecond);
  HANDLE h1 = firstAnswers ? openForIdentity(fullFirst) : INVALID_HANDLE_VALUE;
  HANDLE h2 = secondAnswers ? openForIdentity(fullSecond) : INVALID_HANDLE_VALUE;
  // Once both files are open their identity is final, also when it says no; the canonical forms
  // are not consulted after that.
  if (h1 != INVALID_HANDLE_VALUE && h2 != INVALID_HANDLE_VALUE) {
    const bool same = sameIdentity(h1, h2);
    CloseHandle(h1);
    CloseHandle(h2);
    return same;
  }
  if (h1 != INVALID_HANDLE_VALUE) CloseHandle(h1);
  if (h2 != INVALID_HANDLE_VALUE) CloseHandle(h2);
  const OmString canonicalFirst = firstAnswers ? canonicalPath(fullFirst) : fullFirst;
  const OmString canonicalSecond = secondAnswers ? canonicalPath(fullSecond) : fullSecond;
  return canonicalFirst.collateNoCase(canonicalSecond) == 0;
}

OmString systemLibraryPath(const WCHAR* name) {
  WCHAR folder[kPathBufferSize];
  const UINT length = GetSystemDirectoryW(folder, kPathBufferSize);
  // An empty result tells shareFunctions to pass no library name at all, rather than a bare one
  // that would start a search.
  if (length == 0 || length >= kPathBufferSize) return OmString();
  return joined(folder, name);
}

bool canUseStreamOnFileEx() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) return false;
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5 && version.dwMinorVersion != 0;
}
