/*
 * Turns locale names into LCIDs and language abbreviations, joins paths, splits text, sets control
 * fonts and keeps a counted wait cursor. The abbreviation routine goes through the LCID routine,
 * which first asks for the Windows version to choose the library to load. The split routine passes
 * its pieces to a helper that trims them and adds them to the caller's list. The wait cursor
 * objects share one counter, which goes up on construction and down on destruction, so that code
 * holding no such object can still ask whether one lives.
 */
#include "setup/fetchwizard/utilities.h"

#include <algorithm>
#include <vector>

#include "setupfw/gdi/wingdi.h"
#include "win/interlocked.h"
#include "win/libloader.h"
#include "win/shlwapi.h"
#include "win/sysinfo.h"
#include "win/winnls.h"
#include "win/wstring.h"

namespace {

// Changed and read with interlocked calls, so objects on different threads may overlap without
// losing a count.
LONG waitCursors = 0;

}  // namespace

bool IsVistaOrLater() {
  OSVERSIONINFOW info{};
  // GetVersionExW fails unless the structure carries its own size.
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExW(&info) && info.dwMajorVersion > 5;
}

LCID LocaleNameToLcid(LPCWSTR name) {
  const bool vista = IsVistaOrLater();
  // Up to major version 5 the conversion is exported by Nlsdl.dll under another name; a missing
  // library or export gives 0, the same as an unknown name.
  HMODULE library = LoadLibraryW(vista ? u"kernel32.dll" : u"Nlsdl.dll");
  if (!library) return 0;
  auto convert = reinterpret_cast<LocaleNameToLcidFunction>(
      GetProcAddress(library, vista ? "LocaleNameToLCID" : "DownlevelLocaleNameToLCID"));
  // The pointer leads into the library, so the call has to come before FreeLibrary.
  const LCID lcid = convert ? convert(name, 0) : 0;
  FreeLibrary(library);
  return lcid;
}

std::u16string GetLanguageAbbreviation(LPCWSTR name) {
  WCHAR abbreviation[10] = {};
  if (GetLocaleInfoW(LocaleNameToLcid(name), LOCALE_SABBREVLANGNAME, abbreviation, 10) <= 0) return {};
  return abbreviation;
}

std::u16string AppendPath(LPCWSTR folder, LPCWSTR name) {
  if (!folder) folder = u"";
  if (!name) name = u"";
  // PathAppendW may use a whole MAX_PATH buffer.
  std::vector<WCHAR> joined(std::max<size_t>(wcslen(folder) + wcslen(name) + 2, MAX_PATH), 0);
  // The buffer has room for both texts, a separator and the terminator, and is filled with zeros,
  // so the copied folder is already terminated.
  std::copy_n(folder, wcslen(folder), joined.begin());
  // Quotes come off first; a closing quote would otherwise end up in the middle of the joined
  // path.
  PathUnquoteSpacesW(joined.data());
  PathAppendW(joined.data(), name);
  return joined.data();
}

namespace {

void addPiece(std::u16string_view piece, std::list<std::u16string>& pieces, bool trim) {
  if (trim) {
    while (!piece.empty() && iswspace(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && iswspace(piece.back())) piece.remove_suffix(1);
    // A piece of nothing but white space is dropped here; without trim an empty piece goes into
    // the list.
    if (piece.empty()) return;
  }
  pieces.emplace_back(piece);
}

}  // namespace

void SplitString(LPCWSTR text, LPCWSTR delimiter, std::list<std::u16string>& pieces, bool anyOf, bool trim) {
  if (!text) return;
  const size_t delimiterLength = delimiter ? wcslen(delimiter) : 0;
  if (delimiterLength == 0) {
    // Nothing to split at: the whole text is one piece.
    if (*text) addPiece(text, pieces, trim);
    return;
  }
  // Example without trim: "a;;b;" split at ";" gives "a", "" and "b". After the last delimiter the
  // scan stands at the terminator, so no fourth piece is added.
  const WCHAR* scan = text;
  for (;;) {
    const WCHAR* split = anyOf ? wcspbrk(scan, delimiter) : wcsstr(scan, delimiter);
    if (!split) break;
    addPiece(std::u16string_view(scan, static_cast<size_t>(split - scan)), pieces, trim);
    // Past the whole delimiter: one character of a set, the whole text otherwise.
    scan = split + (anyOf ? 1 : delimiterLength);
  }
  if (*scan) addPiece(scan, pieces, trim);
}

// Reaches direct children, not their own children. Passing the last child found continues the
// search after it, and the null at the end stops the loop.
void ApplyPageFont(HWND page, HFONT font) {
  for (HWND child = FindWindowExW(page, nullptr, nullptr, nullptr); IsWindow(child);
       child = FindWindowExW(page, child, nullptr, nullptr))
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

bool SetStaticFontWeight(HWND control, LONG weight, HFONT& ownedFont, Gdiplus::Font*& ownedTwin) {
  auto current = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  if (!current || GetObjectW(current, sizeof lf, &lf) != static_cast<int>(sizeof lf)) return false;
  lf.lfWeight = weight;
  lf.lfQuality = CLEARTYPE_QUALITY;
  // The new font is made before anything is replaced, so a failure leaves the control and both
  // owned objects as they were.
  HFONT font = CreateFontIndirectW(&lf);
  if (!font) return false;
  // The control lets go of the old font before it is deleted.
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (ownedFont) DeleteObject(ownedFont);
  delete ownedTwin;
  ownedTwin = nullptr;
  ownedFont = font;
  return true;
}

CPersistentWaitCursor::CPersistentWaitCursor() {
  m_hWait = LoadCursorW(nullptr, IDC_WAIT);
  // Nested objects unwind in reverse order: the inner one puts back the outer one's wait cursor,
  // the outer one the cursor from before.
  m_hPrevious = SetCursor(m_hWait);
  m_bSet = true;
  InterlockedIncrement(&waitCursors);
}

CPersistentWaitCursor::~CPersistentWaitCursor() {
  InterlockedDecrement(&waitCursors);
  if (m_bSet) SetCursor(m_hPrevious);
}

// Exchanging 0 for 0 changes nothing and serves as an atomic read of the counter.
bool CPersistentWaitCursor::IsWaitCursorActive() { return InterlockedCompareExchange(&waitCursors, 0, 0) > 0; }
