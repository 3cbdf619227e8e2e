// The edits of the configuration files. Each takes the installation handle
// for its log lines and reports success.
#pragma once

#include <string>

#include "msi/msi.h"

namespace cfgactions {

// Reads the install folder from "CustomActionData", appends the relative file
// to it and points the selected node's "value" attribute at the folder:
// 0 or 1603.
UINT AddInstallPathToLogConfig(MSIHANDLE install, const std::u16string& relativeFile, const std::u16string& xpath,
                               const std::u16string& pattern);

// Replaces the first occurrence of pattern in the "value" attribute of the
// node the XPath selects by the install folder. A missing node or pattern
// leaves the file as it is and succeeds.
bool AppendInstallPath(MSIHANDLE install, const std::u16string& file, const std::u16string& xpath,
                       const std::u16string& pattern, const std::u16string& installFolder);

// Puts addedPath and ";" in front of the attribute's value. A missing node or
// attribute is logged and succeeds; a file that cannot be saved fails.
bool SetProbingPrivatePath(MSIHANDLE install, const std::u16string& file, const std::u16string& xpath,
                           const std::u16string& attribute, const std::u16string& addedPath);

// Sets the attribute of parent/element, adding the element as the parent's
// last child when it is missing. A missing parent changes nothing.
bool AddNode(MSIHANDLE install, const std::u16string& file, const std::u16string& parentXpath,
             const std::u16string& element, const std::u16string& attribute, const std::u16string& value);

// Moves every child of the first file's root to the end of the second file's
// root, which must have the same name, and saves the second file.
bool MergeXmls(MSIHANDLE install, const std::u16string& firstFile, const std::u16string& secondFile);

}  // namespace cfgactions
