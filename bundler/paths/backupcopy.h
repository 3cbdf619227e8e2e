// The ".bak" copy of a file about to be overwritten by a save.
#pragma once

#include <string>

namespace bundler {

// Copies the file at path to the same path with its extension replaced by
// ".bak". An existing ".bak" file is kept; a path that with the new
// extension would not fit 260 characters, or a missing file, copies
// nothing. True when a copy was made.
bool copyToBackup(const std::u16string& path);

}  // namespace bundler
