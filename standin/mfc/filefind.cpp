// CFileFind over FindFirstFileW/FindNextFileW, one entry fetched ahead so
// that FindNextFile can tell whether the entry it makes current is the last.
#include <vector>

#include "mfc/afxfile.h"
#include "win/errors.h"

CFileFind::CFileFind() = default;

CFileFind::~CFileFind() { Close(); }

// Can be called repeatedly: the handle is reset once closed, and FindFile and the destructor both
// rely on that.
void CFileFind::Close() {
  if (mFind != INVALID_HANDLE_VALUE) FindClose(mFind);
  mFind = INVALID_HANDLE_VALUE;
  mNext.reset();
  mCurrent.reset();
  mRoot.clear();
}

BOOL CFileFind::FindFile(LPCWSTR name, DWORD) {
  Close();
  const WCHAR* pattern = name != nullptr ? name : u"*.*";
  std::vector<WCHAR> full(MAX_PATH);
  DWORD length = GetFullPathNameW(pattern, static_cast<DWORD>(full.size()), full.data(), nullptr);
  // If the buffer is too small, the call returns the size needed; on success it returns the length
  // without the terminator, which is below the buffer size.
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFullPathNameW(pattern, static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return FALSE;
  auto next = std::make_unique<WIN32_FIND_DATAW>();
  HANDLE find = FindFirstFileW(pattern, next.get());
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  mFind = find;
  mNext = std::move(next);
  mRoot.assign(full.data(), length);
  const size_t slash = mRoot.find_last_of(u"\\/");
  // Keeps the folder without its last separator, which GetFilePath puts back: T:\one.dll leaves T:
  // here.
  mRoot.resize(slash == std::u16string::npos ? 0 : slash);
  return TRUE;
}

// Makes the entry fetched ahead current, then fetches another. With a single match the first call
// therefore answers FALSE while that match is current. A further call returns before the move, so
// the last match stays current until Close or a new FindFile.
BOOL CFileFind::FindNextFile() {
  if (mNext == nullptr) return FALSE;
  mCurrent = std::move(mNext);
  auto next = std::make_unique<WIN32_FIND_DATAW>();
  if (::FindNextFileW(mFind, next.get())) mNext = std::move(next);
  return mNext != nullptr;
}

CString CFileFind::GetFileName() const { return mCurrent ? CString(mCurrent->cFileName) : CString(); }

CString CFileFind::GetFilePath() const {
  if (!mCurrent) return CString();
  std::u16string path = mRoot + u"\\" + mCurrent->cFileName;
  return CString(path.c_str());
}

BOOL CFileFind::IsDirectory() const { return mCurrent && (mCurrent->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY); }

BOOL CFileFind::IsDots() const {
  if (!mCurrent) return FALSE;
  const std::u16string_view name(mCurrent->cFileName);
  return (name == u"." || name == u"..") ? TRUE : FALSE;
}
