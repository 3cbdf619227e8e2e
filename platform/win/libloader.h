// Modules and their string resources: loading, handles, exports, file names.
//
// A module is an ELF shared object carrying its Windows file name; its
// HMODULE is its load address. A relative library name resolves against the
// folder of the module that calls LoadLibraryW/LoadLibraryExW (found from the
// call's return address, so a call made as a tail call from another module
// counts as that module's call).
#pragma once

#include "win/errors.h"
#include "win/types.h"

// The generic function pointer that GetProcAddress returns; callers cast it to
// the export's real type.
typedef void (*FARPROC)();

typedef struct HRSRC__* HRSRC;
typedef HANDLE HGLOBAL;

// Resource types.
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)


// LoadLibraryExW flags.
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040

// GetModuleHandleExW flags.
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

// DllMain reasons. A module's entry point is its export
// extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID reserved).
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

extern "C++" {
HMODULE LoadLibraryW(LPCWSTR fileName);
// hFile must be NULL. A data-file load maps the file without running it; its
// handle has bit 0 (data file) or bit 1 (image resource) set.
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE hFile, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// One more folder searched for bare names, after the caller's folder; NULL or
// "" removes it.
BOOL SetDllDirectoryW(LPCWSTR pathName);

HMODULE GetModuleHandleW(LPCWSTR moduleName);
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// An ordinal N (MAKEINTRESOURCEA(N)) names the export "hf_ordinal_N", since
// ELF has no export ordinals.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL DisableThreadLibraryCalls(HMODULE module);

// Strings of the module's string table. size 0: *(LPWSTR*)buffer receives a
// read-only pointer to the text (not NUL-terminated) and the result is its
// length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);
// The text in code page 1252; characters outside it become '?'.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// Other resources of a module: dialog templates, icons (PNG images) and
// binary data. A name or type is MAKEINTRESOURCEW(id), "#id" or a text
// (compared without case). The data stays valid while the module is loaded.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);
}
