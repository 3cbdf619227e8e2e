// Searching files: in folder lists, among the fonts, in the host's profile
// search paths; splitting and composing paths; trimming; resolving external
// references without the host's notices.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "win/types.h"

class OvDbDatabase;

namespace OvDwgDepends {

// Font search results.
enum FontSearchResult : int {
  kFontNotFound = 0,
  kShapeFontFound = 1,     // a ".shx" font found by the host's search
  kOtherFontFound = 2,     // another font found by the host's search
  kTrueTypeFontFound = 3,  // a ".ttf" font found in the Windows fonts folder
};

// True when a find-first-file on the path succeeds.
bool pathExists(const WCHAR* path);

// An absolute name: itself when it exists. A relative one: the first folder
// of the ";"-separated list holding it, else the first hit of a depth-first
// search of each folder's sub-folders (names starting with "." skipped).
// Empty when nothing is found.
std::u16string findFileInFolders(const WCHAR* folderList, const WCHAR* name);

// The host's file search for the name (with the database and search hint,
// into a buffer of length characters); false without host services, for a
// null name, on a failure or an empty answer.
bool findWithHost(const WCHAR* name, OvDbDatabase* database, int hint, int length, std::u16string& out);

// A ".ttf" name only in the Windows fonts folder ("<windows>\FONTS"); any
// other name through the host's file search.
FontSearchResult findFontFile(const WCHAR* name, std::u16string& out);

// The folder joined with the name's base name and extension.
void composePathInFolder(const WCHAR* name, const WCHAR* folder, std::u16string& out);

// The four parts of a path; false when it cannot be split (parts longer
// than 3, 256, 256, 256 characters with their terminators).
bool splitPathParts(const WCHAR* path, std::u16string& drive, std::u16string& folder, std::u16string& name,
                    std::u16string& extension);

// Removes white space (iswspace) at both ends, or only at the start.
void trimWhitespace(std::u16string& text);
void trimLeadingWhitespace(std::u16string& text);

// The non-empty segments of text between delimiters, appended to out; the
// count of segments, -1 for an empty delimiter, 0 for an empty text.
int splitDelimited(const WCHAR* text, const WCHAR* delimiter, std::vector<std::u16string>& out);

// The host profile's search folders for a file kind (22 textures
// "DAVEZOV", 23 photometric web files "IESWEB", others the default value);
// true when the text is not empty.
bool profileSearchPath(int kind, std::u16string& out);
// The name itself when it exists, else the first folder of the kind's search
// path holding it; empty when none.
std::u16string findInProfileSearchPath(const WCHAR* name, int kind);

// Lets the host resolve the database's external references with its
// notices switched off; a null database does nothing.
void resolveXrefsQuietly(OvDbDatabase* database);

// vswprintf_s into a fixed buffer of `size` characters (the drive prefix
// uses 260); the result is empty when it does not fit.
std::u16string formatBounded(size_t size, const WCHAR* format, ...);
// Formatting into a growable string (no length limit).
std::u16string formatText(const WCHAR* format, ...);

}  // namespace OvDwgDepends
