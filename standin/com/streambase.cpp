// Reference counting, QueryInterface and CopyTo of the stream objects.
#include "standin/com/streambase.h"

namespace standin::com {

// The same IStream pointer answers all three interfaces, which keeps the object's IUnknown
// identity stable. The caller owns the added reference.
HRESULT StreamBase::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISequentialStream) || IsEqualIID(riid, IID_IStream)) {
    *ppv = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG StreamBase::AddRef() { return ++refs_; }

// The count is kept in a local because refs_ no longer exists after the delete.
ULONG StreamBase::Release() {
  ULONG count = --refs_;
  if (count == 0) delete this;
  return count;
}

// Copies from this stream's current position to the target's, in pieces of up to 4096 bytes: 9000
// go as 4096, 4096 and 808.
HRESULT StreamBase::CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) {
  if (!pstm) return STG_E_INVALIDPOINTER;
  ULONGLONG totalRead = 0, totalWritten = 0;
  HRESULT hr = S_OK;
  unsigned char buffer[4096];
  while (totalRead < cb.QuadPart) {
    ULONGLONG left = cb.QuadPart - totalRead;
    ULONG chunk = left < sizeof(buffer) ? static_cast<ULONG>(left) : static_cast<ULONG>(sizeof(buffer));
    ULONG read = 0;
    hr = Read(buffer, chunk, &read);
    // A source shorter than cb ends here with no bytes read, which counts as success.
    if (FAILED(hr) || read == 0) break;
    totalRead += read;
    ULONG written = 0;
    hr = pstm->Write(buffer, read, &written);
    totalWritten += written;
    if (FAILED(hr)) break;
  }
  if (pcbRead) pcbRead->QuadPart = totalRead;
  if (pcbWritten) pcbWritten->QuadPart = totalWritten;
  // Folds S_FALSE from a read at the end into S_OK.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT checkStatFlag(DWORD flag) {
  return flag == STATFLAG_DEFAULT || flag == STATFLAG_NONAME ? S_OK : STG_E_INVALIDFLAG;
}

}  // namespace standin::com
