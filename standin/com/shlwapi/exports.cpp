// The shell library module's exports by name and by ordinal, for callers
// that look them up with GetProcAddress. They forward to the COM stand-in.
#include "com/streams.h"

extern "C" HRESULT exportedCreateStreamOnFileEx(LPCWSTR pszFile, DWORD grfMode, DWORD dwAttributes, BOOL fCreate,
                                                IStream* pstmTemplate,
                                                IStream** ppstm) __asm__("SHCreateStreamOnFileEx");
extern "C" HRESULT exportedCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode,
                                               IStream** ppstm) __asm__("SHCreateStreamOnFileW");
// Ordinal 12: a memory stream holding a copy of the buffer's `size` bytes
// (null and 0: empty), positioned at its start; null when it cannot be made.
extern "C" IStream* exportedCreateMemStream(const BYTE* buffer, UINT size) __asm__("hf_ordinal_12");

HRESULT exportedCreateStreamOnFileEx(LPCWSTR pszFile, DWORD grfMode, DWORD dwAttributes, BOOL fCreate,
                                     IStream* pstmTemplate, IStream** ppstm) {
  return SHCreateStreamOnFileEx(pszFile, grfMode, dwAttributes, fCreate, pstmTemplate, ppstm);
}

HRESULT exportedCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode, IStream** ppstm) {
  return SHCreateStreamOnFileW(pszFile, grfMode, ppstm);
}

IStream* exportedCreateMemStream(const BYTE* buffer, UINT size) {
  if (!buffer && size) return nullptr;
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream) return nullptr;
  ULONG written = 0;
  if (size && (FAILED(stream->Write(buffer, size, &written)) || written != size)) {
    stream->Release();
    return nullptr;
  }
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  return stream;
}
