// Removal and inspection of registry key trees, each step in the installer log.
#pragma once

#include <string>

#include "msi/msi.h"
#include "win/registry.h"

namespace cleanupactions {

// Removes the key at path below root with everything under it, depth first.
// True when the key is gone afterwards or never existed. The path grows by
// the sub-key names during the walk and is as it was on return.
bool DeleteKeyTree(MSIHANDLE install, HKEY root, std::u16string& path);
// DeleteKeyTree on a copy of path, logging "Successfully Remove Key: %s."
// when it succeeds.
bool RemoveKey(MSIHANDLE install, HKEY root, const std::u16string& path);
// True when the key and every key below it hold no values.
bool KeyTreeHoldsNoValues(MSIHANDLE install, HKEY root, std::u16string& path);
// RemoveKey when the key's tree holds no values.
void RemoveKeyIfEmpty(MSIHANDLE install, HKEY root, const std::u16string& path);

// The same under every sub-key (user profile) of HKEY_USERS, with the path
// joined to the profile's name by one backslash.
void RemoveKeyInProfiles(MSIHANDLE install, const std::u16string& path);
void RemoveKeyIfEmptyInProfiles(MSIHANDLE install, const std::u16string& path);

}  // namespace cleanupactions
