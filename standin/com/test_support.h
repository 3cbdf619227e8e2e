// Helpers of the COM stand-in's tests: an initialised apartment for a test's
// scope, a counted test object, module paths and scratch folders.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "com/objbase.h"
#include "standin/win/kernel32/paths/pathmap.h"

namespace standin::com::testing {

// COM initialised on this thread for the scope.
class Apartment {
 public:
  explicit Apartment(DWORD model = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, model)) {}
  ~Apartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// An object that only counts its references.
class CountedObject : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = IsEqualIID(riid, IID_IUnknown) ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;
};

// A module beside the test program, as a Windows path.
inline std::u16string binModule(const std::string& name) {
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  return standin::win::toWindowsPath((program.parent_path() / name).string());
}

// A fresh host folder removed with the scope.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hfcomXXXXXX").string();
    host_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(host_); }
  const std::string& host() const { return host_; }
  // The Windows path of a file in the folder.
  std::u16string file(const std::string& name) const { return standin::win::toWindowsPath(host_ + "/" + name); }

 private:
  std::string host_;
};

inline std::u16string text(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace standin::com::testing
