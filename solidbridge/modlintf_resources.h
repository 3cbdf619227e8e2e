// The host database's resource library, which holds the modeler's texts.
#pragma once

namespace modlintf {
// Loads "ovdb19res.dll" from the host's resource folder, else from "en-US\"
// beside this library, both as data files; raises the host's fatal error
// when neither loads. A library held from an earlier start is freed first.
void loadResourceLibrary();
}  // namespace modlintf
