// Streams on files and on memory.
//
// A file stream opens its file through CreateFileW, so Windows paths, share
// modes and their conflicts apply: STGM_SHARE_DENY_WRITE lets others read
// only, STGM_SHARE_EXCLUSIVE lets nobody else open the file. A failed open
// returns HRESULT_FROM_WIN32 of the file error (0x80070002 for a missing file,
// 0x80070020 for a sharing conflict).
#pragma once

#include "com/globalmem.h"
#include "com/objidl.h"

extern "C++" {
// grfMode: access, sharing and STGM_CREATE (replace or make the file); with
// STGM_FAILIFTHERE the file must exist unless fCreate is TRUE, which creates
// a new one and fails if it exists. dwAttributes are the new file's
// attributes; pstmTemplate must be NULL. E_INVALIDARG for NULL arguments and
// modes that are not allowed (STGM_TRANSACTED, unknown access or share).
HRESULT SHCreateStreamOnFileEx(LPCWSTR pszFile, DWORD grfMode, DWORD dwAttributes, BOOL fCreate, IStream* pstmTemplate,
                               IStream** ppstm);
// The same with no attributes and fCreate FALSE; STGM_CONVERT,
// STGM_DELETEONRELEASE and STGM_TRANSACTED give E_INVALIDARG.
HRESULT SHCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode, IStream** ppstm);

// A stream over a global memory block: hGlobal NULL makes a new, empty block;
// a given block's whole size is the stream's content. Writing past the end
// grows the block. fDeleteOnRelease frees the block with the last stream on
// it (clones share it).
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
// The block under a stream made by CreateStreamOnHGlobal; E_INVALIDARG for
// any other stream.
HRESULT GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal);
}
