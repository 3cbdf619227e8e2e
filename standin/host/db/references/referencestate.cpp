/*
 * Holds one ReferenceState for the whole process, which the test functions fill and the host's
 * reference code reads through state(). A fault is armed by a failNext function, and the matching
 * take function hands it out once and clears it. Settings and search folders stay until they are
 * changed or resetReferenceState runs, so a test that sets them must reset them to leave the next
 * test unaffected.
 */
#include "standin/host/db/references/referencestate.h"

namespace standin::host::refs {

ReferenceState& state() {
  // Built on the first call, so code that runs during static initialisation can already use it.
  static ReferenceState theState;
  return theState;
}

Vorn::ErrorStatus takeUnderlayActiveNameFailure() {
  const Vorn::ErrorStatus status = state().underlayActiveNameFailure;
  // Cleared on reading, so one armed fault fails one call and the next call gets eOK.
  state().underlayActiveNameFailure = Vorn::eOK;
  return status;
}

Vorn::ErrorStatus takeConnectionStringFailure() {
  const Vorn::ErrorStatus status = state().connectionStringFailure;
  state().connectionStringFailure = Vorn::eOK;
  return status;
}

}  // namespace standin::host::refs

namespace standin::host::test {

// Assigning a fresh object brings back the in-class defaults and keeps the address, so references
// from state() stay valid.
void resetReferenceState() { refs::state() = refs::ReferenceState(); }

void failNextUnderlayActiveName(Vorn::ErrorStatus status) { refs::state().underlayActiveNameFailure = status; }
void failNextSetConnectionString(Vorn::ErrorStatus status) { refs::state().connectionStringFailure = status; }
void setAssetLibraryAbsent(bool absent) { refs::state().assetLibraryAbsent = absent; }
void failNextAssetResolution() { refs::state().failAssetResolution = true; }
void addSearchFolder(const std::u16string& folder) { refs::state().searchFolders.push_back(folder); }
void clearSearchFolders() { refs::state().searchFolders.clear(); }
void addRemoteCopy(const std::u16string& localName, const std::u16string& url) {
  refs::state().remoteCopies.push_back({localName, url});
}
void setFontMapFile(const std::u16string& name) { refs::state().fontMapFile = name; }
void setAlternateFont(const std::u16string& name) { refs::state().alternateFont = name; }
void setUserRegistryProductRootKey(const std::u16string& key) { refs::state().productRootKey = key; }
std::vector<FindFileCall> findFileCalls() { return refs::state().findFileCalls; }
std::vector<std::u16string> xrefNotices() { return refs::state().xrefNotices; }

}  // namespace standin::host::test
