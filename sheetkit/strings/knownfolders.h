// Special-folder and environment forms of paths. A leading well-known folder
// becomes a macro "$(NAME)" (the shell's CSIDL folders, the host's local and
// roamable roots, the temporary folder), or a leading folder named by an
// environment variable becomes "%NAME%". Two process-wide registries, longest
// folder first (equal lengths in registration order), are filled once.
#pragma once

#include "sheetkit/strings/omstring.h"

// Adds a folder (without its trailing backslashes) under the macro "$(name)";
// false, adding nothing, when the name or the folder is empty.
bool registerFolderMacro(const OmString& name, const OmString& folder);
// The host's local and roamable root folders, when the host has them: run at
// module load.
void registerHostRootFolders();
// The shell's folders and the temporary folder: run by the first conversion.
void registerSpecialFolders();
// Every environment variable whose value is an existing folder: run by the
// first conversion to or from the environment form.
void registerEnvironmentFolders();

// The shell's path of a special folder; empty when there is none.
OmString specialFolderPath(int csidl);
// The temporary folder in its long form, without a trailing backslash;
// empty on failure.
OmString tempFolderPath();

// The forms of a path and back; a text that matches no registered folder
// (or macro) comes back unchanged.
OmString pathToSpecialFolderForm(const OmString& path);
OmString specialFolderFormToPath(const OmString& text);
OmString pathToEnvironmentForm(const OmString& path);
OmString environmentFormToPath(const OmString& text);
