// The state behind the drawings' references to outside files: the
// application services' search folders, remote copies, font settings,
// product key and recorded calls, and the faults tests set.
#pragma once

#include <string>
#include <vector>

#include "host/errorstatus.h"
#include "standin/host/db/references/testing_references.h"

namespace standin::host::refs {

struct RemoteCopy {
  std::u16string localName;
  std::u16string url;
};

struct ReferenceState {
  std::vector<std::u16string> searchFolders;
  std::vector<RemoteCopy> remoteCopies;
  std::u16string fontMapFile;
  std::u16string alternateFont;
  std::u16string productRootKey = u"Software\\Orvane\\Tessaro\\R24.0";
  int xrefNotification = 1;
  std::vector<test::FindFileCall> findFileCalls;
  std::vector<std::u16string> xrefNotices;
  Vorn::ErrorStatus underlayActiveNameFailure = Vorn::eOK;
  Vorn::ErrorStatus connectionStringFailure = Vorn::eOK;
  bool assetLibraryAbsent = false;
  bool failAssetResolution = false;
};

ReferenceState& state();
// The fault set for the next underlay active name, once; eOK otherwise.
Vorn::ErrorStatus takeUnderlayActiveNameFailure();
Vorn::ErrorStatus takeConnectionStringFailure();

}  // namespace standin::host::refs
