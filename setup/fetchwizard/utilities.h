// Small routines the pages share: locale names, the Windows version, paths,
// text splitting, page fonts and the persistent wait cursor.
#pragma once

#include <list>
#include <string>

#include "setupfw/gdiplus/gdiplus.h"
#include "setupfw/user/winuser.h"

// The LCID of a locale name ("en-US"); 0 when it cannot be converted.
LCID LocaleNameToLcid(LPCWSTR name);
// The three-letter language abbreviation of a locale name ("ENU"); what
// GetLocaleInfoW gives for LCID 0 when the name is unknown (possibly empty).
std::u16string GetLanguageAbbreviation(LPCWSTR name);
// Whether the Windows major version is above 5.
bool IsVistaOrLater();

// The folder (surrounding quotes removed) joined with the name.
std::u16string AppendPath(LPCWSTR folder, LPCWSTR name);
// Appends the pieces of the text between delimiters to the list: the
// delimiter text, or with anyOf any one of its characters. With trim the
// pieces lose their surrounding white space and empty ones are dropped;
// without it every piece is kept, empty ones too, but a delimiter at the
// very end adds no empty last piece.
void SplitString(LPCWSTR text, LPCWSTR delimiter, std::list<std::u16string>& pieces, bool anyOf, bool trim);

// Gives every child window of the page the font (redrawn).
void ApplyPageFont(HWND page, HFONT font);
// Gives the static control a copy of its font with this weight (ClearType),
// without redrawing. `ownedFont` and `ownedTwin` are the font and its GDI+
// twin made by an earlier call: both are deleted, and the new font is kept
// in `ownedFont`. False (nothing changed) when the control has no font.
bool SetStaticFontWeight(HWND control, LONG weight, HFONT& ownedFont, Gdiplus::Font*& ownedTwin);

// The wait cursor for as long as the object lives, counted module-wide.
class CPersistentWaitCursor {
 public:
  CPersistentWaitCursor();
  ~CPersistentWaitCursor();
  CPersistentWaitCursor(const CPersistentWaitCursor&) = delete;
  CPersistentWaitCursor& operator=(const CPersistentWaitCursor&) = delete;
  // True while any persistent wait cursor of the module lives.
  static bool IsWaitCursorActive();

 private:
  HCURSOR m_hWait = nullptr;
  HCURSOR m_hPrevious = nullptr;
  bool m_bSet = false;
};
