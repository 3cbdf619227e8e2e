// CString: a wide text of the application framework, loadable from the string
// resources of the current resource handle.
#pragma once

#include <string>

#include "win/types.h"

class CString {
 public:
  CString() = default;
  CString(LPCWSTR text) : mText(text != nullptr ? text : u"") {}  // NOLINT: implicit as in the framework

  // Replaces the text with string `id` of the current resource handle. FALSE
  // (the text emptied) when the handle has no such string or it is empty.
  BOOL LoadString(UINT id);

  LPCWSTR GetString() const { return mText.c_str(); }
  operator LPCWSTR() const { return mText.c_str(); }  // NOLINT: implicit as in the framework
  int GetLength() const { return static_cast<int>(mText.size()); }
  bool IsEmpty() const { return mText.empty(); }

 private:
  std::u16string mText;
};
