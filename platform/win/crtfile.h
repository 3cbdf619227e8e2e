// The C runtime's file calls over Windows paths, with its return conventions
// (0 or an errno_t, -1 and errno) and Windows errno numbers (those used here,
// ENOENT, EACCES, EEXIST, EINVAL, EBADF, EMFILE, ENOSPC, EXDEV, ERANGE,
// ENOMEM, have the same values in this machine's C library).
//
// Streams are C FILE objects, used with fread, fwrite, fprintf, fclose...
// They open with the share modes of the Windows C runtime: fopen and _wfopen
// share reading and writing; fopen_s and _wfopen_s share reading when they
// only read and nothing otherwise. Text and binary modes both transfer bytes
// unchanged.
//
// Calls whose names the C library already has (fopen, rename, remove) are in
// namespace crt. Narrow paths are text in the ANSI code page.
#pragma once

#include <cstddef>
#include <cstdio>

#include "win/types.h"

typedef int errno_t;

// _wsopen_s open flags.
#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_RANDOM 0x0010
#define _O_SEQUENTIAL 0x0020
#define _O_NOINHERIT 0x0080
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000

// _wsopen_s share flags.
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
#define _SH_SECURE 0x80

// Permission bits of _wchmod and of files _wsopen_s creates.
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

extern "C++" {

errno_t _wfopen_s(FILE** pFile, const WCHAR* filename, const WCHAR* mode);
FILE* _wfopen(const WCHAR* filename, const WCHAR* mode);
errno_t fopen_s(FILE** pFile, const char* filename, const char* mode);

int _wremove(const WCHAR* path);
int _wrename(const WCHAR* oldName, const WCHAR* newName);
// Without _S_IWRITE the file becomes read-only; with it, writable.
int _wchmod(const WCHAR* path, int mode);
int _chmod(const char* path, int mode);
// Mode 0 asks for existence, 2 for write, 4 for read, 6 for both. A folder is
// only asked for existence.
int _waccess(const WCHAR* path, int mode);
int _access(const char* path, int mode);

// With a null buffer the result is allocated with malloc; the caller frees it.
WCHAR* _wfullpath(WCHAR* absPath, const WCHAR* relPath, size_t maxLength);
WCHAR* _wgetcwd(WCHAR* buffer, int maxLength);
// The drive of the current directory: 1 for A, 2 for B, ...; 0 when the
// current directory is on a share ("\\server\share").
int _getdrive();

// Descriptors.
errno_t _wsopen_s(int* pfh, const WCHAR* filename, int oflag, int shflag, int pmode);
int _read(int fd, void* buffer, unsigned int count);
LONG _lseek(int fd, LONG offset, int origin);
int _close(int fd);

namespace crt {
FILE* fopen(const char* filename, const char* mode);
int rename(const char* oldName, const char* newName);
int remove(const char* path);
}  // namespace crt

}  // extern "C++"
