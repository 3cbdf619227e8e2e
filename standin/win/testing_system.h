// Test interface of the registry, clock, names and user-interface stand-ins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace standin::win::test {

// Registry. When HF_REGISTRY_FILE names a file, the registry is loaded from
// it at first use (a missing file is an empty registry) and the whole tree is
// written back to it after every change; a malformed file is reported here,
// the registry starts empty and the file is never written over.
//
// reset gives the tree a process starts with: the hives HKLM\SOFTWARE (with
// SOFTWARE\Classes), HKLM\SYSTEM and HKU\S-1-5-21-1000, the current user's
// profile; the next registry call then looks at HF_REGISTRY_FILE again.
void resetRegistry();
// Replaces the tree by a registry file's content; changes are then not
// written to any file. Returns ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_CANTREAD or ERROR_REGISTRY_CORRUPT; on an error the tree is empty
// but for the standard hives. Open handles become invalid.
DWORD loadRegistry(const std::string& path);
// Writes the tree to a registry file: ERROR_SUCCESS or ERROR_CANTWRITE.
DWORD saveRegistry(const std::string& path);
// Outcome of the last load or save of a registry file, and what went wrong
// (with the line number of a malformed line).
DWORD registryFileError();
std::string registryFileMessage();
// A user profile is a key below HKEY_USERS named by the user's SID;
// HKEY_CURRENT_USER is the current one. addProfile fails for a name that is
// not one key name, setCurrentProfile for a SID that has no profile.
bool addProfile(std::u16string_view sid);
bool setCurrentProfile(std::u16string_view sid);
// A standard user: opens and creates of keys below HKEY_LOCAL_MACHINE that
// ask for any write right (KEY_SET_VALUE, KEY_CREATE_SUB_KEY, DELETE, ...;
// KEY_WRITE, KEY_ALL_ACCESS, 0x2001F) fail with ERROR_ACCESS_DENIED, while
// read opens work. Off at first and after resetRegistry.
void refuseMachineWriteOpens(bool refuse);

// Writes a text value (REG_SZ; a null name is the key's default value),
// creating the key and its parents when missing: ERROR_SUCCESS, or the
// status of the call that failed.
DWORD setRegistryText(HKEY root, std::u16string_view key, const WCHAR* name, std::u16string_view value);

// Names GetComputerNameW and GetUserNameW answer; empty gives back the host's.
void setComputerName(std::u16string_view name);
void setUserName(std::u16string_view name);

// Clock. Under the manual clock time moves only by advanceClock and Sleep,
// which returns at once. The time is in 100 ns units since 1601-01-01 UTC,
// the tick count in milliseconds.
void useManualClock(ULONGLONG utcFileTime, ULONGLONG tickCount = 0);
void advanceClock(ULONGLONG milliseconds);
void useRealClock();
// Local time is UTC plus this many minutes (0 by default).
void setLocalTimeOffset(LONG minutes);

// The version GetVersionExW reports (6.2.9200 by default), for code that
// takes other ways on older Windows.
void setOsVersion(DWORD major, DWORD minor, DWORD build);
void resetOsVersion();

// User interface.
struct MessageBoxRecord {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT type;
  int answer;
};
// The next message box answers this (first queued, first used) instead of
// its default button.
void queueMessageBoxAnswer(int answer);
std::vector<MessageBoxRecord> messageBoxes();
// Every cursor given to SetCursor, in order.
std::vector<HCURSOR> cursorHistory();
// No records or queued answers, the arrow cursor, display count 0.
void resetUserInterface();

// The Windows folder (GetWindowsDirectoryW; its "FONTS" sub-folder holds
// the system fonts): a host folder; empty goes back to the built-in one.
void setWindowsFolder(const std::string& hostFolder);
// The ANSI code page (GetACP, CP_ACP): 1252 at first; 932 (Japanese, with
// lead bytes, converted through the C library's iconv) or 1252.
void setAnsiCodePage(UINT codePage);

}  // namespace standin::win::test
