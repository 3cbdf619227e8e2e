// The shell library module's exports by name, for callers that look them up
// with GetProcAddress. They forward to the COM stand-in.
#include "com/streams.h"

extern "C" HRESULT exportedCreateStreamOnFileEx(LPCWSTR pszFile, DWORD grfMode, DWORD dwAttributes, BOOL fCreate,
                                                IStream* pstmTemplate,
                                                IStream** ppstm) __asm__("SHCreateStreamOnFileEx");
extern "C" HRESULT exportedCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode,
                                               IStream** ppstm) __asm__("SHCreateStreamOnFileW");

HRESULT exportedCreateStreamOnFileEx(LPCWSTR pszFile, DWORD grfMode, DWORD dwAttributes, BOOL fCreate,
                                     IStream* pstmTemplate, IStream** ppstm) {
  return SHCreateStreamOnFileEx(pszFile, grfMode, dwAttributes, fCreate, pstmTemplate, ppstm);
}

HRESULT exportedCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode, IStream** ppstm) {
  return SHCreateStreamOnFileW(pszFile, grfMode, ppstm);
}
