/*
 * Swaps the MFC resource handle on construction and puts the earlier one back on destruction, so
 * nested scopes must end in the reverse order of their creation.
 */
#include "bundler/operation/resourceoverride.h"

#include "bundler/module/resourcelib.h"
#include "mfc/afxstate.h"

CTemporaryResourceOverride::CTemporaryResourceOverride()
    : CTemporaryResourceOverride(OvDwgDepends::bundlerResourceHandle()) {}

CTemporaryResourceOverride::CTemporaryResourceOverride(HINSTANCE resource) {
  if (resource == nullptr) return;
  mSaved = AfxGetResourceHandle();
  AfxSetResourceHandle(resource);
  mSwitched = true;
}

CTemporaryResourceOverride::~CTemporaryResourceOverride() {
  if (mSwitched) AfxSetResourceHandle(mSaved);
}
