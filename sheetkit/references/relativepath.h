// Relative forms of paths: a path related to a base folder (".\Sheets\A1.dwg",
// "..\Common\title.dwg"), whether a path is relative, whether its ".." steps
// stay inside its root, a prefix test and the long form of a path. Buffers
// hold kPathBufferSize code units.
#pragma once

#include "win/types.h"

// Relates the path in the buffer to a base folder (empty or null: the
// current directory); the buffer keeps its text when that cannot be done.
WCHAR* makeRelativePath(WCHAR* path, const WCHAR* baseFolder);
bool isRelativePath(const WCHAR* path);
// False when the path's ".." steps climb above its root (a path without a
// root is taken against the current directory); true for paths that are not
// relative.
bool relativePathStaysInRoot(const WCHAR* path);
// Case-sensitive prefix test; false for null texts and an empty prefix.
bool startsWithText(const WCHAR* text, const WCHAR* prefix);
// Replaces the path by its long form when that can be had.
WCHAR* makeLongPath(WCHAR* path);
