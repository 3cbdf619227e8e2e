/*
 * Swaps the module state's current resource handle on construction and puts the saved one back on
 * destruction.
 */
#include "multiloop/resoverride.h"

#include "mfc/afxstate.h"

CTemporaryResourceOverride::CTemporaryResourceOverride(HINSTANCE resource)
    : mSaved(AfxGetModuleState()->m_hCurrentResourceHandle) {
  AfxGetModuleState()->m_hCurrentResourceHandle = resource;
}

CTemporaryResourceOverride::~CTemporaryResourceOverride() { AfxGetModuleState()->m_hCurrentResourceHandle = mSaved; }
