// Path and text helpers shared by the whole transmittal engine. They work on
// the text only (Windows paths, "\" separators); nothing asks the file system.
#pragma once

#include <string>

#include "win/types.h"

class OvDbObject;

namespace OvDwgDepends {

// Joins folder, name and extension into one path: separators normalised, one
// "\" between folder and name, "." before the extension unless it has one, a
// "file:///" prefix removed, one trailing "\" dropped except for a drive root
// ("C:\"). Null parts count as empty; each part is cut at 1023 characters.
void makeFilePath(std::u16string& out, const WCHAR* folder, const WCHAR* name, const WCHAR* extension);

// The folder part of a path ("C:a.dwg" gives "C:\", "\\srv\sh\a.dwg" gives
// "\\srv\sh", "a.dwg" gives "", ".." gives ".."); copied to out when given;
// returns its length.
int folderOfPath(const WCHAR* path, std::u16string* out);
std::u16string folderOfPathString(const WCHAR* path);

// Every "/" becomes "\", unless the path (its first 1024 characters, without
// regard to case) contains "file:///" or "http://".
void normalizeSeparators(std::u16string& path);
// Removes "file:///" (case-sensitive) and turns "/" into "\"; the result goes
// to out when given (the path itself is left as it is).
void stripFileUrl(const std::u16string& path, std::u16string* out);
// False when either is null, the suffix is empty or longer than s.
bool endsWith(const WCHAR* s, const WCHAR* suffix);
// The extension with its dot (as PathFindExtensionW finds it), or "".
std::u16string extensionOf(const WCHAR* path);
// The object's handle as ASCII hexadecimal.
void handleText(const OvDbObject* object, std::u16string& out);

}  // namespace OvDwgDepends
