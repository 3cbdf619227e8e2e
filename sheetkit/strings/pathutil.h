// Path utilities over Windows paths in buffers of kPathBufferSize UTF-16 code
// units (1023 and a terminator): folder, file name, extension and base name,
// joining, slash normalisation, "file:///" prefixes, roots, existence and
// validation for a given use.
//
// Inputs longer than 1023 code units, and joins whose result would be longer,
// are refused: the result is empty (length 0) and no buffer is written past
// its size. In-place functions leave such a path as it is.
#pragma once

#include "sheetkit/strings/omstring.h"
#include "win/fileapi.h"
#include "win/types.h"

constexpr int kPathBufferSize = 1024;

// Flags of validatePath.
enum PathValidationFlags : unsigned {
  kRefuseExistingFile = 1,
  kRefuseExistingFolder = 2,
  kRequireExistingParent = 4,
  kRequireExistence = 8,
  kRefuseExistence = 16,
  kRefuseUnc = 32,
};

// Joins folder, name and extension (each may be null) into destination, with
// "\" between folder and name and "." before an extension without one; "/"
// become "\" (not in URLs), "file:///" is dropped, and one trailing "\" is
// dropped unless the result is a drive root ("C:\").
WCHAR* makePath(WCHAR* destination, const WCHAR* folder, const WCHAR* name, const WCHAR* extension);

// The folder part of a path: the text before its last separator, or up to
// its last ":" when that comes later ("C:" becoming "C:\"); a path that ends
// in a separator, ".", "..", ":", ":." or ":.." is its own folder part. The
// destination may be null; the result is the length.
int splitFolder(const WCHAR* path, WCHAR* destination);
// The text after the folder part, without the separators that follow it.
int splitFileName(const WCHAR* path, WCHAR* destination);
OmString pathFolder(const WCHAR* path);
// The file name's text after its last "." (without the dot).
OmString pathExtension(const WCHAR* path);
// The file name without its last "." and what follows.
OmString pathBaseName(const WCHAR* path);
// The path rebuilt with a new extension or a new base name.
void replaceExtension(WCHAR* path, const WCHAR* extension);
void replaceFileName(WCHAR* path, const WCHAR* baseName);

// "/" becomes "\" unless the path (without regard to case) holds "file:///"
// or "http://".
void normalizeSlashes(WCHAR* path);
// Removes "file:///" (case-sensitive) where it stands and then turns every
// "/" into "\"; otherwise copies the path. The destination may be the path
// itself or null; the result is the length.
int stripFileUrl(const WCHAR* path, WCHAR* destination);
// Ordinal suffix test; false for null texts, an empty suffix or one longer
// than the text.
bool endsWithText(const WCHAR* text, const WCHAR* suffix);

// The root: "X:" of a drive path, "\\server\share" of a UNC path (the whole
// path when it has no second backslash after the server); none (length 0)
// otherwise.
int pathRoot(const WCHAR* path, WCHAR* destination);
OmString pathRootString(const WCHAR* path);
// Whether the absolute form of the path is its own root.
bool pathIsRoot(const WCHAR* path);
bool pathExists(const WCHAR* path);
// The find record of a file or folder; for a root only its attributes.
bool findFileData(const WCHAR* path, WIN32_FIND_DATAW& data);

// 0 when the path is acceptable for the use the flags describe, else the
// first failing check's code: 4 too long (260 or more), 2 an invalid
// character, 3 a misplaced ":" or a doubled "\", 10 a refused UNC path,
// 5 a missing parent folder, 8 an existing file, 9 an existing folder,
// 7 existing, 6 missing. Flags 0 check the syntax only.
int validatePath(const WCHAR* path, unsigned flags);
// Copies the path into destination (kPathBufferSize code units) when size
// (the path's size with its terminator) is 1 to kPathBufferSize and the
// path, normalised, is not empty and has a valid syntax.
WCHAR* copyIfValidPath(WCHAR* destination, const WCHAR* path, int size);
