/*
 * Loads a resource library and keeps its handle together with the path it came from, so a repeated
 * request for that path needs no second load. Free clears both together, and the destructor goes
 * through it, so a held library is released once. ResourceLibraryPath gives callers the full path
 * to pass to Load.
 */
#include "setup/fetchwizard/resourcelibrary.h"

#include "setupfw/framework/setupcontext.h"
#include "win/errors.h"
#include "win/libloader.h"
#include "win/shlwapi.h"
#include "win/system.h"
#include "win/userui.h"
#include "win/wstring.h"

CResourceLibrary::~CResourceLibrary() { Free(); }

void CResourceLibrary::Free() {
  if (m_hModule) FreeLibrary(m_hModule);
  m_hModule = nullptr;
  m_path.clear();
}

bool CResourceLibrary::Load(LPCWSTR path) {
  if (!path) return false;
  if (m_hModule && _wcsicmp(m_path.c_str(), path) == 0) return true;
  // The old library goes before the new one is tried, so after a failed load the object holds
  // nothing and its former handle is no longer valid.
  Free();
  constexpr int kTries = 6;
  HMODULE module = nullptr;
  DWORD error = 0;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    module = LoadLibraryW(path);
    if (module) break;
    error = GetLastError();
    // Six tries have five pauses, so a library that cannot be loaded blocks the calling thread for
    // about five seconds before the message box.
    if (attempt < kTries) Sleep(1000);
  }
  if (!module) {
    std::u16string text(wcslen(path) + 40, u'\0');
    _snwprintf_s(text.data(), text.size(), _TRUNCATE, u"Failed to load %s (%d)!", path, static_cast<int>(error));
    MessageBoxW(nullptr, text.c_str(), u"Error", MB_OK);
    return false;
  }
  m_hModule = module;
  m_path = path;
  return true;
}

std::u16string ResourceLibraryPath(LPCWSTR name) {
  if (PathIsRelativeW(name)) return CSetupContext::Instance()->GetResDllPath(name);
  return name;
}
