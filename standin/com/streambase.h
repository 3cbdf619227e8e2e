// What the stream objects of the COM stand-in share: reference counting,
// QueryInterface for IStream and ISequentialStream, and CopyTo over Read and
// Write.
#pragma once

#include <atomic>

#include "com/objidl.h"

namespace standin::com {

class StreamBase : public IStream {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                   ULARGE_INTEGER* pcbWritten) override;

 protected:
  virtual ~StreamBase() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// STG_E_INVALIDFLAG unless flag is STATFLAG_DEFAULT or STATFLAG_NONAME.
HRESULT checkStatFlag(DWORD flag);

}  // namespace standin::com
