// CString::LoadString over LoadStringW on the current resource handle.
#include "mfc/afxstate.h"
#include "mfc/afxstr.h"

BOOL CString::LoadString(UINT id) {
  mText.clear();
  HINSTANCE resource = AfxGetResourceHandle();
  if (resource == nullptr) return FALSE;
  const WCHAR* text = nullptr;
  // With a buffer size of 0, LoadStringW hands back a pointer to the resource's own text, which
  // need not end in a null, so the returned length bounds the copy.
  int length = LoadStringW(resource, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return FALSE;
  mText.assign(text, static_cast<size_t>(length));
  return TRUE;
}
