// CFileFind: a walk over the entries of a folder that match a name with
// wildcards, in the file system's order.
//
//   CFileFind finder;
//   BOOL more = finder.FindFile(u"C:\\folder\\*.*");
//   while (more) {
//     more = finder.FindNextFile();  // FALSE once the entry it moved to is the last
//     ... finder.GetFilePath(), finder.IsDirectory(), finder.IsDots() ...
//   }
#pragma once

#include <memory>

#include "mfc/afxstr.h"
#include "win/fileapi.h"

class CFileFind {
 public:
  CFileFind();
  virtual ~CFileFind();
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // Starts a walk over the matches of `name` (null: "*.*" in the current
  // folder); FALSE, with the system's error, when nothing matches. No entry
  // is current until FindNextFile.
  BOOL FindFile(LPCWSTR name = nullptr, DWORD unused = 0);
  // Makes the next match current; FALSE when that one is the last (it is
  // still current) or when there is none.
  BOOL FindNextFile();
  void Close();

  // Of the current entry; empty / FALSE while none is current.
  CString GetFileName() const;
  // The folder of the walk's full path, a separator, and the file name.
  CString GetFilePath() const;
  BOOL IsDirectory() const;
  // "." or "..".
  BOOL IsDots() const;

 private:
  HANDLE mFind = INVALID_HANDLE_VALUE;
  std::unique_ptr<WIN32_FIND_DATAW> mNext;     // fetched ahead, not yet current
  std::unique_ptr<WIN32_FIND_DATAW> mCurrent;  // the entry the getters answer for
  std::u16string mRoot;                        // the walk's folder, without a trailing separator
};
