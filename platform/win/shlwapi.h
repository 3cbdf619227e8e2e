// The shell's path and string helpers. Path functions work on WCHAR buffers
// of MAX_PATH characters and treat "\" as the separator; PathFileExistsW and
// PathIsDirectoryW ask the file system, the others only look at the text.
#pragma once

#include "win/types.h"

// File attribute bits that PathRelativePathToW reads (also declared by the
// file API).
#ifndef FILE_ATTRIBUTE_DIRECTORY
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#endif
#ifndef FILE_ATTRIBUTE_NORMAL
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#endif

extern "C++" {

// Building and canonicalising paths.
LPWSTR PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile);
BOOL PathAppendW(LPWSTR pszPath, LPCWSTR pszMore);
BOOL PathCanonicalizeW(LPWSTR pszBuf, LPCWSTR pszPath);
BOOL PathRelativePathToW(LPWSTR pszPath, LPCWSTR pszFrom, DWORD dwAttrFrom, LPCWSTR pszTo, DWORD dwAttrTo);
int PathCommonPrefixW(LPCWSTR pszFile1, LPCWSTR pszFile2, LPWSTR achPath);
LPWSTR PathBuildRootW(LPWSTR pszRoot, int iDrive);

// Questions about a path's text.
BOOL PathIsRelativeW(LPCWSTR pszPath);
BOOL PathIsRootW(LPCWSTR pszPath);
BOOL PathIsUNCW(LPCWSTR pszPath);
BOOL PathIsURLW(LPCWSTR pszPath);
BOOL PathIsSameRootW(LPCWSTR pszPath1, LPCWSTR pszPath2);
BOOL PathIsPrefixW(LPCWSTR pszPrefix, LPCWSTR pszPath);
BOOL PathMatchSpecW(LPCWSTR pszFile, LPCWSTR pszSpec);
int PathGetDriveNumberW(LPCWSTR pszPath);

// Questions the file system answers.
BOOL PathFileExistsW(LPCWSTR pszPath);
BOOL PathIsDirectoryW(LPCWSTR pszPath);

// Pointers into a path.
LPWSTR PathFindFileNameW(LPCWSTR pszPath);
LPWSTR PathFindExtensionW(LPCWSTR pszPath);
LPWSTR PathFindNextComponentW(LPCWSTR pszPath);
LPWSTR PathSkipRootW(LPCWSTR pszPath);

// Editing a path in place.
BOOL PathRemoveFileSpecW(LPWSTR pszPath);
void PathRemoveExtensionW(LPWSTR pszPath);
BOOL PathRenameExtensionW(LPWSTR pszPath, LPCWSTR pszExt);
BOOL PathAddExtensionW(LPWSTR pszPath, LPCWSTR pszExt);
LPWSTR PathRemoveBackslashW(LPWSTR pszPath);
LPWSTR PathAddBackslashW(LPWSTR pszPath);
void PathStripPathW(LPWSTR pszPath);
BOOL PathStripToRootW(LPWSTR pszPath);
BOOL PathQuoteSpacesW(LPWSTR lpsz);
BOOL PathUnquoteSpacesW(LPWSTR lpsz);

// Strings. StrToIntW is defined with the string API (win/stringapi.h).
int StrToIntW(LPCWSTR pszSrc);
int StrCmpIW(LPCWSTR psz1, LPCWSTR psz2);
LPWSTR StrStrIW(LPCWSTR pszFirst, LPCWSTR pszSrch);
LPWSTR StrChrW(LPCWSTR pszStart, WCHAR wMatch);
LPWSTR StrRChrW(LPCWSTR pszStart, LPCWSTR pszEnd, WCHAR wMatch);

}  // extern "C++"
