// The page font from the framework's "face;size" string.
#include "setup/fetchwizard/pagefont.h"

#include <list>
#include <string>

#include "setup/fetchwizard/utilities.h"
#include "win/libloader.h"
#include "win/shlwapi.h"
#include "win/system.h"
#include "win/wstring.h"

// The buffer has room for 1023 characters and the terminator, so a longer string is cut. The
// returned count leaves the terminator out of the result.
std::u16string LoadResourceString(HINSTANCE module, UINT id) {
  WCHAR text[1024];
  const int n = LoadStringW(module, id, text, 1024);
  return n > 0 ? std::u16string(text, static_cast<size_t>(n)) : std::u16string();
}

bool PageFont::Create(HWND dialog, HINSTANCE strings) {
  // The old font and twin go first, so Create can be called again on the same object without
  // leaking them.
  Release();
  const std::u16string spec = LoadResourceString(strings, IsVistaOrLater() ? 98 : 99);
  std::list<std::u16string> pieces;
  // A string such as "Tahoma;8" gives the face Tahoma and the size 8. With a single piece the size
  // is 0.
  SplitString(spec.c_str(), u";", pieces, false, true);
  std::u16string face = pieces.empty() ? std::u16string() : pieces.front();
  const int size = pieces.size() > 1 ? StrToIntW(std::next(pieces.begin())->c_str()) : 0;

  auto base = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  if (!base) base = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW lf{};
  GetObjectW(base, sizeof lf, &lf);
  HDC hdc = GetDC(dialog);
  // A negative height asks GDI for character height rather than cell height: 9 points at 96 dots
  // per inch give -12. Size 0 gives 0, which is GDI's default height.
  lf.lfHeight = -MulDiv(size, GetDeviceCaps(hdc, LOGPIXELSY), 72);
  ReleaseDC(dialog, hdc);
  lf.lfWeight = FW_NORMAL;
  // The width belonged to the old height; 0 lets GDI choose one that fits the new height.
  lf.lfWidth = 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  if (!face.empty()) wcsncpy_s(lf.lfFaceName, LF_FACESIZE, face.c_str(), LF_FACESIZE - 1);
  font = CreateFontIndirectW(&lf);
  // The twin takes its face from the record, not the string, so it follows the dialog's face when
  // the string names none.
  twin =
      new Gdiplus::Font(lf.lfFaceName, static_cast<Gdiplus::REAL>(size), Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
  return font != nullptr;
}

// Both members return to null, so a second call does nothing; Create and the page's destructor
// both rely on this.
void PageFont::Release() {
  delete twin;
  twin = nullptr;
  if (font) DeleteObject(font);
  font = nullptr;
}
