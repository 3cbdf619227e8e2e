// The stream through which data files are read and written: it wraps the
// stream on the file and passes every byte through the data-file transform
// (scramble.h). Writing always scrambles; reading unscrambles unless the
// file begins with the plain declaration, tested at every read that starts
// at position 0.
#pragma once

#include <atomic>

#include "com/objidl.h"

namespace ovsm {

class COvSmCustomXmlFileStream final : public IStream {
 public:
  // Takes a reference to the inner stream (which may be null: every call then
  // gives E_FAIL). The count starts at 0; the creator's QueryInterface takes
  // the first reference.
  explicit COvSmCustomXmlFileStream(IStream* inner);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Revert() override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) override;
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flag) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override;

  // Whether bytes read are unscrambled (the last decision at position 0).
  bool scrambled() const { return scrambled_; }

 private:
  ~COvSmCustomXmlFileStream();
  // At position 0: whether the file begins with the plain declaration.
  HRESULT decidePlain();

  std::atomic<ULONG> refs_{0};
  IStream* inner_;
  bool scrambled_ = true;
};

// Wraps `inner` in a new data-file stream: E_OUTOFMEMORY, or S_OK with the
// stream's first reference.
HRESULT createXmlFileStream(IStream* inner, IStream** stream);

// Whether the text (bytes of the ANSI code page, up to the first zero byte)
// begins, after leading spaces, tabs and line ends, with the plain
// declaration in any letter case.
bool beginsWithPlainMarker(const char* bytes);

}  // namespace ovsm
